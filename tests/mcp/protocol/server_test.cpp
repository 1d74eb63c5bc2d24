#include "mcp/protocol/server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "mcp/call/state.h"
#include "platform/files.h"
#include "support/process.h"
#include "velloran/instance.h"

namespace {

using testing_support::TempDir;

// A server on the read tools' folders with every file a read tool may look
// at present, so that a second reading of any of them would show.
struct OneReadPerCall : ::testing::Test {
  TempDir data, shared;
  mcp::ServerState state;

  void SetUp() override {
    testing_support::copy_fixture_folders("read_tools", data, shared);
    data.write("lang.json", R"({"lang":"pl"})");
    data.write("agents.json", R"({"level":"noPeople","logComment":false})");
    shared.write("calendar.json", R"({"hoursPerDay":7})");
    shared.write("logins.json", R"({"2":"pzielinski"})");
    shared.write("people.json", R"([{"id":3,"name":"Ewa Kowalska","login":"ekowalska"}])");
    state.data = data.path();
    state.shared = shared.path();
    state.placeholders = mcp::make_placeholder_table();
  }
  void TearDown() override { instance::set_redmine_flag(false); }

  // The openings of each file during one `tools/call` message.
  std::map<std::string, int> call(platform::OpenCounter& counter, std::string_view params) {
    const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + std::string(params) + "}";
    EXPECT_TRUE(mcp::handle_message(state, line));
    return counter.take();
  }

  [[nodiscard]] std::string cache_path() const { return (data.path() / "cache.json").string(); }
};

// The pseudonym table is read again when the call's new pseudonyms are
// saved: that read belongs to the save's own lock-read-change-write.
void expect_each_at_most_once(const std::map<std::string, int>& opens, std::string_view what) {
  for (const auto& [path, count] : opens)
    EXPECT_LE(count, path.ends_with("pseudonyms.json") ? 2 : 1) << what << ": " << path;
}

TEST_F(OneReadPerCall, EachFileOnceAndTheCacheOnlyWhenItChanged) {
  for (std::string_view params : {R"({"name":"my_tickets","arguments":{}})",
                                  R"({"name":"search_tickets","arguments":{"query":"klient"}})",
                                  R"({"name":"no_such_tool","arguments":{}})"}) {
    SCOPED_TRACE(params);
    mcp::ServerState fresh;
    fresh.data = state.data;
    fresh.shared = state.shared;
    fresh.placeholders = mcp::make_placeholder_table();
    std::swap(state, fresh);
    platform::OpenCounter counter;

    const auto first = call(counter, params);
    expect_each_at_most_once(first, "first call");
    EXPECT_EQ(first.count(cache_path()), 1u);
    EXPECT_EQ(first.count((shared.path() / "instance.json").string()), 1u);

    const auto second = call(counter, params);
    expect_each_at_most_once(second, "second call");
    EXPECT_EQ(second.count(cache_path()), 0u);

    // The same bytes through a rename: another file, read again once.
    std::filesystem::copy_file(cache_path(), cache_path() + ".new");
    std::filesystem::rename(cache_path() + ".new", cache_path());
    const auto replaced = call(counter, params);
    expect_each_at_most_once(replaced, "after the replacement");
    EXPECT_EQ(replaced.count(cache_path()), 1u);
  }
}

}  // namespace
