#include "mcp/tools/ticket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "support/process.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::ToolWorld;

const platform::Instant kTicketNow =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + std::chrono::hours{9};

// The world of every call: the fixture's folders, a fixed clock and zone,
// and a sleep that takes no time (none is expected of a cached ticket).
struct TicketWorld {
  ToolWorld world{"ticket_tool"};
  platform::ScopedClock clock{kTicketNow};
  platform::ScopedZone zone{"Europe/Warsaw"};
  platform::ScopedSleeper sleeper;

  std::string call(std::uint64_t id) { return world.call("ticket", R"({"id":)" + std::to_string(id) + "}"); }
  // The cache given, masked at `level`.
  void serve(const json::Value& cache, std::string_view level) {
    world.data.write("cache.json", json::write_compact(cache));
    world.data.write("agents.json", R"({"level":")" + std::string(level) + R"("})");
  }
};

// The fixture's #4242 (tests/fixtures/ticket_tool): Piotr Zieliński (2)
// wrote it for the user Anna Nowak (1); Ewa Kowalczyk (3) and the build bot
// Jenkins (9, no member of the project) commented; the user's own comment
// names Ewa in the instrumental; a phone number stands in the subject, the
// description, a file name and the user's note; one reminder and one
// pending proposal are on it. Its reply at noPeople, written by hand.
std::string masked_reply() { return testing_support::fixture("ticket_tool/ticket_reply.json"); }

TEST(TicketTool, WholeReplyAtNoPeople) {
  TicketWorld w;
  EXPECT_EQ(w.call(4242), compact(masked_reply()));
  EXPECT_TRUE(w.sleeper.sleeps().empty());
  // The team in its order, then the others by id; never the user.
  EXPECT_EQ(compact(w.world.data.read("pseudonyms.json")), compact(R"({"next":4,"ids":{"2":1,"3":2,"9":3}})"));
}

// Masking off: people by their names; secrets are masked all the same. The
// proposal's texts stay in the assistant's own wording.
TEST(TicketTool, WholeReplyAtFull) {
  TicketWorld w;
  w.world.data.write("agents.json", R"({"level":"full"})");
  EXPECT_EQ(w.call(4242), compact(testing_support::fixture("ticket_tool/ticket_reply_full.json")));
  EXPECT_FALSE(std::filesystem::exists(w.world.data.path() / "pseudonyms.json"));
}

TEST(TicketTool, MetadataKeepsTheFreeTextsHome) {
  TicketWorld w;
  w.world.data.write("agents.json", R"({"level":"metadata"})");
  const std::string reply = w.call(4242);
  EXPECT_EQ(reply, compact(R"({
    "ticket": {
      "id": 4242, "subject": "Logowanie nie działa, tel. [phone 1]", "project": "Portal klienta", "projectId": 10,
      "tracker": "Błąd", "status": "W realizacji", "priority": "Wysoki", "assignee": "the user", "author": "Person-1",
      "updatedOn": "2026-03-01T15:00:00Z", "dueDate": "2026-03-06", "url": "https://tracker.example.com/issues/4242",
      "doneForAssignee": false, "bounce": null, "parentId": 4200, "estimatedHours": 6.0
    },
    "proposals": )" + testing_support::fixture("ticket_tool/proposals_metadata.json") + R"(,
    "reminders": [{"at": "2026-03-03T09:00"}],
    "myHours": 1.5,
    "myLastEntry": null,
    "sinceLines": [],
    "statusLife": null,
    "children": [{"id": 4243, "subject": "Poprawić wygasanie sesji"}],
    "fetchedAt": "2026-03-02T07:45:00+01:00",
    "projectId": 10,
    "parentId": 4200,
    "authorOnTeam": true,
    "estimatedHours": 6.0,
    "hidden": "Hidden by the user's privacy setting."})"));
}

// What the assistant must never see, planted in the description, a comment
// and the subject of one ticket.
const char* const kPlanted[] = {
    "Zaq12wsx!", "600700800", "601 701 801", "44051401359", "526-000-12-98", "PL61 1090 1014",
    "4111 1111 1111 1111", "eyJhbGciOiJIUzI1NiJ9", "Tr0ub4dor", "hunter2", "xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
    "s3cr3tT0kenValue42",
};
const char* const kNames[] = {"Piotr", "Zieliński", "Zielińsk", "Ewa", "Ewą", "Kowalczyk", "pzielinski",
                              "ekowalczyk", "Anna Nowak", "@anna", "Jenkins"};

