// Values a vault encrypted, pasted where the secret stood: an Ansible vault's
// ciphertext ("!vault |", then "$ANSIBLE_VAULT;1.1;AES256" and lines of hex
// digits) and a HashiCorp Vault transit ciphertext ("vault:v1:<base64>").
// The ciphertext becomes "[secret]"; the vault's header and prefix stay, so
// a reader still sees what stood there. Ansible's lines are read as runs of
// hex digits apart by any white space, so a view that folds the lines into
// one finds the same. Matches have the key-value rule's order. Internal to
// the secrets module; pure and thread-safe.
//
//   "pw: !vault |\n  $ANSIBLE_VAULT;1.1;AES256\n  6231336539...\n  3761666131..."
//   // "pw: [password] |\n  $ANSIBLE_VAULT;1.1;AES256\n  [secret]"
//   "vault:v1:8SDd3WHDOjf7mq69CyCqYjBXAiQQ"   // "vault:v1:[secret]"
#pragma once

#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {

// What every ciphertext begins with, for the combined scan.
inline constexpr std::string_view kVaultWords = R"(\$ANSIBLE_VAULT;|\bvault:v[0-9]+:)";

// The ciphertexts over the whole text: Ansible's run over several lines.
void run_vault_values(std::string_view text, std::vector<SecretMatch>& out);

void compile_vault_values();

}  // namespace secrets
