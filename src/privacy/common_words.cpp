#include "privacy/common_words.h"

namespace mask {

namespace {

// One word a line, sorted by bytes, a line break first and last.
constexpr char kWords[] =
#include "privacy/common_words.inc"
    ;

constexpr std::string_view kList(kWords, sizeof(kWords) - 1);

// The word of the line that holds byte `at`.
std::string_view line_at(std::size_t at) {
  if (kList[at] == '\n') --at;
  const std::size_t start = kList.rfind('\n', at) + 1;
  const std::size_t end = kList.find('\n', at);
  return kList.substr(start, end - start);
}

}  // namespace

bool common_words_known() { return kList.size() > 1; }

bool is_common_word(std::string_view word) {
  if (word.empty() || word.find('\n') != std::string_view::npos || !common_words_known()) return false;
  // Bisection over bytes: each probe reads the line it falls in; the lines
  // before `low` are smaller than the word, those from `high` on larger.
  std::size_t low = 1;
  std::size_t high = kList.size() - 1;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::string_view line = line_at(middle);
    const std::size_t start = static_cast<std::size_t>(line.data() - kList.data());
    if (line == word) return true;
    if (line < word) {
      low = start + line.size() + 1;
    } else {
      high = start;
    }
  }
  return false;
}

}  // namespace mask
