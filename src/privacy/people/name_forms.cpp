#include "privacy/people/name_forms.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <unordered_map>

#include "privacy/mask.h"
#include "privacy/people/common_words.h"
#include "privacy/people/nicknames.h"
#include "text/unicode.h"

namespace mask {

namespace {

// The forms teams write daily for a first name, as {diminutive, full name}
// in the order they are searched: `kFirstNames` of Polish and Ukrainian
// names, `kEnglishFirstNames` of English ones, kept apart since the Polish
// rows also decide which word of a name is the first name; and
// `kKnownFirstNames`, the names that tell which word of a display name is
// the first name; `kWordFirstNames`, in lower case, the names that are
// also words ("róża"); and `kMenNamesInA`, sorted: the men's names and
// forms that end in "a" ("Kuba", "Mykola", "Dima"); and `kPolishGivenNames`,
// sorted, the Polish names and forms with ASCII letters in lower case. All
// from the table of name facts (name_facts.txt), written when the build is
// configured.
#include "privacy/first_name_table.inc"

struct Preposition {
  std::u32string_view word;
  NameCase name_case;
};

constexpr Preposition kPrepositions[] = {
    {U"od", NameCase::Genitive},     {U"u", NameCase::Genitive},          {U"do", NameCase::Genitive},
    {U"dla", NameCase::Genitive},    {U"bez", NameCase::Genitive},        {U"według", NameCase::Genitive},
    {U"obok", NameCase::Genitive},   {U"koło", NameCase::Genitive},       {U"oprócz", NameCase::Genitive},
    {U"dzięki", NameCase::Dative},   {U"ku", NameCase::Dative},           {U"przez", NameCase::Accusative},
    {U"na", NameCase::Accusative},   {U"za", NameCase::Accusative},       {U"z", NameCase::Instrumental},
    {U"ze", NameCase::Instrumental}, {U"przed", NameCase::Instrumental},  {U"nad", NameCase::Instrumental},
    {U"pod", NameCase::Instrumental}, {U"między", NameCase::Instrumental}, {U"o", NameCase::Locative},
    {U"przy", NameCase::Locative},   {U"po", NameCase::Locative},
};

char32_t last_char(std::string_view text) {
  std::size_t pos = text.size();
  return unicode::previous(text, pos);
}

// The text without its last `n` characters.
std::string_view drop_last_chars(std::string_view text, std::size_t n) {
  std::size_t pos = text.size();
  for (std::size_t i = 0; i < n && pos > 0; ++i) (void)unicode::previous(text, pos);
  return text.substr(0, pos);
}

// The text without its second-to-last character.
std::string drop_second_to_last(std::string_view text) {
  std::size_t end = text.size();
  (void)unicode::previous(text, end);
  std::size_t start = end;
  (void)unicode::previous(text, start);
  std::string out(text.substr(0, start));
  out.append(text.substr(end));
  return out;
}

std::string plus(std::string_view stem, std::string_view ending) {
  std::string out;
  out.reserve(stem.size() + ending.size());
  out.append(stem);
  out.append(ending);
  return out;
}

// The endings of a stem that ends soft, as "Stępień" and "Tadzio" take them.
std::string soft_stem_case(std::string_view stem, NameCase name_case) {
  switch (name_case) {
    case NameCase::Genitive:
    case NameCase::Accusative: return plus(stem, "a");
    case NameCase::Dative: return plus(stem, "owi");
    case NameCase::Instrumental: return plus(stem, "em");
    default: return plus(stem, "u");
  }
}

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> endings) {
  return std::ranges::any_of(endings, [&](std::string_view e) { return text.ends_with(e); });
}

// The text split at every `separator`, empty pieces kept.
std::vector<std::string_view> split_keep_empty(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string_view without_trailing_dots(std::string_view text) {
  while (text.ends_with('.')) text.remove_suffix(1);
  return text;
}

// The genitive or dative/locative of a name in "a" from its stem; none when
// the stem has no rule for the case.
std::optional<std::string> a_stem_form(std::string_view stem, bool genitive) {
  const std::u32string chars = unicode::to_chars(stem);
  // "García": "Garcíi", as "Maria" gives "Marii".
  if (!chars.empty() && chars.back() == U'í') return plus(stem, "i");
  const std::optional<char32_t> before =
      chars.size() >= 2 ? std::optional<char32_t>(chars[chars.size() - 2]) : std::nullopt;
  return a_ending_case_form(stem, chars, chars.back(), before, genitive);
}

std::string consonant_locative(std::string_view word, std::string_view stem) {
  if (ends_with_any(stem, {"sz", "cz", "rz", "dz", "ż", "c", "ch", "g", "gy", "h", "j", "k", "l"})) return plus(stem, "u");
  if (std::optional<std::string> soft = soften_stem(stem)) return *std::move(soft);
  return std::string(word);
}

void add_unique(std::vector<std::string>& list, std::string form) {
  if (std::ranges::find(list, form) == list.end()) list.push_back(std::move(form));
}

// The character `back` places before the end (1: the last one); 0 when the
// text is shorter.
char32_t char_from_end(std::string_view text, std::size_t back) {
  std::size_t pos = text.size();
  char32_t c = 0;
  for (std::size_t i = 0; i < back; ++i) {
    if (pos == 0) return 0;
    c = unicode::previous(text, pos);
  }
  return c;
}

// The stem of a surname whose "ie" falls out when it is declined: "Kozieł"
// gives "Kozł", "Adamiec" "Adamc", "Stępień" "Stępni" (the "ń" softens the
// ending: "Stępnia"), "Węgiel" "Węgl" (an "l" only after "g" or "k":
// "Kisiel" keeps it). Only after a consonant, with a vowel before it.
std::optional<std::string> mobile_ie_stem(std::string_view word) {
  if (unicode::char_count(word) < 5) return std::nullopt;
  const char32_t last = char_from_end(word, 1);
  const char32_t before_ie = char_from_end(word, 4);
  if (char_from_end(word, 2) != U'e' || char_from_end(word, 3) != U'i' || !is_consonant(before_ie))
    return std::nullopt;
  const bool hard_l = last == U'l' && (before_ie == U'g' || before_ie == U'k');
  if (last != U'ł' && last != U'c' && last != U'ń' && !hard_l) return std::nullopt;
  const std::u32string before = unicode::to_chars(drop_last_chars(word, 4));
  if (!has_vowel(before)) return std::nullopt;
  const std::string_view base = drop_last_chars(word, 3);
  if (last == U'ń') return plus(base, "ni");
  return plus(base, last == U'ł' ? "ł" : last == U'l' ? "l" : "c");
}

// "Wróbel" declines as "Wróbla": an "el" after one consonant that follows a
// vowel loses its "e" ("Hummel" and "Kisiel" keep theirs).
bool mobile_el(std::string_view word) {
  return unicode::char_count(word) >= 4 && word.ends_with("el") && is_consonant(char_from_end(word, 3)) &&
         !is_consonant(char_from_end(word, 4));
}

// "Gołąb" declines on "Gołębi" ("Gołębia", "Gołębiowi"): the "ą" of a
// final "ąb" turns to "ę" and the "b" softens. None for another word.
std::optional<std::string> nasal_b_stem(std::string_view word) {
  if (!word.ends_with("ąb") || unicode::char_count(word) < 4) return std::nullopt;
  return plus(drop_last_chars(word, 2), "ębi");
}

// A vowel with a mark that Polish never ends a word with ("é", "ė", "ó",
// "ü"): a name that ends in one ("René", "Noé", "Eglė", "Szabó") takes no
// Polish ending ("Renéowi", "z Renéem" are forms no one writes).
bool ends_in_marked_vowel(std::string_view word) {
  // Most names end in an ASCII letter: no character to decode.
  if (word.empty() || static_cast<unsigned char>(word.back()) < 0x80) return false;
  const char32_t last = last_char(word);
  return last >= 0x80 && last != U'ą' && last != U'ę' &&
         std::u32string_view(U"aeiouy").find(lower_letter(strip_diacritic(last))) != std::u32string_view::npos;
}

// The Hungarian "gy" after a vowel ("Nagy", "Hegy") is one soft consonant,
// not the adjective's "y": "Nagya", "Nagyowi", "Nagyem", "o Nagyu".
bool ends_in_hungarian_gy(std::string_view word) {
  const std::size_t n = word.size();
  return n >= 4 && word[n - 1] == 'y' && word[n - 2] == 'g' && letter_count(word) >= 4 &&
         !is_consonant(char_from_end(word, 3));
}

std::size_t first_name_word(std::span<const std::string> words);

// A man's name or form that ends in "a", which the tables mark.
bool man_name_in_a(std::string_view word) {
  while (word.ends_with(',') || word.ends_with('.')) word.remove_suffix(1);
  return std::ranges::binary_search(kMenNamesInA, word);
}

bool is_woman_name(std::span<const std::string> words) {
  if (words.empty()) return false;
  // The given name tells, wherever it stands: "Nowak Anna", "Zaręba Jan".
  const std::string& given = words.size() == 1 ? words.front() : words[first_name_word(words)];
  const std::optional<NameEnding> first = split_name_ending(given);
  if (first && first->ending == EndingClass::AEnding && !man_name_in_a(given)) return true;
  for (const std::string& word : words)
    for (std::string_view part : split_keep_empty(word, '-')) {
      const std::optional<NameEnding> e = split_name_ending(part);
      if (e && e->ending == EndingClass::SkaAdjective) return true;
    }
  return false;
}

// A vowel a foreign name ends in before its final "y": "Harvey", "Murray",
// "Roy" read the "y" as a consonant.
bool vowel_before_y(std::string_view word) {
  return word.ends_with('y') && std::u32string_view(U"aeou").find(char_from_end(word, 2)) != std::u32string_view::npos;
}

// The forms Polish gives foreign names that the endings above miss or read
// as Polish: "Brady" → "Bradyego", "Bradyemu" beside the adjective's
// "Bradego"; "Harvey" → "Harveya", "Harveyowi", "Harveyem", "Harveyu";
// "MacKenzie" → "MacKenziego", "MacKenziemu", "MacKenziem"; "Grohne" →
// "Grohnego", "Grohnemu", "Grohnem"; "Mike" → "Mikiem". A form that is a
// word of the language ("Hopem", "Dalem" read as "dałem", "Polem") would
// hide that word at a sentence's start, so it is left out. Looking a word
// up costs more than all the rest, and no word ends in "yego" or "yemu":
// those are not.
void add_foreign_forms(std::vector<std::string>& forms, std::string_view word) {
  if (letter_count(word) < 3) return;
  auto add = [&](std::string_view stem, std::initializer_list<std::string_view> endings, bool words_possible) {
    for (std::string_view e : endings) {
      std::string form = plus(stem, e);
      if (!words_possible || !is_word_form(unicode::to_lower(form))) add_unique(forms, std::move(form));
    }
  };
  if (vowel_before_y(word)) {
    add(word, {"a", "owi", "em", "u"}, true);
  } else if (word.ends_with('y')) {
    // "Bradym" is the adjective's already.
    add(word, {"ego", "emu"}, false);
  } else if (word.ends_with('e')) {
    add(word, {"go", "mu", "m"}, true);
    // A silent "e" ("Mike", "George", "Steve") falls out where the name is
    // declined as one in a consonant: "Mikiem", "Georgowi", "Steva".
    const std::string_view stem = drop_last_chars(word, 1);
    if (!is_consonant(last_char(stem))) return;
    const bool velar = stem.ends_with('k') || stem.ends_with('g');
    add(stem, {"a", "owi", velar ? "iem" : "em", "u"}, true);
  }
}

// The cases Polish gives a name that ends in a vowel with a mark, by that
// vowel: a stressed "é" keeps it before "go" and "mu" and loses it before
// "m" ("José": "Joségo", "Josému", "Josem"); "í" and "ý" decline as the
// adjectives of Polish in "i" and "y" ("Jiří": "Jiřiego", "Jiřiemu",
// "Jiřim"; "Novotný": "Novotnego", "Novotnym"; "Dvorský": "Dvorskiego"),
// and "á" as one in "a" ("Nováková": "Novákovej", "Novákovą"). The
// vocative keeps the nominative. The other marked vowels ("Szabó", the
// Lithuanian "Eglė") take no ending. A form that is a word of the language
// ("Renem" of René reads "renem", of rhenium; "Malego" of Malý "małego")
// is left out: it would hide that word.
void add_marked_vowel_forms(std::vector<std::string>& forms, std::string_view word) {
  if (!ends_in_marked_vowel(word) || letter_count(word) < 3) return;
  const std::string_view stem = drop_last_chars(word, 1);
  const bool velar = stem.ends_with('k') || stem.ends_with('g');
  auto add = [&](std::string_view base, std::initializer_list<std::string_view> endings) {
    for (std::string_view e : endings) {
      std::string form = plus(base, e);
      if (!is_word_form(unicode::to_lower(form))) add_unique(forms, std::move(form));
    }
  };
  switch (last_char(word)) {
    case U'é':
    case U'è':
    case U'ê':
      add(word, {"go", "mu"});
      add(stem, {velar ? "iem" : "em"});
      break;
    case U'í': add(plus(stem, "i"), {"ego", "emu", "m"}); break;
    case U'ý':
      if (velar) add(stem, {"iego", "iemu", "im"});
      else add(stem, {"ego", "emu", "ym"});
      break;
    case U'á': add(stem, {velar ? "iej" : "ej", "ą"}); break;
    default: break;
  }
}

// The Ukrainian and Russian cases and vocative of a name written in
// Cyrillic: "Ольга": "Ольги", "Ользі", "Ольгу", "Ольгою", "Ольго", "Ольгой",
// "Ольге"; "Тарас": "Тараса", "Тарасові", "Тарасом", "Тарасе";
// "Андрій": "Андрія", "Андрієві", "Андрієм"; "Петренко": "Петренка",
// "Петренкові". No Polish ending follows a Cyrillic letter.
void add_cyrillic_forms(std::vector<std::string>& forms, std::string_view word) {
  auto add = [&](std::string_view stem, std::initializer_list<std::string_view> endings) {
    for (std::string_view e : endings) add_unique(forms, plus(stem, e));
  };
  if (word.ends_with("а")) {
    const std::string_view stem = drop_last_chars(word, 1);
    add(stem, {"и", "і", "ы", "е", "у", "ою", "ой", "о"});
    // "г", "к", "х" turn to "з", "ц", "с" before the Ukrainian "і": "Ользі".
    static constexpr std::pair<std::string_view, std::string_view> kTurns[] = {{"г", "з"}, {"к", "ц"}, {"х", "с"}};
    for (const auto& [from, to] : kTurns)
      if (stem.ends_with(from)) add(plus(drop_last_chars(stem, 1), to), {"і"});
    // After a hushing letter the instrumental is soft: "Сашею", "Сашей".
    if (ends_with_any(stem, {"ш", "ж", "ч", "щ", "ц"})) add(stem, {"ею", "ей"});
  } else if (word.ends_with("я")) {
    add(drop_last_chars(word, 1), {"ї", "і", "и", "е", "ю", "єю", "ей", "є"});
  } else if (word.ends_with("й")) {
    add(drop_last_chars(word, 1), {"я", "ю", "єві", "єм", "ем", "ї", "е"});
  } else if (word.ends_with("ь")) {
    add(drop_last_chars(word, 1), {"я", "ю", "еві", "ем", "і", "е"});
  } else if (word.ends_with("о")) {
    add(drop_last_chars(word, 1), {"а", "у", "ові", "ом", "е", "і"});
  } else if (is_name_letter(last_char(word))) {
    add(word, {"а", "у", "ові", "ом", "ем", "е", "і", "ові"});
  }
}

// The case forms Polish texts give names that came from Ukrainian, Russian
// and Belarusian, which the Polish classes miss: a man's name in "-ro" or
// "-lo" ("Dmytra", "Dmytrowi", "Dmytrem", "Dmytrze"), one in "-ii",
// "-iy", "-yi" or "-ei" as stored and in Polish spelling with "j"
// ("Andriia", "Andrija", "Andrijowi", "Siarheia", "Siarheja"), and the
// oblique forms of "-iia" and "-ya" ("Yulii", "Prii"). A form that is a
// word of the language is left out: it would hide that word.
void add_eastern_forms_to(std::vector<std::string>& forms, std::string_view word) {
  if (letter_count(word) < 3) return;
  const char32_t last = last_char(word);
  if (last >= 0x400 && last <= 0x4FF) {
    add_cyrillic_forms(forms, word);
    return;
  }
  if (letter_count(word) < 4) return;
  auto add = [&](std::string_view stem, std::initializer_list<std::string_view> endings) {
    for (std::string_view e : endings) {
      std::string form = plus(stem, e);
      if (!is_word_form(unicode::to_lower(form))) add_unique(forms, std::move(form));
    }
  };
  const char32_t before_last = char_from_end(word, 2);
  // "-io" ("Bodio": "Bodia") is declined with the Polish diminutives in "-io";
  // "-ij" and "-ej" ("Andrij", "Maciej") with the consonants.
  if (word.ends_with('o') && (before_last == U'r' || before_last == U'l')) {
    const std::string_view stem = drop_last_chars(word, 1);
    add(stem, {"a", "owi", "u", "em"});
    if (std::optional<std::string> soft = soften_stem(stem))
      if (!is_word_form(unicode::to_lower(*soft))) add_unique(forms, *std::move(soft));
    return;
  }
  if (ends_with_any(word, {"ii", "iy", "yi", "ei"})) {
    const std::string_view stem = drop_last_chars(word, 1);
    for (const std::string& base : {std::string(word), plus(stem, "j")}) add(base, {"a", "owi", "em", "u"});
    return;
  }
  if (ends_with_any(word, {"iia", "ya"})) {
    const std::string_view stem = drop_last_chars(word, 1);
    add(stem, {"ę", "ą"});
    if (stem.ends_with('y')) add(drop_last_chars(stem, 1), {"i"});
    else add_unique(forms, std::string(stem));
  }
}

// A diminutive in "-ska" after a vowel ("Tereska"): a name in "a", not
// the adjective that "Kowalska" is.
bool diminutive_in_ska(std::string_view word) {
  return word.ends_with("ska") && letter_count(word) >= 5 &&
         std::u32string_view(U"aeiouy").find(char_from_end(word, 4)) != std::u32string_view::npos &&
         !full_names_of(word).empty();
}

}  // namespace

std::vector<std::string> eastern_name_forms(std::string_view word) {
  std::vector<std::string> forms;
  add_eastern_forms_to(forms, word);
  return forms;
}

std::vector<std::string> marked_vowel_forms(std::string_view word) {
  std::vector<std::string> forms;
  add_marked_vowel_forms(forms, word);
  return forms;
}

std::string_view case_suffix(NameCase name_case) {
  switch (name_case) {
    case NameCase::Nominative: return "nom";
    case NameCase::Genitive: return "gen";
    case NameCase::Dative: return "dat";
    case NameCase::Accusative: return "acc";
    case NameCase::Instrumental: return "ins";
    case NameCase::Locative: return "loc";
  }
  return "nom";
}

std::optional<NameEnding> split_name_ending(std::string_view word) {
  if ((ends_with_any(word, {"ski", "cki"}) && word.size() > 2) || (word.ends_with("dzki") && word.size() > 3))
    return NameEnding{EndingClass::SkiAdjective, std::string(word)};
  if (word.empty() || ends_in_marked_vowel(word)) return std::nullopt;
  if (ends_in_hungarian_gy(word)) return NameEnding{EndingClass::Consonant, std::string(word)};
  const std::size_t letters = letter_count(word);
  if (letters > 2 && word.ends_with('y')) return NameEnding{EndingClass::YAdjective, std::string(drop_last_chars(word, 1))};
  if (letters > 2 && word.ends_with('i')) return NameEnding{EndingClass::IEnding, std::string(word)};
  if ((ends_with_any(word, {"ska", "cka"}) || (word.ends_with("dzka") && word.size() > 3)) && !diminutive_in_ska(word))
    return NameEnding{EndingClass::SkaAdjective, std::string(drop_last_chars(word, 1))};
  if (word.ends_with('a')) return NameEnding{EndingClass::AEnding, std::string(drop_last_chars(word, 1))};
  if (word.ends_with("ek")) {
    std::string_view base = word.substr(0, word.size() - 2);
    std::string stem;
    if (base.ends_with("si")) stem = plus(base.substr(0, base.size() - 2), "ś");
    else if (base.ends_with("ci")) stem = plus(base.substr(0, base.size() - 2), "ć");
    else if (base.ends_with("ni")) stem = plus(base.substr(0, base.size() - 2), "ń");
    else stem = std::string(base);
    stem.push_back('k');
    return NameEnding{EndingClass::EkEnding, std::move(stem)};
  }
  if (word.ends_with("ko") && letter_count(word) >= 4)
    return NameEnding{EndingClass::OEnding, std::string(drop_last_chars(word, 1))};
  if (word.empty() || !is_consonant(last_char(word))) return std::nullopt;
  if (std::optional<std::string> mobile = mobile_ie_stem(word)) return NameEnding{EndingClass::Consonant, *mobile};
  const std::size_t chars = unicode::char_count(word);
  bool drop = (chars >= 3 && word.ends_with("eł")) || (chars >= 4 && ends_with_any(word, {"der", "per"})) ||
              mobile_el(word);
  // "Orzeł" declines as "Orła": the "rz" hardens where the "e" falls out.
  if (chars >= 5 && word.ends_with("rzeł")) return NameEnding{EndingClass::Consonant, plus(drop_last_chars(word, 3), "ł")};
  if (!drop && word.ends_with("ec")) {
    const std::u32string before = unicode::to_chars(word.substr(0, word.size() - 2));
    drop = has_vowel(before);
  }
  return NameEnding{EndingClass::Consonant, drop ? drop_second_to_last(word) : std::string(word)};
}

std::string decline_first_name(std::string_view word, NameCase name_case) {
  if (name_case == NameCase::Nominative) return std::string(word);
  const std::optional<NameEnding> split = split_name_ending(word);
  if (!split) return std::string(word);
  const std::string& stem = split->stem;
  switch (split->ending) {
    case EndingClass::SkiAdjective:
    case EndingClass::IEnding:
      switch (name_case) {
        case NameCase::Genitive:
        case NameCase::Accusative: return plus(word, "ego");
        case NameCase::Dative: return plus(word, "emu");
        default: return plus(word, "m");
      }
    case EndingClass::YAdjective:
      switch (name_case) {
        case NameCase::Genitive:
        case NameCase::Accusative: return plus(stem, "ego");
        case NameCase::Dative: return plus(stem, "emu");
        default: return plus(stem, "ym");
      }
    case EndingClass::SkaAdjective:
      switch (name_case) {
        case NameCase::Accusative:
        case NameCase::Instrumental: return plus(stem, "ą");
        default: return plus(stem, "iej");
      }
    case EndingClass::AEnding:
      if (stem.empty()) return std::string(word);
      switch (name_case) {
        case NameCase::Accusative: return plus(stem, "ę");
        case NameCase::Instrumental: return plus(stem, "ą");
        default: return a_stem_form(stem, name_case == NameCase::Genitive).value_or(std::string(word));
      }
    case EndingClass::EkEnding:
      switch (name_case) {
        case NameCase::Genitive:
        case NameCase::Accusative: return plus(stem, "a");
        case NameCase::Dative: return plus(stem, "owi");
        case NameCase::Instrumental: return plus(stem, "iem");
        default: return plus(stem, "u");
      }
    case EndingClass::OEnding:
      switch (name_case) {
        case NameCase::Accusative: return plus(stem, "ę");
        case NameCase::Instrumental: return plus(stem, "ą");
        default: return a_stem_form(stem, name_case == NameCase::Genitive).value_or(std::string(word));
      }
    case EndingClass::Consonant: {
      const char32_t last = last_char(word);
      if (last == U'ń' && stem != word) {
        // "Stępień": the soft stem takes the endings of a soft consonant.
        return soft_stem_case(stem, name_case);
      }
      if (last == U'ń' || last == U'ś' || last == U'ć' || last == U'ź') return std::string(word);
      if (const std::optional<std::string> nasal = nasal_b_stem(word)) {
        switch (name_case) {
          case NameCase::Genitive:
          case NameCase::Accusative: return plus(*nasal, "a");
          case NameCase::Dative: return plus(*nasal, "owi");
          case NameCase::Instrumental: return plus(*nasal, "em");
          default: return plus(*nasal, "u");
        }
      }
      switch (name_case) {
        case NameCase::Genitive:
        case NameCase::Accusative: return plus(stem, "a");
        case NameCase::Dative: return plus(stem, "owi");
        case NameCase::Instrumental: return plus(stem, ends_with_any(stem, {"g", "k"}) ? "iem" : "em");
        default: return consonant_locative(word, stem);
      }
    }
  }
  return std::string(word);
}

std::vector<std::string> decline_name_forms(std::string_view word) {
  std::vector<std::string> forms{std::string(word)};
  auto add = [&](std::string_view stem, std::initializer_list<std::string_view> endings) {
    for (std::string_view e : endings) add_unique(forms, plus(stem, e));
  };
  if (const std::optional<NameEnding> split = split_name_ending(word)) {
    const std::string& stem = split->stem;
    switch (split->ending) {
      case EndingClass::SkiAdjective:
        add(word, {"ego", "emu", "m"});
        add(word.substr(0, word.size() - 2), {"cy"});
        break;
      case EndingClass::YAdjective: add(stem, {"ego", "emu", "ym"}); break;
      case EndingClass::IEnding: add(word, {"ego", "emu", "m"}); break;
      case EndingClass::SkaAdjective: add(stem, {"iej", "ą"}); break;
      case EndingClass::AEnding:
        // After "k", "g", "l" and "j" Polish writes "i", never "y": "Juli",
        // not "July", the month.
        add(stem, {"a"});
        if (!ends_with_any(stem, {"k", "g", "l", "j"})) add(stem, {"y"});
        add(stem, {"i", "ie", "ę", "ą", "o", "u"});
        break;
      case EndingClass::EkEnding: add(stem, {"a", "owi", "iem", "u"}); break;
      case EndingClass::OEnding:
        // Declined as a name in "a" or, as teams also write it, as a man's name.
        add(stem, {"i", "ę", "ą", "a", "owi", "iem", "u"});
        break;
      case EndingClass::Consonant: {
        const bool soft_drop = unicode::char_count(word) >= 3 && ends_with_any(word, {"eł", "ec"});
        const std::string stems[] = {soft_drop ? drop_second_to_last(word) : std::string(word), stem};
        for (const std::string& s : stems) {
          add(s, {"a", "owi", "em", "iem", "u", "e", "ie"});
          if (std::optional<std::string> soft = soften_stem(s)) add_unique(forms, *std::move(soft));
        }
        const char32_t last = last_char(word);
        std::string_view soft_ending = last == U'ś' ? "si" : last == U'ć' ? "ci" : last == U'ń' ? "ni" : "";
        if (!soft_ending.empty()) add(plus(drop_last_chars(word, 1), soft_ending), {"a", "owi", "em", "u"});
        // Bearers of "Gołąb" write both "Gołąba" and "Gołębia".
        if (const std::optional<std::string> nasal = nasal_b_stem(word)) add(*nasal, {"a", "owi", "em", "u"});
        break;
      }
    }
  }
  add_eastern_forms_to(forms, word);
  // "Jasio", "Krzychu": a diminutive in "o" or "u" declines on the stem
  // before it; one in "io" has "iu" in the vocative and locative ("Pawciu",
  // "o Rafciu").
  if (letter_count(word) >= 4 && (word.ends_with("io") || word.ends_with("chu") || word.ends_with("siu")))
    add(drop_last_chars(word, 1), {"a", "owi", "em", "iem"});
  if (letter_count(word) >= 4 && word.ends_with("io")) add(drop_last_chars(word, 1), {"u"});
  for (NameCase c : kNameCases) add_unique(forms, decline_first_name(word, c));
  add_foreign_forms(forms, word);
  add_marked_vowel_forms(forms, word);
  return forms;
}

std::vector<std::string> family_forms(std::string_view surname) {
  std::vector<std::string> forms;
  auto add = [&](std::string_view stem, std::initializer_list<std::string_view> endings) {
    for (std::string_view e : endings) add_unique(forms, plus(stem, e));
  };
  const std::optional<NameEnding> split = split_name_ending(surname);
  if (!split) return forms;
  switch (split->ending) {
    case EndingClass::SkiAdjective: add(surname, {"ch", "mi", "s"}); break;
    case EndingClass::SkaAdjective:
      add(split->stem, {"ich", "imi", "ie"});
      // The family as of the man's name: "Kwiatkowscy" for Kwiatkowska.
      add(surname.substr(0, surname.size() - 2), {"cy"});
      break;
    case EndingClass::YAdjective:
      add(split->stem, {"ych", "ymi"});
      // "Harvey": the family as of a name in a consonant.
      if (vowel_before_y(surname)) add(surname, {"owie", "ów", "om", "ami", "ach"});
      break;
    case EndingClass::Consonant:
      // "Wróbel": with and without the "e" that may fall out; English
      // writes "the Nowaks".
      add(surname, {"owie", "ów", "om", "ami", "ach", "s"});
      if (const std::optional<std::string> nasal = nasal_b_stem(surname))
        add(*nasal, {"owie", "ów", "om", "ami", "ach"});
      [[fallthrough]];
    case EndingClass::EkEnding:
    case EndingClass::OEnding: add(split->stem, {"owie", "ów", "om", "ami", "ach"}); break;
    default: break;
  }
  return forms;
}

namespace {

// Letters of the Latin script, Vietnamese ones among them: the only letters
// a Polish ending may follow.
bool latin_letters_only(std::string_view part) {
  for (std::size_t pos = 0; pos < part.size();) {
    const char32_t c = unicode::next(part, pos);
    if (unicode::is_alphabetic(c) && c >= 0x250 && !(c >= 0x1E00 && c <= 0x1EFF)) return false;
  }
  return true;
}

// The vowels written more often in a row than Polish writes them ("iii",
// "yy", "aa"): an ending that adds one marks a form no one writes
// ("Yuliii", "Priyy"); "Marii" is Polish.
std::size_t doubled_vowels(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t k = 1; k < text.size(); ++k) {
    if (text[k] != text[k - 1] || std::string_view("aeiouy").find(text[k]) == std::string_view::npos) continue;
    if (text[k] != 'i' || (k >= 2 && text[k - 2] == 'i')) ++count;
  }
  return count;
}

// The Polish forms of names that came from Ukrainian, Russian and
// Belarusian through their passports' spelling, which the Polish classes
// misread: a man's first name in "-ro" or "-lo" ("Dmytro", "Pavlo":
// "Dmytra", "Dmytrowi", "Dmytrem", "Dmytrze"), a man's in "-ii", "-iy",
// "-yi" ("Andrii": "Andriia", "Andriiowi", "Andriiem", "Andriiu"), and the
// genitive, dative and locative of a name in "-iia" or "-ya" ("Yuliia":
// "Yulii"; "Priya": "Prii", as "Maja" gives "Mai"). None for another word.
std::optional<std::string> eastern_form(std::string_view part, bool woman, bool first_name_word,
                                        NameCase name_case) {
  const std::size_t letters = letter_count(part);
  const bool man_first = first_name_word && !woman;
  if (man_first && letters >= 4 && (part.ends_with("ro") || part.ends_with("lo"))) {
    const std::string_view stem = drop_last_chars(part, 1);
    switch (name_case) {
      case NameCase::Genitive:
      case NameCase::Accusative: return plus(stem, "a");
      case NameCase::Dative: return plus(stem, "owi");
      case NameCase::Instrumental: return plus(stem, ends_with_any(stem, {"g", "k"}) ? "iem" : "em");
      default: return consonant_locative(stem, stem);
    }
  }
  if (man_first && letters >= 4 && part.ends_with('o') && char_from_end(part, 2) == U'i') {
    // "Bodio" declines as "Tadzio": "Bodia", "Bodiowi", "Bodiem", "Bodiu".
    return soft_stem_case(drop_last_chars(part, 1), name_case);
  }
  if (letters >= 4 && ends_with_any(part, {"ii", "iy", "yi", "yy"})) {
    if (!man_first) return std::string(part);
    switch (name_case) {
      case NameCase::Genitive:
      case NameCase::Accusative: return plus(part, "a");
      case NameCase::Dative: return plus(part, "owi");
      case NameCase::Instrumental: return plus(part, "em");
      default: return plus(part, "u");
    }
  }
  if (letters >= 4 && ends_with_any(part, {"iia", "ya"})) {
    const std::string_view stem = drop_last_chars(part, 1);
    switch (name_case) {
      case NameCase::Accusative: return plus(stem, "ę");
      case NameCase::Instrumental: return plus(stem, "ą");
      default: return stem.ends_with('y') ? plus(drop_last_chars(stem, 1), "i") : std::string(stem);
    }
  }
  return std::nullopt;
}

// The form the Polish ending classes give (below).
std::string polish_class_form(std::string_view part, bool woman, bool first_name_word, NameCase name_case);

}  // namespace

