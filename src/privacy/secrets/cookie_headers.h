// Cookies in an HTTP exchange pasted into a ticket: the values of a
// "Cookie:" header's pairs, and of the one cookie a "Set-Cookie:" header
// sets. The header's name, each cookie's name and the attributes after a
// set cookie ("Path=/", "HttpOnly", "SameSite=Lax") stay; a value that is a
// plain word ("lang=en") or a placeholder is no session and stays too.
// Values become "[secret]" with the key-value rule's order. Internal to the
// secrets module; pure and thread-safe.
//
//   "Cookie: sessionid=Sx8kLm2Pq9Wz; lang=en"   // "Cookie: sessionid=[secret]; lang=en"
//   "Set-Cookie: JSESSIONID=8F3A9C1B2D; Path=/; HttpOnly"
//   // "Set-Cookie: JSESSIONID=[secret]; Path=/; HttpOnly"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// The keywords of the one rule.
[[nodiscard]] std::vector<std::vector<std::string>> cookie_header_keywords();

// The cookie values of the headers within [from, to).
void run_cookie_headers(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                        std::vector<SecretMatch>& out);

void compile_cookie_headers();

}  // namespace secrets
