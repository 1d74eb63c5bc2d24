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

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analytics/view.h"
#include "calendar/calendar_types.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/read_frame.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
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

// A status step as the replies write it: the statuses as the server names
// them, the person who made the change as a label.
struct ShownStep {
  std::optional<mask::Shown> from;
  std::optional<mask::Shown> to;
  std::optional<mask::Shown> by;
  std::string at;
};

// The events of the Moved view (analytics/view.h) with every person as a
// label and every status as the server names it.
struct ShownCreated {
  std::optional<mask::Shown> by;
  std::string at;
};
struct ShownStatus {
  std::optional<mask::Shown> from;
  std::optional<mask::Shown> to;
  std::optional<mask::Shown> by;
  bool finished = false;
  std::vector<ShownStep> steps;
};
struct ShownHandoff {
  std::optional<mask::Shown> from;
  std::optional<mask::Shown> to;  // null when nobody holds it
  std::optional<mask::Shown> by;
  std::string at;
};
struct ShownDueMoved {
  std::string from;  // dates
  std::string to;
  std::optional<mask::Shown> by;
  std::string at;
};
using ShownEvent = std::variant<ShownCreated, ShownStatus, ShownHandoff, ShownDueMoved, view::CommentsEvent>;

// One entry of a ticket's activity.
struct ActivityItem {
  std::string at;  // as stored
  std::optional<mask::Shown> by;
  json::Value byId;  // as privacy writes it
  std::string kind;
  std::optional<bool> bot;            // true alone
  std::optional<mask::Shown> text;    // the excerpt of a comment, where the level shows one
};

// A moved ticket's row.
struct MovedTicketRow {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string url;
  std::optional<mask::Shown> status;
  std::string lastAt;
  std::vector<ShownEvent> events;
  std::optional<view::Stay> stay;
  std::vector<ActivityItem> activity;
};

// A person's group of moved tickets.
struct MovedGroup {
  json::Value personId;  // as privacy writes it
  std::optional<mask::Shown> person;
  json::Object counts;
  std::vector<MovedTicketRow> tickets;
};

// One summary per journal, in the order given.
[[nodiscard]] std::vector<ActivityItem> journal_summary(mask::MaskState& mask, const cache::Issue& ticket,
                                          std::span<const cache::Journal* const> journals);

// The event with each person's name as a label: the `by` of every kind that
// has one, a hand-off's `from` and `to`, each status step's `by`.
[[nodiscard]] ShownEvent pseudonymize_entry(mask::MaskState& mask, const view::Event& event);

[[nodiscard]] MovedTicketRow moved_ticket_row(mask::MaskState& mask, const cache::LoadedData& loaded,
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
  [[nodiscard]] std::optional<MovedGroup> operator()(const view::MovedPerson& group);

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

template <>
struct json::Record<mcp::ShownStep> {
  static constexpr std::string_view name = "ShownStep";
  static constexpr auto fields = std::tuple{
      json::optional("from", &mcp::ShownStep::from),
      json::optional("to", &mcp::ShownStep::to),
      json::optional("by", &mcp::ShownStep::by),
      json::required("at", &mcp::ShownStep::at),
  };
};

template <>
struct json::Record<mcp::ShownCreated> {
  static constexpr std::string_view name = "ShownCreated";
  static constexpr auto fields = std::tuple{
      json::optional("by", &mcp::ShownCreated::by),
      json::required("at", &mcp::ShownCreated::at),
  };
};

template <>
struct json::Record<mcp::ShownStatus> {
  static constexpr std::string_view name = "ShownStatus";
  static constexpr auto fields = std::tuple{
      json::optional("from", &mcp::ShownStatus::from),     json::optional("to", &mcp::ShownStatus::to),
      json::optional("by", &mcp::ShownStatus::by),         json::required("finished", &mcp::ShownStatus::finished),
      json::required("steps", &mcp::ShownStatus::steps),
  };
};

template <>
struct json::Record<mcp::ShownHandoff> {
  static constexpr std::string_view name = "ShownHandoff";
  static constexpr auto fields = std::tuple{
      json::optional("from", &mcp::ShownHandoff::from),
      json::optional("to", &mcp::ShownHandoff::to),
      json::optional("by", &mcp::ShownHandoff::by),
      json::required("at", &mcp::ShownHandoff::at),
  };
};

template <>
struct json::Record<mcp::ShownDueMoved> {
  static constexpr std::string_view name = "ShownDueMoved";
  static constexpr auto fields = std::tuple{
      json::required("from", &mcp::ShownDueMoved::from),
      json::required("to", &mcp::ShownDueMoved::to),
      json::optional("by", &mcp::ShownDueMoved::by),
      json::required("at", &mcp::ShownDueMoved::at),
  };
};

template <>
struct json::Tagged<mcp::ShownEvent> {
  static constexpr std::string_view name = "ShownEvent";
  static constexpr std::array<std::string_view, 5> words = json::Tagged<view::Event>::words;
};

template <>
struct json::Record<mcp::ActivityItem> {
  static constexpr std::string_view name = "ActivityItem";
  static constexpr auto fields = std::tuple{
      json::required("at", &mcp::ActivityItem::at),
      json::optional("by", &mcp::ActivityItem::by),
      json::required("byId", &mcp::ActivityItem::byId),
      json::required("kind", &mcp::ActivityItem::kind),
      json::omitted("bot", &mcp::ActivityItem::bot),
      json::omitted("text", &mcp::ActivityItem::text),
  };
};

template <>
struct json::Record<mcp::MovedTicketRow> {
  static constexpr std::string_view name = "MovedTicketRow";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::MovedTicketRow::id),
      json::optional("subject", &mcp::MovedTicketRow::subject),
      json::required("url", &mcp::MovedTicketRow::url),
      json::optional("status", &mcp::MovedTicketRow::status),
      json::required("lastAt", &mcp::MovedTicketRow::lastAt),
      json::required("events", &mcp::MovedTicketRow::events),
      json::optional("stay", &mcp::MovedTicketRow::stay),
      json::required("activity", &mcp::MovedTicketRow::activity),
  };
};

template <>
struct json::Record<mcp::MovedGroup> {
  static constexpr std::string_view name = "MovedGroup";
  static constexpr auto fields = std::tuple{
      json::required("personId", &mcp::MovedGroup::personId),
      json::optional("person", &mcp::MovedGroup::person),
      json::required("counts", &mcp::MovedGroup::counts),
      json::required("tickets", &mcp::MovedGroup::tickets),
  };
};
