// The tool `person`: one person's card. Their open tickets (newest change
// first), their Stuck rows, what moved on their tickets this week, and
// their load against their usual number of open tickets:
//
//   "load": {"open": 5, "usual": 4, "free": -2}   // one hand-off pending
//
// Each list keeps at most 30 entries and says how many it left out
// (`ticketsMore`, ...). The user's own Stuck rows that the user accepted
// are only counted (`noted`). For someone off the team the card also lists
// the tickets they wrote or commented on (`involved`). Besides the
// read-tool frame the handler reads the user's marks beside the cache, the
// accepted file, loads.json, history.json and the pending proposals.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/arguments.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/rows/moved_rows.h"
#include "mcp/rows/stuck_rows.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace mcp {

inline constexpr std::size_t kListCap = 30;

// The first min(size, n) entries and how many were dropped.
template <typename Row>
[[nodiscard]] std::pair<std::vector<Row>, std::uint64_t> truncate_list(std::vector<Row> list,
                                                                       std::optional<std::size_t> n = std::nullopt) {
  const std::size_t keep = std::min(list.size(), n.value_or(kListCap));
  const std::uint64_t rest = list.size() - keep;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
  return {std::move(list), rest};
}

// One open ticket of the card: id, subject, url, status, the working days
// since it entered its status (null when that time does not read), the
// reason of its first Stuck row among `stuck_rows` (null without one) and
// its due date.
struct PersonTicketRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string url;
  std::optional<mask::Shown> status;
  std::optional<std::uint32_t> daysInStatus;
  std::optional<mask::Shown> waiting;
  std::optional<std::string> dueDate;  // as cached
};

[[nodiscard]] PersonTicketRow person_open_ticket_row(mask::MaskState& mask, std::string_view base_url,
                                                     calendar::Date today, std::span<const StuckReplyRow> stuck_rows,
                                                     const cache::Issue& ticket);

// A comment of someone off the team: its time, and its excerpt where the
// level shows one.
struct InvolvedComment {
  std::string at;  // as stored
  std::optional<mask::Shown> text;
};

// A ticket someone off the team wrote or commented on.
struct InvolvedRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string url;
  std::optional<mask::Shown> status;
  bool authored = false;
  std::vector<InvolvedComment> comments;
};

struct PersonLoad {
  std::uint64_t open = 0;
  std::optional<std::uint32_t> usual;
  std::optional<std::int64_t> free;  // usual less open less pending hand-offs
};

struct PersonReply {
  std::optional<std::string> fetchedAt;
  json::Value personId;  // as privacy writes it
  std::optional<mask::Shown> person;
  bool onTeam = false;
  PersonLoad load;
  std::vector<PersonTicketRow> tickets;
  std::uint64_t ticketsMore = 0;
  std::vector<StuckReplyRow> stuck;
  std::uint64_t stuckMore = 0;
  std::vector<MovedTicketRow> moved;
  std::uint64_t movedMore = 0;
  std::optional<std::uint64_t> noted;
  std::optional<bool> bot;  // true alone
  std::optional<json::Value> absent;
  std::optional<std::vector<InvolvedRow>> involved;  // off the team alone
  std::optional<std::uint64_t> involvedMore;
};

[[nodiscard]] ToolOutcome person(CallContext& context, const PersonArgs& args);

}  // namespace mcp

template <>
struct json::Record<mcp::PersonTicketRow> {
  static constexpr std::string_view name = "PersonTicketRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::PersonTicketRow::id),
      json::optional("subject", &mcp::PersonTicketRow::subject),
      json::required("url", &mcp::PersonTicketRow::url),
      json::optional("status", &mcp::PersonTicketRow::status),
      json::optional("daysInStatus", &mcp::PersonTicketRow::daysInStatus),
      json::optional("waiting", &mcp::PersonTicketRow::waiting),
      json::optional("dueDate", &mcp::PersonTicketRow::dueDate),
  };
};

template <>
struct json::Record<mcp::InvolvedComment> {
  static constexpr std::string_view name = "InvolvedComment";
  static constexpr auto fields = std::tuple{
      json::required("at", &mcp::InvolvedComment::at),
      json::omitted("text", &mcp::InvolvedComment::text),
  };
};

template <>
struct json::Record<mcp::InvolvedRow> {
  static constexpr std::string_view name = "InvolvedRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::InvolvedRow::id),
      json::optional("subject", &mcp::InvolvedRow::subject),
      json::required("url", &mcp::InvolvedRow::url),
      json::optional("status", &mcp::InvolvedRow::status),
      json::required("authored", &mcp::InvolvedRow::authored),
      json::required("comments", &mcp::InvolvedRow::comments),
  };
};

template <>
struct json::Record<mcp::PersonLoad> {
  static constexpr std::string_view name = "PersonLoad";
  static constexpr auto fields = std::tuple{
      json::required("open", &mcp::PersonLoad::open),
      json::optional("usual", &mcp::PersonLoad::usual),
      json::optional("free", &mcp::PersonLoad::free),
  };
};

template <>
struct json::Record<mcp::PersonReply> {
  static constexpr std::string_view name = "PersonReply";
  static constexpr auto fields = std::tuple{
      json::optional("fetchedAt", &mcp::PersonReply::fetchedAt),
      json::required("personId", &mcp::PersonReply::personId),
      json::optional("person", &mcp::PersonReply::person),
      json::required("onTeam", &mcp::PersonReply::onTeam),
      json::required("load", &mcp::PersonReply::load),
      json::required("tickets", &mcp::PersonReply::tickets),
      json::required("ticketsMore", &mcp::PersonReply::ticketsMore),
      json::required("stuck", &mcp::PersonReply::stuck),
      json::required("stuckMore", &mcp::PersonReply::stuckMore),
      json::required("moved", &mcp::PersonReply::moved),
      json::required("movedMore", &mcp::PersonReply::movedMore),
      json::omitted("noted", &mcp::PersonReply::noted),
      json::omitted("bot", &mcp::PersonReply::bot),
      json::omitted("absent", &mcp::PersonReply::absent),
      json::omitted("involved", &mcp::PersonReply::involved),
      json::omitted("involvedMore", &mcp::PersonReply::involvedMore),
  };
};
