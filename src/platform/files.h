// Files as this program reads and writes them.
//
// Reads take the whole file or fail. Writes go to a temporary file beside the
// target, which is synced and then renamed over it, and the folder is synced
// after the rename: a reader sees the old content or the new one, never a cut
// one, even after a crash. Error texts are the system's message for the
// failing call (strerror), which callers quote after their own words.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A last-write time at the file system's full resolution (nanoseconds since
// the Unix epoch, UTC). Nanoseconds end in 1677 and 2262: a file time set
// outside them (`touch -d 2300-01-01`) reads as the nearest end, so that
// every comparison keeps its order.
using FileTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// A file time exactly as the file system keeps it, whatever its year.
struct StatTime {
  std::int64_t seconds = 0;      // since the Unix epoch
  std::int64_t nanoseconds = 0;  // 0 to 999999999
  friend bool operator==(const StatTime&, const StatTime&) = default;
};

// The error of every failed file operation of this layer: the system's error
// number and its text.
struct FileError {
  int code = 0;           // errno
  std::string message;    // strerror text, e.g. "No such file or directory (os error 2)"
  [[nodiscard]] bool not_found() const;
};

// The whole content of a file as raw bytes.
[[nodiscard]] std::expected<std::string, FileError> read_file(const std::filesystem::path& path);

// Replaces `path` with `content` in one rename. The temporary file is
// `<name>.<pid>-<n>.tmp` beside the target, `n` from a process-wide counter.
[[nodiscard]] std::expected<void, FileError> write_file_atomic(const std::filesystem::path& path,
                                                               std::string_view content);

// Writes `content` to `temporary` (created or truncated), syncs it, renames
// it over `target` and syncs the folder. On failure the temporary file is
// removed and `target` keeps its old content.
[[nodiscard]] std::expected<void, FileError> write_replace(const std::filesystem::path& temporary,
                                                           const std::filesystem::path& target,
                                                           std::string_view content);

// The temporary name `<file name>.<pid>-<n>.tmp` for `path`, from the
// process-wide counter of file writes.
[[nodiscard]] std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// The last-write time of `path` (following links), at full resolution.
[[nodiscard]] std::expected<FileTime, FileError> last_write_time(const std::filesystem::path& path);
// What tells one version of a file from another without reading it: the
// device and inode, the size, the last-write time and the change time. A
// file replaced by a rename gets a new inode even when size and time agree;
// one rewritten in place whose last-write time was set back (a backup
// restore, `cp -p`) still gets a new change time, which no caller can set.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  StatTime written;
  StatTime changed;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
[[nodiscard]] std::expected<FileIdentity, FileError> file_identity(const std::filesystem::path& path);
// A whole file mapped read-only, for reading a large file without copying
// it. The mapping keeps the bytes of the file as it was opened when the file
// is replaced by a rename, as every writer of the files this program maps
// does; a writer that truncated the file in place while it is mapped would
// make reading it fault. An empty file gives an empty text.
class MappedFile {
 public:
  [[nodiscard]] static std::expected<MappedFile, FileError> open(const std::filesystem::path& path);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  [[nodiscard]] std::string_view text() const { return {static_cast<const char*>(data_), size_}; }
  // The identity of the file whose bytes are mapped.
  [[nodiscard]] const FileIdentity& identity() const { return identity_; }

 private:
  MappedFile() = default;
  void* data_ = nullptr;
  std::size_t size_ = 0;
  FileIdentity identity_;
};

// Sets the last-write time of `path` (following links); the access time is kept.
[[nodiscard]] std::expected<void, FileError> set_last_write_time(const std::filesystem::path& path, FileTime time);

// Copies the regular file `source` to `target` (created or truncated): the
// content, the permission bits and both file times, synced to disk.
[[nodiscard]] std::expected<void, FileError> copy_file_keeping_times(const std::filesystem::path& source,
                                                                     const std::filesystem::path& target);

// Renames `from` to `to` only when `to` does not exist (EEXIST otherwise).
[[nodiscard]] std::expected<void, FileError> rename_no_replace(const std::filesystem::path& from,
                                                               const std::filesystem::path& to);

// The absolute path with every link resolved (realpath); the file must exist.
[[nodiscard]] std::expected<std::filesystem::path, FileError> canonical_path(const std::filesystem::path& path);

// Whether `path` exists as an entry (a link counts, not followed); errors
// other than "not found" are returned.
[[nodiscard]] std::expected<bool, FileError> exists(const std::filesystem::path& path);

// Syncs a file or folder's content to disk.
[[nodiscard]] std::expected<void, FileError> sync_path(const std::filesystem::path& path);

// The text of an errno value as this program quotes it:
// "<strerror text> (os error <n>)".
[[nodiscard]] std::string error_text(int code);
[[nodiscard]] FileError error_from(int code);

// What a folder entry is, without following links.
enum class EntryKind { Link, Folder, File, Other };

struct FolderEntry {
  std::filesystem::path path;
  EntryKind kind = EntryKind::Other;
  FileTime written;  // the entry's own last-write time (a link's, not its target's)
};

// The entries of `folder` (without "." and ".."), in the order the system
// lists them.
[[nodiscard]] std::expected<std::vector<FolderEntry>, FileError> list_folder(const std::filesystem::path& folder);

// Whether the folder holds any entry; a missing folder holds none, and an
// entry that cannot be read counts.
[[nodiscard]] std::expected<bool, FileError> has_entries(const std::filesystem::path& folder);

// Whether `path` is a folder (following links); false on any error.
[[nodiscard]] bool is_folder(const std::filesystem::path& path);

// Creates the folder and its missing parents.
[[nodiscard]] std::expected<void, FileError> create_folders(const std::filesystem::path& folder);

// Removes a file or a whole folder tree; errors are ignored.
void remove_tree(const std::filesystem::path& path);

// Removes `folder` only when it is empty; errors are ignored.
void remove_empty_folder(const std::filesystem::path& folder);

// Renames `from` to `to`, replacing a file (or an empty folder, for a folder)
// of that name in one step.
[[nodiscard]] std::expected<void, FileError> rename_replace(const std::filesystem::path& from,
                                                            const std::filesystem::path& to);

// Writes `content` into `path` in place (created or truncated) and syncs it.
[[nodiscard]] std::expected<void, FileError> write_file_in_place(const std::filesystem::path& path,
                                                                 std::string_view content);

// For tests: while one lives, every opening of a file by this layer, for
// reading or for writing, is counted under the path as the caller gave it.
// One at a time; openings on every thread count.
class OpenCounter {
 public:
  OpenCounter();
  ~OpenCounter();
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // The paths opened since the counter began or was last taken, with the
  // number of openings of each; the count starts again from none.
  [[nodiscard]] std::map<std::string, int> take();
};

}  // namespace platform
