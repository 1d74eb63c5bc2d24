/*
 * Tests the notes screen through the on_screen tool. notes.json holds ticket notes keyed by ticket
 * id, and free-notes.json holds free notes under their own keys. Rows are listed newest first, and
 * a ticket that is cached also brings its masked subject, status and assignee. The view's who and
 * query narrow the list. At the metadata level the texts are withheld, and the query can match
 * only what a row still shows.
 */
#include "mcp/screens/notes_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// On the fixture: 101 is the user's (Anna, id 1), 102 names Piotr (id 2,
// Person-1) in its subject, 107 is Piotr's; 12 and 123 are not cached.
void write_notes(ToolWorld& world) {
  // Tickets 12 and 123 are not cached, so their rows carry null subject, status and assignee.
  world.data.write("notes.json", R"({
    "12": {"text": "Dzwonić rano", "updatedAt": "2025-12-01T10:00:00Z"},
    "123": {"text": "Sprawdzić", "updatedAt": "2025-12-03T10:00:00Z"},
    "101": {"text": "Oddzwonić", "updatedAt": "2025-12-05T10:00:00Z"}
  })");
  // Both free notes share one updatedAt, so their order rests on the tie rule: "a" is listed
  // before "b".
  world.data.write("free-notes.json", R"({
    "b": {"text": "Wolna #12", "createdAt": "2025-12-01T09:00:00Z", "updatedAt": "2025-12-05T10:00:00Z"},
    "a": {"text": "Druga", "createdAt": "2025-12-01T09:00:00Z", "updatedAt": "2025-12-05T10:00:00Z"}
  })");
}

// Free notes have no ticket, so every ticket field is null. kA and kB differ only in the text
// added by each case.
const std::string kA =
    R"({"issueId":null,"subject":null,"status":null,"assignee":null,"updatedAt":"2025-12-05T10:00:00Z")";
const std::string kB =
    R"({"issueId":null,"subject":null,"status":null,"assignee":null,"updatedAt":"2025-12-05T10:00:00Z")";
// Ticket 101 is cached: its subject's phone becomes [phone 1], and the user's own assignment shows
// as "the user".
const std::string k101 = R"({"issueId":101,"subject":"Klient prosi o kontakt, tel. [phone 1]","status":"W realizacji",)"
                         R"("assignee":"the user","updatedAt":"2025-12-05T10:00:00Z")";
const std::string k123 =
    R"({"issueId":123,"subject":null,"status":null,"assignee":null,"updatedAt":"2025-12-03T10:00:00Z")";
const std::string k12 =
    R"({"issueId":12,"subject":null,"status":null,"assignee":null,"updatedAt":"2025-12-01T10:00:00Z")";

// tail lets a case add keys between notesMore and the keys every screen ends with.
std::string reply(const std::string& rows, std::string_view tail = "") {
  return compact(R"({"notes":[)" + rows + R"(],"notesMore":0)" + std::string(tail) +
                 R"(,"screen":"notes","fetchedAt":"2025-12-12T08:45:00+01:00"})");
}

// Ticket 101's note has the same time as the free notes and is listed after them.
TEST(NotesScreen, NewestFirstFreeNotesFirstOnATie) {
  ToolWorld world("read_tools");
  write_notes(world);
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"notes","who":"all"}})"),
            reply(kA + R"(,"text":"Druga"},)" + kB + R"(,"text":"Wolna #12"},)" + k101 + R"(,"text":"Oddzwonić"},)" +
                  k123 + R"(,"text":"Sprawdzić"},)" + k12 + R"(,"text":"Dzwonić rano"})"));
}

