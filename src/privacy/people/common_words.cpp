#include "privacy/people/common_words.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "privacy/people/letters.h"
#include "text/unicode.h"

namespace mask {

namespace {

#include "privacy/common_words.inc"

// One entry a line, a line break first and last.
constexpr std::string_view kStemList(kStems, sizeof(kStems) - 1);
constexpr std::string_view kSuffixList(kSuffixes, sizeof(kSuffixes) - 1);
constexpr std::string_view kPrefixList(kPrefixes, sizeof(kPrefixes) - 1);

// The separator between an entry and its flags tells the language.
constexpr char kPolish = '/';
constexpr char kEnglish = '|';

// The letters that read as `c` without their diacritics.
std::u32string_view unfolded(char32_t c) {
  switch (c) {
    case U'a': return U"aą";
    case U'c': return U"cć";
    case U'e': return U"eę";
    case U'l': return U"lł";
    case U'n': return U"nń";
    case U'o': return U"oó";
    case U's': return U"sś";
    case U'z': return U"zźż";
    default: return {};
  }
}

std::string folded_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars) unicode::append_utf8(out, strip_diacritic(c));
  return out;
}

// The text folded, compared by bytes with `key`, without a copy: the
// letters that fold are two bytes in UTF-8 and fold to one. The text ends
// early at the first ASCII byte that `ends` holds for.
template <class Ends>
int compare_folded_until(std::string_view text, std::string_view key, Ends&& ends) {
  std::size_t k = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      if (ends(text[at])) break;
      ++at;
      if (k == key.size()) return 1;
      const auto b = static_cast<unsigned char>(key[k++]);
      if (lead != b) return lead < b ? -1 : 1;
      continue;
    }
    const char32_t c = strip_diacritic(unicode::next(text, at));
    if (c < 0x80) {  // a Polish letter, folded
      if (k == key.size()) return 1;
      const auto b = static_cast<unsigned char>(key[k++]);
      if (c != b) return c < b ? -1 : 1;
      continue;
    }
    std::string one;
    unicode::append_utf8(one, c);
    for (const char byte : one) {
      if (k == key.size()) return 1;
      const auto a = static_cast<unsigned char>(byte);
      const auto b = static_cast<unsigned char>(key[k++]);
      if (a != b) return a < b ? -1 : 1;
    }
  }
  return k == key.size() ? 0 : -1;
}

// An entry's word ends at its flags or at its line's end.
bool ends_entry_word(char c) { return c == '/' || c == '|' || c == '\n'; }

// The start of the line of a list that holds byte `at`, a line break
// counted with the line it ends. Lines are short: a plain loop reads fewer
// bytes than a search call costs.
std::size_t line_start(std::string_view list, std::size_t at) {
  if (list[at] == '\n') --at;
  while (at > 0 && list[at - 1] != '\n') --at;
  return at;
}

// Calls `each` with every line of a list of entries, sorted by their words
// compared folded, whose word is `key`, until it returns true. Bisection
// over the bytes finds the first: every byte of a line stands for the line,
// so a step reads back to its line's start and then its word only as far
// as it differs from `key`. The rest follow it.
template <class Each>
bool each_line(std::string_view list, std::string_view key, Each&& each) {
  if (list.size() < 2) return false;
  std::size_t low = 1;
  std::size_t high = list.size() - 1;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (compare_folded_until(list.substr(line_start(list, middle)), key, ends_entry_word) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // `low` is the first byte of the first line not before `key`, or the
  // list's last line break when there is none.
  while (low + 1 < list.size()) {
    const std::size_t end = list.find('\n', low);
    const std::string_view line = list.substr(low, end - low);
    if (compare_folded_until(line, key, ends_entry_word) != 0) return false;
    if (each(line)) return true;
    low = end + 1;
  }
  return false;
}

// One line of the entries: the word, its language, its affix flags.
struct Entry {
  std::string_view word;
  char language = kPolish;
  std::string_view flags;
};

// Where the flags of an entry's line start: its first `/` or `|`, or its
// end. A plain loop: a bisection asks it of every line it lands on.
std::size_t flags_split(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] != kPolish && line[at] != kEnglish) ++at;
  return at;
}

Entry entry_of(std::string_view line) {
  const std::size_t split = flags_split(line);
  if (split == line.size()) return {line, kPolish, {}};
  return {line.substr(0, split), line[split], line.substr(split + 1)};
}

