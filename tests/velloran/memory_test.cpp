// The assistant memory file: defaults key by key, the positional form, and
// how a missing, unreadable or malformed file comes back.
#include "velloran/memory.h"

#include <gtest/gtest.h>

#include "platform/zone.h"
#include "support/data_files.h"

namespace {

using MemoryEntry = memory::Entry;
using memory::Memory;
using testing_support::DataFolder;

json::DateTime at_utc(int y, unsigned m, unsigned d, int hour) {
  return json::DateTime::from_utc(std::chrono::sys_days{testing_support::ymd(y, m, d)} + std::chrono::hours{hour});
}

TEST(Memory, ReadsTheFixture) {
  const auto memory = memory::read_memory(testing_support::data_fixture("ask-memory.json"));
  ASSERT_TRUE(memory) << memory.error().message();
  EXPECT_EQ(*memory, (Memory{true, 3,
                             {MemoryEntry{1, "Answers in Polish.", at_utc(2026, 2, 1, 8)},
                              MemoryEntry{2, "Logs time at the end of the day.", at_utc(2026, 2, 3, 16)}}}));
}

TEST(Memory, TimesHeldInTheLocalZone) {
  struct Case {
    std::string zone;
    std::string written;
    std::string held;
  };
  const Case cases[] = {
      {"Europe/Warsaw", "2026-02-03T16:00:00Z", "2026-02-03T17:00:00+01:00"},
      {"Europe/Warsaw", "2026-07-01T08:30:00-04:00", "2026-07-01T14:30:00+02:00"},
      {"America/New_York", "2026-03-08T07:30:00Z", "2026-03-08T03:30:00-04:00"},
      {"Etc/UTC", "2026-02-03T16:00:00.250+05:30", "2026-02-03T10:30:00.250+00:00"},
  };
  for (const auto& c : cases) {
    platform::ScopedZone zone(c.zone);
    const auto memory = memory::read_memory(R"({"entries": [[1, "t", ")" + c.written + R"("]]})");
    ASSERT_TRUE(memory) << c.written;
    EXPECT_EQ(memory->entries.at(0).at.to_string(), c.held) << c.zone << " " << c.written;
  }
}

TEST(Memory, Forms) {
  struct Case {
    std::string text;
    std::optional<Memory> memory;  // none: does not parse
  };
  const Case cases[] = {
      {"{}", Memory{true, 1, {}}},
      {R"({"on": false})", Memory{false, 1, {}}},
      {R"({"on": false, "theme": {"x": [1]}})", Memory{false, 1, {}}},
      {"[false]", Memory{false, 1, {}}},
      {"[true, 9]", Memory{true, 9, {}}},
      {R"({"entries": [[4, "t", "2026-02-01T00:00:00Z"]]})", Memory{true, 1, {MemoryEntry{4, "t", at_utc(2026, 2, 1, 0)}}}},
      {R"({"on": null})", std::nullopt},
      {R"({"on": false, "on": false})", std::nullopt},
      {R"({"next": 1.0})", std::nullopt},
      {R"({"next": "7"})", std::nullopt},
      {R"({"next": 4294967296})", std::nullopt},
      {"[[]]", std::nullopt},
      {"[true, 1, [], 5]", std::nullopt},
      {R"({"entries": [{"id": 1, "text": "t"}]})", std::nullopt},
      {R"({"entries": [{"id": 1, "text": "t", "at": "yesterday"}]})", std::nullopt},
      {R"({"entries": [[1, "t"]]})", std::nullopt},
      {"\xEF\xBB\xBF{}", std::nullopt},
      {"{} {}", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto memory = memory::read_memory(c.text);
    EXPECT_EQ(memory ? std::optional<Memory>(*memory) : std::nullopt, c.memory) << c.text;
  }
  EXPECT_EQ(memory::read_memory(R"({"entries": [[1, "t"]]})").error().text,
            "invalid length 2, expected struct Entry with 3 elements");
}

TEST(Memory, TheFileInTheDataFolder) {
  DataFolder data;
  EXPECT_EQ(memory::read_memory_file(data.dir.path()).value(), Memory{});
  data.put("ask-memory.json", R"({"on": false})");
  EXPECT_EQ(memory::read_memory_file(data.dir.path()).value(), (Memory{false, 1, {}}));
  data.put("ask-memory.json", R"({"on": false)");
  EXPECT_EQ(memory::read_memory_file(data.dir.path()).error(), "EOF while parsing an object at line 1 column 12");

  DataFolder folder_in_place;
  std::filesystem::create_directories(folder_in_place.at("ask-memory.json"));
  const auto unreadable = memory::read_memory_file(folder_in_place.dir.path());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "Is a directory (os error 21)");
}

TEST(Memory, ANewMemoryNeverTakesAnIdTheListHolds) {
  const auto at = *json::DateTime::parse("2026-03-01T10:00:00Z");
  auto entries = [&](std::initializer_list<std::uint32_t> ids) {
    std::vector<memory::Entry> out;
    for (std::uint32_t id : ids) out.push_back({id, "memory " + std::to_string(id), at});
    return out;
  };
  constexpr std::uint32_t kLast = 4294967295u;
  struct Case {
    const char* what;
    Memory list;
    std::string answer;  // the new id, or the refusal
    std::uint32_t next;  // `next` afterwards
  };
  const Case cases[] = {
      {"next, above every id", {true, 3, entries({1, 2})}, "3", 4},
      {"next beside an entry with that id", {true, 5, entries({5, 2})}, "6", 7},
      {"next below the largest id", {true, 1, entries({3})}, "4", 5},
      {"the last id", {true, kLast, entries({1})}, "4294967295", kLast},
      {"no id left after the last", {true, kLast, entries({kLast})},
       "Memory has no id left for a new entry; forget or merge an entry first.", kLast},
      {"an entry with the last id", {true, 1, entries({kLast})},
       "Memory has no id left for a new entry; forget or merge an entry first.", 1},
  };
  for (const Case& c : cases) {
    Memory list = c.list;
    const auto change = memory::check_memory_text(list, "new", std::nullopt, at);
    EXPECT_EQ(change ? std::to_string(change->id) : change.error(), c.answer) << c.what;
    EXPECT_EQ(list.next, c.next) << c.what;
    EXPECT_EQ(list.entries.size(), c.list.entries.size() + (change ? 1 : 0)) << c.what;
  }
}

}  // namespace
