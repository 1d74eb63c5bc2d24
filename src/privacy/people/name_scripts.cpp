#include "privacy/people/name_scripts.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "privacy/people/icu_transforms.h"
#include "privacy/people/letters.h"
#include "privacy/people/name_forms.h"
#include "text/unicode.h"

namespace mask {

namespace {

// The rule sets of name_scripts.txt, as the build wrote them.
constexpr std::string_view kRuleFile =
#include "privacy/name_scripts.inc"
    ;

// The section of the rule file that follows the line "@name".
std::string_view rule_section(std::string_view name) {
  const std::string header = "\n@" + std::string(name) + "\n";
  const std::size_t at = kRuleFile.find(header);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + header.size();
  const std::size_t to = kRuleFile.find("\n@", from);
  return kRuleFile.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

// A transform of ICU's or of the rule file; none where ICU lacks it.
std::unique_ptr<icu::Transliterator> make_transform(std::string_view id, std::string_view rules) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> out;
  if (rules.empty()) {
    // From ICU's rules where they are read here: asked by name, ICU builds
    // its registry of every transform first.
    if (auto made = icu_transform(id)) return made;
    out.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(std::string(id)), UTRANS_FORWARD,
                                                  status));
  } else {
    UParseError parse{};
    out.reset(icu::Transliterator::createFromRules(icu::UnicodeString::fromUTF8(std::string(id)),
                                                   icu::UnicodeString::fromUTF8(std::string(rules)), UTRANS_FORWARD,
                                                   parse, status));
  }
  if (U_FAILURE(status)) return nullptr;
  return out;
}

enum class Transform : std::uint8_t {
  LatinCyrillic,
  CyrillicSoftSigns,
  RussianLetters,
  UkrainianPolish,
  RussianPolish,
  UkrainianLatin,
  RussianLatin
};

// The transforms, made on first use, and the spellings made so far: names
// repeat from call to call, and a transform is dear to make.
struct Scripts {
  std::mutex lock;
  std::unordered_map<int, std::unique_ptr<icu::Transliterator>> transforms;
  std::unordered_map<std::string, std::vector<std::string>> made;

  const icu::Transliterator* transform(Transform which) {
    auto [it, fresh] = transforms.try_emplace(static_cast<int>(which));
    if (fresh) {
      switch (which) {
        case Transform::LatinCyrillic: it->second = make_transform("w5-latin-cyrillic", rule_section("latin-cyrillic")); break;
        case Transform::CyrillicSoftSigns:
          it->second = make_transform("w5-cyrillic-soft-signs", rule_section("cyrillic-soft-signs"));
          break;
        case Transform::RussianLetters:
          it->second = make_transform("w5-russian-letters", rule_section("russian-letters"));
          break;
        case Transform::UkrainianPolish:
          it->second = make_transform("w5-ukrainian-polish", rule_section("ukrainian-polish"));
          break;
        case Transform::RussianPolish: it->second = make_transform("w5-russian-polish", rule_section("russian-polish")); break;
        case Transform::UkrainianLatin: it->second = make_transform("Ukrainian-Latin/BGN", {}); break;
        case Transform::RussianLatin: it->second = make_transform("Russian-Latin/BGN", {}); break;
      }
    }
    return it->second.get();
  }
};

Scripts& scripts() {
  static Scripts instance;
  return instance;
}

bool is_cyrillic(char32_t c) { return c >= 0x400 && c <= 0x4FF; }
bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'\u2019' || c == U'\u02BC'; }

// One word in lower case through the transform, without the marks of the
// soft sign BGN writes ("Olʹha"), in the letter case of the word as written:
// capitalised, or in capitals where it was.
std::string transform_word(const icu::Transliterator& transform, std::u32string_view word) {
  const std::string written = unicode::to_utf8(word);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(unicode::to_lower(written));
  transform.transliterate(text);
  std::string lower;
  text.toUTF8String(lower);
  std::u32string chars = unicode::to_chars(lower);
  std::erase_if(chars, [](char32_t c) { return c == 0x2B9 || c == 0x2BA || is_apostrophe(c); });
  const bool capitals = word.size() > 1 && std::ranges::all_of(word, [](char32_t c) { return !starts_lower(c); });
  for (std::size_t k = 0; k < chars.size(); ++k)
    if (capitals || (k == 0 && starts_upper(word.front()))) chars[k] = unicode::upper_char(chars[k]);
  return unicode::to_utf8(chars);
}

