// The assistant's memory of the user (`ask-memory.json` in the data folder):
// a switch, the number the next memory gets, and the numbered memories.
//
// Velloran writes the file; this program only reads it. Every caller treats
// a file that cannot be read or parsed like a missing one: memory on, next 1,
// no entries. Only a file that parses with `on` false switches it off.
//
// `check_memory_text` is the one change the assistant makes to a working
// copy of the list: a new memory or a replaced one, answered as a `Change`:
//
//   {"kind": "updated", "id": 3, "text": "Prefers short answers",
//    "before": "Likes short answers"}
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/datetime.h"
#include "json/error.h"
#include "json/record.h"

namespace memory {

inline constexpr std::string_view kMemoryFile = "ask-memory.json";
inline constexpr std::size_t kMaxTextChars = 240;
inline constexpr std::size_t kMaxEntries = 30;

struct Entry {
  std::uint32_t id = 0;
  std::string text;
  json::DateTime at;  // when saved or last replaced, in the local zone
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Memory {
  bool on = true;
  std::uint32_t next = 1;
  std::vector<Entry> entries;
  friend bool operator==(const Memory&, const Memory&) = default;
};

enum class ChangeKind { Saved, Updated, Forgotten };

struct Change {
  ChangeKind kind = ChangeKind::Saved;
  std::uint32_t id = 0;
  std::string text;  // after the change; for a forgotten memory, the text dropped
  std::optional<std::string> before;  // the text a replacement overwrote
  friend bool operator==(const Change&, const Change&) = default;
};

// A new memory, or with `replaces` the replacement of that one, stamped
// `now`; the refusal for the assistant otherwise, and the list unchanged.
// The text is trimmed here. A new memory takes `next`, but never an id at or
// below one already in the list, and `next` moves past it.
[[nodiscard]] std::expected<Change, std::string> check_memory_text(Memory& list, std::string_view text,
                                                                   std::optional<std::uint32_t> replaces,
                                                                   const json::DateTime& now);

// Drops the memory `id`; the refusal for the assistant when there is none.
[[nodiscard]] std::expected<Change, std::string> forget_entry(Memory& list, std::uint32_t id);

// The whole content of `ask-memory.json` as Memory, each `at` moved to the
// local zone's offset at its instant.
[[nodiscard]] std::expected<Memory, json::Error> read_memory(std::string_view text);

// `ask-memory.json` in `data_folder`; the default record when missing. A file
// that cannot be read gives the system's error text, one that does not parse
// the reader's; every caller treats either like the default record.
[[nodiscard]] std::expected<Memory, std::string> read_memory_file(const std::filesystem::path& data_folder);

}  // namespace memory

template <>
struct json::Record<memory::Entry> {
  static constexpr std::string_view name = "Entry";
  static constexpr auto fields = std::tuple{
      json::required("id", &memory::Entry::id),
      json::required("text", &memory::Entry::text),
      json::required("at", &memory::Entry::at),
  };
};

template <>
struct json::Words<memory::ChangeKind> {
  static constexpr std::array<std::string_view, 3> words{"saved", "updated", "forgotten"};
};

template <>
struct json::Record<memory::Change> {
  static constexpr std::string_view name = "Change";
  static constexpr auto fields = std::tuple{
      json::required("kind", &memory::Change::kind),
      json::required("id", &memory::Change::id),
      json::required("text", &memory::Change::text),
      json::required("before", &memory::Change::before),
  };
};

template <>
struct json::Record<memory::Memory> {
  static constexpr std::string_view name = "Memory";
  static constexpr auto fields = std::tuple{
      json::defaulted("on", &memory::Memory::on),
      json::defaulted("next", &memory::Memory::next),
      json::defaulted("entries", &memory::Memory::entries),
  };
};