// The query is trimmed. "#12" then matches tickets whose id begins with 12, so 12 and 123 but not
// 101, and also the free note whose text contains "#12".
TEST(NotesScreen, AHashQueryFindsTicketsWhoseIdBeginsWithIt) {
  ToolWorld world("read_tools");
  write_notes(world);
  EXPECT_EQ(
      world.call("on_screen", R"({"view":{"kind":"notes","who":"all","query":"  #12 "}})"),
      reply(kB + R"(,"text":"Wolna #12"},)" + k123 + R"(,"text":"Sprawdzić"},)" + k12 + R"(,"text":"Dzwonić rano"})"));
}

// With the texts withheld, free note "b" no longer matches "#12", and the reply adds a hidden key.
TEST(NotesScreen, MetadataWithholdsTheTextsAndSaysSo) {
  ToolWorld world("read_tools");
  write_notes(world);
  world.data.write("agents.json", R"({"level":"metadata"})");
  EXPECT_EQ(world.call("on_screen", R"({"view":{"kind":"notes","who":"all","query":"#12"}})"),
            reply(k123 + "}," + k12 + "}", R"(,"hidden":"Hidden by the user's privacy setting.")"));
}

// The ids of the rows a notes view lists.
std::vector<std::uint64_t> listed(ToolWorld& world, std::string_view view) {
  const std::string text = world.call("on_screen", std::string(R"({"view":)") + std::string(view) + "}");
  auto value = json::parse(text);
  std::vector<std::uint64_t> ids;
  if (!value) {
    ADD_FAILURE() << text;
    return ids;
  }
  for (const json::Value& row : *value->find("notes")->as_array()) {
    const json::Value* id = row.find("issueId");
    // A free note has a null issueId, so it is listed as 0.
    ids.push_back(id->as_uint() ? *id->as_uint() : 0);  // 0: a free note
  }
  return ids;
}

TEST(NotesScreen, WhoNarrowsAndFallsBackToAll) {
  ToolWorld world("read_tools");
  write_notes(world);
  // Replaces the ticket notes only; the two free notes from write_notes stay.
  world.data.write("notes.json", R"({
    "12": {"text": "a", "updatedAt": "2025-12-01T10:00:00Z"},
    "101": {"text": "b", "updatedAt": "2025-12-05T10:00:00Z"},
    "107": {"text": "c", "updatedAt": "2025-12-04T10:00:00Z"}
  })");
  struct Case {
    std::string_view view;
    std::vector<std::uint64_t> ids;
  };
  const Case cases[] = {
      {R"({"kind":"notes","who":"all"})", {0, 0, 101, 107, 12}},
      {R"({"kind":"notes","who":"free"})", {0, 0}},
      {R"({"kind":"notes","who":"other"})", {12}},
      {R"({"kind":"notes","who":"Person-1"})", {107}},
      {R"({"kind":"notes","who":1})", {101}},
      // Ewa (Person-2) has no note: every note.
      {R"({"kind":"notes","who":"Person-2"})", {0, 0, 101, 107, 12}},
      {R"({"kind":"notes","who":"free","query":"nothing like it"})", {}},
      {R"({"kind":"notes","who":"free","query":"DRUGA"})", {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(world, c.view), c.ids) << c.view;
}

// At metadata the query sees only what a row shows: the masked subject and
// "#<id>", never the withheld text or a name the subject hides.
TEST(NotesScreen, AtMetadataTheQueryCannotProbeWithheldTexts) {
  struct Case {
    std::string_view level, query;
    std::vector<std::uint64_t> ids;
  };
  // Ticket 105's note matches none of these queries, so it never appears. 102 is found by its text
  // or by the name in its subject only at noPeople or full. At metadata it is found only by its id
  // or by the masked "person-1 prosi".
  const Case cases[] = {
      {"metadata", "sekretny", {}},     {"noPeople", "sekretny", {102}},       {"metadata", "zieliński", {}},
      {"noPeople", "zieliński", {102}}, {"metadata", "person-1 prosi", {102}}, {"metadata", "#102", {102}},
      {"metadata", "eksport", {102}},   {"full", "zieliński", {102}},
  };
  for (const auto& c : cases) {
    // A fresh world per case, as each case writes its own level to agents.json.
    ToolWorld world("read_tools");
    world.data.write("notes.json", R"({"102":{"text":"sekretny plan","updatedAt":"2025-12-01T10:00:00Z"},)"
                                   R"("105":{"text":"inny","updatedAt":"2025-12-01T10:00:00Z"}})");
    world.data.write("agents.json", std::string(R"({"level":")") + std::string(c.level) + R"("})");
    EXPECT_EQ(listed(world, std::string(R"({"kind":"notes","who":"all","query":")") + std::string(c.query) + R"("})"),
              c.ids)
        << c.level << " " << c.query;
  }
}

}  // namespace
