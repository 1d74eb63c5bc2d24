// Pending proposals as the assistant may see them, and the `proposals` tool.
//
// A proposal is stored with the names and numbers the user reads in
// Velloran. Its view for the assistant is the stored proposal's keys in the
// store's order (without `previous` and `masked`), each text masked, each
// person a label ("the user", `Person-<number>`, or the name while masking
// is off), then `previous` (the old values of what the last revision
// changed, shown the same way) and `url` when the proposal names a ticket:
//
//   {"id": 4, "createdAt": "...", "source": "agent", "issueId": 12,
//    "subject": "Login fails", "why": "Person-3 asked", "kind": "handOff",
//    "assigneeId": "Person-3", "assignee": "Person-3", "statusId": null,
//    "status": null, "note": "over to you", "revisedAt": "...",
//    "previous": {"note": "please take it"}, "url": "https://host/issues/12"}
//
// Texts the assistant wrote come back in its own wording (the stored
// `masked` texts, with `Person-<number>` tokens), their personal numbers
// numbered in the call's placeholder table. At the level metadata the
// free texts and `previous` are left out.
//
// The `proposals` tool (mcp/rows/pending_proposals.h), the `ticket` tool and the
// Proposals screen build their views here. Nothing here reads or writes a
// file; labels may hand out pseudonym numbers, which the caller saves.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "json/value.h"
#include "privacy/mask_state.h"
#include "proposals/proposals.h"

namespace mcp {

// The key of an action's person id in the view ("assigneeId", "personId")
// and the id it holds.
struct PersonIdKey {
  std::string_view key;
  std::uint64_t id = 0;
};

struct RenderedAction {
  proposals::Action action;
  std::optional<PersonIdKey> person;  // hand-offs, nudges, new tickets with an assignee
};

// The action with its texts masked and its person as a label; the id stays
// the number, for the caller to show with mask::person_id_json.
[[nodiscard]] RenderedAction render_action_masked(mask::MaskState& mask, const proposals::Action& action);

// "why", "text", "note", "comment", "title" and "description" of `view`,
// where they are strings: the assistant's stored wording of that key when
// `masked` holds one, with its kept personal numbers numbered again;
// otherwise the value with its personal numbers numbered.
void mask_proposal_texts(mask::MaskState& mask, json::Object& view, const json::Object* masked);

// The view of one pending proposal; `base_url` makes its ticket link.
[[nodiscard]] json::Object proposal_view(mask::MaskState& mask, std::string_view base_url,
                                         proposals::Proposal proposal);

}  // namespace mcp
