/*
 * Reads `cache.json` into a `LoadedData` record, derives per-status and per-assignee facts from
 * the tickets' journals, and learns which status acts as "resolved". `read_and_derive` parses the
 * mapped text, runs `derive_cache_facts` (which ends in `learn_resolved_status`) and refuses a
 * record without `fetchedAt`. `CacheKeeper` keeps that derived record behind a `shared_ptr` while
 * the file identity, calendar and zone match, and swaps in a copy when only the shared folder's
 * facts change. `CacheFileView` makes the load and the `baseUrl` check of one call share a single
 * identity lookup and a single mapping.
 */
#include "cache/cache.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <random>
#include <span>
#include <unordered_set>

#include "calendar/calendar.h"
#include "platform/files.h"
#include "platform/zone.h"
#include "text/unicode.h"
#include "velloran/instance.h"
#include "velloran/on_demand.h"
#include "velloran/readers.h"

// ---- Codecs of the special value types ----------------------------------------

bool json::Codec<cache::FlexibleHours>::read(json::PullReader& in, cache::FlexibleHours& out) {
  // The value is read whole first, so a non-numeric estimate gives an absent `FlexibleHours`
  // instead of failing the reader.
  json::Value v;
  if (!in.value(v)) return false;
  out = cache::read_flexible_issue_value(v);
  return true;
}

bool json::Codec<cache::FlexibleHours>::read(json::ValueReader&, const json::Value& v, cache::FlexibleHours& out) {
  out = cache::read_flexible_issue_value(v);
  return true;
}

// A timesheet entry is the two-element array `[date, present]`; any other shape or length fails
// the reader with the same expected-type text.
bool json::Codec<cache::TimesheetPlugin>::read(json::ValueReader& in, const json::Value& v,
                                               cache::TimesheetPlugin& out) {
  const json::Array* items = v.as_array();
  if (!items) return in.fail(json::invalid_type(json::found_value(v), "a tuple of size 2"));
  if (items->size() != 2) return in.fail(json::invalid_length(items->size(), "a tuple of size 2"));
  return json::Codec<calendar::Date>::read(in, (*items)[0], out.date) &&
         json::Codec<bool>::read(in, (*items)[1], out.present);
}

// Writes the same two-element shape that `read` accepts, with the date as year-month-day text.
json::Value json::Codec<cache::TimesheetPlugin>::write(const cache::TimesheetPlugin& t) {
  json::Array out;
  out.push_back(calendar::format_ymd(t.date));
  out.push_back(t.present);
  return out;
}

