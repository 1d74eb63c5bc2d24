// Vendors' token formats, from the gitleaks project's default rules
// (third_party/gitleaks, turned into a table when the build is configured):
// each rule's keywords, regular expression, the group that holds the secret
// (its secret group, else its first group that took part, else the whole
// match), the entropy the secret must reach, and its allow-lists. A secret
// that the global allow-list names (a variable such as "${DB_PASSWORD}",
// "{{ var }}", "%VAR%", one letter repeated) or that holds a stop word is
// none. A secret becomes "[secret: <rule id>]". Rules run only over the
// chunks that hold one of their keywords (keyword_gate.h) and compile on
// first use; a rule that the engine cannot read is left out and named by
// `unreadable_vendor_rules`. Internal to the secrets module; thread-safe.
//
//   "token glpat-abcdEFGH1234ijklMNOP"   // "token [secret: gitlab-pat]" unless a
//                                        // row of the rule table takes it first
//   "hvs.CAESI..." (a Vault token)       // "[secret: vault-service-token]"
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

// The matches of vendor rule `rule` within [from, to).
void run_vendor_rule(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                     std::vector<SecretMatch>& out);

// Whether the global allow-list says a value is no secret: a variable or a
// template's field in its place, one letter repeated, "true", "null".
[[nodiscard]] bool allowed_value(std::string_view value);

// "<id>: <why>" for each rule whose expression does not compile (compiling
// all of them).
[[nodiscard]] std::vector<std::string> unreadable_vendor_rules();

// Compiles every rule's patterns and allow-lists now, not at their first use.
void compile_vendor_rules();

}  // namespace secrets
