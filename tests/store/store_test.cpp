#include "store/store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::TempDir;

struct Journal {
  std::vector<std::uint64_t> entries;
  friend bool operator==(const Journal&, const Journal&) = default;
};

}  // namespace

template <>
struct json::Record<Journal> {
  static constexpr std::string_view name = "Journal";
  static constexpr auto fields = std::tuple{json::defaulted("entries", &Journal::entries)};
};

namespace {

using Strings = std::vector<std::string>;

TEST(LockStore, CreatesTheFolderAndAnEmptyLockFile) {
  TempDir dir;
  auto folder = dir.path() / "a" / "b";
  {
    auto lock = store::lock_store(folder, "proposals");
    ASSERT_TRUE(lock) << lock.error().message;
  }
  EXPECT_EQ(names_in(folder), Strings{"proposals.lock"});
  EXPECT_EQ(dir.read("a/b/proposals.lock"), "");

  dir.write("file", "x");
  auto blocked = store::lock_store(dir.path() / "file" / "sub", "proposals");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), (store::Error{store::Error::Kind::Io, "Not a directory (os error 20)"}));
}

TEST(LockStoreAtPath, TakesTheLockOfTheStoreHoldingTheFile) {
  struct Case {
    std::string file;
    std::string lock;
  };
  const Case cases[] = {
      {"proposals.json", "proposals.lock"},
      {"plan_learn.team.json", "plan_learn.team.lock"},
      {"notes", "notes.lock"},
      {"sub/fetch-requests.json", "sub/fetch-requests.lock"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    { ASSERT_TRUE(store::lock_store_at_path(dir.path() / c.file)); }
    EXPECT_TRUE(fs::exists(dir.path() / c.lock)) << c.file;
  }
}

TEST(TempPath, TakesOneCounterValueForEveryStore) {
  auto first = store::temp_path("/x", "proposals");
  auto second = store::temp_path("/y", "pseudonyms");
  unsigned long long n = 0;
  auto pattern = fmt::format("proposals.json.{}-%llu.tmp", ::getpid());
  ASSERT_EQ(std::sscanf(first.filename().c_str(), pattern.c_str(), &n), 1);
  EXPECT_EQ(first, fs::path(fmt::format("/x/proposals.json.{}-{}.tmp", ::getpid(), n)));
  EXPECT_EQ(second, fs::path(fmt::format("/y/pseudonyms.json.{}-{}.tmp", ::getpid(), n + 1)));
}

TEST(WriteReplace, AFailedRenameLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.write("proposals.json/inside", "old");
  auto written = store::write_replace(store::temp_path(dir.path(), "proposals"), dir.path() / "proposals.json", "{}");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir.path()), Strings{"proposals.json"});
  EXPECT_EQ(dir.read("proposals.json/inside"), "old");
}

// How each policy treats each state of the data file.
TEST(ReadStore, MissingUnreadableAndMalformedFilesFollowThePolicy) {
  using store::OnMalformed;
  const std::string cut = "{\"entries\": [1, 2";
  struct Case {
    std::string label;
    std::optional<std::string> content;  // none: no data file
    OnMalformed policy;
    std::optional<Journal> expected;     // none: an error
    std::string error_prefix;
    Strings files_after;
  };
  const Case cases[] = {
      {"missing", std::nullopt, OnMalformed::Error, Journal{}, "", {}},
      {"missing", std::nullopt, OnMalformed::Quarantine, Journal{}, "", {}},
      {"whitespace after", "{\"entries\": [3]}\n \t\r\n", OnMalformed::Error, Journal{{3}}, "", {"j.json"}},
      {"no entries key", "{\"other\": 1}", OnMalformed::Error, Journal{}, "", {"j.json"}},
      {"x after", "{\"entries\": [3]}x", OnMalformed::Error, std::nullopt, "trailing characters at line 1 column ",
       {"j.json"}},
      {"cut error", cut, OnMalformed::Error, std::nullopt, "EOF while parsing a list at line 1 column ", {"j.json"}},
      {"cut default", cut, OnMalformed::Default, Journal{}, "", {"j.json"}},
      {"cut quarantine", cut, OnMalformed::Quarantine, Journal{}, "", {"j.json.bad"}},
      {"empty file", "", OnMalformed::Error, std::nullopt, "EOF while parsing a value at line 1 column ", {"j.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    if (c.content) dir.write("j.json", *c.content);
    auto read = store::load<Journal>(dir.path(), "j", c.policy);
    if (c.expected) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(*read, *c.expected);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().kind, store::Error::Kind::Parse);
      EXPECT_TRUE(read.error().message.starts_with(c.error_prefix)) << read.error().message;
    }
    EXPECT_EQ(names_in(dir.path()), c.files_after);
    if (c.label == "cut quarantine") {
      EXPECT_EQ(dir.read("j.json.bad"), cut);
    }
  }
}

