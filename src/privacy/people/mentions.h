// Finding people in free text: whether a mention of a person starts at one
// position of a text, and how long it is.
//
// A mention is an e-mail address, a run of user ids after a user reference
// ("users/12", "assigned_to_id=3", "watcher_id[]=4|5"), or a person of the
// name index written in any of the forms it holds ("Kasi", "Kowalskiemu",
// "@jkowalski"), joined with a following surname ("Jan Kowalski",
// "jan.kowalski"), or with one typing error ("Kowlaski"). A Polish case
// ending written after an apostrophe belongs to the name before it
// ("Mike'a", "Kennedy’ego"); "Mike's" keeps its "'s". A teammate's first
// name and surname side by side name them whole, whatever either would be
// alone, and a teammate's surname that is a word of Polish names them in
// lower case too, but as the adjective after its noun ("młot kowalski",
// see `adjective_after_noun`). A capitalised word
// that no one bears gives a first name before it back as someone else's
// only where it stands in the name's Polish case, and a surname only before
// a first name in its case. A name never shows by halves: the word beside a
// one-word mention, before or after it, that is another spelling of a word
// of its people's names (without diacritics, in the other Latin spelling or
// script, one letter off, two from eight letters on, or in a Polish case
// one letter off) goes with it, unless it is an ordinary word or someone
// else's form; and beside a surname, a form the name facts tie to the
// person's first name (a diminutive, work name or nickname of it, or the
// full name of the one it is: "Jirka Dvořák" for Jiří Dvořák), even where
// it names someone else alone. A mention starts only at the start of a
// word: a position right after a letter or digit is refused before any
// table is read, so asking at every position of a text costs one pass over
// it.
//
// With Katarzyna Nowak (login "knowak") and Marek Zając in the tables:
//
//   "Zapytaj Kasię o to."          // "Kasię": a diminutive, declined
//   "katarzyna.nowak, @knowak"     // both name her, the second as a handle
//   "nowak-kasia.pdf", "kasi nowak" // her first name and surname, in either order, any case
//   "watcher_id[]=3|5"             // the user ids 3 and 5
//   "Ta marka samochodu"           // none: "marka" is a word where Marek's form fits
//   "SuperKasia, nieKowalskiego"   // none: a name inside a longer word
//   "Marek Zającc"                 // names him whole: his surname one letter off
//   "Katarina Nowak"               // names her whole: a half in a spelling the tables lack
//                                  // goes with the half found (see below)
//   "Marek Stallman napisał"       // none: a surname far from every Marek's, in his case, names someone else
//   "Daj Markowi Jirę"             // "Markowi": "Jirę" stands in another case, a thing's name
//   "Ask Marek Stallman"           // "Marek": in English no case tells another Marek
//   "Won't", "May 5", "PATH_MAX"   // none: the text shows a word (shown_words.h)
//
// Texts are lists of Unicode scalar values; positions and lengths count
// characters. Nothing here fails; only `find_mentions` changes the tables,
// adding the forms of the people its text may name (`prepare_name_forms`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "privacy/people/name_index.h"

namespace mask {

struct EmailMention {
  std::size_t length = 0;
};

// One user id of a user reference, `offset` characters from the mention's start.
struct UserIdEntry {
  std::size_t offset = 0;
  std::size_t digits = 0;
  std::uint64_t id = 0;
  friend bool operator==(const UserIdEntry&, const UserIdEntry&) = default;
};

struct UserIdsMention {
  std::vector<UserIdEntry> entries;  // never empty
};

struct PeopleMention {
  std::vector<std::uint64_t> ids;  // no id twice
  std::size_t length = 0;
  bool handle = false;  // the "@" form of a login, labelled with "@" before it
};

using PersonMatch = std::variant<EmailMention, UserIdsMention, PeopleMention>;

// The characters that a mention covers.
[[nodiscard]] std::size_t match_length(const PersonMatch& match);

// The mention that starts at `position`, a first name joined with a
// following surname or second name of the same person.
[[nodiscard]] std::optional<PersonMatch> apply_user_refs(const NameTables& tables, std::span<const char32_t> chars,
                                                         std::size_t position);
// One mention that starts at `position`, without the joining.
[[nodiscard]] std::optional<PersonMatch> mask_user_refs(const NameTables& tables, std::span<const char32_t> chars,
                                                        std::size_t position);

// The ids, in their order, whose surname forms hold the word, lower-cased.
[[nodiscard]] std::vector<std::uint64_t> filter_by_surname(const NameTables& tables,
                                                           std::span<const std::uint64_t> ids, std::string_view word);

struct SurnameMatch {
  std::vector<std::uint64_t> ids;
  std::size_t length = 0;
};
// The run of letters at `start` as a surname of one of the candidates; none
// when it is empty, is followed by a letter or digit, or by "-", "." or "_"
// and a letter or digit ("kowalski.x2").
[[nodiscard]] std::optional<SurnameMatch> match_surname_word(const NameTables& tables,
                                                             std::span<const char32_t> chars, std::size_t start,
                                                             std::span<const std::uint64_t> candidates);

// The character at `separator` is "-", "." or "_" and the one at `next` is a
// letter or digit; false for a position outside the text.
[[nodiscard]] bool separator_then_alnum(std::span<const char32_t> chars, std::optional<std::size_t> separator,
                                        std::optional<std::size_t> next);
// The characters are exactly the text.
[[nodiscard]] bool chars_equal_text(std::span<const char32_t> chars, std::u32string_view text);

// A mention and where it starts.
struct FoundMention {
  std::size_t position = 0;
  PersonMatch match;
};
// The mentions of a text in order, as the masking pass meets them: asked at
// every position, and after a mention from the position after it. The
// tables are prepared for the text first.
[[nodiscard]] std::vector<FoundMention> find_mentions(const NameTables& tables, std::span<const char32_t> chars);

}  // namespace mask
