// One secret of each family of the family table (privacy/secrets/families.h),
// as people paste it, with a stretch of it that must never show: its end,
// which is what a rule that cuts the match short leaves. A family without a
// sample here fails the family test, so a new family is planted in every
// view of every tool too.
#pragma once

#include <array>
#include <string_view>

namespace testing_support {

struct SecretSample {
  std::string_view family;  // its name in the family table
  std::string_view text;
  std::string_view tail;
};

inline constexpr std::array<SecretSample, 14> kSecretSamples{{
    {"vendor token formats", "sgp_9c1F0be7A24dE5b3_7f2a9C4e81D06b3F5a8c2E9d4B7f1a06C3e8D5b2", "C3e8D5b2"},
    {"credential words", "hasło tymczasowe Tq8mWz3Rv! do jutra", "Tq8mWz3Rv"},
    {"tools' password options", "keytool -importkeystore -srcstorepass Ks8dPq2Lm", "Ks8dPq2Lm"},
    {"connection strings and stored keys",
     ".dockerconfigjson: eyJhdXRocyI6eyJyZWdpc3RyeS5leGFtcGxlLmNvbSI6e319fQ==", "LmNvbSI6e319fQ=="},
    {"cookie headers", "Set-Cookie: SESSIONID=Sx8kLm2Pq9WzTr4v; Path=/; HttpOnly", "Pq9WzTr4v"},
    {"webhook addresses", "https://discord.com/api/webhooks/112233445566778899/Xk29pqRt7Lm2Wz8Qm4Vb5Nc1", "Vb5Nc1"},
    {"rule table", "ghp_Zq8wN3kT7vR2mX5pL9bY4cH6jD1fS0gA2eUo", "S0gA2eUo"},
    {"key and value", "api_secret = Zx8qWm3kLp9Tv", "Lp9Tv"},
    {"PIN, XML value, Azure key", "AccountKey=Qm8wZx3kLp9Tv2Rb5Nc1Hd7Jf4Gs6==", "Gs6=="},
    {"looser pairs", "login: deploy / Wq7zKm3Xp", "Wq7zKm3Xp"},
    {"random strings", "nowy token dla CI: 9fK2mQ8zL4xW7pR3tY6v", "pR3tY6v"},
    {"URL credentials", "git clone https://deploy:Hq7wKz3Lm@git.example.com/repo.git", "Hq7wKz3Lm"},
    {"vault ciphertexts",
     "db_password: !vault |\n  $ANSIBLE_VAULT;1.1;AES256\n  62313365396662343061393464336163\n  61343336653539663635343336326665",
     "6653539663635"},
    {"private keys", "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----",
     "w0BAQEFAASC"},
}};

}  // namespace testing_support
