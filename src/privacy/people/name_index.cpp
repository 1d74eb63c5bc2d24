#include "privacy/people/name_index.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

#include "privacy/people/common_words.h"
#include "privacy/people/name_scripts.h"
#include "privacy/people/nicknames.h"
#include "text/unicode.h"

namespace mask {

namespace {

// Lower-case words that read as ordinary Polish words; never registered as
// forms compared exactly (ordinary_forms.txt).
constexpr std::string_view kCommonWords[] = {
#include "privacy/people/ordinary_forms.inc"
};

// First names that are also ordinary words (the name facts mark them);
// their case forms would match too much running text.
bool is_common_first_name(std::string_view text) { return is_word_first_name(text); }

// The flags of a registered form beside its text.
struct FormKind {
  bool caseless = false;
  bool mention = false;
  bool joined = false;
  bool login_place_only = false;
  bool account_login = false;
  bool with_surname = false;
  bool word_surname = false;
  bool word_nickname = false;
};

// Written forms with their flags, as a text registers them.
using KeyList = std::vector<std::pair<std::string, FormKind>>;

void add_id(std::vector<std::uint64_t>& ids, std::uint64_t id) {
  if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
}

char key_flags(FormKind kind) {
  return static_cast<char>('0' + (kind.caseless ? 1 : 0) + (kind.mention ? 2 : 0) + (kind.joined ? 4 : 0) +
                           (kind.login_place_only ? 8 : 0) + (kind.with_surname ? 16 : 0) +
                           (kind.account_login ? 32 : 0) + (kind.word_surname ? 64 : 0) +
                           (kind.word_nickname ? 128 : 0));
}

// The place of the record that now holds the id.
std::size_t insert_key(NameIndex& index, std::string_view key_text, std::uint64_t id, FormKind kind) {
  std::string key(1, key_flags(kind));
  key += key_text;
  const auto [it, inserted] = index.keys.try_emplace(std::move(key), index.records.size());
  if (!inserted) {
    add_id(index.records[it->second].ids, id);
    return it->second;
  }
  NameRecord record{unicode::to_chars(key_text), {id}, kind.caseless, kind.mention};
  record.joined = kind.joined;
  record.login_place_only = kind.login_place_only;
  record.account_login = kind.account_login;
  record.with_surname = kind.with_surname;
  record.word_surname = kind.word_surname;
  record.word_nickname = kind.word_nickname;
  index.records.push_back(std::move(record));
  return index.records.size() - 1;
}

void insert_keys(NameIndex& index, const KeyList& keys, std::uint64_t id) {
  for (const auto& [text, kind] : keys) (void)insert_key(index, text, id, kind);
}

// Keys that everyone who bears a name piece shares: inserted for the first
// bearer, and the records they made then given each further one, which
// spares a cache of hundreds of people the hashing of every key again.
struct SharedKeys {
  KeyList keys;
  std::vector<std::size_t> records;  // each once
  std::unordered_set<std::uint64_t> bearers;
  bool inserted = false;
};

// With `elsewhere` the id may stand in the records by another way than
// this piece (a teammate's other spelling), so they are searched for it;
// otherwise the bearers of the piece tell, and a first name borne by
// hundreds costs no search of hundreds.
void insert_shared(NameIndex& index, SharedKeys& shared, std::uint64_t id, bool elsewhere = true) {
  if (shared.inserted) {
    if (!shared.bearers.insert(id).second) return;
    for (const std::size_t record : shared.records) {
      std::vector<std::uint64_t>& ids = index.records[record].ids;
      if (elsewhere) add_id(ids, id);
      else if (ids.back() != id) ids.push_back(id);  // the pieces of one name may share a form
    }
    return;
  }
  for (const auto& [text, kind] : shared.keys) {
    const std::size_t record = insert_key(index, text, id, kind);
    if (std::ranges::find(shared.records, record) == shared.records.end()) shared.records.push_back(record);
  }
  shared.bearers.insert(id);
  shared.inserted = true;
}

// `insert_shared` of every bearer of a piece at once, none of them known by
// another way, sorted and each once: the first makes the records, and each
// record then takes the others in turn, as it would one by one. A first
// name woken for hundreds of bearers costs no set of them and no copy of its
// keys.
void insert_for_bearers(NameIndex& index, const KeyList& keys, std::span<const std::uint64_t> bearers) {
  if (bearers.empty()) return;
  std::vector<std::size_t> records;
  for (const auto& [text, kind] : keys) {
    const std::size_t record = insert_key(index, text, bearers.front(), kind);
    if (std::ranges::find(records, record) == records.end()) records.push_back(record);
  }
  for (const std::size_t record : records) {
    std::vector<std::uint64_t>& ids = index.records[record].ids;
    ids.reserve(ids.size() + bearers.size() - 1);
    for (const std::uint64_t id : bearers.subspan(1))
      if (ids.back() != id) ids.push_back(id);  // the pieces of one name may share a form
  }
}

// The key texts of one text: see `register_name_key`.
void collect_keys(KeyList& out, std::string_view text, FormKind kind) {
  if (kind.caseless) {
    std::string_view core = text;
    while (core.starts_with('@')) core.remove_prefix(1);
    const std::size_t letters = letter_count(core);
    if (letters == 0 || (letters == 1 && unicode::char_count(core) < 3)) return;
    out.emplace_back(unicode::to_lower(text), kind);
    return;
  }
  const std::size_t letters = letter_count(text);
  if (letters < 2) return;
  const std::size_t from = out.size();
  out.emplace_back(std::string(text), kind);
  std::string upper = unicode::to_upper(text);
  if (letters >= 4) {
    out.emplace_back(fold_name_chars(text), kind);
    out.emplace_back(fold_name_chars(upper), kind);
  }
  out.emplace_back(std::move(upper), kind);
  const auto common = std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), [](const auto& key) {
    return std::ranges::find(kCommonWords, key.first) != std::end(kCommonWords);
  });
  out.erase(common, out.end());
}

std::vector<std::string_view> pieces_of(std::string_view word) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = word.find('-', start);
    out.push_back(word.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// The piece without its dots ("J.") nor the "," of "Surname, Firstname".
std::string_view without_trailing_dots(std::string_view text) {
  while (text.ends_with('.') || text.ends_with(',')) text.remove_suffix(1);
  return text;
}

// A word of a display name that names no one alone: an initial or a word
// of two letters ("Jenkins CI", "Anna QA"); as the first name, only when it
// is in capitals in a name that has lower case too ("QA Bot", "J. Nowak").
bool is_no_name_word(std::string_view name, std::string_view piece, bool first_name) {
  if (letter_count(piece) > 2) return false;
  if (!first_name) return true;
  return unicode::to_upper(piece) == piece && unicode::to_upper(name) != name;
}

// The text as written, then its other spellings, and those in the other
// script and in Polish spelling where it is in Cyrillic or `transliterated`
// (its bearer's name reads as transliterated from Cyrillic).
template <class Register>
void each_spelling(std::string_view text, Register&& register_one, bool transliterated = false) {
  register_one(text);
  for (const std::string& variant : spelling_variants(text)) register_one(variant);
  for (const std::string& script : script_spellings(text, transliterated)) register_one(script);
}

// The piece followed by the endings of an "ek" word kept whole ("Gawronek" →
// "Gawroneka"); none for another piece.
std::vector<std::string> ek_forms(std::string_view piece) {
  if (!piece.ends_with("ek")) return {};
  std::vector<std::string> out;
  for (std::string_view e : {"a", "owi", "iem", "u"}) out.push_back(std::string(piece) + std::string(e));
  return out;
}

// A lower-case form that is a word of the language, also when written
// without its diacritics ("laska" for "Łaska").
bool is_word(std::string_view lower) {
  return is_common_word(lower) || is_common_word(fold_name_chars(lower));
}

// The lower-case case forms of a first name, without those that are words
// of the language ("marek", "mark", "grace"): in lower case they are words.
std::vector<std::string> first_name_case_forms(std::string_view text) {
  std::vector<std::string> out;
  for (NameCase c : kNameCases) {
    std::string form = unicode::to_lower(decline_first_name(text, c));
    if (!is_common_word(form)) out.push_back(std::move(form));
  }
  for (const std::string& eastern : eastern_name_forms(text)) out.push_back(unicode::to_lower(eastern));
  return out;
}

// Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3.
bool has_cyrillic(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xD0 && b <= 0xD3;
  });
}

// The lower-case case forms of a first name `piece` written as `spelling`:
// of the stored spelling those `first_name_case_forms` gives where the name
// is long enough and marked no word; of another spelling (folded, in the
// other script, the Polish way) only where neither it nor the stored one is
// a word, and none of its forms is one in either language ("Kowal" of
// "Коваль" is the smith).
std::vector<std::string> lower_first_name_forms(std::string_view piece, std::string_view spelling) {
  if (letter_count(spelling) < 4 || is_common_first_name(spelling)) return {};
  if (spelling == piece) return first_name_case_forms(spelling);
  // Lower-case Cyrillic is read as a word wherever it stands: no form of
  // another spelling in it is a name.
  if (has_cyrillic(spelling)) return {};
  if (is_common_first_name(piece) || (common_words_known() && is_word(unicode::to_lower(spelling)))) return {};
  std::vector<std::string> out = first_name_case_forms(spelling);
  if (common_words_known()) std::erase_if(out, [](const std::string& form) { return is_word_form(form); });
  return out;
}

// A first name of three letters ("Jan", "Ewa") in lower case, in its case
// forms: a name only before a surname of its bearer, as "jan" alone may be
// anything.
void add_short_first_name(KeyList& keys, std::string_view piece) {
  if (letter_count(piece) != 3) return;
  for (NameCase c : kNameCases)
    collect_keys(keys, unicode::to_lower(decline_first_name(piece, c)), FormKind{.with_surname = true});
}

std::u32string lower_chars(std::u32string_view chars) {
  std::u32string out(chars);
  for (char32_t& c : out) c = unicode::lower_char(c);
  return out;
}

// The words of a name and the place of its first name, for the name asked
// last: registering one person's forms asks for them many times over.
struct NameShape {
  std::string name;
  std::vector<std::string> words;
  std::size_t first = 0;
  bool known = false;
};

