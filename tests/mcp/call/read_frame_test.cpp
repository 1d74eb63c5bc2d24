#include "mcp/call/read_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/tool_world.h"

namespace {

using testing_support::ToolWorld;

// The subject of a row of a reply.
std::string subject_of(const std::string& reply, std::uint64_t id) {
  auto value = json::parse(reply);
  if (!value || value->find("tickets") == nullptr) return "no reply: " + reply;
  for (const auto& row : *value->find("tickets")->as_array())
    if (*row.find("id")->as_uint() == id) return *row.find("subject")->as_string();
  return "no row";
}

// Ticket 102 of the fixture gets a phone number of its own beside 101's.
void second_phone(ToolWorld& world) {
  std::string cache = world.data.read("cache.json");
  const std::string subject = "Piotr Zieliński prosi o eksport raportów";
  cache.replace(cache.find(subject), subject.size(), "Eksport raportów, tel. 500600700");
  world.data.write("cache.json", cache);
}

TEST(ReadFrame, APlaceholderKeepsItsNumberAcrossTheCallsOfAProcess) {
  ToolWorld world("read_tools");
  EXPECT_EQ(subject_of(world.call("my_tickets"), 101), "Klient prosi o kontakt, tel. [phone 1]");
  // 102 now comes first in the reply, yet 101's number stays.
  second_phone(world);
  const std::string second = world.call("my_tickets");
  EXPECT_EQ(subject_of(second, 102), "Eksport raportów, tel. [phone 2]");
  EXPECT_EQ(subject_of(second, 101), "Klient prosi o kontakt, tel. [phone 1]");

  // Another process starts its own table.
  world.state.placeholders = mcp::make_placeholder_table();
  EXPECT_EQ(subject_of(world.call("my_tickets"), 102), "Eksport raportów, tel. [phone 1]");
}

TEST(ReadFrame, SearchMatchingLeavesTheNumberingAlone) {
  ToolWorld world("read_tools");
  second_phone(world);
  // Every open subject is masked to be matched, 101's too; only the row numbers.
  EXPECT_EQ(subject_of(world.call("search_tickets", R"({"query":"eksport raportu"})"), 102),
            "Eksport raportów, tel. [phone 1]");
  const std::string mine = world.call("my_tickets");
  EXPECT_EQ(subject_of(mine, 102), "Eksport raportów, tel. [phone 1]");
  EXPECT_EQ(subject_of(mine, 101), "Klient prosi o kontakt, tel. [phone 2]");
}

TEST(ReadFrame, SharedTicketTexts) {
  cache::Issue ticket;
  ticket.id = 42;
  ticket.project = {7, "Portal"};
  ticket.status = {1, "Nowy"};
  ticket.priority = {2, "Pilny"};
  ticket.subject = "Hasło do VPN";
  ticket.updated_on = "2025-12-01T10:00:00+01:00";
  auto texts_of = [&](files::Level level) {
    mask::MaskState mask;
    mask.level = level;
    mask.placeholders = mcp::make_placeholder_table();
    mcp::ReadFrame frame{"https://t.example.com/redmine/", nullptr, nullptr, &mask};
    auto text = [](const std::optional<mask::Shown>& shown) { return shown ? shown->text() : std::string("null"); };
    return text(mcp::shown_project(frame, ticket)) + "|" + text(mcp::shown_status(frame, ticket)) + "|" +
           text(mcp::shown_priority(frame, ticket)) + "|" + text(mcp::shown_assignee(frame, ticket)) + "|" +
           mcp::ticket_url(frame.base_url, ticket.id);
  };
  // A final slash of the base URL stays; a ticket nobody holds has no assignee.
  EXPECT_EQ(texts_of(files::Level::NoPeople), "Portal|Nowy|Pilny|null|https://t.example.com/redmine//issues/42");
  ticket.assigned_to = cache::Named{5, "Jan Kowalski"};
  EXPECT_EQ(texts_of(files::Level::Full), "Portal|Nowy|Pilny|Jan Kowalski|https://t.example.com/redmine//issues/42");
}

}  // namespace

namespace kept {

// Every read tool that answers from the files alone (`subtasks` waits for a
// fetch on this fixture), with arguments that reach
// the masked texts of the fixture: subjects, excerpts of comments, notes.
struct ToolCall {
  const char* name;
  const char* arguments;
};
constexpr ToolCall kReadCalls[] = {
    {"my_tickets", "{}"},
    {"search_tickets", R"({"query":"eksport zgłoszenia"})"},
    {"search_tickets", R"({"query":"kontakt"})"},
    {"ticket", R"({"id":101})"},
    {"ticket", R"({"id":102})"},
    {"my_day", "{}"},
    {"my_notes", "{}"},
    {"proposals", "{}"},
    {"team_stuck", "{}"},
    {"team_history", "{}"},
    {"moved_this_week", "{}"},
    {"person", R"({"personId":"Person-2"})"},
    {"person", R"({"personId":"Person-3"})"},
    {"team_load", "{}"},
    {"on_screen", R"({"view":{"kind":"stuck"}})"},
    {"on_screen", R"({"view":{"kind":"team","section":"people"}})"},
    {"on_screen", R"({"view":{"kind":"standup"}})"},
    {"on_screen", R"({"view":{"kind":"moved","range":"lastWeek"}})"},
    {"on_screen", R"({"view":{"kind":"search","query":"eksport","ids":[101,102,103]}})"},
    {"on_screen", R"({"view":{"kind":"notes","who":"all","query":"klient"}})"},
};

// The reply a new process gives on the same folders. Personal numbers are
// numbered in the process's table, shared here, so that they read alike.
std::string fresh_reply(ToolWorld& world, const ToolCall& call) {
  mcp::ServerState fresh;
  fresh.data = world.state.data;
  fresh.shared = world.state.shared;
  fresh.placeholders = world.state.placeholders;
  auto args = json::parse(call.arguments);
  mcp::CallContext context(fresh);
  return testing_support::show(mcp::dispatch_tool_call(context, call.name, std::move(*args)));
}

void expect_fresh_replies(ToolWorld& world, const std::string& after) {
  for (const ToolCall& call : kReadCalls) {
    const std::string reply = world.call(call.name, call.arguments);
    EXPECT_EQ(reply, fresh_reply(world, call)) << call.name << " " << call.arguments << " after " << after;
  }
}

// The fixture's texts name the team, the user and an outsider, and hold a
// personal number, in subjects and comments alike.
void name_people_in_texts(ToolWorld& world) {
  std::string cache = world.data.read("cache.json");
  const auto replace = [&](std::string_view from, std::string_view to) {
    cache.replace(cache.find(from), from.size(), to);
  };
  replace("Zgłoszenia z formularza kontaktowego", "Anna Nowak i Tomasz Wrona: formularz kontaktowy");
  replace("<p>Dzwoniłam wczoraj.</p>", "<p>Dzwoniłam wczoraj do Piotra Zielińskiego, tel. 500 600 700.</p>");
  world.data.write("cache.json", cache);
}

}  // namespace kept

