#include "privacy/people/nicknames.h"

#include <algorithm>

namespace mask {

namespace {

#include "privacy/first_names.inc"

template <std::size_t N>
std::span<const NameRow> rows_with(const NameRow (&table)[N], std::string_view key, std::string_view NameRow::*field) {
  const auto [from, to] = std::ranges::equal_range(table, key, {}, field);
  return {from, to};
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
  for (const NameRow& row : rows_with(kEnglishByNickname, diminutive, &NameRow::diminutive))
    if (std::ranges::find(out, row.full) == out.end()) out.push_back(row.full);
  return out;
}

}  // namespace mask
