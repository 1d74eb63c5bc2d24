// The transcripts of tests/e2e/transcripts/: the built program run on the
// folders and the clock a case states, its request lines in, its exact
// reply lines out. A transcript is a text file:
//
//   # The lines before the first case set up every case of the file.
//   shared instance.json {"url":"https://tracker.example.com"}
//
//   === a ping gets its reply
//   fixture read_tools               the data/ and shared/ of tests/fixtures/read_tools
//   examples                         the data/ and shared/ of examples/, the sample folders
//   data notes.json {"notes":{}}     a file of the data folder, its text the rest of the line
//   copy data/stash.json files/stash.json   a file of tests/fixtures copied into a folder
//   clock 2025-12-12 10:00:00        the local time, which stands still (libfaketime)
//   zone Europe/Warsaw               TZ
//   env W5_MCP_CLIENT=W5 Team        one variable of the program's environment
//   exit 0                           the exit code (0 when left out)
//   --> {"id":1,"method":"ping"}     a request line, sent as written
//   -->json "\u00a0{\"id\":2}\r"     a request line given as a JSON string
//   <-- {"jsonrpc":"2.0","id":1,"result":{}}    a line of standard output
//   <-! a line of standard error (none expected when no such line is given)
//   file shared/proposals.json       a file read back once the program has ended:
//   <-= {"next":1,"list":[]}         its lines, or "(missing)" when there is none
//
// Each case runs one process on folders of its own, every request line of
// the case in order; its reply lines must be standard output, line by line,
// and each file it names must hold the lines given after it.
//
// W5_REWRITE_TRANSCRIPTS=1 writes what the program answered in place of the
// expected lines (each reply after the request it answers where that is
// plain, each file's lines after its `file` line), for review with `git diff`; the test then fails nothing.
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
constexpr std::string_view kFile = "file ";
constexpr std::string_view kFileLine = "<-= ";
constexpr std::string_view kMissing = "(missing)";

bool starts(std::string_view line, std::string_view prefix) { return line.starts_with(prefix); }

bool is_expected_line(std::string_view line) {
  return starts(line, kOut) || starts(line, kErr) || starts(line, kFileLine);
}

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
  std::vector<std::vector<std::string>> files;  // the lines of each `file`, in order
};

// A file of a case's folders: "data/x.json" or "shared/x.json".
std::filesystem::path in_folders(const std::string& where, const TempDir& data, const TempDir& shared) {
  if (starts(where, "data/")) return data.path() / where.substr(5);
  if (starts(where, "shared/")) return shared.path() / where.substr(7);
  ADD_FAILURE() << "neither data/ nor shared/: " << where;
  return data.path() / "not-a-folder";
}

