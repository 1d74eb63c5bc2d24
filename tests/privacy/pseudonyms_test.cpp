/*
 * Tests the on-disk pseudonym table. assign_pseudonyms gives each new id a number above both the
 * stored `next` and a caller's floor, then writes the table back as JSON. commit_call_pseudonyms
 * merges pairs numbered elsewhere and sets its `changed` flag when one clashes with the stored
 * table. Each test works in its own TempDir under the name "pseudonyms", and load_pseudonyms reads
 * that file back to check what was written. Damaged files are moved aside to a ".bad" name,
 * temporaries of ended processes are removed, numbering stops before the top value, and concurrent
 * processes share the file next to a "pseudonyms.lock".
 */
#include "privacy/pseudonyms.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::TempDir;
using Ids = std::map<std::uint64_t, std::uint64_t>;

// The largest uint64 value: `next` may reach it, but no id is ever given it, as the wrap test
// shows.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

TEST(Pseudonyms, TheWrittenFormListsIdsInNumericOrder) {
  TempDir dir;
  // Numbers follow the order of the ids given, so 42 gets 1 and 17 gets 2, and `next` is one past
  // the last. The written file orders its keys by id instead, putting "17" before "42".
  auto table = store::assign_pseudonyms(dir.path(), "pseudonyms", 0, {42, 17});
  ASSERT_TRUE(table) << table.error().message;
  EXPECT_EQ(table->ids, (Ids{{42, 1}, {17, 2}}));
  EXPECT_EQ(dir.read("pseudonyms.json"),
            "{\n"
            "  \"next\": 3,\n"
            "  \"ids\": {\n"
            "    \"17\": 2,\n"
            "    \"42\": 1\n"
            "  }\n"
            "}");
  // With no ids and no file, the written table has `next` 1 and no ids, so number 0 is never used.
  ASSERT_TRUE(store::assign_pseudonyms(dir.path() / "empty", "pseudonyms", 0, {}));
  EXPECT_EQ(dir.read("empty/pseudonyms.json"), "{\n  \"next\": 1,\n  \"ids\": {}\n}");
}

