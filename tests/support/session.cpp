#include "support/session.h"

#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testing_support {

Session::Session(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& env) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  const Spawned child = spawn_piped(std::move(argv), environment_with(env));
  pid_ = child.pid;
  in_ = child.in;
  out_ = child.out;
  errfd_ = child.err;
  fcntl(errfd_, F_SETFL, O_NONBLOCK);
}

Session::~Session() {
  if (!finished_) {
    kill(pid_, SIGKILL);
    finish();
  }
  if (out_ >= 0) close(out_);
  if (errfd_ >= 0) close(errfd_);
}

void Session::write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("writing to the program failed");
    }
    done += static_cast<std::size_t>(n);
  }
}

void Session::drain_err() {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(errfd_, buf, sizeof buf);
    if (n <= 0) return;
    err_.append(buf, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> Session::read_line(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto feed = pending_.find('\n'); feed != std::string::npos) {
      std::string line = pending_.substr(0, feed);
      pending_.erase(0, feed + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{out_, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buf[4096];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

int Session::finish() {
  if (finished_) return exit_code_;
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  fcntl(errfd_, F_SETFL, 0);
  drain_err();
  finished_ = true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exit_code_;
}

}  // namespace testing_support