TEST(ReadStore, AFolderInPlaceOfTheFileIsAnErrorUnderEveryPolicy) {
  for (auto policy : {store::OnMalformed::Error, store::OnMalformed::Default, store::OnMalformed::Quarantine}) {
    TempDir dir;
    fs::create_directories(dir.path() / "j.json");
    auto read = store::load<Journal>(dir.path(), "j", policy);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), (store::Error{store::Error::Kind::Io, "Is a directory (os error 21)"}));
    auto updated = store::update<Journal>(dir.path(), "j", policy, [](Journal& j) { j.entries.push_back(1); });
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().message, "Is a directory (os error 21)");
    EXPECT_EQ(names_in(dir.path()), (Strings{"j.json", "j.lock"}));
  }
}

TEST(ReadStore, QuarantineReplacesAnOlderBadFile) {
  TempDir dir;
  dir.write("j.json", "{\"entries\": [1,");
  dir.write("j.json.bad", "older damage");
  auto read = store::read_file<Journal>(dir.path() / "j.json", store::OnMalformed::Quarantine);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, Journal{});
  EXPECT_EQ(dir.read("j.json.bad"), "{\"entries\": [1,");
  EXPECT_FALSE(fs::exists(dir.path() / "j.json"));
}

TEST(UpdateStore, WritesThePrettyFormThroughOneRename) {
  TempDir dir;
  auto written = store::update<Journal>(dir.path(), "j", store::OnMalformed::Error, [](Journal&) {});
  ASSERT_TRUE(written);
  EXPECT_EQ(dir.read("j.json"), "{\n  \"entries\": []\n}");
  ASSERT_TRUE(store::update<Journal>(dir.path(), "j", store::OnMalformed::Error, [](Journal& j) {
    j.entries = {1, 20};
  }));
  EXPECT_EQ(dir.read("j.json"), "{\n  \"entries\": [\n    1,\n    20\n  ]\n}");
  EXPECT_EQ(names_in(dir.path()), (Strings{"j.json", "j.lock"}));
}

// A write left to the helper thread keeps the lock until the file is in
// place: a change made meanwhile waits for it and reads what it wrote.
TEST(UpdateInBackground, TheLockIsHeldUntilTheFileIsInPlace) {
  TempDir dir;
  auto added = [](std::uint64_t entry) {
    return [entry](Journal& j) -> std::expected<void, store::Error> {
      j.entries.push_back(entry);
      return {};
    };
  };
  for (std::uint64_t round = 0; round < 20; ++round) {
    auto started = store::update_in_background<Journal>(dir.path(), "j", store::OnMalformed::Error, added(2 * round));
    ASSERT_TRUE(started) << started.error().message;
    EXPECT_EQ(started->first.entries.back(), 2 * round);
    auto next = store::update<Journal>(dir.path(), "j", store::OnMalformed::Error, added(2 * round + 1));
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_TRUE(started->second->wait());
  }
  auto stored = store::load<Journal>(dir.path(), "j", store::OnMalformed::Error);
  ASSERT_TRUE(stored);
  std::vector<std::uint64_t> all(40);
  for (std::uint64_t i = 0; i < 40; ++i) all[i] = i;
  EXPECT_EQ(stored->entries, all);
  EXPECT_EQ(names_in(dir.path()), (Strings{"j.json", "j.lock"}));
}