std::string decline_name_part(std::string_view part, bool woman, bool first_name_word, NameCase name_case) {
  if (part.empty() || part.ends_with('.')) return std::string(part);
  std::size_t alphabetic = 0;
  for (std::size_t pos = 0; pos < part.size();)
    if (unicode::is_alphabetic(unicode::next(part, pos))) ++alphabetic;
  if (alphabetic < 2) return std::string(part);
  // A name in Cyrillic or another script takes no Polish ending: as stored.
  if (name_case == NameCase::Nominative || !latin_letters_only(part)) return std::string(part);
  if (std::optional<std::string> form = eastern_form(part, woman, first_name_word, name_case)) return *std::move(form);
  std::string form = polish_class_form(part, woman, first_name_word, name_case);
  return doubled_vowels(form) > doubled_vowels(part) ? std::string(part) : form;
}

namespace {

std::string polish_class_form(std::string_view part, bool woman, bool first_name_word, NameCase name_case) {
  // A first name in "o" ("Janko") and a woman's surname in "o" keep their form.
  if (part.ends_with('o') && (woman || first_name_word)) return std::string(part);
  if (!woman && !first_name_word) return decline_first_name(part, name_case);
  if (woman && (part.ends_with("ek") || is_consonant(last_char(part)))) return std::string(part);
  if ((part.ends_with('y') || part.ends_with('i')) && letter_count(part) >= 3) {
    const std::optional<NameEnding> split = split_name_ending(part);
    if (!split || (split->ending != EndingClass::SkiAdjective && split->ending != EndingClass::Consonant))
      return std::string(part);
  }
  return decline_first_name(part, name_case);
}

}  // namespace