namespace cache {
namespace {

// One seed per process for the derived maps' hashes.
std::uint64_t hash_seed() {
  // The lambda runs once, on the first call; two 32-bit draws fill the 64-bit seed.
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  return seed;
}

// The SplitMix64 finalizer's steps, so nearby ids spread over the whole 64-bit range.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A decimal number as the estimate's text may write it: a sign, digits with
// an optional point (digits on either side), an optional exponent.
bool is_decimal(std::string_view s) {
  // Examples: "2.5", ".5", "5." and "-1e3" pass; "." has no digits, "1e" has no exponent digits
  // and "inf" or "2,5" stop before the end, so all four fail.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

std::optional<calendar::Timestamp> time_of(const std::string& text) { return calendar::parse_date(text); }

// Both instants are turned into local dates of the process zone first, so the count depends on the
// zone as well as the calendar.
std::uint32_t working_days_between(calendar::Timestamp a, calendar::Timestamp b) {
  const auto from = platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(a));
  const auto to = platform::local_date(std::chrono::time_point_cast<platform::Instant::duration>(b));
  return calendar::count_working_days(from, to);
}

// One finished stay in a status: who held the ticket before the status change, whether the same
// journal handed it to a new parsed assignee, the status it moved to, who moved it and the working
// days it stayed. `assignee` and `new_assignee` are 0 when absent.
struct FinishedStay {
  bool had_assignee = false;
  std::uint64_t assignee = 0;
  bool handed_over = false;
  std::uint64_t new_assignee = 0;
  std::uint64_t next_status = 0;
  std::uint64_t by = 0;
  std::uint32_t days = 0;
};

// For one status across all projects: stays that ended in a closed status, and all stays.
struct StayTotals {
  std::uint64_t closing = 0;
  std::uint64_t samples = 0;
};

// For one target status: moves into it from a working status (neither closed nor initial), and all
// moves into it.
struct MoveTotals {
  std::uint64_t from_work = 0;
  std::uint64_t all = 0;
};

// A status qualifies when it is not closed, not the initial status, has at least 8 stays, at least
// 60 percent of them ending closed, and at least 60 percent of moves into it come from working
// statuses. Integer cross-multiplication avoids division.
bool qualifies_as_resolved(const std::map<std::uint64_t, MoveTotals>& moves_into,
                           const std::set<std::uint64_t>& closed, const Lookups& lookups, std::uint64_t status,
                           const StayTotals& stays) {
  if (closed.contains(status)) return false;
  if (stays.samples < 8) return false;
  if (lookups.initial_status_id && *lookups.initial_status_id == status) return false;
  // Example: 8 stays with 5 closing gives 50 against 48 and passes; with 4 closing, 40 is below 48
  // and the status is refused.
  if (10 * stays.closing < 6 * stays.samples) return false;
  const auto into = moves_into.find(status);
  if (into == moves_into.end() || into->second.all == 0) return false;
  // Example: 10 moves in, 6 from work gives 60 against 60, which is enough.
  return 10 * into->second.from_work >= 6 * into->second.all;
}

// `latest_journal_day` read from the journals, any text shorter than a date
// part included. Each text's size and place are read once, as the texts may
// lie far apart.
std::string_view latest_day_by_bytes(std::span<const Journal> journals) {
  // `latest` is either a whole date part or a shorter text; the two branches below compare by key
  // or by bytes depending on which it holds.
  std::string_view latest;
  calendar::DayKey key;  // of `latest` when it is a whole date part
  for (const Journal& journal : journals) {
    const std::string_view text = journal.created_on;
    if (text.size() >= calendar::kDayTextSize) {
      const calendar::DayKey day(text.data());
      // While `latest` is a whole date part the keys compare; while it is shorter, or still empty,
      // the text's date part is compared as bytes against it. Equal days skip, so the first of
      // equal days stays.
      if (latest.size() == calendar::kDayTextSize ? day <= key : text.substr(0, calendar::kDayTextSize) <= latest)
        continue;
      key = day;
      latest = text.substr(0, calendar::kDayTextSize);
    } else if (text > latest) {
      latest = text;
    }
  }
  return latest;
}

// The same, taking the common case in one comparison of two numbers per
// journal: every text holds a whole date part. The first shorter one hands
// the journals to the reading above.
std::string_view latest_day_of(std::span<const Journal> journals) {
  // `at` points into the journal that holds the latest key, so the returned view lives only as
  // long as those journals.
  calendar::DayKey latest;
  const char* at = nullptr;
  for (const Journal& journal : journals) {
    const std::string& text = journal.created_on;
    // The first short text restarts the whole reading with the byte version, from the first
    // journal.
    if (text.size() < calendar::kDayTextSize) return latest_day_by_bytes(journals);
    const calendar::DayKey day(text.data());
    // Strict `<` keeps the earliest journal of equal days.
    if (at == nullptr || latest < day) {
      latest = day;
      at = text.data();
    }
  }
  return at == nullptr ? std::string_view() : std::string_view(at, calendar::kDayTextSize);
}

}  // namespace

// Stores where the journals lie and how many there are, next to their latest day, so
// `latest_journal_day` can reuse the day while the ticket's journal vector is the same.
void JournalDay::keep(const std::vector<Journal>& journals) {
  from_ = journals.data();
  count_ = journals.size();
  day_ = DayText(latest_day_of(journals));
}

// One entry per ticket, in ascending id as the map gives them, each pointing into the map's nodes;
// the entries are valid only while that map and its tickets are unchanged.
void TicketOrder::keep(const std::map<std::uint64_t, Issue>& issues) {
  listed_.clear();
  listed_.reserve(issues.size());
  for (const auto& [id, ticket] : issues) {
    listed_.push_back(Listed{.id = id,
                             .status = ticket.status.id,
                             .ticket = &ticket,
                             .journals = ticket.journals.data(),
                             .journal_count = ticket.journals.size(),
                             .day = DayText(latest_journal_day(ticket))});
  }
}

// The kept list answers only when its size and its first and last ticket addresses match this map;
// otherwise the caller must walk the map itself. An empty map always gives an empty span, whatever
// was kept.
std::optional<std::span<const TicketOrder::Listed>> TicketOrder::of(
    const std::map<std::uint64_t, Issue>& issues) const {
  if (issues.empty()) return std::span<const Listed>();
  if (listed_.size() != issues.size() || listed_.front().ticket != &issues.begin()->second ||
      listed_.back().ticket != &issues.rbegin()->second)
    return std::nullopt;
  return listed_;
}

std::string_view latest_journal_day(const Issue& ticket) {
  // The kept day is used when the stored journal place still matches; otherwise the journals are
  // read again.
  if (const auto kept = ticket.journal_day.of(ticket.journals)) return *kept;
  return latest_day_of(ticket.journals);
}

std::size_t IdPairHash::operator()(const IdPair& p) const noexcept {
  // The seed enters only the first half, and the second mix covers both halves, so (a, b) and (b,
  // a) hash apart.
  return static_cast<std::size_t>(mix(mix(p.first ^ hash_seed()) ^ p.second));
}

// ---- Reading ---------------------------------------------------------------

LoadedData default_loaded_data() { return LoadedData{}; }

std::expected<LoadedData, json::Error> parse_cache(std::string_view text) { return json::read<LoadedData>(text); }

std::optional<double> read_flexible_issue_value(const json::Value& value) {
  double out = 0;
  if (const auto* u = value.as_uint()) {
    out = static_cast<double>(*u);
  } else if (const auto* i = value.as_int()) {
    out = static_cast<double>(*i);
  } else if (const auto* f = value.as_float()) {
    out = *f;
  } else if (const std::string* s = value.as_string()) {
    // Surrounding white space is dropped before the check, so " 3 " reads as 3.
    const std::string_view trimmed = unicode::trim_white_space(*s);
    // The words inf, infinity and nan read but are never finite.
    if (!is_decimal(trimmed)) return std::nullopt;
    const std::string digits(trimmed);
    errno = 0;
    out = std::strtod(digits.c_str(), nullptr);
  } else {
    return std::nullopt;
  }
  // Non-finite results from any branch, such as a float that is infinite, give none.
  if (!std::isfinite(out)) return std::nullopt;
  return out;
}

// ---- Loading -----------------------------------------------------------------

std::optional<std::string> LoadError::warning_line() const {
  // Only a parse failure carries a reading error; a missing file or an unsynced record gives no
  // line.
  if (!reading) return std::nullopt;
  return "w5-mcp: " + reading->message();
}

namespace {

// The record of the file, with its facts derived, and the identity of the
// file it was read from; the refusal when it was never synced or does not
// read.
struct Fresh {
  LoadedData loaded;
  platform::FileIdentity file;
  // Written as an object, so that the one-key reader of the server check
  // would find the same `baseUrl` (an array holds it elsewhere).
  bool object = false;
};

// The first non-blank byte decides; empty or all-blank text is not an object.
bool written_as_object(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  return first != std::string_view::npos && text[first] == '{';
}

// Three refusals share one text: no mapping, a parse failure (which keeps its error) and a record
// without `fetchedAt`. Facts are derived before the `fetchedAt` check.
std::expected<Fresh, LoadError> read_and_derive(const std::expected<platform::MappedFile, platform::FileError>& mapped) {
  if (!mapped) return std::unexpected(LoadError{std::string(kNotSyncedText), std::nullopt});
  auto loaded = parse_cache(mapped->text());
  if (!loaded) return std::unexpected(LoadError{std::string(kNotSyncedText), std::move(loaded.error())});
  derive_cache_facts(*loaded);
  if (!loaded->fetchedAt) return std::unexpected(LoadError{std::string(kNotSyncedText), std::nullopt});
  return Fresh{std::move(*loaded), mapped->identity(), written_as_object(mapped->text())};
}

}  // namespace

// Once the file is mapped, the mapping's identity wins, so the identity matches the bytes actually
// read. Otherwise the first lookup is cached, an absent identity included, through the nested
// optional.
std::optional<platform::FileIdentity> CacheFileView::identity() {
  if (mapped_ && *mapped_) return (*mapped_)->identity();
  if (!looked_) {
    auto stamp = platform::file_identity(file_);
    looked_ = stamp ? std::optional(*stamp) : std::nullopt;
  }
  return *looked_;
}

const std::expected<platform::MappedFile, platform::FileError>& CacheFileView::mapped() {
  // The open runs once; a failed open is cached too, and later calls return the same error.
  if (!mapped_) mapped_ = platform::MappedFile::open(file_);
  return *mapped_;
}

SharedFacts read_shared_facts(const std::filesystem::path& shared) {
  return SharedFacts{on_demand::load_people(shared), instance::read_resolved_status_id(shared)};
}

std::expected<LoadedData, LoadError> load_cache(const std::filesystem::path& data,
                                                const std::filesystem::path& shared) {
  // A fresh read every call; unlike `CacheKeeper`, nothing is kept.
  auto fresh = read_and_derive(platform::MappedFile::open(data / kCacheFileName));
  if (!fresh) return std::unexpected(std::move(fresh.error()));
  fresh->loaded.lookups.shared_people = on_demand::load_people(shared);
  fresh->loaded.lookups.resolved_override = instance::read_resolved_status_id(shared);
  return std::move(fresh->loaded);
}

// What the kept record was derived from: the file, the calendar and the zone.
struct CacheKeeper::Identity {
  platform::FileIdentity file;
  std::shared_ptr<const calendar::Calendar> calendar;
  std::string zone;

