/*
 * Turns the settings files into typed records. Each typed reader loads the whole file, parses it
 * as JSON through the shared template, and falls back to a default or none when either step fails.
 * The untyped agents reader does the same steps but keeps the parsed value as it is. The team
 * reader also refuses a sprint whose start is not a real calendar date.
 */
#include "team/readers.h"

#include <chrono>

#include "json/reader.h"
#include "platform/files.h"

namespace files {
namespace {

// Reads a whole file as T; any failure gives none.
template <class T>
std::optional<T> read_record(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text) return std::nullopt;
  auto record = json::read<T>(*text);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// Accepts only four digits, a dash, two digits, a dash and two digits. Chrono then judges the day
// itself, so month zero or a thirtieth of February fail.
bool is_calendar_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < lengths[k]; ++i) {
      char c = text[starts[k] + i];
      if (c < '0' || c > '9') return false;
      parts[k] = parts[k] * 10 + (c - '0');
    }
  }
  return std::chrono::year_month_day{std::chrono::year{parts[0]}, std::chrono::month{static_cast<unsigned>(parts[1])},
                                     std::chrono::day{static_cast<unsigned>(parts[2])}}
      .ok();
}

}  // namespace

TeamSettings read_team(const std::filesystem::path& path) {
  auto team = read_record<TeamSettings>(path);
  if (!team) return TeamSettings{};
  // A bad sprint start discards the whole file, not only the sprint.
  if (team->sprint && !is_calendar_date(team->sprint->start)) return TeamSettings{};
  return std::move(*team);
}

std::optional<Language> read_lang(const std::filesystem::path& path) {
  auto saved = read_record<Saved>(path);
  if (!saved) return std::nullopt;
  return saved->lang;
}

Level read_agents_level(const std::filesystem::path& path) {
  auto agents = read_record<Agents>(path);
  return agents ? agents->level : Level::NoPeople;
}

json::Value read_agents_value(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text) return json::Value{};
  auto value = json::parse(*text);
  if (!value) return json::Value{};
  return std::move(*value);
}

std::optional<std::string> visit_recorded(std::string_view cache_bytes) {
  auto recorded = json::read<Recorded>(cache_bytes);
  if (!recorded) return std::nullopt;
  return std::move(recorded->baseUrl);
}

}  // namespace files