const NameShape& shape_of(std::string_view name) {
  thread_local NameShape last;
  if (!last.known || last.name != name) {
    last.name = name;
    last.words = name_words(name);
    last.first = first_name_position(std::span<const std::string>(last.words));
    last.known = true;
  }
  return last;
}

std::vector<std::string> words_of(std::string_view name) { return shape_of(name).words; }
std::size_t first_word_of(std::string_view name) { return shape_of(name).first; }

// The word of a name that holds its first name; past the last word for a
// name known by its surname alone ("Wiśniewski"), whose one word is then
// a surname.
std::size_t given_word(std::string_view name, NameKind kind) {
  return kind == NameKind::Surname ? 1 : first_word_of(name);
}

bool has_id(std::span<const MaskPerson> people, std::uint64_t id) {
  return std::ranges::any_of(people, [&](const MaskPerson& p) { return p.id == id; });
}

// A first-name form as written and in capitals: the typo matcher reads only
// capitalised words, so "IWONA" must be known as well as "Iwona".
void add_first_name_form(std::unordered_set<std::string>& set, const std::string& form) {
  set.insert(unicode::to_upper(form));
  set.insert(form);
}

// The forms of the first-name table, the same for every call.
const std::unordered_set<std::string>& table_first_name_forms() {
  static const std::unordered_set<std::string> forms = [] {
    std::unordered_set<std::string> set;
    for (const FirstNameRow& row : first_name_table()) {
      for (const std::string& form : decline_name_forms(row.diminutive)) add_first_name_form(set, form);
      for (const std::string& form : decline_name_forms(row.full)) add_first_name_form(set, form);
    }
    for (const FirstNameRow& row : english_first_name_table()) {
      add_first_name_form(set, std::string(row.diminutive));
      add_first_name_form(set, std::string(row.full));
    }
    return set;
  }();
  return forms;
}

// `memo` keeps the lower-case forms of each surname piece, by its reading,
// for its further bearers.
void add_surname_forms(NameTables& tables, const MaskPerson& person,
                       std::unordered_map<std::string, std::vector<std::string>>& memo) {
  const NameKind kind = name_kind(person.name);
  if (kind == NameKind::Account) return;
  const std::vector<std::string> words = words_of(person.name);
  const std::size_t first = given_word(person.name, kind);
  const bool transliterated = reads_transliterated(person.name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == first) continue;
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      std::unordered_set<std::string>& set = tables.surname_forms[person.id];
      if (is_no_name_word(person.name, piece, false)) continue;
      std::string key(1, transliterated ? 't' : 'p');
      key += piece;
      const auto [it, fresh] = memo.try_emplace(std::move(key));
      if (fresh)
        each_spelling(piece, [&](std::string_view spelling) {
          for (const std::string& form : decline_name_forms(spelling)) it->second.push_back(unicode::to_lower(form));
          for (const std::string& form : ek_forms(spelling)) it->second.push_back(unicode::to_lower(form));
          for (const std::string& form : family_forms(spelling)) it->second.push_back(unicode::to_lower(form));
        }, transliterated);
      set.insert(it->second.begin(), it->second.end());
    }
  }
}

// Calls `each` with every English nickname of the first name: the data
// set's, then the few the table adds ("Liam", "Ally").
template <class Each>
void each_english_nickname(std::string_view piece, Each&& each) {
  const std::span<const NameRow> listed = english_nicknames(piece);
  for (const NameRow& row : listed) each(row.diminutive);
  for (const FirstNameRow& row : english_first_name_table())
    if (row.full == piece && std::ranges::none_of(listed, [&](const NameRow& r) { return r.diminutive == row.diminutive; }))
      each(row.diminutive);
}

// The forms the rows of the name facts hold for a first name piece (see
// `name_rows`): the diminutives of each row, and the full names of the rows
// other than the piece itself. For a piece in Cyrillic or read as
// transliterated, or one that reaches rows keyed otherwise, each form also
// in its other spellings and scripts ("Серёжа" as "Sierioża", "Natalya" as
// "Наталя").
std::vector<std::string> row_forms(std::string_view piece) {
  std::vector<std::string> out;
  auto add = [&](std::string_view form) {
    if (form != piece && std::ranges::find(out, form) == out.end()) out.emplace_back(form);
  };
  const std::vector<std::string_view> rows = name_rows(piece);
  for (const std::string_view full : rows) {
    add(full);
    for (const NameRow& row : polish_diminutives(full)) add(row.diminutive);
  }
  if (rows.size() > 1 || (rows.size() == 1 && rows.front() != piece) ||
      (!rows.empty() && reads_transliterated(piece))) {
    const std::size_t written = out.size();
    for (std::size_t i = 0; i < written; ++i) {
      const std::string form = out[i];
      for (const std::string& spelling : script_spellings(form, reads_transliterated(form))) add(spelling);
    }
  }
  return out;
}

// The forms of a first name piece, folded and in lower case: the name and
// its diminutives (or the full name of a diminutive) in each case.
std::vector<std::string> given_pair_forms(std::string_view piece) {
  std::vector<std::string> out;
  auto add_name = [&](std::string_view name) {
    for (const NameCase c : kNameCases) {
      std::string form = unicode::to_lower(fold_name_chars(decline_first_name(name, c)));
      if (std::ranges::find(out, form) == out.end()) out.push_back(std::move(form));
    }
  };
  add_name(piece);
  for (const std::string& variant : spelling_variants(piece)) add_name(variant);
  // "Jiří" keeps its form in every case above; a text declines it by its
  // marked vowel ("jiriego_dvoraka.pdf").
  for (const std::string& form : marked_vowel_forms(piece)) {
    std::string lower = unicode::to_lower(fold_name_chars(form));
    if (std::ranges::find(out, lower) == out.end()) out.push_back(std::move(lower));
  }
  for (const std::string& form : row_forms(piece)) add_name(form);
  for (const FirstNameRow& row : first_name_table())
    if (row.diminutive == piece && row.full != piece) add_name(row.full);
  each_english_nickname(piece, [&](std::string_view nickname) {
    std::string form = unicode::to_lower(nickname);
    if (std::ranges::find(out, form) == out.end()) out.push_back(std::move(form));
  });
  return out;
}

void add_team_half(NameTables& tables, std::unordered_map<std::string, std::vector<std::uint64_t>>& map,
                   std::string form, std::uint64_t id) {
  std::size_t at = 0;
  const char32_t first = unicode::next(form, at);
  if (at >= form.size()) return;
  const char32_t second = unicode::next(form, at);
  std::uint32_t hash = kTeamWordSeed;
  for (std::size_t k = 0; k < form.size();) hash = team_word_hash(hash, unicode::next(form, k));
  tables.team_word_bits.set(team_word_bit(hash));
  if (first >= 0x80 || second >= 0x80) {
    tables.team_heads.insert(pair_key(first, second));
  } else if (first >= U'a' && first <= U'z' && second >= U'a' && second <= U'z') {
    tables.team_ascii_heads.set((first - U'a') * 26 + (second - U'a'));
  }
  add_id(map[std::move(form)], id);
}

// The halves of a teammate's name as two words side by side read them:
// the first name's forms and the surname's, from `surname_forms`.
void add_team_halves(NameTables& tables, const MaskPerson& person,
                     std::unordered_map<std::string, std::vector<std::string>>& given_memo) {
  const NameKind kind = name_kind(person.name);
  if (kind != NameKind::Person) return;
  const auto surnames = tables.surname_forms.find(person.id);
  if (surnames == tables.surname_forms.end()) return;
  const std::vector<std::string> words = words_of(person.name);
  const std::size_t first = given_word(person.name, kind);
  if (first >= words.size()) return;
  for (std::string_view raw : pieces_of(words[first])) {
    const std::string_view piece = without_trailing_dots(raw);
    if (is_no_name_word(person.name, piece, true)) continue;
    const auto [it, fresh] = given_memo.try_emplace(std::string(piece));
    if (fresh) it->second = given_pair_forms(piece);
    for (const std::string& form : it->second) add_team_half(tables, tables.team_given, form, person.id);
  }
  for (const std::string& form : surnames->second)
    add_team_half(tables, tables.team_surnames, unicode::to_lower(fold_name_chars(form)), person.id);
}

// A login of letters alone, which may be a word ("admin", "marek").
bool plain_login(std::string_view login) { return login.find_first_of("-._0123456789") == std::string_view::npos; }

// Whose a login is: how far it names its bearer where it reads as a word.
enum class LoginOf { Teammate, Outsider, Account };

// A login that running text writes as a word, in any of its forms: "will",
// "dom", "builds", "zadania" (and the common forms above, "pola").
bool login_is_word(std::string_view login) {
  if (!common_words_known()) return false;
  const std::string lower = unicode::to_lower(login);
  return is_word_form(lower) || std::ranges::find(kCommonWords, lower) != std::end(kCommonWords);
}

// A login as written in addresses, paths and second accounts
// ("jzielinski_adm"). A teammate's login names them wherever it stands, also
// where it reads as a word ("marek", "sam"): the texts are about the team.
// Someone else's login that is a word ("will", "pola", "builds") names them
// only in a login's place; a login that is no word ("pborys") names them
// anywhere, which `only_in_login_place` tells where the login fits a text.
// An account hides no person: its login, a word or a tool's name ("admin",
// "jenkins", "gitlab"), names it only in a login's place.
void register_login(NameIndex& index, std::string_view login, std::uint64_t id, LoginOf whose) {
  KeyList keys;
  const bool place_only = whose == LoginOf::Account || (whose == LoginOf::Outsider && plain_login(login));
  collect_keys(keys, login,
               FormKind{.caseless = true, .joined = true, .login_place_only = place_only,
                        .account_login = whose == LoginOf::Account});
  insert_keys(index, keys, id);
}

// With `declined` the name in every case too; without, the case forms of
// its words, each registered alone, find it joined ("Janowi Kowalskiemu").
void register_one_order(NameIndex& index, std::string_view name, std::uint64_t id, bool declined) {
  register_name_key(index, name, id, false, false);
  if (!declined) return;
  for (const std::string& form : decline_full_name_cases(name)) register_name_key(index, form, id, false, false);
}

