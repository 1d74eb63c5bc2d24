/*
 * Puts the file layer on POSIX calls. Every open goes through open_retrying, which retries on
 * EINTR, adds close-on-exec and, while an OpenCounter lives, counts the path. Fd owns each
 * descriptor for one scope, so every early error return closes it. A replacing write goes
 * temporary_path_for, then write_replace: write, fsync, close, rename, then sync the folder. Stat
 * times become FileTime through instant_from, held at its ends, or stay exact as StatTime inside a
 * FileIdentity; every failure becomes a FileError from the errno read right after the failing
 * call.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "platform/clock.h"

namespace platform {

namespace {

// One counter for every temporary file this process writes through here.
std::atomic<std::uint64_t> temporary_counter{0};

// Owns one descriptor. A negative value means none, so the destructor skips it.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  // Closes now, reporting the error a close can give.
  [[nodiscard]] int close() {
    // The descriptor counts as gone even when close fails, so the destructor does not close the
    // number a second time.
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// The openings an OpenCounter counts; off while none lives.
std::atomic<bool> g_counting{false};
// The mutex guards g_counts only. g_counting is read without it, so an open with no counter alive
// takes no lock.
std::mutex g_counts_mutex;
std::map<std::string, int> g_counts;

// Counts before opening, so a failed open counts too. The key is the path string as given, so
// "a/../b" and "b" count apart.
int open_retrying(const char* path, int flags, mode_t mode = 0) {
  if (g_counting.load(std::memory_order_relaxed)) {
    std::scoped_lock lock(g_counts_mutex);
    ++g_counts[path];
  }
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// write may take fewer bytes than asked. The view moves past what was written until it is empty,
// and empty content writes nothing and succeeds.
std::expected<void, FileError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_from(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Out of range, the sign of the seconds picks the end: a time in the year 2300 reads as
// FileTime::max() and one before 1677 as FileTime::min().
FileTime from_timespec(const timespec& ts) {
  const auto exact = instant_from(std::chrono::sys_seconds{std::chrono::seconds{ts.tv_sec}},
                                  std::chrono::nanoseconds{ts.tv_nsec});
  if (exact) return *exact;
  return ts.tv_sec < 0 ? FileTime::min() : FileTime::max();
}

// Kept raw, so a time beyond what FileTime holds still compares exactly.
StatTime stat_time(const timespec& ts) { return StatTime{ts.tv_sec, ts.tv_nsec}; }

FileIdentity identity_of(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_size), stat_time(st.st_mtim), stat_time(st.st_ctim)};
}

}  // namespace

// Clears what an earlier counter left, under the lock, before counting starts.
OpenCounter::OpenCounter() {
  std::scoped_lock lock(g_counts_mutex);
  g_counts.clear();
  g_counting.store(true);
}

// Only stops counting. The map keeps its entries until the next counter clears them.
OpenCounter::~OpenCounter() { g_counting.store(false); }

// The exchange hands over the map and leaves an empty one to count into.
std::map<std::string, int> OpenCounter::take() {
  std::scoped_lock lock(g_counts_mutex);
  return std::exchange(g_counts, {});
}

bool FileError::not_found() const { return code == ENOENT; }

std::string error_text(int code) { return fmt::format("{} (os error {})", std::strerror(code), code); }

FileError error_from(int code) { return FileError{code, error_text(code)}; }

// fstat on the open descriptor rejects a folder with EISDIR. The size only reserves room: reading
// goes on until read returns 0, so a file that grew, or one that reports size 0, is still read
// whole.
std::expected<std::string, FileError> read_file(const std::filesystem::path& path) {
  Fd fd(open_retrying(path.c_str(), O_RDONLY));
  if (fd.get() < 0) return std::unexpected(error_from(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(error_from(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(error_from(EISDIR));
  std::string content;
  if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_from(errno));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

// fetch_add gives each call its own n within the process, and the pid keeps processes apart. For
// example, /d/a.json with pid 42 and counter 3 gives /d/a.json.42-3.tmp.
std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  std::uint64_t n = temporary_counter.fetch_add(1);
  auto name = path.filename().string();
  return path.parent_path() / fmt::format("{}.{}-{}.tmp", name, ::getpid(), n);
}

// A read-only open works for a folder as well, which write_replace needs in order to sync the
// parent.
std::expected<void, FileError> sync_path(const std::filesystem::path& path) {
  Fd fd(open_retrying(path.c_str(), O_RDONLY));
  if (fd.get() < 0) return std::unexpected(error_from(errno));
  if (::fsync(fd.get()) != 0) return std::unexpected(error_from(errno));
  return {};
}

std::expected<void, FileError> write_file_atomic(const std::filesystem::path& path,
                                                          std::string_view content) {
  return write_replace(temporary_path_for(path), path, content);
}

std::expected<void, FileError> write_replace(const std::filesystem::path& temporary,
                                             const std::filesystem::path& path, std::string_view content) {
  auto fail = [&](int code) -> std::expected<void, FileError> {
    ::unlink(temporary.c_str());
    return std::unexpected(error_from(code));
  };
  {
    Fd fd(open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    // Nothing was created when the open fails, so there is no temporary file to remove.
    if (fd.get() < 0) return std::unexpected(error_from(errno));
    if (auto written = write_all(fd.get(), content); !written) return fail(written.error().code);
    // The content must be on disk before the name points at it, or a crash
    // could leave an empty file under the real name.
    if (::fsync(fd.get()) != 0) return fail(errno);
    // The result of close is checked, since some file systems report a write error only when the
    // file is closed.
    if (fd.close() != 0) return fail(errno);
  }
  // rename swaps the name in one step. If it fails, fail removes the temporary file and the target
  // keeps its old content.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  auto folder = path.parent_path();
  // A bare name such as "a.txt" has an empty parent, so the current folder is synced.
  if (folder.empty()) folder = ".";
  // The rename itself is durable only once the folder is synced; a failure
  // here does not undo a rename that took place.
  (void)sync_path(folder);
  return {};
}

std::expected<FileTime, FileError> last_write_time(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(error_from(errno));
  return from_timespec(st.st_mtim);
}

std::expected<FileIdentity, FileError> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(error_from(errno));
  return identity_of(st);
}

// The identity comes from the same fstat as the mapping, so it describes exactly the bytes mapped.
std::expected<MappedFile, FileError> MappedFile::open(const std::filesystem::path& path) {
  Fd fd(open_retrying(path.c_str(), O_RDONLY));
  if (fd.get() < 0) return std::unexpected(error_from(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(error_from(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(error_from(EISDIR));
  MappedFile out;
  out.identity_ = identity_of(st);
  // mmap cannot map zero bytes, so an empty file keeps a null pointer and size 0, and text() is
  // empty.
  if (st.st_size == 0) return out;
  // Populated at once: one call instead of a fault per page.
  void* data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  // The descriptor closes on return, and the mapping stays valid after it closes.
  if (data == MAP_FAILED) return std::unexpected(error_from(errno));
  out.data_ = data;
  out.size_ = static_cast<std::size_t>(st.st_size);
  return out;
}

// The source is left with null and 0, so its destructor unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)), identity_(other.identity_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // Releases this object's own mapping before taking over the other's.
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    identity_ = other.identity_;
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

std::expected<void, FileError> set_last_write_time(const std::filesystem::path& path, FileTime time) {
  auto since = time.time_since_epoch();
  // floor, not truncation, keeps the nanoseconds between 0 and 999999999 before 1970. For example,
  // -1.5 s gives seconds -2 and 500000000 ns.
  auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT in tv_nsec leaves the access time as it is. Its tv_sec is ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds.count());
  times[1].tv_nsec = static_cast<long>((since - seconds).count());
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return std::unexpected(error_from(errno));
  return {};
}

std::expected<void, FileError> copy_file_keeping_times(const std::filesystem::path& source,
                                                       const std::filesystem::path& target) {
  Fd in(open_retrying(source.c_str(), O_RDONLY));
  if (in.get() < 0) return std::unexpected(error_from(errno));
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return std::unexpected(error_from(errno));
  // Only the permission bits of the source are passed on. They apply only when the target is
  // created, and the umask still removes bits.
  Fd out(open_retrying(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, st.st_mode & 07777));
  if (out.get() < 0) return std::unexpected(error_from(errno));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_from(errno));
    }
    if (n == 0) break;
    if (auto written = write_all(out.get(), std::string_view(buffer, static_cast<std::size_t>(n))); !written) {
      return std::unexpected(written.error());
    }
  }
  // The times are set after the last write, since each write would move the last-write time.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(out.get(), times) != 0) return std::unexpected(error_from(errno));
  if (::fsync(out.get()) != 0) return std::unexpected(error_from(errno));
  if (out.close() != 0) return std::unexpected(error_from(errno));
  return {};
}

std::expected<void, FileError> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // RENAME_NOREPLACE makes the existence check and the rename one step; an existing target fails
  // with EEXIST.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // EINVAL is the case where the flag is not supported. Any other error, EEXIST among them, is
  // returned as it is.
  if (errno != EINVAL) return std::unexpected(error_from(errno));
  // File systems without the flag: a hard link fails on an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(error_from(errno));
  ::unlink(from.c_str());
  return {};
}

std::expected<std::filesystem::path, FileError> canonical_path(const std::filesystem::path& path) {
  // With a null buffer, realpath allocates its result with malloc. It is copied into the path and
  // then freed.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::unexpected(error_from(errno));
  std::filesystem::path result(resolved);
  std::free(resolved);
  return result;
}

std::expected<bool, FileError> exists(const std::filesystem::path& path) {
  struct stat st {};
  // lstat does not follow links, so a link whose target is missing still exists.
  if (::lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return std::unexpected(error_from(errno));
}

std::expected<std::vector<FolderEntry>, FileError> list_folder(const std::filesystem::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return std::unexpected(error_from(errno));
  std::vector<FolderEntry> entries;
  int failure = 0;
  for (;;) {
    // readdir returns null both at the end and on an error. Only errno, cleared first, tells them
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    FolderEntry item;
    item.path = folder / entry->d_name;
    struct stat st {};
    // Each entry is looked at with lstat, not followed. The first failure ends the listing and
    // returns the error, not a partial list.
    if (::lstat(item.path.c_str(), &st) != 0) {
      failure = errno;
      break;
    }
    item.kind = S_ISLNK(st.st_mode)   ? EntryKind::Link
                : S_ISDIR(st.st_mode) ? EntryKind::Folder
                : S_ISREG(st.st_mode) ? EntryKind::File
                                      : EntryKind::Other;
    item.written = from_timespec(st.st_mtim);
    entries.push_back(std::move(item));
  }
  ::closedir(listing);
  if (failure != 0) return std::unexpected(error_from(failure));
  return entries;
}

std::expected<bool, FileError> has_entries(const std::filesystem::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    if (errno == ENOENT) return false;
    return std::unexpected(error_from(errno));
  }
  bool any = false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      // An entry that cannot be read is an entry all the same.
      any = errno != 0;
      break;
    }
    // Stops at the first entry other than "." and "..", so a large folder is not read through.
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      any = true;
      break;
    }
  }
  ::closedir(listing);
  return any;
}

bool is_folder(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::expected<void, FileError> create_folders(const std::filesystem::path& folder) {
  std::error_code code;
  // create_directories succeeds when the folder already exists.
  std::filesystem::create_directories(folder, code);
  if (code) return std::unexpected(error_from(code.value()));
  return {};
}

void remove_tree(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// rmdir fails on a folder with entries, which is what keeps such a folder.
void remove_empty_folder(const std::filesystem::path& folder) { ::rmdir(folder.c_str()); }

std::expected<void, FileError> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(error_from(errno));
  return {};
}

std::expected<void, FileError> write_file_in_place(const std::filesystem::path& path, std::string_view content) {
  // Truncates first and keeps the same inode. Until the loop ends, the file holds only part of the
  // content.
  Fd fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(error_from(errno));
  while (!content.empty()) {
    ssize_t n = ::write(fd.get(), content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_from(errno));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd.get()) != 0) return std::unexpected(error_from(errno));
  return {};
}

}  // namespace platform