TEST(TicketTool, NothingPlantedLeavesAtAnyLevel) {
  const std::string secrets = testing_support::fixture("secrets/ticket.txt");
  std::string html;
  for (const std::string& line : testing_support::lines_of(secrets)) html += "<p>" + line + "</p>";
  html += "<p>Reset: https://tracker.example.com/reset?token=s3cr3tT0kenValue42</p>";
  html += "<p>Piotr Zieliński (@pzielinski) i Ewa Kowalczyk (@ekowalczyk) pytali Piotra i Ewę; @anna odpowie.</p>";
  json::Value cache = json::parse(testing_support::fixture("ticket_tool/data/cache.json")).value();
  json::Object& ticket = *cache.as_object()->find("issues")->as_object()->find("4242")->as_object();
  ticket.set("description", html);
  json::Array& journals = *ticket.find("journals")->as_array();
  journals[0].as_object()->set("notes", html);
  journals[3].as_object()->set("notes", html);  // the user's own, with its Markdown

  for (const char* level : {"full", "noPeople", "metadata"}) {
    TicketWorld w;
    w.serve(cache, level);
    const std::string reply = w.call(4242);
    ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    for (const char* value : kPlanted) EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << value;
    if (std::string_view(level) != "full") {
      for (const char* name : kNames) EXPECT_EQ(reply.find(name), std::string::npos) << level << ": " << name;
    }
    // The subject's phone is the description's: one number for one value.
    const json::Value value = json::parse(reply).value();
    EXPECT_EQ(*value.find("ticket")->find("subject"), json::Value("Logowanie nie działa, tel. [phone 1]")) << level;
    if (std::string_view(level) != "metadata") {
      const std::string description = *value.find("descriptionHtml")->as_string();
      EXPECT_NE(description.find("tel. [phone 1] lub [phone 2]"), std::string::npos) << level << ": " << description;
    }
  }
}

// A reference to one of the ticket's files is matched after the masking,
// by the name the reply's list of files shows: an image whose name holds
// a person or a number is still linked, and another file is its name.
TEST(TicketTool, AReferenceFindsItsFileByTheNameTheReplyShows) {
  json::Value cache = json::parse(testing_support::fixture("ticket_tool/data/cache.json")).value();
  json::Object& ticket = *cache.as_object()->find("issues")->as_object()->find("4242")->as_object();
  ticket.set("description", R"(<p>attachment:"Zrzut Ewy Kowalczyk.png", attachment:"kontakt tel. 600700800.txt"</p>)");
  (*ticket.find("attachments")->as_array())[0].as_object()->set("filename", "Zrzut Ewy Kowalczyk.png");
  struct Case {
    const char* level;
    std::string_view description;
    std::string_view image;
  };
  const Case cases[] = {
      {"noPeople", R"(<p><img data-att="81" alt="Zrzut Person-2.png">, kontakt tel. [phone 1].txt</p>)",
       "Zrzut Person-2.png"},
      {"full", R"(<p><img data-att="81" alt="Zrzut Ewy Kowalczyk.png">, kontakt tel. [phone 1].txt</p>)",
       "Zrzut Ewy Kowalczyk.png"},
  };
  for (const Case& c : cases) {
    TicketWorld w;
    w.serve(cache, c.level);
    const json::Value reply = json::parse(w.call(4242)).value();
    EXPECT_EQ(*reply.find("descriptionHtml")->as_string(), c.description) << c.level;
    const json::Array& files = *reply.find("attachments")->as_array();
    EXPECT_EQ(*files[0].find("filename")->as_string(), c.image) << c.level;
    EXPECT_EQ(*files[1].find("filename")->as_string(), "kontakt tel. [phone 1].txt") << c.level;
  }
}

// The fixture's cache with #4242's description and the notes of the user's
// own comment set to `html`, and that comment's source when one is given.
json::Value cache_with_texts(const std::string& html, const std::string* source) {
  json::Value cache = json::parse(testing_support::fixture("ticket_tool/data/cache.json")).value();
  json::Object& ticket = *cache.as_object()->find("issues")->as_object()->find("4242")->as_object();
  ticket.set("description", html);
  json::Object& own = *(*ticket.find("journals")->as_array())[3].as_object();
  own.set("notes", html);
  if (source != nullptr) own.set("source", *source);
  return cache;
}

