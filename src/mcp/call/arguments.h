// The argument records of the tools: one plain record per family of tools,
// read from the `arguments` of a `tools/call` before any tool work starts.
//
// A record is read from an object by keys or from an array by position
// (`ReviseArgs` from an object only). The readers judge shape alone: which
// keys exist, which are required, JSON kinds and integer ranges. Whether a
// ticket exists or a person resolves is the tool's business. Keys a record
// does not name are refused, except by `ReviseArgs`, which keeps them, in
// order, as the fields to change. Texts stay as sent, untrimmed.
//
// Every refusal is a JSON-RPC error -32602 "Invalid params: " followed by
// the reading message, for example
//   parse_id_args({"id": -1})
//     -> "Invalid params: invalid value: integer `-1`, expected u64"
//   parse_no_args({"a": 1})
//     -> "Invalid params: unknown field `a`, there are no fields"
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "analytics/moved.h"
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/tool_reply.h"
#include "proposals/proposals.h"

namespace mcp {

// A row limit; refusals name it "usize".
struct Count {
  std::uint64_t n = 0;
  friend bool operator==(const Count&, const Count&) = default;
};

// The period of `moved_this_week`: the Moved view's own periods.
using Range = moved::Range;
// The ticket field of `propose_field`.
enum class Field { Due, Sprint, Priority, Parent, Status };
// The text field of a roadmap row that an edit sets.
enum class RowField { Title, Info, Ac, Pm, PmBackup };

struct NoArgs {};
struct IdArgs {
  std::uint64_t id = 0;
};
struct RememberArgs {
  std::string text;
  std::optional<std::uint32_t> replaces;
};
struct ForgetArgs {
  std::uint32_t id = 0;
};
struct DayArgs {
  std::optional<std::string> date;
};
struct StuckArgs {
  std::optional<json::Value> person_id;
  std::optional<std::string> kind;
  std::optional<Count> limit;
};
struct MovedArgs {
  std::optional<json::Value> person_id;
  std::optional<Count> limit;
  std::optional<Range> range;
  std::optional<std::uint32_t> step;
};
struct PersonArgs {
  json::Value person_id;
};
struct LoadArgs {
  std::optional<json::Value> person_id;
};
struct SearchArgs {
  std::string query;
  std::optional<std::uint64_t> project_id;
};
struct LogTimeArgs {
  std::uint64_t issue_id = 0;
  double hours = 0;
  std::optional<std::string> comment;
  std::optional<std::string> spent_on;
  std::string why;
};
struct EstimateArgs {
  std::uint64_t issue_id = 0;
  double hours = 0;
  std::string why;
};
struct PointsArgs {
  std::uint64_t issue_id = 0;
  double points = 0;
  std::string why;
};
struct ReminderArgs {
  std::uint64_t issue_id = 0;
  std::string at;
  std::string why;
};
struct NoteArgs {
  std::uint64_t issue_id = 0;
  std::string text;
  std::string why;
};
struct QuietArgs {
  std::uint64_t issue_id = 0;
  std::string why;
};
struct IssueArgs {
  std::optional<std::uint64_t> issue_id;
  std::optional<std::uint64_t> project_id;
  bool parent = false;
  std::string title;
  std::optional<std::string> description;
  std::optional<json::Value> assignee_id;
  std::string why;
};
struct FieldArgs {
  std::uint64_t issue_id = 0;
  Field field = Field::Due;
  json::Value value;
  std::string why;
};
struct HandOffArgs {
  std::uint64_t issue_id = 0;
  json::Value assignee_id;
  std::optional<std::uint64_t> status_id;
  std::optional<std::string> note;
  std::string why;
};
struct NudgeArgs {
  std::uint64_t issue_id = 0;
  json::Value person_id;
  std::string text;
  std::string why;
};
struct ScreenArgs {
  std::optional<json::Value> view;
};

// ---- The roadmap change of `propose_roadmap` --------------------------------

struct MoveChange {
  std::string from;
  std::string to;
  friend bool operator==(const MoveChange&, const MoveChange&) = default;
};
struct ReorderChange {
  std::string team;
  std::optional<std::string> before;
  friend bool operator==(const ReorderChange&, const ReorderChange&) = default;
};
struct LinkChange {
  std::uint64_t issue_id = 0;
  friend bool operator==(const LinkChange&, const LinkChange&) = default;
};
struct AddChange {
  std::string team;
  std::string title;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::uint64_t> issue_id;
  friend bool operator==(const AddChange&, const AddChange&) = default;
};
struct EditChange {
  RowField field = RowField::Title;
  std::string value;
  friend bool operator==(const EditChange&, const EditChange&) = default;
};

// Tagged by "kind": move, reorder, link, add, edit; from an object (the tag
// anywhere among the members) or an array (the tag first).
using ChangeArgs = std::variant<MoveChange, ReorderChange, LinkChange, AddChange, EditChange>;

struct RoadmapArgs {
  std::optional<std::string> row_id;
  ChangeArgs change;
  std::string why;
};

// The row field as the argument names it and as a stored edit holds it:
// the one place where the two meet.
[[nodiscard]] proposals::RowField stored_row_field(RowField field);
[[nodiscard]] RowField tool_row_field(proposals::RowField field);

// `revise_proposal`: every key but `id` and `why` is kept, unread and in
// order, as a field to change.
struct ReviseArgs {
  std::uint64_t id = 0;
  std::string why;
  json::Object fields;
};

template <class T>
using Parsed = std::expected<T, RpcError>;

[[nodiscard]] Parsed<NoArgs> parse_no_args(const json::Value& arguments);
[[nodiscard]] Parsed<IdArgs> parse_id_args(const json::Value& arguments);
[[nodiscard]] Parsed<RememberArgs> parse_remember_args(const json::Value& arguments);
[[nodiscard]] Parsed<ForgetArgs> parse_forget_args(const json::Value& arguments);
[[nodiscard]] Parsed<DayArgs> parse_day_args(const json::Value& arguments);
[[nodiscard]] Parsed<StuckArgs> parse_stuck_args(const json::Value& arguments);
[[nodiscard]] Parsed<MovedArgs> parse_moved_args(const json::Value& arguments);
[[nodiscard]] Parsed<PersonArgs> parse_person_args(const json::Value& arguments);
[[nodiscard]] Parsed<LoadArgs> parse_load_args(const json::Value& arguments);
[[nodiscard]] Parsed<SearchArgs> parse_search_args(const json::Value& arguments);
[[nodiscard]] Parsed<LogTimeArgs> parse_log_time_args(const json::Value& arguments);
[[nodiscard]] Parsed<EstimateArgs> parse_estimate_args(const json::Value& arguments);
[[nodiscard]] Parsed<PointsArgs> parse_points_args(const json::Value& arguments);
[[nodiscard]] Parsed<ReminderArgs> parse_reminder_args(const json::Value& arguments);
[[nodiscard]] Parsed<NoteArgs> parse_note_args(const json::Value& arguments);
[[nodiscard]] Parsed<QuietArgs> parse_quiet_args(const json::Value& arguments);
[[nodiscard]] Parsed<IssueArgs> parse_issue_args(const json::Value& arguments);
[[nodiscard]] Parsed<FieldArgs> parse_field_args(const json::Value& arguments);
[[nodiscard]] Parsed<RoadmapArgs> parse_roadmap_args(const json::Value& arguments);
[[nodiscard]] Parsed<HandOffArgs> parse_hand_off_args(const json::Value& arguments);
[[nodiscard]] Parsed<NudgeArgs> parse_nudge_args(const json::Value& arguments);
[[nodiscard]] Parsed<ScreenArgs> parse_screen_args(const json::Value& arguments);
[[nodiscard]] Parsed<ReviseArgs> parse_revise_args(const json::Value& arguments);

}  // namespace mcp

