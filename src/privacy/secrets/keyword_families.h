// The families that run only where a text holds one of their keywords
// (keyword_gate.h): the vendors' token formats (vendor_rules.h), the
// credential words (credential_words.h), the password options of
// command-line tools (command_tools.h), and connection strings and private
// keys stored as base64 (connection_strings.h). One pass of the gate over
// the text finds their keywords; each rule runs over the lines that hold
// one of its own, each such line once (every form of these families lies
// within a line).
// In link mode (the decoded text of a link) only the vendors' formats, the
// connection strings and the stored keys run. Internal to the secrets
// module; thread-safe.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// A vendor's token loses a tie only to the rule table's own rows.
inline constexpr std::uint32_t kVendorOrder = 26;

// The matches of every keyword family over the lines that hold its
// keywords.
void run_keyword_families(std::string_view text, bool link_mode, std::vector<SecretMatch>& out);

}  // namespace secrets
