// The data and shared folders, and the copy of an earlier version's data.
//
// Each folder is its command-line option when one was given. Otherwise it is
// a folder named by the application's identifier inside the user's roaming
// application-data folder; when the folder of the earlier identifier exists,
// its content is copied in once and `.migrated` records that. The shared
// folder keeps taking the earlier version's changes at every start, except
// for files this version changed too, which are left alone and named.
//
// Everything here runs once at start-up on the main thread, before the first
// message; messages go to standard error only. Several processes (this server
// and Velloran) may start at once: a whole copy is built in a temporary
// folder and takes its name in one rename, and a file replaced by a later
// pass is replaced under the same lock file that store writers take.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/files.h"

namespace app {

struct Folders {
  std::filesystem::path data;
  std::filesystem::path shared;
};

// Resolves both folders, copying earlier data into default folders. The
// error is the message that start-up prints after "w5-mcp: ".
[[nodiscard]] std::expected<Folders, std::string> resolve_folders(std::optional<std::filesystem::path> roaming,
                                                                  std::optional<std::filesystem::path> data_option,
                                                                  std::optional<std::filesystem::path> shared_option);

}  // namespace app

namespace migrate {

// Folder identifiers inside the roaming application-data folder.
inline constexpr std::string_view kDataId = "quimbro.w5team";
inline constexpr std::string_view kDataEarlierId = "quimbro.qmteam";
inline constexpr std::string_view kSharedId = "quimbro.w5-shared";
inline constexpr std::string_view kSharedEarlierId = "quimbro.qm-shared";

// The option as typed when given; otherwise the default folder, after the
// copy of earlier data (whose messages this prints). None without a roaming
// folder.
[[nodiscard]] std::optional<std::filesystem::path> choose_folder(const std::optional<std::filesystem::path>& option,
                                                                 const std::optional<std::filesystem::path>& roaming,
                                                                 std::string_view current_id,
                                                                 std::string_view earlier_id, bool follow_changes);

// The paths in `current` that both versions changed since the last pass.
using KeptList = std::vector<std::filesystem::path>;

[[nodiscard]] std::expected<KeptList, std::string> copy_previous_data(const std::filesystem::path& earlier,
                                                                      const std::filesystem::path& current,
                                                                      bool follow_changes);

// Whether the folder holds any entry; a missing folder holds none.
[[nodiscard]] std::expected<bool, std::string> has_entries(const std::filesystem::path& folder);
// Copies what `target` lacks from `source`, recursively; never overwrites,
// skips links, lock files and the `.migrated` at the top of `source` (each
// folder writes its own), keeps file times.
[[nodiscard]] std::expected<void, std::string> copy_missing(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);
// Takes the files of `source` changed after `marker_time` into `target`,
// adding to `kept` the target files changed after it too, except those that
// already carry their source's last-write time (copies taken before).
[[nodiscard]] std::expected<void, std::string> sync_changed(const std::filesystem::path& source,
                                                            const std::filesystem::path& target,
                                                            platform::FileTime marker_time, KeptList& kept);
// Replaces `target` with a copy of `source` (keeping its last-write time) in one rename.
[[nodiscard]] std::expected<void, std::string> copy_replace(const std::filesystem::path& source,
                                                            const std::filesystem::path& target);
// How often a whole copy tries to take its folder's name, and the wait
// between tries, before it copies itself in file by file.
struct MoveAttempts {
  int count = 20;
  std::chrono::milliseconds wait{250};
};
[[nodiscard]] std::expected<void, std::string> move_into_place(const std::filesystem::path& temporary,
                                                               const std::filesystem::path& current,
                                                               MoveAttempts attempts = {});
[[nodiscard]] std::expected<void, std::string> write_marker(const std::filesystem::path& folder);
[[nodiscard]] std::expected<void, std::string> write_marker_at(const std::filesystem::path& folder,
                                                               platform::FileTime time);

}  // namespace migrate