json::Array& journals_4242(json::Value& cache) {
  return *cache.as_object()->find("issues")->as_object()->find("4242")->as_object()->find("journals")->as_array();
}

// Credentials pasted as tables: a key and its value in two cells, and a
// value under a "Password" column header. The user's own comment shows them
// in its HTML and in its Markdown, converted from the HTML or as the
// editor wrote it.
TEST(TicketTool, ATableOfCredentialsLeavesAtNoLevel) {
  const std::string html =
      "<table><tr><td>Hasło:</td><td>Zaq12wsx!</td></tr></table>"
      "<table><tr><th>Login</th><th>Password</th></tr><tr><td>admin</td><td>Tr0ub4dor</td></tr></table>"
      "<table><tr><th>Środowisko</th><th>Wersja</th></tr><tr><td>prod</td><td>2.4.1</td></tr></table>";
  const std::string source =
      "|Hasło:|Zaq12wsx!|\n\n| Login | Password |\n|---|---|\n| admin | Tr0ub4dor |\n\n"
      "Środowisko | Wersja\n--- | ---\nprod | 2.4.1";
  for (const bool written : {false, true}) {
    const json::Value cache = cache_with_texts(html, written ? &source : nullptr);
    for (const char* level : {"full", "noPeople"}) {
      TicketWorld w;
      w.serve(cache, level);
      const std::string reply = w.call(4242);
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
      for (const char* value : {"Zaq12wsx!", "Tr0ub4dor"}) EXPECT_EQ(reply.find(value), std::string::npos) << level;

      const json::Value value = json::parse(reply).value();
      const std::string masked_html =
          "<table><tbody><tr><td>Hasło:</td><td>[password]</td></tr></tbody></table>"
          "<table><tbody><tr><th>Login</th><th>Password</th></tr><tr><td>admin</td><td>[password]</td></tr></tbody></table>"
          "<table><tbody><tr><th>Środowisko</th><th>Wersja</th></tr><tr><td>prod</td><td>2.4.1</td></tr></tbody></table>";
      EXPECT_EQ(*value.find("descriptionHtml"), json::Value(masked_html)) << level;
      const json::Value* comment = nullptr;
      for (const json::Value& c : *value.find("comments")->as_array())
        if (*c.find("id") == json::Value(703)) comment = &c;
      ASSERT_NE(comment, nullptr) << level;
      EXPECT_EQ(*comment->find("html"), json::Value(masked_html)) << level;
      const std::string expected_markdown =
          written ? "|Hasło:|[password]|\n\n| Login | Password |\n|---|---|\n| admin | [password] |\n\n"
                    "Środowisko | Wersja\n--- | ---\nprod | 2.4.1"
                  : "| Hasło: | [password] |\n| --- | --- |\n\n| Login | Password |\n| --- | --- |\n"
                    "| admin | [password] |\n\n| Środowisko | Wersja |\n| --- | --- |\n| prod | 2.4.1 |";
      EXPECT_EQ(*comment->find("markdown"), json::Value(expected_markdown)) << level;
    }
  }
}

