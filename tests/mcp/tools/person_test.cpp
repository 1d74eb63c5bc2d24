/*
 * Tests the person tool's card for one person, built from the cache, team, loads, absence and
 * proposals files. The PersonCard fixture pins the clock to Monday 2 March 2026 09:00 in UTC and
 * writes a two-member team at the full level. It also keeps a cache::LoadedData in memory, which
 * call() writes to cache.json before each tool call, so a test adds tickets and then calls. The
 * cases cover a teammate's load, Stuck rows and absence, long runs of mention-like text, the cap
 * of 30 listed tickets, someone off the team at the metadata level, and people the tool cannot
 * find.
 */
#include "mcp/tools/person.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "proposals/proposals_file.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::Journal;
using testing_support::Ticket;
using testing_support::ToolWorld;

// Monday 2026-03-02 09:00 UTC. Ann (7) is the user, Bob (8) her teammate,
// Ola (9) writes on the team's tickets from outside.
const platform::Instant kCardNow =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + std::chrono::hours{9};
// 7 and 8 match the team file written by the fixture; 9 appears only in the cache's user lookup.
constexpr std::uint64_t kCardAnn = 7, kCardBob = 8, kCardOla = 9;
constexpr std::uint64_t kCardOpen = 2, kCardClosed = 5;

Ticket held_by(std::uint64_t id, std::uint64_t person, const std::string& name) {
  // The ticket is open, assigned to and written by the same person, and created and last changed
  // on Monday 16 February. Tests override dates and add journals on the returned builder.
  return Ticket(id).status(kCardOpen, "In progress").subject("Task " + std::to_string(id)).assigned(person, name)
      .author(person, name).created("2026-02-16T09:00:00Z").updated("2026-02-16T09:00:00Z");
}

class PersonCard : public ::testing::Test {
 protected:
  PersonCard() {
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"}]})");
    world.data.write("agents.json", R"({"level":"full"})");
    loaded.fetchedAt = "2026-03-02T08:00:00Z";
    loaded.openStatusIds = {kCardOpen};
    loaded.lookups.statuses = {{kCardOpen, "In progress"}, {kCardClosed, "Closed"}};
    loaded.lookups.closed_status_ids = std::set<std::uint64_t>{kCardClosed};
    loaded.lookups.users = {{kCardAnn, "Ann Smith"}, {kCardBob, "Bob Jones"}, {kCardOla, "Ola Outside"}};
    loaded.me = cache::Me{kCardAnn, "ann", "Ann Smith"};
  }
  // insert_or_assign replaces a ticket with the same id, so a test can rebuild a ticket and call
  // again.
  void add(cache::Issue ticket) { loaded.issues.insert_or_assign(ticket.id, std::move(ticket)); }
  std::string call(const std::string& arguments) {
    // The cache is rewritten on every call, so any change to loaded since the last call is seen.
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
    return world.call("person", arguments);
  }

  ToolWorld world{"team_tools"};
  cache::LoadedData loaded;
  // With the clock and zone fixed, today is Monday 2 March, which decides which due dates are
  // overdue.
  platform::ScopedClock clock_{kCardNow};
  platform::ScopedZone zone_{"UTC"};
};

// The value under `key` of the reply, compact; "-" when the key is absent.
std::string key_of(const std::string& reply, std::string_view key) {
  auto value = json::parse(reply);
  // A reply that is not a JSON object, such as an error text, is returned whole so that the failed
  // expectation shows it.
  if (!value || !value->is_object()) return reply;
  const json::Value* found = value->find(key);
  return found == nullptr ? "-" : json::write_compact(*found);
}

