// Making the ticket view and its comments safe for the assistant, in place:
// texts masked with the call's mask state (numbered in its own placeholder
// table), people replaced by their labels ("the user", `Person-<number>`,
// or the name while masking is off). The `ticket` tool runs these on the
// ticket detail before it writes its reply. Nothing here fails or reads a
// file; labels may hand out pseudonym numbers, which the caller saves.
#pragma once

#include "cache/ticket_view.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace mcp {

// The subject, the project, the sprint's name, the assignee (none when the
// cached ticket has none), the author, the latest comment and the people of
// the bounce.
void mask_ticket_detail(mask::MaskState& mask, const cache::Issue& ticket, Ticket& view);

// The comment's author becomes the label of the user of the ticket's journal
// with the comment's id (by the author's name when no journal has it); its
// HTML and Markdown get blanks for their space entities and are masked.
void mask_ticket_people(mask::MaskState& mask, const cache::Issue& ticket, Comment& comment);

}  // namespace mcp
