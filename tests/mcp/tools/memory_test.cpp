#include "mcp/tools/memory_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/zone.h"
#include "support/tool_world.h"

namespace {

using testing_support::ToolWorld;

class MemoryTools : public ::testing::Test {
 public:
  MemoryTools() : clock_(*json::DateTime::parse("2026-03-02T09:00:00Z")->instant()), zone_("Europe/Warsaw") {
    world.shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    world.data.write("team.json", R"({"people":[{"id":3,"name":"Anna Nowak","login":"anowak","roles":[]}]})");
    world.state.memory_mark = true;
  }

  std::string remember(const std::string& text, std::optional<std::uint32_t> replaces = std::nullopt) {
    json::Object args{{"text", text}};
    if (replaces) args.push_back("replaces", *replaces);
    return world.call("remember", json::write_compact(json::Value(std::move(args))));
  }
  std::string forget(std::uint32_t id) { return world.call("forget", R"({"id":)" + std::to_string(id) + "}"); }

  static std::string saved(std::uint32_t id, const std::string& text) {
    return R"({"kind":"saved","id":)" + std::to_string(id) + R"(,"text":")" + text + R"(","before":null})";
  }

  platform::ScopedClock clock_;
  platform::ScopedZone zone_;
  ToolWorld world;
};

TEST_F(MemoryTools, RefusalsAndChangesInOrder) {
  const std::string longest(240, 'x');
  struct Step {
    const char* what;
    std::function<std::string(MemoryTools&)> call;
    std::string reply;
  };
  const std::vector<Step> steps = {
      {"blanks only", [](MemoryTools& t) { return t.remember(" \t\u00a0"); }, "error: A memory needs some text."},
      {"241 characters", [&](MemoryTools& t) { return t.remember(longest + "y"); },
       "error: A memory is at most 240 characters; shorten it."},
      {"240 characters with blanks around", [&](MemoryTools& t) { return t.remember("  " + longest + " \n"); },
       saved(1, longest)},
      {"people and numbers masked", [](MemoryTools& t) { return t.remember("Ask Anna Nowak, tel. 600700800"); },
       saved(2, "Ask Person-1, tel. [phone]")},
      {"the same text after masking", [](MemoryTools& t) { return t.remember(" Ask Anna Nowak, tel. 600700800 "); },
       "error: This is already remembered as memory 2."},
      {"replacing a memory that is not there", [](MemoryTools& t) { return t.remember("x", 9); },
       "error: There is no memory 9."},
      {"replacing memory 1 with the text of memory 2",
       [](MemoryTools& t) { return t.remember("Ask Anna Nowak, tel. 600700800", 1); },
       R"({"kind":"updated","id":1,"text":"Ask Person-1, tel. [phone]","before":")" + longest + R"("})"},
      {"forgetting a memory that is not there", [](MemoryTools& t) { return t.forget(9); },
       "error: There is no memory 9."},
      {"forgetting", [](MemoryTools& t) { return t.forget(2); },
       R"({"kind":"forgotten","id":2,"text":"Ask Person-1, tel. [phone]","before":null})"},
      {"ids go on after a forgotten one", [](MemoryTools& t) { return t.remember("Short answers"); },
       saved(3, "Short answers")},
  };
  for (const Step& step : steps) EXPECT_EQ(step.call(*this), step.reply) << step.what;
}

TEST_F(MemoryTools, TheFileIsReadOnceAndNeverWritten) {
  const std::string file =
      R"({"next":5,"entries":[{"id":5,"text":"Answers in Polish.","at":"2026-02-01T09:00:00+01:00"}]})";
  world.data.write("ask-memory.json", file);
  // Five stands beside `next` 5: the new memory takes the next free id.
  EXPECT_EQ(remember("Logs time at the end of the day."), saved(6, "Logs time at the end of the day."));
  world.data.write("ask-memory.json", R"({"next":1,"entries":[]})");
  EXPECT_EQ(remember("Answers in Polish."), "error: This is already remembered as memory 5.");
  EXPECT_EQ(forget(5), R"({"kind":"forgotten","id":5,"text":"Answers in Polish.","before":null})");
  EXPECT_EQ(remember("Answers in Polish."), saved(7, "Answers in Polish."));
  EXPECT_EQ(world.data.read("ask-memory.json"), R"({"next":1,"entries":[]})");
}

TEST_F(MemoryTools, ThirtyMemoriesAreTheLimitForNewOnes) {
  std::string file = R"({"next":31,"entries":[)";
  for (int id = 1; id <= 30; ++id)
    file += (id > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"text":"m)" +
            std::to_string(id) + R"(","at":"2026-02-01T09:00:00Z"})";
  world.data.write("ask-memory.json", file + "]}");
  EXPECT_EQ(remember("one more"), "error: Memory is full (30). Forget or merge an entry first.");
  EXPECT_EQ(remember("m30 again", 30), R"({"kind":"updated","id":30,"text":"m30 again","before":"m30"})");
  EXPECT_EQ(forget(1), R"({"kind":"forgotten","id":1,"text":"m1","before":null})");
  EXPECT_EQ(remember("one more"), saved(31, "one more"));
}

TEST_F(MemoryTools, OfferedOnlyWhileMemoryIsAllowed) {
  const std::string unknown = "-32602: Unknown tool: remember";
  struct Case {
    const char* what;
    bool mark;
    std::optional<std::string> agents;
    std::optional<std::string> memory_file;
    bool allowed;
  };
  const Case cases[] = {
      {"the mark unset", false, std::nullopt, std::nullopt, false},
      {"the mark set, no files", true, std::nullopt, std::nullopt, true},
      {"the level full", true, R"({"level":"full"})", std::nullopt, false},
      {"the level metadata", true, R"({"level":"metadata"})", std::nullopt, true},
      {"switched off in Velloran", true, std::nullopt, R"({"on":false})", false},
      {"a file that does not read", true, std::nullopt, "{on", true},
  };
  for (const Case& c : cases) {
    ToolWorld fresh;
    fresh.shared.write("instance.json", R"({"url":"https://tracker.example.com","kind":"redmine"})");
    fresh.state.memory_mark = c.mark;
    if (c.agents) fresh.data.write("agents.json", *c.agents);
    if (c.memory_file) fresh.data.write("ask-memory.json", *c.memory_file);
    const std::string reply = fresh.call("remember", R"({"text":"Short answers"})");
    EXPECT_EQ(reply, c.allowed ? saved(1, "Short answers") : unknown) << c.what;
  }
}

}  // namespace
