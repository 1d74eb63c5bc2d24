// The password options of the command-line tools teams paste, as a table of
// tool, option and form beside the command-line rows of the rule table:
// the value right after the option ("zip -P x", "ldapsearch -w x",
// "keytool -storepass x"), glued to it ("7z a -px", "xfreerdp /p:x"), after
// a login and a separator ("http -a user:x", "smbclient -U user%x",
// "lftp -u user,x"), after "pass:" ("openssl ... -passin pass:x"), or as
// the n-th plain argument after the option ("htpasswd -b file user x",
// "rabbitmqctl add_user name x", "net use \\srv\share /user:name x"); and
// the forms that need a pattern of their own ("echo 'user:x' | chpasswd",
// "IDENTIFIED BY 'x'", "ConvertTo-SecureString 'x' -AsPlainText", "echo x |
// docker login --password-stdin", "npm config set //r/:_authToken x",
// "vault login x", a cookie on a line of a command copied as cURL; a
// package repository's credentials set by its tool's configuration command,
// "yarn config set npmAuthToken x", "poetry config http-basic.repo user x",
// "bundle config set host user:x", but not a setting that names what gives a
// credential or a ref, nor a value that is a command line or a ref
// ("credential.helper 'cache --timeout=3600'", "receive.procReceiveRefs
// ad:refs/heads"); "-p" after a login command or a login's "-u"). Any tool's
// option whose name holds "pass" or "pwd" takes its argument ("--src-pass x",
// "-deststorepass x"), and so does one that names a secret, a token or an
// account's or an API's key ("--client-secret x", "--account-key x",
// "--token=x", as "[secret]"), unless the name is a setting's
// ("--password-file", "--key-file") or a program's ("--password-command"),
// the argument a word, a path, a variable, a setting of its own ("LABEL=x")
// or a "pass:x" form of the tool's own row. The option and the value stay
// within the tool's command, up to a ";", "|" or "&". A placeholder ("zip -P
// <password>") is none. Each row runs only where a text holds its keyword,
// and matches become "[password]" with the key-value rule's order. Internal
// to the secrets module; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// The keywords of each row, in the table's order.
[[nodiscard]] std::vector<std::vector<std::string>> command_tool_keywords();

// The matches of row `row` within [from, to).
void run_command_tool(std::string_view text, std::size_t row, std::size_t from, std::size_t to,
                      std::vector<SecretMatch>& out);

// Compiles every row's pattern now, not at its first use.
void compile_command_tools();

}  // namespace secrets
