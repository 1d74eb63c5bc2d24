// People whom the cache names outside the team, through the built program:
// their first names, diminutives, logins and the lower-case forms of their
// names never reach the assistant from `ticket`, `my_tickets` or the
// excerpts of `moved_this_week`, at either masking level; and a proposal
// written with a label comes back with the name, which the `proposals`
// tool masks again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "support/process.h"

namespace {

using testing_support::TempDir;

std::string outsider_call(int id, const std::string& name, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + name +
         R"(","arguments":)" + arguments + "}}\n";
}

// The text the assistant reads of a reply: its structured content, written
// compact, or the error text.
std::string outsider_reply_text(const std::string& line) {
  const auto message = json::parse(line);
  if (!message || message->as_object() == nullptr) return line;
  const json::Value* result = message->as_object()->find("result");
  if (result == nullptr || result->as_object() == nullptr) return line;
  const json::Value* content = result->as_object()->find("structuredContent");
  return json::write_compact(content != nullptr ? *content : *result);
}

// Forms of the names of the people outside the team (Krzysztof Kwasik,
// Justyna Wilk, Grzegorz Mazur, Jan Zieliński) and of the teammate Piotr
// Zieliński, as the fixture writes them.
constexpr std::string_view kOutsiderNames[] = {"Krzys", "Krzyś", "Kwasik", "kwasik", "Justyn", "Wilk", "jwilk", "Grzes",
                                       "Grzeg", "Mazur", "Zieli", "zieli", "Piotr", "Jan "};

struct OutsiderRun {
  std::vector<std::string> replies;
  std::string err;
};

OutsiderRun run_outsiders(const TempDir& data, const TempDir& shared, const std::string& level, const std::string& input) {
  data.write("agents.json", R"({"level":")" + level + R"("})");
  testing_support::RunOptions options;
  options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
  testing_support::fix_clock(options.env, "@2025-12-12 10:00:00");
  options.env["TZ"] = "Europe/Warsaw";
  options.input = input;
  const auto result = testing_support::run_program(options);
  OutsiderRun out{{}, result.err};
  for (const std::string& line : testing_support::lines_of(result.out)) out.replies.push_back(outsider_reply_text(line));
  return out;
}

void expect_no_outsider_names(const std::string& reply) {
  for (std::string_view name : kOutsiderNames) EXPECT_EQ(reply.find(name), std::string::npos) << name << " in " << reply;
}

// Numbers: Piotr Zieliński 1, Ewa Kowalczyk 2 (the user Anna Nowak has
// none), then Krzysztof Kwasik 3, Justyna Wilk 4, Grzegorz Mazur 5 and Jan
// Zieliński 6.
TEST(OutsiderNames, ReadToolsAtBothLevels) {
  struct Case {
    std::string level;
    std::vector<std::string> shown;  // in the replies of ticket, my_tickets and moved_this_week, in order
  };
  const Case cases[] = {
      {"noPeople",
       {R"("subject":"Person-3 prosi o raport dla Person-6")", "Wysłałem Person-4 plik umowa_Person-3.pdf",
        "Person-5 ma scenariusze, zapytaj Person-3 albo Person-4_adm",
        "Rozmawiałem z Person-3 i Person-4, wilk i kot zostają.", R"("subject":"Umowa od Person-5 dla Person-4")",
        "Rozmawiałem z Person-3 i Person-4, wilk i kot zostają."}},
      {"metadata",
       {R"("subject":"Person-3 prosi o raport dla Person-6")", R"("subject":"Person-3 prosi o raport dla Person-6")",
        R"("subject":"Umowa od Person-5 dla Person-4")"}},
  };
  for (const Case& c : cases) {
    TempDir data, shared;
    testing_support::copy_fixture_folders("outsider_names", data, shared);
    const OutsiderRun result = run_outsiders(data, shared, c.level,
                           outsider_call(1, "ticket", R"({"id":101})") + outsider_call(2, "my_tickets", "{}") +
                               outsider_call(3, "moved_this_week", "{}"));
    ASSERT_EQ(result.replies.size(), 3u) << result.err;
    const std::string all = result.replies[0] + result.replies[1] + result.replies[2];
    std::size_t from = 0;
    for (const std::string& text : c.shown) {
      const std::size_t at = all.find(text, from);
      EXPECT_NE(at, std::string::npos) << c.level << ": " << text << "\n" << all;
      if (at != std::string::npos) from = at;
    }
    for (const std::string& reply : result.replies) expect_no_outsider_names(reply);
    EXPECT_EQ(result.err, "");
  }
}

