// Private keys: from a "-----BEGIN ... PRIVATE KEY-----" line to the end of
// its "-----END ... PRIVATE KEY-----" line, the whole block becomes
// "[secret: private key]"; without a closing line, the block runs over the
// base64 after the opening line (letters, digits, "+", "/", "=" and blanks)
// and stops at the first other character; the armour's header lines
// ("Proc-Type:", "DEK-Info:", "Version:", "Comment:") before it are the
// key's too, and a line break written as "\n" (a key inside a JSON string)
// reads as one. Matches have the order 0, so
// nothing inside a key is masked apart. Internal to the secrets module; pure
// and thread-safe.
//
//   "-----BEGIN RSA PRIVATE KEY-----\nMIIE...\n-----END RSA PRIVATE KEY-----"
//   // "[secret: private key]"
//   "-----BEGIN PRIVATE KEY-----\nMIIE...== (cut off)"
//   // "[secret: private key](cut off)"
#pragma once

#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// Five hyphens about the words, or four and a blank as the SSH2 format
// writes them ("---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----").
inline constexpr std::string_view kPrivateKeyOpen =
    R"((?:-----|---- )BEGIN[A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?(?:-----| ----))";
inline constexpr std::string_view kPrivateKeyClose =
    R"((?:-----|---- )END[A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?(?:-----| ----))";

void run_private_keys(std::string_view text, const SecretPatterns& patterns, std::vector<SecretMatch>& out);

}  // namespace secrets