// With `both_orders`, a name of two words in the other order too: the
// ticket server writes "Zawadzki Robert" or "Zawadzki, Robert", the team
// "Robert Zawadzki". A teammate's words are each registered, and joined
// in either order, so only an outsider's name needs it.
// An outsider's words are registered each alone (both orders), so only
// their whole name as written is; a teammate's in every case.
// `transliterated`: the name reads as transliterated (`reads_transliterated`).
void register_whole_name(NameIndex& index, std::string_view name, std::uint64_t id, bool both_orders,
                         bool transliterated) {
  register_one_order(index, name, id, !both_orders);
  for (const std::string& variant : spelling_variants(name)) register_one_order(index, variant, id, !both_orders);
  // In its other scripts and spellings the whole name as written: its words
  // are registered in their cases each (see `register_team_member`).
  for (const std::string& script : script_spellings(name, transliterated))
    register_one_order(index, script, id, false);
  const std::vector<std::string> words = words_of(name);
  if (!both_orders || words.size() != 2) return;
  const std::string swapped = std::string(without_trailing_dots(words[1])) + " " +
                              std::string(words[0].ends_with(',') ? without_trailing_dots(words[0]) : words[0]);
  each_spelling(swapped, [&](std::string_view spelling) { register_one_order(index, spelling, id, false); },
                transliterated);
}

// A first name's form as written, folded and in capitals, also where it is
// a word in lower case ("Will", "Grace"). In capitals one of up to four
// letters that is a word ("POLA", "POLE", "LINE", "MAX" head the columns
// and options of manuals and forms, which are short) is read as a
// lower-case nickname that is a word: the person where a login stands,
// after a word that addresses them ("Ask MAX") or beside their surname
// ("MAX PIETRZAK").
void add_capitalised(KeyList& keys, std::string_view form) {
  constexpr std::size_t kLongestPlaceholder = 4;
  const std::size_t from = keys.size();
  collect_keys(keys, form, FormKind{});
  if (!common_words_known()) return;
  for (auto it = keys.begin() + static_cast<std::ptrdiff_t>(from); it != keys.end(); ++it) {
    if (unicode::char_count(it->first) > kLongestPlaceholder) continue;
    const std::string lower = unicode::to_lower(it->first);
    if (lower != it->first && unicode::to_upper(it->first) == it->first && is_word_form(lower))
      it->second.word_nickname = true;
  }
}

// A diminutive shown as the first name ("Zosia Mazur", "Elka Nowak", "Jeff
// Baker") stands for the full names it belongs to: the whole name with each
// and, for a teammate, its forms alone ("Zofia", "Zofio"). A name the data
// gives diminutives of itself ("Will", "Robert") is shown as a full name.
void register_full_first_names(NameIndex& index, std::string_view name, std::uint64_t id, bool alone) {
  std::vector<std::string> words = words_of(name);
  if (words.empty()) return;
  const std::size_t first = first_word_of(name);
  const std::string shown(without_trailing_dots(words[first]));
  std::vector<std::string_view> fulls;
  if (polish_diminutives(shown).empty() && english_nicknames(shown).empty()) fulls = full_names_of(shown);
  for (const FirstNameRow& row : first_name_table())
    if (row.diminutive == shown && std::ranges::find(fulls, row.full) == fulls.end()) fulls.push_back(row.full);
  for (const std::string_view full : fulls) {
    if (full == shown) continue;
    if (alone) {
      KeyList forms;
      for (const std::string& form : decline_name_forms(full)) add_capitalised(forms, form);
      if (letter_count(full) >= 4 && !is_common_first_name(full))
        for (const std::string& form : first_name_case_forms(full)) add_capitalised(forms, form);
      insert_keys(index, forms, id);
    }
    words[first] = std::string(full);
    std::string whole;
    for (const std::string& word : words) whole += (whole.empty() ? "" : " ") + word;
    register_whole_name(index, whole, id, !alone, reads_transliterated(whole));
  }
}

// An account is found by its display name as written, in capitals and
// folded; its words alone name no one and have no case forms.
void register_account(NameIndex& index, std::string_view name, std::uint64_t id) {
  each_spelling(name, [&](std::string_view spelling) { register_name_key(index, spelling, id, false, false); });
}

void register_logins(NameIndex& index, const MaskPerson& person, LoginOf whose) {
  if (person.login.empty()) return;
  register_login(index, person.login, person.id, whose);
  register_name_key(index, "@" + person.login, person.id, true, true);
}

// A teammate's name piece as stored, and as typed without its letters
// ("mueller", "jurgen" for Müller, Jürgen), in lower case: the teammate in
// running text and joined in a file name or login ("wang ma dostęp",
// "wang_cv.pdf"), wherever it is no word. An entry of either dictionary
// and the ordinary forms are words. Any other form of a word is read as
// a teammate's surname that is a word is read (see
// `NameRecord::word_surname`), the texts being about the team: as the
// teammate, but where the text uses it as the word ("a muller and a
// pestle"); "wang", of the rare "wanga", is the teammate. Whether it is
// such a form is asked where a text holds the spelling, as most never
// stand in any text. Not for a first name of the tables, whose forms that
// are words are the words ("lisa", "lena"). Three letters name no one
// alone (see `add_short_first_name`).
void add_stored_lower(KeyList& keys, std::string_view piece) {
  if (!common_words_known() || letter_count(piece) < 4 || has_cyrillic(piece) || is_common_first_name(piece)) return;
  std::vector<std::string> spellings{unicode::to_lower(piece)};
  auto add = [&](std::string spelling) {
    if (std::ranges::find(spellings, spelling) == spellings.end()) spellings.push_back(std::move(spelling));
  };
  add(fold_name_chars(spellings.front()));
  for (const std::string& variant : spelling_variants(piece)) add(unicode::to_lower(variant));
  const bool first_name = is_known_first_name(piece) || !full_names_of(piece).empty() ||
                          !polish_diminutives(piece).empty() || !english_nicknames(piece).empty();
  for (std::string& spelling : spellings) {
    if (is_common_word(spelling) || std::ranges::find(kCommonWords, spelling) != std::end(kCommonWords)) continue;
    keys.emplace_back(std::move(spelling), FormKind{.joined = true, .word_surname = !first_name});
  }
}

// The keys of a teammate's name piece in every spelling and form, in the
// order they are inserted: the same for everyone who bears the piece in the
// same place of a name read the same way, so made once (see
// `register_team_member`).
KeyList team_piece_keys(std::string_view piece, bool given, bool transliterated) {
  KeyList keys;
  add_stored_lower(keys, piece);
  each_spelling(piece, [&](std::string_view spelling) {
    for (const std::string& form : decline_name_forms(spelling)) {
      if (given) add_capitalised(keys, form);
      else collect_keys(keys, form, FormKind{});
    }
    if (given) {
      for (const std::string& form : lower_first_name_forms(piece, spelling)) add_capitalised(keys, form);
      add_short_first_name(keys, spelling);
    } else {
      for (const std::string& form : ek_forms(spelling))
        collect_keys(keys, form, FormKind{});
      for (const std::string& form : family_forms(spelling))
        collect_keys(keys, form, FormKind{});
    }
  }, transliterated);
  return keys;
}

// `memo` keeps `team_piece_keys` by piece, place and reading for further
// bearers.
void register_team_member(NameIndex& index, const MaskPerson& person,
                          std::unordered_map<std::string, KeyList>& memo) {
  const NameKind kind = name_kind(person.name);
  if (kind == NameKind::Account) {
    register_account(index, person.name, person.id);
    register_logins(index, person, LoginOf::Account);
    return;
  }
  const bool transliterated = reads_transliterated(person.name);
  register_whole_name(index, person.name, person.id, false, transliterated);
  const std::vector<std::string> words = words_of(person.name);
  const std::size_t first = given_word(person.name, kind);
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      if (is_no_name_word(person.name, piece, i == first)) continue;
      std::string key{i == first ? 'g' : 's', transliterated ? 't' : 'p'};
      key += piece;
      const auto [it, fresh] = memo.try_emplace(std::move(key));
      if (fresh) it->second = team_piece_keys(piece, i == first, transliterated);
      insert_keys(index, it->second, person.id);
    }
  }
  register_full_first_names(index, person.name, person.id, true);
  register_logins(index, person, LoginOf::Teammate);
}

// The keys of a surname piece in every spelling and form, the same for
// everyone who bears it.
KeyList other_surname_keys(std::string_view piece, bool transliterated) {
  KeyList keys;
  each_spelling(piece, [&](std::string_view spelling) {
    for (const std::string& form : decline_name_forms(spelling)) collect_keys(keys, form, {});
    for (const std::string& form : ek_forms(spelling)) collect_keys(keys, form, {});
    for (const std::string& form : family_forms(spelling)) collect_keys(keys, form, {});
  }, transliterated);
  return keys;
}

// `memo` keeps the keys of each surname piece for its further bearers;
// `transliterated` is the name's answer of `reads_transliterated`, kept by
// the waiting person.
void register_other_spelling(NameIndex& index, std::unordered_map<std::string, KeyList>& memo, std::uint64_t id,
                             std::string_view name, NameKind kind, bool transliterated) {
  if (kind == NameKind::Account) {
    register_account(index, name, id);
    return;
  }
  register_whole_name(index, name, id, true, transliterated);
  const std::vector<std::string> words = words_of(name);
  const std::size_t first = given_word(name, kind);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == first) continue;
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      if (is_no_name_word(name, piece, false)) continue;
      // Keyed by the spellings asked for too: a piece of a transliterated name has more.
      const auto [it, fresh] = memo.try_emplace(transliterated ? "\t" + std::string(piece) : std::string(piece));
      if (fresh) it->second = other_surname_keys(piece, transliterated);
      insert_keys(index, it->second, id);
    }
  }
  register_full_first_names(index, name, id, false);
}


// A nickname in lower case: one that is no word of either language ("liz",
// "maggie") names its bearer as a lower-case full first name does; one
// that is a word ("will", "bob", "pat") only where a login stands, before a
// possessive and its noun or before the bearer's surname (see
// `word_nickname_place`). Two letters ("ed") name no one.
void add_lower_nickname(KeyList& keys, std::string_view nickname) {
  if (letter_count(nickname) < 3) return;
  const std::string lower = unicode::to_lower(nickname);
  if (!common_words_known()) return;
  collect_keys(keys, lower, FormKind{.word_nickname = is_word_form(lower)});
}

