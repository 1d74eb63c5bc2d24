/*
 * Turns a stuck report's rows into the rows the stuck tools reply with. stuck_rows_world gathers
 * the team, loaded cache, inputs, time and memo. stuck_report then reuses the memo's kept state
 * when there is one, or else builds a fresh report. mark_stuck_rows gives each row its kind, noted
 * and attention flags, owned rows first and unowned after. write_stuck_row masks each row through
 * team_row and, when asked, adds its reasons as a tree of Why facts built from the row's blocker
 * nodes, with every label recorded in the one call's mask state.
 */
#include "mcp/rows/stuck_rows.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "cache/status_facts.h"
#include "cache/ticket_view.h"
#include "mcp/rows/records.h"
#include "mcp/call/state.h"
#include "privacy/labels.h"
#include "privacy/shown.h"

namespace mcp {
namespace {

using screen::Why;
namespace facts = screen::facts;

// Every cause in a row's tree is read against this: the row itself for its ticket and due facts,
// and the usual stay for due-risk facts.
struct ReasonContext {
  const stuck::StuckRow& row;
  std::optional<std::uint32_t> risk_usual;
};

// Declared ahead because whys_of and why_of call each other to walk the tree.
std::optional<Why> why_of(const stuck::BlockerNode& node, const ReasonContext& context);

// A cause that gives no fact is dropped together with its whole subtree, since why_of never walks
// below it.
std::vector<Why> whys_of(const std::vector<stuck::BlockerNode>& nodes, const ReasonContext& context) {
  std::vector<Why> out;
  out.reserve(nodes.size());
  for (const stuck::BlockerNode& node : nodes) {
    if (auto why = why_of(node, context)) out.push_back(std::move(*why));
  }
  return out;
}

// None for a due cause whose due facts are gone or do not read: the
// computation gives none such, and no date is made up for one.
std::optional<screen::Fact> fact_of(const stuck::Cause& cause, const ReasonContext& context) {
  const stuck::StuckRow& row = context.row;
  return std::visit(
      [&](const auto& c) -> std::optional<screen::Fact> {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, stuck::BlockerCause>) {
          return facts::BlockedBy{.issue = c.parent, .by = c.blocker, .status = c.status};
        } else if constexpr (std::is_same_v<T, stuck::SlowCause>) {
          return facts::InStatus{
              .issue = c.ticket, .status = c.usual.status, .days = c.usual.now, .usual = c.usual.median};
        } else if constexpr (std::is_same_v<T, stuck::RowCause>) {
          // Any row cause that is not Waiting is written as Quiet.
          if (c.kind == stuck::RowCause::Kind::Waiting) return facts::AwaitingReply{.issue = c.ticket, .days = c.days};
          return facts::Quiet{.issue = c.ticket, .days = c.days};
        } else if constexpr (std::is_same_v<T, stuck::OverdueCause>) {
          // Overdue takes its date from the row's due facts, not from the cause. A missing date,
          // or a text parse_ymd rejects, yields no fact.
          const auto due = row.dueFacts ? calendar::parse_ymd(row.dueFacts->date) : std::nullopt;
          if (!due) return std::nullopt;
          return facts::Overdue{.issue = row.ticket, .due = *due, .days = c.days_over};
        } else {
          // The remaining cause type is the due-date one. At-risk rows give DueRisk with the usual
          // stay (0 when none is known); other rows give DueSoon.
          if (row.atRisk) {
            return facts::DueRisk{.issue = row.ticket, .due = c.date, .usual = context.risk_usual.value_or(0)};
          }
          return facts::DueSoon{.issue = row.ticket, .due = c.date};
        }
      },
      cause);
}

std::optional<Why> why_of(const stuck::BlockerNode& node, const ReasonContext& context) {
  auto fact = fact_of(node.cause, context);
  if (!fact) return std::nullopt;
  // The sub-reasons are the node's children, walked with the same context.
  return Why{.fact = std::move(*fact), .then = whys_of(node.below, context)};
}

// Finds the teammate by id. It returns null when the person is not on the team, so the row then
// gets no label.
const files::Teammate* teammate_of(const files::TeamSettings& team, std::uint64_t person) {
  const auto found = std::ranges::find(team.people, person, &files::Teammate::id);
  return found == team.people.end() ? nullptr : &*found;
}

// The user's own waiting or quiet row on a ticket accepted since its
// latest journal.
bool is_noted(const StuckRowsWorld& world, const stuck::StuckRow& row, std::string_view kind,
              const AcceptedMap& accepted) {
  if (kind != "waiting" && kind != "quiet") return false;
  if (!world.loaded.me || world.loaded.me->id != row.person) return false;
  const auto ticket = world.loaded.issues.find(row.ticket);
  if (ticket == world.loaded.issues.end()) return false;
  const auto entry = accepted.find(row.ticket);
  // An accepted id of 0 counts as not accepted. Otherwise the accepted journal id must be at least
  // the ticket's latest: accepted 40 with latest 41 is not noted.
  if (entry == accepted.end() || entry->second == 0) return false;
  return entry->second >= cache::latest_journal_id(ticket->second);
}

// The usual stay that puts an at-risk row's due date at risk; the row's own
// note shows it only when the stay is past the usual, which an at-risk
// ticket's never is.
std::optional<std::uint32_t> risk_usual(const StuckRowsWorld& world, const stuck::StuckRow& row) {
  if (!row.atRisk) return std::nullopt;
  // A note on the row already carries the median. Otherwise it is computed from the cached
  // ticket's status norms at the world's time, and is none when the ticket is not loaded or no
  // usual stay is known.
  if (row.usualNote) return row.usualNote->usual.median;
  const auto ticket = world.loaded.issues.find(row.ticket);
  if (ticket == world.loaded.issues.end()) return std::nullopt;
  const auto usual = cache::usual_time_in_status(world.loaded.status_norms, ticket->second, world.now);
  return usual ? std::optional(usual->median) : std::nullopt;
}

}  // namespace

