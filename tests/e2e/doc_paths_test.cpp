// Every path that README.md and the notes in doc/ name exists in the
// checkout, so that a file moved or renamed cannot leave them pointing at
// nothing.
//
// The words read are those of code spans (`…`, a word at a time) and the
// targets of links, outside fenced blocks (the README's command blocks are
// run as written by tests/e2e/claude/claude_code.mjs). A word is a path
// when it is
//   - a link's target that is not a URL or an anchor: from the note's folder;
//   - a word whose first part is an entry at the top of the checkout
//     (`src/privacy/mask_text.cpp`, `scripts/fuzz.sh`, `doc/`): from the top;
//   - a word ending in a source's extension or in "/" (`mask_text.cpp`,
//     `secrets/scan.cpp`, `mcp/tools/`, as the notes name files within their
//     layer): the end of a path of the checkout;
//   - under `build/` or `build-asan/`: an output, which a fresh clone lacks,
//     so its last part must name a program the build makes (`w5-mcp`,
//     `<layer>_tests` of a folder of tests/, a program of bench/ or
//     tests/fuzz/ from its `<name>.cpp`); the build's folders are not read.
// A word is read up to its first part holding a placeholder ("<", "*", "…",
// "{"). Not paths: words that begin with "~", "/", "$", "-", a quote or a
// parenthesis (the user's home, absolute paths, variables, options), URLs,
// an extension alone (`.txt`), and other file names alone
// (`proposals.json`: Velloran's and the clients' files).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 8> kSourceExtensions{".h", ".cpp", ".sh", ".txt", ".md", ".mjs", ".cmake", ".py"};

bool is_build_folder(std::string_view part) { return part == "build" || part.starts_with("build-"); }

// The checkout's paths, relative to its top, of files and folders alike;
// without git's, the build's and the installed node packages.
class Checkout {
 public:
  explicit Checkout(fs::path top) : top_(std::move(top)) {
    for (auto it = fs::recursive_directory_iterator(top_); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      const bool skipped = name == ".git" || name == "node_modules" || name == ".cache" ||
                           (it.depth() == 0 && is_build_folder(name));
      if (skipped) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      const std::string relative = fs::relative(it->path(), top_).generic_string();
      paths_.insert(relative);
      if (it.depth() == 0) top_entries_.insert(name);
    }
  }

  bool has(const std::string& path) const { return paths_.contains(path); }
  bool top_entry(const std::string& name) const { return top_entries_.contains(name); }
  bool has_ending(const std::string& end) const {
    return std::ranges::any_of(paths_, [&](const std::string& path) {
      return path == end || (path.ends_with(end) && path[path.size() - end.size() - 1] == '/');
    });
  }
  bool has_ending_under(const std::string& end, std::string_view folder) const {
    return std::ranges::any_of(paths_, [&](const std::string& path) {
      return path.starts_with(folder) && path.ends_with("/" + end);
    });
  }
  std::string read(const std::string& path) const {
    std::ifstream in(top_ / path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path top_;
  std::set<std::string> paths_;
  std::set<std::string> top_entries_;
};

std::vector<std::string> split(std::string_view text, char by) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t to = std::min(text.find(by, from), text.size());
    parts.emplace_back(text.substr(from, to - from));
    from = to + 1;
  }
  return parts;
}

// The word up to its first part that holds a placeholder.
std::string before_placeholders(std::string_view word) {
  std::string kept;
  for (const std::string& part : split(word, '/')) {
    const bool placeholder = part.find_first_of("<*{") != std::string::npos || part.find("…") != std::string::npos;
    if (placeholder) break;
    if (!kept.empty()) kept += '/';
    kept += part;
  }
  return kept;
}

// Lexically normal: "doc/../README.md" as "README.md".
std::string normal(const std::string& path) { return fs::path(path).lexically_normal().generic_string(); }

// Whether the build makes a program of this name.
bool built_program(const Checkout& checkout, const std::string& name) {
  if (name == "w5-mcp") return checkout.read("CMakeLists.txt").find("add_executable(w5-mcp ") != std::string::npos;
  if (name.ends_with("_tests")) return checkout.has("tests/" + name.substr(0, name.size() - 6));
  return checkout.has_ending_under(name + ".cpp", "bench/") || checkout.has_ending_under(name + ".cpp", "tests/fuzz/");
}

struct Findings {
  std::vector<std::string> missing;  // "<word> (line <n>)"
  int checked = 0;
};

// One word of a code span: checked when the rules above make it a path.
void check_word(const Checkout& checkout, std::string_view word, int line, Findings& findings) {
  if (word.empty() || std::string_view("~/$-\"'(").find(word.front()) != std::string_view::npos ||
      word.find("://") != std::string_view::npos)
    return;
  while (!word.empty() && std::string_view(",;:)").find(word.back()) != std::string_view::npos) word.remove_suffix(1);
  const std::string kept = before_placeholders(word);
  if (kept.empty()) return;
  const std::string first = split(kept, '/').front();
  const std::string trimmed = kept.ends_with('/') ? kept.substr(0, kept.size() - 1) : kept;
  bool found = false;
  if (is_build_folder(first)) {
    if (word.ends_with('/') || kept == first) return;
    found = built_program(checkout, split(kept, '/').back());
  } else if (checkout.top_entry(first)) {
    found = checkout.has(trimmed);
  } else if (kept.front() != '.' && (word.ends_with('/') ||
             std::ranges::any_of(kSourceExtensions, [&](std::string_view ext) { return kept.ends_with(ext); }))) {
    found = checkout.has_ending(trimmed);
  } else {
    return;
  }
  ++findings.checked;
  if (!found) findings.missing.push_back(std::string(word) + " (line " + std::to_string(line) + ")");
}

