#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "support/cache_builder.h"
#include "support/tool_world.h"

namespace {

using testing_support::compact;
using testing_support::Journal;
using testing_support::Ticket;
using testing_support::ToolWorld;

// Monday 2026-03-02 09:00 UTC: last week is 2026-02-23 to 2026-03-02.
const platform::Instant kMovedNow =
    platform::Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} + std::chrono::hours{9};
constexpr std::uint64_t kAnn = 7, kBob = 8, kCyd = 9;
constexpr std::uint64_t kNew = 1, kDoing = 2, kResolved = 3, kClosed = 5;

Ticket team_ticket(std::uint64_t id, std::uint64_t holder, const std::string& name) {
  return Ticket(id).status(kDoing, "In progress").subject("Task " + std::to_string(id)).assigned(holder, name)
      .created("2026-02-02T09:00:00Z");
}

// A ticket of Ewa Nowak's whose subject, note and comment's source are the
// text, whose description and comment are its HTML, with a file of that
// name: the text in every place the tools read it.
void plant_everywhere(cache::LoadedData& loaded, json::Object& notes, std::uint64_t id, std::string_view text,
                      const std::string& html, std::string filename) {
  cache::Journal comment = Journal(id * 10).by(1, "Ewa Nowak").at("2026-03-02T08:30:00Z").notes(html);
  comment.source = std::string(text);
  cache::Issue ticket = team_ticket(id, 1, "Ewa Nowak").subject(std::string(text)).journal(std::move(comment));
  ticket.description = html;
  cache::Attachment file;
  file.id = id;
  file.filename = std::move(filename);
  file.created_on = "2026-03-02T08:30:00Z";
  ticket.attachments = std::vector<cache::Attachment>{file};
  loaded.issues.emplace(id, std::move(ticket));
  json::Object note;
  note.push_back("text", std::string(text));
  note.push_back("updatedAt", "2026-03-02T08:30:00Z");
  notes.push_back(std::to_string(id), std::move(note));
}

// The privacy level written for `world`, and a cache of the team's tickets
// with its open statuses, none planted yet.
cache::LoadedData team_cache(ToolWorld& world, std::string_view level) {
  world.data.write("agents.json", R"({"level":")" + std::string(level) + R"("})");
  cache::LoadedData loaded;
  loaded.fetchedAt = "2026-03-02T08:00:00Z";
  loaded.openStatusIds = {kNew, kDoing};
  loaded.lookups.statuses = {{kNew, "New"}, {kDoing, "In progress"}};
  return loaded;
}

// A text planted everywhere by a through-the-tools table, and what of it
// must not show.
struct HiddenCase {
  std::string_view text;
  std::vector<std::string_view> hidden;
};

// Writes the planted tickets (21 to `last`, the kept texts last) and their
// notes, asks `my_tickets`, `moved_this_week`, `person` (the user) and
// `ticket` for each planted ticket, and checks: no reply shows a hidden
// value; each kept text shows in the rows of `my_tickets` and `person`, and
// in its own ticket in every place at noPeople, in its subject at metadata.
// Returns the replies in that order, for a test's own checks.
std::vector<std::string> check_through_the_tools(ToolWorld& world, const cache::LoadedData& loaded,
                                                 json::Object notes, std::uint64_t last,
                                                 std::span<const HiddenCase> cases,
                                                 std::span<const std::string_view> kept, std::string_view level) {
  world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
  world.data.write("notes.json", json::write_compact(json::Value(std::move(notes))));
  std::vector<std::string> replies = {world.call("my_tickets"), world.call("moved_this_week"),
                                      world.call("person", R"({"personId":"the user"})")};
  for (std::uint64_t t = 21; t <= last; ++t) replies.push_back(world.call("ticket", fmt::format(R"({{"id":{}}})", t)));
  for (const std::string& reply : replies) {
    EXPECT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    for (const HiddenCase& c : cases)
      for (std::string_view value : c.hidden)
        EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << c.text << "\n" << reply;
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    for (std::size_t r : {0, 2}) EXPECT_NE(replies[r].find(kept[k]), std::string::npos) << level << ": " << replies[r];
    const std::string& ticket = replies[replies.size() - kept.size() + k];
    const std::size_t times = level == "noPeople" ? 5 : 1;
    std::size_t count = 0;
    for (std::size_t at = ticket.find(kept[k]); at != std::string::npos; at = ticket.find(kept[k], at + 1)) ++count;
    EXPECT_GE(count, times) << level << ": " << ticket;
  }
  return replies;
}

class MovedThisWeek : public ::testing::Test {
 protected:
  MovedThisWeek() {
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"},{"id":9,"name":"Cyd Lee","login":"cyd"}]})");
    world.data.write("agents.json", R"({"level":"full"})");
    cache::LoadedData loaded;
    loaded.fetchedAt = "2026-03-02T08:00:00Z";
    loaded.openStatusIds = {kNew, kDoing};
    loaded.lookups.statuses = {{kNew, "New"}, {kDoing, "In progress"}, {kResolved, "Resolved"}, {kClosed, "Closed"}};
    loaded.lookups.closed_status_ids = std::set<std::uint64_t>{kClosed};
    loaded.lookups.resolved_status_id = kResolved;
    loaded.lookups.users = {{kAnn, "Ann Smith"}, {kBob, "Bob Jones"}, {kCyd, "Cyd Lee"}};
    loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
    const auto add = [&](cache::Issue ticket) { loaded.issues.emplace(ticket.id, std::move(ticket)); };
    // Ann hands #10 to Bob and starts it.
    add(team_ticket(10, kBob, "Bob Jones")
            .journal(Journal(101).by(kAnn, "Ann Smith").at("2026-02-24T10:00:00Z").assign(kAnn, kBob))
            .journal(Journal(102).by(kBob, "Bob Jones").at("2026-02-24T11:00:00Z").status_change(kNew, kDoing)));
    // #11 goes to Bob and back to Ann: no hand-off, only its comment.
    add(team_ticket(11, kAnn, "Ann Smith")
            .journal(Journal(111).by(kAnn, "Ann Smith").at("2026-02-24T10:00:00Z").assign(kAnn, kBob))
            .journal(Journal(112).by(kBob, "Bob Jones").at("2026-02-25T10:00:00Z").assign(kBob, kAnn))
            .journal(Journal(113).by(kAnn, "Ann Smith").at("2026-02-25T11:00:00Z").notes("<p>back to me</p>")));
    // Bob's due dates: #12 pushed later, #13 brought earlier.
    add(team_ticket(12, kBob, "Bob Jones")
            .journal(Journal(121).by(kBob, "Bob Jones").at("2026-02-25T10:00:00Z")
                         .attr("due_date", "2026-02-26", "2026-03-05")));
    add(team_ticket(13, kBob, "Bob Jones")
            .journal(Journal(131).by(kBob, "Bob Jones").at("2026-02-25T10:00:00Z")
                         .attr("due_date", "2026-03-10", "2026-03-04")));
    // Cyd's comments at both bounds: the one at the start counts, the one at the end not.
    add(team_ticket(14, kCyd, "Cyd Lee")
            .journal(Journal(141).by(kCyd, "Cyd Lee").at("2026-02-23T00:00:00Z").notes("<p>first</p>"))
            .journal(Journal(142).by(kCyd, "Cyd Lee").at("2026-03-02T00:00:00Z").notes("<p>too late</p>")));
    add(team_ticket(15, kCyd, "Cyd Lee").status(kResolved, "Resolved")
            .journal(Journal(151).by(kCyd, "Cyd Lee").at("2026-02-26T10:00:00Z").status_change(kDoing, kResolved)));
    add(team_ticket(16, kCyd, "Cyd Lee").status(kClosed, "Closed")
            .journal(Journal(161).by(kCyd, "Cyd Lee").at("2026-02-26T10:00:00Z").status_change(kDoing, kClosed)));
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
  }

  ToolWorld world{"team_tools"};
  platform::ScopedClock clock_{kMovedNow};
  platform::ScopedZone zone_{"UTC"};
};

// "7:11 8:10,12" for the people listed and their tickets, then the counts.
std::string listed(const std::string& reply) {
  auto value = json::parse(reply);
  if (!value || value->find("people") == nullptr) return reply;
  std::string out;
  for (const json::Value& person : *value->find("people")->as_array()) {
    out += json::write_compact(*person.find("personId")) + ":";
    std::string ids;
    for (const json::Value& ticket : *person.find("tickets")->as_array()) {
      ids += (ids.empty() ? "" : ",") + json::write_compact(*ticket.find("id"));
    }
    out += ids + " ";
  }
  return out + "count " + json::write_compact(*value->find("count")) + " " + json::write_compact(*value->find("counts")) +
         " more " + json::write_compact(*value->find("more"));
}

