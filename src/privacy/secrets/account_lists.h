// A list of logins and their passwords under one key: a line that names
// accounts, logins, users or credentials in a key and ends with its colon, then one
// line per account, a login and its password apart by "/", ":", "|", a
// dash or an arrow, as teams paste test accounts into a ticket. The
// password ends its line; it is masked ("[password]") when it holds a
// letter with a digit or a sign, or is a number of six digits or more: a
// plain word or a name after a login is a list of other things ("Sales:
// Anna"). The list ends at the first line of another shape (blank lines
// between its items aside). Where the pairs follow the key on its line, as
// an excerpt folds a list's lines into one, they are read there, up to the
// first words of another shape. Matches have the key-value rule's order.
// Internal to the secrets module; thread-safe.
//
//   "Konta testowe:\n  admin / Xk29!pq\n  jan.kowalski / Lato2024#"
//   // "Konta testowe:\n  admin / [password]\n  jan.kowalski / [password]"
//   "logins:\n- ci:Bq7tLm2x"                 // "logins:\n- ci:[password]"
//   "Accounts:\n  Sales: Anna\n  IT: Piotr"  // unchanged: names, not passwords
#pragma once

#include <string>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// Compiles the patterns, as the other rules' are compiled before the first
// text comes.
void compile_account_lists();

// The words whose line may open a list of accounts.
[[nodiscard]] std::vector<std::string> account_list_keywords();

// The passwords of the list whose key starts the line at `from` (the line
// ends at `to` or at its line feed); the list's lines after it are read up
// to the list's end.
void run_account_list(std::string_view text, std::size_t from, std::size_t to, std::vector<SecretMatch>& out);

}  // namespace secrets
