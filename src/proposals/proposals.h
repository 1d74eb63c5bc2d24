// Proposals: the changes the assistant proposes and the user confirms or
// dismisses in Velloran.
//
// A `Proposal` carries one `Action` of twelve kinds; a roadmap action carries
// one `RoadmapChange` of five. This header holds the records and their one
// JSON form, shared by `proposals.json` and the tools' view of a proposal:
//
//   {"id": 3, "createdAt": "2026-03-02T09:15:00Z", "source": "agent",
//    "issueId": 12, "subject": "Login fails", "why": "Anna asked",
//    "kind": "estimate", "hours": 8.0, "current": null,
//    "revisedAt": "...", "previous": {...}, "masked": {...}}
//
// The action has no object of its own: "kind" and its fields stand beside the
// proposal's keys, after "why". An action and a change are written with every
// field, in declaration order, none as null; the proposal leaves out
// "revisedAt" and "previous" when none and "masked" when empty. Hours and
// points are written as floats (8.0).
//
// Reading fails with the JSON reader's texts, without a position. A failure
// that begins "unknown variant" marks an entry of a kind (or a set field, a
// roadmap change or row field) that a newer Velloran wrote; the file keeps
// such entries raw (proposals_file.h). Keys neither the proposal nor its kind
// names are dropped.
//
// Everything here is plain data; nothing touches a file.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/value.h"
#include "platform/zone.h"