TEST_F(MovedThisWeek, OneLimitSharedByThePeopleInTheirOrder) {
  struct Case {
    const char* arguments;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"range":"lastWeek"})", R"(7:11 8:10,12 9:14,15,16 count 6 {"closed":1,"moved":4,"resolved":1} more 0)"},
      {R"({"range":"lastWeek","limit":3})", R"(7:11 8:10,12 count 6 {"closed":1,"moved":4,"resolved":1} more 3)"},
      {R"({"range":"lastWeek","limit":4})", R"(7:11 8:10,12 9:14 count 6 {"closed":1,"moved":4,"resolved":1} more 2)"},
      {R"({"range":"lastWeek","limit":0})", R"(count 6 {"closed":1,"moved":4,"resolved":1} more 6)"},
      {R"({"range":"lastWeek","personId":9,"limit":1})", R"(9:14 count 3 {"closed":1,"moved":1,"resolved":1} more 2)"},
      {R"({"range":"lastWeek","personId":100})", R"(count 0 {} more 0)"},
      // This week holds only Cyd's comment of Monday midnight, the end of last week.
      {R"({})", R"(9:14 count 1 {"moved":1} more 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(world.call("moved_this_week", c.arguments)), c.expected) << c.arguments;
}

TEST_F(MovedThisWeek, EventsWithTheirPeopleAsLabels) {
  world.data.write("agents.json", R"({"level":"noPeople"})");
  const std::string reply = world.call("moved_this_week", R"({"range":"lastWeek","personId":"Person-1"})");
  // Bob is Person-1: Ann handed #10 over; #12's due date moved later, #13's
  // earlier one is no event.
  EXPECT_EQ(reply, compact(R"({"fetchedAt":"2026-03-02T08:00:00Z","from":"2026-02-23T00:00:00Z",
    "to":"2026-03-02T00:00:00Z","count":2,"counts":{"moved":2},"people":[{"personId":"Person-1","person":"Person-1",
    "counts":{"moved":2},"tickets":[
      {"id":10,"subject":"Task 10","url":"https://tracker.example.com/issues/10","status":"In progress",
       "lastAt":"2026-02-24T11:00:00Z","events":[
         {"kind":"status","from":"New","to":"In progress","by":"Person-1","finished":false,"steps":[
           {"from":"New","to":"In progress","by":"Person-1","at":"2026-02-24T11:00:00Z"}]},
         {"kind":"handoff","from":"the user","to":"Person-1","by":"the user","at":"2026-02-24T10:00:00Z"}],
       "stay":{"days":4,"over":0,"norm":null},
       "activity":[{"at":"2026-02-24T10:00:00Z","by":"the user","byId":"Person-0","kind":"assign"},
                   {"at":"2026-02-24T11:00:00Z","by":"Person-1","byId":"Person-1","kind":"status"}]},
      {"id":12,"subject":"Task 12","url":"https://tracker.example.com/issues/12","status":"In progress",
       "lastAt":"2026-02-25T10:00:00Z","events":[
         {"kind":"dueMoved","from":"2026-02-26","to":"2026-03-05","by":"Person-1","at":"2026-02-25T10:00:00Z"}],
       "stay":{"days":20,"over":15,"norm":null},
       "activity":[{"at":"2026-02-25T10:00:00Z","by":"Person-1","byId":"Person-1","kind":"other"}]}]}],"more":0})"));
  // Cyd's comment at the very start of the week counts, the one at its end not.
  const std::string cyd = world.call("moved_this_week", R"({"range":"lastWeek","personId":"Person-2","limit":1})");
  EXPECT_NE(cyd.find(R"("events":[{"kind":"comments","count":1,"at":["2026-02-23T00:00:00Z"]}])"), std::string::npos)
      << cyd;
}

TEST_F(MovedThisWeek, PeriodsVelloranDoesNotKeepAreRefusedAtOnce) {
  const std::string oldest =
      "error: This period starts before 2026-02-23, the oldest day Velloran keeps on this computer; it can be read "
      "only on the Moved screen in Velloran.";
  EXPECT_EQ(world.call("moved_this_week", R"({"range":"lastWeek","step":4000000000})"), oldest);
  EXPECT_EQ(world.call("moved_this_week", R"({"range":"twoWeeks","step":1})"), oldest);
  EXPECT_EQ(world.call("moved_this_week", R"({"range":"sprint"})"),
            "error: No sprint is set in Velloran, so there is no sprint to read; use another range.");
  // The person is checked first.
  world.data.write("agents.json", R"({"level":"noPeople"})");
  EXPECT_EQ(world.call("moved_this_week", R"({"range":"sprint","personId":"Person-99"})"),
            "error: Person-99 is not known to Velloran.");
}

// The excerpts of the comments quote tables as editors and the Markdown
// writer leave them: no value under a credential's column shows, at either
// level that shows texts; a report's "Pass/Fail" column stays.
TEST(MovedThisWeekTables, CredentialTablesLeaveNoExcerpt) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const std::string notes[] = {
      "<p>| Login | Hasło |</p>\n<p>|---|---|</p>\n<p>| jan | Vw1-para |</p>",
      "<p>Dostępy:<br>| Login | Token |<br>|---|---|<br>| jan | Vw2-br |</p>",
      "<table><tr><th>Login</th><th><a href=\"https://wiki.example.com/x\">Has&#322;o</a></th></tr>"
      "<tr><td>jan</td><td>Vw3-head</td></tr></table>",
      "<table><tr><th>Host</th><th>Login</th><th>Pass</th></tr><tr><td rowspan=\"2\">db1</td><td>jan</td>"
      "<td>Vw4-one</td></tr><tr><td>ola</td><td>Vw4-two</td></tr></table>",
      "<table><tr><th>Login</th><th>Hasło</th></tr><tr><th>jan</th><th>Vw5-th</th></tr></table>",
      "<table><tr><th>Login</th><th>Bearer</th></tr><tr><td>jan</td><td><table><tr><td>Vw6-nested</td></tr></table>"
      "</td></tr></table>",
      "<table><tr><th>Test</th><th>Pass/Fail</th></tr><tr><td>t1</td><td>PASS</td></tr></table>",
  };
  for (const char* level : {"full", "noPeople"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{kAnn, "Ann Smith"}, {kBob, "Bob Jones"}};
    loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
    std::uint64_t id = 20;
    for (const std::string& note : notes) {
      ++id;
      cache::Issue ticket = team_ticket(id, kBob, "Bob Jones")
                                .journal(Journal(id * 10).by(kBob, "Bob Jones").at("2026-03-02T08:30:00Z").notes(note));
      loaded.issues.emplace(id, std::move(ticket));
    }
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
    const std::string reply = world.call("moved_this_week");
    ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    for (const char* value : {"Vw1-para", "Vw2-br", "Vw3-head", "Vw4-one", "Vw4-two", "Vw5-th", "Vw6-nested"})
      EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << value << "\n" << reply;
    for (const char* kept : {"[password]", "[secret]", "Pass/Fail", "PASS", "|---|---|"})
      EXPECT_NE(reply.find(kept), std::string::npos) << level << ": " << kept << "\n" << reply;
  }
}