// ---- Record declarations ------------------------------------------------------

template <>
struct json::Codec<mcp::Count> {
  static bool read(PullReader& in, mcp::Count& out) { return read_via_value(in, out); }
  static bool read(ValueReader& in, const Value& v, mcp::Count& out);
  static Value write(const mcp::Count& c) { return Value(static_cast<unsigned long long>(c.n)); }
};

template <>
struct json::Words<mcp::Field> {
  static constexpr std::array<std::string_view, 5> words{"due", "sprint", "priority", "parent", "status"};
};

// Read as a stored edit's field is: by name, or by an object's one key with
// null or an empty object.
template <>
struct json::Codec<mcp::RowField> {
  static bool read(PullReader& in, mcp::RowField& out) { return read_via_value(in, out); }
  static bool read(ValueReader& in, const Value& v, mcp::RowField& out);
  static Value write(mcp::RowField field);
};

template <>
struct json::Codec<mcp::ChangeArgs> {
  static bool read(PullReader& in, mcp::ChangeArgs& out) { return read_via_value(in, out); }
  static bool read(ValueReader& in, const Value& v, mcp::ChangeArgs& out);
  static Value write(const mcp::ChangeArgs& change);
};

#define W5_ARGS(T, ...)                                     \
  template <>                                               \
  struct json::Record<mcp::T> {                             \
    static constexpr std::string_view name = #T;            \
    static constexpr bool deny_unknown_fields = true;       \
    static constexpr auto fields = std::tuple{__VA_ARGS__}; \
  }

