/*
 * Checks build_stuck and kept_stuck, which turn the team's settings, the loaded cache and the
 * day's inputs into a StuckReport of per-person rows plus unowned rows. StuckTest pins the zone to
 * UTC and a calendar with one Friday holiday, collects tickets through add, and run() builds the
 * team's report at the fixed kNow in English. Tests compare whole rows, so the PrintTo overloads
 * print every field and the cause tree when a check fails. The kept_stuck tests carry one
 * NotesMemo and one optional KeptReport across calls and compare the returned pointers to tell a
 * reused report from a rebuilt one.
 */
#include "analytics/stuck.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/dates.h"

namespace stuck {

// Readable failures: one line per row with every field.
void PrintTo(const BlockerNode& node, std::ostream* out);
// gtest finds this overload by argument-dependent lookup in namespace stuck; optional fields print
// as "-" and the enum kind is cast to int so fmt can format it.
void PrintTo(const StuckRow& row, std::ostream* out) {
  *out << fmt::format(
      "\n{{#{} person {} days {} limit {} away {} stuck {} blocked {} first {} quiet {} due {} risk {} note {} "
      "subject '{}' line '{}' date '{}' A '{}' B '{}' ref '{}' facts ",
      row.ticket, row.person, row.days, row.replyLimit, row.awayUntil ? calendar::format_ymd(*row.awayUntil) : "-",
      row.stuck, row.blocked, row.firstBlocker, row.quiet, row.due, row.atRisk,
      row.usualNote ? fmt::format("{}/{}/{}", static_cast<int>(row.usualNote->kind), row.usualNote->usual.slow,
                                  row.usualNote->usual.now)
                    : "-",
      row.subject, row.line, row.dateText, row.textA, row.textB, row.ref.value_or("-"));
  // Due facts print in brackets when present, so a row without them is told apart from one with
  // empty strings.
  if (row.dueFacts) {
    const DueFacts& f = *row.dueFacts;
    *out << fmt::format("[{} '{}' '{}' '{}' by '{}' over {} {}]", f.date, f.phrase, f.line, f.since,
                        f.assignedBy.value_or("-"), f.overdue, f.daysOver);
  } else {
    *out << "-";
  }
  *out << " causes";
  // Each cause goes through the BlockerNode overload, which is declared above because the two
  // overloads call each other.
  for (const BlockerNode& node : row.causes) PrintTo(node, out);
  *out << "}";
}
// Each node opens a parenthesis that closes only after its children, so the nesting of the printed
// text follows the tree of blockers.
void PrintTo(const BlockerNode& node, std::ostream* out) {
  std::visit(
      [out](const auto& cause) {
        using T = std::decay_t<decltype(cause)>;
        // if constexpr picks the printout per variant alternative at compile time; the last branch
        // takes every remaining alternative and prints its date.
        if constexpr (std::is_same_v<T, BlockerCause>) {
          *out << fmt::format(" (blocker {}<-{} '{}'", cause.parent, cause.blocker, cause.status);
        } else if constexpr (std::is_same_v<T, SlowCause>) {
          *out << fmt::format(" (slow {} {}/{}/{}/{}", cause.ticket, cause.usual.status, cause.usual.median,
                              cause.usual.slow, cause.usual.now);
        } else if constexpr (std::is_same_v<T, RowCause>) {
          *out << fmt::format(" (row {} {} {}", static_cast<int>(cause.kind), cause.ticket, cause.days);
        } else if constexpr (std::is_same_v<T, OverdueCause>) {
          *out << fmt::format(" (overdue {}", cause.days_over);
        } else {
          *out << fmt::format(" (due {}", calendar::format_ymd(cause.date));
        }
      },
      node.cause);
  // Recursion depth equals the depth of the cause tree built by the code under test.
  for (const BlockerNode& below : node.below) PrintTo(below, out);
  *out << ")";
}

namespace {

using testing_support::Journal;
using testing_support::Ticket;

// Now is Tuesday 2025-03-18, noon UTC. Friday 2025-03-14 is a holiday, so
// Thursday 03-13 is two working days back and Monday 03-10 five.
constexpr const char* kNow = "2025-03-18T12:00:00Z";
// Prefix that link() appends ticket ids to; it is run()'s base URL followed by "/issues/", the
// form the expected messages carry.
constexpr const char* kLink = "https://rm.example/issues/";
// The fixture's only open status id; tickets in any other status, such as 9, count as not open.
constexpr std::uint64_t kOpen = 2;
// User ids of the three teammates; rows name the person by these ids.
constexpr std::uint64_t kAla = 11, kBartek = 12, kCelina = 13;

using testing_support::ymd;

// Fixture shared by every StuckTest: tests change team, loaded and inputs, then call run() or
// build_stuck themselves.
class StuckTest : public ::testing::Test {
 protected:
  // Projects 1 and 2 belong to the team and 2 is its backlog; the logins are what mentions in
  // notes and the messages' "@" use.
  StuckTest() {
    team.projects = {1, 2};
    team.backlog = {2};
    team.people = {{kAla, "Ala", "ala", {}}, {kBartek, "Bartek", "bartek", {}}, {kCelina, "Celina", "celina", {}}};
    loaded.openStatusIds = {kOpen};
  }

