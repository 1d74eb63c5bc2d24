// Credentials named by a word of English, Polish, German or French, in any
// of its case forms ("hasło", "hasła", "hasłem", "haśle"; "Kennwort";
// "mot de passe"), and what the word names:
//   - a password or a passphrase ("[password]"), a pre-shared key, a
//     network's key;
//   - an access code: a PIN, PUK, CVV or CVC, a door's or an alarm's code
//     ("[secret]"; it must hold three digits or more);
//   - a token or a secret ("[secret]");
//   - a login and its password together ("creds", "credentials",
//     "poświadczenia", "Zugangsdaten", "identifiants", a Wi-Fi network):
//     the value after the login and "/" ("[password]").
// The value follows the word after a colon, "=" or a dash; after a few words
// and a copula ("is", "to", "jest", "ist", "est") or a colon; or right after
// the word (a token's or a secret's only after a colon or "=": the random
// strings of its line take the rest). A value that reads as a word of the
// text, an option, a path or a variable is prose, not a credential, unless
// it is quoted (the key-value rule still masks any value after "password:"
// and "hasło:"). After a word that says "phrase" the value runs to the end
// of its line. A PIN has four to eight digits, other codes three or more. A placeholder, or a word that is part of a longer name or of a
// setting's key ("reset-password", "password_file"), names none. Matches
// have the key-value rule's order. A third rule of the family, after the
// words and English "password", reads a list of logins and passwords under
// one key (privacy/secrets/account_lists.h). Internal to the secrets module;
// thread-safe.
//
//   "Kennwort: Zaq12wsx!"                     // "Kennwort: [password]"
//   "Hasło do panelu to Zaq12wsx!"            // "Hasło do panelu to [password]"
//   "Zaloguj się hasłem Zaq12wsx!"            // "Zaloguj się hasłem [password]"
//   "passphrase: correct horse battery"       // "passphrase: [password]"
//   "PUK: 73920581", "CVV 123"                // "[secret]"
//   "Zmiana hasła: zrobione"                  // unchanged: a word
//   "Wi-Fi: Biuro / Zaq12wsx"                 // "Wi-Fi: Biuro / [password]"
//   "The password is required."               // unchanged: a word
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// The keywords of the family's two rules: every word in every form, and
// English "password" before a few words and a copula.
[[nodiscard]] std::vector<std::vector<std::string>> credential_word_keywords();

// The matches of rule `rule` of the credential words within [from, to).
void run_credential_words(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                          std::vector<SecretMatch>& out);

// Compiles the family's patterns now, not at their first use.
void compile_credential_words();

}  // namespace secrets
