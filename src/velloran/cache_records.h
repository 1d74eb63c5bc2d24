// The records of `cache.json`, Velloran's copy of the team's tickets.
//
// Velloran writes the file after each sync; this program only reads it. Every
// record reads from an object by key or from an array of its fields in
// declaration order; keys a record does not name are skipped with their
// values; a key given twice, a missing required key, a value of the wrong
// kind or an array too long refuses the record, and with it the whole file.
// Inside tickets the keys are the ticket server's snake_case ones.
//
// `LoadedData` is the whole file plus what loading adds (see cache/cache.h):
// three hash maps of facts derived from the journals, the people's logins of
// the shared folder, and three inputs that the Stuck and Standup screens
// fill. Reading the file leaves the additions empty. Each ticket read keeps
// one fact of its own beside its journals: their latest day.
//
// Ids are u64; maps keyed by id iterate in ascending id. Date-time texts of
// tickets and journals are held as written and parsed only where a rule
// needs a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calendar_types.h"
#include "calendar/date_map.h"
#include "json/datetime.h"
#include "json/record.h"
#include "velloran/on_demand.h"

namespace cache {

// An id with a name: a ticket's project, tracker, status, priority or person.
struct Named {
  std::uint64_t id = 0;
  std::string name;
  friend bool operator==(const Named&, const Named&) = default;
};

// The sprint of a ticket (apart from the team's sprint calendar).
struct Sprint {
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::string> due_date;  // as written, not parsed
  friend bool operator==(const Sprint&, const Sprint&) = default;
};

// The ticket server's reference tables as Velloran saved them.
struct Lookups {
  std::map<std::uint64_t, std::string> statuses;
  std::map<std::uint64_t, std::string> priorities;
  std::vector<std::uint64_t> priority_order;
  std::map<std::uint64_t, std::string> users;
  std::optional<std::uint64_t> resolved_status_id;
  std::optional<std::uint64_t> initial_status_id;
  // Absent is a state of its own: the file names no closed statuses.
  std::optional<std::set<std::uint64_t>> closed_status_ids;
  std::optional<std::uint64_t> default_priority_id;
  std::optional<std::uint64_t> learned_resolved_status_id;
  // After loading: the server-instance record's resolved status, never the file's.
  std::optional<std::uint64_t> resolved_override;
  std::optional<std::map<std::uint64_t, std::uint64_t>> tracker_initial;
  std::optional<std::uint64_t> time_activity_id;
  std::map<std::uint64_t, std::set<std::uint64_t>> members;
  std::map<std::uint64_t, std::string> members_at;
  std::map<std::uint64_t, std::string> members_failed_at;
  std::set<std::uint64_t> issue_people;
  std::map<std::uint64_t, std::string> sprints;
  // Not in the file: person id to login from the shared folder, set by loading.
  std::map<std::uint64_t, std::string> shared_people;

  friend bool operator==(const Lookups&, const Lookups&) = default;
};

// One change inside a journal; values are texts even when they hold ids.
// The name and the new value, which most readers ask for alone, come first
// and share a cache line; the file's order is the record's, not this one.
struct Detail {
  std::string name;
  std::optional<std::string> new_value;
  std::string property;
  std::optional<std::string> old_value;
  friend bool operator==(const Detail&, const Detail&) = default;
};

// One comment or change of a ticket. What a walk over many journals reads
// of each (its id, author, time, changes and notes) comes first, in two or
// three cache lines instead of five; the file's order is the record's, not
// this one.
struct Journal {
  std::uint64_t id = 0;
  Named user;
  std::string created_on;
  std::vector<Detail> details;
  std::optional<std::string> notes;  // HTML
  bool private_notes = false;
  std::vector<std::uint64_t> reacted_by;
  std::optional<std::string> source;
  std::optional<std::string> updated_on;
  std::optional<Named> updated_by;
  friend bool operator==(const Journal&, const Journal&) = default;
};

// A ticket's latest journal day held in place (see
// `cache::latest_journal_day`): the text, cut to a date part.
class DayText {
 public:
  DayText() = default;
  explicit DayText(std::string_view day) : size_(static_cast<std::uint8_t>(std::min(day.size(), bytes_.size()))) {
    std::copy_n(day.data(), size_, bytes_.data());
  }
  [[nodiscard]] std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, calendar::kDayTextSize> bytes_{};
  std::uint8_t size_ = 0;
};

// The greatest date part among a ticket's journals, kept when the ticket is
// read, while its journals are fresh in the cache (see
// `cache::latest_journal_day`). It answers only for the journals it was
// taken from, at the same place and count: a ticket made by hand, a copy, or
// one whose journals were added to, moved or cut works the day out again.
// A loaded ticket is not edited; a journal changed in place would keep the
// old day. It is no part of the ticket's value: any two compare equal.
class JournalDay {
 public:
  JournalDay() = default;
  // A copy's journals lie elsewhere: it keeps nothing.
  JournalDay(const JournalDay&) noexcept {}
  JournalDay& operator=(const JournalDay&) noexcept {
    from_ = nullptr;
    return *this;
  }
  // Moving the ticket moves its journals along; the source keeps nothing.
  JournalDay(JournalDay&& other) noexcept { *this = std::move(other); }
  JournalDay& operator=(JournalDay&& other) noexcept {
    from_ = std::exchange(other.from_, nullptr);
    count_ = other.count_;
    day_ = other.day_;
    return *this;
  }

