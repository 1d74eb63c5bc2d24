/*
 * Tests ticket search from the text up to the tool. Text is lowercased and its Polish letters
 * folded, cut into words, and turned into terms (a folded word plus a shorter stem). Every query
 * word must then meet the subject of an open ticket. The tool tests run on a fixture cache, where
 * people and secrets are matched only as the assistant sees them, and rows come back newest change
 * first, at most 20.
 */
#include "mcp/tools/search_tickets.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/tool_world.h"

namespace {

TEST(Search, FoldingKnowsNineLowerCaseLetters) {
  // fold_polish maps only the lowercase letters; the uppercase ones and letters from other
  // languages pass through unchanged.
  EXPECT_EQ(mcp::fold_polish("óąćęłńśźż ÓĄŁ é"), "oacelnszz ÓĄŁ é");
  // lower_and_fold lowercases first, so uppercase Polish letters get folded as well.
  EXPECT_EQ(mcp::lower_and_fold("ZGŁOSZENIE Łódź"), "zgloszenie lodz");
}

TEST(Search, TermsOfAText) {
  struct Case {
    std::string_view text;
    std::set<std::string> terms;
  };
  // Terms hold the folded word and, when it can be shortened, a stem, as in "faktury" giving
  // "faktur". "Team" has four letters and still gives nothing, so it is dropped as a stop word.
  const Case cases[] = {
      // Under four letters and stop words give nothing; four letters stay whole.
      {"API nie działa", {"dzial", "dziala"}},
      {"Team oraz zespół", {}},
      {"Błąd logowania", {"blad", "logowan", "logowania"}},
      // Digits do not count as letters but stay in the piece.
      {"v2.10 ab12cd", {"ab12cd"}},
      {"Faktury/VAT-2026", {"faktur", "faktury"}},
  };
  for (const auto& c : cases) EXPECT_EQ(mcp::search_terms(c.text), c.terms) << c.text;
}

TEST(Search, QueryWords) {
  // Tabs, no-break spaces and ideographic spaces all split words. Short words are kept with their
  // folded text but have no terms.
  const auto words = mcp::collect_query_words("  Zgłoszenia\u00a0v2 \t api\u3000");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].folded, "zgloszenia");
  EXPECT_EQ(words[0].terms, (std::set<std::string>{"zgloszen", "zgloszenia"}));
  EXPECT_EQ(words[1].folded, "v2");
  EXPECT_TRUE(words[1].terms.empty());
  EXPECT_EQ(words[2].folded, "api");
  EXPECT_TRUE(words[2].terms.empty());
  // Input made only of whitespace gives no words, which the tool reports as needing at least one
  // word.
  EXPECT_TRUE(mcp::collect_query_words(" \t\u2003").empty());
}