// The lines of the entries whose word, folded, is `key`. The forms of one
// word are asked one after another and read back to the same roots
// ("adka", "adki", "adką": "adk" and "ad"), so each thread keeps the lines of
// the roots it looked up last. The list stays valid until the thread's next
// look-up.
const std::vector<std::string_view>& entry_lines(std::string_view key) {
  constexpr std::size_t kRemembered = 4096;
  thread_local std::unordered_map<std::string, std::vector<std::string_view>> remembered;
  std::string text(key);
  if (const auto it = remembered.find(text); it != remembered.end()) return it->second;
  if (remembered.size() >= kRemembered) remembered.clear();
  std::vector<std::string_view>& lines = remembered[std::move(text)];
  each_line(kStemList, key, [&](std::string_view line) {
    lines.push_back(line);
    return false;
  });
  return lines;
}

template <class Each>
bool any_entry(std::string_view key, Each&& each) {
  for (const std::string_view line : entry_lines(key))
    if (each(entry_of(line))) return true;
  return false;
}

// One affix rule as its line holds it.
struct Affix {
  std::string_view strip;
  char language = kPolish;
  char flag = 0;
  bool cross = false;  // combines with an affix of the other kind
  std::string_view add;
  std::string_view condition;  // "." for any, else letters and sets: "[^i]e"
};

// "<added, folded>\t<strip>\t<language> <flag> <cross> <added> <condition>"
Affix affix_of(std::string_view line) {
  // The fields in turn, each up to its separator (or the line's end).
  std::size_t at = 0;
  auto field = [&](char separator) {
    const std::size_t start = std::min(at, line.size());
    std::size_t end = start;
    while (end < line.size() && line[end] != separator) ++end;
    at = end + 1;
    return line.substr(start, end - start);
  };
  Affix affix;
  (void)field('\t');
  affix.strip = field('\t');
  std::string_view fields[5];
  for (std::string_view& one : fields) one = field(' ');
  affix.language = fields[0] == "e" ? kEnglish : kPolish;
  affix.flag = fields[1].empty() ? 0 : fields[1][0];
  affix.cross = fields[2] == "Y";
  affix.add = fields[3];
  affix.condition = fields[4];
  return affix;
}

std::string_view affix_key(std::string_view line) { return line.substr(0, line.find('\t')); }

// One position of a rule's condition: a letter, a set of letters ("[ae]"),
// a set of the letters it excludes ("[^i]"), or any letter (".").
struct ConditionPosition {
  std::u32string letters;
  bool negated = false;
  bool any = false;
};

// A rule's condition, read once: "." holds for any root; one whose set
// never closes for none.
struct Condition {
  std::vector<ConditionPosition> positions;
  bool always = false;
  bool broken = false;
};

Condition condition_of(std::string_view text) {
  Condition out;
  if (text == ".") {
    out.always = true;
    return out;
  }
  for (std::size_t at = 0; at < text.size();) {
    ConditionPosition position;
    std::string_view letters;
    if (text[at] == '[') {
      const std::size_t close = text.find(']', at);
      if (close == std::string_view::npos) {
        out.broken = true;
        return out;
      }
      letters = text.substr(at + 1, close - at - 1);
      if (letters.starts_with('^')) {
        position.negated = true;
        letters.remove_prefix(1);
      }
      at = close + 1;
    } else {
      const std::size_t start = at;
      (void)unicode::next(text, at);
      letters = text.substr(start, at - start);
      position.any = letters == ".";
    }
    position.letters = unicode::to_chars(letters);
    out.positions.push_back(std::move(position));
  }
  return out;
}

// An affix rule with what a word is compared with read once: its added and
// stripped letters as characters and its condition.
struct AffixRule {
  Affix affix;
  std::u32string add;
  std::u32string strip;
  Condition condition;
};

AffixRule affix_rule(std::string_view line) {
  AffixRule rule{.affix = affix_of(line)};
  rule.add = unicode::to_chars(rule.affix.add);
  rule.strip = unicode::to_chars(rule.affix.strip);
  rule.condition = condition_of(rule.affix.condition);
  return rule;
}

// The suffix rules of one added text, folded, in the order of their list,
// read the first time a word ends in that text: a word meets a few hundred
// rules of a few endings, and most of the few thousand are never met.
// Shared by every thread.
class SuffixGroup {
 public:
  SuffixGroup(std::uint32_t first, std::uint32_t last) : first_(first), last_(last) {}
  SuffixGroup(const SuffixGroup&) = delete;
  SuffixGroup& operator=(const SuffixGroup&) = delete;

