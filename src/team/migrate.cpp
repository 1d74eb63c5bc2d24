/*
 * Carries an earlier version's folder into the current one at start. `resolve_folders` and
 * `choose_folder` prefer folders given as options; otherwise they take the current folder under
 * the roaming folder and run `copy_previous_data`, which reports on stderr but still yields the
 * path. There are three cases. An absent or empty current folder gets a whole copy, built under a
 * temporary name and moved into place. A filled folder without the `.migrated` marker gets its
 * missing files and then the marker. A marked folder that follows changes gets files that are
 * newer than the marker, unless the current side changed them too. In each case the marker is
 * written after the copying, so an interrupted pass runs again on the next start. Temporary names
 * keep half-written files from standing under real names.
 */
#include "team/migrate.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include <fmt/format.h>

#include "core/store_files.h"
#include "platform/clock.h"

namespace app {

// Both folders must resolve; either one lacking both an option and a roaming folder fails the
// whole start.
std::expected<Folders, std::string> resolve_folders(std::optional<std::filesystem::path> roaming,
                                                     std::optional<std::filesystem::path> data_option,
                                                     std::optional<std::filesystem::path> shared_option) {
  auto data = migrate::choose_folder(data_option, roaming, migrate::kDataId, migrate::kDataEarlierId, false);
  // Only the shared folder follows later changes of the earlier version; the data folder is
  // carried over once.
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

// 20 rename tries 250 ms apart, about five seconds, before `move_into_place` falls back to
// copying.
constexpr int kMoveAttempts = 20;
constexpr auto kMoveWait = std::chrono::milliseconds(250);
// Temporary copies older than ten minutes count as abandoned.
constexpr auto kStaleAge = std::chrono::seconds(600);
constexpr std::string_view kMarker = ".migrated";

// The copy's own counter of temporary names, apart from the store's.
std::atomic<std::uint64_t> temporary_counter{0};

std::string temporary_name(const fs::path& path) {
  // Example: "settings.json", process 4242 and counter 3 give "settings.json.4242-3.tmp". The pid
  // keeps processes apart and the counter keeps names within one process apart;
  // `clean_up_stale_copies` looks for exactly this "<name>." prefix and ".tmp" suffix.
  return fmt::format("{}.{}-{}.tmp", path.filename().string(), ::getpid(), temporary_counter.fetch_add(1));
}

std::string message_of(const std::error_code& code) { return platform::error_text(code.value()); }

std::unexpected<std::string> failure(const std::error_code& code) { return std::unexpected(message_of(code)); }
std::unexpected<std::string> failure(const platform::FileError& error) { return std::unexpected(error.message); }

// An entry's kind without following links.
enum class EntryKind { Link, Folder, File, Other };

// `symlink_status`, so a link is seen as a link and never followed; both walks skip links and
// other kinds.
std::expected<EntryKind, std::string> entry_kind(const fs::directory_entry& entry) {
  std::error_code code;
  auto status = entry.symlink_status(code);
  if (code) return failure(code);
  if (fs::is_symlink(status)) return EntryKind::Link;
  if (fs::is_directory(status)) return EntryKind::Folder;
  if (fs::is_regular_file(status)) return EntryKind::File;
  return EntryKind::Other;
}

bool is_lock_file(const fs::path& path) { return path.extension() == ".lock"; }

// Calls `visit(entry)` for each entry of `folder`; a listing error ends the walk.
template <class Visit>
std::expected<void, std::string> for_each_entry(const fs::path& folder, Visit&& visit) {
  std::error_code code;
  fs::directory_iterator it(folder, code);
  if (code) return failure(code);
  // `increment(code)` sets `code` instead of throwing; the checks at the top of the loop and after
  // it catch a failure at any step.
  for (; it != fs::directory_iterator(); it.increment(code)) {
    if (code) return failure(code);
    // The first failing visit ends the walk and is its result.
    if (auto visited = visit(*it); !visited) return visited;
  }
  if (code) return failure(code);
  return {};
}

// RFC 3339 in UTC with "+00:00" and the fewest of 0, 3, 6 or 9 fraction
// digits that show the time exactly.
std::string marker_text(platform::Instant time) {
  // Example: 500,000,000 leftover nanoseconds give ".500"; 1,000 give ".000001"; a whole second
  // gives no fraction.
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
  std::string text = marker_text(platform::now());
  // "w" creates or truncates; "e" asks for close-on-exec, a glibc extension.
  std::FILE* file = std::fopen(marker.c_str(), "wbe");
  if (file == nullptr) return std::unexpected(platform::error_text(errno));
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
            ::fsync(::fileno(file)) == 0;
  // errno is saved before fclose, so the reported cause is the failing write, flush or sync; a
  // close failure replaces it only when all of those succeeded.
  int code = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (!ok) return std::unexpected(platform::error_text(code));
  return {};
}

// Removes a file or a whole tree; failures are ignored.
void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// The marker at the top of a folder tells that folder's own state: an
// earlier folder's marker is never taken over, and this folder's is written
// only once a pass went through, so that a failed pass runs again.
bool is_own_marker(const fs::directory_entry& entry, bool top) { return top && entry.path().filename() == kMarker; }

// Declared ahead so the public `copy_missing` and `sync_changed` below can call them.
std::expected<void, std::string> copy_missing_below(const fs::path& source, const fs::path& target, bool top);
std::expected<void, std::string> sync_changed_below(const fs::path& source, const fs::path& target,
                                                    platform::FileTime marker_time, KeptList& kept, bool top);

// Removes copies that a process left beside `current` when it died during a
// whole copy. Young ones may still be in the making by another process.
void clean_up_stale_copies(const fs::path& current) {
  auto name = current.filename().string();
  auto report = [&](const std::string& message) {
    fmt::print(stderr, "cleaning up stale copies of {} failed: {}\n", name, message);
  };
  auto parent = current.parent_path();
  // A path made only of a file name has an empty parent; "." stands for the working folder.
  if (parent.empty()) parent = ".";
  std::error_code code;
  fs::directory_iterator it(parent, code);
  if (code) {
    // A missing parent means nothing to clean, so nothing is reported.
    if (code != std::errc::no_such_file_or_directory) report(message_of(code));
    return;
  }
  auto now = platform::now();
  for (; it != fs::directory_iterator(); it.increment(code)) {
    // An iteration error stops the scan and is reported once, after the loop.
    if (code) break;
    auto entry_name = it->path().filename().string();
    if (!entry_name.starts_with(name + ".") || !entry_name.ends_with(".tmp")) continue;
    struct stat st {};
    // lstat, so a link's own time counts; entries that can't be read are skipped.
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    auto written = platform::Instant(std::chrono::duration_cast<platform::Instant::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // Only entries older than ten minutes go; a younger one may still be growing under another
    // process.
    if (now - written > kStaleAge) remove_quietly(it->path());
  }
  if (code) report(message_of(code));
}

}  // namespace

std::optional<fs::path> choose_folder(const std::optional<fs::path>& option, const std::optional<fs::path>& roaming,
                                      std::string_view current_id, std::string_view earlier_id, bool follow_changes) {
  // A folder given as an option is used as is, and nothing is copied into it.
  if (option) return option;
  if (!roaming) return std::nullopt;
  auto current = *roaming / current_id;
  auto earlier = *roaming / earlier_id;
  auto kept = copy_previous_data(earlier, current, follow_changes);
  if (!kept) {
    // A failed copy is only reported; the current folder is returned anyway, so the program starts
    // with what is there.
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
  std::error_code code;
  // No earlier folder, or one whose kind can't be read, leaves nothing to carry over.
  if (!fs::is_directory(earlier, code)) return KeptList{};
  clean_up_stale_copies(current);

  auto filled = has_entries(current);
  if (!filled) return std::unexpected(filled.error());
  if (*filled) {
    auto marker = current / kMarker;
    auto marker_time = platform::last_write_time(marker);
    // The marker is missing: no pass has finished yet, though something already filled the folder.
    if (!marker_time) {
      if (!marker_time.error().not_found()) return failure(marker_time.error());
      // The marker goes last, so a pass that failed is tried again next start.
      if (auto copied = copy_missing(earlier, current); !copied) return std::unexpected(copied.error());
      if (auto marked = write_marker(current); !marked) return std::unexpected(marked.error());
      return KeptList{};
    }
    // The data folder stops here once marked.
    if (!follow_changes) return KeptList{};
    // The pass start, not its end, becomes the marker time, so a file the earlier version writes
    // during the pass is newer than the marker and is taken on the next start.
    auto pass_start = platform::FileTime(
        std::chrono::duration_cast<std::chrono::nanoseconds>(platform::now().time_since_epoch()));
    KeptList kept;
    if (auto synced = sync_changed(earlier, current, *marker_time, kept); !synced) {
      return std::unexpected(synced.error());
    }
    if (auto marked = write_marker_at(current, pass_start); !marked) return std::unexpected(marked.error());
    return kept;
  }

  // Built in the same parent folder, so the final rename stays inside one folder.
  auto temporary = current.parent_path() / temporary_name(current);
  auto build = [&]() -> std::expected<void, std::string> {
    std::error_code created;
    fs::create_directories(temporary, created);
    if (created) return failure(created);
    if (auto copied = copy_missing(earlier, temporary); !copied) return copied;
    // The marker goes into the temporary folder, so the folder arrives complete and marked in one
    // rename.
    return write_marker_file(temporary / kMarker);
  };
  // A failed build leaves no temporary folder behind.
  if (auto built = build(); !built) {
    remove_quietly(temporary);
    return std::unexpected(built.error());
  }
  if (auto moved = move_into_place(temporary, current); !moved) return std::unexpected(moved.error());
  return KeptList{};
}

std::expected<bool, std::string> has_entries(const fs::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    // A missing folder counts as empty.
    if (errno == ENOENT) return false;
    return std::unexpected(platform::error_text(errno));
  }
  bool any = false;
  for (;;) {
    // errno is cleared so that readdir's end of listing (null, errno untouched) can be told from a
    // failure (null, errno set).
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      // An entry that cannot be read is an entry all the same.
      any = errno != 0;
      break;
    }
    // "." and ".." are skipped; the first other entry is enough.
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      any = true;
      break;
    }
  }
  ::closedir(listing);
  return any;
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
  std::error_code code;
  // Created even for an empty source, so every source folder has a counterpart.
  fs::create_directories(target, code);
  if (code) return failure(code);
  return for_each_entry(source, [&](const fs::directory_entry& entry) -> std::expected<void, std::string> {
    if (is_own_marker(entry, top)) return {};
    auto kind = entry_kind(entry);
    if (!kind) return std::unexpected(kind.error());
    auto target_path = target / entry.path().filename();
    switch (*kind) {
      case EntryKind::Link:
      case EntryKind::Other:
        return {};
      case EntryKind::Folder:
        return copy_missing_below(entry.path(), target_path, false);
      case EntryKind::File: {
        if (is_lock_file(entry.path())) return {};
        struct stat st {};
        // Any entry under the target name, even a link or a folder, stops the copy; this pass only
        // fills gaps.
        if (::lstat(target_path.c_str(), &st) == 0) return {};
        // Through a temporary name, so that a copy cut short by a crash never
        // stands under the real name, where no later pass would replace it.
        auto temporary = target / temporary_name(target_path);
        // Keeping the source's times lets `sync_changed` later tell an untouched copy from a
        // changed one by comparing times.
        if (auto copied = platform::copy_file_keeping_times(entry.path(), temporary); !copied) {
          remove_quietly(temporary);
          return failure(copied.error());
        }
        // Refuses with EEXIST instead of overwriting a file another process placed meanwhile.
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
  return for_each_entry(source, [&](const fs::directory_entry& entry) -> std::expected<void, std::string> {
    if (is_own_marker(entry, top)) return {};
    auto kind = entry_kind(entry);
    if (!kind) return std::unexpected(kind.error());
    auto target_path = target / entry.path().filename();
    // New folders of the earlier version are created, then walked.
    if (*kind == EntryKind::Folder) {
      std::error_code code;
      fs::create_directories(target_path, code);
      if (code) return failure(code);
      return sync_changed_below(entry.path(), target_path, marker_time, kept, false);
    }
    // Links, other kinds and lock files are skipped.
    if (*kind != EntryKind::File || is_lock_file(entry.path())) return {};
    auto changed_at = platform::last_write_time(entry.path());
    if (!changed_at) return failure(changed_at.error());
    if (*changed_at <= marker_time) return {};

    // The same lock the store writers take, so no writer sits between its
    // read and its write while the file is replaced.
    auto lock = store::lock_store_at_path(target_path);
    if (!lock) return std::unexpected(lock.error().message);
    // Marker at 10:00 and source at 10:05: a target at 09:30 is replaced, one at 10:20 is kept and
    // listed, and one at exactly 10:05 is left without a report.
    auto target_time = platform::last_write_time(target_path);
    if (!target_time) {
      if (!target_time.error().not_found()) return failure(target_time.error());
      // No target yet: the source is copied in.
      return copy_replace(entry.path(), target_path);
    }
    if (*target_time > marker_time) {
      // A copy keeps its source's time: a target with exactly that time was
      // taken already, by another process's pass or by a pass that failed
      // later on, and the current version did not change it.
      if (*target_time != *changed_at) kept.push_back(target_path);
      return {};
    }
    // Unchanged by the current version since the marker, so the earlier version's newer file
    // replaces it.
    return copy_replace(entry.path(), target_path);
  });
}

}  // namespace

std::expected<void, std::string> copy_replace(const fs::path& source, const fs::path& target) {
  // The temporary sits in the target's own folder, beside the target.
  auto temporary = target.parent_path() / temporary_name(target);
  auto replace = [&]() -> std::expected<void, platform::FileError> {
    if (auto copied = platform::copy_file_keeping_times(source, temporary); !copied) return copied;
    // A plain rename, which replaces an existing target in one step, unlike the no-replace rename
    // of `copy_missing_below`.
    if (::rename(temporary.c_str(), target.c_str()) != 0) return std::unexpected(platform::error_from(errno));
    return {};
  };
  if (auto replaced = replace(); !replaced) {
    remove_quietly(temporary);
    return failure(replaced.error());
  }
  return {};
}

std::expected<void, std::string> move_into_place(const fs::path& temporary, const fs::path& current) {
  for (int attempt = 1;; ++attempt) {
    ::rmdir(current.c_str());  // only an empty folder goes; anything else stays
    if (::rename(temporary.c_str(), current.c_str()) == 0) return {};
    std::string rename_error = platform::error_text(errno);
    // The rename failed; a filled folder here means another process won the race.
    auto filled = has_entries(current);
    if (!filled) return std::unexpected(filled.error());
    if (*filled) {
      // Another process put its copy in place first.
      remove_quietly(temporary);
      return {};
    }
    // After the last try the temporary's contents are copied into the current folder instead.
    if (attempt == kMoveAttempts) {
      fmt::print(stderr, "moving {} failed, copying it instead: {}\n", temporary.string(), rename_error);
      auto copied = copy_missing(temporary, current);
      // The marker goes last, so that a copy cut short is tried again.
      std::error_code ignored;
      // `copy_missing` skips the top-level marker, so the marker is carried over by itself, and
      // only after the rest succeeded.
      if (copied && fs::exists(temporary / kMarker, ignored)) {
        copied = copy_replace(temporary / kMarker, current / kMarker);
      }
      remove_quietly(temporary);
      // The temporary goes even after a failed copy; the folder is then left without a marker, so
      // the next start copies the missing files again.
      return copied;
    }
    std::this_thread::sleep_for(kMoveWait);
  }
}

std::expected<void, std::string> write_marker(const fs::path& folder) { return write_marker_file(folder / kMarker); }

// The write time is set after writing, because writing alone stamps the marker with the time the
// write ended.
std::expected<void, std::string> write_marker_at(const fs::path& folder, platform::FileTime time) {
  if (auto written = write_marker(folder); !written) return written;
  if (auto set = platform::set_last_write_time(folder / kMarker, time); !set) return failure(set.error());
  return {};
}

}  // namespace migrate
