// The files of a locked JSON store: its lock, its data file, its temporary
// and quarantine names, and the write through a temporary file.
//
// A store `<name>` lives in one folder as `<name>.json`, guarded by
// `<name>.lock` beside it, locked exclusively over the whole file (flock) for
// a whole load-change-write. Writes go to `<name>.json.<pid>-<n>.tmp`, synced
// and renamed over the data file, so a reader that takes no lock sees the
// whole old file or the whole new one, even after a crash; a temporary that
// a stopped process left is removed by the next write of the store. This header needs
// no JSON; `store/store.h` adds the reading and writing of records.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/lock.h"

namespace store {

// The error of a store operation: what failed, and the text callers quote.
struct Error {
  enum class Kind { Io, Parse, Serialise };
  Kind kind = Kind::Io;
  std::string message;  // the system's text for Io, the JSON reader's for Parse

  friend bool operator==(const Error&, const Error&) = default;
};

// What a read does with text that does not parse as the store's record.
enum class OnMalformed {
  Error,       // returns the parse error; the file stays
  Default,     // drops the error and gives the record's default; the file stays
  Quarantine,  // moves the file to `<name>.json.bad` (replacing one) and gives the default
};

// The store's exclusive lock; released when destroyed.
using Lock = platform::FileLock;

// `<folder>/<name>.json`.
[[nodiscard]] std::filesystem::path data_path(const std::filesystem::path& folder, std::string_view name);
// The data file's name with its extension "json" replaced by "json.bad".
[[nodiscard]] std::filesystem::path quarantine_path(const std::filesystem::path& data_file);

// Creates `folder` with its missing parents, opens or creates
// `<folder>/<name>.lock` and waits for the exclusive lock. When the path no
// longer names the locked file once the lock is held (the file was deleted or
// replaced meanwhile), the lock is taken again on the file the path names.
[[nodiscard]] std::expected<Lock, Error> lock_store(const std::filesystem::path& folder, std::string_view name);
// The lock of the store that holds the file `path`: `…/proposals.json` is
// locked through `…/proposals.lock`, `…/plan_learn.team.json` through
// `…/plan_learn.team.lock`.
[[nodiscard]] std::expected<Lock, Error> lock_store_at_path(const std::filesystem::path& path);

// `<folder>/<name>.json.<pid>-<n>.tmp`; takes one value of the process-wide
// temporary counter shared by every store writer.
[[nodiscard]] std::filesystem::path temp_path(const std::filesystem::path& folder, std::string_view name);
// Writes `bytes` to `temp`, syncs it and renames it over `target`; on failure
// removes `temp` and returns the first error.
[[nodiscard]] std::expected<void, Error> write_replace(const std::filesystem::path& temp,
                                                       const std::filesystem::path& target, std::string_view bytes);
// Removes `<name>.json` under the lock; a missing file counts as removed.
[[nodiscard]] std::expected<void, Error> delete_store(const std::filesystem::path& folder, std::string_view name);

// The whole data file, or none when it does not exist.
[[nodiscard]] std::expected<std::optional<std::string>, Error> read_text(const std::filesystem::path& data_file);
// Moves a malformed data file aside to its quarantine name.
[[nodiscard]] std::expected<void, Error> quarantine(const std::filesystem::path& data_file);
// Whether `file_name` is a temporary name of the store `<name>` as
// temp_path makes them, `<name>.json.<pid>-<n>.tmp` with both numbers in
// decimal, and for which process: its id, or none for any other name.
[[nodiscard]] std::optional<long> temporary_owner(std::string_view file_name, std::string_view name);
// Removes the temporary files of the store `<name>` in `folder` that are
// named for processes that no longer run (platform::process_gone): what a
// write stopped between its write and its rename left behind, which may hold
// what the store holds (real names, for the pseudonym table). Only regular
// files with the exact temporary name are removed; failures are ignored, as
// the next write tries again. Call it only under the store's lock, where no
// writer that takes the lock is between its write and its rename.
void remove_stale_temporaries(const std::filesystem::path& folder, std::string_view name);
// Writes `bytes` as the store's data file through a fresh temporary name,
// after removing the stale temporaries of the store; under the store's lock.
[[nodiscard]] std::expected<void, Error> write_store_bytes(const std::filesystem::path& folder, std::string_view name,
                                                           std::string_view bytes);

}  // namespace store