// Half a name beside the other half, in a form the name facts tie to the
// first name (Jiří Dvořák, 4, as "Jirka"; Bill Gates, 6, as "William"), and
// a name the way back writes as stored in the cases Polish gives it (René
// Martin, 5, as "Renégo"), hidden in the ticket and in the week's excerpts;
// a word beside a half that is no form of that person stays (Grzegorz
// Mazur is 3), so does a word of the language.
TEST(OutsiderNames, HalvesAndCasesOfNamesWrittenAsStored) {
  TempDir data, shared;
  testing_support::copy_fixture_folders("half_names", data, shared);
  const OutsiderRun result = run_outsiders(
      data, shared, "noPeople",
      outsider_call(1, "ticket", R"({"id":103})") + outsider_call(2, "moved_this_week", "{}"));
  ASSERT_EQ(result.replies.size(), 2u) << result.err;
  const std::string comment =
      "Person-4 potwierdził, dzięki Person-5. Person-4 Person-3 i Deploy Person-4 zostają osobno; stop niklu z renem "
      "też.";
  const std::string shown[] = {
      R"("subject":"Deploy od Person-4")",
      "Person-4 zrobi deploy. Zapytaj Person-4 o hasło, bez Person-5 nie ruszymy.",
      "Person-6 ma klucz.",
      comment,
  };
  for (const std::string& text : shown)
    EXPECT_NE(result.replies[0].find(text), std::string::npos) << text << "\n" << result.replies[0];
  EXPECT_NE(result.replies[1].find(comment), std::string::npos) << result.replies[1];
  for (const std::string& reply : result.replies)
    for (std::string_view name : {"Jir", "Jiř", "Dvo", "Ren", "Gates", "William", "Martin", "Mazur"})
      EXPECT_EQ(reply.find(name), std::string::npos) << name << " in " << reply;
  EXPECT_EQ(result.err, "");
}

TEST(OutsiderNames, AProposalGoesBackWithTheNameAndComesAgainMasked) {
  TempDir data, shared;
  testing_support::copy_fixture_folders("outsider_names", data, shared);
  const OutsiderRun result =
      run_outsiders(data, shared, "noPeople",
          outsider_call(1, "propose_comment",
               R"({"issueId":101,"text":"Przekażę raport Person-3:dat, Krzysztof dostanie go jutro.","why":"Prośba Person-3:gen"})") +
              outsider_call(2, "proposals", "{}"));
  ASSERT_EQ(result.replies.size(), 2u) << result.err;
  const std::string stored = shared.read("proposals.json");
  EXPECT_NE(stored.find("Przekażę raport Krzysztofowi Kwasikowi, Krzysztof dostanie go jutro."), std::string::npos)
      << stored;
  EXPECT_NE(stored.find("Prośba Krzysztofa Kwasika"), std::string::npos) << stored;
  // Shown again with the case each form was written in.
  EXPECT_NE(result.replies[1].find(R"("why":"Prośba Person-3:gen")"), std::string::npos) << result.replies[1];
  EXPECT_NE(result.replies[1].find("Przekażę raport Person-3:dat, Person-3 dostanie go jutro."), std::string::npos)
      << result.replies[1];
  for (const std::string& reply : result.replies) expect_no_outsider_names(reply);
}

}  // namespace