// The order of the tests sets precedence: blocked over due, due over quiet. A due row without due
// facts, or one not overdue, is dueSoon, and a row with none of the flags is waiting.
std::string_view stuck_kind(const stuck::StuckRow& row) {
  if (row.blocked) return "blocked";
  if (row.due) return row.dueFacts && row.dueFacts->overdue ? "overdue" : "dueSoon";
  if (row.quiet) return "quiet";
  return "waiting";
}

std::vector<Why> stuck_reasons(const stuck::StuckRow& row, std::optional<std::uint32_t> risk_usual) {
  return whys_of(row.causes, ReasonContext{row, risk_usual});
}

StuckReplyRow team_row(mask::MaskState& mask, const stuck::StuckRow& row, std::optional<mask::Shown> label,
                       std::string_view kind, std::string_view base_url,
                       const std::optional<std::vector<Why>>& because) {
  using mask::TextKind;
  // Person 0 means no owner and gets a null personId. Every text (subject, line, due phrase,
  // nudge) is masked as a name, which may hand out pseudonym numbers.
  StuckReplyRow out{.person = std::move(label),
                    .personId = row.person == 0 ? json::Value() : mask::person_id_json(mask, row.person),
                    .ticket = {row.ticket, mask::show(mask, TextKind::Name, row.subject), issue_link(base_url, row.ticket)},
                    .kind = std::string(kind),
                    .reason = mask::show(mask, TextKind::Name, row.line),
                    .days = row.days,
                    .stuck = row.stuck};
  if (row.dueFacts) out.due = mask::show(mask, TextKind::Name, row.dueFacts->phrase);
  if (!row.textA.empty()) out.nudge = mask::show(mask, TextKind::Name, row.textA);
  if (row.awayUntil) out.absentUntil = calendar::format_ymd(*row.awayUntil);
  // Reasons are written only when given. An empty list still yields an empty array, while no list
  // leaves `because` unset.
  if (because) {
    json::Array list;
    list.reserve(because->size());
    for (const Why& why : *because) list.push_back(screen::serialize_why(why));
    out.because = json::Value(std::move(list));
  }
  return out;
}

