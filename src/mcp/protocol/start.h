// The program's life from its command line to its exit: options, folders,
// the program-file stamp, the server state, and the loop that reads standard
// input line by line and writes one reply line per request.
//
// Everything runs on the main thread. Standard output carries replies only
// (or the help or version that was asked for); messages for people go to
// standard error, each on one line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "mcp/call/state.h"

namespace app {

// Exit codes.
inline constexpr std::uint8_t kExitEndOfInput = 0;
inline constexpr std::uint8_t kExitDone = 0;  // after --help and --version
inline constexpr std::uint8_t kExitIoFailure = 1;
inline constexpr std::uint8_t kExitUsage = 2;

// Runs the server with the arguments after the program name; returns the
// exit code. A data or shared folder that cannot be read is named on
// standard error, and the server starts all the same.
[[nodiscard]] std::uint8_t run(std::span<const std::string> args);

// The canonical path of the program file and its last-write time, or none
// when either cannot be had.
[[nodiscard]] std::optional<mcp::ProgramStamp> stamp_executable(const std::filesystem::path& program);

// Standard input as a byte reader: one read(2) at a time into the caller's
// buffer.
class StdinReader {
 public:
  // Bytes read (0 at the end of input), or the errno of a failed read.
  [[nodiscard]] long read(char* buffer, std::size_t size);
};

[[nodiscard]] StdinReader open_stdin();

}  // namespace app
