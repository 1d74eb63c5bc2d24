/*
 * Maps user ids to pseudonym labels "Person-N" and back again. `pseudonym_of` hands out numbers
 * from the state's counter and records each new pair in `new_pseudonyms`; `save_new_pseudonyms`
 * commits those pairs at the end of a call, and the outcome it returns depends on whether the
 * store changed. The labelling functions (`person_label`, `labels_for_ids`,
 * `person_label_by_name`, `person_id_json`, `replace_people`) write labels only while masking.
 * `resolve_person_arg`, `replace_pseudonyms` and `unmask_text` read labels back to ids and names.
 * In Polish, a name is declined by a ":xxx" case suffix, by a preceding preposition, or by a case
 * carried across a conjunction.
 */
#include "privacy/labels.h"

#include <algorithm>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "json/writer.h"
#include "privacy/mask.h"
#include "privacy/secrets.h"
#include "text/unicode.h"

namespace mask {

namespace {

// Serves both as the overflow bound when parsing digits and as the pseudonym number that marks the
// counter as exhausted.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
constexpr std::u32string_view kPersonPrefix = U"Person-";

bool is_alnum(char32_t c) {
  // ASCII is tested directly; any other code point is left to the Unicode tables.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return unicode::is_alphanumeric(c);
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

std::string label_of_number(std::uint64_t n) { return fmt::format("Person-{}", n); }

const MaskPerson* person_in_list(const MaskState& state, std::uint64_t id) {
  // A linear scan, so the first entry with the id is the one used.
  auto it = std::ranges::find_if(state.people, [&](const MaskPerson& p) { return p.id == id; });
  return it == state.people.end() ? nullptr : &*it;
}

// The display name: the people list first, then the name map.
const std::string* display_name(const MaskState& state, std::uint64_t id) {
  if (const MaskPerson* person = person_in_list(state, id)) return &person->name;
  auto it = state.names.find(id);
  return it == state.names.end() ? nullptr : &it->second;
}

// The person a pseudonym number stands for; the first id in ascending order wins.
std::optional<std::uint64_t> person_of_number(const MaskState& state, std::uint64_t number) {
  // Number 0 always means the signed-in user, and gives nullopt when nobody is signed in.
  if (number == 0) return state.signed_in_user;
  for (const auto& [id, n] : state.pseudonyms.ids) {
    if (n == number) return id;
  }
  return std::nullopt;
}

std::string not_known(std::string_view what) { return fmt::format("{} is not known to Velloran.", what); }

// The first name alone when the people list holds the person, nobody else
// there shares the first name, and the first name alone is recognised as
// this person and nobody else.
std::string single_name(const MaskState& state, std::uint64_t id, const std::string& name) {
  const MaskPerson* person = person_in_list(state, id);
  // The shortening is tried only when `given_name_declines_alone` accepts the full name; otherwise
  // the full name is returned unchanged.
  if (person == nullptr || !given_name_declines_alone(name)) return name;
  std::string first = first_name_of(name);
  bool shared = std::ranges::any_of(state.people, [&](const MaskPerson& other) {
    return other.id != id && first_name_of(other.name) == first;
  });
  if (shared) return name;
  std::u32string chars = unicode::to_chars(first);
  // Runs the first name through the same matching that masking uses; for example, if "Anna"
  // matches ids {7, 9}, or matches only part of the text, the full name is kept.
  prepare_name_forms(state.name_tables(), chars);
  auto match = apply_user_refs(state.name_tables(), chars, 0);
  const auto* people = match ? std::get_if<PeopleMention>(&*match) : nullptr;
  if (people == nullptr || people->handle || people->length != chars.size() || people->ids.size() != 1 ||
      people->ids.front() != id) {
    return name;
  }
  return first;
}

// What is left between two groups that lets the first group's case carry over.
bool is_conjunction_gap(std::span<const char32_t> chars, std::size_t from, std::size_t to) {
  std::string gap;
  for (std::size_t k = from; k < to; ++k) {
    char32_t c = chars[k];
    // Emphasis marks and white space are dropped, so " *i* " reads as "i" and ", lub " reads as
    // ",lub".
    if (c == '*' || c == '_' || unicode::is_white_space(c)) continue;
    unicode::append_utf8(gap, c);
  }
  constexpr std::string_view kJoins[] = {",", ",i", ",lub", ",oraz", ",albo", "i", "lub", "oraz", "albo"};
  return std::ranges::find(kJoins, gap) != std::end(kJoins);
}

// The first entry of a group holds the possibly shortened name; the later entries stay blank until
// the group proves to have more than one member.
struct GroupEntry {
  std::uint64_t id = 0;
  std::string name;
};

}  // namespace

std::uint64_t pseudonym_of(MaskState& state, std::uint64_t id) {
  // The signed-in user is never given a stored number.
  if (id == state.signed_in_user) return 0;
  if (auto it = state.pseudonyms.ids.find(id); it != state.pseudonyms.ids.end()) return it->second;
  // A new number is about to be issued, so the kept masked texts are marked unsettled;
  // `save_new_pseudonyms` settles them again only when its commit reports no change.
  unsettle_masked_texts(state);
  // A `next` of 0 means no number has been issued yet; numbers start at 1 because 0 stands for the
  // user.
  std::uint64_t n = state.pseudonyms.next == 0 ? 1 : state.pseudonyms.next;
  if (n == kLargest) {
    // `next` could not stay above it; the save at the end of the call refuses.
    state.pseudonyms_exhausted = true;
    return n;
  }
  state.pseudonyms.ids[id] = n;
  state.pseudonyms.next = n + 1;
  // Collected here so that the end of the call commits exactly the pairs made during it.
  state.new_pseudonyms[id] = n;
  return n;
}

std::string person_label(MaskState& state, std::uint64_t id, std::string_view name) {
  // Without masking, the real name is returned as given.
  if (!state.masking()) return std::string(name);
  if (id == state.signed_in_user) return "the user";
  return label_of_number(pseudonym_of(state, id));
}

std::string labels_for_ids(MaskState& state, std::span<const std::uint64_t> ids) {
  std::vector<std::uint64_t> numbers;
  numbers.reserve(ids.size());
  for (std::uint64_t id : ids) numbers.push_back(pseudonym_of(state, id));
  // Sorting makes the label independent of the order of the ids: ids numbered 5 and 2 give
  // "Person-2/Person-5".
  std::ranges::sort(numbers);
  std::string out;
  for (std::uint64_t n : numbers) {
    if (!out.empty()) out += '/';
    out += label_of_number(n);
  }
  return out;
}

std::string person_label_by_name(MaskState& state, std::string_view name) {
  if (!state.masking()) return std::string(name);
  // Several people may share a display name; the joined labels then become, for example, "the
  // user/Person-4" when the ids number 0 and 4.
  if (auto it = state.name_tables().ids_by_name.find(std::string(name)); it != state.name_tables().ids_by_name.end()) {
    const std::vector<std::uint64_t>& ids = it->second;
    if (ids.size() == 1) return person_label(state, ids.front(), name);
    std::string joined = labels_for_ids(state, ids);
    std::string out;
    std::string_view rest = joined;
    while (!rest.empty()) {
      std::size_t slash = rest.find('/');
      std::string_view label = rest.substr(0, slash);
      if (!out.empty()) out += '/';
      out += label == "Person-0" ? std::string_view("the user") : label;
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return out;
  }
  constexpr std::string_view kUserPrefix = "user #";
  // Accepts "user #123" and "user #+123". An empty digit string, a non-digit, or a value beyond 64
  // bits falls through to the someone word.
  if (name.starts_with(kUserPrefix)) {
    std::string_view digits = name.substr(kUserPrefix.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint64_t id = 0;
    bool fits = !digits.empty();
    for (char c : digits) {
      if (c < '0' || c > '9' || id > (kLargest - static_cast<std::uint64_t>(c - '0')) / 10) {
        fits = false;
        break;
      }
      id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (fits) return person_label(state, id, name);
  }
  return state.someone_word;
}

json::Value person_id_json(MaskState& state, std::uint64_t id) {
  // Without masking, the raw numeric id is returned.
  if (!state.masking()) return json::Value(id);
  return json::Value(label_of_number(pseudonym_of(state, id)));
}

std::expected<std::uint64_t, std::string> resolve_person_arg(const MaskState& state, const json::Value& arg) {
  auto refusal = [] { return std::unexpected(std::string(person_arg_refusal())); };
  if (arg.is_number()) {
    // While masking, a number is refused outright; a person can be named only by a label.
    if (state.masking()) return refusal();
    if (const std::uint64_t* id = arg.as_uint()) return *id;
    return std::unexpected(fmt::format("Person #{} is not known to Velloran.", json::write_compact(arg)));
  }
  const std::string* text = arg.as_string();
  if (text == nullptr) return refusal();
  std::string_view trimmed = unicode::trim_white_space(*text);
  if (state.masking() && trimmed == "the user") {
    if (state.signed_in_user) return *state.signed_in_user;
    return refusal();
  }
  std::u32string chars = unicode::to_chars(trimmed);
  auto token = find_pseudonym_tokens(chars, 0);
  // The whole trimmed text must be a single token: "Person-3" is accepted, "Person-3 Smith" is
  // refused.
  if (!token || token->length != chars.size()) return refusal();
  if (auto id = person_of_number(state, token->number)) return *id;
  return std::unexpected(fmt::format("{}{} is not known to Velloran.", "Person-", token->number));
}

std::string unknown_person_error(const MaskState& state, const json::Value& arg, std::string error) {
  const std::string* text = arg.as_string();
  // The given error is kept unless masking is on and the argument was text; in that case the
  // message names the trimmed text.
  if (!state.masking() || text == nullptr) return error;
  return not_known(unicode::trim_white_space(*text));
}

std::optional<PseudonymToken> find_pseudonym_tokens(std::span<const char32_t> chars, std::size_t position) {
  // Requires room for the prefix and at least one digit.
  if (position > chars.size() || chars.size() - position < kPersonPrefix.size() + 1) return std::nullopt;
  if (!std::equal(kPersonPrefix.begin(), kPersonPrefix.end(), chars.begin() + static_cast<std::ptrdiff_t>(position))) {
    return std::nullopt;
  }
  std::size_t k = position + kPersonPrefix.size();
  std::uint64_t number = 0;
  bool fits = true;
  std::size_t start = k;
  for (; k < chars.size() && is_digit(chars[k]); ++k) {
    auto digit = static_cast<std::uint64_t>(chars[k] - '0');
    // On overflow the loop still reads on to the end of the digits, so that the whole run is
    // rejected rather than a part of it.
    if (number > (kLargest - digit) / 10) fits = false;
    number = number * 10 + digit;
  }
  if (k == start || !fits) return std::nullopt;
  // The token must end at a non-alphanumeric character: "Person-12a" is rejected, while
  // "Person-12/" and "Person-12:" are not.
  if (k < chars.size() && is_alnum(chars[k])) return std::nullopt;
  return PseudonymToken{number, k - position};
}

std::optional<NameCase> parse_case_suffix(std::span<const char32_t> chars, std::size_t position) {
  // A suffix is a colon followed by exactly three lower-case ASCII letters, with no letter or
  // digit after them, and is matched against each case's `case_suffix`.
  if (position >= chars.size() || chars[position] != ':' || chars.size() - position < 4) return std::nullopt;
  std::string word;
  for (std::size_t k = position + 1; k < position + 4; ++k) {
    if (chars[k] < 'a' || chars[k] > 'z') return std::nullopt;
    word += static_cast<char>(chars[k]);
  }
  if (position + 4 < chars.size() && is_alnum(chars[position + 4])) return std::nullopt;
  for (NameCase name_case : kNameCases) {
    if (case_suffix(name_case) == word) return name_case;
  }
  return std::nullopt;
}

bool names_a_crowd(const PeopleMention& people) { return people.ids.size() > kMostListed; }

Replacement replace_people(MaskState& state, const PersonMatch& match) {
  Replacement out;
  out.length = match_length(match);
  if (std::holds_alternative<EmailMention>(match)) {
    // An e-mail address is replaced by the fixed marker and never by a pseudonym.
    out.pieces.push_back({.text = "[email]"});
  } else if (const auto* people = std::get_if<PeopleMention>(&match)) {
    if (names_a_crowd(*people)) {
      // When more than `kMostListed` ids match, the generic someone word is written instead of a
      // long list of labels.
      out.pieces.push_back({.text = state.someone_word});
    } else {
      out.pieces.push_back({.text = (people->handle ? "@" : "") + labels_for_ids(state, people->ids)});
    }
  } else {
    std::size_t position = 0;
    for (const UserIdEntry& span : std::get<UserIdsMention>(match).entries) {
      // Copy pieces keep the text between the ids. For example, an entry at offset 6 with 3 digits
      // copies [0,6), writes the label, and continues from 9.
      if (span.offset > position) out.pieces.push_back({.copy = true, .from = position, .to = span.offset});
      out.pieces.push_back({.text = label_of_number(pseudonym_of(state, span.id))});
      position = span.offset + span.digits;
    }
  }
  return out;
}

std::string replace_pseudonyms(const MaskState& state, std::string_view text) {
  std::u32string chars = unicode::to_chars(text);
  const std::size_t n = chars.size();
  std::string out;
  out.reserve(text.size());
  // The case an earlier group hands to one joined to it by a conjunction;
  // kept as a flag and a value, which g++ 12 follows better than an optional.
  bool carrying = false;
  NameCase carried = NameCase::Nominative;
  std::size_t carry_end = 0;

  // The person of a token at `at`, when the token reads and names someone.
  auto token_person = [&](std::size_t at) -> std::optional<std::pair<std::uint64_t, std::size_t>> {
    auto token = find_pseudonym_tokens(chars, at);
    if (!token) return std::nullopt;
    auto id = person_of_number(state, token->number);
    if (!id) return std::nullopt;
    return std::pair{*id, token->length};
  };

  std::size_t i = 0;
  while (i < n) {
    // A leading '@' marks a mention; the token must start at a word start, and a token without a
    // display name is copied through as plain text.
    bool mention = chars[i] == '@';
    std::size_t at = mention ? i + 1 : i;
    bool word_start = i == 0 || !is_alnum(chars[i - 1]);
    auto first = word_start ? token_person(at) : std::nullopt;
    const std::string* first_name = first ? display_name(state, first->first) : nullptr;
    if (first_name == nullptr) {
      unicode::append_utf8(out, chars[i]);
      ++i;
      continue;
    }

    std::vector<GroupEntry> group{{first->first, single_name(state, first->first, *first_name)}};
    std::optional<NameCase> group_suffix;
    // Collects a slash-joined group such as "Person-1:xxx/Person-2"; `suffix` ends as the suffix
    // after the last token, and `group_suffix` as the first suffix found before a slash.
    std::size_t p = at + first->second;
    std::optional<NameCase> suffix;
    while (true) {
      suffix = parse_case_suffix(chars, p);
      std::size_t q = suffix ? p + 4 : p;
      auto next = q < n && chars[q] == '/' ? token_person(q + 1) : std::nullopt;
      if (!next) break;
      group.push_back({next->first, ""});
      if (!group_suffix) group_suffix = suffix;
      p = q + 1 + next->second;
    }
    const std::size_t end = suffix ? p + 4 : p;

    // A group is written with full names; only a lone person can appear by first name alone.
    if (group.size() > 1) {
      for (GroupEntry& entry : group) {
        const std::string* name = display_name(state, entry.id);
        entry.name = name ? *name : std::string();
      }
    }

    std::optional<NameCase> preposition_case;
    // Example: in "z Person-1 i Person-2", the second group takes the case that "z" gave to the
    // first.
    if (carrying && is_conjunction_gap(chars, carry_end, i)) {
      preposition_case = carried;
    } else {
      preposition_case = case_after_preposition(chars, i);
    }
    NameCase name_case = NameCase::Nominative;
    // Order of precedence: the last suffix, then the group's suffix, then the preposition's case,
    // then nominative; outside Polish, names stay nominative.
    if (state.polish) name_case = suffix.value_or(group_suffix.value_or(preposition_case.value_or(NameCase::Nominative)));
    // A case is carried forward only when it came from a preposition, not from a suffix.
    carrying = state.polish && !suffix && !group_suffix && preposition_case.has_value();
    if (carrying) carried = *preposition_case;
    carry_end = end;

    for (std::size_t k = 0; k < group.size(); ++k) {
      const GroupEntry& entry = group[k];
      if (k > 0) out += '/';
      if (mention) {
        auto with_login = std::ranges::find_if(
            state.people, [&](const MaskPerson& person) { return person.id == entry.id && !person.login.empty(); });
        const std::string* name = display_name(state, entry.id);
        out += '@';
        // A mention prefers the person's login, then the display name, then the name stored in the
        // group.
        out += with_login != state.people.end() ? with_login->login : name ? *name : entry.name;
      } else {
        bool outsider = contains_first_id(state, entry.id);
        // Written undeclined whenever `contains_first_id` holds for the id.
        out += decline_full_name(entry.name, outsider ? NameCase::Nominative : name_case);
      }
    }
    i = end;
  }
  return out;
}

std::expected<std::string, std::string> unmask_text(const MaskState& state, std::string_view text) {
  std::string written = replace_pseudonyms(state, text);
  std::u32string chars = unicode::to_chars(written);
  for (std::size_t k = 0; k < chars.size(); ++k) {
    // Any token still left at a word start after the replacement means a person could not be
    // written back; only the first such token is reported.
    if (k > 0 && is_alnum(chars[k - 1])) continue;
    auto token = find_pseudonym_tokens(chars, k);
    if (!token) continue;
    bool has_person = (token->number == 0 && state.signed_in_user) ||
                      std::ranges::any_of(state.pseudonyms.ids, [&](const auto& entry) {
                        return entry.second == token->number;
                      });
    if (has_person) {
      return std::unexpected(fmt::format(
          "Person-{} has no name Velloran can show, so leave this person out of the proposal.", token->number));
    }
    return std::unexpected(not_known(label_of_number(token->number)));
  }
  // Secret markers are restored only once every label has been resolved.
  return secrets::restore_markers_in_text(*state.placeholders, written);
}

mcp::ToolOutcome save_new_pseudonyms(MaskState& state, mcp::ToolOutcome outcome) {
  // A failure to finish the write takes precedence over every other result.
  if (auto saved = finish_pseudonyms_write(state); !saved) return mcp::ToolError{std::move(saved.error())};
  // The pending pairs are cleared on every path from here on.
  auto pairs = std::exchange(state.new_pseudonyms, {});
  if (state.pseudonyms_exhausted) {
    return mcp::ToolError{std::string(store::kPseudonymsSaveFailed) + std::string(store::kPseudonymsExhausted)};
  }
  if (pairs.empty()) return outcome;
  bool changed = false;
  auto saved = store::commit_call_pseudonyms(state.data_dir, store::kPseudonymsStore, changed, pairs);
  if (!saved) return mcp::ToolError{std::string(store::kPseudonymsSaveFailed) + saved.error().message};
  // A changed store replaces the outcome and leaves the kept texts unsettled.
  if (changed) return mcp::PseudonymsChanged{};
  settle_masked_texts(state);
  return outcome;
}

}  // namespace mask