std::vector<std::string> decline_name_words(std::span<const std::string> words, const NameContext& context) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word;
    bool first_part = true;
    // The "," of "Surname, Firstname" stays after the declined word.
    const bool comma = words[i].ends_with(',');
    const std::string_view written = comma ? std::string_view(words[i]).substr(0, words[i].size() - 1) : words[i];
    for (std::string_view part : split_keep_empty(written, '-')) {
      if (!first_part) word.push_back('-');
      first_part = false;
      word += decline_name_part(part, context.woman, i == context.first_name_word, context.name_case);
    }
    if (comma) word.push_back(',');
    out.push_back(std::move(word));
  }
  return out;
}

std::vector<std::string> name_words(std::string_view name) {
  std::vector<std::string> words;
  std::string current;
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    const auto byte = static_cast<unsigned char>(name[pos]);
    if (byte < 0x80 && !unicode::is_white_space(byte)) {
      current.push_back(name[pos++]);
      continue;
    }
    const char32_t c = unicode::next(name, pos);
    if (unicode::is_white_space(c)) {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current.append(name.substr(start, pos - start));
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

namespace {

bool is_full_first_name(std::string_view part) {
  static const std::unordered_set<std::string_view> names = [] {
    return std::unordered_set<std::string_view>(std::begin(kKnownFirstNames), std::end(kKnownFirstNames));
  }();
  return names.contains(part);
}

bool is_diminutive(std::string_view part) {
  static const std::unordered_set<std::string_view> diminutives = [] {
    std::unordered_set<std::string_view> set;
    for (const FirstNameRow& row : kFirstNames) set.insert(row.diminutive);
    return set;
  }();
  return diminutives.contains(part);
}

// Endings that only surnames have: "Zawadzki Robert" is written surname first.
bool looks_like_surname(std::string_view word) {
  return ends_with_any(word, {"ski", "cki", "dzki", "ska", "cka", "dzka", "wicz", "icz", "ić", "czyk", "czak", "niak",
                              "siak", "ziak", "ak", "uk", "yk", "enko"}) &&
         letter_count(word) >= 4;
}

// The word without the "," of "Surname, Firstname" nor its dots.
std::string_view bare_word(std::string_view word) {
  while (word.ends_with(',') || word.ends_with('.')) word.remove_suffix(1);
  return word;
}

// Surnames that Chinese and Hungarian names write before the given name,
// with their language, "zh" or "hu" (family_first_surnames.txt).
constexpr std::pair<std::string_view, std::string_view> kFamilyFirstSurnames[] = {
#include "privacy/people/family_first_surnames.inc"
};

// "zh" or "hu" for a surname of those, compared in lower case; empty for another word.
std::string_view family_first_language(std::string_view word) {
  static const std::unordered_map<std::string_view, std::string_view> kLanguages(std::begin(kFamilyFirstSurnames),
                                                                                   std::end(kFamilyFirstSurnames));
  word = bare_word(word);
  if (word.empty() || word.size() > 24) return {};
  const auto it = kLanguages.find(unicode::to_lower(word));
  return it == kLanguages.end() ? std::string_view() : it->second;
}

// A part of the word is a first name or diminutive of the tables.
bool holds_known_first_name(std::string_view word) {
  for (std::string_view part : split_keep_empty(bare_word(word), '-'))
    if (is_full_first_name(part) || is_diminutive(part)) return true;
  return false;
}

std::size_t first_name_word(std::span<const std::string> words) {
  for (std::size_t i = 0; i < words.size(); ++i)
    for (std::string_view part : split_keep_empty(bare_word(words[i]), '-'))
      if (is_full_first_name(part)) return i;
  for (std::size_t i = 0; i < words.size(); ++i)
    for (std::string_view part : split_keep_empty(bare_word(words[i]), '-'))
      if (is_diminutive(part)) return i;
  if (words.size() < 2) return 0;
  // "Nagy Péter": a Hungarian surname first, the given name last.
  if (family_first_language(words[0]) == "hu") return words.size() - 1;
  // "Zawadzki, Robert" and "Zawadzki Robert"; an initial ("Robert Z.", "R. Zawadzki") is never the first name.
  const bool initial = letter_count(words[1]) < 2;
  if (!initial && (words[0].ends_with(',') || (looks_like_surname(words[0]) && !looks_like_surname(words[1]))))
    return 1;
  return 0;
}

// A name written back as stored in every case, where declining it could
// give a form no Polish writer would, since its given name tells no one
// whether it is a man's or a woman's: a Chinese name ("Wang Wei", "Mei
// Chen"); a Hungarian one with the family name first whose given name is
// no woman's name in "a" ("Nagy Péter", "Kovács Judit"); and one whose
// given name ends in a vowel with a mark ("René Martin", "Zoé Martin"). A
// given name of the tables tells; outside a Chinese name, so does a
// woman's given name in "a" or a woman's surname ("Zoé Kowalska").
bool kept_as_stored(std::span<const std::string> words, const NameContext& context) {
  if (words.size() < 2 || holds_known_first_name(words[context.first_name_word])) return false;
  // "Li Na": a Chinese given name in "a" is no Polish woman's name.
  if (std::ranges::any_of(words, [](const std::string& word) { return family_first_language(word) == "zh"; }))
    return true;
  if (context.woman) return false;
  return family_first_language(words[0]) == "hu" || ends_in_marked_vowel(bare_word(words[context.first_name_word]));
}

std::string joined_declined(std::span<const std::string> words, const NameContext& context) {
  std::string out;
  if (kept_as_stored(words, context)) {
    for (const std::string& word : words) {
      if (!out.empty()) out.push_back(' ');
      out += word;
    }
    return out;
  }
  for (const std::string& word : decline_name_words(words, context)) {
    if (!out.empty()) out.push_back(' ');
    out += word;
  }
  return out;
}

// Words that name a role, a service or a machine, not a person
// (account_words.txt).
constexpr std::string_view kAccountWords[] = {
#include "privacy/people/account_words.inc"
};

// Calls `visit` with each run of letters of the text.
template <class Visit>
void each_letter_run(std::string_view text, Visit&& visit) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t here = at;
    if (!is_name_letter(unicode::next(text, at))) {
      if (here > start) visit(text.substr(start, here - start));
      start = at;
    }
  }
  if (text.size() > start) visit(text.substr(start));
}

// Prefixes of surnames written with a capital inside ("McDonald",
// "MacKenzie", "VanDyke", "FitzGerald"): no brand's (surname_prefixes.txt).
constexpr std::string_view kSurnamePrefixes[] = {
#include "privacy/people/surname_prefixes.inc"
};

// A brand's name written in mixed case: a capital inside the word after at
// least three small letters of its own ("GitLab", "SonarQube", "PagerDuty"),
// or right after a small first letter ("iCloud", "eBay"). The capital after
// a surname's prefix ("McDonald", "MacKenzie", "DeVito", "d'Artagnan") or
// a first name ("AnnaNowak") makes no brand.
bool is_brand_word(std::string_view word) {
  // Most names hold no capital past their first letter: read no further.
  if (word.size() < 4 || std::none_of(word.begin() + 1, word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
      }))
    return false;
  const std::u32string chars = unicode::to_chars(word);
  if (chars.size() < 4 || !is_name_letter(chars[0])) return false;
  if (starts_lower(chars[0])) return starts_upper(chars[1]);
  std::size_t from = 0;
  for (std::size_t k = 1; k < chars.size(); ++k) {
    if (!starts_upper(chars[k]) || !starts_lower(chars[k - 1])) continue;
    const std::string part = unicode::to_utf8(std::u32string_view(chars).substr(from, k - from));
    if (k - from >= 3 && std::ranges::all_of(chars.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                                             chars.begin() + static_cast<std::ptrdiff_t>(k), starts_lower) &&
        std::ranges::find(kSurnamePrefixes, unicode::to_lower(part)) == std::end(kSurnamePrefixes) &&
        !is_known_first_name(part))
      return true;
    from = k;
  }
  return false;
}

