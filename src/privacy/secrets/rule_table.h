// The rule table: 24 rows of a pattern, an optional check and a label or a
// personal-number kind, run in row order. Rows 1 to 14 are defined here:
// vendor tokens known by their prefix (Anthropic, OpenAI, GitHub, GitLab,
// Slack, AWS, Google, npm, Stripe, JWT), the authorization schemes
// ("Bearer", "Basic") with or without their header, and API key headers.
// Rows 15 and 16 come from the command lines (command_lines.h), rows 17 to
// 24 from the personal numbers (numbers.h). `rule_table` and
// `compile_rule_patterns` of privacy/secrets.h are defined here. Internal to
// the secrets module; pure and thread-safe.
//
//   "Authorization: Bearer abc"        // row 11: "abc" is a "[secret: bearer token]",
//                                      // the header says what it is
//   "the bearer of bad news"           // row 11 matches "news", but without the
//                                      // header a value must look like a token
//   "ghp_" and 36 letters or digits    // row 3: "[secret: GitHub token]", whole
#pragma once

#include <string>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/scan.h"

namespace secrets {

// What the combined scan looks for a row by: its scan words where it has
// them, else its pattern, and for a number that begins with a digit, no
// digit after it either, so that a long run of digits, which holds none,
// costs no run of those rows.
[[nodiscard]] std::string scan_pattern(const SecretRule& rule);

// The matches of every row over the chunks where its pattern occurs, with
// the row number as their order. A row whose pattern has the group `v`
// masks that group without its quotes and trailing punctuation.
void run_rows(std::string_view text, const SecretPatterns& patterns, const std::vector<Chunk>& chunks,
              std::vector<SecretMatch>& out);

}  // namespace secrets
