/*
 * Builds the tables the mention finder reads from the team, the other known names, user spellings
 * and shared logins. For each, it registers declined forms, spelling variants, diminutives or full
 * first names, and logins. Alongside it collects surname forms, first-name forms and typo
 * candidates. `register_name_key` is the only way into a `NameIndex`: it expands a text into
 * several keys, prefixes each with a flag character, and merges the ids of a key seen twice into
 * one record. `build_name_tables` then orders the records longest first and buckets them by their
 * first two lower-cased characters, with index lists that keep caseless and exact records apart.
 */
#include "privacy/name_index.h"

#include <algorithm>
#include <optional>

#include "text/unicode.h"

namespace mask {

namespace {

// Lower-case words that read as ordinary Polish words; never registered as
// forms compared exactly.
constexpr std::string_view kCommonWords[] = {"ani",  "pola",  "polu",  "arka",  "dana",  "dany",  "lewa",    "marka",
                                             "marki", "danie", "daną", "milę", "lewie", "sława", "marzenie"};

// First names that are also ordinary words; their case forms would match too
// much running text.
constexpr std::string_view kCommonFirstNames[] = {"maja",    "wiara",  "lilia",    "róża",    "kalina",
                                                  "jagoda",  "malina", "wiktoria", "nadzieja"};

// Compared lower-cased, so "Maja" and "MAJA" both count.
bool is_common_first_name(std::string_view text) {
  const std::string lower = unicode::to_lower(text);
  return std::ranges::find(kCommonFirstNames, lower) != std::end(kCommonFirstNames);
}

// Splits on hyphens and always yields at least one piece, keeping empty ones: "Nowak-Kowalska"
// gives "Nowak" and "Kowalska", "a--b" gives "a", "" and "b", and "" gives one empty piece.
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
  // A piece of more than two letters always names someone. In "QA Bot", "QA" as first name is in
  // capitals while the name has lower case, so it names no one. In "AL NOWAK" the whole name is in
  // capitals, so "AL" still counts.
  if (letter_count(piece) > 2) return false;
  if (!first_name) return true;
  return unicode::to_upper(piece) == piece && unicode::to_upper(name) != name;
}

// The text as written, then its other spellings.
template <class Register>
void each_spelling(std::string_view text, Register&& register_one) {
  // The text as written is registered before the variants that `spelling_variants` gives.
  register_one(text);
  for (const std::string& variant : spelling_variants(text)) register_one(variant);
}

// The piece followed by the endings of an "ek" word kept whole ("Gawronek" →
// "Gawroneka"); none for another piece.
std::vector<std::string> ek_forms(std::string_view piece) {
  if (!piece.ends_with("ek")) return {};
  std::vector<std::string> out;
  for (std::string_view e : {"a", "owi", "iem", "u"}) out.push_back(std::string(piece) + std::string(e));
  return out;
}

std::vector<std::string> first_name_case_forms(std::string_view text) {
  std::vector<std::string> out;
  // One lower-cased form for each case in `kNameCases`.
  for (NameCase c : kNameCases) out.push_back(unicode::to_lower(decline_first_name(text, c)));
  return out;
}

std::u32string lower_chars(std::u32string_view chars) {
  std::u32string out(chars);
  for (char32_t& c : out) c = unicode::lower_char(c);
  return out;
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
  // Built once on first use; later calls share the same set.
  static const std::unordered_set<std::string> forms = [] {
    std::unordered_set<std::string> set;
    for (const FirstNameRow& row : first_name_table()) {
      for (const std::string& form : decline_name_forms(row.diminutive)) add_first_name_form(set, form);
      for (const std::string& form : decline_name_forms(row.full)) add_first_name_form(set, form);
    }
    return set;
  }();
  return forms;
}

void add_id(std::vector<std::uint64_t>& ids, std::uint64_t id) {
  // Keeps ids unique, in the order they were first added.
  if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
}

void add_surname_forms(NameTables& tables, const MaskPerson& person) {
  const std::vector<std::string> words = name_words(person.name);
  const std::size_t first = first_name_position(person.name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == first) continue;
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      // The set is made before the no-name check, so a person whose every such piece is skipped
      // still gets an entry, left empty.
      std::unordered_set<std::string>& set = tables.surname_forms[person.id];
      if (is_no_name_word(person.name, piece, false)) continue;
      each_spelling(piece, [&](std::string_view spelling) {
        for (const std::string& form : decline_name_forms(spelling)) set.insert(unicode::to_lower(form));
        for (const std::string& form : ek_forms(spelling)) set.insert(unicode::to_lower(form));
        for (const std::string& form : family_forms(spelling)) set.insert(unicode::to_lower(form));
      });
    }
  }
}