// Text pasted from mail clients, word processors and web pages, as a
// ticket's subject, as its description and as a comment, through the three
// tools that show them, at both levels that show texts: no secret nor person
// shows in any form, and the ordinary words in the same forms come back as
// written.
TEST(PastedText, HiddenByTicketMyTicketsAndMovedThisWeek) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  struct Case {
    std::string_view text;
    std::vector<std::string_view> hidden;  // at every level
    std::vector<std::string_view> people;  // at noPeople
  };
  const Case cases[] = {
      {"Dostęp do VPN: hasło:\u00A0Qw7rTy9uP", {"Qw7rTy9uP"}, {}},
      {"IBAN PL61\u00A01090\u00A01014\u00A00000\u00A00712\u00A01981\u00A02874", {"1981"}, {}},
      {"tel. +48\u00A0600\u00A0701\u00A0802", {"701"}, {}},
      {"PESEL 4405140\u200B1359", {"44051"}, {}},
      {"PESEL 44051\u00AD40135\u20609", {"44051"}, {}},
      {"IBAN PL61\u20111090\u20111014\u20110000\u20110712\u20111981\u20112874", {"1981"}, {}},
      {"hasło\u200F\uFF1A Xy6qZt7w", {"Xy6qZt7w"}, {}},
      {"PESEL \uFF14\uFF14\uFF10\uFF15\uFF11\uFF14\uFF10\uFF11\uFF13\uFF15\uFF19", {"\uFF14\uFF14\uFF10"}, {}},
      {"PESEL 44051&#52;01359", {"01359"}, {}},
      {"password: <b>Xy8q</b>Zt9w", {"Xy8q", "Zt9w"}, {}},
      {"Dzięki, <strong>Łu</strong>cja Wrzosek", {}, {"ucja", "rzosek"}},
      {"Pisała &#321;ucja Wrzos&#101;k", {}, {"ucja", "rzos"}},
      {"Konto \uFF4C\uFF57\uFF52\uFF5A\uFF4F\uFF53\uFF45\uFF4B wygasło", {}, {"\uFF57\uFF52"}},
  };
  const std::string_view kept_subject = "Awaria sys\u00ADtemu w\u00A0Warszawie";
  const std::string_view kept_comment = "<p><b>W</b>arszawa: serwer działa</p>";
  for (const char* level : {"full", "noPeople"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"},{"id":9,"name":"Łucja Wrzosek","login":"lwrzosek"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{kAnn, "Ann Smith"}, {kBob, "Bob Jones"}, {kCyd, "Łucja Wrzosek"}};
    loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
    std::uint64_t id = 20;
    const auto add = [&](std::string_view subject, std::string_view comment) {
      ++id;
      cache::Issue ticket = team_ticket(id, kAnn, "Ann Smith")
                                .subject(std::string(subject))
                                .journal(Journal(id * 10).by(kBob, "Bob Jones").at("2026-03-02T08:30:00Z")
                                             .notes(std::string(comment)));
      ticket.description = std::string(comment);
      loaded.issues.emplace(id, std::move(ticket));
    };
    for (const Case& c : cases) add(c.text, "<p>" + std::string(c.text) + "</p>");
    add(kept_subject, kept_comment);
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));

    std::vector<std::string> replies = {world.call("my_tickets"), world.call("moved_this_week")};
    for (std::uint64_t t = 21; t <= id; ++t) replies.push_back(world.call("ticket", fmt::format(R"({{"id":{}}})", t)));
    for (const std::string& reply : replies) {
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
      for (const Case& c : cases) {
        for (std::string_view value : c.hidden)
          EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << c.text << "\n" << reply;
        if (std::string_view(level) != "noPeople") continue;
        for (std::string_view value : c.people)
          EXPECT_EQ(reply.find(value), std::string::npos) << level << ": " << c.text << "\n" << reply;
      }
    }
    const std::string kept = replies.back();
    EXPECT_NE(kept.find(kept_subject), std::string::npos) << level << ": " << kept;
    EXPECT_NE(kept.find("<p><b>W</b>arszawa: serwer działa</p>\",\"comments"), std::string::npos)
        << level << ": " << kept;
    for (std::size_t k : {0, 1})
      EXPECT_NE(replies[k].find(kept_subject), std::string::npos) << level << ": " << replies[k];
  }
}

// Personal and account numbers as offices write them into file names and
// texts: joined to letters and "_", an account followed by a hyphen, and a
// password's key inside a tag that another key's value search steps over.
// Each stands as a ticket's subject, in its description (as text, as a
// link's address and as an attachment reference), in a comment and as an
// attachment's file name, on a ticket of the user's and one of a teammate's,
// through every tool that shows them, at both levels that show texts: the
// number never shows, and file names whose digits are no such number come
// back as written.
TEST(NumbersInFileNames, HiddenByTicketMyTicketsMovedThisWeekAndPerson) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  struct Case {
    std::string_view text;
    std::string_view hidden;
  };
  const Case cases[] = {
      {"skan_44051401458_dowod.pdf", "44051401458"},
      {"PESEL_44051401458.pdf", "44051401458"},
      {"wyciag_PL61109010140000071219812874_2024.pdf", "61109010140000071219812874"},
      {"Konto PL61109010140000071219812874-1 do zwrotu", "61109010140000071219812874"},
      {"PL61 1090 1014 0000 0712 1981 2874-2024", "1981 2874"},
      {"PL61109010140000071219812874-P", "61109010140000071219812874"},
      {"61 1090 1014 0000 0712 1981 2874-2024", "1981 2874"},
      {"faktura_NIP_5260001298.pdf", "5260001298"},
      {"Hasło:</s hasło: Zaq12wsx! ng>abc", "Zaq12wsx"},
  };
  const std::string_view kept[] = {"IMG_20240315_123456.jpg", "skan_44051401457_dowod.pdf", "FV_2024_03_0001234.pdf",
                                   "app-1.2.3-20240315123456_amd64.deb",
                                   "da39a3ee5e6b4b0d3255bfef95601890afd80709.txt"};
  for (const char* level : {"full", "noPeople"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{kAnn, "Ann Smith"}, {kBob, "Bob Jones"}};
    loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      const std::string name(text);
      const std::string html = "<p>" + name + ", <a href=\"https://files.example.com/scans/" + name + "\">" + name +
                               "</a>, attachment:\"" + name + "\"</p>";
      for (const auto& [holder, holder_name] : {std::pair{kAnn, "Ann Smith"}, std::pair{kBob, "Bob Jones"}}) {
        ++id;
        cache::Issue ticket = team_ticket(id, holder, holder_name)
                                  .subject(name)
                                  .journal(Journal(id * 10).by(kBob, "Bob Jones").at("2026-03-02T08:30:00Z").notes(html));
        ticket.description = html;
        ticket.attachments = std::vector<cache::Attachment>{
            {.id = id * 100, .filename = name, .filesize = 1024, .author = cache::Named{kBob, "Bob Jones"},
             .created_on = "2026-03-02T08:00:00Z"}};
        loaded.issues.emplace(id, std::move(ticket));
      }
    };
    for (const Case& c : cases) add(c.text);
    const std::uint64_t first_kept = id + 1;
    for (std::string_view name : kept) add(name);
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));

    // Bob is the first person the pseudonyms number.
    const std::string bob = std::string_view(level) == "full" ? "8" : "\"Person-1\"";
    std::vector<std::string> lists = {world.call("my_tickets"), world.call("moved_this_week"),
                                      world.call("person", R"({"personId":)" + bob + "}")};
    std::vector<std::string> tickets;
    for (std::uint64_t t = 21; t <= id; ++t) tickets.push_back(world.call("ticket", fmt::format(R"({{"id":{}}})", t)));
    for (const std::vector<std::string>* replies : {&lists, &tickets}) {
      for (const std::string& reply : *replies) {
        ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
        for (const Case& c : cases)
          EXPECT_EQ(reply.find(c.hidden), std::string::npos) << level << ": " << c.text << "\n" << reply;
      }
    }
    // The kept names as subjects of the lists, and in each of their tickets'
    // fields: the description thrice, the comment thrice, the file once.
    for (const std::string& reply : lists)
      for (std::string_view name : kept)
        EXPECT_NE(reply.find(name), std::string::npos) << level << ": " << name << "\n" << reply;
    for (std::uint64_t t = first_kept; t <= id; ++t) {
      const std::string& reply = tickets[t - 21];
      const std::string_view name = kept[(t - first_kept) / 2];
      std::size_t count = 0;
      for (std::size_t at = reply.find(name); at != std::string::npos; at = reply.find(name, at + 1)) ++count;
      EXPECT_GE(count, 7u) << level << ": " << name << "\n" << reply;
    }
  }
}