TEST_F(PersonCard, ATeammatesLoadStuckRowsAndAbsence) {
  // Ann asked Bob on his #20 (due Friday: overdue), on his #21 (due today)
  // and on her own #1; Bob holds #22 to #24 as well.
  const auto asked = [](Ticket ticket, std::uint64_t journal) {
    return ticket.journal(Journal(journal).by(kCardAnn, "Ann Smith").at("2026-02-25T10:00:00Z").notes("<p>@bob?</p>"))
        .updated("2026-02-25T10:00:00Z");
  };
  // Each asked ticket carries a mention by the user on 25 February and was last changed then.
  add(asked(held_by(1, kCardAnn, "Ann Smith"), 11));
  add(asked(held_by(20, kCardBob, "Bob Jones").due("2026-02-27"), 201));
  add(asked(held_by(21, kCardBob, "Bob Jones").due("2026-03-02"), 211));
  for (std::uint64_t id : {22, 23, 24}) add(held_by(id, kCardBob, "Bob Jones").created("2026-02-27T09:00:00Z"));
  // Counts 3, 9, 4, 4, 7 make a usual 4; the newest date lacks Bob in the
  // recorded table, so history.json is not needed for it.
  world.data.write("loads.json", R"({"version":1,"days":{"2026-02-23":{"8":3},"2026-02-24":{"8":9},
    "2026-02-25":{"8":4},"2026-02-26":{"8":4},"2026-02-27":{"8":7}},"active":{}})");
  ASSERT_TRUE(proposals::add(world.shared.path(), proposals::NewProposal{"agent", "s", "w", {},
                                                                       proposals::HandOff{8, "Bob Jones", {}, {}, {}}, 1}));
  // Days listed out of order still make one absence from Tuesday to Wednesday.
  world.data.write("absence.json", R"({"version":1,"people":{"8":["2026-03-04","2026-03-03"]}})");

  const std::string reply = call(R"({"personId":8})");
  // Person 8 holds 20 to 24, so open is 5. The recorded counts sorted are 3, 4, 4, 7, 9, with
  // median 4 as usual. free comes out at -2 with the hand-off proposal to person 8 pending, one
  // below usual minus open.
  EXPECT_EQ(key_of(reply, "load"), R"({"open":5,"usual":4,"free":-2})");
  EXPECT_EQ(key_of(reply, "onTeam"), "true");
  // The two days merge into one span, from the earlier date to the later one.
  EXPECT_EQ(key_of(reply, "absent"), R"({"from":"2026-03-03","until":"2026-03-04"})");
  EXPECT_EQ(key_of(reply, "involved"), "-");
  EXPECT_EQ(key_of(reply, "noted"), "-");
  EXPECT_EQ(key_of(reply, "bot"), "-");
  // Each Stuck row says whether the ticket is the person's own and overdue.
  auto value = json::parse(reply);
  ASSERT_TRUE(value);
  std::string marks;
  for (const json::Value& row : *value->find("stuck")->as_array()) {
    marks += json::write_compact(*row.find("ticket")->find("id")) + " own " + json::write_compact(*row.find("own")) +
             (row.find("overdue") ? " overdue" : "") + ";";
  }
  // Ticket 1 is held by the user, so it is not the person's own. 20 is due Friday 27 February,
  // before today, so it is overdue; 21 is due today and is not.
  EXPECT_EQ(marks, "1 own false;20 own true overdue;21 own true;");
  // The open tickets, newest change first, with the reason of their Stuck row.
  EXPECT_EQ(json::write_compact((*value->find("tickets")->as_array())[0]),
            compact(R"({"id":20,"subject":"Task 20","url":"https://tracker.example.com/issues/20",
                        "status":"In progress","daysInStatus":10,"waiting":"Mentioned by Ann Smith",
                        "dueDate":"2026-02-27"})"));
  // 20 and 21 share the latest change, and 20 comes first; its daysInStatus of 10 matches the
  // weekdays from Monday 16 February to today. The last change of 22 to 24 is 16 February, and 22
  // has no Stuck row, so waiting is null. Its daysInStatus of 1 matches the single weekday from
  // Friday 27 February to today.
  EXPECT_EQ(json::write_compact((*value->find("tickets")->as_array())[2]),
            compact(R"({"id":22,"subject":"Task 22","url":"https://tracker.example.com/issues/22",
                        "status":"In progress","daysInStatus":1,"waiting":null,"dueDate":null})"));
}

