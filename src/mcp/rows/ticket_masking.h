// Making the ticket view and its comments safe for the assistant, in place:
// texts masked with the call's mask state (numbered in its own placeholder
// table), people replaced by their labels ("the user", `Person-<number>`,
// or the name while masking is off). A comment's HTML and Markdown are both
// written from the one masking of its notes as cached (privacy/excerpt.h).
// The `ticket` tool runs these on the ticket detail before it writes its
// reply. Nothing here fails or reads a file; labels may hand out pseudonym
// numbers, which the caller saves.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "cache/ticket_view.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace mcp {

// The subject, the project, the sprint's name, the assignee (none when the
// cached ticket has none), the author, the latest comment (its references
// to files left as written) and the people of the bounce.
void mask_ticket_detail(mask::MaskState& mask, const cache::Issue& ticket, Ticket& view, std::string_view base_url);

// The comment's author becomes the label of the user of the ticket's journal
// with the comment's id (by the author's name when no journal has it). Its
// HTML is written from the journal's notes (the comment's own HTML when no
// journal has it): masked, then with its references to `files` linked when
// given, cleaned against `base_url`; its Markdown, when it has one, from the
// same masking, or from its source masked.
void mask_ticket_people(mask::MaskState& mask, const cache::Issue& ticket, Comment& comment,
                        std::optional<std::span<const cache::Attachment>> files, std::string_view base_url);

}  // namespace mcp
