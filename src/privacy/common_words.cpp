/*
 * Recognises Polish and English words and their inflected forms against a built-in stem list and
 * affix table. Lookups fold Polish diacritics away, bisect the stem list, which is sorted by
 * folded word, and then walk the lines with an equal key. is_common_word needs an entry written
 * exactly so. is_word_form also tries stripping one suffix, one prefix, or a prefix and suffix
 * that combine, restoring the stripped text and checking the affix condition and the entry's
 * flags. A word without diacritics is compared folded, so its plain letters also match accented
 * ones.
 */
#include "privacy/common_words.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/unicode.h"

namespace mask {

namespace {

#include "privacy/common_words.inc"

// One entry a line, a line break first and last.
constexpr std::string_view kStemList(kStems, sizeof(kStems) - 1);
// As with the stem list, the size less one leaves out the array's terminating null.
constexpr std::string_view kAffixList(kAffixes, sizeof(kAffixes) - 1);

// The separator between an entry and its flags tells the language.
constexpr char kPolish = '/';
constexpr char kEnglish = '|';

// Only lowercase Polish letters are folded; every other code point passes through unchanged.
char32_t fold(char32_t c) {
  switch (c) {
    case U'ą': return U'a';
    case U'ć': return U'c';
    case U'ę': return U'e';
    case U'ł': return U'l';
    case U'ń': return U'n';
    case U'ó': return U'o';
    case U'ś': return U's';
    case U'ź': return U'z';
    case U'ż': return U'z';
    default: return c;
  }
}

// The letters that read as `c` without their diacritics, `c` first.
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

// Both overloads fold identically, so keys built from code points and from UTF-8 compare equal.
std::string folded_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars) unicode::append_utf8(out, fold(c));
  return out;
}

std::string folded_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) unicode::append_utf8(out, fold(unicode::next(text, at)));
  return out;
}

// One line of the entries: the word, its language, its affix flags.
struct Entry {
  std::string_view word;
  char language = kPolish;
  std::string_view flags;
};

Entry entry_of(std::string_view line) {
  // The first separator found decides the language and everything after it is flags; a line with
  // neither is a Polish entry without flags.
  const std::size_t split = line.find_first_of("/|");
  if (split == std::string_view::npos) return {line, kPolish, {}};
  return {line.substr(0, split), line[split], line.substr(split + 1)};
}

// The line that holds byte `at`.
std::string_view line_at(std::size_t at) {
  // A byte on a line break counts as the end of the line before it, so bisection never lands
  // between lines.
  if (kStemList[at] == '\n') --at;
  const std::size_t start = kStemList.rfind('\n', at) + 1;
  const std::size_t end = kStemList.find('\n', at);
  return kStemList.substr(start, end - start);
}

// Calls `each` with every entry whose word, folded, is `key`, until it
// returns true. The lines are sorted by that folded word: bisection finds
// the first, the rest follow it.
template <class Each>
bool any_entry(std::string_view key, Each&& each) {
  if (kStemList.size() < 2) return false;
  std::size_t low = 1;
  std::size_t high = kStemList.size() - 1;
  // low and high stay on line starts; low ends on the first line whose folded word is not below
  // key. With folded words a, b, b, c and key b, it stops on the first b.
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::string_view line = line_at(middle);
    const std::size_t start = static_cast<std::size_t>(line.data() - kStemList.data());
    if (folded_utf8(entry_of(line).word) < key) {
      low = start + line.size() + 1;
    } else {
      high = start;
    }
  }
  // Equal keys are adjacent, so the walk stops at the first differing word; after the last line,
  // low reaches the list's size.
  while (low < kStemList.size()) {
    const std::size_t end = kStemList.find('\n', low);
    const Entry entry = entry_of(kStemList.substr(low, end - low));
    if (folded_utf8(entry.word) != key) return false;
    if (each(entry)) return true;
    low = end + 1;
  }
  return false;
}

// One position of an affix's condition: any letter, or a set, or all but a set.
struct Condition {
  bool any = false;
  bool negated = false;
  std::u32string letters;

  // negated flips membership: [^ab] holds for c but not for a.
  [[nodiscard]] bool holds(char32_t c) const {
    return any || (letters.find(c) != std::u32string::npos) != negated;
  }
};

struct Affix {
  char language = kPolish;
  bool suffix = true;
  char flag = 0;
  bool cross = false;  // combines with an affix of the other kind
  std::u32string strip;
  std::u32string add;
  std::vector<Condition> condition;
};

