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
// The declarations below also describe each record to the assistant: the
// notes beside a field (json/schema.h) become the tool's input schema in the
// catalogue, so a key, its type and its limits are written once. Limits in
// the notes are offered to the assistant; the tools check them.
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
#include "json/schema.h"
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
// `withdraw_proposal`'s id: a proposal's, not a ticket's; read as IdArgs.
struct ProposalIdArgs {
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
// `propose_comment`'s text, described as a comment; read and run as NoteArgs.
struct CommentArgs : NoteArgs {};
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

// ---- What the input schemas say of the fields -------------------------------

namespace mcp::argument_notes {

// Descriptions may hold the catalogue's marks ({server}, {style}), filled in
// when the catalogue is built.
constexpr std::string_view kPersonPattern = "^Person-[0-9]+$";
constexpr std::string_view kSpentOnPattern = "^([0-9]{4}-[0-9]{2}-[0-9]{2}|next-free)$";
constexpr std::string_view kAtPattern = "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}$";

inline constexpr std::array<std::string_view, 2> kIdOrToken{"integer", "string"};
inline constexpr std::array<std::string_view, 3> kTextNumberOrNull{"string", "integer", "null"};
inline constexpr std::array<std::string_view, 1> kObject{"object"};
// team_stuck's kinds, as the Stuck rows name them (rows/stuck_rows.h).
inline constexpr std::array<std::string_view, 6> kStuckKindWords{"overdue", "dueSoon", "quiet",
                                                                 "blocked", "waiting", "unowned"};

// A person by a ticket-server user id or a pseudonym token.
constexpr json::SchemaNotes person(std::string_view description) {
  return {.types = kIdOrToken, .minimum = 1, .pattern = kPersonPattern, .description = description};
}

inline constexpr json::SchemaNotes kPositive{.minimum = 1};
inline constexpr json::SchemaNotes kTicketNumber{.minimum = 1, .description = "{server} ticket number"};
inline constexpr json::SchemaNotes kWhy{
    .min_length = 1, .max_length = 2000, .description = "Why you propose this; the user reads it before confirming"};
inline constexpr json::SchemaNotes kPersonFilter = person("Only this person, by the id the read tools show");
inline constexpr json::SchemaNotes kLimit{.minimum = 1, .description = "At most this many; 30 if left out"};

inline constexpr json::SchemaNotes kPersonPersonId = person(
    "The person, by the id the read tools show: Person-<number>, or the {server} user id when they show names");
inline constexpr json::SchemaNotes kSearchQuery{.min_length = 1};
inline constexpr json::SchemaNotes kSearchProjectId{.minimum = 1, .description = "Only this {server} project"};
inline constexpr json::SchemaNotes kTeamLoadPersonId = person(
    "One teammate, by the id the read tools show: Person-<number>, or the {server} user id when they show names");
inline constexpr json::SchemaNotes kOnScreenView{
    .types = kObject, .description = "The screen and its filters, as the hand-off prompt gives them"};
inline constexpr json::SchemaNotes kStuckKind{.words = kStuckKindWords};
// The Daily screen's period is read when a screen's context names it, but
// not offered to the assistant.
inline constexpr json::SchemaNotes kMovedRange{.description = "The period to read; thisWeek if left out",
                                               .unoffered = "sinceLastWorkday"};
inline constexpr json::SchemaNotes kMovedStep{.minimum = 0,
                                              .description = "Periods back from the current one; 0 if left out"};
inline constexpr json::SchemaNotes kMyDayDate{.format = "date", .description = "YYYY-MM-DD; today if left out"};

inline constexpr json::SchemaNotes kLogTimeHours{.exclusive_minimum = 0, .maximum = 24};
inline constexpr json::SchemaNotes kLogTimeComment{.max_length = 255,
                                                   .description = "One line saying what was done. {style}"};
inline constexpr json::SchemaNotes kLogTimeSpentOn{
    .pattern = kSpentOnPattern,
    .description = "Day of the work, YYYY-MM-DD; today if left out; at most 56 days back and at most 5 workdays "
                   "ahead; next-free picks the first workday from today with room for the hours"};
inline constexpr json::SchemaNotes kEstimateHours{.exclusive_minimum = 0, .maximum = 1000};
inline constexpr json::SchemaNotes kStoryPoints{
    .exclusive_minimum = 0, .description = "One of the values the project uses; a refusal names them"};
inline constexpr json::SchemaNotes kHandOffAssigneeId =
    person("A teammate or someone seen on the team's tickets, by the id the read tools show: Person-<number>, or the "
           "{server} user id when they show names");
inline constexpr json::SchemaNotes kHandOffNote{.max_length = 2000,
                                                .description = "A comment that goes with the hand-off. {style}"};
inline constexpr json::SchemaNotes kNudgePersonId = person(
    "The teammate, by the id the read tools show: Person-<number>, or the {server} user id when they show names");
inline constexpr json::SchemaNotes kNudgeText{
    .min_length = 1,
    .max_length = 1000,
    .description = "The message itself, opening with the ticket id and the ask. No greeting and no name: Velloran "
                   "already shows who it goes to. {style}"};
inline constexpr json::SchemaNotes kReminderAt{.pattern = kAtPattern,
                                               .description = "Local date and time, YYYY-MM-DDTHH:MM"};
inline constexpr json::SchemaNotes kNoteText{
    .min_length = 1, .max_length = 2000, .description = "The note itself, as the user would write it. {style}"};
inline constexpr json::SchemaNotes kCommentText{
    .min_length = 1,
    .max_length = 2000,
    .description = "The comment itself, as the user would post it. It is posted on that ticket, so do not name the "
                   "ticket. Write 1 to 3 sentences, about 250 characters, the way the user replies to a colleague. "
                   "{style}"};
inline constexpr json::SchemaNotes kIssueIssueId{
    .minimum = 1, .description = "The related ticket; the new ticket goes to its project unless projectId says otherwise"};
inline constexpr json::SchemaNotes kIssueProjectId{
    .minimum = 1, .description = "The project for the new ticket, as projectId in ticket, my_tickets or search_tickets"};
inline constexpr json::SchemaNotes kIssueParent{.description = "Make the new ticket a subtask of issueId"};
inline constexpr json::SchemaNotes kIssueTitle{
    .min_length = 1,
    .max_length = 255,
    .description = "The ticket's subject: what is to be done or what is broken, in a few words, the way the "
                   "project's tickets are titled. No ticket id and no person's name."};
inline constexpr json::SchemaNotes kIssueDescription{
    .max_length = 8000,
    .description = "What a teammate needs to start without asking: the context, what to do or how to reproduce, and "
                   "when it is done. Plain text or short markdown lists. Write in the user's name, never mention an "
                   "agent, AI or the app, and leave out what the user did not say."};
inline constexpr json::SchemaNotes kIssueAssigneeId =
    person("Who should do it, only when the user named someone: Person-<number>, or the {server} user id when the "
           "read tools show names");
inline constexpr json::SchemaNotes kFieldValue{
    .types = kTextNumberOrNull,
    .description = "due: the day as YYYY-MM-DD; sprint, priority, parent and status: the id of the sprint, priority, "
                   "parent ticket or status; null clears a due date, sprint or parent"};
inline constexpr json::SchemaNotes kRoadmapRowId{
    .min_length = 1, .description = "The row's id as on_screen shows it; leave it out for add"};
// The change's own members are listed by the catalogue.
inline constexpr json::SchemaNotes kRoadmapChange{
    .types = kObject,
    .description = "move takes from and to, the first and last column key of the new plan; reorder takes team and "
                   "before, the id of the row to go above or null for the end of the team; link takes issueId; add "
                   "takes team, title and optionally from, to and issueId; edit takes field and value, the new text, "
                   "empty to clear any field but the title, and for pm or pmBackup the person as on_screen shows "
                   "them"};
inline constexpr std::array<std::string_view, 2> kTextOrNull{"string", "null"};
inline constexpr std::array<std::string_view, 1> kText{"string"};
// The row fields as the roadmap change names them (its reader's words).
inline constexpr std::array<std::string_view, 5> kRowFieldWords{"title", "info", "ac", "pm", "pmBackup"};
inline constexpr json::SchemaNotes kRoadmapBefore{.types = kTextOrNull};
inline constexpr json::SchemaNotes kRoadmapTitle{.min_length = 1, .max_length = 255};
inline constexpr json::SchemaNotes kRoadmapField{.types = kText, .words = kRowFieldWords};
inline constexpr json::SchemaNotes kRoadmapValue{.max_length = 8000};
inline constexpr json::SchemaNotes kReviseId{.minimum = 1, .description = "The proposal id"};

}  // namespace mcp::argument_notes

// ---- Record declarations ------------------------------------------------------

template <>
struct json::Codec<mcp::Count> {
  static bool read(PullReader& in, mcp::Count& out) { return read_via_value(in, out); }
  static bool read(ValueReader& in, const Value& v, mcp::Count& out);
  static Value write(const mcp::Count& c) { return Value(static_cast<unsigned long long>(c.n)); }
};

template <>
struct json::SchemaType<mcp::Count> {
  static constexpr std::string_view type = "integer";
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

// Short names for the declarations below.
#define W5_REQ(T, KEY, MEMBER, NOTES) json::noted(json::required(KEY, &mcp::T::MEMBER), mcp::argument_notes::NOTES)
#define W5_OPT(T, KEY, MEMBER, NOTES) json::noted(json::optional(KEY, &mcp::T::MEMBER), mcp::argument_notes::NOTES)
#define W5_WHY(T) W5_REQ(T, "why", why, kWhy)
#define W5_TICKET(T) W5_REQ(T, "issueId", issue_id, kTicketNumber)

W5_ARGS(NoArgs);
W5_ARGS(IdArgs, W5_REQ(IdArgs, "id", id, kTicketNumber));
template <>
struct json::Record<mcp::ProposalIdArgs> {
  static constexpr std::string_view name = "IdArgs";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto fields = std::tuple{W5_REQ(ProposalIdArgs, "id", id, kPositive)};
};
W5_ARGS(RememberArgs, json::required("text", &mcp::RememberArgs::text),
        W5_OPT(RememberArgs, "replaces", replaces, kPositive));
W5_ARGS(ForgetArgs, W5_REQ(ForgetArgs, "id", id, kPositive));
W5_ARGS(DayArgs, W5_OPT(DayArgs, "date", date, kMyDayDate));
W5_ARGS(StuckArgs, W5_OPT(StuckArgs, "personId", person_id, kPersonFilter),
        W5_OPT(StuckArgs, "kind", kind, kStuckKind), W5_OPT(StuckArgs, "limit", limit, kLimit));
W5_ARGS(MovedArgs, W5_OPT(MovedArgs, "personId", person_id, kPersonFilter),
        W5_OPT(MovedArgs, "limit", limit, kLimit), W5_OPT(MovedArgs, "range", range, kMovedRange),
        W5_OPT(MovedArgs, "step", step, kMovedStep));
W5_ARGS(PersonArgs, W5_REQ(PersonArgs, "personId", person_id, kPersonPersonId));
W5_ARGS(LoadArgs, W5_OPT(LoadArgs, "personId", person_id, kTeamLoadPersonId));
W5_ARGS(SearchArgs, W5_REQ(SearchArgs, "query", query, kSearchQuery),
        W5_OPT(SearchArgs, "projectId", project_id, kSearchProjectId));
W5_ARGS(LogTimeArgs, W5_TICKET(LogTimeArgs), W5_REQ(LogTimeArgs, "hours", hours, kLogTimeHours),
        W5_OPT(LogTimeArgs, "comment", comment, kLogTimeComment),
        W5_OPT(LogTimeArgs, "spentOn", spent_on, kLogTimeSpentOn), W5_WHY(LogTimeArgs));
W5_ARGS(EstimateArgs, W5_TICKET(EstimateArgs), W5_REQ(EstimateArgs, "hours", hours, kEstimateHours),
        W5_WHY(EstimateArgs));
W5_ARGS(PointsArgs, W5_TICKET(PointsArgs), W5_REQ(PointsArgs, "points", points, kStoryPoints), W5_WHY(PointsArgs));
W5_ARGS(ReminderArgs, W5_TICKET(ReminderArgs), W5_REQ(ReminderArgs, "at", at, kReminderAt), W5_WHY(ReminderArgs));
W5_ARGS(NoteArgs, W5_TICKET(NoteArgs), W5_REQ(NoteArgs, "text", text, kNoteText), W5_WHY(NoteArgs));
template <>
struct json::Record<mcp::CommentArgs> {
  static constexpr std::string_view name = "NoteArgs";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto fields = std::tuple{W5_TICKET(CommentArgs), W5_REQ(CommentArgs, "text", text, kCommentText),
                                            W5_WHY(CommentArgs)};
};
W5_ARGS(QuietArgs, W5_TICKET(QuietArgs), W5_WHY(QuietArgs));
W5_ARGS(IssueArgs, W5_OPT(IssueArgs, "issueId", issue_id, kIssueIssueId),
        W5_OPT(IssueArgs, "projectId", project_id, kIssueProjectId),
        json::noted(json::defaulted("parent", &mcp::IssueArgs::parent), mcp::argument_notes::kIssueParent),
        W5_REQ(IssueArgs, "title", title, kIssueTitle),
        W5_OPT(IssueArgs, "description", description, kIssueDescription),
        W5_OPT(IssueArgs, "assigneeId", assignee_id, kIssueAssigneeId), W5_WHY(IssueArgs));
W5_ARGS(FieldArgs, W5_TICKET(FieldArgs), json::required("field", &mcp::FieldArgs::field),
        W5_REQ(FieldArgs, "value", value, kFieldValue), W5_WHY(FieldArgs));
W5_ARGS(RoadmapArgs, W5_OPT(RoadmapArgs, "rowId", row_id, kRoadmapRowId),
        W5_REQ(RoadmapArgs, "change", change, kRoadmapChange), W5_WHY(RoadmapArgs));
W5_ARGS(HandOffArgs, W5_TICKET(HandOffArgs), W5_REQ(HandOffArgs, "assigneeId", assignee_id, kHandOffAssigneeId),
        W5_OPT(HandOffArgs, "statusId", status_id, kPositive), W5_OPT(HandOffArgs, "note", note, kHandOffNote),
        W5_WHY(HandOffArgs));
W5_ARGS(NudgeArgs, W5_TICKET(NudgeArgs), W5_REQ(NudgeArgs, "personId", person_id, kNudgePersonId),
        W5_REQ(NudgeArgs, "text", text, kNudgeText), W5_WHY(NudgeArgs));
W5_ARGS(ScreenArgs, W5_OPT(ScreenArgs, "view", view, kOnScreenView));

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
          W5_OPT(ReorderChange, "before", before, kRoadmapBefore));
W5_CHANGE(LinkChange, "Link", W5_REQ(LinkChange, "issueId", issue_id, kTicketNumber));
W5_CHANGE(AddChange, "Add", json::required("team", &mcp::AddChange::team),
          W5_REQ(AddChange, "title", title, kRoadmapTitle), json::optional("from", &mcp::AddChange::from),
          json::optional("to", &mcp::AddChange::to), W5_OPT(AddChange, "issueId", issue_id, kTicketNumber));
W5_CHANGE(EditChange, "Edit", W5_REQ(EditChange, "field", field, kRoadmapField),
          W5_REQ(EditChange, "value", value, kRoadmapValue));

template <>
struct json::Record<mcp::ReviseArgs> {
  static constexpr std::string_view name = "ReviseArgs";
  static constexpr auto fields = std::tuple{
      W5_REQ(ReviseArgs, "id", id, kReviseId),
      W5_WHY(ReviseArgs),
      json::rest(&mcp::ReviseArgs::fields),
  };
};

#undef W5_ARGS
#undef W5_CHANGE
#undef W5_REQ
#undef W5_OPT
#undef W5_WHY
#undef W5_TICKET