TEST(Pseudonyms, AssignNumbersNewPeopleAboveNextAndTheFloor) {
  struct Case {
    std::string label;
    std::optional<std::string> stored;
    std::uint64_t floor;
    std::vector<std::uint64_t> ids;
    store::Pseudonyms expected;
  };
  // A new id gets the larger of `next` and floor + 1. With next 5 and floor 10, id 1 gets 11 and
  // next becomes 12; with next 0 it still gets 1. Known ids keep their number, a repeated id is
  // numbered once, and for a duplicated id key the later value is kept.
  const Case cases[] = {
      {"no file", std::nullopt, 0, {42, 17}, {3, {{17, 2}, {42, 1}}}},
      {"known and repeated", R"({"next": 5, "ids": {"7": 4}})", 0, {7, 9, 9}, {6, {{7, 4}, {9, 5}}}},
      {"floor above next", R"({"next": 5, "ids": {}})", 10, {1}, {12, {{1, 11}}}},
      {"next zero never gives zero", R"({"next": 0, "ids": {}})", 0, {5}, {2, {{5, 1}}}},
      {"nobody new", R"({"next": 2, "ids": {"3": 1}})", 0, {3}, {2, {{3, 1}}}},
      {"extra key ignored", R"({"version": 2, "next": 1, "ids": {}})", 0, {}, {1, {}}},
      {"later member wins", R"({"next": 9, "ids": {"3": 1, "3": 8}})", 0, {}, {9, {{3, 8}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    if (c.stored) dir.write("pseudonyms.json", *c.stored);
    auto table = store::assign_pseudonyms(dir.path(), "pseudonyms", c.floor, c.ids);
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(*table, c.expected);
    // Reading the file back gives the returned table, so what is returned is what was stored.
    EXPECT_EQ(store::load_pseudonyms(dir.path(), "pseudonyms"), c.expected);
  }
}

TEST(Pseudonyms, TheExtraKeyIsGoneAfterTheNextWrite) {
  TempDir dir;
  dir.write("pseudonyms.json", R"({"version": 2, "next": 1, "ids": {}})");
  ASSERT_TRUE(store::assign_pseudonyms(dir.path(), "pseudonyms", 0, {}));
  EXPECT_EQ(dir.read("pseudonyms.json"), "{\n  \"next\": 1,\n  \"ids\": {}\n}");
}

TEST(Pseudonyms, CommitMergesOrReportsAConflict) {
  struct Case {
    std::string label;
    std::string stored;
    Ids pairs;
    bool changed;
    store::Pseudonyms expected;
  };
  // A pair is stored only if neither its id nor its number is already bound otherwise. A stored
  // pair raises `next` to one past its number when needed (8 gives 9). In "first conflict stops
  // all", {1, 3} fits but {4, 2} clashes with 5→2, and nothing is stored, not even {1, 3}.
  const Case cases[] = {
      {"same number", R"({"next": 6, "ids": {"9": 5}})", {{9, 5}}, false, {6, {{9, 5}}}},
      {"number taken", R"({"next": 6, "ids": {"3": 5}})", {{9, 5}}, true, {6, {{3, 5}}}},
      {"person renumbered", R"({"next": 6, "ids": {"9": 5}})", {{9, 6}}, true, {6, {{9, 5}}}},
      {"new pair raises next", R"({"next": 6, "ids": {}})", {{11, 8}}, false, {9, {{11, 8}}}},
      {"below next", R"({"next": 6, "ids": {"1": 1}})", {{2, 3}, {4, 2}}, false, {6, {{1, 1}, {2, 3}, {4, 2}}}},
      {"first conflict stops all", R"({"next": 6, "ids": {"5": 2}})", {{1, 3}, {4, 2}}, true, {6, {{5, 2}}}},
      {"no pairs", R"({"next": 6, "ids": {"1": 1}})", {}, false, {6, {{1, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.write("pseudonyms.json", c.stored);
    // `changed` starts at the opposite of the expected value, so each case shows the call setting
    // it.
    bool changed = !c.changed;
    auto table = store::commit_call_pseudonyms(dir.path(), "pseudonyms", changed, c.pairs);
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(*table, c.expected);
    EXPECT_EQ(store::load_pseudonyms(dir.path(), "pseudonyms"), c.expected);
  }
}

TEST(Pseudonyms, MalformedFilesFailThePlainReadAndAreMovedAsideWhenLocked) {
  // One member of `ids` each: keys that are not a plain unsigned decimal,
  // and numbers that are not a non-negative 64-bit integer.
  const std::string members[] = {R"("017": 1)", R"("-3": 1)", R"("x": 1)", R"(" 1": 1)", R"("1.5": 1)",
                                 R"("+1": 1)", R"("1 ": 1)", R"("": 1)", R"("18446744073709551616": 1)",
                                 R"("1": -1)", R"("1": 1.0)", R"("1": "1")", R"("1": null)",
                                 R"("1": 18446744073709551616)", R"("-0": 1)"};
  for (const auto& member : members) {
    SCOPED_TRACE(member);
    TempDir dir;
    const std::string text = R"({"next": 4, "ids": {)" + member + "}}";
    dir.write("pseudonyms.json", text);
    auto plain = store::load_pseudonyms(dir.path(), "pseudonyms");
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().kind, store::Error::Kind::Parse);
    // The plain read fails and leaves the damaged file as it was.
    EXPECT_EQ(dir.read("pseudonyms.json"), text);

    // The caller passes the largest number of the damaged text as the floor.
    auto table = store::assign_pseudonyms(dir.path(), "pseudonyms", 4, {8});
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_EQ(*table, (store::Pseudonyms{6, {{8, 5}}}));
    EXPECT_EQ(dir.read("pseudonyms.json.bad"), text);
  }
  TempDir dir;
  // A duplicated `next` fails the read with a message naming the field and its position, unlike a
  // duplicated id key, which keeps the later value.
  dir.write("pseudonyms.json", R"({"next": 1, "next": 2, "ids": {}})");
  auto twice = store::load_pseudonyms(dir.path(), "pseudonyms");
  ASSERT_FALSE(twice);
  EXPECT_TRUE(twice.error().message.starts_with("duplicate field `next` at line 1 column ")) << twice.error().message;
}

TEST(Pseudonyms, AMalformedFileAtCommitStartsFromAnEmptyTable) {
  TempDir dir;
  // The truncated text is moved aside, and the pair merges into an empty table without a clash. So
  // `changed` is false and `next` becomes 3, one past number 2.
  dir.write("pseudonyms.json", R"({"next": 3, "ids": {"7": )");
  bool changed = true;
  auto table = store::commit_call_pseudonyms(dir.path(), "pseudonyms", changed, {{7, 2}});
  ASSERT_TRUE(table);
  EXPECT_FALSE(changed);
  EXPECT_EQ(*table, (store::Pseudonyms{3, {{7, 2}}}));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"pseudonyms.json", "pseudonyms.json.bad", "pseudonyms.lock"}));
}

// Wrapping past the largest number would give a number already in use.
TEST(Pseudonyms, NumbersNeverWrapPastTheLargestValue) {
  // `next` is kLargest - 1 and the one stored number is kLargest - 2.
  const std::string near_end = R"({"next": 18446744073709551614, "ids": {"1": 18446744073709551613}})";
  const store::Error exhausted{store::Error::Kind::Io, std::string(store::kPseudonymsExhausted)};
  {
    TempDir dir;
    dir.write("pseudonyms.json", near_end);
    // Id 2 takes kLargest - 1 and `next` becomes kLargest; a further id finds no number left, and
    // the file keeps the earlier table.
    auto last = store::assign_pseudonyms(dir.path(), "pseudonyms", 0, {2});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ids.at(2), kLargest - 1);
    EXPECT_EQ(last->next, kLargest);
    auto refused = store::assign_pseudonyms(dir.path(), "pseudonyms", 0, {3});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), exhausted);
    EXPECT_EQ(store::load_pseudonyms(dir.path(), "pseudonyms"), *last);
  }
  {
    TempDir dir;
    // With the floor at kLargest no number lies above it, so nothing is written. A call with no
    // new ids still succeeds.
    auto refused = store::assign_pseudonyms(dir.path(), "pseudonyms", kLargest, {3});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), exhausted);
    EXPECT_FALSE(fs::exists(dir.path() / "pseudonyms.json"));
    EXPECT_TRUE(store::assign_pseudonyms(dir.path(), "pseudonyms", kLargest, {}));
  }
  {
    TempDir dir;
    dir.write("pseudonyms.json", near_end);
    bool changed = true;
    // Storing number kLargest would need `next` past the largest value, so the commit is refused
    // and the file stays byte for byte.
    auto refused = store::commit_call_pseudonyms(dir.path(), "pseudonyms", changed, {{5, kLargest}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), exhausted);
    EXPECT_EQ(dir.read("pseudonyms.json"), near_end);
  }
  EXPECT_EQ(std::string(store::kPseudonymsSaveFailed) + std::string(store::kPseudonymsExhausted),
            "Velloran could not save its pseudonyms: no pseudonym number is left above the largest one in use");
}

