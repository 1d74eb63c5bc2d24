/*
 * Drives the my_notes tool end to end inside a ToolWorld and compares its compact JSON reply. The
 * MyNotes fixture writes a server instance, a one-person team, a cache and four free notes. Each
 * test then picks a privacy level by rewriting agents.json before calling the tool. The cases
 * check newest-change-first order and masking at every level, that secrets written in prose never
 * reach the reply, and that missing or unreadable files give an empty list rather than an error.
 */
#include "mcp/tools/my_notes.h"

#include <gtest/gtest.h>

#include <string>

#include "json/value.h"
#include "json/writer.h"
#include "support/process.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

// B and C changed on 1 May (B first, by its key), A on 30 April, D never;
// C's text names a teammate and a phone number.
constexpr std::string_view kNotes = R"({
  "d": {"text": "", "createdAt": "2025-04-01T08:00:00Z", "updatedAt": ""},
  "c": {"text": "Call Anna Nowak, tel. 600700800", "createdAt": "2025-04-01T08:00:00Z", "updatedAt": "2025-05-01T09:00:00Z"},
  "a": {"text": "Plan the release", "createdAt": "2025-04-01T08:00:00Z", "updatedAt": "2025-04-30T17:00:00Z"},
  "b": {"text": "Retro: fewer meetings", "createdAt": "2025-04-01T08:00:00Z", "updatedAt": "2025-05-01T09:00:00Z"}
})";

class MyNotes : public ::testing::Test {
 protected:
  MyNotes() {
    world.shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    // The team member's name is the one written in note c; at the noPeople level the expected
    // reply shows it as Person-1.
    world.data.write("team.json", R"({"people":[{"id":3,"name":"Anna Nowak","login":"anowak","roles":[]}]})");
    // The reply's fetchedAt is taken from this cache; once cache.json is removed the reply reports
    // null instead.
    world.data.write("cache.json",
                     R"({"issues":{},"fetchedAt":"2025-05-02T08:00:00Z","baseUrl":"https://tracker.example.com"})");
    world.data.write("free-notes.json", std::string(kNotes));
  }
  // The level name is pasted into the JSON unescaped, so it must not contain quotes or
  // backslashes.
  void level(std::string_view name) {
    world.data.write("agents.json", R"({"level":")" + std::string(name) + "\"}");
  }
  ToolWorld world;
};

TEST_F(MyNotes, NewestChangeFirstAtEachLevel) {
  struct Case {
    const char* level;
    std::string reply;
  };
  // Order follows updatedAt, newest first. b and c share 1 May and b leads by its key, a follows
  // on 30 April, and d's empty text comes last. At metadata every note is withheld, but fetchedAt
  // stays and a hidden message is added.
  const Case cases[] = {
      {"full", R"({"fetchedAt":"2025-05-02T08:00:00Z","notes":[
         {"text":"Retro: fewer meetings","updatedAt":"2025-05-01T09:00:00Z"},
         {"text":"Call Anna Nowak, tel. [phone 1]","updatedAt":"2025-05-01T09:00:00Z"},
         {"text":"Plan the release","updatedAt":"2025-04-30T17:00:00Z"},
         {"text":"","updatedAt":""}]})"},
      {"noPeople", R"({"fetchedAt":"2025-05-02T08:00:00Z","notes":[
         {"text":"Retro: fewer meetings","updatedAt":"2025-05-01T09:00:00Z"},
         {"text":"Call Person-1, tel. [phone 1]","updatedAt":"2025-05-01T09:00:00Z"},
         {"text":"Plan the release","updatedAt":"2025-04-30T17:00:00Z"},
         {"text":"","updatedAt":""}]})"},
      {"metadata",
       R"({"fetchedAt":"2025-05-02T08:00:00Z","notes":[],"hidden":"Hidden by the user's privacy setting."})"},
  };
  for (const Case& c : cases) {
    level(c.level);
    // Streaming the level names the failing case.
    EXPECT_EQ(world.call("my_notes"), compact(c.reply)) << c.level;
  }
}

// Credentials and personal numbers written in prose
// (tests/fixtures/secrets/prose_forms.txt) in a free note.
TEST_F(MyNotes, CredentialsWrittenInProseStayHome) {
  // The note is built through json::Object and the writer, so the fixture's quotes and line breaks
  // are escaped by the writer rather than by hand.
  json::Object note;
  note.push_back("text", testing_support::fixture("secrets/prose_forms.txt"));
  note.push_back("createdAt", "2025-04-01T08:00:00Z");
  note.push_back("updatedAt", "2025-05-01T09:00:00Z");
  json::Object notes;
  notes.push_back("e", std::move(note));
  world.data.write("free-notes.json", json::write_compact(json::Value(std::move(notes))));
  // Every planted value must be absent from the whole reply at each level checked below.
  const char* const planted[] = {
      "48151623",   "27182818",    "Dk7pLogin9", "My5qlPass",     "My5ql Quoted",  "Ssh9Pass",
      "XmlPa55word", "AddKeyPa55", "PropPa55",   "gho16C7e42F",   "amFuOlphcTEyd", "wJalrXUtnFEMI",
      "Eby8vdM02xNO", "171 05 67", "600700800",  "514 401 24 45",
  };
  // Each kept text must appear verbatim. The reply is JSON, so quotes from the note appear as
  // backslash-quote, which is why these strings carry escaped backslashes. The last entry is
  // similar-looking prose that must stay as written.
  const char* const kept[] = {
      "PIN: [secret], kod PIN do karty: [secret]; PIN changed yesterday.",
      "docker login -u jan -p [password] registry.example.com",
      "<password>[password]</password>",
      "<add key=\\\"DbPassword\\\" value=\\\"[password]\\\"/>",
      "Bearer [secret: bearer token]\\\" and Basic [credentials]",
      "klucze: [secret: AWS key] [secret]",
      "AccountKey=[secret];EndpointSuffix",
      "Biuro: [phone 1], Telefon do klienta: [phone 2], NIP: [nip 1]",
      "Basic setup done; the bearer of bad news; Token: 12345678",
  };
  // metadata is left out because it withholds every note, as the first test shows.
  for (const char* name : {"full", "noPeople"}) {
    level(name);
    const std::string reply = world.call("my_notes");
    for (const char* value : planted) EXPECT_EQ(reply.find(value), std::string::npos) << name << ": " << value;
    for (const char* text : kept) EXPECT_NE(reply.find(text), std::string::npos) << name << ": " << text << " in " << reply;
  }
}

// With both files gone there is no fetchedAt to report and no notes.
TEST_F(MyNotes, WithoutNotesOrCache) {
  std::filesystem::remove(world.data.path() / "free-notes.json");
  std::filesystem::remove(world.data.path() / "cache.json");
  EXPECT_EQ(world.call("my_notes"), R"({"fetchedAt":null,"notes":[]})");
  // A notes file that is not JSON is treated like a missing one, not reported as an error.
  world.data.write("free-notes.json", "[not notes");
  EXPECT_EQ(world.call("my_notes"), R"({"fetchedAt":null,"notes":[]})");
  // The tool takes no arguments, so any field is refused with a -32602 invalid-params error.
  EXPECT_EQ(world.call("my_notes", R"({"all":true})"), "-32602: Invalid params: unknown field `all`, there are no fields");
}

}  // namespace
