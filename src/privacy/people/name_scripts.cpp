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
  RussianLatin,
  BelarusianLatin,
  UkrainianPassport,
  RussianPassport,
  BelarusianLetters
};

// The transforms, made on first use, and the spellings made so far: names
// repeat from call to call, and a transform is dear to make.
struct Scripts {
  std::mutex lock;
  std::unordered_map<int, std::unique_ptr<icu::Transliterator>> transforms;
  std::unordered_map<std::string, std::vector<std::string>> made;
  // Each word through each transform, keyed by the transform's number and
  // the word: a whole name is made of the words of its pieces.
  std::unordered_map<std::u32string, std::string> words;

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
        case Transform::BelarusianLatin: it->second = make_transform("Belarusian-Latin/BGN", {}); break;
        case Transform::UkrainianPassport:
          it->second = make_transform("w5-ukrainian-passport", rule_section("ukrainian-passport"));
          break;
        case Transform::RussianPassport:
          it->second = make_transform("w5-russian-passport", rule_section("russian-passport"));
          break;
        case Transform::BelarusianLetters:
          it->second = make_transform("w5-belarusian-letters", rule_section("belarusian-letters"));
          break;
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

// A word passport Latin reads back to Cyrillic: see below.
bool crossable_word(std::u32string_view word);
// Whether a word of the text has a pair of letters only passports write.
bool passport_marked(std::u32string_view text);

// One word in lower case through the transform, without the marks of the
// soft sign BGN writes ("Olʹha") and its dot between letters read apart
// ("Andr·ey"), in the letter case of the word as written:
// capitalised, or in capitals where it was.
std::string transform_word(const icu::Transliterator& transform, std::u32string_view word) {
  const std::string written = unicode::to_utf8(word);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(unicode::to_lower(written));
  transform.transliterate(text);
  std::string lower;
  text.toUTF8String(lower);
  std::u32string chars = unicode::to_chars(lower);
  std::erase_if(chars, [](char32_t c) { return c == 0x2B9 || c == 0x2BA || c == 0xB7 || is_apostrophe(c); });
  const bool capitals = word.size() > 1 && std::ranges::all_of(word, [](char32_t c) { return !starts_lower(c); });
  for (std::size_t k = 0; k < chars.size(); ++k)
    if (capitals || (k == 0 && starts_upper(word.front()))) chars[k] = unicode::upper_char(chars[k]);
  return unicode::to_utf8(chars);
}

// The text with each of its words through the transform; with `plain_only`
// a word of other than ASCII letters stays as written ("Łukasz" beside
// "Bondarenko"). Whatever is no letter stays.
std::string transform_words(const icu::Transliterator& transform, std::u32string_view text, bool plain_only,
                            std::unordered_map<std::u32string, std::string>& memo, char32_t which) {
  // One word, through the transform once.
  auto through = [&](std::u32string_view word) -> const std::string& {
    std::u32string key(1, which);
    key += word;
    const auto [it, fresh] = memo.try_emplace(std::move(key));
    if (fresh) it->second = transform_word(transform, word);
    return it->second;
  };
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
    if (plain_only && !crossable_word(word)) {
      out += unicode::to_utf8(word);
    } else if (plain_only && word.size() > 2 && (word[0] | 0x20) == U'i' &&
               ((word[1] | 0x20) == U'u' || (word[1] | 0x20) == U'a' || (word[1] | 0x20) == U'e')) {
      // Older passports begin "Юлія" as "Iuliia": the rules read "Yuliia".
      std::u32string y(word);
      y[0] = y[0] == U'I' ? U'Y' : U'y';
      out += through(y);
    } else {
      out += through(word);
    }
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
    return transform_words(*transform, from, plain_only, s.words, static_cast<char32_t>(which));
  };
  // The Latin spellings of a name, BGN's and the passports' where
  // `passport`, and its Polish ones. One stored in Latin letters that only
  // a passport writes is in one passport's spelling, and its colleagues
  // write the others ("Oleksiy", "Serhiy", "Anastasiya" for "Oleksii",
  // "Serhii", "Anastasiia"); one without them ("Mazur", "Jakub") has no
  // other passport's spelling a colleague writes.
  auto from_cyrillic = [&](std::u32string_view cyr, bool passport) {
    const bool belarusian = has_any(cyr, U"ў") || (has_any(cyr, U"і") && has_any(cyr, U"ыэё"));
    const bool ukrainian = !belarusian && has_any(cyr, U"іїєґ");
    const bool russian = !belarusian && has_any(cyr, U"ыэёъ");
    // A Belarusian name has no letter of its own in most words ("Сяргей"):
    // where Russian may be read, the passport's "h" for "г" is read too.
    auto passport_of_belarus = [&] {
      if (!passport) return;
      if (auto written = through(Transform::RussianPassport, cyr, false)) {
        const std::u32string latin = unicode::to_chars(*written);
        if (auto h = through(Transform::BelarusianLetters, latin, false)) add(*h);
      }
    };
    if (belarusian) {
      // Belarusian letters: ICU's Latin, the passport's, and the Polish
      // spelling by the Ukrainian rules, which read "ў", "ы" and "э" too.
      if (passport)
        if (auto latin = through(Transform::BelarusianLatin, cyr, false)) add(*latin);
      passport_of_belarus();
      if (auto polish = through(Transform::UkrainianPolish, cyr, false)) add(*polish);
      return;
    }
    if (!russian && passport) {
      if (auto latin = through(Transform::UkrainianLatin, cyr, false)) add(*latin);
      if (auto latin = through(Transform::UkrainianPassport, cyr, false)) add(*latin);
    }
    if (!russian) {
      if (auto polish = through(Transform::UkrainianPolish, cyr, false)) add(*polish);
    }
    if (!ukrainian && passport) {
      if (auto latin = through(Transform::RussianLatin, cyr, false)) add(*latin);
      if (auto latin = through(Transform::RussianPassport, cyr, false)) add(*latin);
      passport_of_belarus();
    }
    if (!ukrainian) {
      if (auto polish = through(Transform::RussianPolish, cyr, false)) add(*polish);
    }
  };
  if (cyrillic) {
    from_cyrillic(text, true);
    return out;
  }
  const bool passport = passport_marked(text);
  const std::optional<std::string> cyr = through(Transform::LatinCyrillic, text, true);
  if (!cyr) return out;
  add(*cyr);
  from_cyrillic(unicode::to_chars(*cyr), passport);
  // With the soft signs the passport dropped: "Ольга", and from it the
  // Polish "Wasyl", "Kowalczuk".
  std::u32string spelling = unicode::to_chars(*cyr);
  if (const std::optional<std::string> soft = through(Transform::CyrillicSoftSigns, spelling, false);
      soft && unicode::to_chars(*soft) != spelling) {
    add(*soft);
    spelling = unicode::to_chars(*soft);
    from_cyrillic(spelling, passport);
  }
  // And in Russian letters, for a name a Russian passport spelt ("Ilia":
  // "Илья", "Nikolay": "Николай").
  if (const std::optional<std::string> russian = through(Transform::RussianLetters, spelling, false);
      russian && unicode::to_chars(*russian) != spelling) {
    add(*russian);
    from_cyrillic(unicode::to_chars(*russian), passport);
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

// A word of ASCII letters that no Polish spelling marks: passport Latin
// reads it back to Cyrillic. One of other letters, or with "cz", "sz",
// "rz", "w", "q" or "x", is written the Polish way or another language's,
// and is not crossed.
bool crossable_word(std::u32string_view word) {
  unsigned previous = kNoLetter;
  for (const char32_t c : word) {
    if (c >= 0x80) return false;
    const unsigned letter = kLetterOfByte[c];
    if (letter >= 26) return false;
    if (previous < 26 && (kPairs.pair[previous * 26 + letter] & kPolishSpelling) != 0) return false;
    previous = letter;
  }
  return !word.empty();
}

// A word read back to Cyrillic, by its pairs: none of Polish spelling
// ("Dariusz" has "iu" and "sz"), and one of the passports'.
bool passport_marked(std::u32string_view text) {
  unsigned previous = kNoLetter;
  std::uint8_t pairs = 0;  // `Pair` bits of the word's pairs
  bool plain = true;       // of ASCII letters alone
  for (std::size_t k = 0; k <= text.size(); ++k) {
    const char32_t c = k < text.size() ? text[k] : U' ';
    if (is_name_letter(c)) {
      const unsigned letter = c < 0x80 ? kLetterOfByte[c] : kLetterBeyondAscii;
      if (letter >= 26) plain = false;
      else if (previous < 26) pairs |= kPairs.pair[previous * 26 + letter];
      previous = letter;
      continue;
    }
    if (plain && pairs == kEasternSpelling) return true;
    previous = kNoLetter;
    pairs = 0;
    plain = true;
  }
  return false;
}

}  // namespace

// One pass over the bytes, without a copy: a word's pairs by the table. A
// Polish given name ("Henryk", "Patryk", "Anna") does not count unless a pair
// of the passport's spelling marks it. Asked of every name of the cache, so a
// byte costs a look-up or two.
bool reads_transliterated(std::string_view name) {
  std::size_t start = 0;  // the word's first byte
  unsigned previous = kNoLetter;
  std::uint8_t pairs = 0;  // `Pair` bits of the word's pairs
  bool plain = true;
  for (std::size_t k = 0; k <= name.size(); ++k) {
    const unsigned letter = k < name.size() ? kLetterOfByte[static_cast<unsigned char>(name[k])] : kNoLetter;
    if (letter < 26) {
      if (previous < 26) pairs |= kPairs.pair[previous * 26 + letter];
      previous = letter;
      continue;
    }
    if (letter == kLetterBeyondAscii) {
      // Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3.
      const auto b = static_cast<unsigned char>(name[k]);
      if (b >= 0xD0 && b <= 0xD3) return true;
      plain = false;
      continue;
    }
    const std::string_view word = name.substr(start, k - start);
    if (plain && (pairs & kPolishSpelling) == 0 && word.size() >= 3 &&
        ((pairs & kEasternSpelling) != 0 || !is_polish_given_name(word)))
      return true;
    start = k + 1;
    previous = kNoLetter;
    pairs = 0;
    plain = true;
  }
  return false;
}

const std::vector<std::string>& script_spellings(std::string_view text, bool transliterated) {
  static const std::vector<std::string> kNone;
  // Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3.
  const bool cyrillic = std::ranges::any_of(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xD0 && b <= 0xD3;
  });
  if (!cyrillic && !transliterated) return kNone;
  Scripts& s = scripts();
  const std::scoped_lock guard(s.lock);
  // A spelling once made is never changed, and the map's entries stay
  // where they are: it is read without the lock.
  const auto [it, fresh] = s.made.try_emplace(std::string(text));
  if (fresh) {
    const std::u32string chars = unicode::to_chars(text);
    if (!cyrillic || std::ranges::any_of(chars, is_cyrillic)) it->second = make_spellings(s, chars, cyrillic);
  }
  return it->second;
}

}  // namespace mask

