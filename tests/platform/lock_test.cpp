/*
 * Tests lock_file across processes. A forked child takes a lock, signals through a pipe, holds the
 * lock, then writes a marker file before it exits. Whether the marker exists at the moment the
 * parent gets its own lock shows whether the parent had to wait. Other tests check that a lock is
 * released on destruction, that taking it leaves the file's content alone, and the error for a
 * missing folder.
 */
#include "platform/lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A child process that takes the lock on `lock_path`, says so through a pipe,
// holds it for `hold`, writes `done` and ends (closing the lock).
pid_t hold_lock_in_child(const fs::path& lock_path, std::chrono::milliseconds hold, const fs::path& done,
                         int& ready_fd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // The child leaves only through _exit, so the test framework's state and exit handlers are not
  // run a second time in the copied process.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    auto lock = platform::lock_file(lock_path);
    if (!lock) ::_exit(1);
    char byte = 'x';
    // The single byte tells the parent the lock is held. Exit codes 1 and 2 tell a failed lock
    // apart from a failed write.
    if (::write(fds[1], &byte, 1) != 1) ::_exit(2);
    std::this_thread::sleep_for(hold);
    // The marker is written while the lock is still held, so any lock that is granted only after
    // the child exits will find it.
    std::FILE* f = std::fopen(done.c_str(), "w");
    if (f != nullptr) std::fclose(f);
    ::_exit(0);
  }
  ::close(fds[1]);
  ready_fd = fds[0];
  return pid;
}

TEST(FileLock, ASecondProcessWaitsForTheSameLockButNotForAnother) {
  TempDir dir;
  auto lock_path = dir.path() / "proposals.lock";
  auto done = dir.path() / "done";
  int ready = -1;
  pid_t child = hold_lock_in_child(lock_path, std::chrono::milliseconds(300), done, ready);
  ASSERT_GT(child, 0);
  char byte;
  // This read blocks until the child holds the lock, so the checks below cannot race the child's
  // start.
  ASSERT_EQ(::read(ready, &byte, 1), 1);
  ::close(ready);

  {
    auto other = platform::lock_file(dir.path() / "pseudonyms.lock");
    ASSERT_TRUE(other);
    EXPECT_FALSE(fs::exists(done)) << "a different lock file must not wait";
  }
  // This call waits out the child's 300 ms hold; finding the marker proves that it waited.
  auto same = platform::lock_file(lock_path);
  ASSERT_TRUE(same);
  EXPECT_TRUE(fs::exists(done)) << "the lock was taken while the child held it";

  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FileLock, IsReleasedWhenDestroyedAndNeverTruncatesTheFile) {
  TempDir dir;
  dir.write("a.lock", "kept");
  auto path = dir.path() / "a.lock";
  { auto first = platform::lock_file(path); ASSERT_TRUE(first); }
  auto second = platform::lock_file(path);
  ASSERT_TRUE(second);
  EXPECT_EQ(dir.read("a.lock"), "kept");
}

TEST(FileLock, AMissingFolderIsAnError) {
  TempDir dir;
  auto lock = platform::lock_file(dir.path() / "none" / "a.lock");
  ASSERT_FALSE(lock);
  // The message has the form "system text (os error N)".
  EXPECT_EQ(lock.error().message, "No such file or directory (os error 2)");
}

}  // namespace
