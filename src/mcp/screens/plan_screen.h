// The My plan screen: the user's week plan for today as the Plan screen of
// Velloran lays it out. The plan's rows (why each ticket is there), the
// counts of what stayed out, the ticket the user left off on, the week's
// review on Friday afternoon, and the user's other open tickets.
//
// The day's inputs come from the shared folder's store files (reminders,
// today's briefing skips and picks, accepted journals, habits, the team's
// learned ordering) and from team.json; the plan quotes its texts in English
// whatever lang.json says. The plan rows are fitted into the reply budget
// first, the other open tickets after them:
//
//   {"entries":[{"id":7,"subject":"...","kind":"wait","tier":1,"days":3,
//     "due":null,"reason":"..."}],"entriesMore":0,"rest":0,"waiting":1,
//    "reminders":0,"leftOff":null,"week":null,"assigned":[...],
//    "assignedMore":0,"newestFirst":false}
//
// A reminders or briefing file that does not read refuses the screen (the
// plan would leave out what the user set for today); a habits file that
// does not read counts as no habits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analytics/week_plan.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"
#include "mcp/screens/budget.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace screen {

// One plan row. The subject is the plan's ticket view's, else the cached
// ticket's.
struct PlanRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string kind;
  std::uint32_t tier = 0;
  std::uint32_t days = 0;
  json::Value due;
  std::optional<mask::Shown> reason;
};
[[nodiscard]] PlanRow plan_row(const plan::PlanEntry& entry, const plan::WeekPlan& week,
                               const cache::LoadedData& loaded, mask::MaskState& mask);

// One of the user's other open tickets.
struct PlanWaitingRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::optional<mask::Shown> status;
  std::uint32_t days = 0;
};
[[nodiscard]] PlanWaitingRow plan_waiting_row(const plan::AssignedRow& ticket, mask::MaskState& mask);

// The plan's other open tickets in screen order: fewest days in status first
// with `newest_first`, else the reverse (most days first, ties in the
// reverse of the plan's order).
[[nodiscard]] std::vector<const plan::AssignedRow*> assigned_in_screen_order(std::span<const plan::AssignedRow> rows,
                                                                             bool newest_first);

// The ticket the user left off at.
struct PlanLeftOff {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
};

// The reply: the ranked entries kept and the counts of the rest, the ticket
// left off at, the week's review, the other open tickets kept, and the
// order they are in.
struct PlanReply {
  Rows<PlanRow> entries;
  std::uint64_t entriesMore = 0;
  std::uint64_t rest = 0;
  std::uint64_t waiting = 0;
  std::uint64_t reminders = 0;
  std::optional<PlanLeftOff> leftOff;
  std::optional<plan::WeekReview> week;
  Rows<PlanWaitingRow> assigned;
  std::uint64_t assignedMore = 0;
  bool newestFirst = false;
};

// The reply, or the refusal of an input that does not read.
[[nodiscard]] std::expected<PlanReply, mcp::ToolError> show_plan(
    mcp::CallContext& context, const std::shared_ptr<const cache::LoadedData>& loaded, mask::MaskState& mask,
    std::size_t& budget, bool newest_first, std::string_view base_url);

}  // namespace screen

template <>
struct json::Record<screen::PlanRow> {
  static constexpr std::string_view name = "PlanRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::PlanRow::id),
      json::optional("subject", &screen::PlanRow::subject),
      json::required("kind", &screen::PlanRow::kind),
      json::required("tier", &screen::PlanRow::tier),
      json::required("days", &screen::PlanRow::days),
      json::required("due", &screen::PlanRow::due),
      json::optional("reason", &screen::PlanRow::reason),
  };
};

template <>
struct json::Record<screen::PlanWaitingRow> {
  static constexpr std::string_view name = "PlanWaitingRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::PlanWaitingRow::id),
      json::optional("subject", &screen::PlanWaitingRow::subject),
      json::optional("status", &screen::PlanWaitingRow::status),
      json::required("days", &screen::PlanWaitingRow::days),
  };
};

template <>
struct json::Record<screen::PlanLeftOff> {
  static constexpr std::string_view name = "PlanLeftOff";
  static constexpr auto fields = std::tuple{
      json::required("id", &screen::PlanLeftOff::id),
      json::optional("subject", &screen::PlanLeftOff::subject),
  };
};

template <>
struct json::Record<screen::PlanReply> {
  static constexpr std::string_view name = "PlanReply";
  static constexpr auto fields = std::tuple{
      json::required("entries", &screen::PlanReply::entries),
      json::required("entriesMore", &screen::PlanReply::entriesMore),
      json::required("rest", &screen::PlanReply::rest),
      json::required("waiting", &screen::PlanReply::waiting),
      json::required("reminders", &screen::PlanReply::reminders),
      json::optional("leftOff", &screen::PlanReply::leftOff),
      json::optional("week", &screen::PlanReply::week),
      json::required("assigned", &screen::PlanReply::assigned),
      json::required("assignedMore", &screen::PlanReply::assignedMore),
      json::required("newestFirst", &screen::PlanReply::newestFirst),
  };
};