namespace mask {

namespace {

// The sounds `script_head` reads, a small number each; 0 is none.
enum Sound : std::uint8_t {
  kA = 1, kE, kI, kO, kU, kB, kV, kH, kD, kZ, kK, kL, kM, kN, kP, kR, kS, kT, kC, kF,
  kSh, kCh,  // read only where told apart (see `read_sounds`)
};

struct Sounds {
  std::array<std::uint8_t, kMostNameSounds + 1> sound{};
  std::size_t count = 0;
  bool ch = false;  // a Latin "ch" was read
};

constexpr bool latin_vowel(char32_t c) {
  return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u' || c == U'y';
}
constexpr bool cyrillic_vowel(char32_t c) {
  return std::u32string_view(U"аеєиіїоуюяэёы").find(c) != std::u32string_view::npos;
}

// The letter lower-cased, a Latin one without its diacritic ("ł" "l";
// BGN's "ë" is Cyrillic "ё", kept); 0 after the word.
char32_t sound_letter(std::span<const char32_t> chars, std::size_t at) {
  if (at >= chars.size()) return 0;
  if (const char32_t c = chars[at]; c < 0x80) {
    const char32_t lower = c | 0x20;
    return lower >= U'a' && lower <= U'z' ? lower : 0;
  }
  const char32_t lower = unicode::lower_char(chars[at]);
  if (is_cyrillic(lower) || lower == U'ë') return lower;
  if (!is_name_letter(lower)) return 0;
  return strip_diacritic(lower);
}

// The first sounds of the word at `from`: letters that every spelling
// writes alike are one sound ("sh", "sz", "ш", "щ"; "v", "w", "в"; "h",
// "g", "kh", "х", "г"), and the letters one spelling adds for a "й" or a
// soft vowel are none ("Yulia", "Юлія", "Julia": "ula"). `ch_as_h` reads a
// Latin "ch" as "х", as Polish writes it, rather than "ч". With `hushing`,
// "ш" and "ч" are sounds of their own, as every spelling keeps them apart
// from "с" and "ц" ("sh", "sz" from "s"; "ch", "cz" from "ts", "c"):
// "Tomasz" is no spelling of "Tomas". "ж" stays "з": a text or a store
// without Polish letters writes "ż" as "z" ("Elzbieta"). Without
// `hushing` they read as the hissing ones, enough for the first sounds that
// only choose which names' spellings to make.
Sounds read_sounds(std::span<const char32_t> chars, std::size_t from, bool ch_as_h, std::size_t most = 5,
                   bool hushing = false) {
  Sounds out;
  const auto hushed = [hushing](Sound hush, Sound hiss) { return hushing ? hush : hiss; };
  most = std::min(most, out.sound.size());
  auto put = [&](std::uint8_t sound) {
    if (out.count < most) out.sound[out.count++] = sound;
  };
  char32_t before = 0;
  for (std::size_t k = from; out.count < most;) {
    const char32_t c = sound_letter(chars, k);
    if (c == 0) {
      // An apostrophe inside the word is no sound; anything else ends it.
      if (k < chars.size() && k > from && is_apostrophe(chars[k]) && sound_letter(chars, k + 1) != 0) {
        ++k;
        continue;
      }
      break;
    }
    const char32_t next = sound_letter(chars, k + 1);
    std::size_t used = 1;
    if (is_cyrillic(c) || c == U'ë') {
      switch (c) {
        case U'а': case U'я': put(kA); break;
        case U'е': case U'є': case U'э': put(kE); break;
        case U'о': case U'ё': case U'ë': put(kO); break;
        case U'у': case U'ю': case U'ў': put(kU); break;
        case U'и': case U'і': case U'ы': case U'ї':
          if (!cyrillic_vowel(next)) put(kI);
          break;
        case U'б': put(kB); break;
        case U'в': put(kV); break;
        case U'г': case U'ґ': case U'х': put(kH); break;
        case U'д': put(kD); break;
        case U'ж': case U'з': put(kZ); break;
        case U'к': put(kK); break;
        case U'л': put(kL); break;
        case U'м': put(kM); break;
        case U'н': put(kN); break;
        case U'п': put(kP); break;
        case U'р': put(kR); break;
        case U'с': put(kS); break;
        case U'ш': case U'щ': put(hushed(kSh, kS)); break;
        case U'т': put(kT); break;
        case U'ц': put(kC); break;
        case U'ч': put(hushed(kCh, kC)); break;
        case U'ф': put(kF); break;
        case U'й': case U'ь': case U'ъ': break;
        default: return Sounds{};
      }
    } else if (c < 0x80) {
      switch (c) {
        case U'a': put(kA); break;
        case U'e': put(kE); break;
        case U'o': put(kO); break;
        case U'u': put(kU); break;
        case U'i':
          if (!latin_vowel(next) && !(before != 0 && latin_vowel(before) && before != U'i')) put(kI);
          break;
        case U'y':
          if (!latin_vowel(next) && !(before != 0 && latin_vowel(before))) put(kI);
          break;
        case U'j': break;
        case U'b': put(kB); break;
        case U'v': case U'w': put(kV); break;
        case U'f': put(kF); break;
        case U'd': put(kD); break;
        case U'l': put(kL); break;
        case U'm': put(kM); break;
        case U'n': put(kN); break;
        case U'p': put(kP); break;
        case U'r': put(kR); break;
        case U'q': put(kK); break;
        case U'x': put(kK); put(kS); break;
        case U'h': put(kH); break;
        case U'g': put(kH); used = next == U'h' ? 2 : 1; break;
        case U'k': put(next == U'h' ? kH : kK); used = next == U'h' ? 2 : 1; break;
        case U't': put(next == U's' ? kC : kT); used = next == U's' ? 2 : 1; break;
        case U'z': put(kZ); used = next == U'h' ? 2 : 1; break;
        case U's': {
          if (next == U'h' || next == U'z') {
            put(hushed(kSh, kS));
            used = 2;
            // "shch", "szcz": one sound, "щ".
            const char32_t third = sound_letter(chars, k + 2);
            const char32_t fourth = sound_letter(chars, k + 3);
            if (third == U'c' && (fourth == U'h' || fourth == U'z')) used = 4;
          } else {
            put(kS);
          }
          break;
        }
        case U'c':
          if (next == U'h') {
            out.ch = true;
            put(ch_as_h ? kH : hushed(kCh, kC));
            used = 2;
          } else {
            put(next == U'z' ? hushed(kCh, kC) : kC);
            used = next == U'z' ? 2 : 1;
          }
          break;
        default: return Sounds{};
      }
    } else {
      return Sounds{};
    }
    before = sound_letter(chars, k + used - 1);
    k += used;
  }
  return out;
}

constexpr std::uint32_t head_key(const Sounds& s, std::size_t count) {
  std::uint32_t key = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < 3; ++i) key = (key << 5) | (i < count ? s.sound[i] : 0U);
  return key;
}

}  // namespace