// Every path named in `text`, a note of the checkout in `folder` ("" for
// the top).
Findings check_note(const Checkout& checkout, std::string_view text, const std::string& folder) {
  Findings findings;
  bool fenced = false;
  int number = 0;
  for (const std::string& line : split(text, '\n')) {
    ++number;
    if (line.starts_with("```")) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    std::size_t at = 0;
    while (at < line.size()) {
      if (line[at] == '`') {
        // A span closes at a run of as many backticks as opened it.
        const std::size_t run = line.find_first_not_of('`', at) == std::string::npos
                                    ? line.size() - at
                                    : line.find_first_not_of('`', at) - at;
        const std::string fence(run, '`');
        const std::size_t close = line.find(fence, at + run);
        if (close == std::string::npos) break;
        for (const std::string& word : split(std::string_view(line).substr(at + run, close - at - run), ' '))
          check_word(checkout, word, number, findings);
        at = close + run;
      } else if (line.compare(at, 2, "](") == 0) {
        const std::size_t close = line.find(')', at);
        if (close == std::string::npos) break;
        std::string target = line.substr(at + 2, close - at - 2);
        target = target.substr(0, target.find('#'));
        if (!target.empty() && target.find("://") == std::string::npos && !target.starts_with("mailto:")) {
          ++findings.checked;
          if (!checkout.has(normal(folder.empty() ? target : folder + "/" + target)))
            findings.missing.push_back(target + " (line " + std::to_string(number) + ")");
        }
        at = close + 1;
      } else {
        ++at;
      }
    }
  }
  return findings;
}

const Checkout& checkout() {
  static const Checkout kCheckout(testing_support::source_dir());
  return kCheckout;
}

TEST(DocPaths, EveryPathNamedInTheNotesExists) {
  std::vector<std::string> notes{"README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(testing_support::source_dir()) / "doc"))
    if (entry.path().extension() == ".md") notes.push_back("doc/" + entry.path().filename().string());
  ASSERT_GE(notes.size(), 4u) << "README.md, doc/masking.md, doc/people.md, doc/development.md";
  for (const std::string& note : notes) {
    SCOPED_TRACE(note);
    const std::string folder = fs::path(note).parent_path().generic_string();
    const Findings findings = check_note(checkout(), checkout().read(note), folder);
    EXPECT_GT(findings.checked, 0) << "no path found: the words are not read";
    EXPECT_EQ(findings.missing, std::vector<std::string>{});
  }
}

TEST(DocPaths, WhatCountsAsAPath) {
  struct Case {
    std::string_view text;
    std::string folder;
    int checked;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"`src/privacy/mask_text.cpp` and `scripts/fuzz.sh`", "", 2, {}},
      {"moved: `src/privacy/secrets/table.h`", "", 1, {"src/privacy/secrets/table.h (line 1)"}},
      {"a folder: `src/mcp/tools/`, `tests/nowhere/`", "", 2, {"tests/nowhere/ (line 1)"}},
      // Named within their layer: the end of a path.
      {"`secrets/scan.cpp`, `families.h`, `mcp/rows/`", "doc", 3, {}},
      {"`secrets/scanner.cpp`", "doc", 1, {"secrets/scanner.cpp (line 1)"}},
      {"`keyword_table.h`", "doc", 1, {"keyword_table.h (line 1)"}},
      // Links count from the note's folder.
      {"[people](people.md), [top](../README.md), [web](https://example.com/x.md)", "doc", 2, {}},
      {"[people](people.md)", "", 1, {"people.md (line 1)"}},
      {"[gone](gone.md#part)", "doc", 1, {"gone.md (line 1)"}},
      // Placeholders: the part before them.
      {"`tests/fuzz/corpus/<target>/`, `tests/e2e/transcripts/*.txt`", "", 2, {}},
      {"`tests/corpus/<target>/`", "", 1, {"tests/corpus/<target>/ (line 1)"}},
      // Build outputs name programs the build makes.
      {"`build/w5-mcp --help`, `build/tests/e2e_tests`, `build/bench/cache_bench`", "", 3, {}},
      {"`build/bench/no_bench`, `build-asan/tests/nolayer_tests`", "", 2,
       {"build/bench/no_bench (line 1)", "build-asan/tests/nolayer_tests (line 1)"}},
      {"`build/bench/`, `build*/test-results/`, `build/`", "", 0, {}},
      // Not paths.
      {"`~/.claude.json`, `/etc/hosts.txt`, `\"$PWD/build/w5-mcp\"`, `--data`, `proposals.json`, `Person-4`", "", 0,
       {}},
      {"`http://`, `https://example.com/a/`, `.txt`, `.lock`", "", 0, {}},
      {"``⏸ Pending approval (run `claude` to approve)``", "", 0, {}},
      // Fenced blocks are commands, run elsewhere.
      {"```sh\nsrc/gone.h\n```\n`src/gone.h`", "", 1, {"src/gone.h (line 4)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Findings findings = check_note(checkout(), c.text, c.folder);
    EXPECT_EQ(findings.checked, c.checked);
    EXPECT_EQ(findings.missing, c.missing);
  }
}

}  // namespace
