#include "privacy/secrets.h"
#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/vendor_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace secrets {
namespace {

struct FamilyCase {
  std::string_view name;
  std::string_view input;
  std::string_view expected;
};

std::string family_masked(std::string_view text) {
  PlaceholderTable table;
  return mask_secrets_in(text, table, false, false);
}

void expect_family_cases(std::span<const FamilyCase> cases) {
  for (const FamilyCase& c : cases) EXPECT_EQ(family_masked(c.input), c.expected) << c.name;
}

TEST(KeywordGate, FindsEachRulesKeywordsInAnyCase) {
  const KeywordGate gate({{"glpat-"}, {"hasło", "haslo"}, {"pin"}, {"ab", "b"}});
  using Hits = std::vector<std::pair<std::uint32_t, std::size_t>>;
  struct GateCase {
    std::string_view text;
    Hits hits;  // rule, end
  };
  const GateCase cases[] = {
      {"token: GLPAT-x", {{0, 13}}},
      {"HASŁO: x", {{1, 6}}},
      {"haslo i Spinning", {{1, 5}, {2, 12}}},
      {"xab", {{3, 3}}},
      {"glpat", {}},
      {"", {}},
  };
  const auto found = [&](std::string_view text, std::size_t from, std::size_t to) {
    std::vector<KeywordGate::Hit> hits;
    gate.find(text, from, to, hits);
    Hits out;
    for (const KeywordGate::Hit& h : hits) out.emplace_back(h.rule, h.end);
    return out;
  };
  for (const GateCase& c : cases) EXPECT_EQ(found(c.text, 0, c.text.size()), c.hits) << c.text;
  EXPECT_EQ(found("glpat- pin", 7, 10), (Hits{{2, 10}}));
}

TEST(VendorRules, EveryRuleCompiles) {
  EXPECT_GT(vendor_rule_count(), 200u);
  EXPECT_EQ(unreadable_vendor_rules(), std::vector<std::string>{});
}

TEST(MaskSecrets, VendorRulesOfTheSharedSet) {
  static constexpr FamilyCase kCases[] = {
      {"vault", "export VAULT_TOKEN=hvs.CAESIJ3k9xQm2vT7pL4nR8sW1yZ6aB0cD5eFgH7iJ9kL1mN3oP5qR7sT9uV1wX3yZ5aB7cD9eF1gH3iJ5kL7mN9oP1qR3sT5uV7wX9yZ",
       "export VAULT_TOKEN=[secret: vault-service-token]"},
      {"huggingface", "use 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 now", "use [secret: huggingface-access-token] now"},
      {"sendgrid", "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",
       "[secret: sendgrid-api-token]"},
      {"a table row still wins", "ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", "[secret: GitHub token]"},
      {"placeholder of the allow-list", "VAULT_TOKEN=${VAULT_TOKEN}", "VAULT_TOKEN=${VAULT_TOKEN}"},
      {"keyword without the format", "hvs. and hf_ are prefixes", "hvs. and hf_ are prefixes"},
  };
  expect_family_cases(kCases);
}

// Each format as its vendor writes it: the whole token is the secret, a
// key's value may stand on the line after the key, and what stands in a
// token's place (a placeholder, a variable, a word) is kept.
TEST(MaskSecrets, VendorTokensWholeAndAcrossTheirKeysLine) {
  static constexpr FamilyCase kCases[] = {
      {"xml element over three lines", "<adafruitToken>\n    ydv4c3zupjepkiwlykz_g_1i0amdixt5\n</adafruitToken>",
       "<adafruitToken>\n    [secret: adafruit-api-key]\n</adafruitToken>"},
      {"a key, then its value indented below", "adafruitToken =\n  ydv4c3zupjepkiwlykz_g_1i0amdixt5\nnext = 1",
       "adafruitToken =\n  [secret: adafruit-api-key]\nnext = 1"},
      {"a token that ends its line", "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\nnext",
       "[secret: shopify-access-token]\nnext"},
      {"a token alone on the last line", "a\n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", "a\n[secret: shopify-access-token]"},
      {"a key on a later line, its value below", "x\ntelegramToken =\n  71259593:Awonhxx-i-ol_hvri2f87ehqiofluxgel8q",
       "x\ntelegramToken =\n  [secret: telegram-bot-api-token]"},
      {"two tokens one blank apart", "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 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",
       "[secret: shopify-access-token] [secret: shopify-access-token]"},
      {"a JWT in base64, whole",
       "token: ZXlKemRuUWlPbjAuZXlKcGMzTWlPaUpxYjJVaUxBMEtJQ0psZUhBaU9qRXpNREE0TVRrek9EQXNEUW9nSW1oMGRIQTZMeTlsZUdGdGNHeGxM"
       "bU52YlM5cGMxOXliMjkwSWpwMGNuVmxmUS5kQmpmdEplWjRDVlAtbUI5MksyN3VoYlVKVTFwMXJfd1cxZ0ZXRk9Falhr",
       "token: [secret: jwt-base64]"},
      {"base64 after an auth key", "\"user_auth\": \"am9obmRvZTpkMDY5NGIxYi1jMTcxLTQ4ODYt+TMyYS0wMmUwOWQ1/mIwNjc=\"",
       "\"user_auth\": \"[secret]\""},
      {"a UUID passed with its key", "utils.GetEnvOrDefault(\"api_token\", \"dafa7817-e246-48f3-91a7-e87653d587b8\")",
       "utils.GetEnvOrDefault(\"api_token\", \"[secret]\")"},
      {"Anthropic's admin key", "key sk-ant-admin01-abcdEFGH1234ijklMNOP5678 end", "key [secret: Anthropic key] end"},
      {"a Google key that runs on", "AIzaTesb6Tscfcni8vIpWZqNCXFDFslJtVSvFDqabcd123 ok", "[secret: Google key] ok"},
      {"the all-zero age key is a key", "AGE-SECRET-KEY-1QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ",
       "[secret: age-secret-key]"},
      {"a registry's credentials on the line below",
       "data:\n  .dockercfg: |\n    eyJhdXRocyI6eyJodHRwczovL2V4YW1wbGUvdjEvIjp7ImF1dGgiOiJvcGVuc2VzYW1lIn19fQo=\n",
       "data:\n  .dockercfg: |\n    [secret: kubernetes-secret-yaml]\n"},
  };
  expect_family_cases(kCases);
}

TEST(MaskSecrets, VendorTokensKeepWhatStandsInTheirPlace) {
  static constexpr FamilyCase kCases[] = {
      {"a token written over", "ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"one character most of it", "sntryu_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "sntryu_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"a written-over token after its key", "PREFECT_API_KEY = \"pnu_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\"",
       "PREFECT_API_KEY = \"pnu_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\""},
      {"a key block holding a word", "-----BEGIN PRIVATE KEY-----\nanything\n-----END PRIVATE KEY-----",
       "-----BEGIN PRIVATE KEY-----\nanything\n-----END PRIVATE KEY-----"},
      {"an empty key block", "-----BEGIN OPENSSH PRIVATE KEY----------END OPENSSH PRIVATE KEY-----",
       "-----BEGIN OPENSSH PRIVATE KEY----------END OPENSSH PRIVATE KEY-----"},
      {"variables for the user and the password", "curl -u \"${_username}:${_password}\"",
       "curl -u \"${_username}:${_password}\""},
      {"the password's name in brackets", "curl --user neo4j:[PASSWORD] http://[IP]:7474/db/data/",
       "curl --user neo4j:[PASSWORD] http://[IP]:7474/db/data/"},
      {"a name in braces", "SUMO_ACCESS_KEY={SumoAccessKey}", "SUMO_ACCESS_KEY={SumoAccessKey}"},
      {"a shell substitution cut at its blank", "JFROG_SECRET = $(cat /run/secrets/jfrog_secret)",
       "JFROG_SECRET = $(cat /run/secrets/jfrog_secret)"},
      {"a vendor's name inside a word", "rookTable = 0023452Lllk2KqjLBvaxANWEgTd7bqjsxjo8aZj0wd",
       "rookTable = 0023452Lllk2KqjLBvaxANWEgTd7bqjsxjo8aZj0wd"},
      {"a key's name that goes on in lower case", "SetSysctl = \"wnzjrmbneyrllbdxa2vj0448\"",
       "SetSysctl = \"wnzjrmbneyrllbdxa2vj0448\""},
      {"a prefix in a file's name", "video_box.ico-7a388b69018576d24b59331fd60aab0c.png",
       "video_box.ico-7a388b69018576d24b59331fd60aab0c.png"},
      {"a word after s.", "s.makeKubeConfigController = args", "s.makeKubeConfigController = args"},
      {"digits after a prefix", "GR134894112312312312312312312", "GR134894112312312312312312312"},
      {"a resource's name after a key word", "  keyVaultToStoreSecrets: cmp2-qat-1208358310",
       "  keyVaultToStoreSecrets: cmp2-qat-1208358310"},
      {"a package's version after a key word", "notes = \"Maven - io.jsonwebtoken:jjwt-jackson-0.11.2\"",
       "notes = \"Maven - io.jsonwebtoken:jjwt-jackson-0.11.2\""},
  };
  expect_family_cases(kCases);
}

TEST(MaskSecrets, CredentialWordsInEveryLanguageAndForm) {
  static constexpr FamilyCase kCases[] = {
      {"passphrase to the line's end", "passphrase: Zielony Slon 42\nnext", "passphrase: [password]\nnext"},
      {"psk", "psk=Zaq12wsx!", "psk=[password]"},
      {"creds", "creds: admin / Zaq12wsx!", "creds: admin / [password]"},
      {"wifi", "Wi-Fi: Biuro / Zaq12wsx!", "Wi-Fi: Biuro / [password]"},
      {"kennwort", "Kennwort: Zaq12wsx!", "Kennwort: [password]"},
      {"mot de passe", "Le mot de passe est Zaq12wsx!", "Le mot de passe est [password]"},
      {"network key", "klucz zabezpieczeń sieci: Zaq12wsx!", "klucz zabezpieczeń sieci: [password]"},
      {"puk", "PUK: 73920581", "PUK: [secret]"},
      {"cvv", "CVV 123", "CVV [secret]"},
      {"door code", "kod do drzwi: 1234#", "kod do drzwi: [secret]"},
      {"pin-kod", "PIN-kod: 4821", "PIN-kod: [secret]"},
      {"pin after words", "Kod PIN do karty to 4821", "Kod PIN do karty to [secret]"},
      {"copula after words", "Hasło do panelu to Zaq12wsx!", "Hasło do panelu to [password]"},
      {"english sentence", "The password for the staging box is Zaq12wsx!", "The password for the staging box is [password]"},
      {"instrumental", "Zaloguj się hasłem Zaq12wsx!", "Zaloguj się hasłem [password]"},
      {"genitive", "Zmiana hasła: Zaq12wsx!", "Zmiana hasła: [password]"},
      {"locative upper case", "W HAŚLE Zaq12wsx! jest błąd", "W HAŚLE [password] jest błąd"},
      {"quoted with blanks", "password: \"correct horse battery\"", "password: \"[password]\""},
      {"subscription key", "Ocp-Apim-Subscription-Key: 0123456789abcdef0123456789abcdef",
       "Ocp-Apim-Subscription-Key: [secret]"},
      {"npmrc", "_auth=dXNlcjpaYXExMndzeCE=", "_auth=[secret]"},
      {"app key", "APP_KEY=base64:Jx8Vq2LmN4pR6tY8wZ0aC2eG4iK6mO8qS0uW2yA4cE=", "APP_KEY=[secret]"},
  };
  expect_family_cases(kCases);
}

TEST(MaskSecrets, CredentialWordsLeaveProseAndSettings) {
  static constexpr FamilyCase kCases[] = {
      {"a word after the copula", "The password is required.", "The password is required."},
      {"polish word", "Hasło do panelu to podstawa.", "Hasło do panelu to podstawa."},
      {"an option", "The password is -p on the command line", "The password is -p on the command line"},
      {"a path", "Hasło jest w /etc/app/secret", "Hasło jest w /etc/app/secret"},
      {"a pin of the board", "PIN 5 is ground", "PIN 5 is ground"},
      {"a code without digits", "kod do drzwi: zapytaj Ewę", "kod do drzwi: zapytaj Ewę"},
      {"wifi without a password", "Wi-Fi: Biuro", "Wi-Fi: Biuro"},
      {"secretariat", "sekretariat 1234567", "sekretariat 1234567"},
      {"a token's word", "token ring network", "token ring network"},
      {"a longer name", "reset-admin-password my-domain.com", "reset-admin-password my-domain.com"},
  };
  expect_family_cases(kCases);
}

// A plain value runs to the first blank of any script, tag's bracket, quote
// or backtick, over letters of any script.
TEST(MaskSecrets, CredentialWordsValueRunsToItsStop) {
  static constexpr FamilyCase kCases[] = {
      {"a letter beyond ASCII inside", "Hasło do panelu to Zaq12\u20acwsx! teraz", "Hasło do panelu to [password] teraz"},
      {"a tag", "Hasło do panelu to Zaq12wsx!<br>dalej", "Hasło do panelu to [password]<br>dalej"},
      {"a backtick", "Hasło do panelu to Zaq12wsx!`", "Hasło do panelu to [password]`"},
      {"a quote", "Hasło do panelu to Zaq12wsx!'x", "Hasło do panelu to [password]'x"},
      {"a tab", "Hasło do panelu to Zaq12wsx!\tx", "Hasło do panelu to [password]\tx"},
      {"a carriage return", "Hasło do panelu to Zaq12wsx!\r\nx", "Hasło do panelu to [password]\r\nx"},
      {"a no-break space", "Hasło do panelu to Zaq12wsx!\u00a0dalej", "Hasło do panelu to [password]\u00a0dalej"},
      {"an ideographic space after a letter beyond ASCII", "Hasło do panelu to Zaq\u00f312wsx!\u3000x",
       "Hasło do panelu to [password]\u3000x"},
  };
  expect_family_cases(kCases);
}

// Lines that repeat a key and the first character of its value, each read
// on its own: the value's length and what stands before the key decide.
TEST(MaskSecrets, CredentialWordsOfLinesThatRepeatTheirKey) {
  static constexpr FamilyCase kCases[] = {
      {"pin of four digits, then of two, then of nine",
       "PIN: 4821\nPIN: 48\n(PIN: 4821)\nPIN: 482199999\nPIN: 4821",
       "PIN: [secret]\nPIN: 48\n(PIN: [secret])\nPIN: 482199999\nPIN: [secret]"},
      {"a password, then a word too short",
       "Kennwort: Zaq12wsx!\nKennwort: Zaq\n Kennwort: Zaq12wsx!\nxKennwort: Zaq12wsx!",
       "Kennwort: [password]\nKennwort: Zaq\n Kennwort: [password]\nxKennwort: Zaq12wsx!"},
      {"a sentence, then the same start on a shorter line",
       "Hasło do panelu to Zaq12wsx!\nHasło do panelu to Za\nHasło do panelu to Zaq12wsx!",
       "Hasło do panelu to [password]\nHasło do panelu to Za\nHasło do panelu to [password]"},
  };
  expect_family_cases(kCases);
}

TEST(MaskSecrets, PlaceholdersAndSettingsAreNoCredentials) {
  static constexpr FamilyCase kCases[] = {
      {"variable", "password: ${DB_PASSWORD}", "password: ${DB_PASSWORD}"},
      {"bare variable", "DB_PASSWORD=$DB_PASSWORD", "DB_PASSWORD=$DB_PASSWORD"},
      {"template", "token: {{ vault_token }}", "token: {{ vault_token }}"},
      {"windows variable", "password=%DB_PASS%", "password=%DB_PASS%"},
      {"your password here", "password: YOUR_PASSWORD_HERE", "password: YOUR_PASSWORD_HERE"},
      {"a field to fill in", "--password <password>", "--password <password>"},
      {"synopsis", "curl -u user:password https://x", "curl -u user:password https://x"},
      {"length", "password_min_length: 12", "password_min_length: 12"},
      {"file", "password_file: /run/secrets/db", "password_file: /run/secrets/db"},
      {"type", "token_type: bearer", "token_type: bearer"},
      {"option's setting", "--private-key-type=rsa", "--private-key-type=rsa"},
      {"camel case is a password", "password: MySecretPass", "password: [password]"},
      {"a value beside a placeholder", "password: Zaq12wsx!\nother: ${DB_PASSWORD}", "password: [password]\nother: ${DB_PASSWORD}"},
  };
  expect_family_cases(kCases);
}

// Lines of installed manuals that the rules once took for credentials.
TEST(MaskSecrets, ManualLinesStay) {
  static constexpr FamilyCase kCases[] = {
      {"a setting's name", "PrivateKey= is ignored. Note that", "PrivateKey= is ignored. Note that"},
      {"a title", "Robert Morris, \u201cPassword Security: A Case History\u201d,",
       "Robert Morris, \u201cPassword Security: A Case History\u201d,"},
      {"a path", "The file format is similar to /etc/passwd: Text lines", "The file format is similar to /etc/passwd: Text lines"},
      {"the verb", "and pass one argument to them: either", "and pass one argument to them: either"},
      {"a grammar's bar", "CONTROL := { drop | continue | pass | goto chain", "CONTROL := { drop | continue | pass | goto chain"},
      {"a word broken at the line's end", "for password  veri\u2010", "for password  veri\u2010"},
      {"a name of words", "SYSTEMD-ASK-PASSWORD-CONSOLE.SERVICE(8)", "SYSTEMD-ASK-PASSWORD-CONSOLE.SERVICE(8)"},
      {"an identifier", "set to IPv6LinkLocalAddressGenerationMode=, then a stable secret",
       "set to IPv6LinkLocalAddressGenerationMode=, then a stable secret"},
      {"sql's words in prose", "the class identified by CLASSID.", "the class identified by CLASSID."},
      {"a passwd line", "vu-0:*:20119552:65534:vu-0:/:/usr/sbin/nologin", "vu-0:*:20119552:65534:vu-0:/:/usr/sbin/nologin"},
      {"a synopsis", "-p, --password PASSWORD", "-p, --password PASSWORD"},
      {"a link's form", "http://user:pass@server:port/. The", "http://user:pass@server:port/. The"},
      {"an option on the next line", "Enter the new password:\n  -c, --crypt-method", "Enter the new password:\n  -c, --crypt-method"},
      {"a value still", "Token=Zq8x3Lm2Vb", "Token=[secret]"},
  };
  expect_family_cases(kCases);
}

TEST(MaskSecrets, PasswordOptionsOfTools) {
  static constexpr FamilyCase kCases[] = {
      {"zip", "zip -P Zaq12wsx! -r out.zip dir", "zip -P [password] -r out.zip dir"},
      {"7z", "7z a -pZaq12wsx! x.7z", "7z a -p[password] x.7z"},
      {"ldapsearch", "ldapsearch -x -D cn=admin -w Zaq12wsx! -b dc=x", "ldapsearch -x -D cn=admin -w [password] -b dc=x"},
      {"ssh-keygen", "ssh-keygen -t ed25519 -N 'Zaq12 wsx' -f key", "ssh-keygen -t ed25519 -N '[password]' -f key"},
      {"keytool", "keytool -list -keystore k.jks -storepass Zaq12wsx!", "keytool -list -keystore k.jks -storepass [password]"},
      {"httpie", "http -a jan:Zaq12wsx! GET https://x", "http -a jan:[password] GET https://x"},
      {"smbclient", "smbclient //srv/share -U jan%Zaq12wsx!", "smbclient //srv/share -U jan%[password]"},
      {"lftp", "lftp -u jan,Zaq12wsx! sftp://srv", "lftp -u jan,[password] sftp://srv"},
      {"htpasswd", "htpasswd -b .htpasswd jan Zaq12wsx!", "htpasswd -b .htpasswd jan [password]"},
      {"htpasswd without a file", "htpasswd -nb jan Zaq12wsx!", "htpasswd -nb jan [password]"},
      {"net use", "net use \\\\srv\\share /user:jan Zaq12wsx!", "net use \\\\srv\\share /user:jan [password]"},
      {"rabbitmqctl", "rabbitmqctl add_user jan Zaq12wsx!", "rabbitmqctl add_user jan [password]"},
      {"chpasswd", "echo 'jan:Zaq12wsx!' | chpasswd", "echo 'jan:[password]' | chpasswd"},
      {"sql", "CREATE USER jan IDENTIFIED BY 'Zaq12wsx!';", "CREATE USER jan IDENTIFIED BY '[password]';"},
      {"powershell", "ConvertTo-SecureString \"Zaq12wsx!\" -AsPlainText -Force",
       "ConvertTo-SecureString \"[password]\" -AsPlainText -Force"},
      {"openssl", "openssl pkcs12 -export -passout pass:Zaq12wsx! -out x.p12", "openssl pkcs12 -export -passout pass:[password] -out x.p12"},
      {"wordpress", "define( 'DB_PASSWORD', 'Zaq12wsx!' );", "define( 'DB_PASSWORD', '[password]' );"},
      {"wordpress sample", "define( 'AUTH_KEY', 'put your unique phrase here' );",
       "define( 'AUTH_KEY', 'put your unique phrase here' );"},
      {"cookie", "curl 'https://x/api' -H 'Cookie: sessionid=a8f3k2m9q1'", "curl 'https://x/api' -H 'Cookie: [secret]'"},
      {"option of another command", "zip -r out.zip dir && tar -P x", "zip -r out.zip dir && tar -P x"},
      {"placeholder", "zip -P <password> out.zip", "zip -P <password> out.zip"},
      {"net use asks", "net use \\\\srv\\share /user:jan *", "net use \\\\srv\\share /user:jan *"},
  };
  expect_family_cases(kCases);
}

TEST(MaskSecrets, ConnectionStringsWithoutAScheme) {
  static constexpr FamilyCase kCases[] = {
      {"sqlplus", "sqlplus portal/Zaq12wsx@db01:1521/ORCL", "sqlplus portal/[password]@db01:1521/ORCL"},
      {"jdbc", "url=jdbc:oracle:thin:portal/Zaq12wsx@db01:1521/ORCL", "url=jdbc:oracle:thin:portal/[password]@db01:1521/ORCL"},
      {"pgpass", "db01:5432:app:portal:Zaq12wsx\n", "db01:5432:app:portal:[password]\n"},
      {"sqlplus asks", "sqlplus portal@db01", "sqlplus portal@db01"},
      {"a time", "12:5432:00:11:22 and more", "12:5432:00:11:22 and more"},
  };
  expect_family_cases(kCases);
}

TEST(MaskSecrets, PrivateKeysStoredAsBase64) {
  // "-----BEGIN RSA PRIVATE KEY-----\nMIIEow" and a certificate's opening.
  const std::string key = "LS0tLS1CRUdJTiBSU0EgUFJJVkFURSBLRVktLS0tLQpNSUlFb3c=";
  const std::string cert = "LS0tLS1CRUdJTiBDRVJUSUZJQ0FURS0tLS0tCk1JSUM=";
  EXPECT_EQ(family_masked("tls.key: " + key), "tls.key: [secret: private key]");
  EXPECT_EQ(family_masked("    client-key-data: " + key + "\n"), "    client-key-data: [secret: private key]\n");
  EXPECT_EQ(family_masked("tls.crt: " + cert), "tls.crt: " + cert);
}

TEST(NotCredentials, PlaceholdersAndSettingKeys) {
  for (std::string_view v : {"${DB_PASSWORD}", "$TOKEN", "{{ token }}", "%PASS%", "<password>", "[hasło]",
                             "YOUR_PASSWORD_HERE", "your-api-token", "********", "xxxxxx", "user:password",
                             "your.password", "your/token", "your\ttoken", "Abcdefghijklmnopqrstuvwxyz"})
    EXPECT_TRUE(placeholder_value(v)) << v;
  for (std::string_view v : {"Zaq12wsx!", "MySecretPass", "correct horse", "s3cret", "x", "password"})
    EXPECT_FALSE(placeholder_value(v)) << v;
  for (std::string_view k : {"password_min_length", "passwordFile", "token_type", "private-key-type", "SECRET_NAME"})
    EXPECT_TRUE(setting_key(k)) << k;
  for (std::string_view k : {"db_password", "password", "api_token", "client_secret"}) EXPECT_FALSE(setting_key(k)) << k;
}

// What a configuration command's setting names, and the values that say
// how a credential is had rather than hold one.
TEST(NotCredentials, ProgramsCommandLinesAndRefs) {
  for (std::string_view k : {"credential.helper", "credential_process", "receive.procReceiveRefs", "--password-command"})
    EXPECT_TRUE(names_a_program(k)) << k;
  for (std::string_view k : {"helper", "credential.helper.token", "storePassword", "user.password"})
    EXPECT_FALSE(names_a_program(k)) << k;
  for (std::string_view v : {"cache --timeout=3600", "store [<options>]", "netrc -f ~/.netrc.gpg -v",
                             "aws-vault export --format=json prod"})
    EXPECT_TRUE(command_line_value(v)) << v;
  for (std::string_view v : {"correct horse battery staple", "Zaq12 -wsx", "--timeout=3600", "cache", "cache - x", " cache -x"})
    EXPECT_FALSE(command_line_value(v)) << v;
  for (std::string_view v : {"refs/heads", "refs/tags/v1.*", "refs/heads/feature-x"}) EXPECT_TRUE(reference_path(v)) << v;
  for (std::string_view v : {"Bd8k/Wz8Qm", "a8f3/k2m9", "refs//heads", "refs/", "/refs/heads", "refs"})
    EXPECT_FALSE(reference_path(v)) << v;
  for (std::string_view v : {"HEAD", "refs/for/main"}) EXPECT_TRUE(git_ref(v)) << v;
  for (std::string_view v : {"zimowy/las", "heads/main", "head", "refs/"}) EXPECT_FALSE(git_ref(v)) << v;
  for (std::string_view k : {"receive.procReceiveRefs", "remote.origin.push", "remote.origin.fetch"})
    EXPECT_TRUE(names_refs(k)) << k;
  for (std::string_view k : {"credential.helper", "gems.example.store", "push"}) EXPECT_FALSE(names_refs(k)) << k;
}

// A password under a helper's or a store's setting, and the programs' names
// that stand there.
TEST(NotCredentials, RandomStringsAndProgramNames) {
  for (std::string_view v : {"Hq7Lm2Zx9Kp", "Zimowy!2024", "s3cretpass", "hq7lm2zx9kp"})
    EXPECT_TRUE(random_looking(v)) << v;
  for (std::string_view v : {"gpg2", "python3.11", "k8s-helper", "pass-helper-v2", "osxkeychain", "manager-core",
                             "Hq7Lm", "Zaq12 wsx", "ZIMOWY-LAS"})
    EXPECT_FALSE(random_looking(v)) << v;
}

}  // namespace
}  // namespace secrets
