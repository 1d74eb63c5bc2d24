// Clients hand the model only the start of the instructions: each rule that
// keeps the user's data safe must stand within the first 2,048 characters,
// and the whole text within 4,096, in every language, server kind, client and
// assistant level. The golden files of the end-to-end tests hold the whole
// text.
#include "mcp/protocol/instructions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/server_kind.h"
#include "mcp/protocol/catalogue.h"
#include "support/tool_world.h"
#include "text/unicode.h"

namespace {

constexpr std::size_t kKeptWhole = 4096;    // what Claude Code hands the model
constexpr std::size_t kReadFirst = 2048;    // what its makers ask to hold the rules

struct Rule {
  std::string name, text;
  bool people = false;  // stands only where people are pseudonyms
};

// The rules every variant holds, from the file the Claude Code test reads too.
std::vector<Rule> shared_rules() {
  std::vector<Rule> rules;
  std::istringstream lines(testing_support::fixture("initialize/rules.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    auto tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab == std::string::npos) continue;
    std::string name = line.substr(0, tab);
    rules.push_back({name, line.substr(tab + 1), name.starts_with("people")});
  }
  EXPECT_GE(rules.size(), 10u);
  return rules;
}

// Characters as a JavaScript client counts them (UTF-16 code units).
std::size_t client_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) count += unicode::next(text, at) > 0xFFFF ? 2 : 1;
  return count;
}

// Sets the process-wide server kind for one test and puts Easy8 back.
struct RedmineFlag {
  explicit RedmineFlag(bool redmine) { instance::set_redmine_flag(redmine); }
  ~RedmineFlag() { instance::set_redmine_flag(false); }
};

TEST(Instructions, EveryRuleStandsInTheFirst2048CharactersOfEveryVariant) {
  const std::vector<Rule> rules = shared_rules();
  for (bool redmine : {false, true})
    for (std::string lang : {"en", "pl"})
      for (std::string client : {"claude-code", "W5 Team"})
        for (std::string level : {"noPeople", "metadata", "full"}) {
          RedmineFlag kind(redmine);
          testing_support::ToolWorld world;
          world.data.write("lang.json", R"({"lang":")" + lang + R"("})");
          world.data.write("agents.json", R"({"level":")" + level + R"("})");
          auto params = json::parse(R"({"clientInfo":{"name":")" + client + R"("}})");
          ASSERT_TRUE(params);
          json::Value result = mcp::initialize(world.state, *params);
          const std::string& text = *result.find("instructions")->as_string();
          const std::string variant = (redmine ? "redmine " : "easy8 ") + lang + " " + client + " " + level;

          const std::string word = redmine ? "Redmine" : "Easy8";
          std::vector<Rule> expected = rules;
          expected.push_back({"server", "Nothing here changes " + word + "."});
          expected.push_back({"language", lang == "pl" ? "The user reads Velloran in Polish: write comment, text, "
                                                         "note and why in Polish, because teammates read the cards."
                                                       : "The user reads Velloran in English: write comment, text, "
                                                         "note and why in English, because teammates read the cards."});
          expected.push_back({"links", client == "W5 Team"
                                           ? "in this panel each #<id> opens that ticket inside Velloran, so never "
                                             "say you cannot link into the app and never invent a URL."
                                           : "When you list " + word + " tickets for the user, link each as "
                                             "[#<id> <subject>](qmteam://issues/<id>);"});
          for (const Rule& rule : expected) {
            auto at = text.find(rule.text);
            if (rule.people && level == "full") {
              EXPECT_EQ(at, std::string::npos) << variant << ": " << rule.name;
              continue;
            }
            ASSERT_NE(at, std::string::npos) << variant << ": " << rule.name;
            EXPECT_LE(client_chars(text.substr(0, at + rule.text.size())), kReadFirst) << variant << ": " << rule.name;
          }
          EXPECT_LE(client_chars(text), kKeptWhole) << variant;
        }
}

TEST(Instructions, NoToolDescriptionIsLongerThan2048Characters) {
  // The longest reminder menu: habits give the usual time.
  const std::string_view menu =
      "in an hour = now plus one hour, afternoon = today at 15:00, morning = the next workday at 09:00, next week = "
      "next Monday at 09:00, their usual time = 10:15 on the next workday, or today if it is still ahead";
  for (bool redmine : {false, true})
    for (bool log_comment : {false, true}) {
      RedmineFlag kind(redmine);
      for (const json::Value& tool : mcp::list_tools(menu, log_comment, true)) {
        const std::string& name = *tool.find("name")->as_string();
        EXPECT_LE(client_chars(*tool.find("description")->as_string()), kReadFirst) << name;
      }
    }
}

}  // namespace