W5_ARGS(NoArgs);
W5_ARGS(IdArgs, json::required("id", &mcp::IdArgs::id));
W5_ARGS(RememberArgs, json::required("text", &mcp::RememberArgs::text),
        json::optional("replaces", &mcp::RememberArgs::replaces));
W5_ARGS(ForgetArgs, json::required("id", &mcp::ForgetArgs::id));
W5_ARGS(DayArgs, json::optional("date", &mcp::DayArgs::date));
W5_ARGS(StuckArgs, json::optional("personId", &mcp::StuckArgs::person_id),
        json::optional("kind", &mcp::StuckArgs::kind), json::optional("limit", &mcp::StuckArgs::limit));
W5_ARGS(MovedArgs, json::optional("personId", &mcp::MovedArgs::person_id),
        json::optional("limit", &mcp::MovedArgs::limit), json::optional("range", &mcp::MovedArgs::range),
        json::optional("step", &mcp::MovedArgs::step));
W5_ARGS(PersonArgs, json::required("personId", &mcp::PersonArgs::person_id));
W5_ARGS(LoadArgs, json::optional("personId", &mcp::LoadArgs::person_id));
W5_ARGS(SearchArgs, json::required("query", &mcp::SearchArgs::query),
        json::optional("projectId", &mcp::SearchArgs::project_id));
W5_ARGS(LogTimeArgs, json::required("issueId", &mcp::LogTimeArgs::issue_id),
        json::required("hours", &mcp::LogTimeArgs::hours), json::optional("comment", &mcp::LogTimeArgs::comment),
        json::optional("spentOn", &mcp::LogTimeArgs::spent_on), json::required("why", &mcp::LogTimeArgs::why));
W5_ARGS(EstimateArgs, json::required("issueId", &mcp::EstimateArgs::issue_id),
        json::required("hours", &mcp::EstimateArgs::hours), json::required("why", &mcp::EstimateArgs::why));
W5_ARGS(PointsArgs, json::required("issueId", &mcp::PointsArgs::issue_id),
        json::required("points", &mcp::PointsArgs::points), json::required("why", &mcp::PointsArgs::why));
