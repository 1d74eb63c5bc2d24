// Polish name forms: the grammar that lets people be found in free Polish
// text and written back into it in the right case.
//
// A name word is put into one of the six cases by its ending class
// ("Kowalski" → "Kowalskiego", "Anna" → "Annie", "Janek" → "Jankowi"); a
// whole name is declined word by word and piece by piece ("Anna
// Nowak-Kowalska" → "Anny Nowak-Kowalskiej": a woman's surname in a consonant
// keeps its form); a preposition before a position selects a case ("dla" →
// genitive). Diminutives come from one table of (diminutive, full first
// name) rows, searched in order. Names are compared folded: Polish letters
// lose their diacritics ("Łukasz" and "Lukasz" compare equal).
//
// Endings are compared on the UTF-8 text exactly, so they match lower-case
// letters only ("KOWALSKI" has no ending class); letters are counted as
// characters. Everything here is a pure function: nothing fails, nothing
// keeps state, and all of it is safe to call from any thread.
//
//   decline_full_name("Jan Kowalski", NameCase::Dative)   // "Janowi Kowalskiemu"
//   decline_name_forms("Gołąb")                           // "Gołąb", "Gołąba", ..., "Gołębia", ...
//   decline_name_forms("Grohne")                          // "Grohne", "Grohnego", "Grohnemu", "Grohnem"
//   decline_name_forms("Dale")                            // "Dale", "Dalego", "Dalemu": "Dalem" reads "dałem"
//   decline_name_forms("Jiří")                            // "Jiří", "Jiřiego", "Jiřiemu", "Jiřim"
//   family_forms("Nowak")                                 // "Nowakowie", "Nowaków", ...
//   is_account_name("Build Server")                       // true: its words lend no first name
//   is_account_name("Dział Kadr")                         // true: a department; "Działa" stays a word
//   is_account_name("GitLab Runner")                      // true: a tool at work; "GitLabie" stays a word
//   is_account_name("Mark Turner")                        // false: words of English, yet a person
//   name_kind("Hanna Test")                               // Person: a first name beside a surname
//   name_kind("Wiśniewski")                               // Surname: found as "Wiśniewskiego" too
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "privacy/people/letters.h"

