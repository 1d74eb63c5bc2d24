// Secrets and personal numbers in texts bound for the assistant.
//
// Credentials (vendor tokens, authorization headers, passwords after a key
// word, passwords in URLs, private keys, random-looking strings on lines that
// name a credential) become fixed labels such as "[secret: GitHub token]" or
// "[password]". Personal numbers (telephone, PESEL, NIP, account and card
// numbers) become numbered placeholders such as "[phone 1]", numbered by a
// `PlaceholderTable`, so one number reads the same in every text of an
// answer and the assistant can name it back in a proposal.
//
// Nothing here fails: a text with nothing to mask comes back unchanged. The
// patterns are compiled once per process and then only read. A
// `PlaceholderTable` is shared by the texts of one answer (and, for the tool
// bodies of the dispatcher, by the whole process) and takes its own lock for
// each placeholder and for each restoring pass; no lock is held between
// placeholders. Offsets are byte offsets into the UTF-8 text.
//
// The rules live in privacy/secrets/, one file per family, each header
// stating its family's contract: scan.h (the chunking and the combined scan
// every family goes through), rule_table.h, checksums.h, command_lines.h,
// numbers.h, key_value.h, loose_pairs.h, named_values.h, random_strings.h,
// url_credentials.h, private_keys.h, placeholders.h, shared.h (what the
// families share), and tables.h (the table and column rules, which callers
// include for the tables of a text).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/regex.h"

namespace secrets {

enum class MarkerKind : std::uint8_t { Secret, Phone, Pesel, Nip, Iban, Card };

// "secret", "phone", "pesel", "nip", "iban", "card".
[[nodiscard]] std::string_view kind_name(MarkerKind kind);
// "[secret]", "[phone]", ...
[[nodiscard]] std::string_view plain_marker(MarkerKind kind);
[[nodiscard]] std::optional<MarkerKind> kind_from_name(std::string_view name);

// The numbering of personal numbers: each distinct value of a kind gets the
// next number of that kind, from 1; a value met again, in any form with the
// same comparison key (letters and digits only; a Polish telephone number
// without its "+48" or "0048", an account number without "PL"), keeps its
// number. Entries are only ever appended.
class PlaceholderTable {
 public:
  struct Entry {
    std::string key;
    MarkerKind kind = MarkerKind::Phone;
    std::string value;  // as written
  };

  PlaceholderTable() = default;
  PlaceholderTable(const PlaceholderTable&) = delete;
  PlaceholderTable& operator=(const PlaceholderTable&) = delete;

  [[nodiscard]] std::vector<Entry> entries() const;

 private:
  friend std::string placeholder_for(PlaceholderTable&, MarkerKind, std::string_view);
  friend std::string restore_markers(PlaceholderTable&, std::string_view);
  friend std::expected<std::string, std::string> restore_markers_in_text(PlaceholderTable&, std::string_view);

  // The entry numbered `number` of `kind`, or null. Caller holds the lock.
  [[nodiscard]] const Entry* numbered(MarkerKind kind, std::string_view number) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::array<std::vector<std::size_t>, 6> by_kind_;  // indexes into entries_
  // Key to number, per kind: a text full of distinct numbers must not cost
  // a scan of the table for each one.
  std::array<std::unordered_map<std::string, std::size_t>, 6> numbers_;
};

// The numbered placeholder of `value`, adding an entry when it is new.
[[nodiscard]] std::string placeholder_for(PlaceholderTable& placeholders, MarkerKind kind, std::string_view value);
// Numbered placeholders that name an entry become sealed values (U+001F,
// kind, U+001F, value, U+001F), the form a proposal stores; others stay.
[[nodiscard]] std::string restore_markers(PlaceholderTable& placeholders, std::string_view text);
// Numbered placeholders become their values; the first one that names no
// entry fails the whole text with "<marker> is not known to Velloran.".
[[nodiscard]] std::expected<std::string, std::string> restore_markers_in_text(PlaceholderTable& placeholders,
                                                                              std::string_view text);
// "[phone 12]" becomes "[phone]"; other text stays.
[[nodiscard]] std::string strip_placeholder_numbers(std::string_view text);
// True when a text cut off after "[" ends inside an unfinished personal-number
// placeholder: "[", "[pho", "[phone 1" are; "[phone 1]", "[secret" are not.
[[nodiscard]] bool is_marker_kind(std::string_view text);

// A replaced span and its replacement.
struct Replacement {
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const Replacement&, const Replacement&) = default;
};

// A span found by a rule, with its family's order (secrets/families.h lists
// them); at one start the lower order wins.
struct SecretMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint32_t order = 0;
  std::string_view label;  // empty for a personal number or a plain marker
  MarkerKind kind = MarkerKind::Secret;
  bool plain_marker = false;  // a numbered marker reduced to its plain marker
};

// A check of a candidate span [start, end) of the text; true masks it.
using SecretCheck = bool (*)(std::string_view text, std::size_t start, std::size_t end);

// One row of the rule table: a pattern, an optional check, and a label or a
// personal-number kind. A pattern with the group `v` masks that group
// (trimmed), otherwise the whole match.
struct SecretRule {
  std::string pattern;
  SecretCheck check = nullptr;
  std::string_view label;  // empty for a personal number
  MarkerKind kind = MarkerKind::Secret;
  // When set, what the combined scan looks for in place of the pattern: the
  // words it never matches without, which cost far less to compile.
  std::string scan_words = {};
};

// The 24 rows in order; row n is element n - 1.
[[nodiscard]] std::span<const SecretRule> rule_table();
// One compiled pattern per row, same order; a pattern that does not compile
// stops the program.
[[nodiscard]] std::vector<rx::Regex> compile_rule_patterns(std::span<const SecretRule> rules);

