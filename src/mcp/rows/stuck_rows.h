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
#include "json/record.h"
#include "json/value.h"
#include "mcp/call/context.h"
#include "mcp/call/read_frame.h"
#include "mcp/rows/accepted.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace mcp {

// The kind words in the order the refusal of an unknown word lists them.
inline constexpr std::array<std::string_view, 6> kStuckKinds{"overdue", "dueSoon", "quiet",
                                                             "blocked", "waiting", "unowned"};

// The ticket of a Stuck row.
struct StuckTicket {
  std::uint64_t id = 0;
  std::optional<mask::Shown> subject;
  std::string url;
};

// A Stuck row as the replies write it.
struct StuckReplyRow {
  std::optional<mask::Shown> person;  // none for an unowned row or one about someone off the team
  json::Value personId;               // as privacy writes it; null for an unowned row
  StuckTicket ticket;
  std::string kind;
  std::optional<mask::Shown> reason;
  std::uint64_t days = 0;
  bool stuck = false;
  std::optional<mask::Shown> due;    // the due phrase
  std::optional<mask::Shown> nudge;  // the text of a nudge
  std::optional<std::string> absentUntil;  // "YYYY-MM-DD" while the person is away
  std::optional<json::Value> because;      // the reasons, when asked for
  std::optional<bool> own;                 // set by the person tool: the person holds the ticket
  std::optional<bool> overdue;             // set by the person tool, true alone
};

struct StuckToolRow {
  std::string_view kind;     // one of kStuckKinds
  std::uint64_t person = 0;  // 0 for an unowned row
  bool noted = false;
  bool attention = false;  // stuck, due, or unowned
  StuckReplyRow row;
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

// The row: person, personId, ticket {id, subject, url}, kind, reason,
// days, stuck, due, nudge, then absentUntil while the person is away and
// `because` when reasons are given.
[[nodiscard]] StuckReplyRow team_row(mask::MaskState& mask, const stuck::StuckRow& row,
                                     std::optional<mask::Shown> label, std::string_view kind,
                                     std::string_view base_url, const std::optional<std::vector<screen::Why>>& because);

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

template <>
struct json::Record<mcp::StuckTicket> {
  static constexpr std::string_view name = "StuckTicket";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::StuckTicket::id),
      json::optional("subject", &mcp::StuckTicket::subject),
      json::required("url", &mcp::StuckTicket::url),
  };
};

template <>
struct json::Record<mcp::StuckReplyRow> {
  static constexpr std::string_view name = "StuckReplyRow";
  static constexpr auto fields = std::tuple{
      json::optional("person", &mcp::StuckReplyRow::person),
      json::required("personId", &mcp::StuckReplyRow::personId),
      json::required("ticket", &mcp::StuckReplyRow::ticket),
      json::required("kind", &mcp::StuckReplyRow::kind),
      json::optional("reason", &mcp::StuckReplyRow::reason),
      json::required("days", &mcp::StuckReplyRow::days),
      json::required("stuck", &mcp::StuckReplyRow::stuck),
      json::optional("due", &mcp::StuckReplyRow::due),
      json::optional("nudge", &mcp::StuckReplyRow::nudge),
      json::omitted("absentUntil", &mcp::StuckReplyRow::absentUntil),
      json::omitted("because", &mcp::StuckReplyRow::because),
      json::omitted("own", &mcp::StuckReplyRow::own),
      json::omitted("overdue", &mcp::StuckReplyRow::overdue),
  };
};
