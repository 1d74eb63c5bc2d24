// The transcripts of tests/e2e/transcripts/: the built program run on the
// folders and the clock a case states, its request lines in, its exact
// reply lines out. A transcript is a text file:
//
//   # The lines before the first case set up every case of the file.
//   shared instance.json {"url":"https://tracker.example.com"}
//
//   === a ping gets its reply
//   fixture read_tools               the data/ and shared/ of tests/fixtures/read_tools
//   data notes.json {"notes":{}}     a file of the data folder, its text the rest of the line
//   clock 2025-12-12 10:00:00        the time the program starts at (faketime)
//   zone Europe/Warsaw               TZ
//   env W5_MCP_CLIENT=W5 Team        one variable of the program's environment
//   exit 0                           the exit code (0 when left out)
//   --> {"id":1,"method":"ping"}     a request line, sent as written
//   -->json "\u00a0{\"id\":2}\r"     a request line given as a JSON string
//   <-- {"jsonrpc":"2.0","id":1,"result":{}}    a line of standard output
//   <-! a line of standard error (none expected when no such line is given)
//
// Each case runs one process on folders of its own, every request line of
// the case in order; its reply lines must be standard output, line by line.
//
// W5_REWRITE_TRANSCRIPTS=1 writes what the program answered in place of the
// expected lines (each reply after the request it answers where that is
// plain), for review with `git diff`; the test then fails nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "json/reader.h"
#include "support/process.h"