  void extend(std::uint32_t last) { last_ = last; }
  [[nodiscard]] const std::vector<AffixRule>& rules(std::span<const std::string_view> lines) const {
    std::call_once(once_, [&] {
      rules_.reserve(last_ - first_);
      for (std::uint32_t k = first_; k < last_; ++k) rules_.push_back(affix_rule(lines[k]));
    });
    return rules_;
  }

 private:
  std::uint32_t first_;
  std::uint32_t last_;
  mutable std::once_flag once_;
  mutable std::vector<AffixRule> rules_;
};

// The lines of the suffix rules, and where the rules of each added text,
// folded, stand among them.
struct SuffixRules {
  std::vector<std::string_view> lines;
  std::unordered_map<std::string, SuffixGroup> by_key;
};

const SuffixRules& suffix_rules() {
  // Left to the end of the process, which takes its memory back whole.
  static const SuffixRules& rules = *new SuffixRules([] {
    SuffixRules out;
    std::string_view last_key;
    SuffixGroup* group = nullptr;
    for (std::size_t at = 1; at < kSuffixList.size();) {
      std::size_t end = kSuffixList.find('\n', at);
      if (end == std::string_view::npos) end = kSuffixList.size();
      const std::string_view line = kSuffixList.substr(at, end - at);
      const auto place = static_cast<std::uint32_t>(out.lines.size());
      out.lines.push_back(line);
      // The list is sorted by the added text, folded: the rules of one
      // text stand together.
      const std::string_view key = affix_key(line);
      if (group != nullptr && key == last_key) {
        group->extend(place + 1);
      } else {
        group = &out.by_key.try_emplace(folded_utf8(unicode::to_chars(key)), place, place + 1).first->second;
        last_key = key;
      }
      at = end + 1;
    }
    return out;
  }());
  return rules;
}

// The prefix rules, parsed once, in the order of their list.
const std::vector<AffixRule>& prefix_rules() {
  static const std::vector<AffixRule> rules = [] {
    std::vector<AffixRule> out;
    for (std::size_t at = 1; at < kPrefixList.size();) {
      const std::size_t end = kPrefixList.find('\n', at);
      out.push_back(affix_rule(kPrefixList.substr(at, end - at)));
      at = end + 1;
    }
    return out;
  }();
  return rules;
}

// Calls `each` with every suffix rule whose added text, folded, is `key`,
// until it returns true.
template <class Each>
bool each_suffix(const std::string& key, Each&& each) {
  const SuffixRules& rules = suffix_rules();
  const auto found = rules.by_key.find(key);
  if (found == rules.by_key.end()) return false;
  for (const AffixRule& rule : found->second.rules(rules.lines))
    if (each(rule)) return true;
  return false;
}

// How a word is compared: as written, or folded, where a letter of the
// text stands for itself or any letter with a diacritic that reads so.
struct Reading {
  bool folded = false;
  char language = 0;  // kPolish or kEnglish to read by one dictionary only

  // The condition holds for the characters of `root` from `from` on.
  [[nodiscard]] bool condition_at(const Condition& condition, std::u32string_view root, std::size_t from) const {
    if (condition.always) return true;
    if (condition.broken) return false;
    std::size_t i = from;
    for (const ConditionPosition& position : condition.positions) {
      if (i >= root.size()) return false;
      const char32_t c = root[i++];
      if (position.any) continue;
      auto holds = [&](char32_t letter) {
        return (position.letters.find(letter) != std::u32string::npos) != position.negated;
      };
      const std::u32string_view others = folded ? unfolded(strip_diacritic(c)) : std::u32string_view();
      if (others.empty() ? !holds(c) : std::ranges::none_of(others, holds)) return false;
    }
    return true;
  }
  [[nodiscard]] bool condition_ends(const Condition& condition, std::u32string_view root) const {
    if (condition.always) return true;
    const std::size_t n = condition.positions.size();
    return root.size() >= n && condition_at(condition, root, root.size() - n);
  }

  [[nodiscard]] bool starts(std::u32string_view word, std::u32string_view part) const {
    if (part.size() > word.size()) return false;
    for (std::size_t i = 0; i < part.size(); ++i)
      if (!(word[i] == part[i] || (folded && strip_diacritic(word[i]) == strip_diacritic(part[i])))) return false;
    return true;
  }
  [[nodiscard]] bool ends(std::u32string_view word, std::u32string_view part) const {
    return part.size() <= word.size() && starts(word.substr(word.size() - part.size()), part);
  }

  // The entries that the root can be, as written or folded.
  template <class Each>
  bool entries(std::u32string_view root, Each&& each) const {
    if (root.empty()) return false;
    const std::string exact = folded ? std::string() : unicode::to_utf8(root);
    return any_entry(folded_utf8(root), [&](const Entry& e) {
      return (folded || e.word == exact) && (language == 0 || e.language == language) && each(e);
    });
  }

