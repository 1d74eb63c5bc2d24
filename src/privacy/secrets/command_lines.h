// Passwords on command lines: rows 15 and 16 of the rule table. `-u
// user:password` (and `--user`) masks the pair as "[credentials]" unless it
// reads as a uid and gid or one word twice; a password flag (`--password`,
// `-p` of the MySQL and MongoDB tools, `docker login -p`, `sshpass -p`,
// `redis-cli -a`, `sqlcmd -P`) masks its value as "[password]". psql's and
// `docker run`'s `-p` is a port and stays. Internal to the secrets module;
// pure and thread-safe.
//
//   "curl -u admin:Zaq12wsx https://x"   // "curl -u [credentials] https://x"
//   "chown -u 1000:1000 f"               // unchanged
//   "mysql -uroot -pS3cret db"           // "mysql -uroot -p[password] db"
//   "psql -h db -p 5432"                 // unchanged
#pragma once

#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// Rows 15 and 16, in order.
[[nodiscard]] std::vector<SecretRule> command_line_rows();

}  // namespace secrets
