// The looser forms a credential is written in, beside the key-value rule:
// the value on the line after a key that ends its line with a colon (a
// secret's key with a few words too, if the value is no plain word; after
// a YAML block scalar's "|" or ">", the whole of that line), the
// text of a link after a key and its colon, a login and a slash before the
// password, a word or two between a key and its "=", a Polish API key of
// 40 hex digits after "klucz API", a password's key before a copula or
// a dash ("hasło to x", "password is x", "hasło - x"), an INI value
// continued on the line after a key that starts its line (or a list
// item's) and ends it with "=" (alone on its line, and neither the next
// key nor code), and a key's label with a remark in brackets, within a
// few words, before its colon or "=" (the value on the same line or,
// after a colon, the next). A plain word of the
// text's language after a copula, or on the next line with words after it,
// is prose, not a value. Matches have the key-value rule's order (27); the
// looser forms run over the whole text, since a value may lie on the next
// line. `mask_link_values` of privacy/secrets.h is defined here. Internal to
// the secrets module; pure and thread-safe.
//
//   "Hasło:\n  Zaq12wsx"             // the value on the next line: "[password]"
//   "Hasło:\nZmienione wczoraj."     // unchanged: a word with words after it
//   "password: |-\n  Zaq12wsx"        // "password: |-\n  [password]"
//   "password =\n    Zaq12wsx"       // "password =\n    [password]"
//   "password =\nuser = app"         // unchanged: the next key
//   "api key (prod) = Zaq12wsx"      // "api key (prod) = [secret]"
//   "login: jan / Zaq12wsx"          // "login: jan / [password]"
//   "hasło to Zaq12wsx"              // "hasło to [password]"
//   "hasło to proste"                // unchanged: a plain word
//   "Token: <a href=\"https://x\">abc123XYZ</a>"
//   // mask_link_values: the link's text becomes "[secret]", its address stays
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// Where a looser form may start; within one line, like every pattern of
// the combined set.
inline constexpr std::string_view kLooseKeys =
    R"((?i)hasło|haslo|pass|pw|secret|sekret|token|api|access|private|encryption|x-amz-|[?&]key|[?&]sig|&amp;(?:key|sig)|login|logowania)";

// A word of the text's language rather than a credential: letters only (a
// hyphen may join two runs of them), lower case after the first letter or
// upper case throughout; or shorter than four characters. Quotes, brackets
// and sentence punctuation around it do not count. "kot", "Zmienione",
// "e-mailem", "NIE", "123" are words; "Zaq12wsx!", "KotEk", "s3cret" are not.
[[nodiscard]] bool plain_word(std::string_view token);

// Whether a word follows the value that ends at `end` on its line: then a
// plain word after a key is the start of a sentence, not the key's value.
[[nodiscard]] bool words_follow(std::string_view text, std::size_t end);

// The pattern of every looser form, or of a link's text after a key alone.
[[nodiscard]] std::string loose_pair_pattern(bool link_only);

// The looser forms' matches over the whole text; a key inside a marker
// already in the text (`markers`, ascending and disjoint) is skipped.
void run_loose_pairs(std::string_view text, const SecretPatterns& patterns, const std::vector<rx::Span>& markers,
                     std::vector<SecretMatch>& out);

}  // namespace secrets