// A refused change writes nothing; a write that fails is heard by every wait.
TEST(UpdateInBackground, RefusalsAndFailedWritesAreHeard) {
  TempDir dir;
  auto refused = store::update_in_background<Journal>(
      dir.path(), "j", store::OnMalformed::Error,
      [](Journal&) -> std::expected<void, store::Error> { return std::unexpected(store::Error{store::Error::Kind::Io, "no"}); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no");
  EXPECT_EQ(names_in(dir.path()), (Strings{"j.lock"}));

  const fs::path folder = dir.path() / "gone";
  auto started = store::update_in_background<Journal>(folder, "j", store::OnMalformed::Error,
                                                      [&](Journal&) -> std::expected<void, store::Error> {
                                                        // The folder goes before the helper writes.
                                                        fs::remove_all(folder);
                                                        return {};
                                                      });
  ASSERT_TRUE(started) << started.error().message;
  for (int reader = 0; reader < 2; ++reader) {
    auto written = started->second->wait();
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, store::Error::Kind::Io);
  }
  EXPECT_FALSE(fs::exists(folder / "j.json"));
}

TEST(UpdateStore, AMalformedFileStopsTheErrorPolicyAndIsMovedByQuarantine) {
  TempDir dir;
  dir.write("j.json", "{\"entries\": [1");
  auto refused = store::update<Journal>(dir.path(), "j", store::OnMalformed::Error,
                                        [](Journal& j) { j.entries.push_back(9); });
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with("EOF while parsing a list")) << refused.error().message;
  EXPECT_EQ(dir.read("j.json"), "{\"entries\": [1");
  EXPECT_EQ(names_in(dir.path()), (Strings{"j.json", "j.lock"}));

  auto fresh = store::update<Journal>(dir.path(), "j", store::OnMalformed::Quarantine,
                                      [](Journal& j) { j.entries.push_back(9); });
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->entries, std::vector<std::uint64_t>{9});
  EXPECT_EQ(names_in(dir.path()), (Strings{"j.json", "j.json.bad", "j.lock"}));
}

TEST(UpdateStore, ARefusedChangeWritesNothing) {
  TempDir dir;
  dir.write("j.json", "{\"entries\":[1]}");
  auto refused = store::update<Journal>(dir.path(), "j", store::OnMalformed::Error,
                                        [](Journal&) -> std::expected<void, store::Error> {
                                          return std::unexpected(store::Error{store::Error::Kind::Io, "no"});
                                        });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no");
  EXPECT_EQ(dir.read("j.json"), "{\"entries\":[1]}");
}

// A write removes, under the lock, what a stopped write of a process that no
// longer runs left: only regular files named exactly as the store's
// temporaries, and only for ended processes.
TEST(UpdateStore, AWriteRemovesTheTemporariesOfEndedProcessesOnly) {
  const long ended = testing_support::ended_process_id();
  ASSERT_GT(ended, 0);
  const long self = ::getpid();
  struct Planted {
    std::string name;
    bool removed;
  };
  const Planted planted[] = {
      {fmt::format("j.json.{}-0.tmp", ended), true},
      {fmt::format("j.json.{}-18446744073709551615.tmp", ended), true},
      // This process's own, with a counter it never reaches.
      {fmt::format("j.json.{}-18446744073709551615.tmp", self), false},
      {"j.json.1-0.tmp", false},  // the first process runs, whoever owns it
      {fmt::format("k.json.{}-0.tmp", ended), false},
      {fmt::format("j.json.{}-0.tmp.old", ended), false},
      {fmt::format("j.json.{}.tmp", ended), false},
      {fmt::format("j.json.{}-.tmp", ended), false},
      {fmt::format("j.json.{}-x.tmp", ended), false},
      {fmt::format("j.json.0{}-0.tmp", ended), false},
      {fmt::format("j.json.{}-00.tmp", ended), false},
      {fmt::format("j.json.+{}-0.tmp", ended), false},
      {fmt::format("j.json.{}-18446744073709551616.tmp", ended), false},
      {fmt::format("j.{}-0.tmp", ended), false},
      {fmt::format("xj.json.{}-0.tmp", ended), false},
      {"j.json.0-0.tmp", false},
      {"j.json.bad", false},
  };
  TempDir dir;
  for (const Planted& p : planted) dir.write(p.name, "{\"entries\":[13]}");
  // A folder and a link with a temporary's name are not files this store wrote.
  const std::string folder = fmt::format("j.json.{}-1.tmp", ended);
  const std::string link = fmt::format("j.json.{}-2.tmp", ended);
  fs::create_directory(dir.path() / folder);
  fs::create_symlink("j.json.bad", dir.path() / link);

  // A change that refuses writes nothing and so removes nothing.
  auto refused = store::update<Journal>(dir.path(), "j", store::OnMalformed::Error,
                                        [](Journal&) -> std::expected<void, store::Error> {
                                          return std::unexpected(store::Error{store::Error::Kind::Io, "no"});
                                        });
  ASSERT_FALSE(refused);
  EXPECT_TRUE(fs::exists(dir.path() / planted[0].name));

  ASSERT_TRUE(store::update<Journal>(dir.path(), "j", store::OnMalformed::Error, [](Journal& j) { j.entries = {1}; }));
  Strings expected = {"j.json", "j.lock", folder, link};
  for (const Planted& p : planted) {
    EXPECT_EQ(fs::exists(dir.path() / p.name), !p.removed) << p.name;
    if (!p.removed) expected.push_back(p.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path()), expected);
  EXPECT_EQ(dir.read("j.json"), "{\n  \"entries\": [\n    1\n  ]\n}");
}

