/*
 * Loads the offline time data and lays queued time changes over one saved week. load_offline_time
 * reads the queue and the saved weeks once, find_offline_entry picks a week by its Monday text,
 * and apply_time_queue walks the queue in order. For each change of that week it adds the change's
 * ticket, edits the entries through apply_change and records a pending or failed row.
 */
#include "velloran/offline.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/files.h"
#include "velloran/readers.h"

namespace offline {
namespace {

// The ticket number in a key "<number>:...": an optional '+', then digits
// only, within 64 bits; none for anything else.
std::optional<std::uint64_t> ticket_of_key(std::string_view key) {
  // Without a colon the key names no ticket; the text before the first colon is the number.
  const auto colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = key.substr(0, colon);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Stops before n * 10 + d passes the 64-bit maximum: with n = 1844674407370955161 and d = 6,
    // (max - 6) / 10 is 1844674407370955160, below n, so the key gives none.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

// Additions carry their ticket id; changes to existing entries take it from the key.
std::optional<std::uint64_t> ticket_of(const Queued& queued) {
  if (const auto* add = std::get_if<Add>(&queued.change)) return add->issue_id;
  return ticket_of_key(queued.key);
}

// Earlier queued additions count too, since they were pushed into the week before this lookup.
std::string activity_name(const std::vector<files::Entry>& entries, std::uint64_t activity) {
  for (const auto& entry : entries)
    if (entry.activityId == activity) return entry.activityName;
  return {};
}

void apply_change(files::Timesheet& week, const Queued& queued) {
  if (const auto* add = std::get_if<Add>(&queued.change)) {
    // A withdrawn addition adds no entry; it is still listed, as a pending delete.
    if (queued.withdrawn) return;
    const auto ticket = week.tickets.find(add->issue_id);
    week.entries.push_back(files::Entry{
        // Two's complement negation: queued change 7 becomes entry -7.
        .id = static_cast<std::int64_t>(std::uint64_t{0} - queued.id),
        .issueId = add->issue_id,
        .projectName = ticket == week.tickets.end() ? std::string{} : ticket->second.project,
        .activityId = add->activity_id,
        .activityName = activity_name(week.entries, add->activity_id),
        .hours = add->hours,
        .spentOn = calendar::format_ymd(add->spent_on),
        .comments = add->comments,
    });
  } else if (const auto* set = std::get_if<Set>(&queued.change)) {
    const auto entry = std::ranges::find(week.entries, set->entry_id, &files::Entry::id);
    // A change to an entry that is no longer in the week is dropped.
    if (entry == week.entries.end()) return;
    entry->hours = set->hours;
    if (set->comments) entry->comments = *set->comments;
  } else {
    const auto id = std::get<Delete>(queued.change).entry_id;
    std::erase_if(week.entries, [id](const files::Entry& entry) { return entry.id == id; });
  }
}

files::PendingKind pending_kind(const Queued& queued) {
  if (std::holds_alternative<Add>(queued.change))
    return queued.withdrawn ? files::PendingKind::Delete : files::PendingKind::Add;
  if (std::holds_alternative<Set>(queued.change)) return files::PendingKind::Set;
  return files::PendingKind::Delete;
}

}  // namespace

OfflineTime load_offline_time(const std::filesystem::path& data_folder) {
  OfflineTime data;
  // A missing queue file leaves the queue empty; any other read error, or text that does not
  // parse, marks it unreadable.
  if (auto text = platform::read_file(data_folder / kTimeQueueFile)) {
    if (auto queue = read_queue(*text))
      data.queue = std::move(*queue);
    else
      data.queue_unreadable = true;
  } else if (!text.error().not_found()) {
    data.queue_unreadable = true;
  }
  // The saved weeks are read whatever became of the queue.
  data.saved = files::read_timesheets(data_folder / files::kTimesheetsFile);
  return data;
}

std::optional<std::pair<files::Timesheet, std::string>> find_offline_entry(const OfflineTime& data,
                                                                         calendar::Date monday) {
  const std::string text = calendar::format_ymd(monday);
  for (const auto& saved : data.saved)
    if (saved.sheet.monday == text) return std::pair{saved.sheet, saved.savedAt};
  return std::nullopt;
}

files::Timesheet apply_time_queue(const OfflineTime& data, files::Timesheet week, bool offline,
                                  std::string saved_at) {
  // A saved Monday that is not written "%Y-%m-%d" matches no queued change.
  const auto monday = calendar::parse_ymd(week.monday);
  for (const auto& queued : data.queue.changes) {
    // Changes of other weeks are skipped.
    if (!monday || queued.monday != *monday) continue;
    // try_emplace keeps a ticket the week already has; the queued copy only fills a gap.
    if (const auto ticket = ticket_of(queued); ticket && queued.ticket) week.tickets.try_emplace(*ticket, *queued.ticket);
    apply_change(week, queued);
    // Each change gives exactly one row, failed or pending, in queue order.
    if (queued.failed)
      week.failed.push_back({.key = queued.key, .message = *queued.failed, .id = queued.id, .gone = queued.gone});
    else
      week.pending.push_back({.key = queued.key, .kind = pending_kind(queued), .id = queued.id});
  }
  week.offline = offline;
  week.asOf = std::move(saved_at);
  week.queueUnreadable = data.queue_unreadable;
  week.queueSaveFailed = data.queue_save_failed;
  return week;
}

}  // namespace offline