  // Works the day out from the journals and keeps it for them.
  void keep(const std::vector<Journal>& journals);
  // The day kept for exactly these journals; none otherwise.
  [[nodiscard]] std::optional<std::string_view> of(const std::vector<Journal>& journals) const {
    if (from_ == nullptr || from_ != journals.data() || count_ != journals.size()) return std::nullopt;
    return day_.view();
  }

  friend bool operator==(const JournalDay&, const JournalDay&) { return true; }

 private:
  const Journal* from_ = nullptr;
  std::size_t count_ = 0;
  DayText day_;
};

// One file of a ticket.
struct Attachment {
  std::uint64_t id = 0;
  std::string filename;
  std::uint64_t filesize = 0;
  std::optional<std::string> content_type;
  std::optional<std::string> content_url;
  std::optional<std::string> thumbnail_url;
  std::optional<Named> author;
  std::string created_on;
  friend bool operator==(const Attachment&, const Attachment&) = default;
};

struct Child {
  std::uint64_t id = 0;
  std::string subject;
  friend bool operator==(const Child&, const Child&) = default;
};

// "blocks": issue_id blocks issue_to_id; "blocked": issue_id is blocked by
// issue_to_id. Other kinds make no blocker.
struct Relation {
  std::uint64_t issue_id = 0;
  std::uint64_t issue_to_id = 0;
  std::string relation_type;
  friend bool operator==(const Relation&, const Relation&) = default;
};

// The estimate of a ticket: any JSON value, a number or a numeric string
// giving hours and everything else none (see read_flexible_issue_value).
struct FlexibleHours : std::optional<double> {
  using std::optional<double>::optional;
  using std::optional<double>::operator=;
  [[nodiscard]] const std::optional<double>& hours() const { return *this; }
  friend bool operator==(const FlexibleHours& a, const FlexibleHours& b) { return a.hours() == b.hours(); }
  friend bool operator==(const FlexibleHours& a, const std::optional<double>& b) { return a.hours() == b; }
  friend bool operator==(const FlexibleHours& a, double b) { return a.hours() == b; }
};

// One ticket.
struct Issue {
  std::uint64_t id = 0;
  Named project;
  Named tracker;
  Named status;
  Named priority;
  Named author;
  std::optional<Named> assigned_to;
  std::string subject;
  std::optional<std::string> description;  // HTML
  std::optional<std::string> description_source;
  std::optional<std::string> due_date;
  std::string created_on;
  std::string updated_on;  // compared byte for byte to order tickets by change
  std::optional<std::string> closed_on;
  std::vector<Journal> journals;
  JournalDay journal_day;  // not in the file: kept by the reader
  std::optional<std::vector<Attachment>> attachments;
  std::optional<Sprint> easy_sprint;
  std::optional<double> easy_story_points;
  std::optional<Named> parent;
  FlexibleHours estimated_hours;
  std::optional<std::vector<Relation>> relations;
  std::optional<std::vector<Child>> children;
  friend bool operator==(const Issue&, const Issue&) = default;
};

// The loaded tickets in id order, each with what a walk over all of them
// asks of it: its id and status, where its journals lie and how many, and
// its latest journal day (see `latest_journal_day`). Kept while the journals
// are derived, so that such a walk reads this short list instead of
// following the map's links from node to node and reading lines of each
// ticket, each far from the last. It answers only for the map it was made
// from, at the same size and with the same first and last tickets. A copy of
// the record keeps nothing, as the copy's tickets lie elsewhere; a moved
// record takes it along, as the tickets stay where they are. A loaded cache
// is not edited: a ticket added, taken or changed in place leaves the list
// out of date. It is no part of the record's value: any two compare equal.
class TicketOrder {
 public:
  struct Listed {
    std::uint64_t id = 0;
    std::uint64_t status = 0;  // the ticket's status id
    const Issue* ticket = nullptr;
    const Journal* journals = nullptr;
    std::size_t journal_count = 0;
    DayText day;
  };

