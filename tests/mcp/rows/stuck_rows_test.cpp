/*
 * Exercises stuck_rows_for_tools on a hand-built team, cache, absence inputs and masking state.
 * Each returned row is read both as its flags and as the JSON the reply writes. The fixture fixes
 * UTC and a calendar with one holiday, so working-day counts are exact. Tests add tickets through
 * held and the cache builder, then call rows with an accepted map and a reasons switch. Names are
 * masked at the NoPeople level, so teammates appear as pseudonyms and the signed-in user as "the
 * user".
 */
#include "mcp/rows/stuck_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "json/writer.h"
#include "platform/zone.h"
#include "privacy/people/name_index.h"
#include "privacy/secrets.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::Journal;
using testing_support::Ticket;

// Tuesday 2025-03-18, noon UTC; Friday 03-14 is a holiday. Ala (11) is the
// user, Bartek (12) is Person-1, Celina (13) Person-2.
constexpr const char* kStuckNow = "2025-03-18T12:00:00Z";
// The only status id listed as open; every ticket meant to show up is put in it.
constexpr std::uint64_t kStuckOpen = 2;
constexpr std::uint64_t kUserAla = 11, kMateBartek = 12, kMateCelina = 13;

class StuckToolRows : public ::testing::Test {
 protected:
  StuckToolRows() {
    team.projects = {1, 2};
    team.backlog = {2};
    team.people = {{kUserAla, "Ala", "ala", {}}, {kMateBartek, "Bartek", "bartek", {}},
                   {kMateCelina, "Celina", "celina", {}}};
    // Only status 2 counts as open, and the cache's own user is id 11, matching the mask's
    // signed-in user.
    loaded.openStatusIds = {kStuckOpen};
    loaded.me = cache::Me{kUserAla, "ala", "Ala"};
    mask.level = files::Level::NoPeople;
    mask.signed_in_user = kUserAla;
    mask.people = {{"Ala", "ala", kUserAla}, {"Bartek", "bartek", kMateBartek}, {"Celina", "celina", kMateCelina}};
    // The name tables are built from the same people list the mask holds; the placeholder table
    // starts empty.
    mask.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(mask.people, mask.names, {}, {}));
    mask.pseudonyms = {3, {{kMateBartek, 1}, {kMateCelina, 2}}};
    mask.placeholders = std::make_shared<secrets::PlaceholderTable>();
  }

  // insert_or_assign lets a test replace a ticket under the same id.
  void add(cache::Issue ticket) { loaded.issues.insert_or_assign(ticket.id, std::move(ticket)); }

  static Ticket held(std::uint64_t id, std::uint64_t person, const char* name, const char* at) {
    // The journal id is ten times the ticket id, for example 1080 for ticket 108, and the accepted
    // maps below refer to it. Its time sets when the assignee last wrote.
    Ticket t = Ticket(id).status(kStuckOpen, "In progress").subject("Task " + std::to_string(id)).assigned(person, name);
    t.journal(Journal(id * 10).by(person, name).at(at).notes("<p>On it</p>"));
    return t;
  }

  // Eight stays of 1 to 8 working days in (project 3, In progress): median 4, slow 7.
  void usual_stays() {
    // Keyed by project 3 and the open status, so tickets of project 3 in that status get a usual
    // stay of 4.
    cache::StatusNorm norm;
    norm.samples = 8;
    norm.days = {1, 2, 3, 4, 5, 6, 7, 8};
    loaded.status_norms[{3, kStuckOpen}] = norm;
  }

  // A tool row with its row as the reply writes it.
  struct WrittenRow {
    std::string_view kind;
    std::uint64_t person = 0;
    bool noted = false;
    bool attention = false;
    json::Value row;
  };

  std::vector<WrittenRow> rows(const mcp::AcceptedMap& accepted = {}, bool with_reasons = true) {
    // Today is taken from the date part of kStuckNow.
    const mcp::StuckRowsWorld world{team, loaded, inputs, *calendar::parse_date(kStuckNow), notes};
    std::vector<WrittenRow> out;
    // Rows keep the order the function returns them in; the unowned test relies on that order.
    for (const mcp::StuckToolRow& row : mcp::stuck_rows_for_tools(world, mask, "https://rm.example", accepted, with_reasons))
      out.push_back({row.kind, row.person, row.noted, row.attention, json::to_value(row.row)});
    return out;
  }

  const WrittenRow* row_of(const std::vector<WrittenRow>& all, std::uint64_t ticket) {
    for (const auto& row : all) {
      // Both finds are dereferenced without a check, so every row must carry ticket.id. The
      // pointer returned points into all, which must outlive it.
      const json::Value* id = row.row.find("ticket")->find("id");
      if (*id->as_uint() == ticket) return &row;
    }
    return nullptr;
  }

  files::TeamSettings team;
  cache::LoadedData loaded;
  stuck::StuckInputs inputs;
  mask::MaskState mask;
  reaction::NotesMemo notes;

 private:
  platform::ScopedZone zone_{"UTC"};
  // Marking the Friday a holiday removes it from every working-day count used below.
  calendar::ScopedCalendar calendar_{calendar::Calendar{.holidays = calendar::Dates{{*calendar::parse_ymd("2025-03-14")}}}};
};