// A temporary left by a process stopped in the middle of a write may hold
// the table; the next write of either operation removes it once that
// process no longer runs, and never touches a running process's.
TEST(Pseudonyms, AWriteRemovesTheTemporaryOfAnEndedProcess) {
  const long ended = testing_support::ended_process_id();
  ASSERT_GT(ended, 0);
  const std::string stale = "pseudonyms.json." + std::to_string(ended) + "-0.tmp";
  // A counter this process never reaches, so that its own write takes another name.
  const std::string live = "pseudonyms.json." + std::to_string(::getpid()) + "-18446744073709551615.tmp";
  struct WriteCase {
    const char* what;
    std::function<bool(const fs::path&)> write;
  };
  const WriteCase cases[] = {
      {"assign", [](const fs::path& f) { return store::assign_pseudonyms(f, "pseudonyms", 0, {42}).has_value(); }},
      {"commit",
       [](const fs::path& f) {
         // No table file exists yet, so the pair merges into an empty table and must not report a
         // clash.
         bool changed = false;
         return store::commit_call_pseudonyms(f, "pseudonyms", changed, {{42, 1}}).has_value() && !changed;
       }},
  };
  for (const WriteCase& c : cases) {
    TempDir dir;
    dir.write(stale, R"({"next":2,"ids":{"42":1}})");
    dir.write(live, R"({"next":2,"ids":{"42":1}})");
    // After either write only the table, the running process's temporary and the lock file remain.
    ASSERT_TRUE(c.write(dir.path())) << c.what;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"pseudonyms.json", live, "pseudonyms.lock"})) << c.what;
  }
}

TEST(Pseudonyms, ProcessesNumberingAtOnceNeverShareANumber) {
  constexpr int kProcesses = 4;
  constexpr int kPeople = 50;
  TempDir dir;
  // Each child numbers its own 50 ids, and every call also passes the shared id 999999. Only if
  // each read, number and write is serialised across processes does every id end with one distinct
  // number.
  const auto children = testing_support::fork_children(kProcesses, [&](int p) {
    for (int i = 0; i < kPeople; ++i) {
      auto id = static_cast<std::uint64_t>(p * 1000 + i);
      if (!store::assign_pseudonyms(dir.path(), "pseudonyms", 0, {id, 999999})) return 1;
    }
    return 0;
  });
  testing_support::expect_clean_exits(children, "a process failed to number");
  auto table = store::load_pseudonyms(dir.path(), "pseudonyms");
  ASSERT_TRUE(table);
  // 4 × 50 own ids plus the shared one make 201 ids. These must hold numbers 1 through 201 with no
  // gap and no repeat, with `next` at 202.
  constexpr std::size_t kAll = kProcesses * kPeople + 1;
  EXPECT_EQ(table->ids.size(), kAll);
  std::set<std::uint64_t> numbers;
  for (const auto& [id, n] : table->ids) numbers.insert(n);
  EXPECT_EQ(numbers.size(), kAll);
  EXPECT_EQ(*numbers.begin(), 1u);
  EXPECT_EQ(*numbers.rbegin(), kAll);
  EXPECT_EQ(table->next, kAll + 1);
}

}  // namespace
