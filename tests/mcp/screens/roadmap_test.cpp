/*
 * Tests the roadmap screen by writing roadmap.json and team.json into a ScreenWorld and, where a
 * row links a ticket, caching that ticket and its fetched subtasks. The expected replies show
 * columns dated from the sprint, a headline counted over the whole roadmap, teams' rows with their
 * children, masking at lower agent levels, exact team filtering, caps of thirty rows per team and
 * thirty children per row, and a byte budget that gives back a dropped row's children. reply_key
 * pulls one key's JSON out of a reply so that cases can check parts of it.
 */
#include "mcp/screens/roadmap_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_world.h"

namespace {

using testing_support::compact;
using testing_support::reply_key;
using testing_support::ScreenWorld;
using testing_support::Ticket;

// The reply expected whenever no roadmap file can be read.
const std::string kEmptyRoadmap =
    R"({"columns":[],"headline":{"rows":0,"over":0,"unlinked":0,"done":0,"total":0,"current":null,)"
    R"("currentEnd":null},"team":[],"rowsMore":0,"screen":"roadmap","fetchedAt":"2025-03-12T08:00:00Z"})";

// extra is spliced in just before the closing brace, so it has to begin with a comma.
std::string row_json(const std::string& id, const std::string& team, const std::string& extra = "") {
  return R"({"id":")" + id + R"(","team":")" + team + R"(","title":"Row )" + id + R"(")" + extra + "}";
}

// The rows in one file, the sprint of two weeks from 2025-03-03.
void write_roadmap(ScreenWorld& world, const std::string& rows, const std::string& teams = R"(["Web"])") {
  // Each column spans one two-week sprint counted from the anchor, which gives the from and to
  // dates of the columns in the expected reply.
  world.data.write("team.json", R"({"sprint":{"start":"2025-03-03","weeks":2},)"
                                R"("people":[{"id":2,"name":"Piotr Zieliński","login":"piotr"}]})");
  world.data.write("roadmap.json", R"({"version":1,"columns":[{"key":"a","label":"Marzec","later":false},)"
                                   R"({"key":"b","label":"Kwiecień","later":false}],"current":"a",)"
                                   R"("anchor":"2025-03-03","teams":)" + teams + R"(,"rows":[)" + rows + "]}");
}

// Ticket 50 with fetched subtasks 51 (done) and 52 held by Piotr.
void linked_ticket(ScreenWorld& world, std::size_t subject_bytes = 0, int subtasks = 2) {
  // Ticket 50 is the one a row links through issueId.
  world.cache.issues[50] = Ticket(50).subject("Epic");
  cache::Subtasks fetched;
  for (int i = 0; i < subtasks; ++i) {
    cache::Issue sub = Ticket(51 + i).assigned(2, "Piotr Zieliński")
                           .subject(subject_bytes ? std::string(subject_bytes, 'x') : "Sub " + std::to_string(51 + i));
    // Only the first subtask is closed, so the linked row reports done 1 of total 2.
    if (i == 0) sub.status = {5, "Closed"};
    fetched.issues.push_back(sub);
  }
  // Both times are set, with lastUsed equal to fetchedAt.
  fetched.fetchedAt = *json::DateTime::parse("2025-03-11T08:00:00Z");
  fetched.lastUsed = fetched.fetchedAt;
  world.cache.subtasks[50] = fetched;
}

TEST(RoadmapScreen, NoReadableFileIsTheEmptyRoadmap) {
  // The three inputs are no file, truncated JSON, and a row whose id is a number; each gives the
  // empty roadmap.
  for (const char* text : {"", "{", R"({"version":1,"rows":[{"id":1}]})"}) {
    ScreenWorld world;
    // An empty text means that no file is written at all.
    if (*text != '\0') world.data.write("roadmap.json", text);
    EXPECT_EQ(world.screen(R"({"kind":"roadmap"})"), compact(kEmptyRoadmap)) << text;
  }
}

TEST(RoadmapScreen, ColumnsHeadlineAndTheTeamsRows) {
  ScreenWorld world;
  linked_ticket(world);
  write_roadmap(world, row_json("r1", "Web", R"(,"from":"a","to":"b","issueId":50,"info":"Opis","ac":"Kryteria",)"
                                             R"("pm":"Piotr Zieliński","pmBackup":"Ktoś spoza")") +
                           "," + row_json("r2", "Mobile"));
  // The headline counts two rows, one of them unlinked (r2), and takes done and total from ticket
  // 50's subtasks.
  EXPECT_EQ(
      world.screen(R"({"kind":"roadmap"})"),
      compact(R"({"columns":[{"key":"a","label":"Marzec","from":"2025-03-03","to":"2025-03-16","current":true},)"
              R"({"key":"b","label":"Kwiecień","from":"2025-03-17","to":"2025-03-30","current":false}],)"
              R"("headline":{"rows":2,"over":0,"unlinked":1,"done":1,"total":2,"current":"a",)"
              R"("currentEnd":"2025-03-14"},)"
              R"("team":[{"name":"Web","rows":[{"id":"r1","title":"Row r1","from":"a","to":"b","issueId":50,)"
              R"("state":{"kind":"onTrack"},"done":1,"total":2,"finished":null,"detected":false,)"
              R"("children":[{"id":51,"subject":"Sub 51","status":"Closed","done":true,"assignee":"Piotr Zieliński"},)"
              R"({"id":52,"subject":"Sub 52","status":"New","done":false,"assignee":"Piotr Zieliński"}],)"
              R"("childrenMore":0,"info":"Opis","ac":"Kryteria","pm":"Piotr Zieliński","pmBackup":"Ktoś spoza"}]},)"
              R"({"name":"Mobile","rows":[{"id":"r2","title":"Row r2","from":null,"to":null,"issueId":null,)"
              R"("state":{"kind":"unlinked"},"done":0,"total":0,"finished":null,"detected":false,"children":[],)"
              R"("childrenMore":0}]}],"rowsMore":0,"screen":"roadmap","fetchedAt":"2025-03-12T08:00:00Z"})"));

  // Below the full level a person the call does not know is left out, and
  // at the metadata level so are the texts.
  world.data.write("agents.json", R"({"level":"metadata"})");
  // only keeps just Web's rows in "team".
  const std::string rows = reply_key(world.screen(R"({"kind":"roadmap","only":["Web"]})"), "team");
  // The row now ends right after childrenMore with the masked pm, so info, ac and pmBackup are
  // gone.
  EXPECT_NE(rows.find(R"("childrenMore":0,"pm":"Person-1"}]}])"), std::string::npos) << rows;
  EXPECT_NE(rows.find(R"("assignee":"Person-1")"), std::string::npos) << rows;
}

// The filter is case sensitive: "web" matches no team.
TEST(RoadmapScreen, OnlyNamesTeamsExactly) {
  ScreenWorld world;
  write_roadmap(world, row_json("r1", "Web") + "," + row_json("r2", "Mobile"));
  const struct {
    const char* view;
    std::string team;
  } cases[] = {
      {R"({"kind":"roadmap","only":["web"]})", "[]"},
      {R"({"kind":"roadmap","only":["Nope"]})", "[]"},
      {R"({"kind":"roadmap","only":["Mobile"]})",
       R"([{"name":"Mobile","rows":[{"id":"r2","title":"Row r2","from":null,"to":null,"issueId":null,)"
       R"("state":{"kind":"unlinked"},"done":0,"total":0,"finished":null,"detected":false,"children":[],)"
       R"("childrenMore":0}]}])"},
  };
  for (const auto& c : cases) {
    const std::string reply = world.screen(c.view);
    EXPECT_EQ(reply_key(reply, "team"), c.team) << c.view;
    // Rows removed by the filter do not count toward rowsMore.
    EXPECT_EQ(reply_key(reply, "rowsMore"), "0") << c.view;
    // The headline counts the whole roadmap.
    EXPECT_NE(reply_key(reply, "headline").find(R"("rows":2,)"), std::string::npos) << c.view;
  }
}

TEST(RoadmapScreen, ThirtyRowsPerTeamAndThirtyChildrenPerRow) {
  ScreenWorld world;
  // Thirty-one subtasks give one child more than a row may show.
  linked_ticket(world, 0, 31);
  std::string rows = row_json("r0", "Web", R"(,"issueId":50)");
  // With r0 this makes 35 rows, all on Web.
  for (int i = 1; i < 35; ++i) rows += "," + row_json("r" + std::to_string(i), "Web");
  write_roadmap(world, rows);
  const std::string reply = world.screen(R"({"kind":"roadmap"})");
  // 35 rows minus the 30 shown leaves 5.
  EXPECT_EQ(reply_key(reply, "rowsMore"), "5");
  auto team = json::parse(reply_key(reply, "team"));
  ASSERT_TRUE(team && team->as_array());
  const json::Object& web = *(*team->as_array())[0].as_object();
  EXPECT_EQ(web.find("rows")->as_array()->size(), 30u);
  const json::Object& first = *(*web.find("rows")->as_array())[0].as_object();
  EXPECT_EQ(first.find("children")->as_array()->size(), 30u);
  // 31 children minus the 30 shown leaves 1.
  EXPECT_EQ(json::write_compact(*first.find("childrenMore")), "1");
}

TEST(RoadmapScreen, ARowLeftOutGivesItsChildrensBytesBack) {
  ScreenWorld world;
  // Web's first two rows leave 13982 bytes; the three children of its third
  // row (4613, 4611 and 4611 bytes) fit one by one and leave 147, but their
  // row does not fit with them. It ends Web's list, and Mobile's row (176
  // bytes) fits in what the children gave back.
  linked_ticket(world, 4530, 3);
  write_roadmap(world,
                row_json("r1", "Web") + "," + row_json("r2", "Web") + "," + row_json("r3", "Web", R"(,"issueId":50)") +
                    "," + row_json("r4", "Web") + "," + row_json("r5", "Mobile"),
                R"(["Web","Mobile"])");
  const std::string reply = world.screen(R"({"kind":"roadmap"})");
  auto team = json::parse(reply_key(reply, "team"));
  ASSERT_TRUE(team && team->as_array() && team->as_array()->size() == 2) << reply;
  const auto ids = [&](std::size_t group) {
    std::string out;
    for (const auto& row : *(*team->as_array())[group].as_object()->find("rows")->as_array())
      out += *row.as_object()->find("id")->as_string() + " ";
    return out;
  };
  // r4 is not shown even though it is small, because r3 ended Web's list; rowsMore counts r3 and
  // r4.
  EXPECT_EQ(ids(0), "r1 r2 ");
  EXPECT_EQ(ids(1), "r5 ");
  EXPECT_EQ(reply_key(reply, "rowsMore"), "2");
}

}  // namespace