TEST_F(StuckToolRows, BlockedChainThreeDeepWithSlowBlockersWholeRow) {
  usual_stays();
  // Ticket 104's only journal is on the Monday a week back. Counting Tuesday to Thursday, then
  // Monday and Tuesday, with the holiday skipped, gives its 5 quiet days.
  add(held(104, kMateCelina, "Celina", "2025-03-10T09:00:00Z").relation(104, 301, "blocked"));
  const auto blocker = [](std::uint64_t id) { return Ticket(id).project(3, "Infra").status(kStuckOpen, "In progress"); };
  // relation(a, b, "blocks") records a blocking b, as relation(b, a, "blocked") does. So 104 waits
  // on 301, 301 on 302, 302 on 303, and 303 on 304, whichever ticket holds the relation.
  add(blocker(301).relation(302, 301, "blocks"));
  add(blocker(302).relation(302, 303, "blocked").relation(104, 302, "blocks"));
  add(blocker(303).relation(303, 304, "blocked"));
  add(blocker(304));
  // The reason text takes the blocker's status from this entry: Waits on #301 (In progress).
  loaded.blockers = {{301, {"In progress", true}}};

  const auto all = rows();
  // Only 104 becomes a row; the project-3 blockers do not, though they are open.
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[0].kind, "blocked");
  EXPECT_EQ(all[0].person, kMateCelina);
  EXPECT_FALSE(all[0].noted);
  EXPECT_TRUE(all[0].attention);
  // Each blocker stayed 10 working days against a usual 4; the walk stops
  // three levels below the row's own blocker.
  EXPECT_EQ(json::write_compact(json::Value(all[0].row)), compact(R"json({
    "person": "Person-2", "personId": "Person-2",
    "ticket": {"id": 104, "subject": "Task 104", "url": "https://rm.example/issues/104"},
    "kind": "blocked", "reason": "Waits on #301 (In progress)", "days": 5, "stuck": true,
    "due": null, "nudge": null,
    "because": [
      {"fact": {"kind": "blockedBy", "issue": 104, "by": 301, "status": "In progress"}, "then": [
        {"fact": {"kind": "inStatus", "issue": 301, "status": "In progress", "days": 10, "usual": 4}, "then": []},
        {"fact": {"kind": "blockedBy", "issue": 301, "by": 302, "status": "In progress"}, "then": [
          {"fact": {"kind": "inStatus", "issue": 302, "status": "In progress", "days": 10, "usual": 4}, "then": []},
          {"fact": {"kind": "blockedBy", "issue": 302, "by": 303, "status": "In progress"}, "then": [
            {"fact": {"kind": "inStatus", "issue": 303, "status": "In progress", "days": 10, "usual": 4},
             "then": []}]}]}]},
      {"fact": {"kind": "quiet", "issue": 104, "days": 5}, "then": []}]
  })json"));

  // Without reasons the row has no `because` at all.
  EXPECT_EQ(rows({}, false)[0].row.find("because"), nullptr);
}

TEST_F(StuckToolRows, DueRowsTheirKindsAndReasons) {
  usual_stays();
  add(held(105, kUserAla, "Ala", "2025-03-17T09:00:00Z").due("2025-03-14"));         // two days over
  add(held(106, kMateBartek, "Bartek", "2025-03-13T09:00:00Z").due("2025-03-19"));   // due tomorrow
  add(held(107, kMateCelina, "Celina", "2025-03-17T09:00:00Z")                        // usually 4, at risk
          .project(3, "Infra")
          .created("2025-03-13T09:00:00Z")
          .due("2025-03-19"));

  // Ticket 105 was due on the holiday Friday, so only Monday and Tuesday count as 2 days over,
  // while the text still names Friday. Ticket 107 is a dueSoon row whose reason is dueRisk,
  // carrying project 3's usual stay of 4.
  const auto all = rows();
  ASSERT_EQ(all.size(), 3U);
  struct Case {
    std::uint64_t ticket;
    std::string_view kind;
    const char* due;
    const char* because;
  };
  const Case cases[] = {
      {105, "overdue", R"("overdue since Friday")",
       R"([{"fact":{"kind":"overdue","issue":105,"due":"2025-03-14","days":2},"then":[]}])"},
      {106, "dueSoon", R"("due tomorrow")", R"([{"fact":{"kind":"dueSoon","issue":106,"due":"2025-03-19"},"then":[]}])"},
      {107, "dueSoon", R"("due tomorrow")",
       R"([{"fact":{"kind":"dueRisk","issue":107,"due":"2025-03-19","usual":4},"then":[]}])"},
  };
  for (const Case& c : cases) {
    const auto* row = row_of(all, c.ticket);
    ASSERT_NE(row, nullptr) << c.ticket;
    EXPECT_EQ(row->kind, c.kind) << c.ticket;
    EXPECT_TRUE(row->attention) << c.ticket;
    EXPECT_FALSE(row->noted) << c.ticket;
    EXPECT_EQ(json::write_compact(*row->row.find("due")), c.due) << c.ticket;
    EXPECT_EQ(json::write_compact(*row->row.find("because")), c.because) << c.ticket;
  }
  // The user's own row is "the user"; a nudge is there and masked.
  EXPECT_EQ(json::write_compact(*row_of(all, 105)->row.find("person")), R"("the user")");
  // Only the nudge's type is checked, since its text is masked.
  EXPECT_TRUE(row_of(all, 105)->row.find("nudge")->is_string());
}