// The diminutives and nicknames of a first name piece: the Polish ones,
// those of every row of the name facts it reaches (see `row_forms`), in
// every case, also in lower case where they are no word; the English ones
// as written, in capitals and in lower case. English has no case endings.
KeyList diminutive_keys(std::string_view piece) {
  KeyList keys;
  for (const std::string& diminutive : row_forms(piece)) {
    for (const std::string& form : decline_name_forms(diminutive)) collect_keys(keys, form, FormKind{});
    if (letter_count(diminutive) < 4 || is_common_first_name(diminutive) || is_common_first_name(piece) ||
        !common_words_known())
      continue;
    // A form that is also a word ("elkę", of the learner's car) is the
    // person where a word could not stand: see `add_lower_nickname`.
    // Two cases often share a form ("Adka", "Dorce"): a word is looked up once.
    std::vector<std::string> seen;
    auto add_lower = [&](std::string form) {
      if (std::ranges::find(seen, form) != seen.end()) return;
      collect_keys(keys, form, FormKind{.word_nickname = is_word_form(form)});
      seen.push_back(std::move(form));
    };
    for (const NameCase c : kNameCases) add_lower(unicode::to_lower(decline_first_name(diminutive, c)));
    // One in "io" has "iu" in the vocative and locative, as it has
    // capitalised: "pawciu", "o rafciu", which chat writes most. (Its other
    // cases would cost a look-up each at every start.)
    const std::string lower = unicode::to_lower(diminutive);
    if (lower.ends_with("io")) add_lower(lower.substr(0, lower.size() - 1) + "u");
  }
  each_english_nickname(piece, [&](std::string_view nickname) {
    // One that is a word ("Dot", "Deb", "Will") is a name capitalised, as
    // written; in capitals it is the word ("DOT", "DEB").
    const std::string lower = unicode::to_lower(nickname);
    if (common_words_known() && is_word_form(lower)) keys.emplace_back(std::string(nickname), FormKind{});
    else add_capitalised(keys, nickname);
    add_lower_nickname(keys, nickname);
  });
  return keys;
}

// The keys of a first name alone, as a teammate's are registered: the same
// for everyone who bears it, so built once. Its diminutives wait (see
// `WaitingForms::diminutives`).
// `stored` is the piece as the name holds it where `piece` is another
// spelling of it.
KeyList first_name_keys(std::string_view piece, std::string_view stored) {
  KeyList keys;
  // An initial or a two-letter word names nobody alone.
  if (letter_count(piece) < 3) return keys;
  for (const std::string& form : decline_name_forms(piece)) add_capitalised(keys, form);
  for (const std::string& form : lower_first_name_forms(stored, piece)) add_capitalised(keys, form);
  add_short_first_name(keys, piece);
  return keys;
}

// The lower-case forms of one surname piece, and whether the piece in lower
// case is a word of the language.
struct LowerSurname {
  SharedKeys keys;
  bool word = false;
  // A word as written, not only without its diacritics ("dvorak" is a
  // word, "dvořák" none).
  bool written_word = false;
};

// The lower-case forms of a surname piece, each with `kind`; with
// `folded`, also without their diacritics.
KeyList lower_forms(std::string_view piece, FormKind kind, bool folded_too = true) {
  KeyList keys;
  for (const auto& forms : {decline_name_forms(piece), ek_forms(piece)}) {
    for (const std::string& form : forms) {
      std::string lower = unicode::to_lower(form);
      std::string folded = fold_name_chars(lower);
      if (folded_too && folded != lower) keys.emplace_back(std::move(folded), kind);
      keys.emplace_back(std::move(lower), kind);
    }
  }
  return keys;
}

// A surname in lower case counts only where it cannot be a word ("wilk",
// "kot", "wróbel" are), and only with the words known: without them none.
// One that is a word only without its diacritics ("Dvořák": the "dvorak"
// layout) counts as written, and not folded.
LowerSurname lower_surname_keys(std::string_view piece) {
  LowerSurname out;
  const std::string lower = unicode::to_lower(piece);
  out.written_word = is_common_word(lower);
  out.word = out.written_word || is_common_word(fold_name_chars(lower));
  if (!common_words_known() || out.written_word || letter_count(piece) < 4) return out;
  // A form that is a word in the text ("mazurka" of "Mazurek") is
  // refused where the text is searched, in whichever form it stands; no
  // form is looked up here.
  out.keys.keys = lower_forms(piece, FormKind{.joined = true}, !out.word);
  return out;
}

// A teammate's surname that is a word ("kowalski", "wójcik", "wiśniewska")
// names them in lower case too, the texts being about the team, except
// where the text uses it as the word (see `adjective_after_noun`; a form
// that is an English word, "bank", stays one, as English writes names in
// capitals: the finder asks that where the form stands). Empty for any
// other piece. Only the entries of the dictionaries are asked, a woman's
// surname in "-ska" by the man's ("wiśniewski"), so that a call builds its
// tables with a few bisections per teammate.
SharedKeys team_word_keys(std::string_view piece, bool word) {
  SharedKeys out;
  std::string lower = unicode::to_lower(piece);
  if (!common_words_known() || letter_count(piece) < 4) return out;
  if (!word && (lower.ends_with("ska") || lower.ends_with("cka"))) {
    std::string man = lower.substr(0, lower.size() - 1) + "i";
    word = is_word(man);
  }
  if (!word) return out;
  out.keys = lower_forms(piece, FormKind{.joined = true, .word_surname = true});
  return out;
}

// The lower-case forms of an outsider's surname that is another word of
// Polish ("wilk", "mazura", "gołębiem", "lisowi"), and of a teammate's of
// three letters, too short for `team_word_keys` ("kot"): the person only
// where the text's syntax puts one, as a nickname that is a word is (where
// a login stands, after a word that addresses someone or a preposition
// that takes a person in its case, beside another name in a list; see
// `person_stands_at`); the word anywhere else ("wilk w owczej skórze").
KeyList outsider_noun_keys(std::string_view piece) {
  if (!common_words_known() || letter_count(piece) < 3) return {};
  return lower_forms(piece, FormKind{.word_nickname = true});
}

// What depends on a name piece alone, built once for all who bear it.
struct PieceKeys {
  std::unordered_map<std::string, SharedKeys> first_names;
  // Those first names in the order first met.
  std::vector<std::string> first_name_order;
  // The keys of their other spellings, for those whose names read as
  // transliterated.
  std::unordered_map<std::string, SharedKeys> crossed_first_names;
  std::unordered_map<std::string, LowerSurname> surnames;
  // A teammate's surname piece that is a word of Polish: its lower-case forms.
  std::unordered_map<std::string, SharedKeys> team_words;
  // Whether a surname piece in lower case is a word, for those whose lower
  // forms wait.
  std::unordered_map<std::string, bool> surname_words;
  // The keys of an outsider's surname piece as written (see
  // `register_other_spelling`).
  std::unordered_map<std::string, KeyList> other_surnames;
};

// The first name of someone outside the people list: a first name alone
// then names everyone known by it; where the name reads as transliterated
// (`transliterated`), in its other scripts and spellings too ("Оксана",
// "Wasyl").
void register_other_first_name(NameIndex& index, PieceKeys& memo, std::uint64_t id, std::string_view name,
                               bool teammate, bool transliterated) {
  const std::vector<std::string> words = words_of(name);
  if (words.empty()) return;
  for (std::string_view raw : pieces_of(words[first_word_of(name)])) {
    const std::string_view piece = without_trailing_dots(raw);
    const auto [it, fresh] = memo.first_names.try_emplace(std::string(piece));
    if (fresh) {
      it->second.keys = first_name_keys(it->first, it->first);
      memo.first_name_order.push_back(it->first);
    }
    insert_shared(index, it->second, id, teammate);
    // A Polish given name beside a surname from abroad ("Anna" of "Anna
    // Bahas") is written so in Polish text: only a name that reads
    // transliterated itself, or is in Cyrillic, is crossed alone.
    if (!transliterated) continue;
    // Kept apart from the piece's own keys, whose diminutives wait by them.
    const auto [other, fresh_other] = memo.crossed_first_names.try_emplace(it->first);
    if (fresh_other && reads_transliterated(piece))
      for (const std::string& spelling : script_spellings(piece, true)) {
        KeyList keys = first_name_keys(spelling, piece);
        std::ranges::move(keys, std::back_inserter(other->second.keys));
      }
    if (!other->second.keys.empty()) insert_shared(index, other->second, id, teammate);
  }
}

// First name and surname joined in a login, an address or a path, folded
// and in lower case: "jan.zielinski", "jan_zielinski", "jan-zielinski", "janzielinski",
// "zielinski.jan", and with the initial "jzielinski", "j.zielinski" where
// the surname is no word.
// The joined forms map and its pairs, with the key added for the id.
// With `unless_word` the form names the id only where that word is none
// (see `NameTables::joined_unless_word`).
void add_joined(const NameTables& tables, std::uint64_t id, std::initializer_list<std::string_view> parts,
                std::string_view unless_word = {}) {
  std::string key;
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  key.reserve(size);
  for (std::string_view part : parts) key += part;
  std::size_t at = 0;
  const char32_t first = unicode::next(key, at);
  const char32_t second = unicode::next(key, at);
  tables.joined_pairs.insert(pair_key(first, second));
  tables.longest_joined = std::max(tables.longest_joined, unicode::char_count(key));
  std::vector<std::uint64_t>& ids = tables.joined_forms[key];
  const bool present = std::ranges::find(ids, id) != ids.end();
  if (unless_word.empty()) {
    // Named outright now: no longer only where the word is none.
    if (present && !tables.joined_unless_word.empty())
      if (const auto pending = tables.joined_unless_word.find(key); pending != tables.joined_unless_word.end())
        std::erase(pending->second.ids, id);
  } else if (!present) {
    NameTables::UnlessWord& wait = tables.joined_unless_word[key];
    wait.glued = unless_word;
    wait.ids.push_back(id);
  }
  if (!present) ids.push_back(id);
}