TEST(Search, SubjectMatching) {
  struct Case {
    std::string_view query, subject;
    bool match;
  };
  // Each case shows one rule. A declined query word meets another form of the same word through a
  // shared stem. Every query word must match, in any order. "v2.1" is not found in a subject that
  // has only "v2", and "team" is not translated, so it does not find the Polish word for team.
  const Case cases[] = {
      {"Zgłoszenie", "ZGLOSZENIE od klienta", true},
      {"zgloszenia", "Nowe zgłoszenie od klienta", true},
      {"faktur", "Błąd w fakturze", true},
      {"fakturach", "Faktura korygująca", true},
      {"raportów miesięcznych", "Miesięczny raport sprzedaży", true},
      {"raportów tygodniowych", "Miesięczny raport sprzedaży", false},
      {"raportów sprzedaży", "Sprzedaż: raport", true},
      {"port", "raport dzienny", true},
      {"api", "Rapid API", true},
      {"api", "Aplikacja", false},
      {"v2", "Wersja v2 klienta", true},
      {"v2.1", "Wersja v2 klienta", false},
      {"team", "Zespół Web", false},
      {"klient faktura", "Faktura dla klienta", true},
      {"klient faktura", "Faktura dla firmy", false},
      {"logowania serwerze", "Serwer nie pozwala na logowanie", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mcp::match_subject_words(c.subject, mcp::collect_query_words(c.query)), c.match)
        << c.query << " / " << c.subject;
}

// The tool on tests/fixtures/read_tools: open tickets 101, 102, 103, 105,
// 106 and 107; 104 is closed.
TEST(SearchTool, PolishQueriesOnTheFixture) {
  using testing_support::compact;
  // The expected rows show people as pseudonyms or "the user", and each row carries its project,
  // status and estimate.
  const std::string row103 =
      R"({"id":103,"subject":"Zgłoszenia z formularza kontaktowego","url":"https://tracker.example.com/issues/103",)"
      R"("project":"Aplikacja mobilna","projectId":11,"status":"W realizacji","assignee":"the user","estimatedHours":1.5})";
  const std::string row106 =
      R"({"id":106,"subject":"Zgłoszenie: logowanie nie działa","url":"https://tracker.example.com/issues/106",)"
      R"("project":"Aplikacja mobilna","projectId":11,"status":"Nowy","assignee":null,"estimatedHours":null})";
  const std::string row107 =
      R"({"id":107,"subject":"Eksport zgłoszeń do CSV","url":"https://tracker.example.com/issues/107",)"
      R"("project":"Portal klienta","projectId":10,"status":"W realizacji","assignee":"Person-1","estimatedHours":2.0})";
  const std::string row102 =
      R"({"id":102,"subject":"Person-1 prosi o eksport raportów","url":"https://tracker.example.com/issues/102",)"
      R"("project":"Portal klienta","projectId":10,"status":"Nowy","assignee":"the user","estimatedHours":null})";
  const std::string row105 =
      R"({"id":105,"subject":"Aplikacja się zawiesza przy płatności","url":"https://tracker.example.com/issues/105",)"
      R"("project":"Aplikacja mobilna","projectId":11,"status":"Nowy","assignee":"Person-2","estimatedHours":null})";
  auto reply = [](const std::string& rows) {
    return compact(R"({"fetchedAt":"2025-12-12T08:45:00+01:00","tickets":[)" + rows + "]}");
  };
  struct Case {
    std::string arguments, reply;
  };
  // Names and phone numbers are searched in their masked form, so the real name and the real
  // number find nothing, while "phone" matches the marker in ticket 101. A null projectId means no
  // project filter.
  const Case cases[] = {
      // Unaccented and declined: the stem of every form meets; the closed 104 never shows.
      {R"({"query":"zgloszenie"})", reply(row103 + "," + row106 + "," + row107)},
      {R"({"query":"ZGŁOSZEŃ"})", reply(row103 + "," + row106 + "," + row107)},
      {R"({"query":"zgloszenie","projectId":10})", reply(row107)},
      {R"({"query":"zgloszenie","projectId":null})", reply(row103 + "," + row106 + "," + row107)},
      {R"({"query":"raportu eksportu"})", reply(row102)},
      {R"({"query":"aplikacji platnosc"})", reply(row105)},
      {R"({"query":"działa logowania"})", reply(row106)},
      {R"({"query":"zgloszenie csv"})", reply(row107)},
      // People and secrets are matched as the assistant sees them.
      {R"({"query":"Zieliński"})", reply("")},
      {R"({"query":"600700800"})", reply("")},
      {R"({"query":"phone"})",
       reply(R"({"id":101,"subject":"Klient prosi o kontakt, tel. [phone 1]","url":"https://tracker.example.com/issues/101",)"
             R"("project":"Portal klienta","projectId":10,"status":"W realizacji","assignee":"the user","estimatedHours":4.0})")},
      {R"({"query":" \t "})", "error: query needs at least one word"},
      {R"({"query":"x","extra":1})",
       "-32602: Invalid params: unknown field `extra`, expected `query` or `projectId`"},
      {R"({"projectId":1})", "-32602: Invalid params: missing field `query`"},
      {R"({"query":"x","projectId":-1})", "-32602: Invalid params: invalid value: integer `-1`, expected u64"},
  };
  // Each case gets a fresh fixture world, so no case can see another case's state.
  for (const auto& c : cases) {
    testing_support::ToolWorld world("read_tools");
    EXPECT_EQ(world.call("search_tickets", c.arguments), c.reply) << c.arguments;
  }
}

// At the "full" level real names are shown, so a folded, unaccented surname finds the ticket, and
// the assignee comes back by name rather than as a pseudonym.
TEST(SearchTool, NamesMatchWhenPeopleAreShown) {
  testing_support::ToolWorld world("read_tools");
  world.data.write("agents.json", R"({"level":"full"})");
  EXPECT_EQ(world.call("search_tickets", R"({"query":"zielinski"})"),
            testing_support::compact(
                R"({"fetchedAt":"2025-12-12T08:45:00+01:00","tickets":[{"id":102,"subject":"Piotr Zieliński prosi o eksport raportów",)"
                R"("url":"https://tracker.example.com/issues/102","project":"Portal klienta","projectId":10,"status":"Nowy",)"
                R"("assignee":"Anna Nowak","estimatedHours":null}]})"));
}

// The checks run in this order: server connection first, then an empty query, then the cache. An
// empty query is refused without a cache, but a missing connection outranks even an empty query.
TEST(SearchTool, AnEmptyQueryIsRefusedBeforeTheCacheButAfterTheServerCheck) {
  testing_support::ToolWorld world("read_tools");
  std::filesystem::remove(world.data.path() / "cache.json");
  EXPECT_EQ(world.call("search_tickets", R"({"query":""})"), "error: query needs at least one word");
  EXPECT_EQ(world.call("search_tickets", R"({"query":"raport"})"),
            "error: Velloran has not synced yet. Open Velloran once and try again.");
  std::filesystem::remove(world.shared.path() / "instance.json");
  EXPECT_EQ(world.call("search_tickets", R"({"query":""})"),
            "error: Velloran is not connected to an Easy8 server. Open Velloran and connect it.");
}

TEST(SearchTool, TwentyRowsNewestChangeFirst) {
  testing_support::ToolWorld world;
  // The instance file gives this world a connected server, which the connection check needs before
  // any search runs.
  world.shared.write("instance.json", R"({"url":"https://t.example.com","kind":"redmine"})");
  std::string issues;
  for (int id = 1; id <= 25; ++id) {
    if (id > 1) issues += ",";
    // Ids 1..25 with updates 01..25 hours; 13 and 14 share one text.
    const int hour = id == 14 ? 13 : id;
    issues += fmt::format(
        R"("{0}":{{"id":{0},"project":{{"id":1,"name":"P"}},"tracker":{{"id":1,"name":"T"}},"status":{{"id":1,"name":"Nowy"}},)"
        R"("priority":{{"id":1,"name":"N"}},"author":{{"id":1,"name":"A"}},"subject":"Raport {0}",)"
        R"("created_on":"2025-12-01T00:00:00Z","updated_on":"2025-12-02T{1:02}:00:00Z","journals":[]}})",
        id, hour);
  }
  // Status 1 is listed as open, so all 25 tickets qualify, and "raporty" meets every "Raport N"
  // subject through its stem.
  world.data.write("cache.json", R"({"fetchedAt":"2025-12-03T00:00:00Z","openStatusIds":[1],"issues":{)" + issues + "}}");
  auto reply = json::parse(world.call("search_tickets", R"({"query":"raporty"})"));
  ASSERT_TRUE(reply);
  std::vector<std::uint64_t> ids;
  for (const auto& row : *reply->find("tickets")->as_array()) ids.push_back(*row.find("id")->as_uint());
  // Only the 20 newest rows are returned. Tickets 13 and 14 have the same update time and come out
  // with 13 first.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 13, 14, 12, 11, 10, 9, 8, 7, 6}));
}

}  // namespace