  // The word less one suffix is an entry that takes it; with `prefix`, an
  // entry that takes that prefix too.
  [[nodiscard]] bool with_suffix(std::u32string_view word, const AffixRule* prefix) const {
    std::u32string root;
    // No rule adds more than a dozen letters.
    constexpr std::size_t kLongestEnding = 12;
    std::vector<const Affix*> group;
    for (std::size_t length = 0; length < word.size() && length <= kLongestEnding; ++length) {
      const std::string key = folded_utf8(word.substr(word.size() - length));
      // The rules of one ending, grouped by what they strip: one root, one
      // look-up, made only when the condition of a rule holds for the root.
      std::string_view strip;
      bool started = false;
      auto try_group = [&] {
        if (group.empty()) return false;
        const bool found = entries(root, [&](const Entry& e) {
          return std::ranges::any_of(group, [&](const Affix* affix) {
            return e.language == affix->language && e.flags.find(affix->flag) != std::string_view::npos &&
                   (prefix == nullptr || e.flags.find(prefix->affix.flag) != std::string_view::npos);
          });
        });
        group.clear();
        return found;
      };
      const bool found = each_suffix(key, [&](const AffixRule& rule) {
        const Affix& affix = rule.affix;
        if (prefix != nullptr && (!affix.cross || affix.language != prefix->affix.language)) return false;
        if (!ends(word, rule.add)) return false;
        if (!started || affix.strip != strip) {
          if (try_group()) return true;
          started = true;
          strip = affix.strip;
          root.assign(word.substr(0, word.size() - length));
          root += rule.strip;
        }
        if (condition_ends(rule.condition, root) && (prefix == nullptr || condition_at(prefix->condition, root, 0)))
          group.push_back(&affix);
        return false;
      });
      if (found || try_group()) return true;
    }
    return false;
  }

  [[nodiscard]] bool analyses(std::u32string_view word) const {
    if (entries(word, [](const Entry&) { return true; }) || with_suffix(word, nullptr)) return true;
    for (const AffixRule& rule : prefix_rules()) {
      const Affix& affix = rule.affix;
      const std::size_t added = rule.add.size();
      if (added == 0 || added >= word.size() || !starts(word, rule.add)) continue;
      std::u32string root = rule.strip;
      root += word.substr(added);
      const bool found = entries(root, [&](const Entry& e) {
        return e.language == affix.language && e.flags.find(affix.flag) != std::string_view::npos &&
               condition_at(rule.condition, root, 0);
      });
      if (found || (affix.cross && with_suffix(root, &rule))) return true;
    }
    return false;
  }
};

}  // namespace

bool common_words_known() { return kStemList.size() > 1; }

bool is_common_word(std::string_view word) {
  if (word.empty() || word.find('\n') != std::string_view::npos || !common_words_known()) return false;
  return any_entry(folded_utf8(unicode::to_chars(word)), [&](const Entry& e) { return e.word == word; });
}

namespace {

// The analysis by the dictionaries of `language` (0 for both). The same few
// words come back in the texts of a call ("systemie" in every ticket), and
// the forms of names that the name tables ask about on a helper thread come
// back when the call's texts are masked: the recent answers are kept for
// every thread.
bool word_form_of(std::string_view word, char language) {
  if (word.empty() || word.find('\n') != std::string_view::npos || !common_words_known()) return false;
  constexpr std::size_t kRemembered = 4096;
  static std::mutex mutex;
  static std::unordered_map<std::string, bool> answers;
  std::string key(word);
  // A line break never stands in a word: the key of one language apart.
  if (language != 0) key += {'\n', language};
  {
    std::lock_guard lock(mutex);
    if (const auto it = answers.find(key); it != answers.end()) return it->second;
  }
  const std::u32string chars = unicode::to_chars(word);
  const bool plain = std::ranges::all_of(chars, [](char32_t c) { return strip_diacritic(c) == c; });
  const bool answer = Reading{plain, language}.analyses(chars);
  std::lock_guard lock(mutex);
  if (answers.size() >= kRemembered) answers.clear();
  answers.emplace(std::move(key), answer);
  return answer;
}

}  // namespace

bool is_word_form(std::string_view word) { return word_form_of(word, 0); }

bool is_word_form_in(std::string_view word, WordLanguage language) {
  return word_form_of(word, language == WordLanguage::Polish ? kPolish : kEnglish);
}

}  // namespace mask
