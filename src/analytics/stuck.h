// Which open tickets are stuck, on whom, since how many working days and
// why: the rows behind the team's Stuck and Daily views.
//
// One call computes, for every candidate ticket (cached, open, not standing,
// not marked not delayed since its last change):
//   - a Waiting row per teammate the ticket awaits a reaction from,
//   - for a ticket assigned to a teammate: a Quiet or Blocked row when the
//     assignee has been quiet for `quietDays` (raised to the usual slow stay
//     in the status), an Overdue or DueNear row, or an AtRisk row when it
//     would usually need longer than it has left;
// and an unowned row for each open, unassigned ticket of the team's
// projects outside the backlog. Days are working days, leaving out the
// person's absence days; a person away today has rows that are not stuck
// and carry no messages.
//
// Pure: the settings, the loaded cache, the user's marks beside it (standing
// marks, absence days, not-delayed marks), now and the language come in; the process zone gives local dates and the shared calendar the
// working days. Nothing fails, nothing is written.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/stuck_blockers.h"
#include "cache/reaction.h"
#include "cache/status_facts.h"
#include "calendar/calendar_types.h"
#include "core/texts.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace stuck {

using texts::Language;

// The due facts of a ticket.
struct DueFacts {
  std::string date;    // "%Y-%m-%d"
  std::string phrase;  // "due tomorrow" / "overdue since Tuesday"
  std::string line;    // "due tomorrow, no change since Monday"
  std::string since;   // the since text the facts were built from
  std::optional<std::string> assignedBy;
  bool overdue = false;
  std::uint32_t daysOver = 0;  // working days past the date; at least 1 when overdue
  friend bool operator==(const DueFacts&, const DueFacts&) = default;
};

// One row. A tool names it: blocked; else overdue or dueSoon when `due`;
// else quiet; else waiting; every unowned row is unowned.
struct StuckRow {
  std::uint64_t ticket = 0;
  std::uint64_t person = 0;  // the waited-on teammate or the assignee; 0 when unowned
  std::uint32_t days = 0;
  std::uint32_t replyLimit = 0;
  std::optional<calendar::Date> awayUntil;  // the person is away today, until then
  bool stuck = false;
  bool blocked = false;
  std::uint64_t firstBlocker = 0;
  bool quiet = false;
  bool due = false;
  bool atRisk = false;
  std::optional<cache::StayNote> usualNote;
  std::string subject;
  std::string line;
  std::string dateText;  // the text the days count from
  std::string textA;     // the message to the person
  std::string textB;     // the repeated message
  std::vector<BlockerNode> causes;
  std::optional<std::string> ref;
  std::optional<DueFacts> dueFacts;
  friend bool operator==(const StuckRow&, const StuckRow&) = default;
};

struct StuckReport {
  std::vector<StuckRow> rows;     // days descending, then ticket ascending
  std::vector<StuckRow> unowned;  // the same order
  friend bool operator==(const StuckReport&, const StuckReport&) = default;
};

// What Velloran keeps beside the cache that the rows depend on. Passed apart
// from the cache, which callers share between calls and never change.
struct StuckInputs {
  std::map<std::uint64_t, bool> standing_overrides;                 // the user's standing marks
  std::map<std::uint64_t, std::vector<calendar::Date>> absences;    // days away by person, any order
  std::map<std::uint64_t, std::string> not_delayed;                 // ticket id to its `updated_on` when marked
  friend bool operator==(const StuckInputs&, const StuckInputs&) = default;
};

// A reaction the ticket awaits from the teammate, with the teammate's id.
struct TeammateReaction {
  reaction::Reaction reaction;
  std::uint64_t person = 0;
};

[[nodiscard]] StuckReport build_stuck(const files::TeamSettings& team, const cache::LoadedData& loaded,
                                      const StuckInputs& inputs, calendar::Timestamp now, Language language,
                                      std::string_view base_url);
// The same with the notes of the cache's tickets kept in `notes` between
// calls on one loaded cache; the report is the same.
[[nodiscard]] StuckReport build_stuck(const files::TeamSettings& team, const cache::LoadedData& loaded,
                                      const StuckInputs& inputs, calendar::Timestamp now, Language language,
                                      std::string_view base_url, reaction::NotesMemo& notes);

// Each teammate's usual working days to reply (the median of at least five
// replies in the eight weeks before `now`), by id; the only way the report
// depends on `now` but through its local date.
[[nodiscard]] std::map<std::uint64_t, std::uint32_t> usual_reply_days(const files::TeamSettings& team,
                                                                      const cache::LoadedData& loaded,
                                                                      const StuckInputs& inputs,
                                                                      calendar::Timestamp now,
                                                                      reaction::NotesMemo& notes);

// A report kept with one loaded cache, beside everything else it was built
// from; with `person`, the rows of that teammate alone.
struct KeptReport {
  files::TeamSettings team;
  std::optional<std::uint64_t> person;
  StuckInputs inputs;
  std::string base_url;
  Language language = Language::En;
  calendar::Date today;
  std::map<std::uint64_t, std::uint32_t> usual_reply;
  std::shared_ptr<const StuckReport> report;
};

// The report of `build_stuck`: the kept one while it was built for the same
// team, marks, base URL, language, local date and usual reply days, else a
// new one kept in its place. `kept`, like `notes`, goes with `loaded` and is
// dropped with it.
//
// With `person`, a report whose rows hold at least those of `build_stuck`
// about that person (`StuckRow::person`), in the same order and the same
// in every field, and maybe no other row: the whole team's when it is
// kept, else one of theirs alone, which asks the other teammates only
// about the tickets that the person waits on or is assigned.
[[nodiscard]] std::shared_ptr<const StuckReport> kept_stuck(const files::TeamSettings& team,
                                                            const cache::LoadedData& loaded, const StuckInputs& inputs,
                                                            calendar::Timestamp now, Language language,
                                                            std::string_view base_url, reaction::NotesMemo& notes,
                                                            std::optional<KeptReport>& kept,
                                                            std::optional<std::uint64_t> person = std::nullopt);

// Whether the ticket waits on the teammate, asked as if they were the user.
[[nodiscard]] std::optional<TeammateReaction> teammate_reaction(const cache::Issue& ticket,
                                                                const files::Teammate& teammate,
                                                                const cache::LoadedData& loaded);
// The same with the ticket's notes read once for all the teammates.
[[nodiscard]] std::optional<TeammateReaction> teammate_reaction(const cache::Issue& ticket,
                                                                const files::Teammate& teammate,
                                                                const cache::LoadedData& loaded,
                                                                reaction::TicketNotes& notes);

// The due facts of a due date, counted from the since text (today when it
// does not read).
[[nodiscard]] DueFacts date_label(calendar::Date due, std::string_view since,
                                  std::optional<std::string> assigned_by, calendar::Timestamp now,
                                  Language language);

// The causes of a row in ranked order as entries; each blocker cause with
// its walk from depth 1, the row's ticket and the blocker already visited.
[[nodiscard]] std::vector<BlockerNode> start_blocker_walk(const std::vector<Cause>& ranked,
                                                          std::uint64_t row_ticket, const WalkContext& context,
                                                          const Candidates& candidates);

// Each row gets its own copy of the facts; without facts the rows stay.
void attach_due_facts(std::vector<StuckRow>& rows, const std::optional<DueFacts>& facts);

}  // namespace stuck