  TicketOrder() = default;
  TicketOrder(const TicketOrder&) noexcept {}
  TicketOrder& operator=(const TicketOrder&) noexcept {
    listed_.clear();
    return *this;
  }
  TicketOrder(TicketOrder&&) noexcept = default;
  TicketOrder& operator=(TicketOrder&&) noexcept = default;

  // Lists the map's tickets and keeps them for it.
  void keep(const std::map<std::uint64_t, Issue>& issues);
  // The tickets kept for this map; none when they were kept for another or
  // not at all.
  [[nodiscard]] std::optional<std::span<const Listed>> of(const std::map<std::uint64_t, Issue>& issues) const;

  friend bool operator==(const TicketOrder&, const TicketOrder&) { return true; }

 private:
  std::vector<Listed> listed_;
};

using Me = on_demand::Me;

// The user's latest time entry on a ticket.
struct LastEntry {
  double hours = 0;
  std::string spentOn;
  std::optional<std::string> comments;
  friend bool operator==(const LastEntry&, const LastEntry&) = default;
};

// A person offered as a team member.
struct MemberChoice {
  std::uint64_t id = 0;
  std::string name;
  bool active = false;
  std::vector<std::uint64_t> projects;
  std::uint32_t shared = 0;
  friend bool operator==(const MemberChoice&, const MemberChoice&) = default;
};

// A ticket that Velloran fetched on demand.
struct OnDemand {
  Issue issue;
  json::DateTime fetchedAt;
  json::DateTime lastUsed;
  friend bool operator==(const OnDemand&, const OnDemand&) = default;
};

// The subtasks of a ticket, fetched on demand.
struct Subtasks {
  std::vector<Issue> issues;
  json::DateTime fetchedAt;
  json::DateTime lastUsed;
  friend bool operator==(const Subtasks&, const Subtasks&) = default;
};

enum class FetchAnswer { Refused, Failed, Limited, Key };

struct Failure {
  json::DateTime at;
  FetchAnswer answer = FetchAnswer::Refused;
  friend bool operator==(const Failure&, const Failure&) = default;
};

// Velloran's record of its on-demand fetches.
struct Ledger {
  std::vector<json::DateTime> attempts;
  std::map<std::uint64_t, json::DateTime> refused;
  std::map<std::uint64_t, Failure> failed;
  std::map<std::uint64_t, Failure> failedSubtasks;
  friend bool operator==(const Ledger&, const Ledger&) = default;
};

// The status of a ticket that blocks others: an entry with `open` false no
// longer blocks; a blocking ticket without an entry does.
struct Blocker {
  std::string status;
  bool open = false;
  friend bool operator==(const Blocker&, const Blocker&) = default;
};

// Velloran's finding about the ticket server's timesheet plug-in: an array
// of exactly a date and whether the plug-in is there.
struct TimesheetPlugin {
  calendar::Date date;
  bool present = false;
  friend bool operator==(const TimesheetPlugin&, const TimesheetPlugin&) = default;
};

// A pair of ids as the key of a derived map.
using IdPair = std::pair<std::uint64_t, std::uint64_t>;
struct IdPairHash {
  std::size_t operator()(const IdPair& p) const noexcept;
};

// (id, count) pairs, count descending, then id ascending.
using Counts = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// How stays in one status of one project went.
struct StatusNorm {
  std::uint64_t samples = 0;                // finished stays
  std::vector<std::uint32_t> days;          // working days of each, ascending
  std::vector<calendar::Timestamp> entered; // when the tickets now in it entered it, by ticket id
  Counts next;                              // the statuses the stays moved to
  Counts movers;                            // who ended the stays
  std::map<std::uint64_t, Counts> handoffs; // per status moved to, to whom the ticket was handed
  std::uint64_t holders = 0;                // distinct assignees when a stay ended
  friend bool operator==(const StatusNorm&, const StatusNorm&) = default;
};

// The ticket cache as the tools see it.
struct LoadedData {
  // The twenty keys of `cache.json`, in declaration order.
  std::map<std::uint64_t, Issue> issues;
  Lookups lookups;
  std::set<std::uint64_t> openStatusIds;
  std::optional<std::string> fetchedAt;  // absent: never synced
  std::map<std::uint64_t, double> myHours;
  std::optional<std::string> myHoursAt;
  std::map<std::uint64_t, LastEntry> myLast;
  std::map<std::uint64_t, std::set<calendar::Date>> myWeeks;
  std::map<std::uint64_t, std::map<calendar::Date, double>> myDays;
  std::optional<Me> me;
  std::map<std::uint64_t, std::string> dropped;
  std::map<std::uint64_t, OnDemand> onDemand;
  std::map<std::uint64_t, Subtasks> subtasks;
  std::map<std::uint64_t, std::vector<Issue>> backlog;
  Ledger fetches;
  std::optional<TimesheetPlugin> timesheetPlugin;
  std::map<std::uint64_t, Blocker> blockers;
  std::optional<std::string> baseUrl;
  std::optional<calendar::Date> serverDate;
  std::map<std::string, std::vector<MemberChoice>> members;

