// The team's Stuck rows as the tools and the team screens hand them to the
// assistant: one masked JSON row per row of the Stuck computation, with the
// word that names its kind, whom it is about, whether the user has accepted
// it already and whether it asks for attention.
//
// Kind words, the first that holds:
//   blocked    the row waits on a blocking ticket
//   overdue    a due row whose due date has passed
//   dueSoon    any other due row (due soon, or at risk)
//   quiet      the assignee went quiet
//   waiting    every other row about a person
//   unowned    an open team ticket nobody holds
//
// A row is noted when it is the user's own waiting or quiet row on a ticket
// the user accepted up to its latest journal: accepted up to journal 57, it
// stays noted while 57 is the ticket's latest journal and comes back when
// journal 58 arrives. An acceptance of journal 0 notes nothing.
//
// The computation reads the user's marks beside the cache (standing marks,
// absences, not-delayed marks) as its own inputs, and the notes of the
// cache's tickets from a memo kept with the cache, so a call neither copies
// the shared cache nor reads every note again; the report itself is kept
// there too, and a repeat call on the same day, marks and team only marks
// its rows again and writes those it lists. Reason lines are English
// whatever Velloran's language. Nothing here fails or writes a file but the
// pseudonyms the labels hand out, which the call saves at its end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/screen_records.h"
#include "analytics/stuck.h"
#include "cache/reaction.h"
#include "calendar/calendar_types.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/read_frame.h"
#include "mcp/rows/accepted.h"
#include "privacy/mask_state.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

// The kind words in the order the refusal of an unknown word lists them.
inline constexpr std::array<std::string_view, 6> kStuckKinds{"overdue", "dueSoon", "quiet",
                                                             "blocked", "waiting", "unowned"};

struct StuckToolRow {
  std::string_view kind;     // one of kStuckKinds
  std::uint64_t person = 0;  // 0 for an unowned row
  bool noted = false;
  bool attention = false;  // stuck, due, or unowned
  json::Object row;
};

// The kind word of a row about a person.
[[nodiscard]] std::string_view stuck_kind(const stuck::StuckRow& row);

// The row's causes as `Why` trees: a blocker (and each link of its chain)
// is blockedBy with the chain below it as `then`; a slow stay is inStatus
// (days so far, the usual stay); the row's own days are awaitingReply or
// quiet; a due date passed is overdue, one ahead dueRisk on an at-risk row
// (with `risk_usual`, the usual stay in the status) and dueSoon otherwise.
[[nodiscard]] std::vector<screen::Why> stuck_reasons(const stuck::StuckRow& row,
                                                     std::optional<std::uint32_t> risk_usual);

// The row object: person, personId, ticket {id, subject, url}, kind,
// reason, days, stuck, due, nudge, then absentUntil while the person is
// away and `because` when reasons are given.
[[nodiscard]] json::Object team_row_json(mask::MaskState& mask, const stuck::StuckRow& row,
                                         std::optional<std::string> label, std::string_view kind,
                                         std::string_view base_url,
                                         const std::optional<std::vector<screen::Why>>& because);

// Everything one computation of the rows reads.
struct StuckRowsWorld {
  const files::TeamSettings& team;
  const cache::LoadedData& loaded;
  const stuck::StuckInputs& inputs;
  calendar::Timestamp now;
  reaction::NotesMemo& notes;  // kept with `loaded`
  // The report kept with `loaded`, when the caller keeps one.
  std::optional<stuck::KeptReport>* kept = nullptr;
};

// The world of a call: its team settings, its cache with the notes and the
// report kept beside it in the server state, the user's marks read through
// the context, as of `now`.
[[nodiscard]] StuckRowsWorld stuck_rows_world(CallContext& context, ReadFrame& frame, calendar::Timestamp now);

// The Stuck computation of the world, its reason lines in English: the
// kept report while it holds for the world (stuck::kept_stuck), else a new
// one, kept when the world keeps one. With `person`, a report that holds
// every row about that person and maybe no other (see stuck::kept_stuck).
[[nodiscard]] std::shared_ptr<const stuck::StuckReport> stuck_report(
    const StuckRowsWorld& world, std::string_view base_url, std::optional<std::uint64_t> person = std::nullopt);

// What choosing and counting a row needs, before the row is written (which
// masks its texts and labels its people): a caller that lists a few rows
// of many writes those alone.
struct StuckRowMarks {
  std::string_view kind;
  std::uint64_t person = 0;
  bool noted = false;
  bool attention = false;
  const stuck::StuckRow* row = nullptr;  // in the report the marks were made from
};

// The report's rows about people, then its unowned ones.
[[nodiscard]] std::vector<StuckRowMarks> mark_stuck_rows(const StuckRowsWorld& world,
                                                         const stuck::StuckReport& report,
                                                         const AcceptedMap& accepted);

// The tool row of a marked row.
[[nodiscard]] StuckToolRow write_stuck_row(const StuckRowsWorld& world, mask::MaskState& mask,
                                           const StuckRowMarks& marks, std::string_view base_url, bool with_reasons);

// The rows about people, in the computation's order, then the unowned ones.
[[nodiscard]] std::vector<StuckToolRow> stuck_rows_for_tools(const StuckRowsWorld& world, mask::MaskState& mask,
                                                             std::string_view base_url, const AcceptedMap& accepted,
                                                             bool with_reasons);

}  // namespace mcp
