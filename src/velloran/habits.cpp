/*
 * Reads Velloran's habit events from the shared folder and answers questions about them.
 * load_habits goes through store::load_habits, which parses the file with parse_habits_json and
 * turns a malformed text into an error. read_entries then turns the raw entry values into Entry
 * records one at a time. The remaining functions are pure queries over events, ticket journals or
 * dates.
 */
#include "velloran/habits.h"

#include <algorithm>
#include <map>
#include <utility>

#include "calendar/calendar.h"
#include "store/store.h"

namespace habits {

std::vector<Entry> read_entries(const std::vector<json::Value>& entries) {
  std::vector<Entry> out;
  for (const json::Value& element : entries) {
    // Only objects and arrays can be events, so anything else is skipped before reading. A value
    // that fails to read is also dropped, and the rest keep their order.
    if (!element.is_object() && !element.is_array()) continue;
    if (auto entry = json::from_value<Entry>(element)) out.push_back(std::move(*entry));
  }
  return out;
}

std::expected<std::vector<Entry>, store::Error> load_habits(const std::filesystem::path& folder) {
  auto file = store::load_habits(folder, kHabitsStore);
  if (!file) return std::unexpected(std::move(file.error()));
  return read_entries(file->entries);
}

std::vector<std::string> frequent_reminder_times(const std::vector<Entry>& events, std::size_t n) {
  std::map<std::string, std::size_t> counts;
  for (const Entry& e : events) {
    if (e.kind == HabitKind::ReminderAt && e.extra) ++counts[*e.extra];
  }
  std::vector<std::pair<std::string, std::size_t>> kept;
  for (auto& [text, count] : counts) {
    if (count >= n) kept.emplace_back(text, count);
  }
  // counts iterates in byte order, and the stable sort keeps that order among equal counts. For
  // example, {"16:00":2, "8:30":2, "9:00":1} with n 2 gives "16:00", "8:30". With n 0 every text
  // is kept.
  std::ranges::stable_sort(kept, [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> out;
  for (auto& [text, count] : kept) out.push_back(std::move(text));
  return out;
}

std::optional<Entry> find_latest_event(std::span<const Entry> events, HabitKind kind, std::uint64_t issue_id) {
  const Entry* latest = nullptr;
  for (const Entry& e : events) {
    if (e.kind != kind || e.issueId != issue_id) continue;
    // The >= lets a later entry with an equal instant replace the earlier one.
    if (latest == nullptr || e.at >= latest->at) latest = &e;
  }
  if (latest == nullptr) return std::nullopt;
  return *latest;
}

std::optional<calendar::Timestamp> latest_journal_time_by(const cache::Issue& ticket, std::uint64_t person_id) {
  std::optional<calendar::Timestamp> latest;
  for (const cache::Journal& j : ticket.journals) {
    if (j.user.id != person_id) continue;
    auto at = calendar::parse_date(j.created_on);
    // A journal whose created_on does not parse is skipped rather than ending the search.
    if (at && (!latest || *at > *latest)) latest = at;
  }
  return latest;
}

std::vector<calendar::Date> previous_day(calendar::Date day) {
  constexpr calendar::Date kEarliest{std::chrono::year::min(), std::chrono::January, std::chrono::day{1}};
  std::vector<calendar::Date> out;
  std::chrono::sys_days d{day};
  // Stops once the earliest representable date is reached, so a day close to it gives fewer than
  // ten dates and the subtraction never steps below it.
  for (int i = 0; i < 10 && calendar::Date{d} != kEarliest; ++i) {
    d -= std::chrono::days{1};
    out.emplace_back(d);
  }
  return out;
}

}  // namespace habits

namespace files {

std::expected<habits::HabitFile, json::Error> parse_habits_json(std::string_view text) {
  return json::read<habits::HabitFile>(text);
}

}  // namespace files

namespace store {

std::expected<habits::HabitFile, Error> load_habits(const std::filesystem::path& folder, std::string_view name) {
  return read_file_with<habits::HabitFile>(data_path(folder, name), OnMalformed::Error, files::parse_habits_json);
}

}  // namespace store