// With the initial: "jzielinski", "j.zielinski", "j_zielinski", where the
// surname is no word.
void register_joined_initial(const NameTables& tables, std::uint64_t id, std::string_view given,
                             std::string_view surname) {
  if (letter_count(surname) < 3 || given.empty()) return;
  std::size_t end = 0;
  (void)unicode::next(given, end);
  const std::string_view initial = given.substr(0, end);
  add_joined(tables, id, {initial, surname});
  add_joined(tables, id, {initial, ".", surname});
  add_joined(tables, id, {initial, "_", surname});
  // After the surname: "kowalskit_umowa.pdf", "KowalskiT", "johnsonm",
  // "walker_e_payslip.pdf", where that is no form of a word ("lisa" for Anna
// Lis, "jaworskim" for Marcin Jaworski).
  const std::string glued = std::string(surname) + std::string(initial);
  if (!common_words_known()) return;
  add_joined(tables, id, {surname, initial}, glued);
  add_joined(tables, id, {surname, "_", initial}, glued);
  add_joined(tables, id, {surname, ".", initial}, glued);
}

// The initials a surname is written with: its first letter, and the two of
// a Polish digraph ("ch" of "Chmielewski": "piotrek_ch").
std::vector<std::string_view> surname_initials(std::string_view surname) {
  std::vector<std::string_view> out;
  std::size_t end = 0;
  if (surname.empty()) return out;
  (void)unicode::next(surname, end);
  out.push_back(surname.substr(0, end));
  for (std::string_view digraph : {"ch", "cz", "sz", "rz", "dz"})
    if (surname.size() > 2 && surname.starts_with(digraph)) out.push_back(digraph);
  return out;
}

// A first name with the initial of the surname: "tomasz.k", "justyna_w".
void register_given_initial(const NameTables& tables, std::uint64_t id, std::string_view given,
                            std::string_view surname) {
  if (letter_count(given) < 3) return;
  for (std::string_view initial : surname_initials(surname)) {
    add_joined(tables, id, {given, ".", initial});
    add_joined(tables, id, {given, "_", initial});
  }
}

// The initial joined with a surname ("pkot" for Paweł Kot) is an entry of
// the dictionaries, which no one's initial form may take.
bool initial_joined_is_word(std::string_view given, std::string_view surname) {
  if (given.empty()) return true;
  std::size_t end = 0;
  (void)unicode::next(given, end);
  return is_word(std::string(given.substr(0, end)) + std::string(surname));
}

void register_joined(const NameTables& tables, std::uint64_t id, std::string_view given, std::string_view surname,
                     bool with_initial) {
  if (letter_count(given) >= 2) {
    add_joined(tables, id, {given, ".", surname});
    add_joined(tables, id, {given, "_", surname});
    add_joined(tables, id, {given, "-", surname});
    add_joined(tables, id, {given, surname});
    add_joined(tables, id, {surname, ".", given});
    add_joined(tables, id, {surname, "_", given});
    add_joined(tables, id, {surname, given});
  }
  register_given_initial(tables, id, given, surname);
  if (with_initial) register_joined_initial(tables, id, given, surname);
}

// Each piece of at least `min_letters` letters of the words of a name
// other than its first name, with that first name folded and lower-cased;
// for a surname alone its pieces with no first name; nothing for an
// account or a first name alone.
template <class Visit>
// With `scripts` (the name's answer of `reads_transliterated`), each piece's
// other spellings too: its Latin ones where it is in Cyrillic, and where the
// answer is true its Cyrillic and Polish ones ("kowalenko_umowa.pdf" for
// Kovalenko).
void each_surname_piece(std::string_view name, NameKind kind, std::size_t min_letters, std::optional<bool> scripts,
                        Visit&& visit) {
  const std::vector<std::string> words = words_of(name);
  if (kind == NameKind::Account || words.size() < (kind == NameKind::Surname ? 1 : 2)) return;
  const std::size_t first = given_word(name, kind);
  const std::string given = first < words.size() ? unicode::to_lower(fold_name_chars(
                                                       without_trailing_dots(pieces_of(words[first]).front())))
                                                 : std::string();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == first) continue;
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      if (letter_count(piece) < min_letters) continue;
      visit(given, piece, false);
      if (scripts.has_value())
        for (const std::string& spelling : script_spellings(piece, *scripts)) visit(given, spelling, true);
    }
  }
}

// The diminutives and nicknames of the first name of a name, folded and in
// lower case.
std::vector<std::string> team_diminutives(std::string_view name, NameKind kind) {
  std::vector<std::string> out;
  const std::vector<std::string> words = words_of(name);
  const std::size_t first = given_word(name, kind);
  if (first >= words.size()) return out;
  const std::string_view piece = without_trailing_dots(pieces_of(words[first]).front());
  for (const std::string& form : row_forms(piece)) out.push_back(unicode::to_lower(fold_name_chars(form)));
  each_english_nickname(piece, [&](std::string_view nickname) { out.push_back(unicode::to_lower(nickname)); });
  return out;
}

// A person's surnames in lower case, into `index` unless it is none, and
// joined with the first name.
void register_lower_forms(NameIndex* index, const NameTables& tables, PieceKeys& memo, std::uint64_t id,
                          std::string_view name, NameKind kind) {
  const std::optional<bool> scripts =
      index != nullptr ? std::optional<bool>(reads_transliterated(name)) : std::nullopt;
  each_surname_piece(name, kind, 2, scripts, [&](const std::string& given, std::string_view piece, bool derived) {
    const std::string surname = unicode::to_lower(fold_name_chars(piece));
    // An outsider's forms with the initial wait: see `register_initial_forms`.
    bool with_initial = false;
    if (index != nullptr) {
      const auto [it, fresh] = memo.surnames.try_emplace(std::string(piece));
      if (fresh) it->second = lower_surname_keys(piece);
      // Another spelling that is a word ("Kowal" of "Коваль") is the word in
      // lower case: only the stored spelling names a teammate so.
      if (derived) {
        if (!it->second.word && !has_cyrillic(piece)) insert_shared(*index, it->second.keys, id);
      } else {
        const auto [word, fresh_word] = memo.team_words.try_emplace(std::string(piece));
        if (fresh_word) word->second = team_word_keys(piece, it->second.written_word);
        if (fresh_word && word->second.keys.empty() && it->second.word) word->second.keys = outsider_noun_keys(piece);
        insert_shared(*index, word->second.keys.empty() ? it->second.keys : word->second, id);
      }
      with_initial = !it->second.word || !initial_joined_is_word(given, surname);
      // A teammate's diminutives and nicknames with the initial too:
      // "kasia.d", "piotrek_ch", "tomek_k", "liz_w".
      for (const std::string& diminutive : team_diminutives(name, kind))
        register_given_initial(tables, id, diminutive, surname);
    }
    register_joined(tables, id, given, surname, with_initial);
  });
}

// An outsider's initial joined with a surname ("jzielinski"; "pkot" where
// that is no word), which `register_lower_forms` leaves to the realisation.
void register_initial_forms(const NameTables& tables, PieceKeys& memo, std::uint64_t id, std::string_view name,
                            NameKind kind) {
  each_surname_piece(name, kind, 3, std::nullopt, [&](const std::string& given, std::string_view piece, bool) {
    const auto [it, fresh] = memo.surname_words.try_emplace(std::string(piece));
    if (fresh) it->second = is_word(unicode::to_lower(piece));
    const std::string surname = unicode::to_lower(fold_name_chars(piece));
    if (!it->second || !initial_joined_is_word(given, surname)) register_joined_initial(tables, id, given, surname);
  });
}

// An outsider's surname that is a word and names them in lower case as a
// teammate's does, where the text can tell the word: an adjective in "-ski",
// "-cki" or "-dzki" ("witkowska"; the adjective stands after its noun), or
// a word of English alone ("walker"; the person stands where a login does
// or someone is addressed). Other words of Polish ("wilk", "gołąb",
// "węgiel") stand in ordinary sentences wherever a name could, so in lower
// case they name someone only where the syntax marks a person (see
// `outsider_noun_keys`).
bool outsider_word_names(std::string_view piece) {
  const std::string lower = unicode::to_lower(piece);
  for (std::string_view ending : {"ski", "ska", "cki", "cka", "dzki", "dzka"})
    if (lower.ends_with(ending)) return true;
  return is_word_form_in(lower, WordLanguage::English) && !is_word_form_in(lower, WordLanguage::Polish);
}

// The lower-case surname forms alone, as `register_lower_forms` registers
// them, with those of a surname that is a word where the text can tell the
// word (see `outsider_word_names` and `outsider_noun_keys`).
void register_lower_surnames(NameIndex& index, PieceKeys& memo, std::uint64_t id, std::string_view name,
                             NameKind kind, bool transliterated) {
  each_surname_piece(name, kind, 2, transliterated, [&](const std::string&, std::string_view piece, bool derived) {
    const auto [it, fresh] = memo.surnames.try_emplace(std::string(piece));
    if (fresh) it->second = lower_surname_keys(piece);
    if (derived) {
      if (!it->second.word && !has_cyrillic(piece)) insert_keys(index, it->second.keys.keys, id);
      return;
    }
    const auto [word, fresh_word] = memo.team_words.try_emplace(std::string(piece));
    if (fresh_word && outsider_word_names(piece))
      word->second.keys = team_word_keys(piece, it->second.written_word).keys;
    else if (fresh_word && it->second.word)
      word->second.keys = outsider_noun_keys(piece);
    insert_keys(index, word->second.keys.empty() ? it->second.keys.keys : word->second.keys, id);
  });
}

// A teammate's diminutives and nicknames, the keys of each name piece built
// once for all who bear it.
void register_diminutives(NameIndex& index, std::unordered_map<std::string, SharedKeys>& memo,
                          const MaskPerson& person) {
  if (is_account_name(person.name)) return;
  for (const std::string& word : words_of(person.name)) {
    for (std::string_view piece : pieces_of(word)) {
      const auto [it, fresh] = memo.try_emplace(std::string(piece));
      if (fresh) it->second.keys = diminutive_keys(piece);
      if (!it->second.keys.empty()) insert_shared(index, it->second, person.id);
    }
  }
}