  // Derived from the journals while loading.
  std::unordered_map<IdPair, StatusNorm, IdPairHash> status_norms;     // (project, status)
  std::unordered_map<IdPair, Counts, IdPairHash> first_assignees;      // (project, tracker)
  std::unordered_map<std::uint64_t, std::string> project_names;
  TicketOrder ticket_order;
};

}  // namespace cache

// ---- Reading -----------------------------------------------------------------

template <>
struct json::Record<cache::Named> {
  static constexpr std::string_view name = "Named";
  static constexpr auto fields = std::tuple{
      json::required("id", &cache::Named::id),
      json::defaulted("name", &cache::Named::name),
  };
};

template <>
struct json::Record<cache::Sprint> {
  static constexpr std::string_view name = "Sprint";
  static constexpr auto fields = std::tuple{
      json::required("id", &cache::Sprint::id),
      json::defaulted("name", &cache::Sprint::name),
      json::defaulted("due_date", &cache::Sprint::due_date),
  };
};

template <>
struct json::Record<cache::Lookups> {
  static constexpr std::string_view name = "Lookups";
  // Every member may be missing; `shared_people` is not read from the file.
  static constexpr auto fields = std::tuple{
      json::defaulted("statuses", &cache::Lookups::statuses),
      json::defaulted("priorities", &cache::Lookups::priorities),
      json::defaulted("priority_order", &cache::Lookups::priority_order),
      json::defaulted("users", &cache::Lookups::users),
      json::defaulted("resolved_status_id", &cache::Lookups::resolved_status_id),
      json::defaulted("initial_status_id", &cache::Lookups::initial_status_id),
      json::defaulted("closed_status_ids", &cache::Lookups::closed_status_ids),
      json::defaulted("default_priority_id", &cache::Lookups::default_priority_id),
      json::defaulted("learned_resolved_status_id", &cache::Lookups::learned_resolved_status_id),
      json::defaulted("resolved_override", &cache::Lookups::resolved_override),
      json::defaulted("tracker_initial", &cache::Lookups::tracker_initial),
      json::defaulted("time_activity_id", &cache::Lookups::time_activity_id),
      json::defaulted("members", &cache::Lookups::members),
      json::defaulted("members_at", &cache::Lookups::members_at),
      json::defaulted("members_failed_at", &cache::Lookups::members_failed_at),
      json::defaulted("issue_people", &cache::Lookups::issue_people),
      json::defaulted("sprints", &cache::Lookups::sprints),
  };
};

template <>
struct json::Record<cache::Detail> {
  static constexpr std::string_view name = "Detail";
  static constexpr auto fields = std::tuple{
      json::required("property", &cache::Detail::property),
      json::required("name", &cache::Detail::name),
      json::defaulted("old_value", &cache::Detail::old_value),
      json::defaulted("new_value", &cache::Detail::new_value),
  };
};