// Runs one case: the setup lines of the file's head, then the case's own.
ProgramRun run_case(const std::vector<std::string>& lines, std::size_t head_end, std::size_t from, std::size_t to,
                    int& expected_exit, std::vector<std::string>& expected_out, std::vector<std::string>& expected_err,
                    std::vector<std::vector<std::string>>& expected_files) {
  TempDir data, shared;
  testing_support::RunOptions options;
  options.args = {"--data", data.path().string(), "--shared", shared.path().string()};
  expected_exit = 0;
  std::vector<std::filesystem::path> read_back;
  auto setup = [&](const std::string& line) {
    std::string request;
    if (line.empty() || starts(line, "#") || starts(line, kCase)) return;
    if (request_of(line, request)) {
      options.input += request + "\n";
    } else if (starts(line, kOut)) {
      expected_out.push_back(line.substr(kOut.size()));
    } else if (starts(line, kErr)) {
      expected_err.push_back(line.substr(kErr.size()));
    } else if (starts(line, kFile)) {
      read_back.push_back(in_folders(line.substr(kFile.size()), data, shared));
      expected_files.emplace_back();
    } else if (starts(line, kFileLine)) {
      if (expected_files.empty()) ADD_FAILURE() << "a file's line before any file: " << line;
      else expected_files.back().push_back(line.substr(kFileLine.size()));
    } else if (starts(line, "copy ")) {
      const std::string pair = line.substr(5);
      const std::size_t space = pair.find(' ');
      const std::filesystem::path to_path = in_folders(pair.substr(0, space), data, shared);
      std::filesystem::create_directories(to_path.parent_path());
      std::ofstream(to_path, std::ios::binary) << testing_support::fixture(pair.substr(space + 1));
    } else if (starts(line, "fixture ")) {
      testing_support::copy_fixture_folders(line.substr(8), data, shared);
    } else if (line == "examples") {
      const auto examples = std::filesystem::path(testing_support::source_dir()) / "examples";
      const auto how = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
      std::filesystem::copy(examples / "data", data.path(), how);
      std::filesystem::copy(examples / "shared", shared.path(), how);
    } else if (starts(line, "data ") || starts(line, "shared ")) {
      const std::size_t path_at = line.find(' ') + 1;
      const std::size_t space = line.find(' ', path_at);
      const std::string path = line.substr(path_at, space - path_at);
      const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
      (starts(line, "data ") ? data : shared).write(path, text);
    } else if (starts(line, "clock ")) {
      // Frozen, so that a time the program writes is the same at each run;
      // the monotonic clock runs, for the program's timed waits.
      testing_support::fix_clock(options.env, line.substr(6));
      options.env["DONT_FAKE_MONOTONIC"] = "1";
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
  ProgramRun run{testing_support::lines_of(result.out), testing_support::lines_of(result.err), result.exit_code, {}};
  for (const auto& path : read_back) {
    std::error_code error;
    run.files.push_back(std::filesystem::is_regular_file(path, error)
                            ? read_lines(path)
                            : std::vector<std::string>{std::string(kMissing)});
  }
  return run;
}

// The case's lines with the program's answers in place of the expected ones.
std::vector<std::string> rewritten(const std::vector<std::string>& lines, std::size_t from, std::size_t to,
                                   const ProgramRun& run) {
  std::vector<std::string> kept;
  std::size_t next = 0, next_file = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (is_expected_line(lines[i])) continue;
    kept.push_back(lines[i]);
    if (starts(lines[i], kFile) && next_file < run.files.size())
      for (const std::string& line : run.files[next_file++]) kept.push_back(std::string(kFileLine) + line);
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
    std::vector<std::vector<std::string>> expected_files;
    const ProgramRun run =
        run_case(lines, head_end, from, to, exit_code, expected_out, expected_err, expected_files);
    if (rewrite) {
      const auto mine = rewritten(lines, from, to, run);
      out.insert(out.end(), mine.begin(), mine.end());
      continue;
    }
    EXPECT_EQ(joined(run.out), joined(expected_out));
    EXPECT_EQ(joined(run.err), joined(expected_err));
    EXPECT_EQ(run.exit_code, exit_code);
    ASSERT_EQ(run.files.size(), expected_files.size());
    for (std::size_t f = 0; f < run.files.size(); ++f) EXPECT_EQ(joined(run.files[f]), joined(expected_files[f]));
  }
  if (rewrite) std::ofstream(file, std::ios::trunc) << joined(out);
}

std::vector<std::string> transcript_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(transcripts_dir()))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::ranges::sort(names);
  return names;
}

// One test a file, so that the files run in different shards.
class TranscriptFile : public testing::TestWithParam<std::string> {};

TEST_P(TranscriptFile, EachCaseGetsItsExactLines) {
  const char* switch_on = std::getenv("W5_REWRITE_TRANSCRIPTS");
  const bool rewrite = switch_on != nullptr && std::string_view(switch_on) == "1";
  run_transcript(transcripts_dir() / (GetParam() + ".txt"), rewrite);
}

INSTANTIATE_TEST_SUITE_P(Transcripts, TranscriptFile, testing::ValuesIn(transcript_names()),
                         [](const testing::TestParamInfo<std::string>& file) { return file.param; });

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
      "file data/pseudonyms.json",
      "<-= stale",
      "<-= stale",
      "",
  };
  const ProgramRun run{{"one", "two", "extra"}, {"warned"}, 0, {{"{", "}"}}};
  EXPECT_EQ(joined(rewritten(lines, 0, lines.size(), run)),
            "=== two pings and a notification\n"
            "--> {\"id\":1,\"method\":\"ping\"}\n"
            "<-- one\n"
            "--> {\"method\":\"notifications/initialized\"}\n"
            "-->json \"\\u00a0\\u3000\"\n"
            "-->json \"{\\\"id\\\":2,\\\"method\\\":\\\"ping\\\"}\"\n"
            "<-- two\n"
            "file data/pseudonyms.json\n"
            "<-= {\n"
            "<-= }\n"
            "<-- extra\n"
            "<-! warned\n"
            "\n");
}

}  // namespace
