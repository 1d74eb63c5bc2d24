// Tokens without their header: on a line that names a credential (a key
// word, or an AWS key id), every run of 20 or more base64 or URL-safe
// characters that looks random (beyond hex, two of lower case, upper case
// and digits, at least 4 bits of entropy per character) becomes
// "[secret]", unless it stands inside a URL. The caller may say the first
// or the last line of a text names a credential (a note's title, a field's
// name). Matches have the order 28. Internal to the secrets module; pure and
// thread-safe.
//
//   "nowy token dla CI: kX9fQ2mZ7pLw4RtY8vBn3JsH"   // "... [secret]"
//   "build kX9fQ2mZ7pLw4RtY8vBn3JsH"                 // unchanged: no key word on the line
//   "token: https://x/kX9fQ2mZ7pLw4RtY8vBn3JsH"      // unchanged: inside a URL
#pragma once

#include <string_view>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/scan.h"

namespace secrets {

// The key words that make a line name a credential.
inline constexpr std::string_view kKeywords =
    R"((?i)password|passwd|pwd|secret|token|api[_\- ]?key|apikey|access[_\- ]?key|client[_\- ]?secret|hasło|haslo)";

void run_random_strings(std::string_view text, const SecretPatterns& patterns, const std::vector<Chunk>& chunks,
                        bool keyword_before, bool keyword_after, std::vector<SecretMatch>& out);

}  // namespace secrets