// The word, or in capitals its capitalised spelling ("ANNA"), is a first
// name of the tables.
bool known_first_name_any_case(std::string_view word) {
  if (is_known_first_name(word)) return true;
  const std::string lower = unicode::to_lower(word);
  if (lower.empty()) return false;
  std::size_t at = 0;
  const char32_t first = unicode::next(lower, at);
  std::string spelled;
  unicode::append_utf8(spelled, unicode::upper_char(first));
  spelled += lower.substr(at);
  return spelled != word && is_known_first_name(spelled);
}

// A first name of the tables and another word of two letters or more
// without a digit: a person, whatever else the name holds ("Karol Bielecki
// 2", "Ewa Ewa", "Hanna Test").
bool first_name_beside_surname(std::span<const std::string> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!known_first_name_any_case(words[i])) continue;
    for (std::size_t j = 0; j < words.size(); ++j) {
      if (j == i || std::ranges::any_of(words[j], [](char c) { return c >= '0' && c <= '9'; })) continue;
      if (letter_count(bare_word(words[j])) >= 2) return true;
    }
  }
  return false;
}

}  // namespace

bool is_known_first_name(std::string_view word) {
  word = bare_word(word);
  if (is_full_first_name(word) || is_diminutive(word)) return true;
  return std::ranges::any_of(kEnglishFirstNames,
                             [&](const FirstNameRow& row) { return row.full == word || row.diminutive == word; });
}