TEST(DeleteStore, RemovesTheDataFileAndKeepsTheLock) {
  TempDir dir;
  ASSERT_TRUE(store::delete_store(dir.path(), "fetch-requests"));
  EXPECT_EQ(names_in(dir.path()), Strings{"fetch-requests.lock"});
  dir.write("fetch-requests.json", "{}");
  ASSERT_TRUE(store::delete_store(dir.path(), "fetch-requests"));
  EXPECT_EQ(names_in(dir.path()), Strings{"fetch-requests.lock"});
}

// A waiter that gets the lock of a file another program deleted meanwhile
// must not count itself in: whoever locked the new file at that path still
// holds the store.
TEST(LockStore, ALockFileDeletedWhileWaitingIsLockedAgain) {
  using namespace std::chrono_literals;
  TempDir dir;
  auto first = store::lock_store(dir.path(), "proposals");
  ASSERT_TRUE(first);
  std::atomic<bool> waiter_in = false;
  std::thread waiter([&] {
    auto lock = store::lock_store(dir.path(), "proposals");
    waiter_in = lock.has_value();
  });
  std::this_thread::sleep_for(100ms);  // the waiter now waits on the old file
  fs::remove(dir.path() / "proposals.lock");
  auto newcomer = store::lock_store(dir.path(), "proposals");
  ASSERT_TRUE(newcomer);
  *first = std::move(*newcomer);  // releases the old file's lock, keeps the new one
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(waiter_in) << "two holders of the store at once";
  first = std::unexpected(store::Error{});  // releases the new file's lock
  waiter.join();
  EXPECT_TRUE(waiter_in);
}

// Writers in separate processes must follow one another, and a reader that
// takes no lock must always see a whole file.
TEST(UpdateStore, ProcessesChangingOneStoreAtOnceLoseNothing) {
  constexpr int kWriters = 8;
  constexpr int kEntries = 200;
  TempDir dir;
  auto folder = dir.path();
  auto stop = dir.path() / "stop";

  const auto reader = testing_support::fork_children(1, [&](int) {
    int reads = 0;
    while (!fs::exists(stop)) {
      auto read = store::load<Journal>(folder, "j", store::OnMalformed::Error);
      if (!read) return 1;
      ++reads;
    }
    return reads > 0 ? 0 : 2;
  });

  const auto writers = testing_support::fork_children(kWriters, [&](int w) {
    for (int i = 0; i < kEntries; ++i) {
      auto added = store::update<Journal>(folder, "j", store::OnMalformed::Error, [&](Journal& j) {
        j.entries.push_back(static_cast<std::uint64_t>(w * 1000 + i));
      });
      if (!added) return 1;
    }
    return 0;
  });
  testing_support::expect_clean_exits(writers, "a writer failed");
  dir.write("stop", "");
  testing_support::expect_clean_exits(reader, "the reader saw a broken file");

  auto all = store::load<Journal>(folder, "j", store::OnMalformed::Error);
  ASSERT_TRUE(all);
  std::set<std::uint64_t> unique(all->entries.begin(), all->entries.end());
  EXPECT_EQ(all->entries.size(), static_cast<std::size_t>(kWriters * kEntries));
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kWriters * kEntries));
  EXPECT_EQ(names_in(folder), (Strings{"j.json", "j.lock", "stop"}));
}

}  // namespace
