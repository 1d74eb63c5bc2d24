// The tool `my_tickets`: the user's open tickets, newest change first, and
// which open tickets wait for the user's move, whoever holds them.
//
// A ticket waits for the user when the reaction rules give a reason and the
// user has not accepted it since its latest journal. The choices are pure
// functions of the loaded cache, the team's people and the accepted map;
// besides the read-tool frame (mcp/call/read_frame.h) the handler reads
// only `notes.json` and the shared folder's accepted file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/call/read_frame.h"
#include "mcp/rows/accepted.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"
#include "velloran/notes.h"
#include "velloran/settings.h"

namespace mcp {

// The user as a teammate, for the reaction rules.
struct Viewer {
  cache::Me me;
  std::vector<files::RoleRule> roles;
};

// None without `me`; else the teammate of `me`'s id (its name, login and
// roles), or `me` alone with no roles.
[[nodiscard]] std::optional<Viewer> viewer_of(const cache::LoadedData& data, std::span<const files::Teammate> people);

// The open tickets assigned to `me`, in ascending id.
[[nodiscard]] std::vector<const cache::Issue*> filter_my_open_tickets(const cache::LoadedData& data);

// Stable, by `updated_on` compared byte for byte, newest first.
void sort_by_updated(std::vector<const cache::Issue*>& tickets);

// Open, and waiting for the viewer's move.
[[nodiscard]] bool is_waiting_on_you(const cache::Issue& ticket, const std::optional<Viewer>& viewer,
                                     const cache::LoadedData& data, const AcceptedMap& accepted);

// The ids of every open ticket that waits for the viewer, ascending.
[[nodiscard]] std::vector<std::uint64_t> collect_waiting_on_you(const cache::LoadedData& data,
                                                                const std::optional<Viewer>& viewer,
                                                                const AcceptedMap& accepted);

// The open tickets for which the reaction rules give the viewer a reason,
// ascending; worked out once per kept cache and viewer.
[[nodiscard]] const std::vector<std::uint64_t>& open_tickets_needing_reaction(
    ServerState& state, const std::shared_ptr<const cache::LoadedData>& loaded, const std::optional<Viewer>& viewer);

// One row of the user's tickets.
struct MyTicketRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string url;
  std::optional<mask::Shown> project;
  std::uint64_t projectId = 0;
  std::optional<mask::Shown> status;
  std::optional<mask::Shown> priority;
  std::optional<std::string> dueDate;  // as cached
  std::optional<double> estimatedHours;
  double myHours = 0;
  std::string updatedOn;  // as cached
  bool waitingOnYou = false;
  bool hasNote = false;
};

// The reply: the cache's fetch time, the rows, the ids of the open tickets
// that wait for the user, ascending.
struct MyTicketsReply {
  std::optional<std::string> fetchedAt;
  std::vector<MyTicketRow> tickets;
  std::vector<std::uint64_t> waitingOnYou;
};

[[nodiscard]] MyTicketRow my_ticket_row(const cache::Issue& ticket, ReadFrame& frame, bool waiting_on_you,
                                 const std::map<std::uint64_t, files::Note>& notes);

// The handler: {"fetchedAt", "tickets", "waitingOnYou"}.
[[nodiscard]] ToolOutcome my_tickets(CallContext& context);

}  // namespace mcp

template <>
struct json::Record<mcp::MyTicketRow> {
  static constexpr std::string_view name = "MyTicketRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::MyTicketRow::id),
      json::optional("subject", &mcp::MyTicketRow::subject),
      json::required("url", &mcp::MyTicketRow::url),
      json::optional("project", &mcp::MyTicketRow::project),
      json::required("projectId", &mcp::MyTicketRow::projectId),
      json::optional("status", &mcp::MyTicketRow::status),
      json::optional("priority", &mcp::MyTicketRow::priority),
      json::optional("dueDate", &mcp::MyTicketRow::dueDate),
      json::optional("estimatedHours", &mcp::MyTicketRow::estimatedHours),
      json::required("myHours", &mcp::MyTicketRow::myHours),
      json::required("updatedOn", &mcp::MyTicketRow::updatedOn),
      json::required("waitingOnYou", &mcp::MyTicketRow::waitingOnYou),
      json::required("hasNote", &mcp::MyTicketRow::hasNote),
  };
};

template <>
struct json::Record<mcp::MyTicketsReply> {
  static constexpr std::string_view name = "MyTicketsReply";
  static constexpr auto fields = std::tuple{
      json::optional("fetchedAt", &mcp::MyTicketsReply::fetchedAt),
      json::required("tickets", &mcp::MyTicketsReply::tickets),
      json::required("waitingOnYou", &mcp::MyTicketsReply::waitingOnYou),
  };
};
