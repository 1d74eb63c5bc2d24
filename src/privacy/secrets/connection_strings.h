// Connection strings written without "://", and private keys stored as
// base64:
//   - Oracle's tools' "user/password@database" ("sqlplus portal/x@db01:1521/ORCL",
//     "rman target sys/x@prod", "CONNECT user/x@db") and thin JDBC URLs
//     ("jdbc:oracle:thin:user/x@host:1521/ORCL"): the password;
//   - a line of a PostgreSQL password file, host:port:database:user:password
//     ("db01:5432:app:portal:x"): the password;
//   - base64 that decodes to a PEM private key's opening line
//     ("LS0tLS1CRUdJTi..." under "tls.key:" or a kubeconfig's
//     "client-key-data:"): the whole run, "[secret: private key]"; a
//     certificate, which is public, stays.
// Each runs only where a text holds its keyword. Matches have the key-value
// rule's order (the private key 0, as PEM keys). Internal to the secrets
// module; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

[[nodiscard]] std::vector<std::vector<std::string>> connection_keywords();

// The matches of form `form` (an index into the keywords' list) within [from, to).
void run_connection_form(std::string_view text, std::size_t form, std::size_t from, std::size_t to,
                         std::vector<SecretMatch>& out);

// Compiles every form's pattern now, not at its first use.
void compile_connection_forms();

}  // namespace secrets