template <>
struct json::Record<cache::Journal> {
  static constexpr std::string_view name = "Journal";
  static constexpr auto fields = std::tuple{
      json::required("id", &cache::Journal::id),
      json::required("user", &cache::Journal::user),
      json::defaulted("notes", &cache::Journal::notes),
      json::defaulted("source", &cache::Journal::source),
      json::defaulted("private_notes", &cache::Journal::private_notes),
      json::required("created_on", &cache::Journal::created_on),
      json::defaulted("updated_on", &cache::Journal::updated_on),
      json::defaulted("updated_by", &cache::Journal::updated_by),
      json::defaulted("details", &cache::Journal::details),
      json::defaulted("reacted_by", &cache::Journal::reacted_by),
  };
};

template <>
struct json::Record<cache::Attachment> {
  static constexpr std::string_view name = "Attachment";
  static constexpr auto fields = std::tuple{
      json::required("id", &cache::Attachment::id),
      json::required("filename", &cache::Attachment::filename),
      json::defaulted("filesize", &cache::Attachment::filesize),
      json::defaulted("content_type", &cache::Attachment::content_type),
      json::defaulted("content_url", &cache::Attachment::content_url),
      json::defaulted("thumbnail_url", &cache::Attachment::thumbnail_url),
      json::defaulted("author", &cache::Attachment::author),
      json::defaulted("created_on", &cache::Attachment::created_on),
  };
};

template <>
struct json::Record<cache::Child> {
  static constexpr std::string_view name = "Child";
  static constexpr auto fields = std::tuple{
      json::required("id", &cache::Child::id),
      json::required("subject", &cache::Child::subject),
  };
};

template <>
struct json::Record<cache::Relation> {
  static constexpr std::string_view name = "Relation";
  static constexpr auto fields = std::tuple{
      json::required("issue_id", &cache::Relation::issue_id),
      json::required("issue_to_id", &cache::Relation::issue_to_id),
      json::required("relation_type", &cache::Relation::relation_type),
  };
};

template <>
struct json::Codec<cache::FlexibleHours> {
  static bool read(json::PullReader& in, cache::FlexibleHours& out);
  static bool read(json::ValueReader& in, const json::Value& v, cache::FlexibleHours& out);
  static json::Value write(const cache::FlexibleHours& h) { return h ? json::Value(*h) : json::Value(); }
};

template <>
struct json::Record<cache::Issue> {
  static constexpr std::string_view name = "Issue";
  // Optional keys are defaulted so that the array form may stop after
  // `updated_on`.
  static constexpr auto fields = std::tuple{
      json::required("id", &cache::Issue::id),
      json::required("project", &cache::Issue::project),
      json::required("tracker", &cache::Issue::tracker),
      json::required("status", &cache::Issue::status),
      json::required("priority", &cache::Issue::priority),
      json::required("author", &cache::Issue::author),
      json::defaulted("assigned_to", &cache::Issue::assigned_to),
      json::required("subject", &cache::Issue::subject),
      json::defaulted("description", &cache::Issue::description),
      json::defaulted("description_source", &cache::Issue::description_source),
      json::defaulted("due_date", &cache::Issue::due_date),
      json::required("created_on", &cache::Issue::created_on),
      json::required("updated_on", &cache::Issue::updated_on),
      json::defaulted("closed_on", &cache::Issue::closed_on),
      json::defaulted("journals", &cache::Issue::journals),
      json::defaulted("attachments", &cache::Issue::attachments),
      json::defaulted("easy_sprint", &cache::Issue::easy_sprint),
      json::defaulted("easy_story_points", &cache::Issue::easy_story_points),
      json::defaulted("parent", &cache::Issue::parent),
      json::defaulted("estimated_hours", &cache::Issue::estimated_hours),
      json::defaulted("relations", &cache::Issue::relations),
      json::defaulted("children", &cache::Issue::children),
  };
  static void read_done(cache::Issue& ticket) { ticket.journal_day.keep(ticket.journals); }
};

template <>
struct json::Record<cache::LastEntry> {
  static constexpr std::string_view name = "LastEntry";
  static constexpr auto fields = std::tuple{
      json::required("hours", &cache::LastEntry::hours),
      json::required("spentOn", &cache::LastEntry::spentOn),
      json::optional("comments", &cache::LastEntry::comments),
  };
};