namespace proposals {

// A day, "YYYY-MM-DD".
struct Day {
  std::chrono::year_month_day date;
  friend bool operator==(const Day&, const Day&) = default;
};

// A wall-clock date and time without a zone, "YYYY-MM-DDTHH:MM:SS" with a
// fraction of a second only when it is not zero.
struct LocalTime {
  platform::LocalDateTime at;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The ticket field a "set" action changes.
enum class Field { Due, Sprint, Priority, Parent, Status };
// The text field of a roadmap row an edit changes.
enum class RowField { Title, Info, Ac, Pm, PmBackup };

// ---- Roadmap changes --------------------------------------------------------

struct Move {
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> was_from;
  std::optional<std::string> was_to;
  friend bool operator==(const Move&, const Move&) = default;
};
struct Reorder {
  std::string team;
  std::optional<std::string> before;
  friend bool operator==(const Reorder&, const Reorder&) = default;
};
struct Link {
  std::optional<std::uint64_t> issue_id;
  std::optional<std::uint64_t> was;
  friend bool operator==(const Link&, const Link&) = default;
};
struct Add {
  std::string team;
  std::string title;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::uint64_t> issue_id;
  friend bool operator==(const Add&, const Add&) = default;
};
struct Edit {
  RowField field = RowField::Title;
  std::string value;
  std::string was;
  friend bool operator==(const Edit&, const Edit&) = default;
};

using RoadmapChange = std::variant<Move, Reorder, Link, Add, Edit>;

// "move", "reorder", ... as the files write the change's kind.
[[nodiscard]] std::string_view change_kind_name(const RoadmapChange& change);

// ---- Actions ----------------------------------------------------------------

struct LogTime {
  double hours = 0;
  Day spent_on;
  std::string comment;
  friend bool operator==(const LogTime&, const LogTime&) = default;
};
struct Estimate {
  double hours = 0;
  std::optional<double> current;
  friend bool operator==(const Estimate&, const Estimate&) = default;
};
struct Points {
  double points = 0;
  std::optional<double> current;
  friend bool operator==(const Points&, const Points&) = default;
};
struct HandOff {
  std::uint64_t assignee_id = 0;
  std::string assignee;
  std::optional<std::uint64_t> status_id;
  std::optional<std::string> status;
  std::optional<std::string> note;
  friend bool operator==(const HandOff&, const HandOff&) = default;
};
struct Comment {
  std::string text;
  friend bool operator==(const Comment&, const Comment&) = default;
};
struct Nudge {
  std::uint64_t person_id = 0;
  std::string person;
  std::string text;
  friend bool operator==(const Nudge&, const Nudge&) = default;
};
struct Reminder {
  LocalTime at;
  friend bool operator==(const Reminder&, const Reminder&) = default;
};
struct Note {
  std::string text;
  friend bool operator==(const Note&, const Note&) = default;
};
struct Quiet {
  friend bool operator==(const Quiet&, const Quiet&) = default;
};
struct NewIssue {
  std::uint64_t project_id = 0;
  std::string project;
  std::string title;
  std::string description;
  std::optional<std::uint64_t> assignee_id;
  std::optional<std::string> assignee;
  bool parent = false;
  friend bool operator==(const NewIssue&, const NewIssue&) = default;
};
struct Set {
  Field field = Field::Due;
  std::optional<json::Value> value;
  std::optional<std::string> label;
  std::optional<json::Value> current;
  std::optional<std::string> current_label;
  friend bool operator==(const Set&, const Set&) = default;
};
struct Roadmap {
  std::string row_id;
  std::string row;
  RoadmapChange change;
  friend bool operator==(const Roadmap&, const Roadmap&) = default;
};

// The kinds in index order: logTime is 0, roadmap 11.
using Action = std::variant<LogTime, Estimate, Points, HandOff, Comment, Nudge, Reminder, Note, Quiet, NewIssue, Set,
                            Roadmap>;

// "logTime", "estimate", ... as the files write the kind.
[[nodiscard]] std::string_view kind_name(const Action& action);

// ---- The proposal -------------------------------------------------------------

struct Proposal {
  std::uint64_t id = 0;
  std::string created_at;  // UTC, to the second, "Z"; never parsed
  std::string source;
  std::uint64_t issue_id = 0;  // 0: no ticket
  std::string subject;
  std::string why;
  Action action;
  std::optional<std::string> revised_at;  // UTC, to the millisecond, "Z"
  std::optional<json::Object> previous;
  json::Object masked;
  friend bool operator==(const Proposal&, const Proposal&) = default;
};

// ---- JSON form ----------------------------------------------------------------

// Appends "kind" and the kind's fields to `out`.
void action_to_map(const Action& action, json::Object& out);
// The action alone: "kind" first, then its fields.
[[nodiscard]] json::Object action_to_value(const Action& action);
[[nodiscard]] json::Object roadmap_change_to_value(const RoadmapChange& change);
// "title", "info", "ac", "pm" or "pmBackup".
[[nodiscard]] json::Value row_field_to_value(RowField field);
// "due", "sprint", "priority", "parent" or "status".
[[nodiscard]] json::Value field_to_value(Field field);
// "YYYY-MM-DD".
[[nodiscard]] json::Value day_to_value(const Day& day);
[[nodiscard]] json::Object proposal_to_map(const Proposal& proposal);
[[nodiscard]] json::Object proposal_to_value(const Proposal& proposal);

// One entry of the file's list, already known to be an object. "kind" may be
// a name or an index.
[[nodiscard]] std::expected<Proposal, std::string> read_proposal(const json::Object& entry);
// An action object as `action_to_value` writes it; the kind by name only.
[[nodiscard]] std::expected<Action, std::string> read_action_from_value(const json::Value& value);
// A change on its own (the tools' reading): unlike inside a proposal of the
// file, an array with too many elements reads "invalid length 3, expected 2
// elements in sequence".
[[nodiscard]] std::expected<RoadmapChange, std::string> read_roadmap_change(const json::Value& value);
// An edit's `field`: its name, or an object whose one key is the name with
// null or {}.
[[nodiscard]] std::expected<RowField, std::string> read_row_field_from_value(const json::Value& value);
[[nodiscard]] std::expected<Field, std::string> read_set_field_from_value(const json::Value& value);

// A complete copy.
[[nodiscard]] Action clone_action(const Action& action);

}  // namespace proposals
