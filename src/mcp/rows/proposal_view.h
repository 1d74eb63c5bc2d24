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
// Each kind's keys are a record of this file whose texts are privacy's
// (`mask::Shown`, `mask::ProposalText`); the row holds them written in
// place. The `proposals` tool (mcp/rows/pending_proposals.h), the `ticket`
// tool and the Proposals screen build their views here. Nothing here reads
// or writes a file; labels may hand out pseudonym numbers, which the caller
// saves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.h"
#include "json/value.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "proposals/proposals.h"

namespace mcp {

// One pending proposal as the assistant sees it, before the level leaves
// out its free texts.
struct ProposalRow {
  std::uint64_t id = 0;
  std::string createdAt;
  std::string source;
  std::uint64_t issueId = 0;
  mask::Shown subject;
  mask::ProposalText why;
  json::Object action;  // "kind" and the kind's keys, written from the kind's record
  std::optional<std::string> revisedAt;
  std::optional<json::Object> previous;  // picked from the older action's record as written
  std::optional<std::string> url;
};

// The row of one pending proposal; `base_url` makes its ticket link.
[[nodiscard]] ProposalRow proposal_row(mask::MaskState& mask, std::string_view base_url,
                                       const proposals::Proposal& proposal);

// The view of one pending proposal: its row written, the free texts and
// `previous` left out where the level withholds them.
[[nodiscard]] json::Object proposal_view(mask::MaskState& mask, std::string_view base_url,
                                         const proposals::Proposal& proposal);

}  // namespace mcp

template <>
struct json::Record<mcp::ProposalRow> {
  using R = mcp::ProposalRow;
  static constexpr std::string_view name = "ProposalRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &R::id),
      json::required("createdAt", &R::createdAt),
      json::required("source", &R::source),
      json::required("issueId", &R::issueId),
      json::required("subject", &R::subject),
      json::required("why", &R::why),
      json::rest(&R::action),
      json::omitted("revisedAt", &R::revisedAt),
      json::omitted("previous", &R::previous),
      json::omitted("url", &R::url),
  };
};