void register_one_order(NameIndex& index, std::string_view name, std::uint64_t id) {
  // Registered exact and not as a mention: the name as given, then each declension of the full
  // name.
  register_name_key(index, name, id, false, false);
  for (const std::string& form : decline_full_name_cases(name)) register_name_key(index, form, id, false, false);
}

// With `both_orders`, a name of two words in the other order too: the
// ticket server writes "Zawadzki Robert" or "Zawadzki, Robert", the team
// "Robert Zawadzki". A teammate's words are each registered, and joined
// in either order, so only an outsider's name needs it.
void register_whole_name(NameIndex& index, std::string_view name, std::uint64_t id, bool both_orders) {
  each_spelling(name, [&](std::string_view spelling) { register_one_order(index, spelling, id); });
  const std::vector<std::string> words = name_words(name);
  // Only two-word names are swapped. "Zawadzki, Robert" loses its comma and gives "Robert
  // Zawadzki". "J. Nowak" gives "Nowak J.", since the first word keeps its dot unless it ends in
  // ",".
  if (!both_orders || words.size() != 2) return;
  const std::string swapped = std::string(without_trailing_dots(words[1])) + " " +
                              std::string(words[0].ends_with(',') ? without_trailing_dots(words[0]) : words[0]);
  each_spelling(swapped, [&](std::string_view spelling) { register_one_order(index, spelling, id); });
}

// A diminutive shown as the first name ("Zosia Mazur") stands for the full
// name too: the whole name with it and, for a teammate, its forms alone
// ("Zofia", "Zofio").
void register_full_first_names(NameIndex& index, std::string_view name, std::uint64_t id, bool alone) {
  std::vector<std::string> words = name_words(name);
  if (words.empty()) return;
  const std::size_t first = first_name_position(name);
  const std::string shown(without_trailing_dots(words[first]));
  static const std::unordered_set<std::string_view> diminutives = [] {
    std::unordered_set<std::string_view> set;
    for (const FirstNameRow& row : first_name_table()) set.insert(row.diminutive);
    return set;
  }();
  // A shown first name that is no diminutive in the table has no full names to add.
  if (!diminutives.contains(shown)) return;
  for (const FirstNameRow& row : first_name_table()) {
    if (row.diminutive != shown || row.full == shown) continue;
    if (alone) {
      for (const std::string& form : decline_name_forms(row.full)) register_name_key(index, form, id, false, false);
      if (letter_count(row.full) >= 4 && !is_common_first_name(row.full))
        for (const std::string& form : first_name_case_forms(row.full))
          register_name_key(index, form, id, false, false);
    }
    // Each matching row overwrites the same word, so each whole name built here carries that row's
    // full name.
    words[first] = std::string(row.full);
    std::string whole;
    for (const std::string& word : words) whole += (whole.empty() ? "" : " ") + word;
    // An outsider's name built with the full first name is registered in both orders too; a
    // teammate's is not.
    register_whole_name(index, whole, id, !alone);
  }
}

void register_team_member(NameIndex& index, const MaskPerson& person) {
  // One order only: the single words below, registered for a teammate, already cover the name in
  // the other order.
  register_whole_name(index, person.name, person.id, false);
  const std::vector<std::string> words = name_words(person.name);
  const std::size_t first = first_name_position(person.name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      // The first-name position is passed on, so a word in capitals there is judged by the
      // capitals rule.
      if (is_no_name_word(person.name, piece, i == first)) continue;
      each_spelling(piece, [&](std::string_view spelling) {
        for (const std::string& form : decline_name_forms(spelling))
          register_name_key(index, form, person.id, false, false);
        // First-name case forms are registered only for four letters or more and not for a common
        // first name, which would match running text. The surname pieces take "ek" and family
        // forms instead.
        if (i == first) {
          if (letter_count(spelling) >= 4 && !is_common_first_name(spelling))
            for (const std::string& form : first_name_case_forms(spelling))
              register_name_key(index, form, person.id, false, false);
        } else {
          for (const std::string& form : ek_forms(spelling)) register_name_key(index, form, person.id, false, false);
          for (const std::string& form : family_forms(spelling))
            register_name_key(index, form, person.id, false, false);
        }
      });
    }
  }
  register_full_first_names(index, person.name, person.id, true);
  if (!person.login.empty()) {
    // The bare login is caseless but not a mention; "@login" is caseless and a mention, so the two
    // are separate keys.
    register_name_key(index, person.login, person.id, true, false);
    register_name_key(index, "@" + person.login, person.id, true, true);
  }
}

