// The key-value rule: a key word of a credential's name, a colon or "="
// (or, for a password's key, a few words and a colon, or one cell gap of a
// table), then its value, which becomes the key's label ("[password]" for a
// password's key, "[secret]" for the rest). Decoration may stand between
// them: tags, backticks, asterisks, one more Markdown "|" or HTML cell gap,
// and line breaks between HTML cells. A value stays in clear when it is
// empty, a link, or a number of at most eight digits under a "[secret]" key
// (shared.h). A quoted value runs to its own closing quote: a quote inside
// it, escaped by a backslash or doubled as SQL and CSV write it, is the
// value's ("ab\"cd", 'ab''cd'), as in the other forms that read a quoted
// value. In link mode (the decoded text of a link) a value stops at
// "&". Matches have the order 27. Internal to the secrets module; pure and
// thread-safe.
//
//   "Hasło: Zaq12wsx!"                 // "Hasło: [password]"
//   "api_key=abc123&x=1" (link mode)   // "api_key=[secret]&x=1"
//   "| Hasło: | Zaq12wsx |"            // "| Hasło: | [password] |"
//   "token: 1234"                      // unchanged: a short number under "[secret]"
//   "password='ab''cd' x"              // "password='[password]' x"
//   "password: token=x"                // "password: [password]": the value is
//                                      // searched as a key too, and its own
//                                      // match ends inside the one taken
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/scan.h"

namespace secrets {

// The key-value pattern; group `p` a password's key before words or a cell
// gap, `k` a key before its colon or "=", `v` the value, `w` the first
// character of a plain value.
[[nodiscard]] std::string key_value_pattern(bool link_mode);
// Words that every key of the pattern holds, for the combined scan.
inline constexpr std::string_view kKeyValueWords =
    R"((?i)pass|pw|has[lł]o|secret|sekret|token|api|access|private|encryption|x-amz-|klucz|[?&](?:key|sig)|&amp;(?:key|sig))";
// The rest of a key-value pattern's plain value.
[[nodiscard]] std::string value_run_pattern(bool link_mode);

// The key-value matches of one chunk. A key inside a marker already in the
// text (`markers`, ascending and disjoint) is skipped.
void run_key_value(std::string_view text, const SecretPatterns& patterns, const Chunk& chunk, bool link_mode,
                   const std::vector<rx::Span>& markers, std::vector<SecretMatch>& out);

}  // namespace secrets