TEST_F(StuckToolRows, OnlyTheUsersOwnWaitingAndQuietRowsAreNoted) {
  // Bartek asked Ala in journal 57; Ala has a quiet ticket and a blocked one;
  // Celina waits on Bartek.
  add(Ticket(101).status(kStuckOpen, "In progress").subject("Asked").assigned(kMateBartek, "Bartek")
          .journal(Journal(57).by(kMateBartek, "Bartek").at("2025-03-13T10:00:00Z").notes("<p>@ala please check</p>")));
  add(held(108, kUserAla, "Ala", "2025-03-10T09:00:00Z"));
  add(held(109, kUserAla, "Ala", "2025-03-10T09:00:00Z").relation(109, 110, "blocked"));
  add(Ticket(110).status(kStuckOpen, "In progress"));
  add(Ticket(111).status(kStuckOpen, "In progress").subject("Other").assigned(kMateCelina, "Celina")
          .journal(Journal(60).by(kMateCelina, "Celina").at("2025-03-13T10:00:00Z").notes("<p>@bartek?</p>")));

  struct Case {
    const char* what;
    mcp::AcceptedMap accepted;
    std::vector<std::uint64_t> noted;
  };
  // A row counts as noted when its accepted journal id is at least the ticket's latest journal id:
  // 57 and 90 cover 57, 56 does not, and 0 never does. Blocked rows, and rows waiting on another
  // person, stay unnoted whatever is accepted.
  const Case cases[] = {
      {"nothing accepted", {}, {}},
      {"accepted up to the latest journal", {{101, 57}, {108, 1080}}, {101, 108}},
      {"accepted beyond it", {{101, 90}}, {101}},
      {"accepted before it", {{101, 56}}, {}},
      {"journal 0 notes nothing", {{101, 0}, {108, 0}}, {}},
      {"a blocked row and another's row never", {{109, 1090}, {111, 60}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> noted;
    for (const auto& row : rows(c.accepted)) {
      if (row.noted) noted.push_back(*row.row.find("ticket")->find("id")->as_uint());
    }
    // Sorted so the check ignores row order.
    std::ranges::sort(noted);
    EXPECT_EQ(noted, c.noted) << c.what;
  }
  EXPECT_EQ(row_of(rows(), 101)->kind, "waiting");
  EXPECT_EQ(row_of(rows(), 108)->kind, "quiet");
  EXPECT_EQ(row_of(rows(), 109)->kind, "blocked");

  // Journal 58 arrives: the row accepted up to 57 is back.
  loaded.issues.at(101).journals.push_back(
      Journal(58).by(kMateCelina, "Celina").at("2025-03-17T10:00:00Z").attr("priority_id", "2", "3"));
  const auto after = rows({{101, 57}});
  ASSERT_NE(row_of(after, 101), nullptr);
  EXPECT_FALSE(row_of(after, 101)->noted);
}

TEST_F(StuckToolRows, UnownedRowsAndAbsentPeople) {
  // Ticket 120 has no assignee and so is unowned: its person flag is 0 and its JSON person keys
  // are null.
  add(Ticket(120).status(kStuckOpen).subject("Nobody").created("2025-03-10T09:00:00Z"));
  // Assignee 13 is away from today through the next day; the later bound is the one reported.
  inputs.absences = {{kMateCelina, {*calendar::parse_ymd("2025-03-19"), *calendar::parse_ymd("2025-03-18")}}};
  add(held(122, kMateCelina, "Celina", "2025-03-06T09:00:00Z"));

  const auto all = rows({}, false);
  const auto* unowned = row_of(all, 120);
  ASSERT_NE(unowned, nullptr);
  EXPECT_EQ(unowned->kind, "unowned");
  EXPECT_EQ(unowned->person, 0U);
  EXPECT_TRUE(unowned->attention);
  EXPECT_TRUE(unowned->row.find("person")->is_null());
  EXPECT_TRUE(unowned->row.find("personId")->is_null());
  // Pointer equality with all.back() shows the unowned row comes last.
  EXPECT_EQ(&unowned->row, &all.back().row);

  // The absence days come in apart from the cache, listed in any order.
  const auto* away = row_of(all, 122);
  ASSERT_NE(away, nullptr);
  EXPECT_EQ(json::write_compact(*away->row.find("absentUntil")), R"("2025-03-19")");
  // An absent assignee gets no nudge, and the row asks for no attention.
  EXPECT_TRUE(away->row.find("nudge")->is_null());
  EXPECT_FALSE(away->attention);
}

}  // namespace