  // A Ticket builder converts to cache::Issue here and is stored under its own id.
  void add(cache::Issue ticket) { loaded.issues.emplace(ticket.id, std::move(ticket)); }

  // A ticket of the team's project assigned to a teammate, who last wrote on it at `at`.
  static Ticket held(std::uint64_t id, std::uint64_t person, const char* name, const char* at) {
    // Every held ticket is open, "In progress", and subject "Task N", so expected rows can be
    // written from the id alone.
    Ticket t = Ticket(id).status(kOpen, "In progress").subject(fmt::format("Task {}", id)).assigned(person, name);
    // The note has no mention, so the only age the ticket gets is the time since its assignee last
    // wrote.
    t.journal(Journal(id * 10).by(person, name).at(at).notes("<p>On it</p>"));
    return t;
  }

  // Eight finished stays of 1 to 8 working days in (project 3, In progress):
  // median 4, slow 7.
  void usual_stays() {
    // Norms are keyed by project 3 and kOpen, so only tickets moved to project 3 see these stays.
    cache::StatusNorm norm;
    // Sample count and days are set together; the comment above gives the median and slow limit
    // the code under test reads from them.
    norm.samples = 8;
    norm.days = {1, 2, 3, 4, 5, 6, 7, 8};
    loaded.status_norms[{3, kOpen}] = norm;
  }

  // kNow is a fixed valid timestamp, so dereferencing the parsed optional cannot fail here.
  StuckReport run() const {
    return build_stuck(team, loaded, inputs, *calendar::parse_date(kNow), Language::En, "https://rm.example");
  }

  // Builds the link each expected message ends with, e.g. link(101) is kLink followed by "101".
  static std::string link(std::uint64_t id) { return kLink + std::to_string(id); }

  // Inputs of every build; tests edit these members before calling run().
  files::TeamSettings team;
  cache::LoadedData loaded;
  StuckInputs inputs;

