/*
 * Keeps the file of pending proposals. Parsing turns it into a Wire: entries that read as
 * proposals go into `list`, and entries failing with an unknown variant stay raw in `kept`.
 * Writing puts the readable entries first, then the kept ones. Adding and withdrawing run inside
 * store::update_proposals. Adding replaces a pending proposal on the same target instead of
 * appending, enforces kPendingLimit across both groups, and hands out ids above every id present.
 * A ScopedReadFault in scope makes each load ask its function whether that read should fail.
 */
#include "proposals/proposals_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <limits>
#include <tuple>

#include "json/error_texts.h"
#include "json/record.h"
#include "platform/clock.h"
#include "text/unicode.h"

namespace proposals {

namespace {

// The live ScopedReadFault's question and the reads it has seen.
struct ReadFault {
  // Called with the read's number, counting from 1. Text returned here becomes the failure of that
  // load.
  std::function<std::optional<std::string>(int)> fault;
  // The number of loads made since the fault was installed.
  int reads = 0;
};
// Only one fault is active at a time: a new ScopedReadFault replaces the last one, and any of
// their destructors clears it.
std::optional<ReadFault> g_read_fault;

// Formatted with kPendingLimit as its one argument.
constexpr std::string_view kTooMany = "too many pending proposals ({}); ask the user to review them in Velloran";
constexpr std::string_view kIdsUsedUp =
    "the proposals file has no proposal id left to give; ask the user to review the proposals in Velloran";
// The prefix that marks an entry to keep raw rather than fail on.
constexpr std::string_view kUnknownVariant = "unknown variant";

// The file as read before its list is split.
struct RawWire {
  // The file's `next` and its entries, before each entry is read as a proposal.
  std::uint64_t next = 0;
  std::vector<json::Value> list;
};

}  // namespace

}  // namespace proposals

// Both keys are defaulted, so an empty object reads as next 0 with no entries.
template <>
struct json::Record<proposals::RawWire> {
  static constexpr std::string_view name = "Wire";
  static constexpr auto fields = std::tuple{
      json::defaulted("next", &proposals::RawWire::next),
      json::defaulted("list", &proposals::RawWire::list),
  };
};

namespace proposals {

namespace {

// Trims, then lowercases, so "  Login " and "login" compare equal.
std::string fold(std::string_view text) { return unicode::to_lower(unicode::trim_white_space(text)); }

// The id of a kept entry, when it is a whole number.
std::optional<std::uint64_t> kept_id(const json::Value& entry) {
  const json::Value* id = entry.find("id");
  if (!id) return std::nullopt;
  // Only a whole-number id counts; a missing or other id is ignored.
  if (const std::uint64_t* n = id->as_uint()) return *n;
  return std::nullopt;
}

// The id the next proposal gets: `next`, or 1, and above every id present.
// None when that would leave no room for the next `next`.
std::optional<std::uint64_t> next_id(const Wire& wire) {
  // With next 0 and ids 3 and 7 present, id starts at 1 and ends at 8. An id equal to the maximum
  // returns none, since nothing fits above it.
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t id = std::max<std::uint64_t>(wire.next, 1);
  auto above = [&](std::uint64_t present) {
    if (present == kMax) return false;
    id = std::max(id, present + 1);
    return true;
  };
  for (const Proposal& p : wire.list)
    if (!above(p.id)) return std::nullopt;
  for (const json::Value& entry : wire.kept)
    if (auto present = kept_id(entry); present && !above(*present)) return std::nullopt;
  // The result must leave room for `next = id + 1` without overflow.
  if (id == kMax) return std::nullopt;
  return id;
}

// Rows with ids match on the id alone. Rows without ids match on their folded names, so "Auth "
// and "auth" are the same. Two adds must also be for the same team.
bool same_target(const Roadmap& a, const Roadmap& b) {
  if (a.row_id != b.row_id) return false;
  if (!a.row_id.empty()) return true;
  const auto* add_a = std::get_if<Add>(&a.change);
  const auto* add_b = std::get_if<Add>(&b.change);
  if (add_a && add_b && add_a->team != add_b->team) return false;
  return fold(a.row) == fold(b.row);
}

std::string utc_text(platform::Instant t, bool millis) {
  using namespace std::chrono;
  // Truncates to milliseconds; later parts are derived from this value.
  const auto ms = floor<milliseconds>(t);
  const auto day = floor<days>(ms);
  const year_month_day date(day);
  const hh_mm_ss time(ms - day);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                time.hours().count(), time.minutes().count(), time.seconds().count());
  // Only the millisecond form adds ".mmm", for example "…T09:15:00.120Z" against "…T09:15:00Z".
  if (millis) out += fmt::format(".{:03}", time.subseconds().count());
  out += 'Z';
  return out;
}

}  // namespace