// What one call masked is kept for the next only while everything it was
// masked under stays: each change below, made between calls, gives the
// replies a new process gives.
TEST(ReadFrame, KeptMaskingFollowsEveryChangeBetweenCalls) {
  struct Case {
    const char* what;
    void (*change)(ToolWorld&);
  };
  const Case cases[] = {
      {"nothing", [](ToolWorld&) {}},
      {"the level to full", [](ToolWorld& w) { w.data.write("agents.json", R"({"level":"full"})"); }},
      {"the level to metadata", [](ToolWorld& w) { w.data.write("agents.json", R"({"level":"metadata"})"); }},
      {"the language", [](ToolWorld& w) { w.data.write("lang.json", R"({"lang":"pl"})"); }},
      {"the signed-in user",
       [](ToolWorld& w) {
         std::string cache = w.data.read("cache.json");
         const std::string me = R"("me": {"id": 1, "login": "anna", "name": "Anna Nowak"})";
         ASSERT_NE(cache.find(me), std::string::npos);
         cache.replace(cache.find(me), me.size(), R"("me": {"id": 3, "login": "ekowalczyk", "name": "Ewa Kowalczyk"})");
         w.data.write("cache.json", cache);
       }},
      {"the cache",
       [](ToolWorld& w) {
         std::string cache = w.data.read("cache.json");
         const std::string subject = "Klient prosi o kontakt, tel. 600700800";
         cache.replace(cache.find(subject), subject.size(), "Klient Ewy Kowalczyk prosi o eksport, tel. 600700801");
         w.data.write("cache.json", cache);
       }},
      {"the team", [](ToolWorld& w) {
         w.data.write("team.json", R"({"people":[{"id":1,"name":"Anna Nowak","login":"anna","roles":[]},)"
                                   R"({"id":3,"name":"Ewa Kowalczyk","login":"ekowalczyk","roles":[]}]})");
       }},
      {"the pseudonyms", [](ToolWorld& w) {
         w.data.write("pseudonyms.json", R"({"next":40,"ids":{"2":31,"3":32,"9":33}})");
       }},
      {"the pseudonyms removed", [](ToolWorld& w) { std::filesystem::remove(w.data.path() / "pseudonyms.json"); }},
  };
  for (const Case& c : cases) {
    ToolWorld world("read_tools");
    kept::name_people_in_texts(world);
    for (const kept::ToolCall& call : kept::kReadCalls) static_cast<void>(world.call(call.name, call.arguments));
    c.change(world);
    kept::expect_fresh_replies(world, c.what);
  }
}

// A new placeholder table numbers afresh: a text kept from the old table's
// numbering is not shown again.
TEST(ReadFrame, KeptMaskingFollowsANewPlaceholderTable) {
  ToolWorld world("read_tools");
  EXPECT_EQ(subject_of(world.call("my_tickets"), 101), "Klient prosi o kontakt, tel. [phone 1]");
  world.state.placeholders = mcp::make_placeholder_table();
  second_phone(world);
  std::string mine = world.call("my_tickets");
  EXPECT_EQ(subject_of(mine, 102), "Eksport raportów, tel. [phone 1]");
  EXPECT_EQ(subject_of(mine, 101), "Klient prosi o kontakt, tel. [phone 2]");
  // The same cache, a new table again: still numbered in reply order.
  world.state.placeholders = mcp::make_placeholder_table();
  mine = world.call("my_tickets");
  EXPECT_EQ(subject_of(mine, 102), "Eksport raportów, tel. [phone 1]");
  EXPECT_EQ(subject_of(mine, 101), "Klient prosi o kontakt, tel. [phone 2]");
}

// Whatever the calls before, in whatever order, a reply is the one a new
// process gives.
TEST(ReadFrame, EveryReplyAfterAnySequenceOfCallsIsANewProcesssReply) {
  ToolWorld world("read_tools");
  kept::name_people_in_texts(world);
  constexpr std::size_t kCalls = std::size(kept::kReadCalls);
  for (std::size_t step : {1, 5, 8, 11}) {
    for (std::size_t k = 0, i = step % kCalls; k < kCalls; ++k, i = (i + step) % kCalls) {
      const kept::ToolCall& call = kept::kReadCalls[i];
      EXPECT_EQ(world.call(call.name, call.arguments), kept::fresh_reply(world, call))
          << call.name << " " << call.arguments << " in steps of " << step;
    }
  }
}