void add_typo_spelling(NameTables& tables, std::string_view spelling, std::uint64_t id) {
  std::u32string chars = unicode::to_chars(spelling);
  if (chars.empty()) return;
  std::vector<TypoWord>& list = tables.typo_words[typo_key(chars.front(), chars.size())];
  for (TypoWord& word : list) {
    if (word.chars == chars) {
      add_id(word.ids, id);
      return;
    }
  }
  std::u32string lower = lower_chars(chars);
  list.push_back(TypoWord{std::move(chars), std::move(lower), {id}});
}

void add_typo_words(NameTables& tables, const MaskPerson& person) {
  if (is_account_name(person.name)) return;
  for (const std::string& word : words_of(person.name)) {
    for (std::string_view raw : pieces_of(word)) {
      const std::string_view piece = without_trailing_dots(raw);
      if (letter_count(piece) < 5) continue;
      const std::string upper = unicode::to_upper(piece);
      add_typo_spelling(tables, piece, person.id);
      add_typo_spelling(tables, fold_name_chars(piece), person.id);
      add_typo_spelling(tables, fold_name_chars(upper), person.id);
      add_typo_spelling(tables, upper, person.id);
    }
  }
}

// The letter as the first letters of names are compared: folded, lower case.
char32_t start_char(char32_t c) { return unicode::lower_char(strip_diacritic(c)); }

// The first two letters of a word, or with the third (0 for two).
constexpr std::uint64_t start_key(char32_t a, char32_t b, char32_t c) {
  return (static_cast<std::uint64_t>(a) << 42) | (static_cast<std::uint64_t>(b) << 21) | c;
}

// Every form of a name piece begins as the piece does: with its first three
// letters when it has five or more ("Kozieł", "Kozła"; "Gołąb", "Gołębia"),
// with its first two otherwise ("Ewa", "Ewie").
std::optional<std::uint64_t> piece_start(std::string_view piece) {
  const std::u32string chars = unicode::to_chars(piece);
  if (chars.size() < 2) return std::nullopt;
  const bool long_piece = letter_count(piece) >= 5 && chars.size() >= 3;
  return start_key(start_char(chars[0]), start_char(chars[1]), long_piece ? start_char(chars[2]) : 0);
}

}  // namespace

struct WaitingForms {
  struct Person {
    std::uint64_t id = 0;
    std::string name;   // empty for a login alone
    std::string login;  // of the shared folder, for someone outside the team
    NameKind kind = NameKind::Person;
    // The name reads as transliterated: asked once, when it is set aside.
    bool transliterated = false;
    // Its forms as stored are registered; and those of its other spellings.
    bool done = false;
    bool spellings_done = false;
    // The pieces a text must begin a word with, with the sounds of each,
    // made when a text first may hold another spelling of them.
    std::vector<std::pair<std::u32string, SoundStem>> sounds;
  };
  std::vector<Person> people;
  // `start_key` of the beginnings of their names to the people, by place.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> by_start;
  // `script_head` of the pieces of names in Cyrillic or read back to it to
  // the people, by place: their other spellings are made only when a text
  // may hold one.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> by_script_head;
  // `head_first_sound` of every key there: most words begin with none.
  std::uint32_t script_first_sounds = 0;
  // Flags and text of every form in the lists, as `insert_key` keys them.
  std::unordered_set<std::string> keys;
  PieceKeys memo;
  // Person to their places in `people`, made the first time it is asked
  // for (see `places_of`).
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> places_by_id;
  // A login waits that begins with a digit ("2fast"): words that begin so
  // are looked up too.
  bool digit_start = false;
  // The diminutives and nicknames of a first name that people outside the
  // team bear, registered for all its bearers at once when a text begins a
  // word as one of them does: most texts name few of them.
  struct Diminutives {
    std::string piece;
    std::vector<std::uint64_t> bearers;
    bool done = false;
  };
  std::vector<Diminutives> diminutives;
  // The keys of the diminutives of the team's name pieces, which an
  // outsider's first name of the same piece takes as they are.
  std::unordered_map<std::string, KeyList> team_diminutive_keys;
  // `start_key` of the beginnings of those forms to their places.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> diminutive_starts;
};

namespace {

// An outsider's login of the shared folder waits for a word that begins as
// it does ("anowak", "@anowak", "anowak_adm").
void add_waiting_login(WaitingForms& waiting, std::uint64_t id, std::string_view login) {
  const auto place = static_cast<std::uint32_t>(waiting.people.size());
  waiting.people.push_back({id, {}, std::string(login)});
  if (const std::optional<std::uint64_t> start = piece_start(login)) waiting.by_start[*start].push_back(place);
  if (!login.empty() && is_ascii_digit(static_cast<unsigned char>(login.front()))) waiting.digit_start = true;
}

// The diminutives and nicknames of a first name wait for its bearers
// outside the team, each for a word that begins as it does: with its first
// three letters when it has four or more ("Kasia", "Kasię"; "Elka",
// "elkę"), with two otherwise ("Ela", "Eli").
void add_waiting_diminutives(WaitingForms& waiting, std::string_view piece,
                             const std::unordered_set<std::uint64_t>& bearers) {
  const auto place = static_cast<std::uint32_t>(waiting.diminutives.size());
  bool any = false;
  auto wait_for = [&](std::string_view diminutive) {
    const std::u32string chars = unicode::to_chars(diminutive);
    if (chars.size() < 2) return;
    const char32_t third = letter_count(diminutive) >= 4 && chars.size() >= 3 ? start_char(chars[2]) : 0;
    std::vector<std::uint32_t>& list = waiting.diminutive_starts[start_key(start_char(chars[0]), start_char(chars[1]), third)];
    if (list.empty() || list.back() != place) list.push_back(place);
    any = true;
  };
  for (const std::string& form : row_forms(piece)) wait_for(form);
  each_english_nickname(piece, wait_for);
  if (!any) return;
  std::vector<std::uint64_t> ids(bearers.begin(), bearers.end());
  std::ranges::sort(ids);
  waiting.diminutives.push_back({std::string(piece), std::move(ids)});
}

// The places of the person in the waiting list; the map is made at the
// first question, so a call that asks none pays nothing for it.
const std::vector<std::uint32_t>* places_of(WaitingForms& waiting, std::uint64_t id) {
  if (waiting.places_by_id.empty())
    for (std::uint32_t place = 0; place < waiting.people.size(); ++place)
      waiting.places_by_id[waiting.people[place].id].push_back(place);
  const auto places = waiting.places_by_id.find(id);
  return places == waiting.places_by_id.end() ? nullptr : &places->second;
}

// A login of the shared folder, of someone outside the team. Its bearer is
// an account by their display name, or by the login where the cache names
// them nowhere, where it is letters alone ("admin"; "jkowalski2" names a
// person as well as "jkowalski").
void register_shared_login(NameIndex& index, WaitingForms& waiting, std::uint64_t id, std::string_view login) {
  std::optional<std::string_view> name;
  if (const std::vector<std::uint32_t>* places = places_of(waiting, id))
    for (const std::uint32_t place : *places)
      if (!waiting.people[place].name.empty()) name = waiting.people[place].name;
  const bool account = name ? is_account_name(*name) : plain_login(login) && is_account_name(login);
  register_login(index, login, id, account ? LoginOf::Account : LoginOf::Outsider);
  register_name_key(index, "@" + std::string(login), id, true, true);
}

// The pieces of a name a text must begin a word with to name its bearer:
// those of the words other than the first name, of three letters or more;
// the first name's where there are none.
// `each` must not ask for the shape of another name.
template <class Each>
void each_waiting_piece(std::string_view name, NameKind kind, Each&& each) {
  const std::vector<std::string>& words = shape_of(name).words;
  if (words.empty()) return;
  const std::size_t first = given_word(name, kind);
  bool any = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == first) continue;
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      if (letter_count(piece) <= 2) continue;
      each(piece, true);
      any = true;
    }
  }
  if (!any && first < words.size())
    for (std::string_view raw : pieces_of(words[first])) each(without_trailing_dots(raw), false);
}

// A form of every text of the call names someone by a word of their name
// that is no initial (the surname, or another spelling of it); a name of
// initials and a first name is found by its first name.
void add_waiting(WaitingForms& waiting, std::uint64_t id, std::string_view name, NameKind kind, bool transliterated) {
  const auto place = static_cast<std::uint32_t>(waiting.people.size());
  waiting.people.push_back({id, std::string(name), {}, kind, transliterated});
  const std::vector<std::string>& words = shape_of(name).words;
  if (words.empty()) return;
  const std::size_t first = given_word(name, kind);
  // Waits for the beginnings of its other spellings too ("Kowalenko",
  // "Шевченко"), by the sounds they share, so that no spelling is made for
  // a name no text names.
  auto add_piece = [&](std::string_view piece, bool surname) {
    auto wait_for = [&](std::string_view spelling) {
      const std::optional<std::uint64_t> start = piece_start(spelling);
      if (!start) return;
      std::vector<std::uint32_t>& list = waiting.by_start[*start];
      if (list.empty() || list.back() != place) list.push_back(place);
    };
    wait_for(piece);
    for (const std::string& variant : spelling_variants(piece)) wait_for(variant);
    if (!transliterated || (!surname && !reads_transliterated(piece))) return;
    if (const std::optional<std::uint32_t> head = script_head(piece)) {
      std::vector<std::uint32_t>& list = waiting.by_script_head[*head];
      if (list.empty() || list.back() != place) list.push_back(place);
      waiting.script_first_sounds |= head_first_sound(*head);
    }
  };
  // The initial joined with the surname ("jzielinski", "j.zielinski").
  const std::u32string given =
      first < words.size() ? unicode::to_chars(without_trailing_dots(pieces_of(words[first]).front())) : U"";
  auto add_initial = [&](std::string_view piece) {
    const std::u32string surname = unicode::to_chars(piece);
    if (given.empty() || surname.size() < 2) return;
    const char32_t initial = start_char(given.front());
    for (const std::uint64_t start : {start_key(initial, start_char(surname[0]), start_char(surname[1])),
                                      start_key(initial, U'.', start_char(surname[0])),
                                      start_key(initial, U'_', start_char(surname[0]))}) {
      std::vector<std::uint32_t>& list = waiting.by_start[start];
      if (list.empty() || list.back() != place) list.push_back(place);
    }
  };
  each_waiting_piece(name, kind, [&](std::string_view piece, bool surname) {
    add_piece(piece, surname);
    if (surname) add_initial(piece);
  });
}

