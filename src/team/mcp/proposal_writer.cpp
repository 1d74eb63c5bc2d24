/*
 * Turns a proposal tool's checked input into an entry of the shared proposals file and into the
 * answer the assistant sees, and supplies the checks such tools run first: hour bounds, trimmed
 * text limits, a known person and a future reminder time. Text values reach the file with masked
 * markers put back through the state's placeholder table. The answer carries only the new id,
 * whether it replaced an earlier entry, the cache's fetch time and a fixed waiting message. The
 * hand-off counter reads the same file back and keeps only hand-offs the cache says are still due.
 */
#include "team/mcp/proposal_writer.h"

#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "core/unicode.h"
#include "team/proposals_file.h"

namespace mcp {

namespace {

constexpr std::string_view kWaiting = "Waiting for the user in Velloran.";
constexpr std::string_view kHours = "hours must be more than 0 and at most {}";
constexpr std::string_view kTooLong = "{} must be at most {} characters";
constexpr std::string_view kEmpty = "{} must not be empty";
// The first value is an example, tomorrow at 09:00, and the second the current minute.
constexpr std::string_view kAtForm = "at must be a local date and time YYYY-MM-DDTHH:MM, like {}. It is now {}.";
constexpr std::string_view kAtPast = "at {} is in the past; pick a time after now. It is now {}.";
constexpr std::string_view kUnknownPerson =
    "Person #{} is not known to Velloran. Pick a teammate or someone seen on the team's tickets.";
constexpr std::string_view kUnreadable = "The proposals file can't be read: {}";

// Splits off the day, then floors the remainder to whole minutes, so 09:05:59.7 prints as 09:05;
// seconds never appear.
std::string minute_text(std::chrono::local_time<std::chrono::nanoseconds> t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day date(day);
  const hh_mm_ss time(floor<minutes>(t - day));
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count());
}

std::chrono::local_time<std::chrono::nanoseconds> on_clock(const platform::LocalDateTime& t) {
  return std::chrono::local_days(t.date) + t.time;
}

// Exactly `count` ASCII digits at `pos`.
bool digits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
  out = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

std::optional<platform::LocalDateTime> read_minute(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  // Only the exact 16-character form passes: separators at offsets 4, 7, 10 and 13, with no
  // seconds, no zone and no surrounding text.
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') return std::nullopt;
  if (!digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) || !digits(text, 11, 2, h) ||
      !digits(text, 14, 2, mi))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                         std::chrono::day{static_cast<unsigned>(d)}};
  // `ok()` rejects a day the month lacks, such as the 31st of April; hour 24 and minute 60 fail as
  // well.
  if (!date.ok() || h > 23 || mi > 59) return std::nullopt;
  return platform::LocalDateTime{date, std::chrono::hours{h} + std::chrono::minutes{mi}};
}

}  // namespace

std::expected<json::Object, std::string> write_proposal(const ServerState& state, const cache::LoadedData& loaded,
                                                        std::uint64_t ticket_id, std::string subject, std::string why,
                                                        const json::Object& masked, proposals::Action action) {
  // Markers are put back only when the state has a placeholder table; otherwise the masked values
  // are stored as given.
  json::Object restored = state.placeholders ? restore_markers_in_map(*state.placeholders, masked) : masked;
  auto added = proposals::add(state.shared, proposals::NewProposal{state.client_name, std::move(subject),
                                                                   std::move(why), std::move(restored),
                                                                   std::move(action), ticket_id});
  // A failed write passes on the store's error text unchanged.
  if (!added) return std::unexpected(std::move(added.error()));
  json::Object answer;
  // Null when the cache records no fetch time.
  answer.push_back("fetchedAt", loaded.fetchedAt ? json::Value(*loaded.fetchedAt) : json::Value());
  answer.push_back("id", added->id);
  answer.push_back("replaced", added->replaced);
  answer.push_back("message", std::string(kWaiting));
  return answer;
}

std::expected<json::Object, std::string> propose_for_ticket(const ServerState& state, const cache::LoadedData& loaded,
                                                            const cache::Issue& ticket, std::string why,
                                                            const json::Object& masked, proposals::Action action) {
  // The subject comes from the cached ticket, not from the caller.
  return write_proposal(state, loaded, ticket.id, ticket.subject, std::move(why), masked, std::move(action));
}

