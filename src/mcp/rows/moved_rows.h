// What moved on a ticket, as the assistant sees it: the rows of the Moved
// view's tickets and person groups, with every person turned into the label
// that the call's masking demands, and the one-line summaries of the
// journals that a ticket's activity lists.
//
// A ticket row holds id, subject (masked), url, status, lastAt, events (the
// view's events with their people as labels), stay, and activity: the
// ticket's creation when it falls within the window, then one summary per
// journal within it, by ascending journal id whatever their times. A time
// counts when start <= t < end; one that does not read never counts.
//
//   {"id":7,"subject":"Login","url":".../issues/7","status":"Done",
//    "lastAt":"2026-03-03T10:00:00Z","events":[{"kind":"status",...}],
//    "stay":null,"activity":[{"at":"...","by":"Person-2","byId":"Person-2",
//    "kind":"status"}]}
//
// A journal's kind is "status" when it changes the status, else "assign"
// when it changes the assignee, else "comment" when its notes carry text,
// else "other"; `bot` marks an author who is an outsider on the ticket's
// project, and `text` (never at the metadata level) is the masked excerpt
// of the notes. Nothing here reads a file or fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/view.h"
#include "calendar/calendar_types.h"
#include "json/value.h"
#include "mcp/call/read_frame.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace mcp {

// The period a row's activity is drawn from; without both bounds nothing
// lies in it.
struct MovedWindow {
  std::optional<calendar::Timestamp> start;
  std::optional<calendar::Timestamp> end;
  [[nodiscard]] bool contains(calendar::Timestamp t) const { return start && end && *start <= t && t < *end; }
  // Whether the RFC 3339 text reads and lies in the window.
  [[nodiscard]] bool contains(std::string_view text) const;
};

// The Moved view of the whole team for the call's cache and team settings,
// kept with the cache for the next call on the same local day.
[[nodiscard]] const view::MovedView& moved_view(CallContext& context, ReadFrame& frame, moved::Range range,
                                                std::uint32_t step, calendar::Timestamp now);

// The view's bounds read back from its texts.
[[nodiscard]] MovedWindow moved_window(const view::MovedView& view);

// One summary per journal, in the order given.
[[nodiscard]] json::Array journal_summary(mask::MaskState& mask, const cache::Issue& ticket,
                                          std::span<const cache::Journal* const> journals);

// The steps with the person who made each change as a label.
[[nodiscard]] std::vector<view::StatusStep> label_status_steps(mask::MaskState& mask,
                                                               const std::vector<view::StatusStep>& steps);

// The event with each person's name as a label: the `by` of every kind that
// has one, a hand-off's `from` and `to`, each status step's `by`.
[[nodiscard]] view::Event pseudonymize_entry(mask::MaskState& mask, const view::Event& event);

// {"days", "over", "norm"}; `norm` null when the status has no usual time.
[[nodiscard]] json::Value write_stay_value(const view::Stay& stay);

[[nodiscard]] json::Object moved_ticket_row(mask::MaskState& mask, const cache::LoadedData& loaded,
                                            const view::MovedRow& ticket, const MovedWindow& window,
                                            std::string_view base_url);

// How a moved ticket counts: by the first status event among its events,
// "resolved" when it entered the resolved status (by name), else "closed"
// when it entered a closed one, else "moved"; "moved" without one.
[[nodiscard]] std::string_view moved_ticket_kind(const view::MovedRow& ticket,
                                                 const std::optional<std::string>& resolved_status);

// The name of the resolved status in force, from the cache's statuses.
[[nodiscard]] std::optional<std::string> resolved_status_name(const cache::LoadedData& loaded);

// The person groups of one `moved_this_week` call, which share one budget
// of ticket rows taken in group order.
class MovedPersonGroups {
 public:
  MovedPersonGroups(std::uint64_t budget, mask::MaskState& mask, const cache::LoadedData& loaded,
                    MovedWindow window, std::string base_url, std::optional<std::string> resolved_status);

  // {"personId", "person", "counts", "tickets"}: the counts over all the
  // group's tickets, the rows of as many as the budget left allows; none
  // when it allows none.
  [[nodiscard]] std::optional<json::Object> operator()(const view::MovedPerson& group);

  // {"closed": n, "moved": n, "resolved": n}, only kinds that occur.
  [[nodiscard]] json::Object counts(std::span<const view::MovedRow> tickets) const;
  // The same over the tickets of all the groups.
  [[nodiscard]] json::Object counts(std::span<const view::MovedPerson* const> groups) const;

 private:
  [[nodiscard]] json::Object counts(std::span<const view::MovedPerson* const> groups,
                                    std::span<const view::MovedRow> tickets) const;

  std::uint64_t left_;
  mask::MaskState& mask_;
  const cache::LoadedData& loaded_;
  MovedWindow window_;
  std::string base_url_;
  std::optional<std::string> resolved_status_;
};

}  // namespace mcp