// The text with each of its words through the transform; with `plain_only`
// a word of other than ASCII letters stays as written ("Łukasz" beside
// "Bondarenko"). Whatever is no letter stays.
std::string transform_words(const icu::Transliterator& transform, std::u32string_view text, bool plain_only) {
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    if (!is_name_letter(text[k])) {
      unicode::append_utf8(out, text[k++]);
      continue;
    }
    std::size_t end = k;
    while (end < text.size() &&
           (is_name_letter(text[end]) ||
            (is_apostrophe(text[end]) && end + 1 < text.size() && is_name_letter(text[end + 1]))))
      ++end;
    const std::u32string_view word = text.substr(k, end - k);
    if (plain_only && std::ranges::any_of(word, [](char32_t c) { return c >= 0x80; })) out += unicode::to_utf8(word);
    else out += transform_word(transform, word);
    k = end;
  }
  return out;
}

// Letters of one alphabet alone: Ukrainian ones that Russian lacks, and the
// other way round; a name with neither may be either.
bool has_any(std::u32string_view text, std::u32string_view letters) {
  return std::ranges::any_of(text, [&](char32_t c) { return letters.find(unicode::lower_char(c)) != std::u32string_view::npos; });
}

std::vector<std::string> make_spellings(Scripts& s, std::u32string_view text, bool cyrillic) {
  std::vector<std::string> out;
  auto add = [&](std::string spelling) {
    if (spelling.empty() || unicode::to_chars(spelling) == text) return;
    if (std::ranges::find(out, spelling) == out.end()) out.push_back(std::move(spelling));
  };
  auto through = [&](Transform which, std::u32string_view from, bool plain_only) -> std::optional<std::string> {
    const icu::Transliterator* transform = s.transform(which);
    if (transform == nullptr) return std::nullopt;
    return transform_words(*transform, from, plain_only);
  };
  auto from_cyrillic = [&](std::u32string_view cyr) {
    const bool ukrainian = has_any(cyr, U"іїєґ");
    const bool russian = has_any(cyr, U"ыэёъ");
    if (!russian) {
      if (auto latin = through(Transform::UkrainianLatin, cyr, false)) add(*latin);
      if (auto polish = through(Transform::UkrainianPolish, cyr, false)) add(*polish);
    }
    if (!ukrainian) {
      if (auto latin = through(Transform::RussianLatin, cyr, false)) add(*latin);
      if (auto polish = through(Transform::RussianPolish, cyr, false)) add(*polish);
    }
  };
  if (cyrillic) {
    from_cyrillic(text);
    return out;
  }
  const std::optional<std::string> cyr = through(Transform::LatinCyrillic, text, true);
  if (!cyr) return out;
  add(*cyr);
  from_cyrillic(unicode::to_chars(*cyr));
  // With the soft signs the passport dropped: "Ольга", and from it the
  // Polish "Wasyl", "Kowalczuk".
  std::u32string spelling = unicode::to_chars(*cyr);
  if (const std::optional<std::string> soft = through(Transform::CyrillicSoftSigns, spelling, false);
      soft && unicode::to_chars(*soft) != spelling) {
    add(*soft);
    spelling = unicode::to_chars(*soft);
    from_cyrillic(spelling);
  }
  // And in Russian letters, for a name a Russian passport spelt ("Ilia":
  // "Илья", "Nikolay": "Николай").
  if (const std::optional<std::string> russian = through(Transform::RussianLetters, spelling, false);
      russian && unicode::to_chars(*russian) != spelling) {
    add(*russian);
    from_cyrillic(unicode::to_chars(*russian));
  }
  return out;
}

constexpr bool vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

// What a pair of lower-case ASCII letters tells of a word: written by
// passport transliteration alone ("kh", "zh", "ii", "ya", "h" beside a
// consonant it makes no pair with: "Bohdan", "Olha", "Serhii"), or by Polish
// alone ("cz", "sz", "rz", and "w", "q", "x" with any letter).
enum Pair : std::uint8_t { kNeitherSpelling = 0, kEasternSpelling = 1, kPolishSpelling = 2 };
struct Pairs {
  std::array<std::uint8_t, 26 * 26> pair{};
};
constexpr Pairs kPairs = [] {
  Pairs out;
  auto at = [](char a, char b) { return (a - 'a') * 26 + (b - 'a'); };
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) {
      std::uint8_t& p = out.pair[at(a, b)];
      if (a == 'w' || a == 'q' || a == 'x' || b == 'w' || b == 'q' || b == 'x') p = kPolishSpelling;
      else if (b == 'z' && (a == 'c' || a == 's' || a == 'r')) p = kPolishSpelling;
      else if (b == 'h' && (a == 'k' || a == 'z')) p = kEasternSpelling;
      else if (a == 'i' && (b == 'i' || b == 'u' || b == 'y')) p = kEasternSpelling;
      else if (a == 'y' && vowel(b)) p = kEasternSpelling;
      else if (b == 'h' && !vowel(a) && a != 'c' && a != 's' && a != 't' && a != 'p' && a != 'g' && a != 'h')
        p = kEasternSpelling;
      else if (a == 'h' && !vowel(b) && b != 'h') p = kEasternSpelling;
    }
  return out;
}();