ScopedReadFault::ScopedReadFault(std::function<std::optional<std::string>(int read)> fault) {
  g_read_fault.emplace(ReadFault{std::move(fault), 0});
}

ScopedReadFault::~ScopedReadFault() { g_read_fault.reset(); }

// The count goes up before the call, so the first load asks about read 1.
std::optional<std::string> injected_read_fault() {
  if (!g_read_fault) return std::nullopt;
  return g_read_fault->fault(++g_read_fault->reads);
}

std::string utc_seconds_text(platform::Instant t) { return utc_text(t, false); }
std::string utc_millis_text(platform::Instant t) { return utc_text(t, true); }

// A non-object entry, or any failure other than an unknown variant, fails the whole file. Kept
// entries are stored unchanged and in their order.
std::expected<Wire, std::string> split_entries(std::vector<json::Value> raw, std::uint64_t next) {
  Wire wire;
  wire.next = next;
  for (json::Value& entry : raw) {
    const json::Object* members = entry.as_object();
    if (!members) return std::unexpected(json::invalid_type(json::found_value(entry), "struct Proposal"));
    auto proposal = read_proposal(*members);
    if (proposal) {
      wire.list.push_back(std::move(*proposal));
    } else if (proposal.error().starts_with(kUnknownVariant)) {
      wire.kept.push_back(std::move(entry));
    } else {
      return std::unexpected(std::move(proposal.error()));
    }
  }
  return wire;
}

// Kept entries follow all readable ones, whatever their place when the file was read.
json::Value write_wire(const Wire& wire) {
  json::Array list;
  list.reserve(wire.list.size() + wire.kept.size());
  for (const Proposal& p : wire.list) list.push_back(proposal_to_map(p));
  for (const json::Value& entry : wire.kept) list.push_back(entry);
  json::Object out;
  out.push_back("next", wire.next);
  out.push_back("list", std::move(list));
  return out;
}

std::expected<std::string, store::Error> write_wire_for_update(const Wire& wire) {
  return store::to_pretty_json(write_wire(wire));
}

// Only proposals of the same kind can replace each other. A new issue must match the issue,
// project and folded title. A set must match the issue and field. A roadmap action goes by its row
// alone, whatever its issue. Every other kind matches by issue id. std::get cannot throw here,
// since the indexes are equal.
bool replaces(const Proposal& pending, const NewProposal& added) {
  if (pending.action.index() != added.action.index()) return false;
  if (const auto* a = std::get_if<NewIssue>(&pending.action)) {
    const auto& b = std::get<NewIssue>(added.action);
    return pending.issue_id == added.issue_id && a->project_id == b.project_id && fold(a->title) == fold(b.title);
  }
  if (const auto* a = std::get_if<Set>(&pending.action)) {
    return pending.issue_id == added.issue_id && a->field == std::get<Set>(added.action).field;
  }
  if (const auto* a = std::get_if<Roadmap>(&pending.action)) return same_target(*a, std::get<Roadmap>(added.action));
  return pending.issue_id == added.issue_id;
}

