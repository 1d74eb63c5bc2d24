// The whole catalogue compared with hand-written golden files for the inputs
// that change it: the server kind, the log-comment switch, the memory tools
// and the reminder menu of the moment.
#include "mcp/protocol/catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "support/tool_world.h"
#include "velloran/instance.h"

namespace {

// The golden reply as compact JSON, so that 24 and 24.0 stay apart.
std::string golden(const std::string& name) {
  return testing_support::compact(testing_support::fixture("catalogue/" + name));
}

// Sets the process-wide server kind for one test and puts Easy8 back.
struct ServerKind {
  explicit ServerKind(bool redmine) { instance::set_redmine_flag(redmine); }
  ~ServerKind() { instance::set_redmine_flag(false); }
};

std::string reply(std::string_view menu, bool log_comment, bool memory) {
  json::Object result;
  result.push_back("tools", mcp::list_tools(menu, log_comment, memory));
  return json::write_compact(result);
}

// The menu of a Tuesday morning without habits.
constexpr std::string_view kMenuTuesday =
    "in an hour = now plus one hour, afternoon = today at 15:00, morning = the next workday at 09:00, next week = "
    "next Monday at 09:00";
constexpr std::string_view kMenuA =
    "in an hour = now plus one hour, afternoon = today at 13:00, morning = the next workday at 09:00, next week = "
    "next Monday at 09:00";
constexpr std::string_view kMenuB =
    "morning = the next workday at 08:30, next week = next Monday at 08:30, their usual time = 10:15 on the next "
    "workday, or today if it is still ahead";

TEST(Catalogue, WholeReplyFollowsKindSwitchMemoryAndMenu) {
  struct Case {
    const char* golden;
    bool redmine;
    std::string_view menu;
    bool log_comment;
    bool memory;
  };
  const Case cases[] = {
      {"easy8_log_comment.json", false, kMenuTuesday, true, false},
      {"redmine_no_log_comment.json", true, kMenuTuesday, false, false},
      {"easy8_log_comment_memory_menu_a.json", false, kMenuA, true, true},
      {"redmine_no_log_comment_memory_menu_b.json", true, kMenuB, false, true},
  };
  for (const auto& c : cases) {
    ServerKind kind(c.redmine);
    EXPECT_EQ(reply(c.menu, c.log_comment, c.memory), golden(c.golden)) << c.golden;
  }
}

TEST(Catalogue, NamesAreUniqueAndEverySchemaIsAClosedObject) {
  for (bool memory : {false, true}) {
    json::Array tools = mcp::list_tools("", true, memory);
    ASSERT_EQ(tools.size(), memory ? 29u : 27u);
    std::set<std::string> names;
    for (const json::Value& tool : tools) {
      const std::string* name = tool.find("name")->as_string();
      ASSERT_NE(name, nullptr);
      EXPECT_TRUE(names.insert(*name).second) << *name;
      const json::Value* schema = tool.find("inputSchema");
      ASSERT_NE(schema, nullptr) << *name;
      EXPECT_EQ(*schema->find("type"), json::Value("object")) << *name;
      EXPECT_EQ(*schema->find("additionalProperties"), json::Value(false)) << *name;
      ASSERT_TRUE(schema->find("properties")->is_object()) << *name;
      // Every required name is one of the properties.
      for (const json::Value& required : *schema->find("required")->as_array())
        EXPECT_TRUE(schema->find("properties")->as_object()->contains(*required.as_string())) << *name;
    }
  }
}

TEST(Catalogue, MenuTextGoesInUnchanged) {
  // A menu that looks like the catalogue's own marks, or holds quotes, is
  // text and nothing else.
  const std::string_view menu = R"(in an hour = now plus one hour, {server} "x" \ {style})";
  json::Array tools = mcp::list_tools(menu, true, false);
  const json::Value& reminder = tools.at(18);
  ASSERT_EQ(*reminder.find("name"), json::Value("propose_reminder"));
  const std::string& description = *reminder.find("description")->as_string();
  EXPECT_NE(description.find(std::string("The user's reminder menu offers: ") + std::string(menu) +
                             ". Map \"tomorrow morning\""),
            std::string::npos)
      << description;
}

}  // namespace