StuckRowsWorld stuck_rows_world(CallContext& context, ReadFrame& frame, calendar::Timestamp now) {
  // The memo is looked up for the frame's loaded cache; its notes and kept state are passed along
  // so that stuck_report can reuse earlier work.
  CacheMemo& memo = cache_memo(context.state(), frame.loaded);
  return StuckRowsWorld{.team = *frame.team,
                        .loaded = *frame.loaded,
                        .inputs = context.stuck_inputs(),
                        .now = now,
                        .notes = memo.notes,
                        .kept = &memo.stuck};
}

std::shared_ptr<const stuck::StuckReport> stuck_report(const StuckRowsWorld& world, std::string_view base_url,
                                                       std::optional<std::uint64_t> person) {
  // With kept state the report comes from kept_stuck, which can narrow it to one person. Without
  // kept state the full report is built and `person` goes unused.
  if (world.kept != nullptr) {
    return stuck::kept_stuck(world.team, world.loaded, world.inputs, world.now, stuck::Language::En, base_url,
                             world.notes, *world.kept, person);
  }
  return std::make_shared<const stuck::StuckReport>(stuck::build_stuck(
      world.team, world.loaded, world.inputs, world.now, stuck::Language::En, base_url, world.notes));
}

std::vector<StuckRowMarks> mark_stuck_rows(const StuckRowsWorld& world, const stuck::StuckReport& report,
                                           const AcceptedMap& accepted) {
  std::vector<StuckRowMarks> out;
  out.reserve(report.rows.size() + report.unowned.size());
  // Owned rows keep the report's order and come first. Unowned rows follow with person 0, never
  // noted and always marked for attention. Each mark points into the report, which must outlive
  // it.
  for (const stuck::StuckRow& row : report.rows) {
    const std::string_view kind = stuck_kind(row);
    out.push_back(StuckRowMarks{.kind = kind,
                                .person = row.person,
                                .noted = is_noted(world, row, kind, accepted),
                                .attention = row.stuck || row.due,
                                .row = &row});
  }
  for (const stuck::StuckRow& row : report.unowned) {
    out.push_back(StuckRowMarks{.kind = "unowned", .person = 0, .noted = false, .attention = true, .row = &row});
  }
  return out;
}

StuckToolRow write_stuck_row(const StuckRowsWorld& world, mask::MaskState& mask, const StuckRowMarks& marks,
                             std::string_view base_url, bool with_reasons) {
  const stuck::StuckRow& row = *marks.row;
  std::optional<mask::Shown> label;
  // Unowned rows get no person label; an owned row gets one only when its person is on the team.
  if (marks.kind != "unowned") {
    if (const files::Teammate* mate = teammate_of(world.team, row.person)) {
      label = mask::show_person(mask, row.person, mate->name);
    }
  }
  std::optional<std::vector<Why>> because;
  // risk_usual is computed only when reasons are asked for.
  if (with_reasons) because = stuck_reasons(row, risk_usual(world, row));
  return StuckToolRow{.kind = marks.kind,
                      .person = marks.person,
                      .noted = marks.noted,
                      .attention = marks.attention,
                      .row = team_row(mask, row, std::move(label), marks.kind, base_url, because)};
}

std::vector<StuckToolRow> stuck_rows_for_tools(const StuckRowsWorld& world, mask::MaskState& mask,
                                               std::string_view base_url, const AcceptedMap& accepted,
                                               bool with_reasons) {
  // Holding the shared report here keeps it alive while the marks point into its rows.
  const auto report = stuck_report(world, base_url);
  std::vector<StuckToolRow> out;
  out.reserve(report->rows.size() + report->unowned.size());
  for (const StuckRowMarks& marks : mark_stuck_rows(world, *report, accepted)) {
    out.push_back(write_stuck_row(world, mask, marks, base_url, with_reasons));
  }
  return out;
}

}  // namespace mcp