std::expected<std::map<std::uint64_t, std::uint32_t>, std::string> load_pending_handoffs(
    const std::filesystem::path& shared, const cache::LoadedData& loaded) {
  auto pending = proposals::load_pending(shared);
  if (!pending) return std::unexpected(fmt::format(fmt::runtime(kUnreadable), pending.error()));
  std::map<std::uint64_t, std::uint32_t> counts;
  for (const proposals::Proposal& p : *pending) {
    const auto* hand_off = std::get_if<proposals::HandOff>(&p.action);
    if (!hand_off) continue;
    const auto ticket = loaded.issues.find(p.issue_id);
    // A hand-off counts only while its ticket is in the cache, open, and not already with the
    // proposed assignee: two pending hand-offs to person 7 on open tickets, one of them already
    // assigned to 7, give {7: 1}.
    if (ticket == loaded.issues.end() || !loaded.openStatusIds.contains(ticket->second.status.id)) continue;
    if (ticket->second.assigned_to && ticket->second.assigned_to->id == hand_off->assignee_id) continue;
    ++counts[hand_off->assignee_id];
  }
  return counts;
}

std::expected<std::string, std::string> find_person(const files::TeamSettings& team, const cache::LoadedData& loaded,
                                                    std::uint64_t person_id) {
  // Teammates are searched first, so a name in `team.json` wins over the name seen in the cache.
  for (const files::Teammate& mate : team.people)
    if (mate.id == person_id) return mate.name;
  if (auto seen = loaded.lookups.users.find(person_id); seen != loaded.lookups.users.end()) return seen->second;
  return std::unexpected(fmt::format(fmt::runtime(kUnknownPerson), person_id));
}

json::Object restore_markers_in_map(secrets::PlaceholderTable& placeholders, const json::Object& map) {
  json::Object out;
  out.reserve(map.size());
  // Only string values at the top level are restored; arrays and objects are copied as they are.
  for (const auto& [key, value] : map) {
    if (const std::string* text = value.as_string())
      out.push_back(key, secrets::restore_markers(placeholders, *text));
    else
      out.push_back(key, value);
  }
  return out;
}

std::expected<double, std::string> check_hours(double hours, double bound) {
  // The range is open at 0 and closed at the bound: 0 fails, 24 passes with bound 24, and NaN
  // fails both comparisons.
  if (hours > 0 && hours <= bound) return hours;
  return std::unexpected(fmt::format(fmt::runtime(kHours), bound));
}

std::expected<std::optional<std::string>, std::string> optional_text(std::string_view name,
                                                                     std::optional<std::string_view> text,
                                                                     std::uint64_t limit) {
  // Absent and all-white-space text both count as not given rather than as an error; the limit is
  // checked on the trimmed text with `char_count`.
  if (!text) return std::nullopt;
  const std::string_view trimmed = unicode::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  if (unicode::char_count(trimmed) > limit) return std::unexpected(fmt::format(fmt::runtime(kTooLong), name, limit));
  return std::string(trimmed);
}

std::expected<std::string, std::string> required_text(std::string_view name, std::optional<std::string_view> text,
                                                      std::uint64_t limit) {
  auto checked = optional_text(name, text, limit);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // A too-long text reports its length error before the emptiness check.
  if (!*checked) return std::unexpected(fmt::format(fmt::runtime(kEmpty), name));
  return std::move(**checked);
}

std::expected<platform::LocalDateTime, std::string> parse_reminder_at(std::string_view text,
                                                                      const platform::LocalDateTime& now) {
  const auto at = read_minute(unicode::trim_white_space(text));
  const auto now_on_clock = on_clock(now);
  if (!at) {
    const auto example = std::chrono::local_days(now.date) + std::chrono::days{1} + std::chrono::hours{9};
    return std::unexpected(fmt::format(fmt::runtime(kAtForm), minute_text(example), minute_text(now_on_clock)));
  }
  // `now` keeps its seconds while `at` has none, so at 14:30:20 an `at` of 14:30 counts as past,
  // and equality counts as past too.
  if (on_clock(*at) <= now_on_clock) {
    return std::unexpected(fmt::format(fmt::runtime(kAtPast), minute_text(on_clock(*at)), minute_text(now_on_clock)));
  }
  return *at;
}

}  // namespace mcp

namespace proposals {

std::expected<double, std::string> check_log_hours(std::optional<double> hours,
                                                   std::expected<double, std::string> fallback) {
  // An absent value returns the caller's fallback unchanged, error or not; a given value is
  // bounded at 24 hours here and at 1000 for estimates.
  if (!hours) return fallback;
  return mcp::check_hours(*hours, 24);
}

std::expected<double, std::string> check_estimate_hours(std::optional<double> hours,
                                                        std::expected<double, std::string> fallback) {
  if (!hours) return fallback;
  return mcp::check_hours(*hours, 1000);
}

}  // namespace proposals