bool is_polish_given_name(std::string_view word) {
  std::array<char, 24> lower{};
  if (word.size() > lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    lower[i] = static_cast<char>(word[i] >= 'A' && word[i] <= 'Z' ? word[i] | 0x20 : word[i]);
  return std::ranges::binary_search(kPolishGivenNames, std::string_view(lower.data(), word.size()));
}

NameKind name_kind(std::string_view name) {
  const std::vector<std::string> words = name_words(name);
  if (words.empty()) return NameKind::Person;
  if (first_name_beside_surname(words)) return NameKind::Person;
  std::vector<std::string> lower;
  std::size_t brands = 0;
  for (const std::string& word : words) {
    if (std::ranges::any_of(word, [](char c) { return c >= '0' && c <= '9'; })) return NameKind::Account;
    lower.push_back(unicode::to_lower(bare_word(word)));
    // Parts joined by a hyphen or written in brackets: "Build-Server",
    // "renovate[bot]", "CI/CD".
    static const std::unordered_set<std::string_view> kAccount(std::begin(kAccountWords), std::end(kAccountWords));
    bool account = false;
    each_letter_run(lower.back(), [&](std::string_view part) { account = account || kAccount.contains(part); });
    if (account) return NameKind::Account;
    if (is_brand_word(bare_word(word))) ++brands;
  }
  // A brand alone names a product ("TeamCity", "PagerDuty"); beside a word
  // of plain case it may be a person's name that no table knows ("MarQuis
  // Johnson"), and a person it stays.
  if (brands == words.size()) return NameKind::Account;
  if (words.size() == 1) return is_known_first_name(words.front()) ? NameKind::Person : NameKind::Surname;
  for (std::size_t i = 1; i < lower.size(); ++i)
    if (std::ranges::find(lower.begin(), lower.begin() + static_cast<std::ptrdiff_t>(i), lower[i]) !=
        lower.begin() + static_cast<std::ptrdiff_t>(i))
      return NameKind::Account;
  return NameKind::Person;
}

bool is_account_name(std::string_view name) { return name_kind(name) == NameKind::Account; }

std::string decline_full_name(std::string_view name, NameCase name_case) {
  const std::vector<std::string> words = name_words(name);
  return joined_declined(words, NameContext{is_woman_name(words), first_name_word(words), name_case});
}

bool given_name_declines_alone(std::string_view name) {
  const std::vector<std::string> words = name_words(name);
  if (words.size() < 2) return true;
  const NameContext context{is_woman_name(words), first_name_word(words), NameCase::Nominative};
  if (kept_as_stored(words, context)) return false;
  return is_woman_name(std::span<const std::string>(&words[context.first_name_word], 1)) == context.woman;
}

std::vector<std::string> decline_full_name_cases(std::string_view name) {
  const std::vector<std::string> words = name_words(name);
  NameContext context{is_woman_name(words), first_name_word(words), NameCase::Nominative};
  std::vector<std::string> out;
  out.reserve(std::size(kNameCases));
  for (NameCase c : kNameCases) {
    context.name_case = c;
    out.push_back(joined_declined(words, context));
  }
  return out;
}

std::size_t first_name_position(std::string_view name) { return first_name_word(name_words(name)); }
std::size_t first_name_position(std::span<const std::string> words) { return first_name_word(words); }

std::string first_name_of(std::string_view name) {
  std::vector<std::string> words = name_words(name);
  if (words.empty()) return std::string(name);
  return std::move(words[first_name_position(name)]);
}

std::optional<NameCase> case_after_preposition(std::span<const char32_t> chars, std::size_t position) {
  std::size_t i = std::min(position, chars.size());
  const std::size_t gap_end = i;
  while (i > 0 && (chars[i - 1] == U'*' || chars[i - 1] == U'_' || unicode::is_white_space(chars[i - 1]))) --i;
  if (i == gap_end) return std::nullopt;
  const std::size_t word_end = i;
  while (i > 0 && is_name_letter(chars[i - 1])) --i;
  if (i == word_end || word_end - i > 6) return std::nullopt;
  const std::u32string word = unicode::to_chars(lowercase_range(chars, i, word_end));
  for (const Preposition& p : kPrepositions)
    if (p.word == word) return p.name_case;
  return std::nullopt;
}

bool fold_and_compare(std::string_view name, std::string_view target) {
  return unicode::to_lower(fold_name_chars(name)) == target;
}

CaseSet undeclined_as_nominative(std::string_view first_name, NameCase name_case) {
  if (name_case != NameCase::Nominative && decline_first_name(first_name, name_case) == first_name) return 0;
  return case_bit(name_case);
}

CaseSet surname_cases(std::string_view word, bool woman) {
  std::string lower = unicode::to_lower(word);
  for (std::string_view apostrophe : {"'", "\u2019"})
    for (std::size_t at = lower.find(apostrophe); at != std::string::npos; at = lower.find(apostrophe, at))
      lower.erase(at, apostrophe.size());
  if (letter_count(lower) < 3) return 0;
  auto ends = [&](std::initializer_list<std::string_view> endings) {
    return std::ranges::any_of(endings, [&](std::string_view e) { return lower.ends_with(e); });
  };
  constexpr CaseSet kNominative = case_bit(NameCase::Nominative);
  constexpr CaseSet kGenitive = case_bit(NameCase::Genitive);
  constexpr CaseSet kDative = case_bit(NameCase::Dative);
  constexpr CaseSet kAccusative = case_bit(NameCase::Accusative);
  constexpr CaseSet kInstrumental = case_bit(NameCase::Instrumental);
  constexpr CaseSet kLocative = case_bit(NameCase::Locative);
  const char32_t last = last_char(lower);
  if (woman) {
    if (ends({"skiej", "ckiej", "dzkiej", "owej", "ównej"})) return kGenitive | kDative | kLocative;
    if (ends({"ską", "cką", "dzką", "ową", "ówną"})) return kAccusative | kInstrumental;
    if (ends({"ska", "cka", "dzka", "owa", "ówna"})) return kNominative;
    // A man's endings and a family's.
    if (ends({"ego", "emu", "owi", "em", "im", "ym", "om", "ów"})) return 0;
    return last == U'o' || is_consonant(last) ? kEveryCase : 0;
  }
  if (ends({"owi", "emu"})) return kDative;
  if (ends({"ego"})) return kGenitive | kAccusative;
  if (ends({"em"})) return kInstrumental;
  if (ends({"im", "ym"})) return kInstrumental | kLocative;
  if (ends({"ie", "rze", "u"})) return kLocative;
  if (ends({"om", "ów", "ej"})) return 0;
  if (last == U'a') return kGenitive | kAccusative;
  return last == U'o' || last == U'i' || last == U'y' || is_consonant(last) ? kNominative : 0;
}

CaseSet first_name_cases(std::string_view word) {
  static const std::unordered_map<std::string, CaseSet> kForms = [] {
    std::unordered_map<std::string, CaseSet> forms;
    auto add = [&](std::string_view name) {
      for (const NameCase c : kNameCases)
        forms[unicode::to_lower(fold_name_chars(decline_first_name(name, c)))] |= undeclined_as_nominative(name, c);
    };
    for (const FirstNameRow& row : kFirstNames) {
      add(row.diminutive);
      add(row.full);
    }
    // The known names with forms of their own were added above.
    for (std::string_view name : kKnownFirstNames)
      if (std::ranges::none_of(kFirstNames, [&](const FirstNameRow& row) { return row.full == name; })) add(name);
    for (const FirstNameRow& row : kEnglishFirstNames) {
      add(row.diminutive);
      add(row.full);
    }
    return forms;
  }();
  const auto it = kForms.find(unicode::to_lower(fold_name_chars(word)));
  return it == kForms.end() ? 0 : it->second;
}

bool is_woman_name(std::string_view name) { return is_woman_name(name_words(name)); }

bool is_woman_given_name(std::string_view word) {
  return (word.ends_with("a") || word.ends_with("а") || word.ends_with("я")) && !man_name_in_a(word);
}

bool is_word_first_name(std::string_view name) {
  return std::ranges::find(kWordFirstNames, unicode::to_lower(name)) != std::end(kWordFirstNames);
}

bool matches_declined(std::string_view first_name, NameCase name_case, std::string_view target) {
  return fold_and_compare(decline_first_name(first_name, name_case), target);
}

bool match_first_name(std::string_view word, NameCase name_case, std::string_view target) {
  word = without_trailing_dots(word);
  if (matches_declined(word, name_case, target)) return true;
  for (const FirstNameRow& row : kFirstNames)
    if (row.full == word && matches_declined(row.diminutive, name_case, target)) return true;
  return false;
}

bool any_part_matches_first_name(std::string_view name, NameCase name_case, std::string_view target) {
  for (const std::string& word : name_words(name))
    for (std::string_view part : split_keep_empty(word, '-'))
      if (match_first_name(part, name_case, target)) return true;
  return false;
}

void add_name_variant(std::unordered_set<std::string>& set, std::string_view form) {
  set.insert(unicode::to_lower(form));
  set.emplace(form);
}

std::string lowercase_range(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  to = std::min(to, chars.size());
  if (from >= to) return {};
  return unicode::to_lower(unicode::to_utf8(std::u32string_view(chars.data() + from, to - from)));
}

std::span<const FirstNameRow> first_name_table() { return kFirstNames; }

std::vector<std::string> spelling_variants(std::string_view text) {
  std::vector<std::string> out;
  // Most names are plain ASCII letters with no apostrophe nor digraph: nothing to do.
  const bool plain = std::ranges::none_of(text, [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || c == '\'' || c == '`';
  });
  if (plain && text.find("ae", 1) == std::string_view::npos && text.find("oe", 1) == std::string_view::npos &&
      text.find("ue", 1) == std::string_view::npos)
    return out;
  auto rewrite = [&](auto&& map) {
    std::string written;
    written.reserve(text.size() + 4);
    for (std::size_t pos = 0; pos < text.size();) map(written, unicode::next(text, pos));
    if (written != text && std::ranges::find(out, written) == out.end()) out.push_back(std::move(written));
  };
  auto is_apostrophe = [](char32_t c) { return c == U'\'' || c == U'\u2019' || c == U'\u02BC' || c == U'`'; };
  if (std::ranges::any_of(unicode::to_chars(text), is_apostrophe)) {
    for (std::string_view apostrophe : {"'", "\u2019", "", "%27"})
      rewrite([&](std::string& w, char32_t c) {
        if (is_apostrophe(c)) w += apostrophe;
        else unicode::append_utf8(w, c);
      });
  }
  // German letters as typed without them: "Müller" as "Muller" and "Mueller".
  static constexpr std::pair<char32_t, std::string_view> kUmlauts[] = {
      {U'ä', "ae"}, {U'ö', "oe"}, {U'ü', "ue"}, {U'Ä', "Ae"}, {U'Ö', "Oe"}, {U'Ü', "Ue"}, {U'ß', "ss"}};
  auto umlaut = [&](char32_t c) { return std::ranges::find(kUmlauts, c, &std::pair<char32_t, std::string_view>::first); };
  if (std::ranges::any_of(unicode::to_chars(text), [&](char32_t c) { return umlaut(c) != std::end(kUmlauts); })) {
    for (const bool digraph : {false, true})
      rewrite([&](std::string& w, char32_t c) {
        const auto* row = umlaut(c);
        if (row == std::end(kUmlauts)) unicode::append_utf8(w, c);
        else if (digraph || c == U'ß') w += row->second;
        else w += row->second.front();
      });
  } else {
    // "Mueller" in the display name, "Müller" in the text; never at the start.
    std::string written(text);
    for (const auto& [letter, pair] : kUmlauts) {
      if (pair == "ss" || pair.front() < 'a') continue;
      for (std::size_t k = written.find(pair, 1); k != std::string::npos; k = written.find(pair, k + 1)) {
        std::string one;
        unicode::append_utf8(one, letter);
        written.replace(k, 2, one);
      }
    }
    if (written != text) out.push_back(std::move(written));
  }
  return out;
}

std::span<const FirstNameRow> english_first_name_table() { return kEnglishFirstNames; }

}  // namespace mask