void register_other_spelling(NameIndex& index, std::uint64_t id, std::string_view name) {
  // An outsider's name and a second spelling are registered in both orders. Single words are
  // registered only for the surname positions, never the first name alone.
  register_whole_name(index, name, id, true);
  const std::vector<std::string> words = name_words(name);
  const std::size_t first = first_name_position(name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == first) continue;
    for (std::string_view raw : pieces_of(words[i])) {
      const std::string_view piece = without_trailing_dots(raw);
      if (is_no_name_word(name, piece, false)) continue;
      each_spelling(piece, [&](std::string_view spelling) {
        for (const std::string& form : decline_name_forms(spelling)) register_name_key(index, form, id, false, false);
        for (const std::string& form : ek_forms(spelling)) register_name_key(index, form, id, false, false);
        for (const std::string& form : family_forms(spelling)) register_name_key(index, form, id, false, false);
      });
    }
  }
  register_full_first_names(index, name, id, false);
}

// The reverse of `register_full_first_names`: a full first name in the name adds its diminutive's
// forms, so "Zofia" adds "Zosia". Case forms are added only when neither the diminutive nor the
// piece is a common first name.
void register_diminutives(NameIndex& index, const MaskPerson& person) {
  for (const std::string& word : name_words(person.name)) {
    for (std::string_view piece : pieces_of(word)) {
      for (const FirstNameRow& row : first_name_table()) {
        if (row.full != piece || row.diminutive == piece) continue;
        for (const std::string& form : decline_name_forms(row.diminutive))
          register_name_key(index, form, person.id, false, false);
        if (letter_count(row.diminutive) >= 4 && !is_common_first_name(row.diminutive) &&
            !is_common_first_name(piece))
          for (const std::string& form : first_name_case_forms(row.diminutive))
            register_name_key(index, form, person.id, false, false);
      }
    }
  }
}

void add_typo_spelling(NameTables& tables, std::string_view spelling, std::uint64_t id) {
  std::u32string chars = unicode::to_chars(spelling);
  if (chars.empty()) return;
  // Words are grouped by first character and length; identical characters merge their ids into one
  // word.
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
  for (const std::string& word : name_words(person.name)) {
    for (std::string_view raw : pieces_of(word)) {
      const std::string_view piece = without_trailing_dots(raw);
      // Only pieces of five letters or more; each gets four spellings, which merge when they
      // coincide.
      if (letter_count(piece) < 5) continue;
      const std::string upper = unicode::to_upper(piece);
      add_typo_spelling(tables, piece, person.id);
      add_typo_spelling(tables, fold_name_chars(piece), person.id);
      add_typo_spelling(tables, fold_name_chars(upper), person.id);
      add_typo_spelling(tables, upper, person.id);
    }
  }
}

}  // namespace

void index_display_name(std::unordered_map<std::string, std::vector<std::uint64_t>>& map, std::string_view name,
                        std::uint64_t id) {
  // Display name to ids, each id once.
  add_id(map[std::string(name)], id);
}

void register_name_key(NameIndex& index, std::string_view text, std::uint64_t id, bool caseless, bool mention) {
  std::vector<std::string> key_texts;
  if (caseless) {
    std::string_view core = text;
    while (core.starts_with('@')) core.remove_prefix(1);
    const std::size_t letters = letter_count(core);
    if (letters == 0 || (letters == 1 && unicode::char_count(core) < 3)) return;
    key_texts.push_back(unicode::to_lower(text));
  } else {
    const std::size_t letters = letter_count(text);
    // Exact keys need two letters; folded keys are added only from four letters on, upper case
    // always.
    if (letters < 2) return;
    key_texts.emplace_back(text);
    const std::string upper = unicode::to_upper(text);
    if (letters >= 4) {
      key_texts.push_back(fold_name_chars(text));
      key_texts.push_back(fold_name_chars(upper));
    }
    key_texts.push_back(upper);
    // The common words are lower case, so only a key in lower case, such as the text as written,
    // can be dropped.
    std::erase_if(key_texts, [](const std::string& key) {
      return std::ranges::find(kCommonWords, key) != std::end(kCommonWords);
    });
  }
  // The flag is '0' exact, '1' caseless, '2' mention, '3' caseless mention; the same text under
  // different flags makes separate records.
  const char flags = static_cast<char>('0' + (caseless ? 1 : 0) + (mention ? 2 : 0));
  for (const std::string& key_text : key_texts) {
    std::string key(1, flags);
    key += key_text;
    // A new key points at the next record's index. A key already present adds the id to its
    // record, which also happens when two key texts coincide, as with a name in capitals.
    const auto [it, inserted] = index.keys.try_emplace(std::move(key), index.records.size());
    if (inserted)
      index.records.push_back(NameRecord{unicode::to_chars(key_text), {id}, caseless, mention});
    else
      add_id(index.records[it->second].ids, id);
  }
}

