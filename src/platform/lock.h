// Exclusive locks on whole files, between processes.
//
// A lock is an open handle to a lock file on which the whole file is locked
// exclusively with flock(2). Taking it waits, without a timeout, as long as
// another handle holds it. It is released by closing the handle: when the
// FileLock is destroyed, and by the system when the process ends. The lock
// file's content is never read or written.
//
// flock locks belong to the open file description, so two FileLocks on the
// same file exclude each other even within one process; a forked child that
// inherits the descriptor shares its parent's lock (handles are opened with
// O_CLOEXEC, and tests fork only before they lock).
#pragma once

#include <expected>
#include <filesystem>
#include <utility>

#include "platform/files.h"

namespace platform {

class FileLock {
 public:
  FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Whether `path` still names the file this lock holds (same device and
  // inode). False once another program deleted or replaced the lock file:
  // a newcomer then locks a fresh file while this handle still holds the
  // old one. Errors count as false.
  [[nodiscard]] bool still_names(const std::filesystem::path& path) const;

 private:
  friend std::expected<FileLock, FileError> lock_file(const std::filesystem::path& path);
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// Opens or creates `path` (never truncating it) and waits for the exclusive
// lock on the whole file. The folder must exist.
[[nodiscard]] std::expected<FileLock, FileError> lock_file(const std::filesystem::path& path);

}  // namespace platform
