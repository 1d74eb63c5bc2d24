#include "mcp/protocol/start.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "mcp/protocol/instructions.h"
#include "mcp/protocol/server.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "privacy/secrets.h"
#include "text/unicode.h"
#include "velloran/migrate.h"

namespace app {
namespace {

// What start-up prints, kept together. The usage line is also the first
// line of the help.
constexpr std::string_view kUsage = "usage: w5-mcp [--data <dir>] [--shared <dir>]\n";
// {0} and {1}: the default data and shared folders' names.
constexpr std::string_view kHelp =
    "       w5-mcp --help | --version\n"
    "\n"
    "A Model Context Protocol server that gives an AI assistant Velloran's data.\n"
    "The assistant's client starts it and speaks JSON-RPC on standard input and\n"
    "output; messages for people go to standard error.\n"
    "\n"
    "options:\n"
    "  --data <dir>    Velloran's data folder (default: <user data>/{0})\n"
    "  --shared <dir>  Velloran's shared folder (default: <user data>/{1})\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "environment:\n"
    "  XDG_DATA_HOME   <user data>, when absolute (default: $HOME/.local/share)\n"
    "  W5_MCP_CLIENT   the client's name until its initialize gives one\n";
constexpr std::string_view kVersion = "w5-mcp {}\n";
// One line for each folder that cannot serve: {0} the folder's role, {1}
// its absolute path, {2} the system's error.
constexpr std::string_view kFolderMissing = "w5-mcp: the {} folder {} does not exist";
constexpr std::string_view kFolderNotAFolder = "w5-mcp: the {} folder {} is not a folder";
constexpr std::string_view kFolderUnreadable = "w5-mcp: the {} folder {} cannot be read: {}";
constexpr std::size_t kInputBufferSize = 8192;

struct Options {
  enum class Action { Serve, Help, Version };
  Action action = Action::Serve;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> shared;
};

void print_error(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Options come in pairs read from the left, so a value is never taken for
// an option; --help and --version stand alone and end the reading.
std::optional<Options> parse_options(std::span<const std::string> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i] == "--help") {
      options.action = Options::Action::Help;
      return options;
    }
    if (args[i] == "--version") {
      options.action = Options::Action::Version;
      return options;
    }
    if (i + 1 >= args.size()) return std::nullopt;
    if (args[i] == "--data") {
      options.data = args[i + 1];
    } else if (args[i] == "--shared") {
      options.shared = args[i + 1];
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// Names a folder that cannot be read: without this line, a wrong path in a
// client's settings looks like Velloran not being connected.
void report_folder_problem(std::string_view role, const std::filesystem::path& folder) {
  auto problem = platform::folder_problem(folder);
  if (!problem) return;
  std::error_code ignored;
  auto absolute = std::filesystem::absolute(folder, ignored);
  const std::string shown = (absolute.empty() ? folder : absolute).string();
  switch (problem->kind) {
    case platform::FolderProblem::Kind::Missing:
      print_error(fmt::format(fmt::runtime(kFolderMissing), role, shown));
      break;
    case platform::FolderProblem::Kind::NotAFolder:
      print_error(fmt::format(fmt::runtime(kFolderNotAFolder), role, shown));
      break;
    case platform::FolderProblem::Kind::Unreadable:
      print_error(fmt::format(fmt::runtime(kFolderUnreadable), role, shown, problem->error));
      break;
  }
}

// Writes all of `bytes` to standard output; the errno of a failed write.
std::optional<int> write_stdout(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// Reads lines from standard input and answers each until the input ends.
std::uint8_t serve(mcp::ServerState& state) {
  StdinReader input = open_stdin();
  std::array<char, kInputBufferSize> buffer;
  std::size_t filled = 0, used = 0;
  std::string line;
  for (;;) {
    line.clear();
    bool complete = false;
    while (!complete) {
      if (used == filled) {
        long n = input.read(buffer.data(), buffer.size());
        if (n < 0) {
          print_error("w5-mcp: reading stdin failed: " + platform::error_text(static_cast<int>(-n)));
          return kExitIoFailure;
        }
        if (n == 0) break;
        filled = static_cast<std::size_t>(n);
        used = 0;
      }
      std::string_view available(buffer.data() + used, filled - used);
      auto feed = available.find('\n');
      std::size_t take = feed == std::string_view::npos ? available.size() : feed + 1;
      line.append(available.substr(0, take));
      used += take;
      complete = feed != std::string_view::npos;
    }
    if (line.empty()) return kExitEndOfInput;
    if (!unicode::is_valid_utf8(line)) {
      print_error(std::string("w5-mcp: reading stdin failed: ") + std::string(unicode::kInvalidUtf8Text));
      return kExitIoFailure;
    }
    auto reply = mcp::handle_message(state, line);
    if (!reply) continue;
    reply->push_back('\n');
    if (auto failure = write_stdout(*reply)) {
      print_error("w5-mcp: writing stdout failed: " + platform::error_text(*failure));
      return kExitIoFailure;
    }
  }
}

}  // namespace

long StdinReader::read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -static_cast<long>(errno);
  }
}

StdinReader open_stdin() { return StdinReader{}; }

std::optional<mcp::ProgramStamp> stamp_executable(const std::filesystem::path& program) {
  auto canonical = platform::canonical_path(program);
  if (!canonical) return std::nullopt;
  auto written = platform::last_write_time(*canonical);
  if (!written) return std::nullopt;
  return mcp::ProgramStamp{std::move(*canonical), *written};
}

std::uint8_t run(std::span<const std::string> args) {
  auto options = parse_options(args);
  if (!options) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kExitUsage;
  }
  if (options->action != Options::Action::Serve) {
    std::string text = options->action == Options::Action::Help
                           ? std::string(kUsage) + fmt::format(fmt::runtime(kHelp), migrate::kDataId, migrate::kSharedId)
                           : fmt::format(fmt::runtime(kVersion), mcp::kServerVersion);
    if (auto failure = write_stdout(text)) {
      print_error("w5-mcp: writing stdout failed: " + platform::error_text(*failure));
      return kExitIoFailure;
    }
    return kExitDone;
  }
  auto folders = resolve_folders(platform::roaming_app_data_folder(), options->data, options->shared);
  if (!folders) {
    print_error("w5-mcp: " + folders.error());
    return kExitUsage;
  }
  report_folder_problem("data", folders->data);
  report_folder_problem("shared", folders->shared);

  auto state = std::make_unique<mcp::ServerState>();
  state->data = std::move(folders->data);
  state->shared = std::move(folders->shared);
  if (auto program = platform::executable_path()) state->stamp = stamp_executable(*program);
  state->placeholders = mcp::make_placeholder_table();
  if (auto client = platform::environment_variable("W5_MCP_CLIENT")) state->client_name = unicode::to_valid_utf8(*client);

  // A reader that went away must show as a failed write, not end the process.
  signal(SIGPIPE, SIG_IGN);
  // Every masked reply needs the secret patterns and the keyword gate, and
  // building them takes about as long as a small call: done beside the
  // first call's cache load.
  std::jthread compile_patterns([] { (void)secrets::secret_patterns(); });
  const std::uint8_t code = serve(*state);
  // The kept cache goes with the process, not record by record before it.
  platform::leave_to_exit(std::move(state));
  return code;
}

}  // namespace app
