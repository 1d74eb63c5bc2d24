// The Moved view: what moved on the team's tickets in a period, and on
// whom. Per teammate, ticket by ticket: the ticket's creation, its status
// steps, a hand-off to someone else, a due date pushed later and its
// comments, each only when it happened in the period, and how long the
// ticket has sat in its current status.
//
// A ticket goes to the teammate who held it at the end of the period, else
// to the teammate who last wrote on it in the period; a ticket of neither
// has no row. Journals are read in ascending id (equal ids in cache order),
// never by their times, so journals stored out of time order still give one
// answer. Hand-offs follow a chain: A to B then B to C is one hand-off from
// A to C, A to B then B to A none.
//
// Texts are copied from the cache as stored: masking and pseudonyms are the
// callers' business. Pure: the team settings, the loaded cache and now come
// in; the local zone and the working-day calendar are the process's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "analytics/moved.h"
#include "cache/status_facts.h"
#include "json/record.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace view {

// One status change: status names ("none" for a value naming no known
// status), the journal's author and time.
struct StatusStep {
  std::string from;
  std::string to;
  std::string by;
  std::string at;
  friend bool operator==(const StatusStep&, const StatusStep&) = default;
};

struct CreatedEvent {
  std::string by;  // the ticket's author
  std::string at;
  friend bool operator==(const CreatedEvent&, const CreatedEvent&) = default;
};

struct StatusEvent {
  std::string from;  // of the first step
  std::string to;    // of the last step
  std::string by;    // of the last step
  bool finished = false;  // the last step entered a closed status
  std::vector<StatusStep> steps;
  friend bool operator==(const StatusEvent&, const StatusEvent&) = default;
};

struct HandoffEvent {
  std::string from;                // the teammate who held it first
  std::optional<std::string> to;   // the holder now; none when nobody holds it
  std::string by;
  std::string at;
  friend bool operator==(const HandoffEvent&, const HandoffEvent&) = default;
};

struct DueMovedEvent {
  std::string from;
  std::string to;
  std::string by;
  std::string at;
  friend bool operator==(const DueMovedEvent&, const DueMovedEvent&) = default;
};

struct CommentsEvent {
  std::uint32_t count = 0;
  std::vector<std::string> at;
  friend bool operator==(const CommentsEvent&, const CommentsEvent&) = default;
};

// At most one of each, in this order.
using Event = std::variant<CreatedEvent, StatusEvent, HandoffEvent, DueMovedEvent, CommentsEvent>;

// How long the ticket sits in its current status, in working days.
struct Stay {
  std::uint32_t days = 0;
  std::uint32_t over = 0;  // beyond the allowed stay
  std::optional<cache::StayNote> norm;
  friend bool operator==(const Stay&, const Stay&) = default;
};

struct MovedRow {
  std::uint64_t id = 0;
  std::string subject;
  std::string status;
  std::string last;  // the time of the latest change counted, as stored
  std::vector<Event> events;
  std::optional<Stay> stay;  // none in a closed status
  friend bool operator==(const MovedRow&, const MovedRow&) = default;
};

struct MovedPerson {
  std::string name;
  std::uint64_t personId = 0;
  std::vector<MovedRow> rows;  // ascending ticket id
  friend bool operator==(const MovedPerson&, const MovedPerson&) = default;
};

struct MovedView {
  std::string from;  // the period's bounds in UTC, whole seconds: "2025-01-19T23:00:00Z"
  std::string to;
  std::vector<MovedPerson> people;  // teammates with rows, in the team's order
  std::uint64_t total = 0;
  friend bool operator==(const MovedView&, const MovedView&) = default;
};

// The view of `range` and `step` over the tickets of `projects` (every
// cached ticket when empty).
[[nodiscard]] MovedView build_moved_view(const files::TeamSettings& team, const cache::LoadedData& loaded,
                                         moved::Range range, std::uint32_t step,
                                         std::span<const std::uint64_t> projects, calendar::Timestamp now);

}  // namespace view

template <>
struct json::Record<view::StatusStep> {
  static constexpr std::string_view name = "StatusStep";
  static constexpr auto fields = std::tuple{
      json::required("from", &view::StatusStep::from),
      json::required("to", &view::StatusStep::to),
      json::required("by", &view::StatusStep::by),
      json::required("at", &view::StatusStep::at),
  };
};

template <>
struct json::Record<view::CreatedEvent> {
  static constexpr std::string_view name = "CreatedEvent";
  static constexpr auto fields = std::tuple{
      json::required("by", &view::CreatedEvent::by),
      json::required("at", &view::CreatedEvent::at),
  };
};

template <>
struct json::Record<view::StatusEvent> {
  static constexpr std::string_view name = "StatusEvent";
  static constexpr auto fields = std::tuple{
      json::required("from", &view::StatusEvent::from),     json::required("to", &view::StatusEvent::to),
      json::required("by", &view::StatusEvent::by),         json::required("finished", &view::StatusEvent::finished),
      json::required("steps", &view::StatusEvent::steps),
  };
};

template <>
struct json::Record<view::HandoffEvent> {
  static constexpr std::string_view name = "HandoffEvent";
  static constexpr auto fields = std::tuple{
      json::required("from", &view::HandoffEvent::from),
      json::optional("to", &view::HandoffEvent::to),
      json::required("by", &view::HandoffEvent::by),
      json::required("at", &view::HandoffEvent::at),
  };
};

template <>
struct json::Record<view::DueMovedEvent> {
  static constexpr std::string_view name = "DueMovedEvent";
  static constexpr auto fields = std::tuple{
      json::required("from", &view::DueMovedEvent::from),
      json::required("to", &view::DueMovedEvent::to),
      json::required("by", &view::DueMovedEvent::by),
      json::required("at", &view::DueMovedEvent::at),
  };
};

template <>
struct json::Record<view::CommentsEvent> {
  static constexpr std::string_view name = "CommentsEvent";
  static constexpr auto fields = std::tuple{
      json::required("count", &view::CommentsEvent::count),
      json::required("at", &view::CommentsEvent::at),
  };
};

template <>
struct json::Tagged<view::Event> {
  static constexpr std::string_view name = "Event";
  static constexpr std::array<std::string_view, 5> words{"created", "status", "handoff", "dueMoved", "comments"};
};

template <>
struct json::Record<view::Stay> {
  static constexpr std::string_view name = "Stay";
  static constexpr auto fields = std::tuple{
      json::required("days", &view::Stay::days),
      json::required("over", &view::Stay::over),
      json::optional("norm", &view::Stay::norm),
  };
};