 private:
  // Held for the fixture's lifetime so every build in a test counts working days in UTC with the
  // Friday holiday.
  platform::ScopedZone zone_{"UTC"};
  calendar::ScopedCalendar calendar_{calendar::Calendar{.holidays = calendar::Dates{{ymd("2025-03-14")}}}};
};

// Thursday 10:00 to Tuesday noon skips the holiday and the weekend, counting Monday and Tuesday: 2
// days, equal to the reply limit of 2, so stuck; the Monday mention counts only Tuesday: 1 day,
// not stuck.
TEST_F(StuckTest, WaitingOnATeammateAcrossAWeekendAndAHoliday) {
  // Ala asked Bartek on Thursday; Friday is a holiday, so Tuesday is day 2.
  Ticket asked = Ticket(101).status(kOpen, "In progress").subject("Login fails").assigned(kAla, "Ala");
  asked.journal(Journal(1).by(kAla, "Ala").at("2025-03-13T10:00:00Z").notes("<p>@bartek please check</p>"));
  add(asked);
  // Celina was mentioned on Monday: one day, not yet stuck, still a row.
  Ticket recent = Ticket(102).status(kOpen, "In progress").subject("Export").assigned(kAla, "Ala");
  recent.journal(Journal(2).by(kAla, "Ala").at("2025-03-17T08:00:00Z").notes("<p>@celina ok?</p>"));
  add(recent);

  const StuckReport report = run();
  // textA and textB come out in Polish although the report is built in English; only line follows
  // Language.
  const std::vector<StuckRow> expected{
      {.ticket = 101,
       .person = kBartek,
       .days = 2,
       .replyLimit = 2,
       .stuck = true,
       .subject = "Login fails",
       .line = "Mentioned by Ala",
       .dateText = "2025-03-13T10:00:00Z",
       .textA = "@bartek #101 Login fails czeka na Ciebie od 2 dni roboczych: " + link(101),
       .textB = "@bartek #101 Login fails nadal czeka na Ciebie od 2 dni roboczych: " + link(101),
       .causes = {{RowCause{RowCause::Kind::Waiting, 101, 2}, {}}},
       .ref = "Ala"},
      {.ticket = 102,
       .person = kCelina,
       .days = 1,
       .replyLimit = 2,
       .stuck = false,
       .subject = "Export",
       .line = "Mentioned by Ala",
       .dateText = "2025-03-17T08:00:00Z",
       .textA = "@celina #102 Export czeka na Ciebie od 1 dnia roboczego: " + link(102),
       .textB = "@celina #102 Export nadal czeka na Ciebie od 1 dnia roboczego: " + link(102),
       .causes = {{RowCause{RowCause::Kind::Waiting, 102, 1}, {}}},
       .ref = "Ala"},
  };
  // The whole vector is compared, so the row order of the report is checked as well.
  EXPECT_EQ(report.rows, expected);
  // Both tickets are assigned, so neither is unowned.
  EXPECT_TRUE(report.unowned.empty());
}

// A NotesMemo passed to build_stuck must not change the result, on the first call that fills it or
// the second that can reuse it.
TEST_F(StuckTest, ARepeatCallWithKeptNotesGivesTheSameReport) {
  Ticket asked = Ticket(101).status(kOpen, "In progress").subject("Login fails").assigned(kAla, "Ala");
  asked.journal(Journal(1).by(kAla, "Ala").at("2025-03-13T10:00:00Z").notes("<p>@bartek please check</p>"));
  add(asked);
  // Parsed once so every build below sees the same instant.
  const auto now = *calendar::parse_date(kNow);
  const StuckReport fresh = run();
  ASSERT_EQ(fresh.rows.size(), 1u);
  EXPECT_EQ(fresh.rows[0].person, kBartek);

  // A fresh memo, empty before the first build below.
  reaction::NotesMemo notes;
  // Compared whole with the build without memo.
  EXPECT_EQ(build_stuck(team, loaded, inputs, now, Language::En, "https://rm.example", notes), fresh);
  EXPECT_EQ(build_stuck(team, loaded, inputs, now, Language::En, "https://rm.example", notes), fresh);

  // Another copy of the ticket is read again, not answered from the kept notes.
  cache::LoadedData changed = loaded;
  // Same ticket id and journal, new note body: the memo must tell the change apart and not answer
  // by id alone.
  changed.issues.at(101).journals[0].notes = "<p>@celina please check</p>";
  const StuckReport again = build_stuck(team, changed, inputs, now, Language::En, "https://rm.example", notes);
  ASSERT_EQ(again.rows.size(), 1u);
  // The mention now names kCelina, so the row moves to her.
  EXPECT_EQ(again.rows[0].person, kCelina);
}

// Each step changes one thing the report is built from, or nothing it
// depends on; the kept report must always be the one a fresh build gives.
TEST_F(StuckTest, AKeptReportIsBuiltAgainWhenAnythingItDependsOnChanges) {
  // The one ticket that gives a row; every step below must change that row or leave it alone.
  Ticket asked = Ticket(101).status(kOpen, "In progress").subject("Login fails").assigned(kAla, "Ala");
  asked.journal(Journal(1).by(kAla, "Ala").at("2025-03-13T10:00:00Z").notes("<p>@bartek please check</p>"));
  add(asked);
  // Five requests Bartek answered in three working days, asked just inside
  // the eight weeks before noon of today.
  for (std::uint64_t id = 201; id <= 205; ++id) {
    // Status 9 is not open, so these tickets give no rows of their own and act only as history.
    Ticket done = Ticket(id).status(9, "Closed").assigned(kAla, "Ala");
    // Asked ninety minutes after the first call's eight-week window starts: still inside an hour
    // later, outside when now reaches 14:00.
    done.journal(Journal(id * 10).by(kAla, "Ala").at("2025-01-21T13:30:00Z").notes("<p>@bartek?</p>"));
    // Answered on Friday of the same week: Wednesday, Thursday and Friday make three working days.
    done.journal(Journal(id * 10 + 1).by(kBartek, "Bartek").at("2025-01-24T10:00:00Z").notes("<p>Done</p>"));
    add(done);
  }
  // change runs before the call; kept says whether the previous step's report pointer must come
  // back.
  struct Step {
    const char* what;
    const char* now;
    std::function<void()> change;
    bool kept;
  };
  // A variable so one step can switch the server and with it every link.
  std::string base_url = "https://rm.example";
  // Steps run in this order and each builds on the state left by the one before, e.g. the mark
  // taken back undoes the standing mark.
  const Step steps[] = {
      {"the first call", "2025-03-18T12:00:00Z", [] {}, false},
      {"an hour later", "2025-03-18T13:00:00Z", [] {}, true},
      {"the requests leave the eight weeks", "2025-03-18T14:00:00Z", [] {}, false},
      {"the next day", "2025-03-19T14:00:00Z", [] {}, false},
      {"a standing mark", "2025-03-19T14:00:00Z",
       [&] { inputs.standing_overrides = {{101, true}}; }, false},
      {"the mark taken back", "2025-03-19T14:00:00Z", [&] { inputs.standing_overrides.clear(); },
       false},
      {"another server", "2025-03-19T14:00:00Z", [&] { base_url = "https://other.example"; }, false},
      {"a renamed teammate", "2025-03-19T14:00:00Z", [&] { team.people[1].login = "bartosz"; },
       false},
      {"nothing", "2025-03-19T15:00:00Z", [] {}, true},
  };
  // Memo and kept report live across all steps, as they would across repeated calls.
  reaction::NotesMemo notes;
  std::optional<KeptReport> kept;
  std::shared_ptr<const StuckReport> before;
  for (const Step& step : steps) {
    // Applied before the build so the kept report sees the changed input.
    step.change();
    const auto now = *calendar::parse_date(step.now);
    // Returns a shared pointer that either points at the kept report or at a newly built one.
    const auto report = kept_stuck(team, loaded, inputs, now, Language::En, base_url, notes, kept);
    // Compared with a build that has no memo and no kept report, so reuse can never alter the
    // content.
    EXPECT_EQ(*report, build_stuck(team, loaded, inputs, now, Language::En, base_url)) << step.what;
    // Pointer equality is how the test tells reuse from rebuilding.
    EXPECT_EQ(report == before, step.kept) << step.what;
    // A rebuilt report must differ from the last one, which shows each changing step really
    // touches what the report reads.
    if (before && !step.kept) {
      EXPECT_NE(*report, *before) << step.what;
    }
    before = report;
  }
}

// Tickets where the rows of one person hang on the others': a waiting row
// that an at-risk row replaces, a quiet row that a teammate's waiting row
// stops, a ticket that waits on two people, an unowned ticket.
class OnePersonTest : public StuckTest {
 protected:
  // Norms first, so ticket 107 in project 3 can be judged at risk.
  OnePersonTest() {
    usual_stays();
    Ticket asked = Ticket(101).status(kOpen, "In progress").subject("Login fails").assigned(kAla, "Ala");
    // One mention of two teammates gives ticket 101 a row for each of them.
    asked.journal(Journal(1).by(kAla, "Ala").at("2025-03-13T10:00:00Z").notes("<p>@bartek @celina check</p>"));
    add(asked);
    // At risk: Bartek's fresh mention gives way to Celina's at-risk row.
    Ticket risky = held(107, kCelina, "Celina", "2025-03-17T09:00:00Z")
                       .project(3, "Infra")
                       .created("2025-03-13T09:00:00Z")
                       .due("2025-03-19");
    // kBartek's mention on 107 gives no row of its own; kCelina's at-risk row on the same ticket
    // takes its place.
    risky.journal(Journal(1071).by(kCelina, "Celina").at("2025-03-17T10:00:00Z").notes("<p>@bartek ok?</p>"));
    add(risky);
    // Ala has been quiet on both; on #104 she asked Bartek, who has not answered.
    add(held(103, kAla, "Ala", "2025-03-10T09:00:00Z"));
    Ticket asking = held(104, kAla, "Ala", "2025-03-10T09:00:00Z");
    // kAla's question on 104 waits on kBartek, which stops 104 from also being her quiet row.
    asking.journal(Journal(1041).by(kAla, "Ala").at("2025-03-10T10:00:00Z").notes("<p>@bartek?</p>"));
    add(asking);
    // Open in a team project outside the backlog with no assignee: the unowned row.
    add(Ticket(112).project(1, "Portal").status(kOpen).subject("Broken link").created("2025-03-10T09:00:00Z"));
  }