// The user's comments on the teammate's tickets hold a pasted run without
// blanks, one still waiting and one that the teammate answered: the card is
// the one ordinary comments give, with or without a mention of the teammate
// after the run.
TEST_F(PersonCard, RunsWithoutBlanksInTheUsersComments) {
  // Repeats a unit n times to build a run without blanks.
  const auto times = [](std::string_view unit, std::size_t n) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) text += unit;
    return text;
  };
  // Rebuilds 20, where the user's comment still waits, and 25, where person 8 answered two days
  // later, then returns the whole reply.
  const auto card = [&](const std::string& notes) {
    add(held_by(20, kCardBob, "Bob Jones")
            .journal(Journal(201).by(kCardAnn, "Ann Smith").at("2026-02-25T10:00:00Z").notes(notes))
            .updated("2026-02-25T10:00:00Z"));
    add(held_by(25, kCardBob, "Bob Jones")
            .journal(Journal(251).by(kCardAnn, "Ann Smith").at("2026-02-18T10:00:00Z").notes(notes))
            .journal(Journal(252).by(kCardBob, "Bob Jones").at("2026-02-20T10:00:00Z").notes("<p>Done</p>"))
            .updated("2026-02-20T10:00:00Z"));
    return call(R"({"personId":8})");
  };
  const std::string asked = card("<p>@bob?</p>");
  const std::string told = card("<p>Any news?</p>");
  // The two baselines must differ, or the cases below could not tell them apart.
  ASSERT_NE(asked, told);
  EXPECT_EQ(key_of(asked, "stuck").find("Mentioned by Ann Smith") != std::string::npos, true) << asked;
  struct Case {
    std::string notes;
    const std::string& card;
  };
  // Each run of thousands of @ signs or addresses joined without blanks must leave the card as an
  // ordinary comment gives it. A trailing mention of person 8's login still counts; a run alone
  // counts as no mention.
  const Case cases[] = {
      {"<p>" + times("@", 4000) + "bob?</p>", asked},
      {"<p>" + times("jan.kowalski@firma.pl,", 2000) + " @bob?</p>", asked},
      {"<p>" + times("jan@firma.pl;", 3000) + "@bob?</p>", asked},
      {"<p>" + times("@", 4000) + "</p>", told},
      {"<p>" + times("jan.kowalski@firma.pl,", 2000) + "</p>", told},
      {"<p>" + times("a@", 3000) + "</p>", told},
  };
  // Only the first 40 characters of the notes are printed on failure.
  for (const Case& c : cases) EXPECT_EQ(card(c.notes), c.card) << c.notes.substr(0, 40);
}

TEST_F(PersonCard, ThirtyOpenTicketsAreShownAndTheRestCounted) {
  for (const std::size_t open : {30, 31}) {
    // On the pass with 31, the loop overwrites 100 to 129 and adds 130.
    for (std::uint64_t id = 100; id < 100 + open; ++id) {
      // The lowest id changed last: it leads the list.
      // Texts compare byte by byte: "2026-02-08" is older than "2026-02-10".
      const auto day = 27 - (id - 100) % 20;
      // day runs from 27 down to 8 for ids 100 to 119, then starts again at 27 for 120. So 100
      // shares the newest date with 120 and leads as the smaller id, while 119's 08 sorts older
      // than 117's 10.
      add(held_by(id, kCardBob, "Bob Jones").updated(fmt::format("2026-02-{:02}T09:00:00Z", day)));
    }
    const std::string reply = call(R"({"personId":8})");
    // ticketsMore counts the tickets past the first 30: 0, then 1.
    EXPECT_EQ(key_of(reply, "ticketsMore"), std::to_string(open - 30)) << open;
    // open counts every open ticket held by the person, the unlisted one included.
    EXPECT_EQ(key_of(reply, "load"), R"({"open":)" + std::to_string(open) + R"(,"usual":null,"free":null})") << open;
    auto value = json::parse(reply);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->find("tickets")->as_array()->size(), 30U);
    EXPECT_EQ(json::write_compact(*(*value->find("tickets")->as_array())[0].find("id")), "100");
  }
}

