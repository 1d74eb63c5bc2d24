/*
 * Answers name questions by bisecting the sorted tables of the included first-name data: by full
 * name for a name's diminutives or nicknames, and by diminutive for the full names it stands for.
 * `name_rows` also matches by sound. It reads the sounds of each distinct full name of the Polish
 * table into a process-wide map once, then looks up a piece's sound keys in that map.
 */
#include "privacy/people/nicknames.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "privacy/people/name_forms.h"
#include "privacy/people/name_scripts.h"

namespace mask {

namespace {

#include "privacy/first_names.inc"

// `equal_range` needs the table sorted by `field` in byte order; the span is the run of rows whose
// field equals `key`, and it is empty when there is none.
template <std::size_t N>
std::span<const NameRow> rows_with(const NameRow (&table)[N], std::string_view key, std::string_view NameRow::*field) {
  const auto [from, to] = std::ranges::equal_range(table, key, {}, field);
  return {from, to};
}

// The full names of the rows by the sounds of each: built at the first
// question, a few hundred names read once.
const std::unordered_map<std::uint64_t, std::vector<std::string_view>>& rows_by_sounds() {
  static const auto rows = [] {
    std::unordered_map<std::uint64_t, std::vector<std::string_view>> out;
    for (std::size_t i = 0; i < std::size(kPolishByFull); ++i) {
      // Rows of one full name stand together in a table sorted by full name, so skipping a repeat
      // reads each name once.
      if (i > 0 && kPolishByFull[i].full == kPolishByFull[i - 1].full) continue;
      const NameSounds sounds = name_sounds(kPolishByFull[i].full);
      // A name with several readings (a "ch" or "ё") is listed under each of its keys.
      for (std::size_t k = 0; k < sounds.count; ++k) out[sounds.keys[k]].push_back(kPolishByFull[i].full);
    }
    return out;
  }();
  return rows;
}

}  // namespace

std::span<const NameRow> polish_diminutives(std::string_view full) {
  return rows_with(kPolishByFull, full, &NameRow::full);
}

std::span<const NameRow> english_nicknames(std::string_view full) {
  return rows_with(kEnglishByFull, full, &NameRow::full);
}

std::vector<std::string_view> full_names_of(std::string_view diminutive) {
  std::vector<std::string_view> out;
  for (const NameRow& row : rows_with(kPolishByDiminutive, diminutive, &NameRow::diminutive)) out.push_back(row.full);
  // Polish names come first; an English one is added only if the Polish table has not already
  // given it.
  for (const NameRow& row : rows_with(kEnglishByNickname, diminutive, &NameRow::diminutive))
    if (std::ranges::find(out, row.full) == out.end()) out.push_back(row.full);
  return out;
}

std::vector<std::string_view> name_rows(std::string_view piece) {
  constexpr std::size_t kFewestSounds = 3;
  std::vector<std::string_view> out;
  const std::span<const NameRow> own = polish_diminutives(piece);
  if (!own.empty()) out.push_back(own.front().full);
  // A piece with its own row that does not read as transliterated ("Natalia") is keyed as written,
  // so the sound lookup is skipped.
  if (!own.empty() && !reads_transliterated(piece)) return out;
  const NameSounds sounds = name_sounds(piece);
  // A piece of fewer than three sounds keeps only its own row.
  if (sounds.sounds < kFewestSounds) return out;
  const auto& rows = rows_by_sounds();
  const std::size_t from = out.size();
  // Of the piece's gender: "Nikolai" is no "Nikola".
  const bool woman = is_woman_given_name(piece);
  for (std::size_t k = 0; k < sounds.count; ++k)
    if (const auto it = rows.find(sounds.keys[k]); it != rows.end())
      for (const std::string_view full : it->second)
        if (is_woman_given_name(full) == woman && std::ranges::find(out, full) == out.end()) out.push_back(full);
  // Only the names found by sound are sorted, so the piece's own row stays first.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  return out;
}

}  // namespace mask