std::vector<Condition> parse_condition(std::u32string_view text) {
  std::vector<Condition> out;
  // A lone dot is the empty condition, which every root meets.
  if (text == U".") return out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Condition one;
    if (text[i] == U'.') {
      one.any = true;
    } else if (text[i] == U'[') {
      const std::size_t close = text.find(U']', i);
      // An unclosed bracket ends the condition with the positions read so far.
      if (close == std::u32string_view::npos) return out;
      std::u32string_view inside = text.substr(i + 1, close - i - 1);
      if (inside.starts_with(U'^')) {
        one.negated = true;
        inside.remove_prefix(1);
      }
      one.letters = inside;
      // The loop's increment then steps past the closing bracket.
      i = close;
    } else {
      one.letters = text.substr(i, 1);
    }
    out.push_back(std::move(one));
  }
  return out;
}

// A field of 0 means no text to strip or add.
std::u32string_view no_zero(std::u32string_view text) { return text == U"0" ? std::u32string_view() : text; }

// The affix rules, suffixes by their ending folded, and the prefixes.
struct Affixes {
  // Keyed by the folded added text, so with_suffix can look up each ending of a word.
  std::unordered_map<std::u32string, std::vector<Affix>> suffixes;
  std::vector<Affix> prefixes;
  // The longest key, bounding how many endings with_suffix tries.
  std::size_t longest_suffix = 0;
};

const Affixes& affixes() {
  static const Affixes table = [] {
    Affixes out;
    std::size_t at = 0;
    while (at < kAffixList.size()) {
      std::size_t end = kAffixList.find('\n', at);
      if (end == std::string_view::npos) end = kAffixList.size();
      const std::u32string line = unicode::to_chars(kAffixList.substr(at, end - at));
      at = end + 1;
      // "<language> <kind> <flag> <cross> <strip> <add> <condition>"
      std::vector<std::u32string_view> fields;
      for (std::size_t from = 0; from < line.size();) {
        // With no blank left, npos is clamped to the line's end; two blanks in a row give an empty
        // field.
        const std::size_t blank = std::min(line.find(U' ', from), line.size());
        fields.push_back(std::u32string_view(line).substr(from, blank - from));
        from = blank + 1;
      }
      // Lines without exactly seven fields, or with a flag longer than one character, are skipped.
      if (fields.size() != 7 || fields[2].size() != 1) continue;
      Affix affix;
      // Any language other than e reads as Polish, any kind other than S as a prefix, and cross
      // holds only for Y.
      affix.language = fields[0] == U"e" ? kEnglish : kPolish;
      affix.suffix = fields[1] == U"S";
      affix.flag = static_cast<char>(fields[2][0]);
      affix.cross = fields[3] == U"Y";
      affix.strip = no_zero(fields[4]);
      affix.add = no_zero(fields[5]);
      affix.condition = parse_condition(fields[6]);
      if (affix.suffix) {
        std::u32string key = affix.add;
        for (char32_t& c : key) c = fold(c);
        out.longest_suffix = std::max(out.longest_suffix, key.size());
        out.suffixes[std::move(key)].push_back(std::move(affix));
      } else {
        out.prefixes.push_back(std::move(affix));
      }
    }
    return out;
  }();
  return table;
}

// How a word is compared: as written, or folded, where a letter of the
// text stands for itself or any letter with a diacritic that reads so.
struct Reading {
  bool folded = false;

