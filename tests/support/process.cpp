/*
 * Starts test programs with piped standard streams, feeds stdin and collects stdout and stderr
 * under a deadline, then reaps the child. It also forks worker children and checks their exit
 * codes. It builds child environments, including a libfaketime preload. It manages self-removing
 * temporary folders and fixture copies. run_program owns every descriptor that spawn_piped returns
 * and closes each one before waitpid.
 */
#include "support/process.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Lets environment_with walk this process's own variables.
extern char** environ;

namespace testing_support {

namespace {

// The pointers point into the strings' buffers, so `strings` must outlive them and stay
// unmodified. The trailing nullptr ends the list, as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Going through a map drops entries without '=', lets a change replace an inherited value, and
// returns the entries sorted by name.
std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : changes) {
    if (value)
      vars[key] = *value;
    else
      vars.erase(key);
  }
  std::vector<std::string> out;
  for (const auto& [key, value] : vars) out.push_back(key + "=" + value);
  return out;
}

void fix_clock(std::map<std::string, std::optional<std::string>>& env, const std::string& faketime) {
  const std::string library = faketime_library();
  if (library.empty()) {
    ADD_FAILURE() << "libfaketime is not installed (Debian's package libfaketime)";
    return;
  }
  const char* preload = std::getenv("LD_PRELOAD");
  // An LD_PRELOAD the test already has is kept after the library, as "lib:old".
  env["LD_PRELOAD"] = preload != nullptr && *preload != '\0' ? library + ":" + preload : library;
  env["FAKETIME"] = faketime;
  // Set, it would make the library open the shared files of a wrapper.
  env["FAKETIME_SHARED"] = std::nullopt;
}

// If a fork fails, the loop stops and returns the children started so far.
std::vector<pid_t> fork_children(int count, const std::function<int(int)>& work) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) {
      ADD_FAILURE() << "fork failed: " << std::strerror(errno);
      break;
    }
    // _exit skips the parent's atexit handlers, static destructors and stdio flushing, which the
    // child would otherwise run a second time.
    if (pid == 0) ::_exit(work(i));
    children.push_back(pid);
  }
  return children;
}

pid_t ended_process_id() {
  // The child is reaped in expect_clean_exits, so its id is free when returned; -1 means the fork
  // failed.
  const auto children = fork_children(1, [](int) { return 0; });
  if (children.empty()) return -1;
  expect_clean_exits(children, "the child that ends at once");
  return children.front();
}

void expect_clean_exits(const std::vector<pid_t>& children, const std::string& what) {
  for (const pid_t pid : children) {
    int status = 0;
    // ASSERT_EQ returns from this function on failure, so later children in the list are not
    // waited for.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": " << WEXITSTATUS(status);
  }
}

Spawned spawn_piped(std::vector<std::string> argv_strings, std::vector<std::string> env_strings) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps these ends out of the child; the copies that dup2 makes on 0, 1 and 2 do
  // not carry the flag, so only those remain open there.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  auto argv = pointers(argv_strings);
  auto envp = pointers(env_strings);

  Spawned child;
  // posix_spawnp returns its error number instead of setting errno, hence strerror(rc).
  int rc = posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends, so reads return 0 once the child and its descendants close
  // theirs; a kept write end would hold the loop until the timeout.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
  }
  // A child that exits early must not take the test down with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  child.in = in_pipe[1];
  child.out = out_pipe[0];
  child.err = err_pipe[0];
  return child;
}

RunResult run_program(const RunOptions& options, const std::string& program) {
  std::vector<std::string> argv_strings = options.prefix;
  argv_strings.push_back(program);
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  const Spawned child = spawn_piped(std::move(argv_strings), environment_with(options.env));
  const pid_t pid = child.pid;

  // Non-blocking, a write into a full pipe returns early instead of stalling while the child waits
  // for us to drain stdout.
  fcntl(child.in, F_SETFL, O_NONBLOCK);
  RunResult result;
  std::size_t written = 0;
  int in_fd = child.in;
  // No input: stdin is closed at once, so the child reads end-of-file.
  if (options.input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  bool timed_out = false;
  // Ends when both outputs reach end-of-file or a read error; stdin may still be open then.
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {child.out, POLLIN, 0};
    if (err_open) fds[n++] = {child.err, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    // Truncates to whole milliseconds: 0.4 ms left becomes 0 and counts as timed out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    // An interrupted poll just starts another round; any other poll error ends the loop.
    if (poll(fds, n, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      // revents also reports POLLHUP and POLLERR. On stdin the write then fails with EPIPE, not
      // SIGPIPE, and the rest of the input is given up.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, options.input.data() + written, options.input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 && errno != EAGAIN) written = options.input.size();
        if (written >= options.input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      // A read returning 0, or any error but EINTR, marks that stream as closed.
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      bool is_out = fds[i].fd == child.out;
      if (r > 0) {
        (is_out ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        (is_out ? out_open : err_open) = false;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(child.out);
  close(child.err);
  // The kill comes after the pipes are closed; waitpid then reaps the child. A timeout or a signal
  // death gives -1.
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = (!timed_out && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return result;
}

// "a\n\nb" gives {"a","","b"}. A final line feed adds no empty line, an empty text gives no lines,
// and "\r" stays in the line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "w5-test-XXXXXX").string();
  // mkdtemp replaces the Xs in place and creates the folder with mode 0700.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::filesystem::path& relative, const std::string& content) const {
  auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string.
std::string TempDir::read(const std::filesystem::path& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A missing fixture is recorded as a failure, but the test goes on with an empty string.
std::string fixture(const std::filesystem::path& relative) {
  std::ifstream in(std::filesystem::path(fixtures_dir()) / relative, std::ios::binary);
  if (!in) ADD_FAILURE() << "no fixture " << relative;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void copy_fixture_folders(const std::string& fixture, const TempDir& data, const TempDir& shared) {
  const auto root = std::filesystem::path(fixtures_dir()) / fixture;
  // Files already in the target folders are replaced, and the copy recurses into subfolders.
  const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy(root / "data", data.path(), options);
  std::filesystem::copy(root / "shared", shared.path(), options);
}

bool set_write_seconds(const std::filesystem::path& path, std::chrono::sys_seconds time) {
  // The first entry (access time) is left as it is. The second sets the modification time in whole
  // seconds through time_t, outside the nanosecond range of file_time_type.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time.time_since_epoch().count()), 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