// A refused add is still a successful update that leaves `added` unset; the caller turns that into
// kTooMany. A before_write failure aborts the update as an Io error.
std::expected<Added, std::string> add_locked(const std::filesystem::path& folder, std::string_view name,
                                             NewProposal proposal, const BeforeWrite& before_write) {
  std::optional<Added> added;
  auto written = store::update_proposals(folder, name, [&](Wire& wire) -> std::expected<void, store::Error> {
    auto same = std::find_if(wire.list.begin(), wire.list.end(),
                             [&](const Proposal& pending) { return replaces(pending, proposal); });
    // A refused new target still writes the file back, as every change does.
    if (same == wire.list.end() && wire.list.size() + wire.kept.size() >= kPendingLimit) return {};
    // A replacing proposal also gets a fresh id and time, not those of the one it replaces.
    const auto id = next_id(wire);
    if (!id) return std::unexpected(store::Error{store::Error::Kind::Io, std::string(kIdsUsedUp)});
    wire.next = *id + 1;
    // revised_at and previous always start empty for a proposal that is added.
    Proposal stored{*id,
                    utc_seconds_text(platform::now()),
                    std::move(proposal.source),
                    proposal.issue_id,
                    std::move(proposal.subject),
                    std::move(proposal.why),
                    std::move(proposal.action),
                    std::nullopt,
                    std::nullopt,
                    std::move(proposal.masked)};
    const bool replaced = same != wire.list.end();
    if (replaced)
      *same = std::move(stored);
    else
      wire.list.push_back(std::move(stored));
    if (before_write) {
      if (auto step = before_write(std::as_const(wire), *id); !step)
        return std::unexpected(store::Error{store::Error::Kind::Io, std::move(step.error())});
    }
    // Set only when the update ran through to here, which is how a refusal is told apart.
    added = Added{*id, replaced};
    return {};
  });
  if (!written) return std::unexpected(std::move(written.error().message));
  if (!added) return std::unexpected(fmt::format(fmt::runtime(kTooMany), kPendingLimit));
  return *added;
}

std::expected<Added, std::string> add(const std::filesystem::path& shared, NewProposal proposal,
                                      const BeforeWrite& before_write) {
  // The shared folder's file is named by kStoreName.
  return add_locked(shared, kStoreName, std::move(proposal), before_write);
}

// Only readable proposals can be withdrawn. An id that is absent, or that belongs to a kept entry,
// yields an empty result without an error.
std::expected<std::optional<Proposal>, std::string> withdraw_locked(const std::filesystem::path& folder,
                                                                    std::string_view name, std::uint64_t id) {
  std::optional<Proposal> removed;
  auto written = store::update_proposals(folder, name, [&](Wire& wire) {
    auto found = std::find_if(wire.list.begin(), wire.list.end(), [&](const Proposal& p) { return p.id == id; });
    if (found == wire.list.end()) return;
    removed = std::move(*found);
    wire.list.erase(found);
  });
  if (!written) return std::unexpected(std::move(written.error().message));
  return removed;
}

std::expected<std::optional<Proposal>, std::string> withdraw(const std::filesystem::path& shared, std::uint64_t id) {
  return withdraw_locked(shared, kStoreName, id);
}

// Kept raw entries are not part of the result.
std::expected<std::vector<Proposal>, std::string> load_pending(const std::filesystem::path& shared) {
  auto wire = store::load_proposals(shared, kStoreName);
  if (!wire) return std::unexpected(std::move(wire.error().message));
  return std::move(wire->list);
}

std::expected<bool, std::string> is_newer_entry(const std::filesystem::path& shared, std::uint64_t id) {
  auto wire = store::load_proposals(shared, kStoreName);
  if (!wire) return std::unexpected(std::move(wire.error().message));
  // True when a raw kept entry carries this id. An entry without a whole-number id never matches.
  return std::any_of(wire->kept.begin(), wire->kept.end(),
                     [&](const json::Value& entry) { return kept_id(entry) == id; });
}

}  // namespace proposals

namespace files {

std::expected<proposals::Wire, json::Error> parse_proposals_json(std::string_view bytes) {
  auto raw = json::read<proposals::RawWire>(bytes);
  if (!raw) return std::unexpected(std::move(raw.error()));
  auto wire = proposals::split_entries(std::move(raw->list), raw->next);
  // A failure from reading an entry carries no position.
  if (!wire) return std::unexpected(json::Error{std::move(wire.error()), std::nullopt});
  return std::move(*wire);
}

}  // namespace files

namespace store {

std::expected<proposals::Wire, Error> load_proposals(const std::filesystem::path& folder, std::string_view name) {
  return read_file_with<proposals::Wire>(data_path(folder, name), OnMalformed::Error,
                                         [](std::string_view text) -> std::expected<proposals::Wire, json::Error> {
                                           // The injected fault is consulted before parsing, so
                                           // every load counts as one read.
                                           if (auto fault = proposals::injected_read_fault())
                                             return std::unexpected(json::Error{std::move(*fault), {}});
                                           return files::parse_proposals_json(text);
                                         });
}

}  // namespace store
