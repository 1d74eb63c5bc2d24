// Credentials in URLs: the user and password between a scheme's "//" and
// the last "@" of its authority become "[credentials]", whatever the scheme.
// An "@" after the path or the query, or a colon that is only a port, makes
// no credentials; so does a variable or a field in the password's place,
// or a manual's form of a whole address, words for the user and password
// and for the host or port ("http://user:pass@server:port/"). Matches have
// the order 29. Each byte of the text is read
// once, however many schemes one URL holds. Internal to the secrets module;
// pure and thread-safe.
//
//   "postgres://app:Zaq12wsx@db:5432/x"    // "postgres://[credentials]@db:5432/x"
//   "https://host/path?mail=a@b.pl"        // unchanged: the "@" is in the query
//   "https://host:8080/@user"              // unchanged: a port, then a path
//   "https://user:pass@example.com/x"      // "https://[credentials]@example.com/x"
//   "mongodb://${USER}:${PASS}@db:27017"   // unchanged: variables
#pragma once

#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

inline constexpr std::string_view kUrlScheme = R"((?i)\b[a-z][a-z0-9+.\-]*://)";

void run_url_credentials(std::string_view text, const SecretPatterns& patterns, std::vector<SecretMatch>& out);

}  // namespace secrets