TEST_F(PersonCard, SomeoneOffTheTeamAtTheMetadataLevel) {
  add(Ticket(30).status(kCardOpen, "In progress").subject("Ola's question").author(kCardOla, "Ola Outside")
          .updated("2026-02-26T12:00:00Z")
          .journal(Journal(301).by(kCardOla, "Ola Outside").at("2026-02-26T12:00:00Z").notes("<p>Any news?</p>")));
  add(held_by(31, kCardBob, "Bob Jones").updated("2026-02-27T12:00:00Z")
          .journal(Journal(312).by(kCardOla, "Ola Outside").at("2026-02-27T12:00:00Z").notes("<p>Still there?</p>"))
          .journal(Journal(311).by(kCardOla, "Ola Outside").at("2026-02-27T11:00:00Z").notes("<p>Hello</p>")));
  // Assigned to Ola: never involved, though she wrote it.
  add(held_by(32, kCardOla, "Ola Outside").author(kCardOla, "Ola Outside"));
  world.data.write("agents.json", R"({"level":"metadata"})");
  // Project 1's members are the user and person 8, so person 9 is off the team.
  loaded.lookups.members[1] = {kCardAnn, kCardBob};

  // Bob is Person-1, Ola Person-2.
  const std::string reply = call(R"({"personId":"Person-2"})");
  EXPECT_EQ(key_of(reply, "person"), R"("Person-2")");
  EXPECT_EQ(key_of(reply, "onTeam"), "false");
  EXPECT_EQ(key_of(reply, "bot"), "true");
  // Involved lists 31 before 30, newest change first. Within a ticket, comments run oldest first,
  // so journal 311 at 11:00 precedes 312 although it was added after. authored is true only on 30,
  // and the name in its subject is masked too.
  EXPECT_EQ(key_of(reply, "involved"), compact(R"([
    {"id":31,"subject":"Task 31","url":"https://tracker.example.com/issues/31","status":"In progress",
     "authored":false,"comments":[{"at":"2026-02-27T11:00:00Z"},{"at":"2026-02-27T12:00:00Z"}]},
    {"id":30,"subject":"Person-2's question","url":"https://tracker.example.com/issues/30","status":"In progress",
     "authored":true,"comments":[{"at":"2026-02-26T12:00:00Z"}]}])"));
  EXPECT_EQ(key_of(reply, "involvedMore"), "0");
  // open counts 32, the one ticket assigned to person 9.
  EXPECT_EQ(key_of(reply, "load"), R"({"open":1,"usual":null,"free":null})");
}

TEST_F(PersonCard, PeopleItCannotFind) {
  add(held_by(1, kCardBob, "Bob Jones"));
  // A numeric id known neither to the team nor to the tickets gets the longer refusal.
  EXPECT_EQ(call(R"({"personId":42})"),
            "error: Person #42 is not known to Velloran. Pick a teammate or someone seen on the team's tickets.");
  world.data.write("agents.json", R"({"level":"noPeople"})");
  // At noPeople an unknown pseudonym gets a shorter refusal, and a plain name is not accepted as
  // an id at all.
  EXPECT_EQ(call(R"({"personId":"Person-77"})"), "error: Person-77 is not known to Velloran.");
  EXPECT_EQ(call(R"({"personId":"Bob"})"), "error: Use the Person-<number> id from the read tools.");
}

}  // namespace