// Telephone and personal numbers as people write them, and ordinary numbers
// that only look like them, as a ticket's subject, description, comment,
// attachment's file name and note, through `ticket`, `my_tickets`,
// `moved_this_week` and `person`, at both levels that show texts: no
// number shows, and the amounts, coordinates, versions and order numbers
// come back as written.
TEST(TelephonesAndAmounts, HiddenOrKeptByTicketMyTicketsMovedThisWeekAndPerson) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  struct Case {
    std::string_view text;
    std::string_view hidden;
  };
  const Case cases[] = {
      {"tel. 601 20 30 40", "20 30 40"},
      {"Kontakt: 600 10 02 00", "10 02 00"},
      {"Biuro (0-22) 123 45 67", "123 45 67"},
      {"Sekretariat 22/128 45 67", "128 45 67"},
      {"Berlin 0049 30 1234567", "1234567"},
      {"tel.: 48 602 100 200", "602 100"},
      {"Marek 603.100.200", "603.100"},
      {"zadzwoń na 601200300", "601200300"},
      {"tel. 602300400 / 603400500", "603400500"},
      {"Call me on 415-555-0132 after 5pm.", "555-0132"},
      {"tel. 07700 900123", "900123"},
      {"SSN: 078-05-1120 (on file for payroll)", "05-1120"},
      {"NI number QQ 12 34 56 C", "34 56"},
      {"IBAN GB82 WEST 1234 5698 7654 32", "5698"},
  };
  const std::string_view kept[] = {"Saldo: +12 345 678,00 zł", "Budżet: 123 456 789 zł", "GPS: +52.229676, +21.012229",
                                   "1:14~++20220202101403+91632c8ac97f", "IBAN XV19T0O671H8E5FLCNBCP1CEA",
                                   "zamówienie nr 600 100 200"};
  for (const char* level : {"full", "noPeople"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      const std::string html = "<p>" + std::string(text) + "</p>";
      plant_everywhere(loaded, notes, id, text, html, std::string(text) + ".pdf");
    };
    for (const Case& c : cases) add(c.text);
    for (std::string_view text : kept) add(text);
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
    world.data.write("notes.json", json::write_compact(json::Value(std::move(notes))));

    const std::string user = std::string_view(level) == "full" ? "1" : "\"the user\"";
    std::vector<std::string> replies = {world.call("my_tickets"), world.call("moved_this_week"),
                                        world.call("person", R"({"personId":)" + user + "}")};
    for (std::uint64_t t = 21; t <= id; ++t) replies.push_back(world.call("ticket", fmt::format(R"({{"id":{}}})", t)));
    for (const std::string& reply : replies) {
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
      for (const Case& c : cases)
        EXPECT_EQ(reply.find(c.hidden), std::string::npos) << level << ": " << c.text << "\n" << reply;
    }
    // Every kept text shows in the rows, and in its ticket's subject,
    // description, comment, file name and note.
    for (std::size_t k = 0; k < std::size(kept); ++k) {
      for (std::size_t r : {0, 2}) EXPECT_NE(replies[r].find(kept[k]), std::string::npos) << level << ": " << replies[r];
      const std::string& ticket = replies[replies.size() - std::size(kept) + k];
      std::size_t count = 0;
      for (std::size_t at = ticket.find(kept[k]); at != std::string::npos; at = ticket.find(kept[k], at + 1)) ++count;
      EXPECT_GE(count, 5u) << level << ": " << kept[k] << "\n" << ticket;
    }
  }
}

// A colleague as files and chat name them: lower case, either order, joined
// by a blank, "-", "_" or ".", declined, a diminutive, a surname that is a
// word, Markdown's marks inside a name or a login. As a ticket's subject,
// description (with a link), comment, attachment's file name and note,
// through `ticket`, `my_tickets`, `moved_this_week` and `person`, at both
// levels that show texts: no half of a name shows, and the words that only
// look like a surname come back as written.
TEST(ColleaguesInFilesAndChat, HiddenByTicketMyTicketsMovedThisWeekAndPerson) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const HiddenCase cases[] = {
      {"umowa-jaworski-marcin.pdf", {"jaworski-", "-marcin"}},
      {"zaświadczenie kowalski tomasz.pdf", {"kowalski tomasz", "tomasz.pdf", "kowalski Person"}},
      {"umowa-dabrowska-katarzyna.pdf", {"dabrowska", "katarzyna"}},
      {"zdjecie_marcina_jaworskiego.jpg", {"marcina", "jaworskiego"}},
      {"czarnecka-anna-zaswiadczenie.pdf", {"czarnecka", "-anna-"}},
      {"bartek-kaczmarek.pdf", {"bartek", "kaczmarek"}},
      {"KASIA.DABROWSKA.docx", {"KASIA", "DABROWSKA"}},
      {"daj znać kowalskiemu", {"kowalskiemu"}},
      {"kowalski ma to zrobić", {"kowalski ma"}},
      {"jaworski sprawdzi jutro", {"jaworski sprawdzi"}},
      {"cc @**mj_**hale", {"mj_", "hale"}},
      {"**Se**an *O*'Brien", {"Se**an", "Brien"}},
  };
  const std::string_view kept[] = {"młot kowalski", "w powiecie jaworskim"};
  for (const char* level : {"noPeople", "metadata"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"},
      {"id":2,"name":"Tomasz Kowalski","login":"tkowalski"},{"id":3,"name":"Marcin Jaworski","login":"mjaworski"},
      {"id":4,"name":"Katarzyna Dąbrowska","login":"kdabrowska"},{"id":5,"name":"Anna Czarnecka","login":"aczarnecka"},
      {"id":6,"name":"Bartłomiej Kaczmarek","login":"bkaczmarek"},{"id":7,"name":"Michael Hale","login":"mj_hale"},
      {"id":8,"name":"Sean O'Brien","login":"sobrien"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"},         {2, "Tomasz Kowalski"},      {3, "Marcin Jaworski"},
                            {4, "Katarzyna Dąbrowska"}, {5, "Anna Czarnecka"},       {6, "Bartłomiej Kaczmarek"},
                            {7, "Michael Hale"},       {8, "Sean O'Brien"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      // The text as Markdown (the subject, the note, the source of the
      // user's comment) and as the HTML it renders, a file's name with its
      // link too.
      std::string html = std::regex_replace(std::string(text), std::regex(R"(\*\*([^*]+)\*\*)"), "<strong>$1</strong>");
      html = "<p>" + std::regex_replace(html, std::regex(R"(\*([^*]+)\*)"), "<em>$1</em>") + "</p>";
      if (text.ends_with(".pdf") || text.ends_with(".jpg") || text.ends_with(".docx")) {
        const std::string path = std::regex_replace(std::string(text), std::regex(" "), "%20");
        html += fmt::format(R"(<p><a href="https://files.example.com/{}">{}</a></p>)", path, text);
      }
      plant_everywhere(loaded, notes, id, text, html, std::string(text));
    };
    for (const HiddenCase& c : cases) add(c.text);
    for (std::string_view text : kept) add(text);
    check_through_the_tools(world, loaded, std::move(notes), id, cases, kept, level);
  }
}

// Credentials as teams paste them: configuration files, command lines and
// sentences, in a code block of the description, a comment (its HTML and
// its Markdown), a note and the subject, through `ticket`, `my_tickets`,
// `moved_this_week` and `person`, at both levels that show texts. No value
// shows in any form; the placeholders, settings and words beside them come
// back as written.
TEST(CredentialsPastedAsConfigs, HiddenByTicketMyTicketsMovedThisWeekAndPerson) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  struct Case {
    std::string_view text;
    std::string_view hidden;
  };
  const Case cases[] = {
      {"Hasło do panelu to Qv7mZt2Rp!", "Qv7mZt2Rp"},
      {"The password for the staging box is Wd4kLp9Xs", "Wd4kLp9Xs"},
      {"Zaloguj się hasłem Nb6tYr3Hq!", "Nb6tYr3Hq"},
      {"passphrase: Zielony Slon Gk42", "Zielony Slon"},
      {"Kennwort: Fj8wQe5Tz", "Fj8wQe5Tz"},
      {"klucz zabezpieczeń sieci: Hm3vBn7Kc", "Hm3vBn7Kc"},
      {"Wi-Fi: Biuro / Pl2xCv8Nm", "Pl2xCv8Nm"},
      {"PUK: 73920581", "73920581"},
      {"kod do drzwi: 4817#", "4817"},
      {"zip -P Rt5yUi8Op -r backup.zip dane", "Rt5yUi8Op"},
      {"7z a -pKd9sLf2Gh x.7z", "Kd9sLf2Gh"},
      {"ldapsearch -x -D cn=admin -w Vb3nMq6Wz -b dc=firma", "Vb3nMq6Wz"},
      {"smbclient //srv/dzial -U jan%Xe4rTy7Ua", "Xe4rTy7Ua"},
      {"CREATE USER app IDENTIFIED BY 'Sd6fGh9Jk';", "Sd6fGh9Jk"},
      {"define( 'DB_PASSWORD', 'Lz2xWc5Vb' );", "Lz2xWc5Vb"},
      {"sqlplus portal/Qa8wSx3Ed@db01:1521/ORCL", "Qa8wSx3Ed"},
      {"jdbc:oracle:thin:portal/Rf5tGb7Yh@db01:1521/ORCL", "Rf5tGb7Yh"},
      {"tls.key: LS0tLS1CRUdJTiBSU0EgUFJJVkFURSBLRVktLS0tLQpNSUlFb3c=", "LS0tLS1CRUdJTiBSU0EgUFJJVkFURSBLRVkt"},
      {"VAULT_TOKEN=hvs.CAESIJ3k9xQm2vT7pL4nR8sW1yZ6aB0cD5eFgH7iJ9kL1mN3oP5qR7sT9uV1wX3yZ5aB7cD9eF1gH3iJ5kL7mN9oP1qR3sT5uV7wX9yZ",
       "CAESIJ3k9xQm2vT7"},
  };
  const std::string_view kept[] = {"password: ${DB_PASSWORD}", "password_min_length: 12", "token_type: bearer",
                                   "The password is required", "reset-admin-password my-domain.com"};
  for (const char* level : {"full", "noPeople"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{kAnn, "Ann Smith"}, {kBob, "Bob Jones"}};
    loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      std::string escaped;
      for (char c : text) escaped += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
      cache::Journal comment =
          Journal(id * 10).by(kBob, "Bob Jones").at("2026-03-02T08:30:00Z").notes("<p>" + escaped + "</p>");
      comment.source = std::string(text);
      cache::Issue ticket = team_ticket(id, kAnn, "Ann Smith").subject(std::string(text)).journal(std::move(comment));
      ticket.description = "<p>Konfiguracja:</p><pre><code>" + escaped + "\nport: 8080</code></pre>";
      loaded.issues.emplace(id, std::move(ticket));
      json::Object note;
      note.push_back("text", std::string(text));
      note.push_back("updatedAt", "2026-03-02T08:30:00Z");
      notes.push_back(std::to_string(id), std::move(note));
    };
    for (const Case& c : cases) add(c.text);
    const std::uint64_t first_kept = id + 1;
    for (std::string_view text : kept) add(text);
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));
    world.data.write("notes.json", json::write_compact(json::Value(std::move(notes))));

    const std::string me = std::string_view(level) == "full" ? "7" : "\"the user\"";
    std::vector<std::string> replies = {world.call("my_tickets"), world.call("moved_this_week"),
                                        world.call("person", R"({"personId":)" + me + "}")};
    for (std::uint64_t t = 21; t <= id; ++t) replies.push_back(world.call("ticket", fmt::format(R"({{"id":{}}})", t)));
    for (const std::string& reply : replies) {
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
      for (const Case& c : cases)
        EXPECT_EQ(reply.find(c.hidden), std::string::npos) << level << ": " << c.text << "\n" << reply;
    }
    // Each kept text in the rows of my_tickets and person, and in its
    // ticket's subject, description, comment (twice) and note.
    for (std::uint64_t t = first_kept; t <= id; ++t) {
      const std::string_view text = kept[t - first_kept];
      for (std::size_t r : {0, 2}) EXPECT_NE(replies[r].find(text), std::string::npos) << level << ": " << text;
      const std::string& ticket = replies[3 + (t - 21)];
      std::size_t count = 0;
      for (std::size_t at = ticket.find(text); at != std::string::npos; at = ticket.find(text, at + 1)) ++count;
      EXPECT_GE(count, 4u) << level << ": " << text << "\n" << ticket;
    }
  }
}