// Credential tables as the ticket server renders them (a cell on a line
// of its own, Textile's tabs), as spreadsheets paste them, with row
// headers, header words as teams write them, and as text: in the
// description, another person's comment, and the user's own comment with
// its source in Textile and in Markdown. Read through `ticket` and through
// the excerpts of `person`, at both levels that show texts.
TEST(TicketTool, CredentialTablesAsTeamsWriteThemLeaveAtNoLevel) {
  const std::string html =
      "<table>\n<tr>\n<td>Hasło:</td>\n<td>Qv1-line</td>\n</tr>\n</table>\n"
      "<table>\n\t\t<tr>\n\t\t\t<th>Login</th>\n\t\t\t<th>Hasło do VPN</th>\n\t\t\t<th>Środowisko</th>\n\t\t</tr>\n"
      "\t\t<tr>\n\t\t\t<td>admin</td>\n\t\t\t<td>Qv2-tabs</td>\n\t\t\t<td>prod</td>\n\t\t</tr>\n\t</table>\n"
      "<table><tr><td>Login</td><td>API token</td></tr><tr><td>ci</td><td>Qv3-first</td></tr></table>\n"
      "<table><tr><th>Klucz API</th><td>Qv4-row</td><td>Qv5-row</td></tr></table>\n"
      "<pre> login | password\n-------+----------\n jan   | Qv6-psql\n(1 row)</pre>\n"
      "<table><tr><td>Numer</td><td>600 700 800</td></tr></table>";
  const char* const values[] = {"Qv1-line", "Qv2-tabs", "Qv3-first", "Qv4-row", "Qv5-row", "Qv6-psql",
                                "Qv7-textile", "Qv8-markdown", "600 700 800"};
  const std::string textile = "|_. Login |_. Hasło |\n| jan | Qv7-textile |\n\n|Token|Qv8-markdown|";
  const std::string markdown = "> | Login | Hasło | Środowisko |\n> |---|---|---|\n> | jan | Qv7-textile | prod |\n\n"
                               "```\nlogin,token\njan,Qv8-markdown\n```";
  for (const std::string* source : {&textile, &markdown}) {
    json::Value cache = cache_with_texts(html, source);
    json::Array& journals = journals_4242(cache);
    journals[0].as_object()->set("notes", html);  // Ewa's
    // The build bot's, no teammate: `person` quotes it in a short excerpt.
    journals[1].as_object()->set("notes", "<table>\n<tr>\n<td>Numer</td>\n<td>600 700 800</td>\n</tr>\n</table>"
                                          "<table><tr><th>Klucz API</th><td>Qv4-row</td></tr></table>"
                                          "<pre> login | password\n-------+----------\n jan   | Qv6-psql</pre>");
    for (const char* level : {"full", "noPeople"}) {
      TicketWorld w;
      w.serve(cache, level);
      const std::string reply = w.call(4242);
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
      for (const char* value : values) EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << value;
      // The headers a reader needs, and what is no credential, stay.
      for (const char* kept : {"Środowisko", "Hasło do VPN", "admin", "prod"})
        EXPECT_NE(reply.find(kept), std::string::npos) << level << ": " << kept;
      const json::Value parsed = json::parse(reply).value();
      const std::string description = *parsed.find("descriptionHtml")->as_string();
      EXPECT_NE(description.find("<th>Środowisko</th>"), std::string::npos) << level << ": " << description;
      const json::Value* comment = nullptr;
      for (const json::Value& c : *parsed.find("comments")->as_array())
        if (*c.find("id") == json::Value(703)) comment = &c;
      ASSERT_NE(comment, nullptr) << level;
      EXPECT_NE(comment->find("markdown")->as_string()->find("[password]"), std::string::npos) << level;

      std::string bot;
      for (const json::Value& c : *parsed.find("comments")->as_array())
        if (*c.find("id") == json::Value(702)) bot = json::write_compact(*c.find("author"));
      const std::string card =
          w.world.call("person", std::string(level) == "full" ? R"({"personId":9})" : R"({"personId":)" + bot + "}");
      ASSERT_TRUE(card.starts_with("{")) << level << ": " << card;
      for (const char* value : values) EXPECT_EQ(card.find(value), std::string::npos) << level << ": " << value;
      EXPECT_NE(card.find("Numer [phone 1]"), std::string::npos) << level << ": " << card;
      EXPECT_NE(card.find("jan | [password]"), std::string::npos) << level << ": " << card;
      EXPECT_NE(card.find("Klucz API [secret]"), std::string::npos) << level << ": " << card;
    }
  }
}