  // Filtering keeps the report's order, so the result can be compared with a one-person report as
  // a whole.
  static std::vector<StuckRow> rows_of(const StuckReport& report, std::uint64_t person) {
    std::vector<StuckRow> out;
    for (const StuckRow& row : report.rows)
      if (row.person == person) out.push_back(row);
    return out;
  }
};

TEST_F(OnePersonTest, ReportOfOnePersonHoldsTheirRowsOfTheTeamsReport) {
  const auto now = *calendar::parse_date(kNow);
  const StuckReport team_report = run();
  // The fixture gives each teammate rows and an unowned row, and Bartek's
  // mention on #107 no row.
  for (const std::uint64_t person : {kAla, kBartek, kCelina}) EXPECT_FALSE(rows_of(team_report, person).empty());
  // The only unowned ticket is 112.
  EXPECT_EQ(team_report.unowned.size(), 1U);
  // Checks the replacement on 107 described above.
  for (const StuckRow& row : team_report.rows) EXPECT_FALSE(row.ticket == 107 && row.person == kBartek);

  // An id outside the team; its report must come back empty.
  constexpr std::uint64_t kNobody = 99;
  for (const std::uint64_t person : {kAla, kBartek, kCelina, kNobody}) {
    // A fresh memo and kept report per person, so every report here is built for that person
    // alone.
    reaction::NotesMemo notes;
    std::optional<KeptReport> kept;
    const auto report = kept_stuck(team, loaded, inputs, now, Language::En, "https://rm.example", notes, kept, person);
    // A one-person report equals the team's rows filtered to that person, in the same order.
    EXPECT_EQ(report->rows, rows_of(team_report, person)) << person;
    // Unowned rows belong to the team's report only.
    EXPECT_TRUE(report->unowned.empty()) << person;
  }
}

// One person's report serves that person alone; the team's serves anyone.
TEST_F(OnePersonTest, AKeptReportOfOnePersonServesThemAlone) {
  // One instant for all calls, so reuse is decided by person alone.
  const auto now = *calendar::parse_date(kNow);
  const StuckReport team_report = run();
  // person empty means the team's report; kept is whether the previous pointer must return.
  struct Step {
    std::optional<std::uint64_t> person;
    bool kept;
  };
  // Traced: kAla built, kAla reused, kBartek rebuilt, team rebuilt, kCelina served by the team
  // report, team reused.
  const Step steps[] = {{kAla, false}, {kAla, true}, {kBartek, false}, {std::nullopt, false},
                        {kCelina, true}, {std::nullopt, true}};
  reaction::NotesMemo notes;
  std::optional<KeptReport> kept;
  std::shared_ptr<const StuckReport> before;
  for (const Step& step : steps) {
    const std::string what = step.person ? std::to_string(*step.person) : "the team";
    // All steps share one memo and kept report, so each call may reuse the last step's report.
    const auto report =
        kept_stuck(team, loaded, inputs, now, Language::En, "https://rm.example", notes, kept, step.person);
    // Pointer equality again marks reuse.
    EXPECT_EQ(report == before, step.kept) << what;
    if (step.person) {
      // Filtered on both sides because a kept team report that serves one person also holds the
      // others' rows.
      EXPECT_EQ(rows_of(*report, *step.person), rows_of(team_report, *step.person)) << what;
    } else {
      // The team's report is compared whole with the fresh one.
      EXPECT_EQ(*report, team_report) << what;
    }
    before = report;
  }
}

// Monday 09:00 to Tuesday noon counts Tuesday, Wednesday, Thursday, Monday and Tuesday, with the
// holiday skipped: five working days.
TEST_F(StuckTest, QuietWithAndWithoutAnOpenBlocker) {
  // A held ticket with no blockers: a plain quiet row.
  add(held(102, kAla, "Ala", "2025-03-10T09:00:00Z"));
  // #201 blocks it and is open with an empty cached status; #202 blocked it but is closed.
  add(held(103, kAla, "Ala", "2025-03-10T09:00:00Z").relation(103, 201, "blocked").relation(202, 103, "blocks"));
  // Cached blocker states by id: 201 open with no status name, 202 closed.
  loaded.blockers = {{201, {"", true}}, {202, {"Closed", false}}};
  // Four working days: not quiet yet, and no row at all.
  add(held(104, kBartek, "Bartek", "2025-03-11T09:00:00Z"));

  // The blocked row has no messages and is not flagged quiet; its first cause is the open blocker
  // and its quiet age follows. With an empty status the line carries no parenthesis.
  const std::vector<StuckRow> expected{
      {.ticket = 102,
       .person = kAla,
       .days = 5,
       .replyLimit = 2,
       .stuck = true,
       .quiet = true,
       .subject = "Task 102",
       .line = "No update",
       .dateText = "2025-03-10T09:00:00Z",
       .textA = "@ala #102 Task 102 czeka na Ciebie od 5 dni roboczych: " + link(102),
       .textB = "@ala #102 Task 102 nadal czeka na Ciebie od 5 dni roboczych: " + link(102),
       .causes = {{RowCause{RowCause::Kind::Quiet, 102, 5}, {}}}},
      {.ticket = 103,
       .person = kAla,
       .days = 5,
       .replyLimit = 2,
       .stuck = true,
       .blocked = true,
       .firstBlocker = 201,
       .subject = "Task 103",
       .line = "Waits on #201",
       .dateText = "2025-03-10T09:00:00Z",
       .causes = {{BlockerCause{103, 201, ""}, {}}, {RowCause{RowCause::Kind::Quiet, 103, 5}, {}}},
       .ref = "#201"},
  };
  // Only 201 shows up as a cause; the closed 202 does not.
  EXPECT_EQ(run().rows, expected);
}

TEST_F(StuckTest, BlockedByAChainThreeDeepWithALoop) {
  // Norms for project 3, where every blocker in the chain sits, so each can be judged slow.
  usual_stays();
  // 104 is blocked by 301.
  add(held(104, kCelina, "Celina", "2025-03-10T09:00:00Z").relation(104, 301, "blocked"));
  // 301 <- 302 <- 303 <- 304, and 302 is blocked by 104 as well: a loop.
  const auto blocker = [](std::uint64_t id) { return Ticket(id).project(3, "Infra").status(kOpen, "In progress"); };
  // 302 blocks 301.
  add(blocker(301).relation(302, 301, "blocks"));
  // 303 blocks 302, and 104 also blocks 302, which closes the loop back to 104.
  add(blocker(302).relation(302, 303, "blocked").relation(104, 302, "blocks"));
  // 303 is blocked by 304, the fourth link.
  add(blocker(303).relation(303, 304, "blocked"));
  add(blocker(304));
  // Only 301 has a cached blocker state; the other statuses in the tree come from the cached
  // tickets.
  loaded.blockers = {{301, {"In progress", true}}};

  // Each blocker has stayed 10 working days since 2025-03-03 against a slow 7.
  const auto slow = [](std::uint64_t id) {
    // The numbers are the Usual this setup is expected to give each blocker; PrintTo shows status,
    // median, slow and now of it.
    return BlockerNode{SlowCause{id, cache::Usual{"In progress", 4, 7, 8, 10}}, {}};
  };
  // The tree stops at 303: 304 gives no node, and the loop's edge back to 104 adds none.
  const BlockerNode chain{
      BlockerCause{104, 301, "In progress"},
      {slow(301),
       {BlockerCause{301, 302, "In progress"},
        {slow(302), {BlockerCause{302, 303, "In progress"}, {slow(303)}}}}}};
  // The line names the first blocker with its status; the quiet cause comes after the chain.
  const std::vector<StuckRow> expected{
      {.ticket = 104,
       .person = kCelina,
       .days = 5,
       .replyLimit = 2,
       .stuck = true,
       .blocked = true,
       .firstBlocker = 301,
       .subject = "Task 104",
       .line = "Waits on #301 (In progress)",
       .dateText = "2025-03-10T09:00:00Z",
       .causes = {chain, {RowCause{RowCause::Kind::Quiet, 104, 5}, {}}},
       .ref = "#301"},
  };
  // The whole row, tree included, must match.
  EXPECT_EQ(run().rows, expected);
}

// The walk looks up candidates only: a standing blocker and one marked not
// delayed are not walked and give no status of their own, while a closed
// ticket of the cache still is and gives its status name.
TEST_F(StuckTest, BlockersThatAreNoCandidatesAreNotWalked) {
  // Norms that would make each walked blocker slow.
  usual_stays();
  // Three blockers: 301 standing, 305 not delayed, 306 closed.
  add(held(104, kCelina, "Celina", "2025-03-10T09:00:00Z")
          .relation(104, 301, "blocked")
          .relation(104, 305, "blocked")
          .relation(104, 306, "blocked"));
  // Each would show a slow stay below it if it were walked.
  const auto blocker = [](std::uint64_t id) { return Ticket(id).project(3, "Infra").status(kOpen, "In progress"); };
  add(blocker(301));
  // The updated time equals the not_delayed mark below, so the mark still holds.
  add(blocker(305).updated("2025-03-12T08:00:00Z"));
  // Status 9 is not open, yet its status name "Done" still shows in the cause.
  add(Ticket(306).project(3, "Infra").status(9, "Done"));
  // Marks 301 as standing.
  inputs.standing_overrides = {{301, true}};
  // Marks 305 not delayed as of its last update.
  inputs.not_delayed = {{305, "2025-03-12T08:00:00Z"}};

  // First blocker 301 and two more give "and 2 others"; none of the three has a slow node under
  // it.
  const std::vector<StuckRow> expected{
      {.ticket = 104,
       .person = kCelina,
       .days = 5,
       .replyLimit = 2,
       .stuck = true,
       .blocked = true,
       .firstBlocker = 301,
       .subject = "Task 104",
       .line = "Waits on #301 and 2 others",
       .dateText = "2025-03-10T09:00:00Z",
       .causes = {{BlockerCause{104, 301, ""}, {}},
                  {BlockerCause{104, 305, ""}, {}},
                  {BlockerCause{104, 306, "Done"}, {}},
                  {RowCause{RowCause::Kind::Quiet, 104, 5}, {}}},
       .ref = "#301"},
  };
  // The whole row must match.
  EXPECT_EQ(run().rows, expected);
}

// Covers overdue, due tomorrow and at-risk rows in one build, then how each rule switches off.
TEST_F(StuckTest, OverdueDueTomorrowAndAtRisk) {
  // Needed for 107 in project 3, whose at-risk judgement uses these stays.
  usual_stays();
  // Due on the holiday Friday: two working days over by Tuesday.
  add(held(105, kAla, "Ala", "2025-03-17T09:00:00Z").due("2025-03-14"));
  // Due tomorrow, unchanged since Thursday (two working days).
  add(held(106, kBartek, "Bartek", "2025-03-13T09:00:00Z").due("2025-03-19"));
  // Usually 4 days in this status, 2 spent and 1 left: at risk.
  add(held(107, kCelina, "Celina", "2025-03-17T09:00:00Z")
          .project(3, "Infra")
          .created("2025-03-13T09:00:00Z")
          .due("2025-03-19"));

  // Overdue rows phrase only the due date; due-soon rows add since when nothing changed, and textB
  // uses the fuller phrase.
  const std::vector<StuckRow> expected{
      {.ticket = 105,
       .person = kAla,
       .days = 2,
       .replyLimit = 2,
       .stuck = true,
       .due = true,
       .subject = "Task 105",
       .line = "overdue since Friday",
       .dateText = "2025-03-17T09:00:00Z",
       .textA = "@ala #105 Task 105, po terminie od piątku, " + link(105),
       .textB = "@ala #105 Task 105, nadal po terminie od piątku, " + link(105),
       .causes = {{OverdueCause{2}, {}}},
       .dueFacts = DueFacts{"2025-03-14", "overdue since Friday", "overdue since Friday", "2025-03-17T09:00:00Z",
                            "Ala", true, 2}},
      {.ticket = 106,
       .person = kBartek,
       .days = 2,
       .replyLimit = 2,
       .stuck = false,
       .due = true,
       .subject = "Task 106",
       .line = "due tomorrow, no change since Thursday",
       .dateText = "2025-03-13T09:00:00Z",
       .textA = "@bartek #106 Task 106, termin jutro, " + link(106),
       .textB = "@bartek #106 Task 106, termin mija jutro, bez zmian od czwartku, " + link(106),
       .causes = {{DueCause{ymd("2025-03-19")}, {}}},
       .dueFacts = DueFacts{"2025-03-19", "due tomorrow", "due tomorrow, no change since Thursday",
                            "2025-03-13T09:00:00Z", "Bartek", false, 0}},
      {.ticket = 107,
       .person = kCelina,
       .days = 1,
       .replyLimit = 2,
       .stuck = false,
       .due = true,
       .atRisk = true,
       .subject = "Task 107",
       .line = "due tomorrow, no change since Monday",
       .dateText = "2025-03-17T09:00:00Z",
       .textA = "@celina #107 Task 107, termin jutro, " + link(107),
       .textB = "@celina #107 Task 107, termin mija jutro, bez zmian od poniedziałku, " + link(107),
       .causes = {{DueCause{ymd("2025-03-19")}, {}}},
       .dueFacts = DueFacts{"2025-03-19", "due tomorrow", "due tomorrow, no change since Monday",
                            "2025-03-17T09:00:00Z", "Celina", false, 0}},
  };
  // Row order follows ticket id here.
  EXPECT_EQ(run().rows, expected);

  // Six working days left is not at risk, and nothing else makes a row.
  loaded.issues.at(107).due_date = "2025-03-26";
  const StuckReport later = run();
  // 107 drops out while 105 and 106 keep their rows.
  ASSERT_EQ(later.rows.size(), 2U);
  EXPECT_EQ(later.rows[0].ticket, 105U);
  EXPECT_EQ(later.rows[1].ticket, 106U);

  // A closed status has no due date: no rows.
  loaded.lookups.closed_status_ids = std::set<std::uint64_t>{kOpen};
  // No row at all remains.
  EXPECT_TRUE(run().rows.empty());
}

// Standing marks and current not-delayed marks hide tickets from the report.
TEST_F(StuckTest, StandingAndNotDelayedTicketsGiveNoRows) {
  // Each would be quiet for 5 working days.
  add(held(108, kBartek, "Bartek", "2025-03-10T09:00:00Z"));
  // Last update equals the mark's time, so the mark holds and there is no row.
  add(held(109, kBartek, "Bartek", "2025-03-10T09:00:00Z").updated("2025-03-10T09:00:00Z"));
  // Updated after the mark, so the mark no longer holds and the quiet row returns.
  add(held(110, kBartek, "Bartek", "2025-03-10T09:00:00Z").updated("2025-03-12T15:00:00Z"));
  // No assignee and no project, but the standing mark keeps it out of unowned.
  add(Ticket(111).status(kOpen).created("2025-03-10T09:00:00Z"));  // unowned, but standing
  // Both overrides set true.
  inputs.standing_overrides = {{108, true}, {111, true}};
  // Both marks carry the same time; only 110's last update is later.
  inputs.not_delayed = {{109, "2025-03-10T09:00:00Z"}, {110, "2025-03-10T09:00:00Z"}};

  const std::vector<StuckRow> expected{
      {.ticket = 110,
       .person = kBartek,
       .days = 5,
       .replyLimit = 2,
       .stuck = true,
       .quiet = true,
       .subject = "Task 110",
       .line = "No update",
       .dateText = "2025-03-10T09:00:00Z",
       .textA = "@bartek #110 Task 110 czeka na Ciebie od 5 dni roboczych: " + link(110),
       .textB = "@bartek #110 Task 110 nadal czeka na Ciebie od 5 dni roboczych: " + link(110),
       .causes = {{RowCause{RowCause::Kind::Quiet, 110, 5}, {}}}},
  };
  // Only 110 remains as a row.
  const StuckReport report = run();
  EXPECT_EQ(report.rows, expected);
  // 111 is standing, so unowned stays empty.
  EXPECT_TRUE(report.unowned.empty());
}

// Only open tickets of team projects outside the backlog come out as unowned rows.
TEST_F(StuckTest, UnownedTicketsOfTeamProjectsOutsideTheBacklog) {
  // The author's name goes into both line and ref.
  add(Ticket(112).project(1, "Portal").status(kOpen).author(100, "Jan Kos").subject("Broken link").created(
      "2025-03-10T09:00:00Z"));
  // No author set: line and ref read "Author".
  add(Ticket(113).project(1, "Portal").status(kOpen).subject("Newer").created("2025-03-17T09:00:00Z"));
  // Project 2 is the backlog.
  add(Ticket(114).project(2, "Ideas").status(kOpen).created("2025-03-10T09:00:00Z"));  // backlog
  // Project 3 is not the team's.
  add(Ticket(115).project(3, "Infra").status(kOpen).created("2025-03-10T09:00:00Z"));  // not the team's
  // Status 9 is not open.
  add(Ticket(116).project(1, "Portal").status(9).created("2025-03-10T09:00:00Z"));     // not open

  // Unowned rows carry no person, no stuck flag and no messages; days count from creation, five
  // and one.
  const std::vector<StuckRow> expected{
      {.ticket = 112,
       .days = 5,
       .replyLimit = 2,
       .subject = "Broken link",
       .line = "Portal, created by Jan Kos",
       .dateText = "2025-03-10T09:00:00Z",
       .ref = "Jan Kos"},
      {.ticket = 113,
       .days = 1,
       .replyLimit = 2,
       .subject = "Newer",
       .line = "Portal, created by Author",
       .dateText = "2025-03-17T09:00:00Z",
       .ref = "Author"},
  };
  // Listed under unowned, none under rows.
  const StuckReport report = run();
  EXPECT_EQ(report.unowned, expected);
  EXPECT_TRUE(report.rows.empty());
}

// An absence today takes today off the count; one starting tomorrow does not.
TEST_F(StuckTest, ATeammateAwayTodayAndOneAwayFromTomorrow) {
  // Bartek asked both on Tuesday 03-11.
  Ticket ask_ala = Ticket(120).status(kOpen, "In progress").subject("Ask Ala").assigned(kBartek, "Bartek");
  // Tuesday 10:00, a week before now.
  ask_ala.journal(Journal(1).by(kBartek, "Bartek").at("2025-03-11T10:00:00Z").notes("<p>@ala?</p>"));
  add(ask_ala);
  Ticket ask_celina = Ticket(121).status(kOpen, "In progress").subject("Ask Celina").assigned(kBartek, "Bartek");
  // Same time for the second teammate.
  ask_celina.journal(Journal(2).by(kBartek, "Bartek").at("2025-03-11T10:00:00Z").notes("<p>@celina?</p>"));
  add(ask_celina);
  // Listed out of order: Ala is away today and tomorrow, whatever the order.
  inputs.absences = {{kAla, {ymd("2025-03-19"), ymd("2025-03-18")}}, {kCelina, {ymd("2025-03-19"), ymd("2025-03-20")}}};

  // kCelina's row comes first and kAla's away row last.
  const std::vector<StuckRow> expected{
      // 03-12, 03-13, 03-17, 03-18: four days.
      {.ticket = 121,
       .person = kCelina,
       .days = 4,
       .replyLimit = 2,
       .stuck = true,
       .subject = "Ask Celina",
       .line = "Mentioned by Bartek",
       .dateText = "2025-03-11T10:00:00Z",
       .textA = "@celina #121 Ask Celina czeka na Ciebie od 4 dni roboczych: " + link(121),
       .textB = "@celina #121 Ask Celina nadal czeka na Ciebie od 4 dni roboczych: " + link(121),
       .causes = {{RowCause{RowCause::Kind::Waiting, 121, 4}, {}}},
       .ref = "Bartek"},
      // Today is Ala's day off and does not count; away, so not stuck and no messages.
      {.ticket = 120,
       .person = kAla,
       .days = 3,
       .replyLimit = 2,
       .awayUntil = ymd("2025-03-19"),
       .stuck = false,
       .subject = "Ask Ala",
       .line = "Mentioned by Bartek",
       .dateText = "2025-03-11T10:00:00Z",
       .causes = {{RowCause{RowCause::Kind::Waiting, 120, 3}, {}}},
       .ref = "Bartek"},
  };
  // Both rows checked whole, order included.
  EXPECT_EQ(run().rows, expected);
}

// Without people nothing is assigned to a teammate; without open statuses nothing is left at all.
TEST_F(StuckTest, NoOpenStatusesOrNoPeopleGiveLittle) {
  // Assigned to kAla, who disappears below.
  add(held(102, kAla, "Ala", "2025-03-10T09:00:00Z"));
  // No assignee: the unowned row that survives the people being cleared.
  add(Ticket(112).status(kOpen).created("2025-03-10T09:00:00Z"));
  // With the team emptied the held ticket has no teammate to give a row to.
  team.people.clear();
  const StuckReport without_people = run();
  EXPECT_TRUE(without_people.rows.empty());
  // The unowned row does not depend on people.
  EXPECT_EQ(without_people.unowned.size(), 1U);

  // With no open statuses the whole report equals a default one.
  loaded.openStatusIds.clear();
  EXPECT_EQ(run(), StuckReport{});
}

}  // namespace
}  // namespace stuck
