// The name index of one tool call: every written form under which a person
// may appear in free text, and the tables that the mention finder searches.
//
// Built once per call from plain lists of people (the team, the names that
// the ticket cache gives, the logins of the shared folder) and then only
// read, so every text of the call is searched with the same tables. A form
// is registered as written, folded ("Lukasz" for "Łukasz") and in capitals;
// logins are registered lower-cased and compared without regard to case,
// and their "@" forms carry the mention mark. Forms are grouped by their
// first two characters, longest first, so that a longer form ("Katarzyna
// Nowak") is tried before a shorter one ("Katarzyna").
//
// For a team of Maja Nowak and Łukasz Gawronek and an outsider Piotr Lis
// (login "plis"):
//
//   "Mai", "Łukasza", "Lukasza", "GAWRONKA", "gawronka"  // registered: their forms
//   "Lisowi", "@plis", "plis"   // registered once a text of the call holds "Lis…", "pl…"
//   "mai"                       // not registered: a lower-case first name that is a word
//   "Kowalski"                  // not registered: no one's name
//
// Nothing here fails: empty lists and empty names give empty tables, and a
// text too short to name anyone is silently not registered.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "privacy/people/name_forms.h"

namespace mask {

// One person of the people list: a team member or the signed-in user.
struct MaskPerson {
  std::string name;
  std::string login;  // may be empty
  std::uint64_t id = 0;
  friend bool operator==(const MaskPerson&, const MaskPerson&) = default;
};

// A person as a ticket or the user table names them.
struct PersonName {
  std::uint64_t id = 0;
  std::string name;
};

// One written form and the people who bear it.
struct NameRecord {
  std::u32string chars;
  std::vector<std::uint64_t> ids;  // in order of registration, no id twice
  bool caseless = false;           // `chars` are lower case; the text is lower-cased to compare
  bool mention = false;            // the "@" form of a login
  // May stand inside a login, a path or a file name: a separator and more
  // letters or digits on either side do not refuse it ("umowa_zielinski.pdf",
  // "jzielinski_adm").
  bool joined = false;
  // An account's login ("admin", "jenkins"), or a login of letters alone
  // of someone outside the team: a name only where a login stands ("ssh
  // jenkins@srv01", "zaloguj się jako will"; see `login_place`), the
  // outsider's where it is a word ("will", "pola", "builds"; see
  // `only_in_login_place`).
  bool login_place_only = false;
  // An account's login: no person's, so an identifier may show it as a word
  // ("CAP_SYS_ADMIN").
  bool account_login = false;
  // A short first name in lower case ("jan", "ewy"): a name only where a
  // surname of one of its bearers follows ("jan kowalski").
  bool with_surname = false;
  // A teammate's surname that is a word of Polish, in lower case
  // ("kowalski", "wójcik"): a name there too, except where the text uses it
  // as the adjective after a noun it agrees with ("młot kowalski"; see
  // `adjective_after_noun`).
  bool word_surname = false;
  // A nickname in lower case that is also a word ("will", "bob", "pat"), or
  // a first name in capitals that is one ("POLA", "MAX"): a name only where
  // a login stands, before a possessive and its noun ("bob's PR"), after a
  // word that addresses someone ("ask bob") or before a surname of its
  // bearer ("bob brown").
  bool word_nickname = false;
  // `chars[2]`, 0 for a form of two characters: set when the tables are
  // built, so that the finder passes over a form that cannot fit without
  // reading its characters.
  char32_t third = 0;
};

// The written forms registered for one call, in order of registration.
struct NameIndex {
  std::vector<NameRecord> records;
  std::unordered_map<std::string, std::size_t> keys;  // (flags, text) to its record
};

// One spelling of a word of a person's name, for the matcher of one typing error.
struct TypoWord {
  std::u32string chars;  // as registered
  std::u32string lower;  // lower-cased, as the matcher compares
  std::vector<std::uint64_t> ids;
};

// The people outside the team whose written forms wait for a text that can
// hold them (see `prepare_name_forms`); defined where the tables are built.
struct WaitingForms;

// The tables of one call.
struct NameTables {
  // Display name, exactly as written, to the people who bear it.
  std::unordered_map<std::string, std::vector<std::uint64_t>> ids_by_name;
  // Every display name of the call with its person, ascending by person:
  // the surnames of a first name's bearers, for the forms of them that the
  // lists miss ("Sowaa", "Kowalowa").
  std::vector<PersonName> display_names;
  // Person to the lower-cased forms of their surnames.
  std::unordered_map<std::uint64_t, std::unordered_set<std::string>> surname_forms;
  // `pair_key` of the first two characters, lower-cased, to the forms that
  // begin with them, most characters first.
  //
  // The forms of the people outside the team are added only when a text
  // that begins a word with the first letters of one of their names is
  // prepared, so the tables grow with the people and with what the texts
  // name, not with every form of everyone the cache names. Hence mutable:
  // the tables of one call are read and grown on that call's thread only.
  mutable std::unordered_map<std::uint64_t, std::vector<NameRecord>> name_forms;
  // Places in those lists, ascending, of the forms that can fit a word: by
  // the first two characters as written for forms compared as written, by
  // the key of their list for caseless ones. A word then meets only these,
  // not the whole list of its two letters.
  mutable std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> exact_heads;
  mutable std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> caseless_heads;
  // The people whose forms are not in the lists yet; none when all are.
  std::shared_ptr<WaitingForms> waiting;
  // Forms of known first names and diminutives, as written and in capitals,
  // that are never taken as a typing error.
  std::unordered_set<std::string> first_name_forms;
  // `typo_key` of a spelling's first character and length to its spellings.
  std::unordered_map<std::uint64_t, std::vector<TypoWord>> typo_words;
  // First name and surname joined in a login, an address or a path
  // ("jan.zielinski", "jzielinski"), folded and lower-cased, to the people
  // they name: looked up whole where a word starts, so that the many of a
  // large cache lengthen no list of forms.
  // Those with an outsider's initial ("jzielinski") wait like their names.
  mutable std::unordered_map<std::string, std::vector<std::uint64_t>> joined_forms;
  // Those of the forms with the initial after the surname ("kowalskit",
  // "walker_e") that name their people only where the surname and initial
  // glued are no word ("jaworskim"): the word asked only when a text holds
  // the form (see `joined_form_ids`), as most never stand in any text.
  struct UnlessWord {
    std::string glued;
    std::vector<std::uint64_t> ids;
  };
  mutable std::unordered_map<std::string, UnlessWord> joined_unless_word;
  // `pair_key` of the first two characters of those forms, and the
  // characters of the longest.
  mutable std::unordered_set<std::uint64_t> joined_pairs;
  mutable std::size_t longest_joined = 0;
  // The team's first names with their diminutives, and its surnames, each
  // in every form, folded and in lower case, to their bearers: a first name
  // and a surname of one teammate side by side name them in any letter
  // case, in either order, joined by blanks, "-", "_" or "." ("kowalski
  // tomasz", "umowa-jaworski-marcin.pdf", "zdjecie_marcina_jaworskiego.jpg"),
  // whatever either would be alone.
  std::unordered_map<std::string, std::vector<std::uint64_t>> team_given;
  std::unordered_map<std::string, std::vector<std::uint64_t>> team_surnames;
  // The first two characters of those forms, folded and in lower case: a
  // bit of `team_ascii_heads` for two ASCII letters ("ko": 26 * 10 + 14),
  // `pair_key` in `team_heads` for any other two. Asked at every word start,
  // so most words are turned away by one bit.
  std::bitset<26 * 26> team_ascii_heads;
  std::unordered_set<std::uint64_t> team_heads;
  // `team_word_hash` of every form of the halves, one bit each (some bits
  // shared): a word whose bit is unset is no half, found without a copy of
  // the word.
  std::bitset<1 << 16> team_word_bits;
};

// A hash of a word, letter by letter, each folded and in lower case as the
// halves are ("Dąbrowska" as "dabrowska"): start from `kTeamWordSeed`.
inline constexpr std::uint32_t kTeamWordSeed = 2166136261U;
[[nodiscard]] constexpr std::uint32_t team_word_hash(std::uint32_t hash, char32_t folded) {
  return (hash ^ static_cast<std::uint32_t>(folded)) * 16777619U;
}
[[nodiscard]] constexpr std::size_t team_word_bit(std::uint32_t hash) { return (hash ^ (hash >> 16)) & 0xFFFF;
}

// A login as written, compared without regard to case: no "@" form and no
// name, which registers no form both caseless and joined.
[[nodiscard]] inline bool is_login(const NameRecord& record) {
  return record.caseless && record.joined && !record.mention;
}

// The record names its bearer only where a login stands: an account's
// login, or an outsider's that is a word in any of its forms. Whether a
// login is a word is asked only where it fits a text, as most logins of a
// large cache never do.
[[nodiscard]] bool only_in_login_place(const NameRecord& record);

[[nodiscard]] constexpr std::uint64_t pair_key(char32_t first, char32_t second) {
  return (static_cast<std::uint64_t>(first) << 32) | second;
}
// Whether a form of the team's halves may begin with the two characters,
// each folded and in lower case (see `NameTables::team_ascii_heads`).
[[nodiscard]] inline bool team_head(const NameTables& tables, char32_t first, char32_t second) {
  if (first < 0x80 && second < 0x80)
    return first >= U'a' && first <= U'z' && second >= U'a' && second <= U'z' &&
           tables.team_ascii_heads.test((first - U'a') * 26 + (second - U'a'));
  return tables.team_heads.contains(pair_key(first, second));
}

[[nodiscard]] constexpr std::uint64_t typo_key(char32_t first, std::size_t length) {
  return (static_cast<std::uint64_t>(first) << 32) | static_cast<std::uint32_t>(length);
}

// Builds the tables from the people list (team order, then the signed-in
// user), the name map (person to the first name met for them), the list of
// users and ticket people (in the order the cache gives them, repeats
// allowed) and the logins of the shared folder.
[[nodiscard]] NameTables build_name_tables(std::span<const MaskPerson> people,
                                           const std::map<std::uint64_t, std::string>& names,
                                           std::span<const PersonName> users,
                                           const std::map<std::uint64_t, std::string>& shared_logins);

// The people a joined form names ("jan.zielinski", "kowalskit"), or none
// where it is no joined form of anyone's.
[[nodiscard]] const std::vector<std::uint64_t>* joined_form_ids(const NameTables& tables, const std::string& key);

// Adds to the lists the forms of everyone waiting whose name may begin a
// word of the text; searching the text then finds them. Called once per
// text before it is searched; linear in the text.
void prepare_name_forms(const NameTables& tables, std::span<const char32_t> chars);

// The word, lower case, is a form of a surname of the person: a teammate's
// from their forms, someone else's from their display name ("baker" for Rose
// Baker; "rose" is none).
[[nodiscard]] bool is_surname_form(const NameTables& tables, std::uint64_t id, std::string_view lower);

// Adds the id to the people who bear the display name, unless it is there.
void index_display_name(std::unordered_map<std::string, std::vector<std::uint64_t>>& map, std::string_view name,
                        std::uint64_t id);

// Registers the written forms of one text for one person. Without `caseless`
// they are the text, and for four letters or more its folded and its
// upper-cased folded spelling, and its upper-cased spelling, each unless it
// is a common word ("pola", "marka", ...); a text of fewer than two letters
// registers nothing. With `caseless` the one form is the text lower-cased.
void register_name_key(NameIndex& index, std::string_view text, std::uint64_t id, bool caseless, bool mention);

// Whether `word` (the mention as written, folded and lower-cased) is the name
// of one of the people in the case: the whole display name, any part of it
// declined as a first name, or a diminutive of such a part. People are
// looked up in `people` first, then in `names`; unknown ids are skipped.
[[nodiscard]] bool is_name_in_case(std::span<const MaskPerson> people,
                                   const std::map<std::uint64_t, std::string>& names,
                                   std::span<const std::uint64_t> ids, std::string_view word, NameCase name_case);

}  // namespace mask