  // Calendars match by pointer or, failing that, by value, so an equal calendar rebuilt elsewhere
  // still reuses the record.
  bool same_world(const Identity& other) const {
    if (file != other.file || zone != other.zone) return false;
    return calendar == other.calendar || *calendar == *other.calendar;
  }
};

std::expected<std::shared_ptr<const LoadedData>, LoadError> CacheKeeper::load(CacheFileView& file,
                                                                               SharedFacts shared) {
  // The world of this call: the shared calendar, the zone name and, if it could be looked up, the
  // file identity.
  auto now = std::make_shared<Identity>();
  now->calendar = calendar::shared_calendar();
  now->zone = platform::zone_name();
  const auto stamp = file.identity();
  if (stamp) now->file = *stamp;
  // The kept record is reused only with a known identity, a kept record and the same file,
  // calendar and zone; without an identity the file is always read again.
  if (!(stamp && identity_ && kept_ && identity_->same_world(*now))) {
    // Both are dropped before reading, so a failed read leaves nothing kept and the next call
    // reads again.
    identity_.reset();
    kept_.reset();
    auto fresh = read_and_derive(file.mapped());
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    fresh->loaded.lookups.shared_people = std::move(shared.people);
    fresh->loaded.lookups.resolved_override = shared.resolved_override;
    kept_ = std::make_shared<const LoadedData>(std::move(fresh->loaded));
    // The identity of the bytes actually read, not of the earlier look.
    now->file = fresh->file;
    // The server check of these bytes needs no walk of its own.
    if (fresh->object) {
      // The record's `baseUrl` is taken as the one-key reader would find it only for object text,
      // so `recorded_base_url` can answer for these bytes without another walk.
      recorded_ = kept_->baseUrl;
      recorded_file_ = fresh->file;
    }
    identity_ = std::move(now);
    return kept_;
  }
  // The kept record is reused, but the shared folder's facts are compared on every call.
  if (kept_->lookups.shared_people != shared.people || kept_->lookups.resolved_override != shared.resolved_override) {
    // The shared folder changed under an unchanged cache: a new record for
    // it; earlier callers keep theirs.
    auto changed = std::make_shared<LoadedData>(*kept_);
    changed->lookups.shared_people = std::move(shared.people);
    changed->lookups.resolved_override = shared.resolved_override;
    kept_ = std::move(changed);
  }
  return kept_;
}

std::expected<std::shared_ptr<const LoadedData>, LoadError> CacheKeeper::load(const std::filesystem::path& data,
                                                                               const std::filesystem::path& shared) {
  // A view of its own, so this call's identity and mapping are not shared with any other check.
  CacheFileView file(data);
  return load(file, read_shared_facts(shared));
}

std::optional<std::string> CacheKeeper::recorded_base_url(CacheFileView& file) {
  const auto stamp = file.identity();
  // Answers from the kept value while the file identity matches the one it was read from,
  // including a kept absent value.
  if (stamp && recorded_file_ == *stamp) return recorded_;
  // Cleared before the mapping, so a failed open leaves no identity that a later call could match.
  recorded_file_.reset();
  const auto& mapped = file.mapped();
  if (!mapped) return std::nullopt;
  recorded_ = files::visit_recorded(mapped->text());
  recorded_file_ = mapped->identity();
  return recorded_;
}

std::optional<std::string> CacheKeeper::recorded_base_url(const std::filesystem::path& data) {
  CacheFileView file(data);
  return recorded_base_url(file);
}

// ---- Lookups on the loaded record -------------------------------------------

bool contains_ticket(const LoadedData& loaded, std::uint64_t id, bool subtasks) {
  // Subtasks are looked up only among fetched subtasks; tickets in both `issues` and `onDemand`,
  // in either.
  if (subtasks) return loaded.subtasks.contains(id);
  return loaded.issues.contains(id) || loaded.onDemand.contains(id);
}

std::optional<json::DateTime> fetched_at_of(const LoadedData& loaded, std::uint64_t id, bool subtasks) {
  if (subtasks) {
    const auto it = loaded.subtasks.find(id);
    if (it == loaded.subtasks.end()) return std::nullopt;
    return it->second.fetchedAt;
  }
  const auto it = loaded.onDemand.find(id);
  if (it == loaded.onDemand.end()) return std::nullopt;
  return it->second.fetchedAt;
}

LoadedData merge_fetched_ticket(LoadedData loaded, std::uint64_t id) {
  const auto fetched = loaded.onDemand.find(id);
  // `try_emplace` leaves a ticket already in `issues` untouched; a missing id returns the record
  // unchanged.
  if (fetched != loaded.onDemand.end()) loaded.issues.try_emplace(id, fetched->second.issue);
  return loaded;
}

double my_hours_of(const LoadedData& loaded, std::uint64_t id) {
  const auto it = loaded.myHours.find(id);
  return it == loaded.myHours.end() ? 0.0 : it->second;
}

std::optional<std::uint64_t> resolved_status(const Lookups& lookups) {
  // Order of precedence: override, then the server's id, then the learned one.
  if (lookups.resolved_override) return lookups.resolved_override;
  if (lookups.resolved_status_id) return lookups.resolved_status_id;
  return lookups.learned_resolved_status_id;
}

// ---- Facts derived from the journals -----------------------------------------

const Detail* find_attr_detail(const Journal& journal, std::string_view name) {
  for (const Detail& detail : journal.details)
    if (detail.property == "attr" && detail.name == name) return &detail;
  return nullptr;
}

std::optional<std::uint64_t> find_attr_value(const std::vector<Detail>& details, std::string_view name) {
  for (const Detail& detail : details)
    if (detail.property == "attr" && detail.name == name) return parse_id_value(detail.new_value);
  return std::nullopt;
}

namespace {

// ASCII digits only, at most u64.
std::optional<std::uint64_t> read_digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t out = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Overflow check before multiplying. Example at the last digit of "18446744073709551616":
    // `out` is 1844674407370955161 and (UINT64_MAX - 6) / 10 is 1844674407370955160, so it is
    // refused; with a final 5 the limit is 1844674407370955161 and UINT64_MAX reads.
    if (out > (UINT64_MAX - digit) / 10) return std::nullopt;
    out = out * 10 + digit;
  }
  return out;
}