// The record of the list with these characters and flags; the list holds
// its forms longest first.
NameRecord* find_record(std::vector<NameRecord>& list, const NameRecord& like) {
  auto it = std::ranges::partition_point(list, [&](const NameRecord& r) { return r.chars.size() > like.chars.size(); });
  for (; it != list.end() && it->chars.size() == like.chars.size(); ++it)
    if (it->chars == like.chars && it->caseless == like.caseless && it->mention == like.mention &&
        it->joined == like.joined && it->login_place_only == like.login_place_only &&
        it->account_login == like.account_login && it->with_surname == like.with_surname &&
        it->word_surname == like.word_surname && it->word_nickname == like.word_nickname)
      return &*it;
  return nullptr;
}

// A list holds forms of few heads ("An", "AN"): each looked up once per run.
void index_heads(const NameTables& tables, std::uint64_t key, const std::vector<NameRecord>& list) {
  std::vector<std::uint32_t>* caseless = nullptr;
  std::vector<std::uint32_t>* exact = nullptr;
  std::uint64_t exact_head = 0;
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    const NameRecord& record = list[i];
    if (record.caseless) {
      if (caseless == nullptr) caseless = &tables.caseless_heads[key];
      caseless->push_back(i);
    } else {
      const std::uint64_t head = pair_key(record.chars[0], record.chars[1]);
      if (exact == nullptr || head != exact_head) {
        exact = &tables.exact_heads[head];
        exact_head = head;
      }
      exact->push_back(i);
    }
  }
}

// The records of `fresh` put into the lists of the tables, each after the
// forms of its length already there, or their people added to the record
// of the same form.
void merge_forms(const NameTables& tables, WaitingForms& waiting, NameIndex& fresh) {
  // The key each record was made under, taken from the index it leaves.
  std::vector<std::string> record_keys(fresh.records.size());
  while (!fresh.keys.empty()) {
    auto node = fresh.keys.extract(fresh.keys.begin());
    record_keys[node.mapped()] = std::move(node.key());
  }
  // New records by list, in the order made; merged into each list at once.
  std::unordered_map<std::uint64_t, std::vector<NameRecord>> added;
  std::vector<std::uint64_t> touched;
  for (std::size_t k = 0; k < fresh.records.size(); ++k) {
    NameRecord& record = fresh.records[k];
    if (record.chars.size() < 2) continue;
    const std::uint64_t list_key =
        pair_key(unicode::lower_char(record.chars[0]), unicode::lower_char(record.chars[1]));
    std::vector<NameRecord>& list = tables.name_forms[list_key];
    NameRecord* same = nullptr;
    std::string& key = record_keys[k];
    if (waiting.keys.contains(key)) same = find_record(list, record);
    if (same != nullptr) {
      // A form many bear ("Ania" of hundreds) looks its people up among
      // those it had, sorted, rather than each through the growing list.
      constexpr std::size_t kFewIds = 16;
      const bool ascending = std::ranges::adjacent_find(record.ids, std::ranges::greater_equal{}) == record.ids.end();
      if (same->ids.size() + record.ids.size() <= kFewIds || record.ids.size() <= 2 || !ascending) {
        for (const std::uint64_t id : record.ids) add_id(same->ids, id);
        continue;
      }
      std::vector<std::uint64_t> had = same->ids;
      std::ranges::sort(had);
      same->ids.reserve(same->ids.size() + record.ids.size());
      for (const std::uint64_t id : record.ids)
        if (!std::ranges::binary_search(had, id)) same->ids.push_back(id);
      continue;
    }
    waiting.keys.insert(std::move(key));
    record.third = record.chars.size() > 2 ? record.chars[2] : 0;
    std::vector<NameRecord>& batch = added[list_key];
    if (batch.empty()) touched.push_back(list_key);
    batch.push_back(std::move(record));
  }
  const auto longer = [](const NameRecord& a, const NameRecord& b) { return a.chars.size() > b.chars.size(); };
  for (const std::uint64_t key : touched) {
    std::vector<NameRecord>& list = tables.name_forms.at(key);
    std::vector<NameRecord>& batch = added.at(key);
    std::ranges::stable_sort(batch, longer);
    const auto old_size = static_cast<std::ptrdiff_t>(list.size());
    list.insert(list.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    std::inplace_merge(list.begin(), list.begin() + old_size, list.end(), longer);
    tables.caseless_heads.erase(key);
    std::vector<std::uint64_t> heads;
    for (const NameRecord& record : list) {
      const std::uint64_t head = pair_key(record.chars[0], record.chars[1]);
      if (!record.caseless && std::ranges::find(heads, head) == heads.end()) heads.push_back(head);
    }
    for (const std::uint64_t head : heads) tables.exact_heads.erase(head);
    index_heads(tables, key, list);
  }
}

// The word at `position` begins with the letters of `piece` its case forms
// keep (all but its last two, three at least), folded: it is written as
// stored.
bool begins_with_stem_of(std::span<const char32_t> chars, std::size_t position, std::u32string_view letters) {
  const std::size_t stem = std::max<std::size_t>(3, letters.size() > 2 ? letters.size() - 2 : letters.size());
  if (letters.size() < stem || position + stem > chars.size()) return false;
  for (std::size_t k = 0; k < stem; ++k)
    if (start_char(chars[position + k]) != start_char(letters[k])) return false;
  return true;
}

}  // namespace

void prepare_name_forms(const NameTables& tables, std::span<const char32_t> chars) {
  WaitingForms* waiting = tables.waiting.get();
  if (waiting == nullptr ||
      (waiting->by_start.empty() && waiting->diminutive_starts.empty() && waiting->by_script_head.empty()))
    return;
  std::vector<std::uint32_t> wanted;
  std::vector<std::uint32_t> wanted_diminutives;
  // People one of whose other spellings may begin a word here: its place,
  // and the head of sounds that woke them.
  struct Maybe {
    std::uint32_t place;
    std::size_t position;
    std::uint32_t head;
  };
  std::vector<Maybe> maybe_wanted;
  std::vector<std::uint32_t> spellings_wanted;
  auto look = [&](std::uint64_t key) {
    if (const auto it = waiting->by_start.find(key); it != waiting->by_start.end()) {
      wanted.insert(wanted.end(), it->second.begin(), it->second.end());
      waiting->by_start.erase(it);
    }
    if (waiting->diminutive_starts.empty()) return;
    if (const auto it = waiting->diminutive_starts.find(key); it != waiting->diminutive_starts.end()) {
      wanted_diminutives.insert(wanted_diminutives.end(), it->second.begin(), it->second.end());
      waiting->diminutive_starts.erase(it);
    }
  };
  const std::size_t n = chars.size();
  for (std::size_t position = 0; position + 1 < n; ++position) {
    const char32_t c = chars[position];
    // A login may begin with a digit ("2fast", "007bond").
    if (!is_name_letter(c) && !(waiting->digit_start && is_ascii_digit(c))) continue;
    // A word starts after no letter or digit, or at a capital glued to a
    // lower-case letter ("JanZieliński").
    if (position > 0 && is_name_alnum(chars[position - 1]) &&
        !(unicode::lower_char(c) != c && unicode::upper_char(chars[position - 1]) != chars[position - 1]))
      continue;
    const char32_t a = start_char(c);
    const char32_t b = start_char(chars[position + 1]);
    look(start_key(a, b, 0));
    if (position + 2 < n) look(start_key(a, b, start_char(chars[position + 2])));
    if (waiting->by_script_head.empty() || (first_sounds_at(chars, position) & waiting->script_first_sounds) == 0)
      continue;
    // In lower case only a long name is looked for (see below): one of
    // three sounds' head.
    const ScriptHeads heads = script_heads_at(chars, position, !starts_upper(c));
    for (std::size_t k = 0; k < heads.count; ++k)
      if (const auto it = waiting->by_script_head.find(heads.keys[k]); it != waiting->by_script_head.end())
        for (const std::uint32_t place : it->second) maybe_wanted.push_back({place, position, heads.keys[k]});
  }
  // Of those, the people a word begins with the sounds of a piece of their
  // name, and in another spelling than the stored one (that one wakes them
  // by its letters): their spellings are made and registered. The others
  // wait on.
  std::ranges::sort(maybe_wanted, {}, &Maybe::place);
  for (auto group = maybe_wanted.begin(); group != maybe_wanted.end();) {
    const auto end =
        std::ranges::find_if(group, maybe_wanted.end(), [&](const Maybe& m) { return m.place != group->place; });
    WaitingForms::Person& person = waiting->people[group->place];
    if (!person.spellings_done) {
      if (person.sounds.empty())
        each_waiting_piece(person.name, person.kind, [&](std::string_view piece, bool) {
          person.sounds.emplace_back(unicode::to_chars(piece), sound_stem(piece));
        });
      const auto named = std::ranges::find_if(group, end, [&](const Maybe& maybe) {
        // In lower case ("kowalenko_umowa.pdf") a short stem is a word
        // as often as a name ("time" for Tymas): four sounds at least.
        constexpr std::size_t kFewestLowerSounds = 4;
        const bool lower = !starts_upper(chars[maybe.position]);
        return std::ranges::any_of(person.sounds, [&](const auto& piece) {
          return (!lower || piece.second.count >= kFewestLowerSounds) &&
                 begins_with_sounds(chars, maybe.position, piece.second) &&
                 !begins_with_stem_of(chars, maybe.position, piece.first);
        });
      });
      if (named != end) {
        spellings_wanted.push_back(group->place);
        if (const auto it = waiting->by_script_head.find(named->head); it != waiting->by_script_head.end())
          std::erase(it->second, group->place);
      }
    }
    group = end;
  }
  if (wanted.empty() && wanted_diminutives.empty() && spellings_wanted.empty()) return;
  NameIndex fresh;
  // In the order their bearers were met, as the other forms are registered.
  std::ranges::sort(wanted_diminutives);
  for (const std::uint32_t place : wanted_diminutives) {
    WaitingForms::Diminutives& first_name = waiting->diminutives[place];
    if (first_name.done) continue;
    first_name.done = true;
    const auto known = waiting->team_diminutive_keys.find(first_name.piece);
    if (known != waiting->team_diminutive_keys.end()) insert_for_bearers(fresh, known->second, first_name.bearers);
    else insert_for_bearers(fresh, diminutive_keys(first_name.piece), first_name.bearers);
  }
  // A name in Latin letters is registered as stored where the text begins a
  // word as it does, and in its other spellings where one of those does;
  // one in Cyrillic in all at once.
  for (const std::uint32_t place : spellings_wanted) {
    WaitingForms::Person& person = waiting->people[place];
    if (person.spellings_done) continue;
    person.spellings_done = true;
    register_other_spelling(fresh, waiting->memo.other_surnames, person.id, person.name, person.kind, true);
    register_lower_surnames(fresh, waiting->memo, person.id, person.name, person.kind, true);
    if (person.done) continue;
    person.done = true;
    register_initial_forms(tables, waiting->memo, person.id, person.name, person.kind);
  }
  for (const std::uint32_t place : wanted) {
    WaitingForms::Person& person = waiting->people[place];
    if (person.done) continue;
    person.done = true;
    if (!person.login.empty()) {
      register_shared_login(fresh, *waiting, person.id, person.login);
      continue;
    }
    register_other_spelling(fresh, waiting->memo.other_surnames, person.id, person.name, person.kind, false);
    register_lower_surnames(fresh, waiting->memo, person.id, person.name, person.kind, false);
    register_initial_forms(tables, waiting->memo, person.id, person.name, person.kind);
  }
  merge_forms(tables, *waiting, fresh);
}