std::optional<std::uint32_t> script_head(std::string_view piece) {
  // Five sounds take at most four letters each: the first twenty letters,
  // without a copy of the rest.
  std::array<char32_t, 20> chars{};
  std::size_t count = 0;
  for (std::size_t at = 0; at < piece.size() && count < chars.size();) chars[count++] = unicode::next(piece, at);
  const Sounds s = read_sounds(std::span<const char32_t>(chars.data(), count), 0, false);
  if (s.count < 2) return std::nullopt;
  return head_key(s, s.count >= 5 ? 3 : 2);
}

SoundStem sound_stem(std::string_view piece) {
  const std::u32string letters = unicode::to_chars(piece);
  const Sounds own = read_sounds(letters, 0, false, 10);
  SoundStem out;
  if (own.count < 2) return out;
  // The sounds its case forms keep: all but the last two, two at least.
  out.count = static_cast<std::uint8_t>(std::max<std::size_t>(2, own.count > 2 ? own.count - 2 : own.count));
  std::copy_n(own.sound.begin(), out.count, out.sound.begin());
  return out;
}

NameSounds name_sounds(std::string_view piece) {
  NameSounds out;
  std::u32string letters = unicode::to_chars(piece);
  auto add = [&](std::span<const char32_t> word) {
    for (const bool ch_as_h : {false, true}) {
      const Sounds s = read_sounds(word, 0, ch_as_h, kMostNameSounds + 1, true);
      if (s.count == 0 || s.count > kMostNameSounds) return;
      std::uint64_t key = 0;
      for (std::size_t i = 0; i < s.count; ++i) key = (key << 5) | s.sound[i];
      if (std::find(out.keys.begin(), out.keys.begin() + static_cast<std::ptrdiff_t>(out.count), key) ==
          out.keys.begin() + static_cast<std::ptrdiff_t>(out.count)) {
        if (out.count == 0) out.sounds = s.count;
        out.keys[out.count++] = key;
      }
      if (!s.ch) return;
    }
  };
  add(letters);
  // Russian writes "ё" as "е" as often as not: "Семён", "Семен".
  if (std::ranges::any_of(letters, [](char32_t c) { return c == U'ё' || c == U'Ё'; })) {
    for (char32_t& c : letters) {
      if (c == U'ё') c = U'е';
      if (c == U'Ё') c = U'Е';
    }
    add(letters);
  }
  return out;
}

