// The built program on the sample folders with what a long-lived desktop
// leaves in them: a leap second in Velloran's files, and the temporaries of
// writes that a stopped process never finished.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "support/paths.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct SampleFolders {
  TempDir data, shared;
  SampleFolders() {
    const auto examples = fs::path(testing_support::source_dir()) / "examples";
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(examples / "data", data.path(), options);
    fs::copy(examples / "shared", shared.path(), options);
  }
  // Sets one member of a JSON file to the value written as `value`.
  void set(const TempDir& folder, const std::string& file, const std::string& key, const std::string& value) const {
    auto root = json::parse(folder.read(file));
    ASSERT_TRUE(root && root->as_object()) << file;
    root->as_object()->set(key, *json::parse(value));
    folder.write(file, json::write_pretty(*root));
  }
};

std::string tool_call(int id, const std::string& name, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + name +
         R"(","arguments":)" + arguments + "}}\n";
}

// Each call's reply line, under a fixed clock and zone.
std::vector<std::string> replies(const SampleFolders& folders, const std::string& input) {
  testing_support::RunOptions options;
  options.args = {"--data", folders.data.path().string(), "--shared", folders.shared.path().string()};
  testing_support::fix_clock(options.env, "@2025-12-15 10:00:00");
  options.env["TZ"] = "Europe/Warsaw";
  options.input = input;
  const auto result = testing_support::run_program(options);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
  return testing_support::lines_of(result.out);
}

// A leap second in the cache's fetch ledger reads as the next minute's
// first: the user's tickets come as they do without it.
TEST(OddFiles, ALeapSecondInTheCacheLeavesEveryTicketReadable) {
  const std::string call = tool_call(1, "my_tickets", "{}");
  SampleFolders plain, leap;
  plain.set(plain.data, "cache.json", "fetches",
            R"({"attempts":["2017-01-01T00:00:00Z"],"refused":{"4101":"2017-01-01T01:00:00+01:00"}})");
  leap.set(leap.data, "cache.json", "fetches",
           R"({"attempts":["2016-12-31T23:59:60Z"],"refused":{"4101":"2017-01-01T00:59:60+01:00"}})");
  const auto expected = replies(plain, call);
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_NE(expected[0].find(R"("tickets":[{"id":)"), std::string::npos) << expected[0];
  EXPECT_EQ(replies(leap, call), expected);
}

// A reminder due at a leap second shows on the Plan screen as one due a
// second later would.
TEST(OddFiles, AReminderAtALeapSecondShowsOnThePlanScreen) {
  const std::string call = tool_call(1, "on_screen", R"({"view":{"kind":"plan"}})");
  const auto reminder = [](const std::string& at) {
    return R"([{"issueId":4108,"at":")" + at +
           R"(","setAt":"2025-12-11T14:00:00Z","setIn":"ticket","subject":"BLIK","project":"Aplikacja mobilna"}])";
  };
  SampleFolders plain, leap;
  plain.set(plain.shared, "reminders.json", "reminders", reminder("2025-12-15T09:00:00+01:00"));
  leap.set(leap.shared, "reminders.json", "reminders", reminder("2025-12-15T08:59:60+01:00"));
  const auto expected = replies(plain, call);
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_NE(expected[0].find(R"("reminders":1)"), std::string::npos) << expected[0];
  EXPECT_EQ(replies(leap, call), expected);
}

// The first write of each store removes the temporaries that processes
// which no longer run left there, and keeps those of running processes.
TEST(OddFiles, TheNextWriteOfAStoreRemovesTheTemporariesOfEndedProcesses) {
  const long ended = testing_support::ended_process_id();
  ASSERT_GT(ended, 0);
  const std::string stale = std::to_string(ended) + "-0.tmp";
  const std::string live = std::to_string(::getpid()) + "-0.tmp";
  SampleFolders folders;
  for (const std::string& name : {"pseudonyms.json." + stale, "pseudonyms.json." + live})
    folders.data.write(name, R"({"next":2,"ids":{"7":1}})");
  for (const std::string& name : {"proposals.json." + stale, "proposals.json." + live})
    folders.shared.write(name, R"({"next":1,"proposals":[]})");

  const auto lines = replies(folders, tool_call(1, "my_tickets", "{}") +
                                          tool_call(2, "propose_note", R"({"issueId":4105,"text":"Ask about the )"
                                                                       R"(export.","why":"w"})"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].find("isError"), std::string::npos) << lines[1];
  EXPECT_NE(folders.shared.read("proposals.json").find("Ask about the export."), std::string::npos);
  const auto data = testing_support::names_in(folders.data.path());
  const auto shared = testing_support::names_in(folders.shared.path());
  const auto has = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_TRUE(has(data, "pseudonyms.json"));
  EXPECT_FALSE(has(data, "pseudonyms.json." + stale));
  EXPECT_TRUE(has(data, "pseudonyms.json." + live));
  EXPECT_FALSE(has(shared, "proposals.json." + stale));
  EXPECT_TRUE(has(shared, "proposals.json." + live));
}

}  // namespace
