// Webhook addresses, whose path is the credential: anyone who has it may
// post as the hook ("https://discord.com/api/webhooks/<id>/<token>",
// Mattermost's and Rocket.Chat's ".../hooks/<key>"). The path after a
// "hooks", "webhook", "webhooks" or "webhookb2" segment becomes "[secret]"
// when a segment of it is a token: 16 or more letters, digits, "_" and "-",
// with a digit or letters of both cases ("/hooks/123" is a hook's number on
// a page about hooks, "/webhooks/creating-webhooks" a page). The scheme, the
// host and the path up to the segment stay. The vendors whose hooks have an
// address of their own (Slack's, Teams') have their rows among the vendors'
// token formats. Matches have the key-value rule's order; they are read in
// the decoded text of a link too. Internal to the secrets module; pure and
// thread-safe.
//
//   "https://discord.com/api/webhooks/1122334455/Xk29pqRt7Lm2Wz8Qm4Vb"
//   // "https://discord.com/api/webhooks/[secret]"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// The keywords of the one rule.
[[nodiscard]] std::vector<std::vector<std::string>> webhook_keywords();

// The webhooks' paths within [from, to).
void run_webhook_addresses(std::string_view text, std::size_t rule, std::size_t from, std::size_t to,
                           std::vector<SecretMatch>& out);

void compile_webhook_addresses();

}  // namespace secrets