// Tables as editors and the Markdown writer leave them: rows in paragraphs
// or parted by "<br>", in a list item, a header that is a link or holds a
// character reference, rows spanned from above, "<th>" values, a nested
// table, the short header words; beside a report whose "Pass/Fail" column
// stays. In the description, another person's comment and the user's own,
// as HTML, its Markdown and the source the editor wrote.
const char* const kTableFormsHtml =
    "<p>| Login | Hasło |</p>\n<p>|---|---|</p>\n<p>| jan | Ve1-para |</p>\n"
    "<p>Dostępy:<br>| Login | Token |<br>|---|---|<br>| jan | Ve2-br |</p>\n"
    "<ul><li><table><tr><th>Login</th><th>Hasło</th></tr><tr><td>jan</td><td>Ve3-list</td></tr></table></li></ul>\n"
    "<table><tr><th>Login</th><th><a href=\"https://wiki.example.com/x\">Has&#322;o</a></th></tr>"
    "<tr><td>jan</td><td>Ve4-head</td></tr></table>\n"
    "<table><tr><th>Host</th><th>Login</th><th>Hasło</th></tr><tr><td rowspan=\"2\">db1</td><td>jan</td>"
    "<td>Ve5-one</td></tr><tr><td>ola</td><td>Ve5-two</td></tr></table>\n"
    "<table><tr><th>Login</th><th>Pass</th></tr><tr><th>jan</th><th>Ve6-th</th></tr></table>\n"
    "<table><tr><th>Login</th><th>Bearer</th></tr><tr><td>jan</td><td><table><tr><td>Ve7-nested</td></tr></table>"
    "</td></tr></table>\n"
    "<table><tr><th>Test</th><th>Pass rate</th><th>Pass/Fail</th></tr><tr><td>t1</td><td>97%</td><td>PASS</td></tr>"
    "</table>";
const char* const kTableFormsValues[] = {"Ve1-para", "Ve2-br",     "Ve3-list", "Ve4-head", "Ve5-one",
                                         "Ve5-two",  "Ve6-th",     "Ve7-nested", "Ve8-source", "Ve9-source"};

TEST(TicketTool, TableFormsOfEditorsAndListsLeaveAtNoLevel) {
  const std::string source =
      "| Login | Hasło |\n|---|---|\n| jan | Ve1-para |\n\n- | Login | Token |\n  | --- | --- |\n  | jan | Ve8-source |\n\n"
      "1. - | Login | [Hasło](https://wiki.example.com/x) |\n     | --- | --- |\n     | jan | Ve9-source |\n\n"
      "| Test | Pass/Fail |\n|---|---|\n| t1 | PASS |";
  for (const bool written : {false, true}) {
    json::Value cache = cache_with_texts(kTableFormsHtml, written ? &source : nullptr);
    journals_4242(cache)[0].as_object()->set("notes", kTableFormsHtml);  // Ewa's
    for (const char* level : {"full", "noPeople"}) {
      TicketWorld w;
      w.serve(cache, level);
      const std::string reply = w.call(4242);
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
      for (const char* value : kTableFormsValues)
        EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << value << "\n" << reply;
      for (const char* kept : {"Pass/Fail", "PASS", "97%", "ola", "db1"})
        EXPECT_NE(reply.find(kept), std::string::npos) << level << ": " << kept;
      const json::Value parsed = json::parse(reply).value();
      const json::Value* comment = nullptr;
      for (const json::Value& c : *parsed.find("comments")->as_array())
        if (*c.find("id") == json::Value(703)) comment = &c;
      ASSERT_NE(comment, nullptr) << level;
      const std::string markdown = *comment->find("markdown")->as_string();
      // The labels as the rules write them, the rule lines as typed.
      EXPECT_NE(markdown.find("| jan | [password] |"), std::string::npos) << level << ": " << markdown;
      EXPECT_NE(markdown.find(written ? "| jan | [secret] |" : "|---|---|"), std::string::npos) << level << ": " << markdown;
      EXPECT_EQ(markdown.find("\\["), std::string::npos) << level << ": " << markdown;
    }
  }
}

// Credentials and personal numbers written in prose rather than tables
// (tests/fixtures/secrets/prose_forms.txt): in the description, as HTML
// with the XML in a code block; in the user's own comment, as the HTML and
// as the Markdown source with the XML fenced; in the user's note, as typed.
const char* const kProsePlanted[] = {
    "48151623", "27182818",     "Dk7pLogin9", "My5qlPass",     "My5ql Quoted", "Ssh9Pass",     "XmlPa55word",
    "AddKeyPa55", "PropPa55",   "gho16C7e42F", "amFuOlphcTEyd", "wJalrXUtnFEMI", "Eby8vdM02xNO", "171 05 67",
    "600700800", "514 401 24 45",
};
const char* const kProseKept[] = {
    "PIN changed yesterday", "mkdir -p /var/www/app", "Basic setup done", "the bearer of bad news",
    "Token: 12345678",       "wersja 2.4.1",
};

