// Vendors' token formats, from the project's own table of them
// (privacy/secrets/vendor_tokens.txt, turned into a table when the build is
// configured): each row's keywords, its regular expression, whose group 1
// is the token, whole, and the check its value must pass. A value that the
// allow-list of placeholders.h names is none. A token becomes
// "[secret: <label>]". Rows run only over the lines that hold one of their
// keywords, and a keyed row over the line after too (keyword_gate.h), and
// compile on first use; a row that the engine cannot read is left out and
// named by `unreadable_vendor_rules`. Internal to the secrets module;
// thread-safe.
//
//   "token glpat-abcdEFGH1234ijklMNOP"   // "token [secret: gitlab-pat]" unless a
//                                        // row of the rule table takes it first
//   "<adafruitToken>\n  <32 characters>\n</adafruitToken>"
//                                        // the value, "[secret: adafruit-api-key]"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/keyword_gate.h"

namespace secrets {

// The keywords of each vendor rule, in the table's order.
[[nodiscard]] std::vector<std::vector<std::string>> vendor_keywords();
[[nodiscard]] std::size_t vendor_rule_count();
// Whether a rule's value may stand on the line after the one holding its
// keyword (a key, then its value on a line of its own).
[[nodiscard]] bool vendor_rule_reads_next_line(std::size_t rule);

// The matches of vendor rule `rule` within [from, to).
void run_vendor_rule(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                     std::vector<SecretMatch>& out);

// "<id>: <why>" for each rule whose expression does not compile (compiling
// all of them).
[[nodiscard]] std::vector<std::string> unreadable_vendor_rules();

// Compiles every rule's patterns and allow-lists now, not at their first use.
void compile_vendor_rules();

}  // namespace secrets