NameTables build_name_tables(std::span<const MaskPerson> people, const std::map<std::uint64_t, std::string>& names,
                             std::span<const PersonName> users,
                             const std::map<std::uint64_t, std::string>& shared_logins) {
  NameTables tables;
  for (const MaskPerson& person : people) index_display_name(tables.ids_by_name, person.name, person.id);
  for (const PersonName& user : users) index_display_name(tables.ids_by_name, user.name, user.id);

  // Surname forms are collected for team members only.
  for (const MaskPerson& person : people) add_surname_forms(tables, person);

  NameIndex index;
  for (const MaskPerson& person : people) register_team_member(index, person);

  // People outside the team, and other spellings of anyone's name.
  std::vector<std::pair<std::uint64_t, std::string_view>> others;
  for (const auto& [id, name] : names)
    if (!has_id(people, id)) others.emplace_back(id, name);
  for (const PersonName& user : users) {
    const bool team_spelling = std::ranges::any_of(
        people, [&](const MaskPerson& p) { return p.id == user.id && p.name == user.name; });
    const auto named = names.find(user.id);
    // A user's spelling is kept unless it equals the team name or the known name for the same id.
    // User 7 "Kowalski Jan" with known name "Jan Kowalski" is kept.
    if (!team_spelling && (named == names.end() || named->second != user.name)) others.emplace_back(user.id, user.name);
  }
  for (const auto& [id, name] : others) register_other_spelling(index, id, name);

  for (const auto& [id, login] : shared_logins) {
    if (has_id(people, id) || login.empty()) continue;
    // An outsider's bare login is registered only if it holds "-", ".", "_" or a digit; "@login"
    // is always registered.
    if (login.find_first_of("-._0123456789") != std::string::npos) register_name_key(index, login, id, true, false);
    register_name_key(index, "@" + login, id, true, true);
  }

  for (const MaskPerson& person : people) register_diminutives(index, person);

  tables.first_name_forms = table_first_name_forms();
  for (const auto& [id, name] : names) {
    if (has_id(people, id)) continue;
    const std::vector<std::string> words = name_words(name);
    if (words.empty()) continue;
    // The first word of an outsider's name adds its declined forms, as written and in capitals.
    for (const std::string& form : decline_name_forms(words.front())) add_first_name_form(tables.first_name_forms, form);
  }

  for (const MaskPerson& person : people) add_typo_words(tables, person);

  // Stable: longer forms come first, and forms of equal length keep the order they were registered
  // in.
  std::ranges::stable_sort(index.records, std::ranges::greater{},
                           [](const NameRecord& record) { return record.chars.size(); });
  for (NameRecord& record : index.records) {
    if (record.chars.size() < 2) continue;
    // Bucketed by the lower-cased first two characters, with the third (or 0) kept for a quick
    // check.
    const std::uint64_t key = pair_key(unicode::lower_char(record.chars[0]), unicode::lower_char(record.chars[1]));
    record.third = record.chars.size() > 2 ? record.chars[2] : 0;
    tables.name_forms[key].push_back(std::move(record));
  }
  for (const auto& [key, list] : tables.name_forms) {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
      const NameRecord& record = list[i];
      // Within a bucket, caseless records are listed under the lowered pair and exact ones under
      // the pair as written. "Iwona" sits in bucket ("i","w") and is listed under exact ("I","w").
      if (record.caseless) {
        tables.caseless_heads[key].push_back(i);
      } else {
        tables.exact_heads[pair_key(record.chars[0], record.chars[1])].push_back(i);
      }
    }
  }
  return tables;
}

bool is_name_in_case(std::span<const MaskPerson> people, const std::map<std::uint64_t, std::string>& names,
                     std::span<const std::uint64_t> ids, std::string_view word, NameCase name_case) {
  // Each id is looked up among the team first, then the known names; an id found in neither is
  // skipped.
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