std::string escaped_html(std::string_view line) {
  std::string out;
  for (char c : line) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

TEST(TicketTool, CredentialsWrittenInProseLeaveAtNoLevel) {
  const std::vector<std::string> lines = testing_support::lines_of(testing_support::fixture("secrets/prose_forms.txt"));
  std::string html;
  std::string source;
  bool in_xml = false;
  for (const std::string& line : lines) {
    const bool xml = line.starts_with("<");
    if (xml != in_xml) {
      html += xml ? "<pre><code class=\"language-xml\">" : "</code></pre>";
      source += xml ? "```xml\n" : "```\n\n";
      in_xml = xml;
    }
    html += xml ? escaped_html(line) + "\n" : "<p>" + escaped_html(line) + "</p>";
    source += line + (xml ? "\n" : "\n\n");
  }
  std::string note;
  for (const std::string& line : lines) note += line + "\n";
  json::Value cache = json::parse(testing_support::fixture("ticket_tool/data/cache.json")).value();
  json::Object& ticket = *cache.as_object()->find("issues")->as_object()->find("4242")->as_object();
  ticket.set("description", html);
  json::Object& own = *(*ticket.find("journals")->as_array())[3].as_object();
  own.set("notes", html);
  own.set("source", source);
  json::Object notes;
  json::Object entry;
  entry.push_back("text", note);
  entry.push_back("updatedAt", "2026-03-01T16:00:00Z");
  notes.push_back("4242", std::move(entry));

  for (const char* level : {"full", "noPeople"}) {
    TicketWorld w;
    w.serve(cache, level);
    w.world.data.write("notes.json", json::write_compact(json::Value(json::Object(notes))));
    const std::string reply = w.call(4242);
    ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    for (const char* value : kProsePlanted) EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << value;

    const json::Value value = json::parse(reply).value();
    const json::Value* comment = nullptr;
    for (const json::Value& c : *value.find("comments")->as_array())
      if (*c.find("id") == json::Value(703)) comment = &c;
    ASSERT_NE(comment, nullptr) << level;
    const std::string texts[] = {*value.find("descriptionHtml")->as_string(), *comment->find("html")->as_string(),
                                 *comment->find("markdown")->as_string(), *value.find("note")->as_string()};
    for (const std::string& text : texts) {
      for (const char* kept : kProseKept) EXPECT_NE(text.find(kept), std::string::npos) << level << ": " << kept << " in " << text;
      // The subject's number, written there as nine digits after "tel.".
      EXPECT_NE(text.find("Telefon do klienta: [phone 1]"), std::string::npos) << level << ": " << text;
      EXPECT_NE(text.find("NIP: [nip 1]"), std::string::npos) << level << ": " << text;
    }
    const std::string& description = texts[0];
    EXPECT_NE(description.find("&lt;password&gt;[password]&lt;/password&gt;"), std::string::npos) << description;
    EXPECT_NE(description.find(R"(&lt;add key="DbPassword" value="[password]"/&gt;)"), std::string::npos) << description;
    EXPECT_NE(texts[2].find(R"(<property name="db.password">[password]</property>)"), std::string::npos) << texts[2];
    EXPECT_NE(texts[3].find("kod PIN do karty: [secret]"), std::string::npos) << texts[3];
  }
}

// Credentials written outside tables, in the description, in the user's own
// comment with its Markdown source, and in the ticket's note, whose
// no-break spaces read as blanks.
TEST(TicketTool, LooseCredentialsLeaveAtNoLevel) {
  const std::string html =
      "<p>hasło to Zaq12wsx9</p>\n<p><strong>Hasło:</strong></p>\n<p>Tr0ub4dor3</p>\n"
      "<ul>\n<li>login: jan / Qwe45rty6</li>\n<li>Token API = abc123xyz</li>\n</ul>\n"
      "<p>Hasło do sejfu: <a href=\"https://vault.example.com/item/123\">K3yV4ult9</a></p>\n"
      "<p>password reset done</p>";
  const std::string source =
      "hasło to Zaq12wsx9\n\n**Hasło:**\n\nTr0ub4dor3\n\n- login: jan / Qwe45rty6\n- Token API = abc123xyz\n\n"
      "Hasło do sejfu: [K3yV4ult9](https://vault.example.com/item/123)\n\npassword reset done";
  json::Value cache = json::parse(testing_support::fixture("ticket_tool/data/cache.json")).value();
  json::Object& ticket = *cache.as_object()->find("issues")->as_object()->find("4242")->as_object();
  ticket.set("description", html);
  json::Object& own = *(*ticket.find("journals")->as_array())[3].as_object();
  own.set("notes", html);
  own.set("source", source);
  for (const char* level : {"full", "noPeople"}) {
    TicketWorld w;
    w.serve(cache, level);
    w.world.data.write("notes.json", "{\"4242\": {\"text\": \"Hasło\u00A0: N0teP4ss9, tel. +48\u00A0601\u00A0701\u00A0801\", "
                                     "\"updatedAt\": \"2026-03-01T16:00:00Z\"}}");
    const std::string reply = w.call(4242);
    ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    for (const char* value : {"Zaq12wsx9", "Tr0ub4dor3", "Qwe45rty6", "abc123xyz", "K3yV4ult9", "N0teP4ss9", "601"})
      EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << value;

    const json::Value value = json::parse(reply).value();
    const std::string description = *value.find("descriptionHtml")->as_string();
    for (const char* kept : {"hasło to [password]", "<p>[password]</p>", "login: jan / [password]",
                             "Token API = [secret]", "https://vault.example.com/item/123", "password reset done"})
      EXPECT_NE(description.find(kept), std::string::npos) << level << ": " << kept << "\n" << description;
    const json::Value* comment = nullptr;
    for (const json::Value& c : *value.find("comments")->as_array())
      if (*c.find("id") == json::Value(703)) comment = &c;
    ASSERT_NE(comment, nullptr) << level;
    const std::string markdown = *comment->find("markdown")->as_string();
    for (const char* kept : {"hasło to [password]", "**Hasło:**\n\n[password]", "login: jan / [password]",
                             "https://vault.example.com/item/123", "password reset done"})
      EXPECT_NE(markdown.find(kept), std::string::npos) << level << ": " << kept << "\n" << markdown;
    const std::string note = *value.find("note")->as_string();
    EXPECT_TRUE(note.starts_with("Hasło : [password], tel. [phone ")) << level << ": " << note;
  }
}

// Vendors' tokens as configuration files and code carry them, in a code
// block of the description (one ends the block) and in the ticket's note:
// each token leaves whole, and the placeholders beside them stay.
TEST(TicketTool, VendorTokensLeaveWholeAndPlaceholdersStay) {
  const std::string lines[] = {
      "<adafruitToken>",
      "    ydv4c3zupjepkiwlykz_g_1i0amdixt5",
      "</adafruitToken>",
      "telegramToken =",
      "  71259593:Awonhxx-i-ol_hvri2f87ehqiofluxgel8q",
      "\"user_auth\": \"am9obmRvZTpkMDY5NGIxYi1jMTcxLTQ4ODYt+TMyYS0wMmUwOWQ1/mIwNjc=\"",
      "GITHUB_TOKEN=ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
      "curl -u \"${_username}:${_password}\" https://x.example.com",
      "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",
  };
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  std::string escaped;
  for (char c : text) escaped += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : c == '"' ? std::string("&quot;") : std::string(1, c);
  json::Value cache = json::parse(testing_support::fixture("ticket_tool/data/cache.json")).value();
  json::Object& ticket = *cache.as_object()->find("issues")->as_object()->find("4242")->as_object();
  ticket.set("description", "<pre><code>" + escaped + "</code></pre>");
  json::Value note = json::Value(json::Object{});
  note.as_object()->set("text", text);
  note.as_object()->set("updatedAt", "2026-03-01T16:00:00Z");
  json::Value notes = json::Value(json::Object{});
  notes.as_object()->set("4242", note);
  for (const char* level : {"full", "noPeople"}) {
    TicketWorld w;
    w.serve(cache, level);
    w.world.data.write("notes.json", json::write_compact(notes));
    const std::string reply = w.call(4242);
    ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    for (const char* secret : {"ydv4c3zupjepkiwlykz", "Awonhxx-i-ol_hvri2f87", "am9obmRvZTpkMDY5NGIxYi1j",
                               "25ac4931f7893d4d69e8"})
      EXPECT_EQ(reply.find(secret), std::string::npos) << level << ": " << secret << "\n" << reply;
    const json::Value value = json::parse(reply).value();
    const std::string description = *value.find("descriptionHtml")->as_string();
    const std::string kept_note = *value.find("note")->as_string();
    for (const std::string& shown : {std::string("&lt;adafruitToken&gt;\n    [secret: adafruit-api-key]\n&lt;/adafruitToken&gt;"),
                                     std::string("ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
                                     std::string("${_username}:${_password}"),
                                     std::string("[secret: shopify-access-token]</code></pre>")})
      EXPECT_NE(description.find(shown), std::string::npos) << level << ": " << shown << "\n" << description;
    for (const std::string& shown : {std::string("<adafruitToken>\n    [secret: adafruit-api-key]\n</adafruitToken>"),
                                     std::string("telegramToken =\n  [secret: telegram-bot-api-token]"),
                                     std::string("ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
                                     std::string("${_username}:${_password}")})
      EXPECT_NE(kept_note.find(shown), std::string::npos) << level << ": " << shown << "\n" << kept_note;
  }
}

TEST(TicketTool, ATicketFetchedOnDemandAnswersItsOwnFetchTime) {
  TicketWorld w;
  json::Value cache = json::parse(testing_support::fixture("ticket_tool/data/cache.json")).value();
  json::Object& root = *cache.as_object();
  json::Value fetched = *root.find("issues")->find("4243");
  json::Object on_demand;
  on_demand.push_back("issue", std::move(fetched));
  on_demand.push_back("fetchedAt", "2026-03-02T09:58:00.250+01:00");
  on_demand.push_back("lastUsed", "2026-03-02T09:58:00+01:00");
  json::Object by_id;
  by_id.push_back("4243", std::move(on_demand));
  root.set("onDemand", std::move(by_id));
  root.find("issues")->as_object()->erase("4243");
  w.world.data.write("cache.json", json::write_compact(cache));
  const json::Value reply = json::parse(w.call(4243)).value();
  ASSERT_NE(reply.find("ticket"), nullptr) << json::write_compact(reply);
  EXPECT_EQ(*reply.find("fetchedAt"), json::Value("2026-03-02T08:58:00Z"));
  EXPECT_EQ(*reply.find("ticket")->find("id"), json::Value(std::uint64_t{4243}));
  EXPECT_TRUE(w.sleeper.sleeps().empty());
}

// #4243: the user wrote it but is no teammate in team.json; no parent, no
// estimate, no hours, no reminder, no proposal.
TEST(TicketTool, WhatATicketLacksIsNullOrEmpty) {
  TicketWorld w;
  w.world.data.write("team.json", R"({"people":[]})");
  const json::Value reply = json::parse(w.call(4243)).value();
  std::string got;
  for (const char* key : {"parentId", "authorOnTeam", "estimatedHours", "myHours", "note", "reminders", "proposals"})
    got += std::string(key) + "=" + json::write_compact(*reply.find(key)) + " ";
  EXPECT_EQ(got, "parentId=null authorOnTeam=true estimatedHours=null myHours=0.0 note=null reminders=[] proposals=[] ");
}

TEST(TicketTool, Refusals) {
  struct Case {
    const char* what;
    const char* file;  // in the shared folder
    const char* text;
    std::string reply;
  };
  const Case cases[] = {
      {"a broken reminders file", "reminders.json", "{",
       "error: The reminders file can't be read: EOF while parsing an object at line 1 column 1"},
      {"a broken proposals file", "proposals.json", R"({"next":1,"list":5})",
       "error: The proposals file can't be read: invalid type: integer `5`, expected a sequence at line 1 column 18"},
      {"a refused ticket", "fetch-results.json",
       R"({"answers":[{"id":999,"at":"2026-03-02T08:50:00Z","kind":"ticket","answer":"refused"}]})",
       "error: Ticket #999 doesn't exist in Easy8 or you have no access to it."},
  };
  for (const Case& c : cases) {
    TicketWorld w;
    w.world.shared.write(c.file, c.text);
    EXPECT_EQ(w.call(std::string_view(c.file) == "fetch-results.json" ? 999 : 4242), c.reply) << c.what;
  }
}

}  // namespace