  [[nodiscard]] bool same(char32_t written, char32_t rule) const {
    // Folded, ł in the word matches l in the rule and the other way round.
    return written == rule || (folded && fold(written) == fold(rule));
  }
  // Folded, a plain letter may stand for any letter that reads as it: o meets the condition [ó]
  // through its set oó.
  [[nodiscard]] bool holds(const Condition& condition, char32_t c) const {
    if (!folded) return condition.holds(c);
    const std::u32string_view letters = unfolded(fold(c));
    if (letters.empty()) return condition.holds(c);
    return std::ranges::any_of(letters, [&](char32_t x) { return condition.holds(x); });
  }
  [[nodiscard]] bool starts(std::u32string_view word, std::u32string_view part) const {
    return part.size() <= word.size() &&
           std::ranges::equal(word.substr(0, part.size()), part, [&](char32_t a, char32_t b) { return same(a, b); });
  }
  [[nodiscard]] bool ends(std::u32string_view word, std::u32string_view part) const {
    return part.size() <= word.size() && std::ranges::equal(word.substr(word.size() - part.size()), part,
                                                            [&](char32_t a, char32_t b) { return same(a, b); });
  }
  // The condition is matched against the last n letters of the root, in order.
  [[nodiscard]] bool condition_ends(const Affix& affix, std::u32string_view root) const {
    const std::size_t n = affix.condition.size();
    if (root.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (!holds(affix.condition[i], root[root.size() - n + i])) return false;
    return true;
  }
  [[nodiscard]] bool condition_starts(const Affix& affix, std::u32string_view root) const {
    if (root.size() < affix.condition.size()) return false;
    for (std::size_t i = 0; i < affix.condition.size(); ++i)
      if (!holds(affix.condition[i], root[i])) return false;
    return true;
  }

  // The root is an entry; with flags given, of their language and bearing them.
  [[nodiscard]] bool entry(std::u32string_view root, char language = 0, char flag = 0, char other = 0) const {
    if (root.empty()) return false;
    // Unfolded, the entry must equal the root as written; folded, any entry with the same key
    // counts.
    const std::string exact = folded ? std::string() : unicode::to_utf8(root);
    return any_entry(folded_utf8(root), [&](const Entry& e) {
      if (!folded && e.word != exact) return false;
      if (flag == 0) return true;
      return e.language == language && e.flags.find(flag) != std::string_view::npos &&
             (other == 0 || e.flags.find(other) != std::string_view::npos);
    });
  }

  // The word less one suffix is an entry that takes it; with `prefix`, the
  // entry takes that prefix too.
  [[nodiscard]] bool with_suffix(std::u32string_view word, const Affix* prefix) const {
    const Affixes& table = affixes();
    // Callers pass non-empty words; at least one letter always stays before the suffix, and length
    // 0 tries suffixes that add nothing.
    const std::size_t longest = std::min(table.longest_suffix, word.size() - 1);
    std::u32string key;
    for (std::size_t length = 0; length <= longest; ++length) {
      key.assign(word.substr(word.size() - length));
      for (char32_t& c : key) c = fold(c);
      const auto rules = table.suffixes.find(key);
      if (rules == table.suffixes.end()) continue;
      for (const Affix& affix : rules->second) {
        // With a prefix, only cross suffixes of the prefix's language may pair with it.
        if (prefix != nullptr && (!affix.cross || affix.language != prefix->language)) continue;
        // The key matched folded; ends rechecks the ending under this reading, exactly when
        // unfolded.
        if (!ends(word, affix.add)) continue;
        // A rule stripping 0 and adding ami turns kotami back into the root kot.
        std::u32string root(word.substr(0, word.size() - length));
        root += affix.strip;
        if (!condition_ends(affix, root)) continue;
        if (prefix != nullptr && !condition_starts(*prefix, root)) continue;
        // The entry must carry the suffix's flag and, in a pair, the prefix's flag too.
        if (entry(root, affix.language, affix.flag, prefix != nullptr ? prefix->flag : 0)) return true;
      }
    }
    return false;
  }

  [[nodiscard]] bool analyses(std::u32string_view word) const {
    if (entry(word) || with_suffix(word, nullptr)) return true;
    for (const Affix& affix : affixes().prefixes) {
      // A prefix that adds nothing, or would leave no letters, is skipped.
      if (affix.add.empty() || !starts(word, affix.add) || word.size() == affix.add.size()) continue;
      std::u32string root = affix.strip;
      root += word.substr(affix.add.size());
      if (condition_starts(affix, root) && entry(root, affix.language, affix.flag)) return true;
      // A cross prefix may also pair with a suffix: the rest is tried for one, with the prefix's
      // flag also required.
      if (affix.cross && with_suffix(root, &affix)) return true;
    }
    return false;
  }
};

}  // namespace

// A list of one byte or none holds no entries, and every query then answers false.
bool common_words_known() { return kStemList.size() > 1; }

bool is_common_word(std::string_view word) {
  if (word.empty() || word.find('\n') != std::string_view::npos || !common_words_known()) return false;
  return any_entry(folded_utf8(word), [&](const Entry& e) { return e.word == word; });
}

bool is_word_form(std::string_view word) {
  if (word.empty() || word.find('\n') != std::string_view::npos || !common_words_known()) return false;
  const std::u32string chars = unicode::to_chars(word);
  // Only a word without Polish diacritics is read folded; a word with them must match letters
  // exactly.
  const bool plain = std::ranges::all_of(chars, [](char32_t c) { return fold(c) == c; });
  return Reading{plain}.analyses(chars);
}

}  // namespace mask