std::optional<std::uint64_t> read_signed_digits(std::string_view text) {
  // Only one "+" is dropped; "+" alone leaves an empty text and reads as none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return read_digits(text);
}

}  // namespace

std::optional<std::uint64_t> exact_id_value(const std::optional<std::string>& value) {
  // A leading zero is refused only past one byte, so "0" reads and "01" does not; "+" and blanks
  // fail in `read_digits`.
  if (!value || (value->size() > 1 && value->front() == '0')) return std::nullopt;
  return read_digits(*value);
}

std::optional<std::uint64_t> parse_id_value(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return read_signed_digits(*value);
}

std::optional<std::uint64_t> trimmed_id_value(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return read_signed_digits(unicode::trim_white_space(*value));
}

// The pointers point into `ticket.journals` and stay valid only while the ticket is unchanged.
std::vector<const Journal*> journals_in_order(const Issue& ticket) {
  std::vector<const Journal*> out;
  out.reserve(ticket.journals.size());
  for (const Journal& journal : ticket.journals) out.push_back(&journal);
  // Journals nearly always come in id order already: sorted only when not,
  // which spares the buffer a stable sort takes.
  const auto by_id = [](const Journal* a, const Journal* b) { return a->id < b->id; };
  if (!std::ranges::is_sorted(out, by_id)) std::ranges::stable_sort(out, by_id);
  return out;
}

