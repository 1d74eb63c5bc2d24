#include "velloran/migrate.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include <fmt/format.h>

#include "platform/clock.h"
#include "store/store_files.h"

namespace app {

std::expected<Folders, std::string> resolve_folders(std::optional<std::filesystem::path> roaming,
                                                     std::optional<std::filesystem::path> data_option,
                                                     std::optional<std::filesystem::path> shared_option) {
  auto data = migrate::choose_folder(data_option, roaming, migrate::kDataId, migrate::kDataEarlierId, false);
  auto shared = migrate::choose_folder(shared_option, roaming, migrate::kSharedId, migrate::kSharedEarlierId, true);
  if (!data || !shared) {
    return std::unexpected(std::string("the user data dir is unknown; pass both --data <dir> and --shared <dir>"));
  }
  return Folders{std::move(*data), std::move(*shared)};
}

}  // namespace app

namespace migrate {

namespace {

namespace fs = std::filesystem;

constexpr auto kStaleAge = std::chrono::seconds(600);
constexpr std::string_view kMarker = ".migrated";

// The copy's own counter of temporary names, apart from the store's.
std::atomic<std::uint64_t> temporary_counter{0};

std::string temporary_name(const fs::path& path) {
  return fmt::format("{}.{}-{}.tmp", path.filename().string(), ::getpid(), temporary_counter.fetch_add(1));
}

std::unexpected<std::string> failure(const platform::FileError& error) { return std::unexpected(error.message); }

bool is_lock_file(const fs::path& path) { return path.extension() == ".lock"; }

// Calls `visit(entry)` for each entry of `folder`; a listing error ends the walk.
template <class Visit>
std::expected<void, std::string> for_each_entry(const fs::path& folder, Visit&& visit) {
  auto entries = platform::list_folder(folder);
  if (!entries) return failure(entries.error());
  for (const platform::FolderEntry& entry : *entries)
    if (auto visited = visit(entry); !visited) return visited;
  return {};
}

// RFC 3339 in UTC with "+00:00" and the fewest of 0, 3, 6 or 9 fraction
// digits that show the time exactly.
std::string marker_text(platform::Instant time) {
  auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
  auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  auto nanos = (since - seconds).count();
  std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  std::string fraction;
  if (nanos != 0) {
    if (nanos % 1'000'000 == 0) {
      fraction = fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      fraction = fmt::format(".{:06}", nanos / 1'000);
    } else {
      fraction = fmt::format(".{:09}", nanos);
    }
  }
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}+00:00", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, fraction);
}

// Writes the marker in place (created or truncated) and syncs it.
std::expected<void, std::string> write_marker_file(const fs::path& marker) {
  if (auto written = platform::write_file_in_place(marker, marker_text(platform::now())); !written)
    return failure(written.error());
  return {};
}

void remove_quietly(const fs::path& path) { platform::remove_tree(path); }

// The marker at the top of a folder tells that folder's own state: an
// earlier folder's marker is never taken over, and this folder's is written
// only once a pass went through, so that a failed pass runs again.
bool is_own_marker(const platform::FolderEntry& entry, bool top) { return top && entry.path.filename() == kMarker; }

std::expected<void, std::string> copy_missing_below(const fs::path& source, const fs::path& target, bool top);
std::expected<void, std::string> sync_changed_below(const fs::path& source, const fs::path& target,
                                                    platform::FileTime marker_time, KeptList& kept, bool top);

// Removes copies that a process left beside `current` when it died during a
// whole copy. Young ones may still be in the making by another process.
void clean_up_stale_copies(const fs::path& current) {
  auto name = current.filename().string();
  auto parent = current.parent_path();
  if (parent.empty()) parent = ".";
  auto entries = platform::list_folder(parent);
  if (!entries) {
    if (!entries.error().not_found())
      fmt::print(stderr, "cleaning up stale copies of {} failed: {}\n", name, entries.error().message);
    return;
  }
  auto now = platform::now();
  for (const platform::FolderEntry& entry : *entries) {
    auto entry_name = entry.path.filename().string();
    if (!entry_name.starts_with(name + ".") || !entry_name.ends_with(".tmp")) continue;
    if (platform::distance(entry.written, now) > kStaleAge) remove_quietly(entry.path);
  }
}

}  // namespace

std::optional<fs::path> choose_folder(const std::optional<fs::path>& option, const std::optional<fs::path>& roaming,
                                      std::string_view current_id, std::string_view earlier_id, bool follow_changes) {
  if (option) return option;
  if (!roaming) return std::nullopt;
  auto current = *roaming / current_id;
  auto earlier = *roaming / earlier_id;
  auto kept = copy_previous_data(earlier, current, follow_changes);
  if (!kept) {
    fmt::print(stderr, "w5-mcp: copying the data of the previous version failed: {}\n", kept.error());
  } else {
    for (const auto& path : *kept) {
      fmt::print(stderr, "w5-mcp: kept {}; the previous version changed it too\n", path.string());
    }
  }
  return current;
}

std::expected<KeptList, std::string> copy_previous_data(const fs::path& earlier, const fs::path& current,
                                                        bool follow_changes) {
  if (!platform::is_folder(earlier)) return KeptList{};
  clean_up_stale_copies(current);

  auto filled = has_entries(current);
  if (!filled) return std::unexpected(filled.error());
  if (*filled) {
    auto marker = current / kMarker;
    auto marker_time = platform::last_write_time(marker);
    if (!marker_time) {
      if (!marker_time.error().not_found()) return failure(marker_time.error());
      // The marker goes last, so a pass that failed is tried again next start.
      if (auto copied = copy_missing(earlier, current); !copied) return std::unexpected(copied.error());
      if (auto marked = write_marker(current); !marked) return std::unexpected(marked.error());
      return KeptList{};
    }
    if (!follow_changes) return KeptList{};
    auto pass_start = platform::FileTime(
        std::chrono::duration_cast<std::chrono::nanoseconds>(platform::now().time_since_epoch()));
    KeptList kept;
    if (auto synced = sync_changed(earlier, current, *marker_time, kept); !synced) {
      return std::unexpected(synced.error());
    }
    if (auto marked = write_marker_at(current, pass_start); !marked) return std::unexpected(marked.error());
    return kept;
  }

  auto temporary = current.parent_path() / temporary_name(current);
  auto build = [&]() -> std::expected<void, std::string> {
    if (auto created = platform::create_folders(temporary); !created) return failure(created.error());
    if (auto copied = copy_missing(earlier, temporary); !copied) return copied;
    return write_marker_file(temporary / kMarker);
  };
  if (auto built = build(); !built) {
    remove_quietly(temporary);
    return std::unexpected(built.error());
  }
  if (auto moved = move_into_place(temporary, current); !moved) return std::unexpected(moved.error());
  return KeptList{};
}

std::expected<bool, std::string> has_entries(const fs::path& folder) {
  auto any = platform::has_entries(folder);
  if (!any) return failure(any.error());
  return *any;
}

std::expected<void, std::string> copy_missing(const fs::path& source, const fs::path& target) {
  return copy_missing_below(source, target, true);
}

std::expected<void, std::string> sync_changed(const fs::path& source, const fs::path& target,
                                              platform::FileTime marker_time, KeptList& kept) {
  return sync_changed_below(source, target, marker_time, kept, true);
}

namespace {

std::expected<void, std::string> copy_missing_below(const fs::path& source, const fs::path& target, bool top) {
  if (auto created = platform::create_folders(target); !created) return failure(created.error());
  return for_each_entry(source, [&](const platform::FolderEntry& entry) -> std::expected<void, std::string> {
    if (is_own_marker(entry, top)) return {};
    auto target_path = target / entry.path.filename();
    switch (entry.kind) {
      case platform::EntryKind::Link:
      case platform::EntryKind::Other:
        return {};
      case platform::EntryKind::Folder:
        return copy_missing_below(entry.path, target_path, false);
      case platform::EntryKind::File: {
        if (is_lock_file(entry.path)) return {};
        if (auto there = platform::exists(target_path); there && *there) return {};
        // Through a temporary name, so that a copy cut short by a crash never
        // stands under the real name, where no later pass would replace it.
        auto temporary = target / temporary_name(target_path);
        if (auto copied = platform::copy_file_keeping_times(entry.path, temporary); !copied) {
          remove_quietly(temporary);
          return failure(copied.error());
        }
        if (auto placed = platform::rename_no_replace(temporary, target_path); !placed) {
          remove_quietly(temporary);
          // Another process put the file there first: existing files stay.
          if (placed.error().code == EEXIST) return {};
          return failure(placed.error());
        }
        return {};
      }
    }
    return {};
  });
}

std::expected<void, std::string> sync_changed_below(const fs::path& source, const fs::path& target,
                                                    platform::FileTime marker_time, KeptList& kept, bool top) {
  return for_each_entry(source, [&](const platform::FolderEntry& entry) -> std::expected<void, std::string> {
    if (is_own_marker(entry, top)) return {};
    auto target_path = target / entry.path.filename();
    if (entry.kind == platform::EntryKind::Folder) {
      if (auto created = platform::create_folders(target_path); !created) return failure(created.error());
      return sync_changed_below(entry.path, target_path, marker_time, kept, false);
    }
    if (entry.kind != platform::EntryKind::File || is_lock_file(entry.path)) return {};
    auto changed_at = platform::last_write_time(entry.path);
    if (!changed_at) return failure(changed_at.error());
    if (*changed_at <= marker_time) return {};

    // The same lock the store writers take, so no writer sits between its
    // read and its write while the file is replaced.
    auto lock = store::lock_store_at_path(target_path);
    if (!lock) return std::unexpected(lock.error().message);
    auto target_time = platform::last_write_time(target_path);
    if (!target_time) {
      if (!target_time.error().not_found()) return failure(target_time.error());
      return copy_replace(entry.path, target_path);
    }
    if (*target_time > marker_time) {
      // A copy keeps its source's time: a target with exactly that time was
      // taken already, by another process's pass or by a pass that failed
      // later on, and the current version did not change it.
      if (*target_time != *changed_at) kept.push_back(target_path);
      return {};
    }
    return copy_replace(entry.path, target_path);
  });
}

}  // namespace

std::expected<void, std::string> copy_replace(const fs::path& source, const fs::path& target) {
  auto temporary = target.parent_path() / temporary_name(target);
  auto replace = [&]() -> std::expected<void, platform::FileError> {
    if (auto copied = platform::copy_file_keeping_times(source, temporary); !copied) return copied;
    return platform::rename_replace(temporary, target);
  };
  if (auto replaced = replace(); !replaced) {
    remove_quietly(temporary);
    return failure(replaced.error());
  }
  return {};
}

std::expected<void, std::string> move_into_place(const fs::path& temporary, const fs::path& current,
                                                 MoveAttempts attempts) {
  for (int attempt = 1;; ++attempt) {
    platform::remove_empty_folder(current);  // only an empty folder goes; anything else stays
    auto renamed = platform::rename_replace(temporary, current);
    if (renamed) return {};
    auto filled = has_entries(current);
    if (!filled) return std::unexpected(filled.error());
    if (*filled) {
      // Another process put its copy in place first.
      remove_quietly(temporary);
      return {};
    }
    if (attempt >= attempts.count) {
      fmt::print(stderr, "moving {} failed, copying it instead: {}\n", temporary.string(), renamed.error().message);
      auto copied = copy_missing(temporary, current);
      // The marker goes last, so that a copy cut short is tried again.
      if (auto marker = platform::exists(temporary / kMarker); copied && marker && *marker) {
        copied = copy_replace(temporary / kMarker, current / kMarker);
      }
      remove_quietly(temporary);
      return copied;
    }
    std::this_thread::sleep_for(attempts.wait);
  }
}

std::expected<void, std::string> write_marker(const fs::path& folder) { return write_marker_file(folder / kMarker); }

std::expected<void, std::string> write_marker_at(const fs::path& folder, platform::FileTime time) {
  if (auto written = write_marker(folder); !written) return written;
  if (auto set = platform::set_last_write_time(folder / kMarker, time); !set) return failure(set.error());
  return {};
}

}  // namespace migrate
