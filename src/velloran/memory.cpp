/*
 * Edits a working copy of the assistant's memory list and reads that list from ask-memory.json.
 * check_memory_text and forget_entry change the list in place and answer with either a Change or a
 * message for the assistant; on every refusal the list is left as it was. read_memory_file reads
 * the file and treats a missing one as the default record. read_memory parses the text and moves
 * each timestamp to the local zone's offset.
 */
#include "velloran/memory.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "platform/files.h"
#include "platform/zone.h"
#include "text/unicode.h"

namespace memory {
namespace {

// These are the refusal texts the assistant sees; those containing {} get a number filled in
// through fmt::runtime.
constexpr std::string_view kEmpty = "A memory needs some text.";
constexpr std::string_view kTooLong = "A memory is at most {} characters; shorten it.";
constexpr std::string_view kNoSuchMemory = "There is no memory {}.";
constexpr std::string_view kAlready = "This is already remembered as memory {}.";
constexpr std::string_view kFull = "Memory is full ({}). Forget or merge an entry first.";
constexpr std::string_view kNoIdLeft = "Memory has no id left for a new entry; forget or merge an entry first.";

}  // namespace

std::expected<Change, std::string> check_memory_text(Memory& list, std::string_view text,
                                                     std::optional<std::uint32_t> replaces,
                                                     const json::DateTime& now) {
  const std::string trimmed(unicode::trim_white_space(text));
  if (trimmed.empty()) return std::unexpected(std::string(kEmpty));
  // Length is counted in characters, not bytes, after trimming, so exactly 240 characters is still
  // accepted.
  if (unicode::char_count(trimmed) > kMaxTextChars) return std::unexpected(fmt::format(fmt::runtime(kTooLong), kMaxTextChars));
  if (replaces) {
    auto entry = std::ranges::find(list.entries, *replaces, &Entry::id);
    if (entry == list.entries.end()) return std::unexpected(fmt::format(fmt::runtime(kNoSuchMemory), *replaces));
    // A replacement keeps its id and its place in the list; the old text comes back as before.
    std::string before = std::exchange(entry->text, trimmed);
    entry->at = now;
    return Change{ChangeKind::Updated, entry->id, trimmed, std::move(before)};
  }
  // An exact byte match of the trimmed text with a stored text is refused, naming the existing id.
  if (auto same = std::ranges::find(list.entries, trimmed, &Entry::text); same != list.entries.end())
    return std::unexpected(fmt::format(fmt::runtime(kAlready), same->id));
  if (list.entries.size() >= kMaxEntries) return std::unexpected(fmt::format(fmt::runtime(kFull), kMaxEntries));
  // `next` alone may lie at or below an id Velloran already gave out; two
  // memories with one id could then not be told apart.
  std::uint64_t id = list.next;
  // For example, next 2 with ids 1 and 5 gives id 6, and next becomes 7. Working in 64 bits lets
  // id + 1 pass the uint32 range without wrapping, so the check below can see it.
  for (const Entry& entry : list.entries) id = std::max<std::uint64_t>(id, std::uint64_t{entry.id} + 1);
  if (id > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(std::string(kNoIdLeft));
  list.entries.push_back(Entry{static_cast<std::uint32_t>(id), trimmed, now});
  // At the last id `next` stays there; the id in the list keeps it from
  // being given again.
  list.next = static_cast<std::uint32_t>(std::min<std::uint64_t>(id + 1, std::numeric_limits<std::uint32_t>::max()));
  return Change{ChangeKind::Saved, static_cast<std::uint32_t>(id), trimmed, std::nullopt};
}

std::expected<Change, std::string> forget_entry(Memory& list, std::uint32_t id) {
  auto entry = std::ranges::find(list.entries, id, &Entry::id);
  if (entry == list.entries.end()) return std::unexpected(fmt::format(fmt::runtime(kNoSuchMemory), id));
  // The text is moved out before erase, because erase invalidates entry.
  Change change{ChangeKind::Forgotten, id, std::move(entry->text), std::nullopt};
  list.entries.erase(entry);
  return change;
}

std::expected<Memory, json::Error> read_memory(std::string_view text) {
  auto memory = json::read<Memory>(text);
  if (!memory) return memory;
  // Held in the local zone: the instant stays, the offset written in the file does not.
  for (Entry& entry : memory->entries) {
    const auto instant = entry.at.instant();
    // An at with no readable instant is left as read.
    if (!instant) continue;
    // The offset is the local zone's at the entry's own instant, so entries from either side of a
    // daylight-saving change each get the offset in force at their time.
    const auto offset = platform::utc_offset(std::chrono::time_point_cast<platform::Instant::duration>(*instant));
    // The offset is truncated to whole minutes.
    entry.at = entry.at.with_offset(static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(offset).count()));
  }
  return memory;
}

std::expected<Memory, std::string> read_memory_file(const std::filesystem::path& data_folder) {
  auto text = platform::read_file(data_folder / kMemoryFile);
  if (!text) {
    // A missing file is the default record: on, next 1, no entries.
    if (text.error().not_found()) return Memory{};
    return std::unexpected(std::move(text.error().message));
  }
  auto memory = read_memory(*text);
  // A parse failure is reported with the reader's message.
  if (!memory) return std::unexpected(memory.error().message());
  return std::move(*memory);
}

}  // namespace memory