std::optional<std::uint64_t> first_assignee(const Issue& ticket, const std::vector<const Journal*>& journals) {
  for (const Journal* journal : journals)
    if (const Detail* change = find_attr_detail(*journal, "assigned_to_id")) return parse_id_value(change->old_value);
  if (ticket.assigned_to) return ticket.assigned_to->id;
  return std::nullopt;
}

Counts collect_sorted_ids(const std::map<std::uint64_t, std::uint64_t>& counts) {
  Counts out(counts.begin(), counts.end());
  // Stable over ascending ids: equal counts stay in id order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

void derive_cache_facts(LoadedData& loaded) {
  // Kept even for an empty map, so `ticket_order.of` answers an empty list; an empty cache then
  // derives nothing else and does not touch the learned status.
  loaded.ticket_order.keep(loaded.issues);
  if (loaded.issues.empty()) return;

  std::unordered_map<IdPair, std::vector<FinishedStay>, IdPairHash> stays;
  std::unordered_map<IdPair, std::vector<calendar::Timestamp>, IdPairHash> entries;
  std::unordered_map<IdPair, std::map<std::uint64_t, std::uint64_t>, IdPairHash> assignee_counts;
  std::unordered_map<std::uint64_t, std::string> names;

  for (const auto& [id, ticket] : loaded.issues) {
    const std::uint64_t project = ticket.project.id;
    names.try_emplace(project, ticket.project.name);
    const std::vector<const Journal*> journals = journals_in_order(ticket);

    // The first assignee is counted per (project, tracker); a ticket that never had one counts the
    // first assignee it was given with a readable id.
    const std::optional<std::uint64_t> first = first_assignee(ticket, journals);
    std::optional<std::uint64_t> counted = first;
    if (!counted) {
      for (const Journal* journal : journals) {
        const Detail* change = find_attr_detail(*journal, "assigned_to_id");
        if (!change) continue;
        if (auto person = parse_id_value(change->new_value)) {
          counted = person;
          break;
        }
      }
    }
    if (counted) ++assignee_counts[{project, ticket.tracker.id}][*counted];

    // The starting status: the `old_value` of the first status change, else the current status
    // when there is none. An unreadable `old_value` keeps the current status, and later changes
    // are not tried.
    std::uint64_t status = ticket.status.id;
    for (const Journal* journal : journals) {
      if (const Detail* change = find_attr_detail(*journal, "status_id")) {
        if (auto initial = parse_id_value(change->old_value)) status = *initial;
        break;
      }
    }

    // A stay runs from `since`, first the creation time, to the journal that changes the status.
    // The assignee is tracked journal by journal, so `before` is the holder just before that
    // journal.
    std::optional<calendar::Timestamp> since = time_of(ticket.created_on);
    std::optional<std::uint64_t> assignee = first;
    for (const Journal* journal : journals) {
      const std::optional<std::uint64_t> before = assignee;
      const Detail* assignment = find_attr_detail(*journal, "assigned_to_id");
      std::optional<std::uint64_t> set;
      if (assignment) {
        set = parse_id_value(assignment->new_value);
        assignee = set;
      }
      const Detail* change = find_attr_detail(*journal, "status_id");
      if (!change) continue;
      const std::optional<std::uint64_t> next = parse_id_value(change->new_value);
      // Changes without a readable new status, or to the status already held, do not end a stay.
      if (!next || *next == status) continue;
      const std::optional<calendar::Timestamp> end = time_of(journal->created_on);
      if (since && end) {
        FinishedStay stay;
        stay.had_assignee = before.has_value();
        stay.assignee = before.value_or(0);
        // A handover needs an assignment in the same journal to a readable id that differs from
        // the holder; unassigning is not a handover.
        stay.handed_over = assignment && set && (!before || *before != *set);
        stay.new_assignee = set.value_or(0);
        stay.next_status = *next;
        stay.by = journal->user.id;
        stay.days = working_days_between(*since, *end);
        stays[{project, status}].push_back(stay);
      }
      // `since` moves on even when `end` did not parse; the next stay then has no start and is not
      // recorded.
      since = end;
      status = *next;
    }
    // The time the ticket entered the status it is in now, keyed by that status.
    if (since) entries[{project, status}].push_back(*since);
  }

  // One norm per (project, status left); entry times are attached only to keys that also have
  // finished stays.
  std::unordered_map<IdPair, StatusNorm, IdPairHash> norms;
  norms.reserve(stays.size());
  for (auto& [key, list] : stays) {
    StatusNorm norm;
    norm.samples = list.size();
    norm.days.reserve(list.size());
    std::map<std::uint64_t, std::uint64_t> next, movers;
    std::unordered_set<std::uint64_t> holders;
    for (const FinishedStay& stay : list) {
      norm.days.push_back(stay.days);
      ++next[stay.next_status];
      ++movers[stay.by];
      if (stay.had_assignee) holders.insert(stay.assignee);
    }
    std::sort(norm.days.begin(), norm.days.end());
    norm.next = collect_sorted_ids(next);
    norm.movers = collect_sorted_ids(movers);
    // For each target status, the readable new assignees that the move to it handed the ticket to,
    // counted and sorted; targets with no handover get no entry.
    for (const auto& [target, count] : next) {
      std::map<std::uint64_t, std::uint64_t> handed;
      for (const FinishedStay& stay : list)
        if (stay.next_status == target && stay.handed_over) ++handed[stay.new_assignee];
      if (!handed.empty()) norm.handoffs.emplace(target, collect_sorted_ids(handed));
    }
    // Distinct holders among stays that had an assignee.
    norm.holders = holders.size();
    if (auto entered = entries.find(key); entered != entries.end()) norm.entered = std::move(entered->second);
    norms.emplace(key, std::move(norm));
  }

  std::unordered_map<IdPair, Counts, IdPairHash> firsts;
  firsts.reserve(assignee_counts.size());
  for (const auto& [key, counts] : assignee_counts) firsts.emplace(key, collect_sorted_ids(counts));

  loaded.status_norms = std::move(norms);
  loaded.first_assignees = std::move(firsts);
  loaded.project_names = std::move(names);
  learn_resolved_status(loaded);
}

// ---- Learned resolved status -------------------------------------------------

void learn_resolved_status(LoadedData& loaded) {
  Lookups& lookups = loaded.lookups;
  if (lookups.resolved_status_id || lookups.resolved_override) {
    lookups.learned_resolved_status_id.reset();
  } else if (!lookups.learned_resolved_status_id) {
    lookups.learned_resolved_status_id = compute_resolved_status(loaded.status_norms, lookups);
  }
}

std::optional<std::uint64_t> compute_resolved_status(
    const std::unordered_map<IdPair, StatusNorm, IdPairHash>& status_norms, const Lookups& lookups) {
  // Without the set of closed statuses nothing is learned.
  if (!lookups.closed_status_ids) return std::nullopt;
  const std::set<std::uint64_t>& closed = *lookups.closed_status_ids;
  std::map<std::uint64_t, StayTotals> stays_out;
  std::map<std::uint64_t, MoveTotals> moves_into;
  for (const auto& [key, norm] : status_norms) {
    // Projects are merged: totals are kept per status id alone.
    const std::uint64_t status = key.second;
    std::uint64_t closing = 0;
    for (const auto& [target, count] : norm.next)
      if (closed.contains(target)) closing += count;
    StayTotals& out = stays_out[status];
    out.closing += closing;
    out.samples += norm.samples;
    // Moves count as from work when the status left is neither closed nor initial.
    const bool from_work =
        !closed.contains(status) && !(lookups.initial_status_id && *lookups.initial_status_id == status);
    for (const auto& [target, count] : norm.next) {
      MoveTotals& into = moves_into[target];
      into.all += count;
      if (from_work) into.from_work += count;
    }
  }
  std::optional<std::uint64_t> best;
  StayTotals best_totals;
  // Ascending status ids: on a full tie the lower id stays the best.
  for (const auto& [status, totals] : stays_out) {
    if (!qualifies_as_resolved(moves_into, closed, lookups, status, totals)) continue;
    if (best) {
      // Closing shares compared by cross-multiplication: `totals.closing / totals.samples` against
      // the best's.
      const std::uint64_t mine = totals.closing * best_totals.samples;
      const std::uint64_t theirs = best_totals.closing * totals.samples;
      // Example: best 6 of 8, candidate 9 of 12 gives 72 against 72, and the candidate with more
      // stays wins; equal shares with equal stays keep the earlier, lower id.
      if (mine < theirs || (mine == theirs && totals.samples <= best_totals.samples)) continue;
    }
    best = status;
    best_totals = totals;
  }
  return best;
}

}  // namespace cache

namespace files {

// Any read or parse failure gives the default record, and `derive_cache_facts` is not run here.
cache::LoadedData read_cache(const std::filesystem::path& path) {
  auto bytes = platform::read_file(path);
  if (!bytes) return cache::default_loaded_data();
  auto loaded = cache::parse_cache(*bytes);
  if (!loaded) return cache::default_loaded_data();
  return std::move(*loaded);
}

}  // namespace files