// Colleagues as people really write them: by a diminutive or nickname no
// table of names lists, in any case, in lower case, and glued to digits in
// file names and chat a web client copied. As a ticket's subject,
// description, comment, attachment's file name and note, through `ticket`,
// `my_tickets`, `moved_this_week` and `person`, at both levels that show
// texts: no form of the name shows, no label runs on into the digits after
// it, and the words that only look like a nickname come back as written.
TEST(ColleaguesByNickname, HiddenByTicketMyTicketsMovedThisWeekAndPerson) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const HiddenCase cases[] = {
      {"Elka Kwiatkowska: ok", {"Elka", "Kwiatkowska"}},
      {"Cześć Elka, Martusiu, dzięki!", {"Elka", "Martusi"}},
      {"Pon: Zośka, Igorek, Tomcio", {"Zośka", "Igorek", "Tomcio"}},
      {"zapytaj elkę, martusia ogarnie", {"elkę", "martusia"}},
      {"ask liz, she knows the config", {"liz,"}},
      {"thx jen, works now", {"jen,"}},
      {"@liz can you check? Reviewers: liz, rob", {"@liz", ", liz", ", rob"}},
      {"bob's PR is merged", {"bob's"}},
      {"git checkout -b jen/fix-css", {"jen/"}},
      {"Kowalski2025.pdf", {"Kowalski"}},
      {"umowa_Witkowska2024.pdf", {"Witkowska"}},
      {"TomaszKowalski2025.pdf", {"Tomasz", "Kowalski"}},
      {"Justyna Witkowska10:35 AM", {"Justyna", "Witkowska"}},
      {"KowalskiT_umowa.pdf", {"Kowalski"}},
      {"kowalskit_umowa.pdf, tomasz.k, ela.k", {"kowalski", "tomasz", "ela.k"}},
      {"witkowskaj.pdf, justyna.w", {"witkowska", "justyna"}},
      {"johnson and walker are out today", {"johnson", "and walker"}},
      {"ask miller, she knows", {"ask miller"}},
      {"turner_w_nda.pdf", {"turner_w"}},
      {"pogadam z witkowską jutro, witkowska ma już dostęp", {"witkowsk"}},
      {"ask baker, she knows", {"ask baker"}},
      {"<bob> ok\n[10:32] <liz> thx", {"bob", "liz"}},
      {"Geoffrey napisał, Barbarze wyślę", {"Geoffrey", "Barbar"}},
      {"Zapytaj Roberta o eksport, dla Michaela mam plik", {"Zapytaj Roberta", "dla Michaela"}},
  };
  const std::string_view kept[] = {"I will check the bill", "Ala ma kota", "pat the dog", "a dog walker",
                                   "the baker sells bread", "Roberta from HR asked for the export. Brownie points"};
  for (const char* level : {"noPeople", "metadata"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"},
      {"id":2,"name":"Tomasz Kowalski","login":"tkowalski"},{"id":3,"name":"Elżbieta Kwiatkowska","login":"ekwiatkowska"},
      {"id":4,"name":"Marta Głowacka","login":"mglowacka"},{"id":5,"name":"Igor Ostrowski","login":"iostrowski"},
      {"id":6,"name":"Zofia Mazur","login":"zmazur"},{"id":7,"name":"Elizabeth Walker","login":"ewalker"},
      {"id":8,"name":"Jennifer Miller","login":"jmiller"},{"id":9,"name":"Robert Brown","login":"rbrown"},
      {"id":10,"name":"William Turner","login":"wturner"},{"id":11,"name":"Patrick Young","login":"pyoung"},
      {"id":14,"name":"Michael Johnson","login":"mjohnson"},{"id":15,"name":"Jeff Lane","login":"jlane"},
      {"id":16,"name":"Baśka Zielińska","login":"bzielinska"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"},         {2, "Tomasz Kowalski"}, {3, "Elżbieta Kwiatkowska"},
                            {4, "Marta Głowacka"},    {5, "Igor Ostrowski"},  {6, "Zofia Mazur"},
                            {7, "Elizabeth Walker"},  {8, "Jennifer Miller"}, {9, "Robert Brown"},
                            {10, "William Turner"},   {11, "Patrick Young"},  {12, "Justyna Witkowska"},
                            {13, "Maciej Lis"},       {14, "Michael Johnson"},  {17, "Rose Baker"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      std::string escaped;
      for (char c : text) escaped += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
      std::string html = "<p>" + escaped + "</p>";
      if (text.ends_with(".pdf"))
        html += fmt::format(R"(<p><a href="https://files.example.com/{}">{}</a></p>)", text, text);
      plant_everywhere(loaded, notes, id, text, html, std::string(text));
    };
    for (const HiddenCase& c : cases) add(c.text);
    for (std::string_view text : kept) add(text);
    const std::regex fused(R"(Person-\d+(2025|2024|10:35))");
    for (const std::string& reply : check_through_the_tools(world, loaded, std::move(notes), id, cases, kept, level))
      EXPECT_FALSE(std::regex_search(reply, fused)) << level << ": " << reply;
  }
}

// Colleagues from abroad, stored as passports spell them or in Cyrillic,
// in the case forms Polish and Ukrainian texts give them: as a ticket's
// subject, description, comment, attachment's file name and note, through
// `ticket`, `my_tickets`, `moved_this_week` and `person`, at both levels
// that show texts, no such form shows, and the words beside them, Polish,
// English and Ukrainian, come back as written.
TEST(ColleaguesFromAbroad, HiddenInTheirCasesByEveryTool) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const HiddenCase cases[] = {
      {"Nie ma Dmytra do piątku, daj Dmytrowi znać", {"Dmytr"}},
      {"Gadałem z Dmytrem, pingnij dmytra", {"Dmytr", "dmytra"}},
      {"Przekaż Andrija i Andriiowi, że Yulii nie ma", {"Andrij", "Andrii", "Yulii"}},
      {"Od Prii: Siarheia nie ma", {"Prii", "Siarhei"}},
      {"Дякую, Ольго! Тараса немає", {"Ольго", "Тарас"}},
      {"Бойко: зроблю завтра", {"Бойко"}},
      // Diminutives, of teammates and of people of the users list.
      {"Dima pisał, daj Dimie znać; Julka i Yulia też", {"Dima", "Dimie", "Julka", "Yulia"}},
      {"Siaroża i Тарасик", {"Siaroża", "Тарасик"}},
      // The forms of the rows their names reach in another spelling: "Сергей"
      // Sergey's, "Nataliia" Natalya's.
      {"Серёжа, Сережа, Seryozha, Serioża i Sierioża", {"Серёжа", "Сережа", "Seryozha", "Serioża", "Sierioża"}},
      {"Наталя pisała, Наталю, дякую!", {"Наталя", "Наталю"}},
      {"Kazlauskas pisał, Mariusowi Vaitkusowi wyślę", {"Kazlauskas", "Mariusowi", "Vaitkus"}},
  };
  // Polish names that sound close to a Lithuanian's, Tomas's and Marius's,
  // are other people's, and so are their diminutives.
  const std::string_view kept[] = {"Metro stoi, lato było ciepłe", "Він бойко відповів і пішов",
                                   "the metro was late", "pasza dla krów jest tania", "natka pietruszki i serek",
                                   "Tomasz przesłał raport.", "Rozmawiałem z Tomkiem o fakturze.",
                                   "Tomasz z działu sprzedaży i Tomek z magazynu.",
                                   "Mariusz z magazynu przyniósł kable.", "Maniek z magazynu przyniósł kable."};
  for (const char* level : {"noPeople", "metadata"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"},
      {"id":2,"name":"Dmytro Bondarenko","login":"dbondarenko"},{"id":3,"name":"Yuliia Kovalchuk","login":"ykovalchuk"},
      {"id":4,"name":"Andrii Melnyk","login":"amelnyk"},{"id":5,"name":"Ольга Бойко","login":"oboiko"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"},       {2, "Dmytro Bondarenko"}, {3, "Yuliia Kovalchuk"},
                            {4, "Andrii Melnyk"},   {5, "Ольга Бойко"},       {6, "Priya Sharma"},
                            {7, "Siarhei Kazlou"},  {8, "Тарас Шевченко"},    {9, "Сергей Волков"},
                            {10, "Nataliia Petrenko"}, {11, "Tomas Kazlauskas"},   {12, "Marius Vaitkus"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      plant_everywhere(loaded, notes, id, text, "<p>" + std::string(text) + "</p>", std::string(text));
    };
    for (const HiddenCase& c : cases) add(c.text);
    for (std::string_view text : kept) add(text);
    (void)check_through_the_tools(world, loaded, std::move(notes), id, cases, kept, level);
  }
}

// Colleagues from abroad in the other script and in the spellings Polish
// texts give them: teammates and people of the users list stored in passport
// Latin are written in Cyrillic and the Polish way, one stored in Cyrillic in
// Latin, names with letters beyond Polish with and without them, and in
// lower case, in chat and file names, where no word is written so. Through
// every tool at both levels that show texts, none shows, and the Polish,
// English, Ukrainian and Russian words beside them come back as written.
TEST(ColleaguesFromAbroad, HiddenInEveryScriptAndSpellingByEveryTool) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const HiddenCase cases[] = {
      {"Богдан Кравченко: зроблю завтра", {"Богдан", "Кравченк"}},
      {"Дякую, Богдане!", {"Богдан"}},
      {"Olha z księgowości, Szewczenko z IT", {"Olha", "Szewczenk"}},
      {"Ołeksandr wysłał kowalenko_umowa.pdf", {"Ołeksandr", "kowalenko"}},
      {"Julia Bondarenko: przegląd", {"Julia", "Bondarenk"}},
      {"Yılmaz i Nguyễn Văn An", {"Yılmaz", "Nguyễn"}},
      // Soft signs a passport's Latin drops; a first name alone of the users list.
      {"Дякую, Василю! Мельник теж, і Ользі.", {"Василю", "Мельник", "Ользі"}},
      {"Оксана pisała, Wasyl odpisał", {"Оксан", "Wasyl"}},
      {"CV: https://intranet/ludzie/Sean_O%27Brien", {"Sean", "Brien"}},
      {"ok pawciu, daj znać", {"pawciu"}},
      // In lower case, as stored or typed without its letters, in chat and
      // in file names, where it is no word ("wang" only a rare Polish form).
      {"wang ma dostęp, wang_cv.pdf", {"wang"}},
      {"juergen ma dostęp, mueller_juergen_urlop.xlsx, juergen_mueller.xlsx", {"juergen", "mueller"}},
      {"garcia wysłał umowa-garcia.pdf", {"garcia"}},
  };
  const std::string_view kept[] = {"Szewc naprawił buty, a Kowal podkowę", "Він бойко відповів і пішов",
                                   "Он быстро ответил и ушёл", "the metro was late", "Сіль і біль, ciociu",
                                   "a muller and a pestle, widziałem lisa"};
  for (const char* level : {"noPeople", "metadata"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"},
      {"id":2,"name":"Bohdan Kravchenko","login":"bkravchenko"},{"id":3,"name":"Yuliia Bondarenko","login":"ybondarenko"},
      {"id":4,"name":"Ольга Бойко","login":"oboiko"},{"id":9,"name":"Vasyl Melnyk","login":"vmelnyk"},
      {"id":10,"name":"Paweł Kruk","login":"pkruk"},{"id":13,"name":"Jan Wang","login":"jwang"},
      {"id":14,"name":"Jürgen Müller","login":"jmuller"},{"id":15,"name":"José García","login":"jgarcia"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"},           {2, "Bohdan Kravchenko"}, {3, "Yuliia Bondarenko"},
                            {4, "Ольга Бойко"},         {5, "Oleksandr Kovalenko"}, {6, "Тарас Шевченко"},
                            {7, "Mehmet Yilmaz"},       {8, "Nguyen Van An"},     {9, "Vasyl Melnyk"},
                            {10, "Paweł Kruk"},         {11, "Oksana Savchenko"}, {12, "Sean O'Brien"},
                            {13, "Jan Wang"},           {14, "Jürgen Müller"},    {15, "José García"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text, std::string html) {
      ++id;
      plant_everywhere(loaded, notes, id, text, html.empty() ? "<p>" + std::string(text) + "</p>" : html,
                       std::string(text));
    };
    for (const HiddenCase& c : cases) add(c.text, {});
    // The lower-case names in a code block and across a line break.
    add("juergen_mueller.xlsx\nwang ma dostęp", "<pre><code>juergen_mueller.xlsx\nwang ma dostęp</code></pre>");
    add("garcia ma dostęp\nwang_cv.pdf", "<p>garcia ma dostęp<br />wang_cv.pdf</p>");
    for (std::string_view text : kept) add(text, {});
    (void)check_through_the_tools(world, loaded, std::move(notes), id, cases, kept, level);
  }
}

// A colleague's name never shows by halves: where one word of it is found,
// the word beside it in a spelling no table holds goes with it, a given
// name before or after the surname, a surname after the given name, one
// or two letters off, without its diacritics, in the other script or the
// other Latin spelling, declined, in capitals, across inline markup; of
// teammates and of people of the users list. Ordinary words beside a name,
// Polish, English, Ukrainian and Russian, and a product's name, stay.
TEST(ColleaguesFromAbroad, NeverHalfANameByEveryTool) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const HiddenCase cases[] = {
      {"Aleksandr Kovalenko napisał, Kovalenko Aleksandr też", {"Aleksandr"}},
      {"Olexandr Kovalenko i ALEKSANDR KOVALENKO", {"Olexandr", "ALEKSANDR"}},
      {"Daj znać Aleksandrowi Kovalenko, z Aleksandrem Kovalenką", {"Aleksandr"}},
      {"Mikalai Łukaszewicz odpisał", {"Łukaszewicz"}},
      {"Łukasz Wyszniewski napisał", {"Łukasz", "Wyszniewski"}},
      {"Siarhiej Kazłou i Сяргей Казлоў", {"Siarhiej", "Сяргей"}},
      {"Александр Бондар: зроблю", {"Александр"}},
      {"Josef Fernández, Sofia Kovács, Eva Nowak", {"Josef", "Sofia", "Eva"}},
      {"Dzień dobry Kovalenko, thanks Kovalenko. Panie Bondar, Дякую Бондар, Docker Kazlou", {"Kovalenko"}},
  };
  const std::string_view kept[] = {"Dzień dobry, Panie Janie", "Спасибо, Docker działa"};
  for (const char* level : {"noPeople", "metadata"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"},
      {"id":2,"name":"Oleksandr Kovalenko","login":"okovalenko"},{"id":3,"name":"Mikalai Lukashevich","login":"mlukashevich"},
      {"id":4,"name":"Łukasz Wiśniewski","login":"lwisniewski"},{"id":5,"name":"Siarhei Kazlou","login":"skazlou"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"},          {2, "Oleksandr Kovalenko"}, {3, "Mikalai Lukashevich"},
                            {4, "Łukasz Wiśniewski"},  {5, "Siarhei Kazlou"},      {6, "Олександр Бондар"},
                            {7, "José Fernández"},     {8, "Zsófia Kovács"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text, std::string html) {
      ++id;
      plant_everywhere(loaded, notes, id, text, html.empty() ? "<p>" + std::string(text) + "</p>" : html,
                       std::string(text));
    };
    for (const HiddenCase& c : cases) add(c.text, {});
    // Across inline markup: the halves in elements of their own.
    add("Mikalai Łukaszewicz odpisał", "<p><b>Mikalai</b> <i>Łukaszewicz</i> odpisał</p>");
    for (std::string_view text : kept) add(text, {});
    const std::vector<std::string> replies =
        check_through_the_tools(world, loaded, std::move(notes), id, cases, kept, level);
    const std::string& words = replies[3 + std::size(cases) - 1];
    for (std::string_view beside : {"Dzień dobry Person-", "thanks Person-", "Panie Person-",
                                    "Дякую Person-", "Docker Person-"})
      EXPECT_NE(words.find(beside), std::string::npos) << level << ": " << beside << "\n" << words;
  }
}

// Colleagues and people of the users list from eleven countries, none of
// whose names the table of name facts holds, each read from the name
// itself: in the spelling stored, in Polish cases, in their other
// spellings (folded, the Polish way, by another passport), in the other
// script, in logins and file names, both halves of each name hidden
// through every tool, and the ordinary Polish, English, Ukrainian and
// Russian words beside them, some of which a crossed spelling makes
// (the smith "kowal", the tailor "krawiec"), come back as written.
TEST(ColleaguesFromAbroad, EveryNameInEverySpellingWithoutATableRow) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const HiddenCase cases[] = {
      // Ukrainian, in -ets: Polish -ec, Cyrillic -ець.
      {"Ostap Kravets: ok. Остап Кравець і Ostap Krawec też", {"Ostap", "Kravets", "Остап", "Кравець", "Krawec"}},
      {"Dzięki, Ostapie! Kravetsowi wyślę ostap_kravets.pdf", {"Ostapie", "Kravets", "ostap_kravets"}},
      // Belarusian and Russian, in -vich: Polish -wicz.
      {"Vitalii Karpovich i Віталій Карпович", {"Vitalii", "Karpovich", "Віталій", "Карпович"}},
      {"Witalij Karpowicz pisał, zapytaj Karpowicza", {"Witalij", "Karpowicz"}},
      {"Aleksei Lukashevich, Алексей Лукашевич, Aleksiej Łukaszewicz", {"Aleksei", "Lukashevich", "Алексей", "Лукашевич", "Aleksiej", "Łukaszewicz"}},
      // Lithuanian.
      {"Jonas Petrauskas i Йонас Петраускас", {"Jonas", "Petrauskas", "Йонас", "Петраускас"}},
      // Czech, German, Spanish, Portuguese, Hungarian: with and without their letters.
      {"Tomáš Dvořák, Tomas Dvorak, tdvorak", {"Tomáš", "Dvořák", "Tomas Dvorak", "tdvorak"}},
      {"Jürgen Müller, Juergen Mueller, Jurgen Muller", {"Jürgen", "Müller", "Juergen", "Mueller", "Jurgen", "Muller"}},
      {"José García i Jose Garcia: garcia_umowa.pdf", {"José", "García", "Jose", "Garcia", "garcia_umowa"}},
      {"João Gonçalves, Joao Goncalves", {"João", "Gonçalves", "Joao", "Goncalves"}},
      {"Zoltán Kovács i Zoltan Kovacs", {"Zoltán", "Kovács", "Zoltan", "Kovacs"}},
      // Chinese and Arab.
      {"Xiaoming Zhang: xzhang", {"Xiaoming", "Zhang", "xzhang"}},
      {"Omar Haddad, Омар i ohaddad.pdf", {"Omar", "Haddad", "Омар", "ohaddad"}},
      // The users list: Ukrainian in -ets and -iu-, Belarusian and Russian in Cyrillic.
      {"Yevhen Horobets, Євген Горобець, Jewhen Horobec", {"Yevhen", "Horobets", "Євген", "Горобець", "Jewhen", "Horobec"}},
      {"Uliana Hnatiuk i Уляна Гнатюк", {"Uliana", "Hnatiuk", "Уляна", "Гнатюк"}},
      {"Андрэй Навумчык i Andrei Navumchyk", {"Андрэй", "Навумчык", "Andrei", "Navumchyk"}},
      {"Тимофей Кравец и Timofei Kravets, Timofiej Krawiec", {"Тимофей", "Кравец", "Timofei", "Timofiej"}},
      // A first name stored in Cyrillic, alone, in the passport's Latin and the Polish way.
      {"Timofei pisał, Andrei też, Andrej nie", {"Timofei", "Andrei", "Andrej"}},
      // Stored in one passport's Latin, written in another's, alone and in its cases.
      {"Oleksiy pisał, zapytaj Oleksiya", {"Oleksiy", "Oleksiya"}},
      {"Anastasiya pisała, zapytaj Anastasiyę", {"Anastasiya", "Anastasiyę"}},
      {"Viktoriya Moroz pisała, Viktoriya też", {"Viktoriya", "Moroz"}},
      {"Vitaliy Zinchenko pisał, Vitaliy też", {"Vitaliy", "Zinchenko"}},
      {"Khristina Boyko pisała, Khristina też", {"Khristina", "Boyko"}},
  };
  const std::string_view kept[] = {"Kowal i krawiec poszli na targ, krawca nie było",
                                   "a muller and a pestle", "Він бойко відповів і пішов",
                                   "Он быстро ответил и ушёл", "Сіль і біль, ciociu"};
  for (const char* level : {"noPeople", "metadata"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"},
      {"id":2,"name":"Ostap Kravets","login":"okravets"},{"id":3,"name":"Vitalii Karpovich","login":"vkarpovich"},
      {"id":4,"name":"Aleksei Lukashevich","login":"alukashevich"},{"id":5,"name":"Jonas Petrauskas","login":"jpetrauskas"},
      {"id":6,"name":"Tomáš Dvořák","login":"tdvorak"},{"id":7,"name":"Jürgen Müller","login":"jmuller"},
      {"id":8,"name":"José García","login":"jgarcia"},{"id":9,"name":"João Gonçalves","login":"jgoncalves"},
      {"id":10,"name":"Zoltán Kovács","login":"zkovacs"},{"id":11,"name":"Xiaoming Zhang","login":"xzhang"},
      {"id":12,"name":"Omar Haddad","login":"ohaddad"},{"id":17,"name":"Oleksii Tkachenko","login":"otkachenko"},
      {"id":18,"name":"Anastasiia Melnyk","login":"amelnyk"},{"id":19,"name":"Viktoriia Moroz","login":"vmoroz"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"},          {2, "Ostap Kravets"},     {3, "Vitalii Karpovich"},
                            {4, "Aleksei Lukashevich"}, {5, "Jonas Petrauskas"}, {6, "Tomáš Dvořák"},
                            {7, "Jürgen Müller"},      {8, "José García"},       {9, "João Gonçalves"},
                            {10, "Zoltán Kovács"},     {11, "Xiaoming Zhang"},   {12, "Omar Haddad"},
                            {13, "Yevhen Horobets"},   {14, "Uliana Hnatiuk"},   {15, "Андрэй Навумчык"},
                            {16, "Тимофей Кравец"},    {17, "Oleksii Tkachenko"}, {18, "Anastasiia Melnyk"},
                            {19, "Viktoriia Moroz"},   {20, "Vitalii Zinchenko"}, {21, "Khrystyna Boiko"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      plant_everywhere(loaded, notes, id, text, "<p>" + std::string(text) + "</p>", std::string(text));
    };
    for (const HiddenCase& c : cases) add(c.text);
    for (std::string_view text : kept) add(text);
    (void)check_through_the_tools(world, loaded, std::move(notes), id, cases, kept, level);
  }
}

// People outside the team whose surnames are nouns of Polish (Wilk, Mazur,
// Lis, Gołąb, Węgiel), in lower case where the text's syntax puts a
// person: after a word that addresses someone, after a preposition that
// takes a person in its case, where a login stands, in a list beside
// another name, glued to an initial. As a ticket's subject, description,
// comment, attachment's file name and note, through `ticket`, `my_tickets`,
// `moved_this_week` and `person`, at both levels that show texts: no such
// form shows, and the same words used as words come back as written.
TEST(OutsidersByWordSurname, HiddenWhereTheTextPutsAPersonByEveryTool) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  const HiddenCase cases[] = {
      {"zapytaj mazura o raport, przekaż lisowi plik", {"zapytaj mazura", "przekaż lisowi"}},
      {"pogadam z wilkiem jutro, mail od mazura już jest", {"z wilkiem", "od mazura"}},
      {"napisz do gołębia, u węgla są klucze", {"do gołębia", "u węgla"}},
      {"@mazur sprawdź. Author: wilk, cc: lis", {"@mazur", "Author: wilk", "cc: lis"}},
      {"kowalski, wilk i mazur są na urlopie", {", wilk", "mazur są"}},
      {"wilk i Kowalski mają dostęp", {"wilk i"}},
      {"pwilk_umowa.pdf, wilkp.pdf", {"pwilk", "wilkp"}},
  };
  const std::string_view kept[] = {"wilk w owczej skórze", "gołąb na dachu", "węgiel kamienny",
                                   "lis przebiegły",       "tańczyli mazura", "prąd z węgla"};
  for (const char* level : {"noPeople", "metadata"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":1,"name":"Ewa Nowak","login":"enowak"},
      {"id":2,"name":"Tomasz Kowalski","login":"tkowalski"}]})");
    cache::LoadedData loaded = team_cache(world, level);
    loaded.lookups.users = {{1, "Ewa Nowak"},       {2, "Tomasz Kowalski"}, {12, "Paweł Wilk"},
                            {13, "Grzegorz Mazur"}, {14, "Maciej Lis"},     {15, "Adam Gołąb"},
                            {16, "Jan Węgiel"}};
    loaded.me = cache::Me{1, "enowak", "Ewa Nowak"};
    json::Object notes;
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      plant_everywhere(loaded, notes, id, text, "<p>" + std::string(text) + "</p>", std::string(text));
    };
    for (const HiddenCase& c : cases) add(c.text);
    for (std::string_view text : kept) add(text);
    check_through_the_tools(world, loaded, std::move(notes), id, cases, kept, level);
  }
}

}  // namespace

// A tracker's users hold accounts named after their tools and people outside
// the team whose logins are inflected forms of words; the team has a
// teammate whose login is one. Through the five tools that show texts, at
// both levels that show them: the tool's name, a display name's words and
// those forms are words wherever no login stands, and the same logins are
// hidden where one does; the teammate's login is hidden everywhere. A
// proposal written with labels comes back from `proposals` as written.
TEST(ToolAccounts, WordsStayAndLoginsHideInEveryTool) {
  platform::ScopedClock clock{kMovedNow};
  platform::ScopedZone zone{"UTC"};
  constexpr std::string_view kKept[] = {
      "Jenkins job failed again on main.",   "Pipeline w GitLabie jest zielony.",
      "Grafana alerts fired, Sonar agrees.", "Nightly builds are broken.",
      "Refer to the following guides first.", "Wszystkie zadania są zamknięte.",
  };
  struct Hidden {
    std::string_view text;
    std::string_view masked;  // at noPeople
  };
  const Hidden kHidden[] = {
      {"Ask @jenkins about it.", "Ask @Person-30 about it."},
      {"Author: gitlab", "Author: Person-31"},
      {"Run ssh grafana@mon01 first.", "Run ssh Person-32@mon01 first."},
      {"Thanks @builds! Reviewer: guides, zadania", "Thanks @Person-34! Reviewer: Person-35, Person-36"},
      {"Check the logs, Jadwiga.", "Check the Person-9, Person-9."},
  };
  for (const char* level : {"full", "noPeople"}) {
    ToolWorld world{"team_tools"};
    world.data.write("team.json", R"({"projects":[1],"people":[{"id":7,"name":"Ann Smith","login":"ann"},
      {"id":8,"name":"Bob Jones","login":"bob"},{"id":9,"name":"Jadwiga Wąsikowska","login":"logs"}]})");
    world.data.write("agents.json", R"({"level":")" + std::string(level) + R"("})");
    world.shared.write("logins.json", R"({"30":"jenkins","31":"gitlab","32":"grafana","33":"sonar","34":"builds",
      "35":"guides","36":"zadania","37":"kot"})");
    world.data.write("pseudonyms.json", R"({"next":40,"ids":{"8":8,"9":9,"30":30,"31":31,"32":32,"33":33,
      "34":34,"35":35,"36":36,"37":37}})");
    cache::LoadedData loaded;
    loaded.fetchedAt = "2026-03-02T08:00:00Z";
    loaded.openStatusIds = {kNew, kDoing};
    loaded.lookups.statuses = {{kNew, "New"}, {kDoing, "In progress"}};
    loaded.lookups.users = {{kAnn, "Ann Smith"},         {kBob, "Bob Jones"},      {kCyd, "Jadwiga Wąsikowska"},
                            {30, "Jenkins CI"},          {31, "GitLab Runner"},    {32, "Grafana Alerts"},
                            {33, "SonarQube Bot"},       {34, "Ysolde Brankwith"}, {35, "Quenby Vardall"},
                            {36, "Teodor Wąchała"},      {37, "Kamil Kot"}};
    loaded.me = cache::Me{kAnn, "ann", "Ann Smith"};
    std::uint64_t id = 20;
    const auto add = [&](std::string_view text) {
      ++id;
      cache::Issue ticket = team_ticket(id, kAnn, "Ann Smith")
                                .author(kBob, "Bob Jones")
                                .subject(std::string(text))
                                .journal(Journal(id * 10).by(kAnn, "Ann Smith").at("2026-03-02T08:30:00Z")
                                             .notes("<p>" + std::string(text) + "</p>"));
      ticket.description = "<p>" + std::string(text) + "</p>";
      loaded.issues.emplace(id, std::move(ticket));
    };
    for (const std::string_view text : kKept) add(text);
    for (const Hidden& h : kHidden) add(h.text);
    world.data.write("cache.json", json::write_compact(json::to_value(loaded)));

    // The assistant's proposals, written with labels where masking is on:
    // Person-37 signs in as kot, which is a word wherever no login stands.
    const bool masking = std::string_view(level) == "noPeople";
    std::vector<std::string_view> proposed = {"Jenkins job failed again on main."};
    if (masking) proposed.push_back("Person-37: kot na zdjęciu to żart.");
    for (std::size_t k = 0; k < proposed.size(); ++k) {
      const std::string reply = world.call(
          "propose_comment", fmt::format(R"({{"issueId":{},"text":"{}","why":"w"}})", 21 + k, proposed[k]));
      ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    }

    std::vector<std::string> replies = {
        world.call("my_tickets"), world.call("moved_this_week"),
        world.call("person", masking ? R"({"personId":"Person-0"})" : R"({"personId":7})"), world.call("proposals")};
    for (const std::string& reply : replies) ASSERT_TRUE(reply.starts_with("{")) << level << ": " << reply;
    const auto count = [](std::string_view reply, std::string_view text) {
      std::size_t n = 0;
      for (std::size_t at = reply.find(text); at != std::string_view::npos; at = reply.find(text, at + 1)) ++n;
      return n;
    };
    // Each text whole, where the masking leaves it: in the rows of
    // my_tickets and moved_this_week and on the person's card as the
    // subject, in the ticket as its subject, description and comment.
    const auto expect_shown = [&](std::string_view text, std::string_view shown, std::size_t ticket) {
      for (std::size_t r = 0; r < 3; ++r)
        EXPECT_NE(replies[r].find(shown), std::string::npos) << level << ": " << text << "\n" << replies[r];
      const std::string reply = world.call("ticket", fmt::format(R"({{"id":{}}})", ticket));
      EXPECT_GE(count(reply, shown), 3U) << level << ": " << text << "\n" << reply;
      if (shown != text) {
        EXPECT_EQ(reply.find(text), std::string::npos) << level << ": " << reply;
      }
    };
    std::size_t ticket = 21;
    for (const std::string_view text : kKept) expect_shown(text, text, ticket++);
    for (const Hidden& h : kHidden) expect_shown(h.text, masking ? h.masked : h.text, ticket++);
    for (const std::string_view text : proposed)
      EXPECT_NE(replies[3].find(fmt::format(R"("text":"{}")", text)), std::string::npos)
          << level << ": " << replies[3];
  }
}
