// An interactive run of a program: write a line, read a reply line, then
// write more. For tests that must change something between two messages.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class Session {
 public:
  // Starts `program` with the arguments and the process's environment with
  // `env` applied (see environment_with); stderr is collected until exit.
  explicit Session(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::optional<std::string>>& env = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Writes the text as it is (add the line feed yourself).
  void write(const std::string& text);
  // The next line of standard output without its line feed, or none when
  // the output ends or the timeout passes.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::milliseconds{10000});
  // Closes standard input and waits for the exit code (-1 on a signal).
  int finish();
  [[nodiscard]] const std::string& err() const { return err_; }

 private:
  void drain_err();

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, errfd_ = -1;
  std::string pending_;
  std::string err_;
  int exit_code_ = -1;
  bool finished_ = false;
};

}  // namespace testing_support