template <>
struct json::Record<cache::MemberChoice> {
  static constexpr std::string_view name = "MemberChoice";
  static constexpr auto fields = std::tuple{
      json::required("id", &cache::MemberChoice::id),
      json::required("name", &cache::MemberChoice::name),
      json::required("active", &cache::MemberChoice::active),
      json::required("projects", &cache::MemberChoice::projects),
      json::required("shared", &cache::MemberChoice::shared),
  };
};

template <>
struct json::Record<cache::OnDemand> {
  static constexpr std::string_view name = "OnDemand";
  static constexpr auto fields = std::tuple{
      json::required("issue", &cache::OnDemand::issue),
      json::required("fetchedAt", &cache::OnDemand::fetchedAt),
      json::required("lastUsed", &cache::OnDemand::lastUsed),
  };
};

template <>
struct json::Record<cache::Subtasks> {
  static constexpr std::string_view name = "Subtasks";
  static constexpr auto fields = std::tuple{
      json::required("issues", &cache::Subtasks::issues),
      json::required("fetchedAt", &cache::Subtasks::fetchedAt),
      json::required("lastUsed", &cache::Subtasks::lastUsed),
  };
};

template <>
struct json::Words<cache::FetchAnswer> {
  static constexpr std::array<std::string_view, 4> words{"refused", "failed", "limited", "key"};
};

template <>
struct json::Record<cache::Failure> {
  static constexpr std::string_view name = "Failure";
  static constexpr auto fields = std::tuple{
      json::required("at", &cache::Failure::at),
      json::required("answer", &cache::Failure::answer),
  };
};

template <>
struct json::Record<cache::Ledger> {
  static constexpr std::string_view name = "Ledger";
  static constexpr auto fields = std::tuple{
      json::defaulted("attempts", &cache::Ledger::attempts),
      json::defaulted("refused", &cache::Ledger::refused),
      json::defaulted("failed", &cache::Ledger::failed),
      json::defaulted("failedSubtasks", &cache::Ledger::failedSubtasks),
  };
};

template <>
struct json::Record<cache::Blocker> {
  static constexpr std::string_view name = "Blocker";
  static constexpr auto fields = std::tuple{
      json::defaulted("status", &cache::Blocker::status),
      json::defaulted("open", &cache::Blocker::open),
  };
};

template <>
struct json::Codec<cache::TimesheetPlugin> {
  static bool read(json::PullReader& in, cache::TimesheetPlugin& out) { return json::read_via_value(in, out); }
  static bool read(json::ValueReader& in, const json::Value& v, cache::TimesheetPlugin& out);
  static json::Value write(const cache::TimesheetPlugin& t);
};

template <>
struct json::Record<cache::LoadedData> {
  static constexpr std::string_view name = "Cache";
  // No key is required; the array form may stop early.
  static constexpr auto fields = std::tuple{
      json::defaulted("issues", &cache::LoadedData::issues),
      json::defaulted("lookups", &cache::LoadedData::lookups),
      json::defaulted("openStatusIds", &cache::LoadedData::openStatusIds),
      json::defaulted("fetchedAt", &cache::LoadedData::fetchedAt),
      json::defaulted("myHours", &cache::LoadedData::myHours),
      json::defaulted("myHoursAt", &cache::LoadedData::myHoursAt),
      json::defaulted("myLast", &cache::LoadedData::myLast),
      json::defaulted("myWeeks", &cache::LoadedData::myWeeks),
      json::defaulted("myDays", &cache::LoadedData::myDays),
      json::defaulted("me", &cache::LoadedData::me),
      json::defaulted("dropped", &cache::LoadedData::dropped),
      json::defaulted("onDemand", &cache::LoadedData::onDemand),
      json::defaulted("subtasks", &cache::LoadedData::subtasks),
      json::defaulted("backlog", &cache::LoadedData::backlog),
      json::defaulted("fetches", &cache::LoadedData::fetches),
      json::defaulted("timesheetPlugin", &cache::LoadedData::timesheetPlugin),
      json::defaulted("blockers", &cache::LoadedData::blockers),
      json::defaulted("baseUrl", &cache::LoadedData::baseUrl),
      json::defaulted("serverDate", &cache::LoadedData::serverDate),
      json::defaulted("members", &cache::LoadedData::members),
  };
};