bool is_surname_form(const NameTables& tables, std::uint64_t id, std::string_view lower) {
  if (const auto forms = tables.surname_forms.find(id); forms != tables.surname_forms.end())
    return forms->second.contains(std::string(lower));
  WaitingForms* waiting = tables.waiting.get();
  if (waiting == nullptr) return false;
  const std::vector<std::uint32_t>* places = places_of(*waiting, id);
  if (places == nullptr) return false;
  const std::string folded = fold_name_chars(lower);
  for (const std::uint32_t place : *places) {
    const std::string& name = waiting->people[place].name;
    const std::vector<std::string> words = words_of(name);
    const std::size_t first = first_word_of(name);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i == first) continue;
      for (std::string_view raw : pieces_of(words[i])) {
        const std::string_view piece = without_trailing_dots(raw);
        for (const std::string& form : decline_name_forms(piece))
          if (fold_and_compare(form, folded)) return true;
        for (const std::string& form : family_forms(piece))
          if (fold_and_compare(form, folded)) return true;
      }
    }
  }
  return false;
}

const std::vector<std::uint64_t>* joined_form_ids(const NameTables& tables, const std::string& key) {
  const auto it = tables.joined_forms.find(key);
  if (it == tables.joined_forms.end()) return nullptr;
  if (const auto pending = tables.joined_unless_word.find(key); pending != tables.joined_unless_word.end()) {
    if (is_word_form(pending->second.glued))
      for (const std::uint64_t id : pending->second.ids) std::erase(it->second, id);
    tables.joined_unless_word.erase(pending);
    if (it->second.empty()) {
      tables.joined_forms.erase(it);
      return nullptr;
    }
  }
  return &it->second;
}

bool only_in_login_place(const NameRecord& record) {
  return record.login_place_only && (record.account_login || login_is_word(unicode::to_utf8(record.chars)));
}

void index_display_name(std::unordered_map<std::string, std::vector<std::uint64_t>>& map, std::string_view name,
                        std::uint64_t id) {
  add_id(map[std::string(name)], id);
}

void register_name_key(NameIndex& index, std::string_view text, std::uint64_t id, bool caseless, bool mention) {
  KeyList keys;
  collect_keys(keys, text, FormKind{.caseless = caseless, .mention = mention});
  insert_keys(index, keys, id);
}

NameTables build_name_tables(std::span<const MaskPerson> people, const std::map<std::uint64_t, std::string>& names,
                             std::span<const PersonName> users,
                             const std::map<std::uint64_t, std::string>& shared_logins) {
  NameTables tables;
  for (const MaskPerson& person : people) index_display_name(tables.ids_by_name, person.name, person.id);
  for (const PersonName& user : users) index_display_name(tables.ids_by_name, user.name, user.id);

  std::unordered_map<std::string, std::vector<std::string>> surname_memo;
  for (const MaskPerson& person : people) add_surname_forms(tables, person, surname_memo);
  std::unordered_map<std::string, std::vector<std::string>> given_memo;
  tables.team_given.reserve(people.size() * 32);
  tables.team_surnames.reserve(people.size() * 32);
  for (const MaskPerson& person : people) add_team_halves(tables, person, given_memo);

  NameIndex index;
  std::unordered_map<std::string, KeyList> team_pieces;
  for (const MaskPerson& person : people) register_team_member(index, person, team_pieces);

  // People outside the team, and other spellings of anyone's name.
  std::vector<std::pair<std::uint64_t, std::string_view>> others;
  for (const auto& [id, name] : names)
    if (!has_id(people, id)) others.emplace_back(id, name);
  for (const PersonName& user : users) {
    const bool team_spelling = std::ranges::any_of(
        people, [&](const MaskPerson& p) { return p.id == user.id && p.name == user.name; });
    const auto named = names.find(user.id);
    if (!team_spelling && (named == names.end() || named->second != user.name)) others.emplace_back(user.id, user.name);
  }
  std::vector<NameKind> kinds;
  kinds.reserve(others.size());
  for (const auto& [id, name] : others) kinds.push_back(name_kind(name));
  // Asked once per name: its forms wait by it and its first name is registered by it.
  std::vector<char> transliterated;
  transliterated.reserve(others.size());
  for (const auto& [id, name] : others) transliterated.push_back(reads_transliterated(name) ? 1 : 0);
  auto waiting = std::make_shared<WaitingForms>();
  waiting->people.reserve(others.size() + shared_logins.size());
  for (std::size_t i = 0; i < others.size(); ++i)
    add_waiting(*waiting, others[i].first, others[i].second, kinds[i], transliterated[i] != 0);

  for (const auto& [id, login] : shared_logins)
    if (!has_id(people, id) && !login.empty()) add_waiting_login(*waiting, id, login);

  std::unordered_map<std::string, SharedKeys> diminutives;
  for (const MaskPerson& person : people) register_diminutives(index, diminutives, person);
  for (const auto& [piece, shared] : diminutives) waiting->team_diminutive_keys.emplace(piece, shared.keys);

  PieceKeys memo;
  // Accounts and people known by a surname alone lend no first name.
  std::unordered_set<std::string_view> no_first_name;
  for (std::size_t i = 0; i < others.size(); ++i) {
    const auto& [id, name] = others[i];
    if (kinds[i] == NameKind::Account) {
      no_first_name.insert(name);
      continue;
    }
    if (kinds[i] == NameKind::Person)
      register_other_first_name(index, memo, id, name, has_id(people, id), transliterated[i] != 0);
    else no_first_name.insert(name);
    register_lower_forms(nullptr, tables, memo, id, name, kinds[i]);
  }
  for (const MaskPerson& person : people)
    register_lower_forms(&index, tables, memo, person.id, person.name, name_kind(person.name));
  for (const std::string& piece : memo.first_name_order)
    add_waiting_diminutives(*waiting, piece, memo.first_names.at(piece).bearers);

  tables.first_name_forms = table_first_name_forms();
  std::unordered_set<std::string> first_words;
  for (const auto& [id, name] : names) {
    if (has_id(people, id)) continue;
    std::string_view rest = name;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::string_view first = rest.substr(0, rest.find(' '));
    if (first.empty() || first_words.contains(std::string(first))) continue;
    if (no_first_name.contains(name)) continue;
    first_words.insert(std::string(first));
    const std::vector<std::string> words = words_of(name);
    if (words.empty()) continue;
    for (const std::string& form : decline_name_forms(words.front())) add_first_name_form(tables.first_name_forms, form);
  }

  for (const MaskPerson& person : people) add_typo_words(tables, person);

  tables.display_names.reserve(people.size() + others.size());
  for (const MaskPerson& person : people) tables.display_names.push_back({person.id, person.name});
  for (const auto& [id, name] : others) tables.display_names.push_back({id, std::string(name)});
  std::ranges::stable_sort(tables.display_names, {}, &PersonName::id);

  std::ranges::stable_sort(index.records, std::ranges::greater{},
                           [](const NameRecord& record) { return record.chars.size(); });
  for (NameRecord& record : index.records) {
    if (record.chars.size() < 2) continue;
    const std::uint64_t key = pair_key(unicode::lower_char(record.chars[0]), unicode::lower_char(record.chars[1]));
    record.third = record.chars.size() > 2 ? record.chars[2] : 0;
    tables.name_forms[key].push_back(std::move(record));
  }
  for (const auto& [key, list] : tables.name_forms) index_heads(tables, key, list);
  if (!waiting->people.empty() || !waiting->diminutives.empty()) {
    for (auto& [key, place] : index.keys) waiting->keys.insert(key);
    tables.waiting = std::move(waiting);
  }
  return tables;
}

bool is_name_in_case(std::span<const MaskPerson> people, const std::map<std::uint64_t, std::string>& names,
                     std::span<const std::uint64_t> ids, std::string_view word, NameCase name_case) {
  for (const std::uint64_t id : ids) {
    std::optional<std::string_view> name;
    const auto member = std::ranges::find(people, id, &MaskPerson::id);
    if (member != people.end()) {
      name = member->name;
    } else if (const auto named = names.find(id); named != names.end()) {
      name = named->second;
    }
    if (!name) continue;
    if (fold_and_compare(decline_full_name(*name, name_case), word)) return true;
    if (any_part_matches_first_name(*name, name_case, word)) return true;
  }
  return false;
}

}  // namespace mask
