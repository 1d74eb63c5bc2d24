/*
 * Opens a lock file, blocks on an exclusive flock and hands back a FileLock that owns the
 * descriptor; closing that descriptor, in the destructor or on move-assignment, releases the lock.
 */
#include "platform/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileLock::still_names(const std::filesystem::path& path) const {
  struct stat held {};
  struct stat named {};
  // Both stats must succeed, and a moved-from lock (fd_ of -1) reads as false.
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::expected<FileLock, FileError> lock_file(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(error_from(errno));
  // Wrapped before flock so that a failing flock still closes the descriptor on return.
  FileLock lock(fd);
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::unexpected(error_from(errno));
  return lock;
}

}  // namespace platform
