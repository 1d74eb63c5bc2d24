// The assistant's memory of the user (`ask-memory.json` in the data folder):
// a switch, the number the next memory gets, and the numbered memories.
//
// Velloran writes the file; this program only reads it. Every caller treats
// a file that cannot be read or parsed like a missing one: memory on, next 1,
// no entries. Only a file that parses with `on` false switches it off.
#pragma once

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
struct json::Record<memory::Memory> {
  static constexpr std::string_view name = "Memory";
  static constexpr auto fields = std::tuple{
      json::defaulted("on", &memory::Memory::on),
      json::defaulted("next", &memory::Memory::next),
      json::defaulted("entries", &memory::Memory::entries),
  };
};