W5_ARGS(ReminderArgs, json::required("issueId", &mcp::ReminderArgs::issue_id),
        json::required("at", &mcp::ReminderArgs::at), json::required("why", &mcp::ReminderArgs::why));
W5_ARGS(NoteArgs, json::required("issueId", &mcp::NoteArgs::issue_id), json::required("text", &mcp::NoteArgs::text),
        json::required("why", &mcp::NoteArgs::why));
W5_ARGS(QuietArgs, json::required("issueId", &mcp::QuietArgs::issue_id),
        json::required("why", &mcp::QuietArgs::why));
W5_ARGS(IssueArgs, json::optional("issueId", &mcp::IssueArgs::issue_id),
        json::optional("projectId", &mcp::IssueArgs::project_id), json::defaulted("parent", &mcp::IssueArgs::parent),
        json::required("title", &mcp::IssueArgs::title),
        json::optional("description", &mcp::IssueArgs::description),
        json::optional("assigneeId", &mcp::IssueArgs::assignee_id), json::required("why", &mcp::IssueArgs::why));
W5_ARGS(FieldArgs, json::required("issueId", &mcp::FieldArgs::issue_id),
        json::required("field", &mcp::FieldArgs::field), json::required("value", &mcp::FieldArgs::value),
        json::required("why", &mcp::FieldArgs::why));
W5_ARGS(RoadmapArgs, json::optional("rowId", &mcp::RoadmapArgs::row_id),
        json::required("change", &mcp::RoadmapArgs::change), json::required("why", &mcp::RoadmapArgs::why));
W5_ARGS(HandOffArgs, json::required("issueId", &mcp::HandOffArgs::issue_id),
        json::required("assigneeId", &mcp::HandOffArgs::assignee_id),
        json::optional("statusId", &mcp::HandOffArgs::status_id), json::optional("note", &mcp::HandOffArgs::note),
        json::required("why", &mcp::HandOffArgs::why));
W5_ARGS(NudgeArgs, json::required("issueId", &mcp::NudgeArgs::issue_id),
        json::required("personId", &mcp::NudgeArgs::person_id), json::required("text", &mcp::NudgeArgs::text),
        json::required("why", &mcp::NudgeArgs::why));
W5_ARGS(ScreenArgs, json::optional("view", &mcp::ScreenArgs::view));

// The variants of a roadmap change; their names appear in length refusals
// as "struct variant ChangeArgs::Move with 2 elements".
#define W5_CHANGE(T, NAME, ...)                             \
  template <>                                               \
  struct json::Record<mcp::T> {                             \
    static constexpr std::string_view name = NAME;          \
    static constexpr bool deny_unknown_fields = true;       \
    static constexpr auto fields = std::tuple{__VA_ARGS__}; \
  }

W5_CHANGE(MoveChange, "Move", json::required("from", &mcp::MoveChange::from),
          json::required("to", &mcp::MoveChange::to));
W5_CHANGE(ReorderChange, "Reorder", json::required("team", &mcp::ReorderChange::team),
          json::optional("before", &mcp::ReorderChange::before));
W5_CHANGE(LinkChange, "Link", json::required("issueId", &mcp::LinkChange::issue_id));
W5_CHANGE(AddChange, "Add", json::required("team", &mcp::AddChange::team),
          json::required("title", &mcp::AddChange::title), json::optional("from", &mcp::AddChange::from),
          json::optional("to", &mcp::AddChange::to), json::optional("issueId", &mcp::AddChange::issue_id));
W5_CHANGE(EditChange, "Edit", json::required("field", &mcp::EditChange::field),
          json::required("value", &mcp::EditChange::value));

template <>
struct json::Record<mcp::ReviseArgs> {
  static constexpr std::string_view name = "ReviseArgs";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::ReviseArgs::id),
      json::required("why", &mcp::ReviseArgs::why),
      json::rest(&mcp::ReviseArgs::fields),
  };
};

#undef W5_ARGS
#undef W5_CHANGE