namespace mask {

// The grammatical case in which a name is written.
enum class NameCase : std::uint8_t { Nominative, Genitive, Dative, Accusative, Instrumental, Locative };

inline constexpr NameCase kNameCases[] = {NameCase::Nominative, NameCase::Genitive,     NameCase::Dative,
                                          NameCase::Accusative, NameCase::Instrumental, NameCase::Locative};

// Cases, one bit each: what a written form may stand in.
using CaseSet = std::uint8_t;
[[nodiscard]] constexpr CaseSet case_bit(NameCase name_case) {
  return static_cast<CaseSet>(1U << static_cast<unsigned>(name_case));
}
inline constexpr CaseSet kEveryCase = 0x3F;

// "nom", "gen", "dat", "acc", "ins", "loc": the suffix written after a label and a colon.
[[nodiscard]] std::string_view case_suffix(NameCase name_case);

// The ending classes of a name word, numbered as they are tested.
enum class EndingClass : std::uint8_t {
  SkiAdjective,   // "Kowalski", "Nowicki", "Zawadzki"
  YAdjective,     // "Biały": more than 2 letters, ends in "y"
  IEnding,        // "Antoni": more than 2 letters, ends in "i"
  SkaAdjective,   // "Kowalska", "Nowicka", "Zawadzka"
  AEnding,        // "Anna", "Kuba"
  EkEnding,       // "Janek", "Jasiek"
  Consonant,      // "Piotr", "Paweł", "Nowak"; "Wróbel", "Kozieł", "Stępień" lose their "e"
  OEnding,        // "Bondarenko", "Matejko": declined as a name in "a"
};

struct NameEnding {
  EndingClass ending = EndingClass::Consonant;
  // The part that endings are added to: "Kowalsk" for "Kowalska", "Jaśk" for
  // "Jasiek", "Pawł" for "Paweł"; the word itself for "Kowalski".
  std::string stem;
};

// The ending class and stem of one word; none for a word that is not
// declined (it ends in another vowel, a digit or punctuation).
[[nodiscard]] std::optional<NameEnding> split_name_ending(std::string_view word);

// The form of one name word in a case; first names and surnames alike. The
// nominative, and a word that has no form in the case, give the word.
[[nodiscard]] std::string decline_first_name(std::string_view word, NameCase name_case);

// The forms under which a name word is recognised in text: the word first,
// then its case forms and the endings that texts write ("Kowalscy" for
// "Kowalski"; "Bradyego" for "Brady", "Harveya" for "Harvey"; "Renégo" for
// "René", "Jiřiego" for "Jiří", which `decline_full_name` keeps as stored),
// without duplicates, in the order first produced. A form made for a
// foreign name that is a word of the language is left out.
[[nodiscard]] std::vector<std::string> decline_name_forms(std::string_view word);

// The case forms Polish texts give a name that came from Ukrainian, Russian
// or Belarusian and that the Polish classes miss ("Dmytro": "Dmytra",
// "Dmytrowi", "Dmytrem", "Dmytrze"; "Andrii": "Andriia", "Andrija";
// "Yuliia": "Yulii"), without the forms that are words; part of
// `decline_name_forms`. Empty for another word.
[[nodiscard]] std::vector<std::string> eastern_name_forms(std::string_view word);

// The case forms Polish gives a name word that ends in a vowel with a mark,
// which the way back writes as stored ("Jiří": "Jiřiego", "Jiřiemu",
// "Jiřim"; "René": "Renégo", "Renému"), without the forms that are words;
// part of `decline_name_forms`. Empty for another word.
[[nodiscard]] std::vector<std::string> marked_vowel_forms(std::string_view word);

// The cases in which a surname that no list holds stands, read from its
// ending alone, of a man or of a woman; an apostrophe before the ending is
// passed over ("Smith'a"). Only an ending that marks its case counts: a
// man's "Nowakowi" is a dative, "Nowaka" a genitive or accusative, "Nowak"
// and "Kowalski" nominatives; a woman's "Kowalskiej" a genitive, dative or
// locative, and her "Nowak" or "Bondarenko" keeps its form in every case.
// An ending that Polish gives words in "a" ("Jirę", "Grafanę", "Jiry") and
// a bare "a" after a man's stem or a woman's ("Dockera", "Zaręba") mark no
// surname's case for sure: none.
//
//   surname_cases("Nowakowi", false)   // dative
//   surname_cases("Jenkinsa", false)   // genitive, accusative
//   surname_cases("Nowak", true)       // every case
//   surname_cases("Dockera", true)     // none
//   surname_cases("Redmine", true)     // none
[[nodiscard]] CaseSet surname_cases(std::string_view word, bool woman);

// The forms of a surname that name the whole family: "Kowalskich",
// "Kowalskimi", "Nowakowie", "Nowaków", "Kwiatkowscy" for Kwiatkowska, and
// the English "Kowalskis", "Nowaks"; empty for a word that is not declined.
[[nodiscard]] std::vector<std::string> family_forms(std::string_view surname);

// One hyphen-separated part of a name in a case. `woman` and
// `first_name_word` are settled once per name (see `decline_full_name`). An
// initial ("J."), a single letter, and in a woman's name a part that ends in
// a consonant stay as written.
[[nodiscard]] std::string decline_name_part(std::string_view part, bool woman, bool first_name_word,
                                            NameCase name_case);

// What the declension of a whole name settles once: whether it is a woman's
// name, which word holds the first name, and the case.
struct NameContext {
  bool woman = false;
  std::size_t first_name_word = 0;
  NameCase name_case = NameCase::Nominative;
};

// The words of one name, each declined part by part (parts split at "-",
// empty parts kept empty) and joined again with "-".
[[nodiscard]] std::vector<std::string> decline_name_words(std::span<const std::string> words,
                                                          const NameContext& context);

// A whole name in a case, its words joined by one blank: "Jan Kowalski" in
// the dative is "Janowi Kowalskiemu". The name is a woman's when its given
// name ends in "a" or a part of any word ends in "ska", "cka" or "dzka". A
// word that ends in a vowel with a mark Polish does not end words with
// ("René", "Eglė", "Szabó") keeps its form. A name whose given name tells
// no gender is written as stored in every case, unless its given name is
// one of the tables: a Chinese name ("Wang Wei", "Li Na"), and, unless it
// is a woman's by its given name in "a" or its surname, a Hungarian one
// with the family name first ("Nagy Péter"; "Kovács Anna" is declined) and
// one whose given name ends in a vowel with a mark ("René Martin").
[[nodiscard]] std::string decline_full_name(std::string_view name, NameCase name_case);
// Whether the name's given name, written alone, is declined as the whole
// name declines it. Not where the whole name is written as stored in every
// case (a Chinese name, "Wang Wei"; a Hungarian one with the family name
// first and a given name that may be a woman's, "Nagy Péter"), nor where
// the given name alone reads as another gender's ("Judit Kowalska": "Judit"
// alone would be declined as a man's).
[[nodiscard]] bool given_name_declines_alone(std::string_view name);
// The name in each case of `kNameCases`, in that order, as
// `decline_full_name` writes it; the words are read once for all six.
[[nodiscard]] std::vector<std::string> decline_full_name_cases(std::string_view name);

// The words of a name, split at white space, empty words dropped.
[[nodiscard]] std::vector<std::string> name_words(std::string_view name);

// The index of the first word of a name that is, or has a hyphen-separated
// part that is, a full first name of the table (exact comparison); 0 when
// none is.
[[nodiscard]] std::size_t first_name_position(std::string_view name);
// The same, of the words `name_words` gives.
[[nodiscard]] std::size_t first_name_position(std::span<const std::string> words);
// That word; the whole text when the name has no words.
[[nodiscard]] std::string first_name_of(std::string_view name);

// The case that the Polish preposition before `position` selects: the letters
// that end where the white space, "*" and "_" before `position` begin. None
// without such a gap ("zKasią") or when the word is no preposition.
[[nodiscard]] std::optional<NameCase> case_after_preposition(std::span<const char32_t> chars, std::size_t position);

// What a display name names, compared without regard to case:
// - a person: a first name of the tables beside another word of two letters
//   or more, whatever else the name holds ("Karol Bielecki 2", "Ewa Ewa",
//   "Hanna Test", "Jan Serwis"); otherwise any name of two words or more
//   that holds no word of a role, a machine or a department and no word
//   twice ("Mark Turner", "Conor O'Brien"), and a first name alone ("Kasia");
// - a person known by a surname alone: one word that is no first name and
//   no such word ("Wiśniewski", "Szpak", "Jenkins"), found in its case forms;
// - an account: a word, or a part of one in brackets or after a hyphen,
//   that names a role or a machine ("Bot", "CI", "Server", "Team", "Admin",
//   "System", "Test", "User", "Support", ...), what a tool does under its
//   account ("GitLab Runner", "Grafana Alerts", "Sentry Notifications",
//   "renovate[bot]") or a department or shared mailbox ("Dział Kadr", "Mail
//   Gateway", "Biuro", "Księgowość", "IT Department"); a brand written in
//   mixed case ("SonarQube", "PagerDuty"; not "McDonald"); a word with a
//   digit, or one word twice ("Admin Admin"). An account is found by its
//   name as written, and by its login where a login stands; its words give
//   no forms.
enum class NameKind : std::uint8_t { Person, Surname, Account };
[[nodiscard]] NameKind name_kind(std::string_view name);
// `name_kind` is `Account`.
[[nodiscard]] bool is_account_name(std::string_view name);
// The word, without its dots and comma, is a first name or diminutive of
// the Polish or English tables (exact comparison).
[[nodiscard]] bool is_known_first_name(std::string_view word);
// The word, of ASCII letters in any case, is a Polish given name or one
// of its forms in the table of name facts ("Henryk", "PATRYK", "Jerzyk").
[[nodiscard]] bool is_polish_given_name(std::string_view word);

// The case's bit, unless the first name keeps its form there: a name that
// Polish leaves undeclined ("Mike", "Janko") is read as a nominative, since
// a Polish text declines it otherwise ("Mike'a").
[[nodiscard]] CaseSet undeclined_as_nominative(std::string_view first_name, NameCase name_case);

// The first name, compared without regard to case, is also an ordinary
// word, as the table of name facts marks it ("Róża", "Wiara", "Maja").
[[nodiscard]] bool is_word_first_name(std::string_view name);

// The cases in which the word, compared folded and without regard to case,
// is a form of a first name or diminutive of the Polish or English tables
// ("Zdzisławowi": dative; "Jana": genitive, accusative; "Mike": nominative);
// none for another word. Folded, "Anna" is also "Anną".
[[nodiscard]] CaseSet first_name_cases(std::string_view word);

// The name is a woman's: its given name ends in "a" ("Anna Nowak", "Nowak
// Anna"), or a part of a word ends in "ska", "cka" or "dzka" ("Kowalska"),
// as its declension reads it.
[[nodiscard]] bool is_woman_name(std::string_view name);
// A given name alone, in Latin or Cyrillic letters, is a woman's: it ends in
// "a" ("а", "я") and is no man's name the tables mark ("Kuba", "Илья").
[[nodiscard]] bool is_woman_given_name(std::string_view word);

// The first name's form in the case, folded and lower-cased, equals `target`.
[[nodiscard]] bool matches_declined(std::string_view first_name, NameCase name_case, std::string_view target);
// `matches_declined` for the word (trailing dots removed) or for one of its
// diminutives in the table.
[[nodiscard]] bool match_first_name(std::string_view word, NameCase name_case, std::string_view target);
// `match_first_name` for any hyphen-separated part of any word of a name.
[[nodiscard]] bool any_part_matches_first_name(std::string_view name, NameCase name_case, std::string_view target);
// The name, folded and lower-cased, equals `target`.
[[nodiscard]] bool fold_and_compare(std::string_view name, std::string_view target);

// Adds the form to the set twice: lower-cased and as written.
void add_name_variant(std::unordered_set<std::string>& set, std::string_view form);

// The characters [from, to), each by its full lower-case mapping.
[[nodiscard]] std::string lowercase_range(std::span<const char32_t> chars, std::size_t from, std::size_t to);

// One row of the table of first names: a diminutive and its full first name,
// both compared exactly.
struct FirstNameRow {
  std::string_view diminutive;
  std::string_view full;
};
[[nodiscard]] std::span<const FirstNameRow> first_name_table();
// The English diminutives ("Mike" for "Michael", "Kate" for "Katherine"),
// rows in the same form; a diminutive may serve several full names.
[[nodiscard]] std::span<const FirstNameRow> english_first_name_table();

// Other ways the same name is typed: with a straight or typographic
// apostrophe, none, or as a link encodes it ("O’Brien", "O'Brien", "OBrien",
// "O%27Brien"), and German letters
// written plain or as two letters ("Müller": "Muller", "Mueller"; "Mueller":
// "Müller"). Empty for most names; never the text itself.
[[nodiscard]] std::vector<std::string> spelling_variants(std::string_view text);

}  // namespace mask