namespace {

using testing_support::TempDir;

constexpr std::string_view kCase = "=== ";
constexpr std::string_view kRequest = "--> ";
constexpr std::string_view kRequestJson = "-->json ";
constexpr std::string_view kOut = "<-- ";
constexpr std::string_view kErr = "<-! ";

bool starts(std::string_view line, std::string_view prefix) { return line.starts_with(prefix); }

bool is_expected_line(std::string_view line) { return starts(line, kOut) || starts(line, kErr); }

std::filesystem::path transcripts_dir() {
  return std::filesystem::path(testing_support::source_dir()) / "tests" / "e2e" / "transcripts";
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The request a line sends; false for a line that is no request.
bool request_of(const std::string& line, std::string& out) {
  if (starts(line, kRequest)) {
    out = line.substr(kRequest.size());
    return true;
  }
  if (line == "-->") {
    out.clear();
    return true;
  }
  if (starts(line, kRequestJson)) {
    const auto value = json::parse(line.substr(kRequestJson.size()));
    if (!value || value->as_string() == nullptr) {
      ADD_FAILURE() << "not a JSON string: " << line;
      return false;
    }
    out = *value->as_string();
    return true;
  }
  return false;
}

// Whether the program answers the request: only for the rewriting, which
// puts each reply after its request; the check reads the replies in order.
bool answered(const std::string& request) {
  // A line of blanks, also of blanks outside ASCII, is skipped.
  if (std::ranges::none_of(request, [](char c) { return c > ' ' && c < 0x7f; })) return false;
  const auto value = json::parse(request);
  return !value || value->as_object() == nullptr || value->find("id") != nullptr;
}

struct ProgramRun {
  std::vector<std::string> out;
  std::vector<std::string> err;
  int exit_code = -1;
};

// Runs one case: the setup lines of the file's head, then the case's own.
ProgramRun run_case(const std::vector<std::string>& lines, std::size_t head_end, std::size_t from, std::size_t to,
             int& expected_exit, std::vector<std::string>& expected_out, std::vector<std::string>& expected_err) {
  TempDir data, shared;
  testing_support::RunOptions options;
  options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
  expected_exit = 0;
  auto setup = [&](const std::string& line) {
    std::string request;
    if (line.empty() || starts(line, "#") || starts(line, kCase)) return;
    if (request_of(line, request)) {
      options.input += request + "\n";
    } else if (starts(line, kOut)) {
      expected_out.push_back(line.substr(kOut.size()));
    } else if (starts(line, kErr)) {
      expected_err.push_back(line.substr(kErr.size()));
    } else if (starts(line, "fixture ")) {
      testing_support::copy_fixture_folders(line.substr(8), data, shared);
    } else if (starts(line, "data ") || starts(line, "shared ")) {
      const std::size_t path_at = line.find(' ') + 1;
      const std::size_t space = line.find(' ', path_at);
      const std::string path = line.substr(path_at, space - path_at);
      const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
      (starts(line, "data ") ? data : shared).write(path, text);
    } else if (starts(line, "clock ")) {
      options.prefix = {"faketime", line.substr(6)};
    } else if (starts(line, "zone ")) {
      options.env["TZ"] = line.substr(5);
    } else if (starts(line, "env ")) {
      const std::string pair = line.substr(4);
      const std::size_t eq = pair.find('=');
      options.env[pair.substr(0, eq)] = pair.substr(eq + 1);
    } else if (starts(line, "exit ")) {
      expected_exit = std::stoi(line.substr(5));
    } else {
      ADD_FAILURE() << "a line the transcripts do not know: " << line;
    }
  };
  for (std::size_t i = 0; i < head_end; ++i) setup(lines[i]);
  for (std::size_t i = from; i < to; ++i) setup(lines[i]);
  const auto result = testing_support::run_program(options);
  return {testing_support::lines_of(result.out), testing_support::lines_of(result.err), result.exit_code};
}

// The case's lines with the program's answers in place of the expected ones.
std::vector<std::string> rewritten(const std::vector<std::string>& lines, std::size_t from, std::size_t to,
                                   const ProgramRun& run) {
  std::vector<std::string> kept;
  std::size_t next = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (is_expected_line(lines[i])) continue;
    kept.push_back(lines[i]);
    std::string request;
    if (request_of(lines[i], request) && answered(request) && next < run.out.size())
      kept.push_back(std::string(kOut) + run.out[next++]);
  }
  // What is left goes before the blank lines that close the case.
  std::size_t end = kept.size();
  while (end > 0 && kept[end - 1].empty()) --end;
  std::vector<std::string> tail(kept.begin() + static_cast<std::ptrdiff_t>(end), kept.end());
  kept.resize(end);
  for (; next < run.out.size(); ++next) kept.push_back(std::string(kOut) + run.out[next]);
  for (const std::string& line : run.err) kept.push_back(std::string(kErr) + line);
  kept.insert(kept.end(), tail.begin(), tail.end());
  return kept;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

void run_transcript(const std::filesystem::path& file, bool rewrite) {
  const std::vector<std::string> lines = read_lines(file);
  std::vector<std::size_t> starts_at;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (starts(lines[i], kCase)) starts_at.push_back(i);
  ASSERT_FALSE(starts_at.empty()) << file << " has no case";
  const std::size_t head_end = starts_at.front();
  std::vector<std::string> out(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head_end));
  for (std::size_t k = 0; k < starts_at.size(); ++k) {
    const std::size_t from = starts_at[k];
    const std::size_t to = k + 1 < starts_at.size() ? starts_at[k + 1] : lines.size();
    SCOPED_TRACE(file.filename().string() + ", " + lines[from]);
    int exit_code = 0;
    std::vector<std::string> expected_out, expected_err;
    const ProgramRun run = run_case(lines, head_end, from, to, exit_code, expected_out, expected_err);
    if (rewrite) {
      const auto mine = rewritten(lines, from, to, run);
      out.insert(out.end(), mine.begin(), mine.end());
      continue;
    }
    EXPECT_EQ(joined(run.out), joined(expected_out));
    EXPECT_EQ(joined(run.err), joined(expected_err));
    EXPECT_EQ(run.exit_code, exit_code);
  }
  if (rewrite) std::ofstream(file, std::ios::trunc) << joined(out);
}

TEST(Transcripts, EachCaseGetsItsExactLines) {
  const char* switch_on = std::getenv("W5_REWRITE_TRANSCRIPTS");
  const bool rewrite = switch_on != nullptr && std::string_view(switch_on) == "1";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(transcripts_dir()))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::ranges::sort(files);
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) run_transcript(file, rewrite);
}

// The format itself: the lines the runner reads and rewrites.
TEST(Transcripts, TheRewritingPutsEachReplyAfterItsRequest) {
  const std::vector<std::string> lines{
      "=== two pings and a notification",
      "--> {\"id\":1,\"method\":\"ping\"}",
      "<-- stale",
      "--> {\"method\":\"notifications/initialized\"}",
      "-->json \"\\u00a0\\u3000\"",
      "-->json \"{\\\"id\\\":2,\\\"method\\\":\\\"ping\\\"}\"",
      "<-! stale",
      "",
  };
  const ProgramRun run{{"one", "two", "extra"}, {"warned"}, 0};
  EXPECT_EQ(joined(rewritten(lines, 0, lines.size(), run)),
            "=== two pings and a notification\n"
            "--> {\"id\":1,\"method\":\"ping\"}\n"
            "<-- one\n"
            "--> {\"method\":\"notifications/initialized\"}\n"
            "-->json \"\\u00a0\\u3000\"\n"
            "-->json \"{\\\"id\\\":2,\\\"method\\\":\\\"ping\\\"}\"\n"
            "<-- two\n"
            "<-- extra\n"
            "<-! warned\n"
            "\n");
}

}  // namespace