// A pattern that few texts need, compiled the first time one does; a
// process whose texts never do never compiles it. Safe to share between
// threads; a pattern that does not compile stops the program.
class PatternOnFirstUse {
 public:
  explicit PatternOnFirstUse(std::string pattern) : pattern_(std::move(pattern)) {}
  PatternOnFirstUse(const PatternOnFirstUse&) = delete;
  PatternOnFirstUse& operator=(const PatternOnFirstUse&) = delete;

  [[nodiscard]] const rx::Regex& get() const;
  [[nodiscard]] const std::string& pattern() const { return pattern_; }

 private:
  std::string pattern_;
  mutable std::once_flag once_;
  mutable std::optional<rx::Regex> regex_;
};

// The rule table's patterns, one per row in order. A row that the combined
// scan looks for by its words alone is compiled the first time a text holds
// them; the others at once.
class RowPatterns {
 public:
  explicit RowPatterns(std::span<const SecretRule> rules);

  [[nodiscard]] const rx::Regex& operator[](std::size_t row) const { return rows_[row]->get(); }
  [[nodiscard]] std::size_t size() const { return rows_.size(); }

 private:
  std::vector<std::unique_ptr<PatternOnFirstUse>> rows_;
};

// Every pattern of the masking, compiled once per process (the rarely
// needed ones on their first use).
struct SecretPatterns {
  RowPatterns rows;
  // Rows 1 to 24, key-value (text mode), key words, URL scheme, private-key
  // opening, marker, PIN, XML value, Azure key, the key words of the looser
  // forms: 33 patterns. The key-value, PIN and XML slots and the rows with
  // scan words hold only the words their patterns never match without.
  rx::Set combined;
  rx::Regex key_value_text;
  PatternOnFirstUse key_value_link;
  // The looser forms of a key and its value (a password key without a
  // colon, the value on the next line, a login and its password, a link's
  // text after a key, ...), and the link's form alone.
  rx::Regex loose_pairs;
  PatternOnFirstUse loose_link;
  // The rest of a key-value pattern's plain value, group `w` its first
  // character.
  rx::Regex value_run_text;
  rx::Regex value_run_link;
  rx::Regex keywords;
  // A key word or an AWS key id: a line that names a credential.
  rx::Regex credential_line;
  rx::Regex encoded_run;
  rx::Regex url_with_path;
  rx::Regex url_scheme;
  rx::Regex private_key_open;
  rx::Regex private_key_close;
  rx::Regex data_uri;
  rx::Regex marker;
  rx::Regex numbered_marker;  // group 1 kind name, group 2 number
  rx::Regex sealed_value;     // group 1 kind name, group 2 value
  rx::Regex nine_digits;
  rx::Regex nip_form;
  // The rules after the key-value rule, with its order: a PIN's digits, an
  // XML element's or key attribute's value, an Azure account key.
  PatternOnFirstUse pin;
  PatternOnFirstUse xml_value;
  rx::Regex azure_key;
};

// Built at the first call, with the gate of the keyword families' words.
[[nodiscard]] const SecretPatterns& secret_patterns();

// Compiles every pattern the secrets masking may need, those otherwise
// compiled on their first use included (vendors' rules, command-line tools,
// connection strings, credential words, every country's numbering plan),
// with what each pattern builds at its first match, so that no later text
// pays for it.
void compile_every_pattern();

// Spans of a text where the key-value rule masks nothing: a table's
// header cell after a credential's header, or a text table whose rows are
// about to be joined into one line after its secrets were masked.
using QuietSpans = std::span<const rx::Span>;

// The spans to replace, ascending and disjoint. `link_mode` is for the
// decoded text of a link: values stop at "&" and random strings stay.
// `keyword_before` / `keyword_after` make the first / last line count as a
// line that names a credential. A key and value match whose value lies
// within one of the `quiet` spans is dropped.
[[nodiscard]] std::vector<Replacement> mask_secrets(std::string_view text, PlaceholderTable& placeholders,
                                                    bool link_mode, bool keyword_before, bool keyword_after,
                                                    QuietSpans quiet = {});
// `mask_secrets` in text mode with the replacements applied.
[[nodiscard]] std::string mask_secrets_in(std::string_view text, PlaceholderTable& placeholders,
                                          bool keyword_before, bool keyword_after, QuietSpans quiet = {});

// The HTML with the text of each link that is a key's value ("Hasło: <a
// href=...>x</a>") replaced by the key's label; the address stays. For a
// caller about to cut the links out of the text, which parts the key from
// its value. None when there is no such link.
[[nodiscard]] std::optional<std::string> mask_link_values(std::string_view html);

// Only nine-digit telephone numbers and valid NIP numbers, for proposal texts
// that must keep everything else as written.
[[nodiscard]] std::string mask_personal_numbers(std::string_view text, PlaceholderTable& placeholders);

// Ascending by start, then by order; stable.
void sort_secret_matches(std::vector<SecretMatch>& matches);

struct NumberCandidate {
  std::size_t start = 0;
  std::size_t end = 0;
  MarkerKind kind = MarkerKind::Phone;
};
// Ascending by start only; candidates with equal starts may come in any order.
void sort_by_start(std::vector<NumberCandidate>& candidates);

// ISO 7064 MOD 97-10 over the characters of the pieces in order: a digit d
// gives (r * 10 + d) mod 97, any other character c (r * 100 + c - 55) mod 97,
// so "A" to "Z" count 10 to 35. An IBAN is valid when its rearranged
// characters leave 1.
[[nodiscard]] std::uint32_t iban_remainder(std::initializer_list<std::string_view> pieces, std::uint32_t start = 0);
[[nodiscard]] inline std::uint32_t iban_remainder(std::string_view chars) { return iban_remainder({chars}, 0); }

}  // namespace secrets