bool begins_with_sounds(std::span<const char32_t> chars, std::size_t position, const SoundStem& stem) {
  if (stem.count == 0) return false;
  for (const bool ch_as_h : {false, true}) {
    const Sounds word = read_sounds(chars, position, ch_as_h, stem.count);
    if (word.count == stem.count &&
        std::equal(stem.sound.begin(), stem.sound.begin() + stem.count, word.sound.begin()))
      return true;
    if (!word.ch) break;
  }
  return false;
}

ScriptHeads script_heads_at(std::span<const char32_t> chars, std::size_t position, bool long_only) {
  ScriptHeads out;
  for (const bool ch_as_h : {false, true}) {
    const Sounds s = read_sounds(chars, position, ch_as_h, 3);
    if (s.count >= 2 && !long_only) out.keys[out.count++] = head_key(s, 2);
    if (s.count >= 3) out.keys[out.count++] = head_key(s, 3);
    if (!s.ch) break;
  }
  return out;
}

std::uint32_t head_first_sound(std::uint32_t key) { return 1U << ((key >> 10) & 31U); }

std::uint32_t first_sounds_at(std::span<const char32_t> chars, std::size_t position) {
  const Sounds first = read_sounds(chars, position, false, 1);
  if (first.count == 0) return 0;
  std::uint32_t out = 1U << first.sound[0];
  // Only a first sound read from "ch" reads otherwise the other way.
  if (first.ch)
    if (const Sounds other = read_sounds(chars, position, true, 1); other.count != 0) out |= 1U << other.sound[0];
  return out;
}

}  // namespace mask
