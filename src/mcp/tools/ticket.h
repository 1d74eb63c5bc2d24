// The tool `ticket`: everything the assistant may know about one ticket,
// made safe. Its detail (mcp cache/issue_detail.h) masked in a fixed order
// (the ticket row, the subtasks, the description, the comments, the files),
// then what only this tool adds: the fetch time, the project and parent,
// whether the author is on the team, the hours, the user's note, reminders
// and pending proposals on the ticket. A ticket that is not cached is asked
// of Velloran first and waited for (mcp/call/fresh_cache.h).
//
// The reply is a record (`TicketReply`) whose folder texts privacy made
// (mcp/rows/ticket_masking.h). Where the level withholds free texts, they
// stay home: the description, comments, files and note are not written and
// leave the reply (each removal moves the reply's last key into the freed
// place, privacy's `withhold_free_texts`), `hidden` says why, and the ticket
// row loses its latest comment the same way. None of their people gets a
// pseudonym.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "cache/issue_detail.h"
#include "json/record.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/rows/ticket_masking.h"
#include "privacy/shown.h"
#include "velloran/settings.h"

namespace mcp {

struct TicketReply {
  ShownTicket ticket;
  std::optional<mask::Shown> descriptionHtml;  // "" without a description
  std::vector<ShownComment> comments;
  std::vector<ShownAttachment> attachments;
  // The next three are never filled by this tool: null, [] and null.
  std::optional<cache::LastEntry> myLastEntry;
  std::vector<ChangeLine> sinceLines;
  std::optional<StatusLife> statusLife;
  std::vector<ShownChild> children;
  json::Value fetchedAt;
  std::uint64_t projectId = 0;
  std::optional<std::uint64_t> parentId;
  bool authorOnTeam = false;
  std::optional<double> estimatedHours;
  double myHours = 0;
  std::optional<mask::Shown> note;
  json::Value reminders;  // one {"at"} per reminder of the ticket
  std::vector<json::Object> proposals;
};

// The first teammate of `team.json` with this id; none when nobody has it.
[[nodiscard]] const files::Teammate* find_teammate(const files::TeamSettings& team, std::uint64_t id);

// The reply; its keys are those of `TicketReply`.
[[nodiscard]] ToolOutcome ticket(CallContext& context, std::uint64_t id);

}  // namespace mcp

template <>
struct json::Record<mcp::TicketReply> {
  static constexpr std::string_view name = "TicketReply";
  static constexpr auto fields = std::tuple{
      json::required("ticket", &mcp::TicketReply::ticket),
      json::required("descriptionHtml", &mcp::TicketReply::descriptionHtml),
      json::required("comments", &mcp::TicketReply::comments),
      json::required("attachments", &mcp::TicketReply::attachments),
      json::optional("myLastEntry", &mcp::TicketReply::myLastEntry),
      json::required("sinceLines", &mcp::TicketReply::sinceLines),
      json::optional("statusLife", &mcp::TicketReply::statusLife),
      json::required("children", &mcp::TicketReply::children),
      json::required("fetchedAt", &mcp::TicketReply::fetchedAt),
      json::required("projectId", &mcp::TicketReply::projectId),
      json::optional("parentId", &mcp::TicketReply::parentId),
      json::required("authorOnTeam", &mcp::TicketReply::authorOnTeam),
      json::optional("estimatedHours", &mcp::TicketReply::estimatedHours),
      json::required("myHours", &mcp::TicketReply::myHours),
      json::optional("note", &mcp::TicketReply::note),
      json::required("reminders", &mcp::TicketReply::reminders),
      json::required("proposals", &mcp::TicketReply::proposals),
  };
};