// A byte as `reads_transliterated` reads it: an ASCII letter (0 to 25, in
// either case), a byte of a letter beyond ASCII, or none.
constexpr unsigned kLetterBeyondAscii = 26;
constexpr unsigned kNoLetter = 27;
constexpr std::array<std::uint8_t, 256> kLetterOfByte = [] {
  std::array<std::uint8_t, 256> out{};
  for (unsigned b = 0; b < 256; ++b)
    out[b] = b >= 'a' && b <= 'z'   ? static_cast<std::uint8_t>(b - 'a')
             : b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b - 'A')
             : b >= 0x80            ? kLetterBeyondAscii
                                    : kNoLetter;
  return out;
}();

// "y" between consonants, in a word of ASCII letters ("Volodymyr").
bool y_between_consonants(std::string_view word) {
  auto consonant = [](char c) { return !vowel(static_cast<char>(c | 0x20)); };
  for (std::size_t i = 1; i + 1 < word.size(); ++i)
    if ((word[i] | 0x20) == 'y' && consonant(word[i - 1]) && consonant(word[i + 1])) return true;
  return false;
}

// The last four letters of a word, a byte each, the last lowest.
constexpr std::uint32_t tail(std::string_view letters) {
  std::uint32_t out = 0;
  for (const char c : letters) out = (out << 8) | static_cast<unsigned char>(c);
  return out;
}

// Endings of the east, of a word of ASCII letters: -enko, -uk, -yk, -ych,
// -ov(a), -ev(a).
bool eastern_ending(std::string_view word) {
  std::uint32_t last = 0;
  for (std::size_t i = word.size() > 4 ? word.size() - 4 : 0; i < word.size(); ++i)
    last = (last << 8) | (static_cast<unsigned char>(word[i]) | 0x20U);
  const std::uint32_t two = last & 0xFFFF;
  const std::uint32_t three = last & 0xFFFFFF;
  return last == tail("enko") || two == tail("uk") || two == tail("yk") || three == tail("ych") ||
         two == tail("ov") || three == tail("ova") || two == tail("ev") || three == tail("eva");
}

}  // namespace

// One pass over the bytes, without a copy: a word's pairs by the table, and
// at its end, which most words reach without a pair of either spelling, its
// last letters for the endings and its "v" and "y" for "Volodymyr". Asked of
// every name of the cache, so a byte costs a look-up or two.
bool reads_transliterated(std::string_view name) {
  std::size_t start = 0;  // the word's first byte
  unsigned previous = kNoLetter;
  std::uint8_t pairs = 0;  // `Pair` bits of the word's pairs
  bool plain = true;
  bool v = false;
  for (std::size_t k = 0; k <= name.size(); ++k) {
    const unsigned letter = k < name.size() ? kLetterOfByte[static_cast<unsigned char>(name[k])] : kNoLetter;
    if (letter < 26) {
      if (previous < 26) pairs |= kPairs.pair[previous * 26 + letter];
      v |= letter == 'v' - 'a';
      previous = letter;
      continue;
    }
    if (letter == kLetterBeyondAscii) {
      plain = false;
      continue;
    }
    const std::string_view word = name.substr(start, k - start);
    // "Henryk" and "Patryk" end as "Melnyk" does: a Polish given name is
    // read by its pairs alone.
    if (plain && (pairs & kPolishSpelling) == 0 && word.size() >= 3 &&
        ((pairs & kEasternSpelling) != 0 || (eastern_ending(word) && !is_polish_given_name(word)) ||
         (v && y_between_consonants(word))))
      return true;
    start = k + 1;
    previous = kNoLetter;
    pairs = 0;
    plain = true;
    v = false;
  }
  return false;
}

std::vector<std::string> script_spellings(std::string_view text, bool transliterated) {
  // Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3.
  const bool cyrillic = std::ranges::any_of(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xD0 && b <= 0xD3;
  });
  if (!cyrillic && !transliterated) return {};
  const std::u32string chars = unicode::to_chars(text);
  if (cyrillic && std::ranges::none_of(chars, is_cyrillic)) return {};
  Scripts& s = scripts();
  const std::scoped_lock guard(s.lock);
  const auto [it, fresh] = s.made.try_emplace(std::string(text));
  if (fresh) it->second = make_spellings(s, chars, cyrillic);
  return it->second;
}

}  // namespace mask
