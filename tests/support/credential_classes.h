// Credentials in the forms teams paste them, one table a class, each row the
// text, the text as every view must show it, and a stretch of the
// credential that must never show. The secrets test reads the rows at the
// level of the masking; a test of the views may plant the same rows and
// look for the stretch.
#pragma once

#include <span>
#include <string_view>

namespace testing_support {

struct CredentialForm {
  std::string_view name;
  std::string_view text;
  std::string_view masked;
  std::string_view hidden;  // empty: the text is kept as written
};

// A session's cookies: each value of a "Cookie:" header, the one cookie a
// "Set-Cookie:" header sets; names and attributes stay.
inline constexpr CredentialForm kCookieHeaders[] = {
    {"cookie header", "Cookie: sessionid=Sx8kLm2Pq9Wz; csrftoken=Ct5vBn8Mq1; lang=en",
     "Cookie: sessionid=[secret]; csrftoken=[secret]; lang=en", "Sx8kLm2Pq9Wz"},
    {"set-cookie and its attributes", "Set-Cookie: JSESSIONID=8F3A9C1B2D4E5F60; Path=/; Secure; HttpOnly; SameSite=Lax",
     "Set-Cookie: JSESSIONID=[secret]; Path=/; Secure; HttpOnly; SameSite=Lax", "8F3A9C1B2D4E5F60"},
    {"in a response's headers", "< HTTP/2 302\n< set-cookie: laravel_session=eyJpdiI6Ik1x; expires=Tue, 01 Jan 2030",
     "< HTTP/2 302\n< set-cookie: laravel_session=[secret]; expires=Tue, 01 Jan 2030", "eyJpdiI6Ik1x"},
    {"quoted value", "Cookie: sid=\"Qz8kLm2Pq9Wz\"", "Cookie: sid=\"[secret]\"", "Qz8kLm2Pq9Wz"},
    {"a request's headers as JSON", R"({"headers": {"cookie": "sessionid=Sy8kLm2Pq9Wz; lang=en"}})",
     R"({"headers": {"cookie": "sessionid=[secret]; lang=en"}})", "Sy8kLm2Pq9Wz"},
    {"an option's argument", "wget --header=\"Cookie: PHPSESSID=ab12cd34ef56gh78\" https://x/y",
     "wget --header=\"Cookie: PHPSESSID=[secret]\" https://x/y", "ab12cd34ef56gh78"},
    {"in a cell", "| Cookie | auth=Tk7mWz3Rv9Lq |", "| Cookie | auth=Tk7mWz3Rv9Lq |", ""},
    {"words after the word", "Cookie: the session lives in it", "Cookie: the session lives in it", ""},
    {"a plain setting", "Cookie: theme=dark; lang=pl", "Cookie: theme=dark; lang=pl", ""},
};

// The key and password options of cloud and package tools, and a package
// repository's credentials set by its tool's configuration command.
inline constexpr CredentialForm kToolCredentials[] = {
    {"account key", "az storage blob upload --account-name acct --account-key Zm9vYmFyYmF6cXV4MTIzNDU2Nzg5MA== -f x",
     "az storage blob upload --account-name acct --account-key [secret] -f x", "Zm9vYmFyYmF6"},
    {"client secret", "az login --service-principal -u app --client-secret Qw8kLm2Pq9WzTr4v --tenant t",
     "az login --service-principal -u app --client-secret [secret] --tenant t", "Qw8kLm2Pq9WzTr4v"},
    {"token option", "kubectl --server=https://k8s:6443 --token=Kt8sLm2Pq9WzTr4v get pods",
     "kubectl --server=https://k8s:6443 --token=[secret] get pods", "Kt8sLm2Pq9WzTr4v"},
    {"a key's option", "terraform apply -var x=1 --api-key Ak7mWz3Rv9Lq", "terraform apply -var x=1 --api-key [secret]",
     "Ak7mWz3Rv9Lq"},
    {"aws configure", "aws configure set aws_secret_access_key wJalrXUtnFEMIK7MDENGbPxRfiCYzEXAMPLEKEY",
     "aws configure set aws_secret_access_key [secret]", "wJalrXUtnFEMIK7MDENG"},
    {"gcloud password", "gcloud sql users set-password root --host=% --instance=db --password=Gc7pLm2xRt",
     "gcloud sql users set-password root --host=% --instance=db --password=[password]", "Gc7pLm2xRt"},
    {"docker login", "docker login -u ci -p Dk3mVb8Wq registry.example.com",
     "docker login -u ci -p [password] registry.example.com", "Dk3mVb8Wq"},
    {"helm repo add", "helm repo add corp https://charts.example.com --username ci --password Hl4kWz8Qm",
     "helm repo add corp https://charts.example.com --username ci --password [password]", "Hl4kWz8Qm"},
    {"a registry's login", "helm registry login registry.example.com -u ci -p Hl5kWz8Qn",
     "helm registry login registry.example.com -u ci -p [password]", "Hl5kWz8Qn"},
    {"nuget source", "dotnet nuget add source https://nuget.example.com/v3/index.json -n corp -u ci -p Nt5kWz8Qm",
     "dotnet nuget add source https://nuget.example.com/v3/index.json -n corp -u ci -p [password]", "Nt5kWz8Qm"},
    {"-p after a login, the tool's name before a link",
     "https://nuget.example.com/v3/index.json -n corp -u ci -p Nt7kWz8Qo",
     "https://nuget.example.com/v3/index.json -n corp -u ci -p [password]", "Nt7kWz8Qo"},
    {"nuget source, long options",
     "dotnet nuget add source https://nuget.example.com/v3/index.json --username ci --password Nt6kWz8Qn",
     "dotnet nuget add source https://nuget.example.com/v3/index.json --username ci --password [password]", "Nt6kWz8Qn"},
    {"a feed's api key", "dotnet nuget push pkg.nupkg -k oy2kfzb4kxq7wq3mzrtl5n2v -s https://api.nuget.org/v3/index.json",
     "dotnet nuget push pkg.nupkg -k [secret] -s https://api.nuget.org/v3/index.json", "oy2kfzb4kxq7wq3m"},
    {"the api key stored", "nuget setapikey oy3kfzb4kxq7wq3mzrtl5n2v -Source https://api.nuget.org/v3/index.json",
     "nuget setapikey [secret] -Source https://api.nuget.org/v3/index.json", "oy3kfzb4kxq7wq3m"},
    {"a repository's secret", "gh secret set DEPLOY_KEY --body \"Gh8kLm2Pq9Wz\"",
     "gh secret set DEPLOY_KEY --body \"[secret]\"", "Gh8kLm2Pq9Wz"},
    {"a package index's token after -u", "twine upload -u __token__ -p pypi-AgEIcHlwaS5vcmcCJGQ4ZjI2 dist/*",
     "twine upload -u __token__ -p [password] dist/*", "AgEIcHlwaS5vcmcCJGQ4ZjI2"},
    {"poetry http-basic", "poetry config http-basic.corp ci Pt5kWz8Qm", "poetry config http-basic.corp ci [password]",
     "Pt5kWz8Qm"},
    {"composer http-basic", "composer config --global http-basic.repo.example.org ci Pt6kWz8Qn",
     "composer config --global http-basic.repo.example.org ci [password]", "Pt6kWz8Qn"},
    {"poetry token", "poetry config pypi-token.corp pypi-AgEIcHlwaS5vcmcCJGQ4",
     "poetry config pypi-token.corp [secret]", "AgEIcHlwaS5vcmcCJGQ4"},
    {"npm _auth", "npm config set //npm.example.com/:_auth Y2k6UHQ1a1d6OFFt",
     "npm config set //npm.example.com/:_auth [secret]", "Y2k6UHQ1a1d6OFFt"},
    {"yarn", "yarn config set npmAuthToken Np4kTz9Wq2Lm", "yarn config set npmAuthToken [secret]", "Np4kTz9Wq2Lm"},
    {"bundle", "bundle config set --global gems.example.com ci:Bd7kWz8Qm",
     "bundle config set --global gems.example.com ci:[password]", "Bd7kWz8Qm"},
    {"pip index", "pip config set global.index-url https://ci:Pp5kWz8Qm@pypi.example.com/simple",
     "pip config set global.index-url https://[credentials]@pypi.example.com/simple", "Pp5kWz8Qm"},
    // Kept.
    {"a key's file", "gcloud auth activate-service-account --key-file=/etc/sa.json",
     "gcloud auth activate-service-account --key-file=/etc/sa.json", ""},
    {"a secret's name", "kubectl create secret generic db --secret-name db-creds",
     "kubectl create secret generic db --secret-name db-creds", ""},
    {"a count under a token's name", "llm --max-tokens 4096 --temperature 0.2", "llm --max-tokens 4096 --temperature 0.2",
     ""},
    {"a setting as the option's argument", "blkid --match-token LABEL=label", "blkid --match-token LABEL=label", ""},
    {"a token read from a file", "gh auth login --with-token < token.txt", "gh auth login --with-token < token.txt", ""},
    {"a setting's word", "git config --global credential.helper store", "git config --global credential.helper store", ""},
    {"a variable", "yarn config set npmAuthToken $NPM_TOKEN", "yarn config set npmAuthToken $NPM_TOKEN", ""},
    {"a flag", "npm config set always-auth true", "npm config set always-auth true", ""},
    {"a port", "psql -h db -p 5432", "psql -h db -p 5432", ""},
    {"a port after a login", "ssh -u deploy -p 2222 host", "ssh -u deploy -p 2222 host", ""},
    {"mysql's -p stands alone", "mysql -u root -p shop < dump.sql", "mysql -u root -p shop < dump.sql", ""},
    // A setting that names what gives a credential, or a ref, holds none;
    // a password set the same way is still masked.
    {"a helper's command line", "git config --global credential.helper 'cache --timeout=3600'",
     "git config --global credential.helper 'cache --timeout=3600'", ""},
    {"a helper's synopsis", "git config credential.helper 'store [<options>]'",
     "git config credential.helper 'store [<options>]'", ""},
    {"a helper run by its path", "git config --global credential.helper \"/usr/local/bin/pass-helper -v\"",
     "git config --global credential.helper \"/usr/local/bin/pass-helper -v\"", ""},
    {"a process that prints the credential", "aws configure set credential_process \"aws-vault export --format=json prod\"",
     "aws configure set credential_process \"aws-vault export --format=json prod\"", ""},
    {"a ref after a word and a colon", "git config --system --add receive.procReceiveRefs ad:refs/heads",
     "git config --system --add receive.procReceiveRefs ad:refs/heads", ""},
    {"a ref after a sign and a colon", "git config --system --add receive.procReceiveRefs !:refs/heads",
     "git config --system --add receive.procReceiveRefs !:refs/heads", ""},
    {"a helper of a shell function", "git config --global credential.helper '!f() { echo \"username=ci\"; }; f'",
     "git config --global credential.helper '!f() { echo \"username=ci\"; }; f'", ""},
    {"a ref after a name in capitals", "git config --add remote.origin.push HEAD:refs/for/main",
     "git config --add remote.origin.push HEAD:refs/for/main", ""},
    {"an option that names a program", "restic --password-command 'pass show backup' backup /srv",
     "restic --password-command 'pass show backup' backup /srv", ""},
    {"git's password setting", "git config --global user.password Gt5kWz8Qm", "git config --global user.password [secret]",
     "Gt5kWz8Qm"},
    {"a passphrase of words", "git config user.password 'correct horse battery staple'",
     "git config user.password '[secret]'", "horse battery"},
    {"a password with a slash after a login", "bundle config set --global gems.example.com ci:Bd8k/Wz8Qm",
     "bundle config set --global gems.example.com ci:[password]", "Wz8Qm"},
    {"a host whose last part is a store's word", "bundle config set gems.example.store ci:Bd9kWz8Qm",
     "bundle config set gems.example.store ci:[password]", "Bd9kWz8Qm"},
    {"a helper's name set as a token", "git config credential.helper.token Tk9mWz3Rv8Lq",
     "git config credential.helper.token [secret]", "Tk9mWz3Rv8Lq"},
    {"two words and a slash after a login", "bundle config set --global gems.firma.example ci:zimowy/las",
     "bundle config set --global gems.firma.example ci:[password]", "zimowy/las"},
    {"two words and a slash under a password's setting", "git config --global user.password zimowy/las",
     "git config --global user.password [secret]", "zimowy/las"},
    {"a random string under a store's setting", "git config --global credential.store Hq7Lm2Zx9Kp",
     "git config --global credential.store [secret]", "Hq7Lm2Zx9Kp"},
    {"a branch after a push", "git config --add remote.origin.push main:release/2024",
     "git config --add remote.origin.push main:release/2024", ""},
};

// A webhook's address, whose path is its credential.
inline constexpr CredentialForm kWebhookAddresses[] = {
    {"discord", "https://discord.com/api/webhooks/112233445566778899/Xk29pqRt7Lm2Wz8Qm4Vb5Nc1-Ab_Cd",
     "https://discord.com/api/webhooks/[secret]", "Xk29pqRt7Lm2"},
    {"mattermost", "POST to https://chat.example.com/hooks/xk29pqrt7lm2wz8qm4vb5nc1ab.",
     "POST to https://chat.example.com/hooks/[secret].", "xk29pqrt7lm2"},
    {"rocket.chat", "https://rocket.example.com/hooks/Xk29pqRt7Lm2/Wz8Qm4Vb5Nc1Ab3Cd4Ef5Gh6",
     "https://rocket.example.com/hooks/[secret]", "Wz8Qm4Vb5Nc1"},
    {"slack", "https://hooks.slack.com/services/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",
     "[secret: slack-webhook-url]", "Xk29pqRt7Lm2"},
    {"teams",
     "https://contoso.webhook.office.com/webhookb2/7f3c2a10-1b2c-4d5e-8f90-a1b2c3d4e5f6@0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9/"
     "IncomingWebhook/3f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c/1a2b3c4d-5e6f-7081-9203-a4b5c6d7e8f9",
     "[secret: microsoft-teams-webhook]", "3f2e1d0c9b8a7f6e"},
    {"google chat",
     "https://chat.googleapis.com/v1/spaces/AAAAxyz/messages?key=AIzaSyDdI0hCZtE6vySjMm-WEfRq3CPzqKqqsHI&token=Xk29pqRt7Lm2Wz8",
     "https://chat.googleapis.com/v1/spaces/AAAAxyz/messages?key=[secret: Google key][secret]", "Xk29pqRt7Lm2Wz8"},
    // Kept.
    {"a hook's number", "https://gitlab.example.com/api/v4/projects/12/hooks/34",
     "https://gitlab.example.com/api/v4/projects/12/hooks/34", ""},
    {"a page about hooks", "https://docs.github.com/en/webhooks/using-webhooks/creating-webhooks",
     "https://docs.github.com/en/webhooks/using-webhooks/creating-webhooks", ""},
};

// A PIN or a code after its word without a colon.
inline constexpr CredentialForm kPinsWithoutAColon[] = {
    {"right after the word", "PIN 4821", "PIN [secret]", "4821"},
    {"kod, words after", "kod 4821 do drzwi", "kod [secret] do drzwi", "4821"},
    {"a copula", "PIN to 1234", "PIN to [secret]", "1234"},
    {"is", "The door code is 905172", "The door code is [secret]", "905172"},
    {"kod PIN", "kod PIN 7391 do karty", "kod PIN [secret] do karty", "7391"},
    {"kod do, words before", "Kod do drzwi 4822, kod dostępu 7731", "Kod do drzwi [secret], kod dostępu [secret]",
     "7731"},
    {"PUK", "PUK 48213377", "PUK [secret]", "48213377"},
    // Kept.
    {"an error's code", "Error code 1053 on start", "Error code 1053 on start", ""},
    {"a postal code", "kod pocztowy 00-950 Warszawa", "kod pocztowy 00-950 Warszawa", ""},
    {"a pin's number", "pin 13 of the header", "pin 13 of the header", ""},
    // After the words for what it opens.
    {"what it opens", "PIN do karty 7305", "PIN do karty [secret]", "7305"},
    {"a gate's", "Wjazd: PIN do bramy 6618, potem w lewo", "Wjazd: PIN do bramy [secret], potem w lewo", "6618"},
    {"kod PIN, a noun and its adjective", "kod PIN do karty służbowej 2291", "kod PIN do karty służbowej [secret]",
     "2291"},
    {"in English", "passcode for the app 7731", "passcode for the app [secret]", "7731"},
    {"od, as people say it", "PIN od karty paliwowej 4417", "PIN od karty paliwowej [secret]", "4417"},
    // Kept.
    {"no digits after the words", "PIN do karty zmieniony wczoraj", "PIN do karty zmieniony wczoraj", ""},
    {"an error's code in Polish", "kod błędu 1053", "kod błędu 1053", ""},
    {"a date after the words", "PIN do karty zmieniony 2024-03-01", "PIN do karty zmieniony 2024-03-01", ""},
    {"a count after the words", "PIN do karty wpisany 3 razy", "PIN do karty wpisany 3 razy", ""},
    // The number of what the words name, not a PIN; the PINs beside them.
    {"an alarm's", "kod do alarmu 4821", "kod do alarmu [secret]", "4821"},
    {"a word that begins like a numbered thing's", "PIN do portfela 4821", "PIN do portfela [secret]", "4821"},
    {"a preposition after the PIN", "PIN do bramy 6618 od poniedziałku", "PIN do bramy [secret] od poniedziałku",
     "6618"},
    {"a copula after the words", "PIN do karty to 7305", "PIN do karty to [secret]", "7305"},
    {"a task's number", "Kod do zadania 4711 jest w repozytorium", "Kod do zadania 4711 jest w repozytorium", ""},
    {"an error's number after two words", "kod do obsługi błędu 5023 dodany", "kod do obsługi błędu 5023 dodany",
     ""},
    {"an exception's number", "Kod do obsługi wyjątku 4040 dodałem w kontrolerze.",
     "Kod do obsługi wyjątku 4040 dodałem w kontrolerze.", ""},
    {"a year after a preposition", "Poprawiłem kod do importu z 2019 roku", "Poprawiłem kod do importu z 2019 roku",
     ""},
    {"a room's number", "The access code for room 2104 is at the front desk",
     "The access code for room 2104 is at the front desk", ""},
    {"a card's number", "Zmieniony PIN do karty nr 4711", "Zmieniony PIN do karty nr 4711", ""},
    {"a count of users", "The door code for all 1500 users was reset", "The door code for all 1500 users was reset",
     ""},
    {"a release's year after an article", "Door code for the 2019 release notes",
     "Door code for the 2019 release notes", ""},
};

// A quoted value that holds its own quote, escaped or doubled: the whole
// value to its closing quote.
inline constexpr CredentialForm kQuotesInsideValues[] = {
    {"escaped", "password=\"ab\\\"Xk29pq\" next", "password=\"[password]\" next", "Xk29pq"},
    {"doubled single", "password='ab''Xk29pq' next", "password='[password]' next", "Xk29pq"},
    {"doubled double", "Password=\"ab\"\"Xk29pq\";Server=db", "Password=\"[password]\";Server=db", "Xk29pq"},
    {"json", R"({"password": "Qe8\"Wz4Lm", "user": "ci"})", R"({"password": "[password]", "user": "ci"})", "Wz4Lm"},
    {"an escaped backslash ends it", R"(password="Qe8\\" user="ci")", R"(password="[password]" user="ci")", "Qe8"},
    {"sql", "CREATE USER ci IDENTIFIED BY 'Qe8''Wz4Lm';", "CREATE USER ci IDENTIFIED BY '[password]';", "Wz4Lm"},
};

// Private-key blocks with armour header lines, or with their line breaks
// written as JSON escapes, whole or cut before their end line.
inline constexpr CredentialForm kPrivateKeyForms[] = {
    {"headers, cut",
     "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,3F2E1D0C9B8A7F6E\n\n"
     "MIIEpAIBAAKCAQEA3Tz2mr7SZiAMfQyuvBjM\nq8Zt3Kw9Lm2Xv7Rb5Nc1",
     "[secret: private key]", "q8Zt3Kw9Lm2Xv7Rb5Nc1"},
    {"headers, whole",
     "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,3F2E1D0C9B8A7F6E\n\n"
     "MIIEpAIBAAKCAQEA3Tz2mr7SZiAMfQyuvBjM\n-----END RSA PRIVATE KEY-----\nok",
     "[secret: private key]\nok", "3Tz2mr7SZiAMfQyuvBjM"},
    {"pgp with a version and a comment, cut",
     "-----BEGIN PGP PRIVATE KEY BLOCK-----\nVersion: GnuPG v2\nComment: backup of ci\n\n"
     "lQOYBF1x2Z8BCAC9q8Zt3Kw9Lm2Xv7Rb5Nc1\n=abcd",
     "[secret: private key]", "BCAC9q8Zt3Kw9Lm2"},
    {"a header continued on the next line",
     "-----BEGIN ENCRYPTED PRIVATE KEY-----\nComment: \"a long \\\n comment\"\nMIIFHDBOBgkqhkiG9w0BBQ0w",
     "[secret: private key]", "MIIFHDBOBgkqhkiG9w0BBQ0w"},
    {"json escapes, cut",
     "{\"private_key\": \"-----BEGIN PRIVATE KEY-----\\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\\nq8Zt3Kw9Lm2Xv7Rb5Nc1",
     "{\"private_key\": \"[secret: private key]", "q8Zt3Kw9Lm2Xv7Rb5Nc1"},
    {"json escapes, cut before the closing quote",
     "{\"key\": \"-----BEGIN PRIVATE KEY-----\\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\\n\", \"id\": 7}",
     "{\"key\": \"[secret: private key]\", \"id\": 7}", "MIIEvQIBADANBgkqhkiG9w0"},
    {"json escapes, whole",
     "{\"type\": \"service_account\", \"private_key\": \"-----BEGIN PRIVATE KEY-----\\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\\n"
     "-----END PRIVATE KEY-----\"}",
     "{\"type\": \"service_account\", \"private_key\": \"[secret: private key]\"}", "MIIEvQIBADANBgkqhkiG9w0"},
    {"ssh2's armour with a comment, cut",
     "---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----\nComment: \"rsa-key-20200101\"\n"
     "P2/56wAAA+wAAAA3aWYtbW9kbntzaWdue3JzYS1wa2NzMS1zaGExfSxl\n",
     "[secret: private key]", "aWYtbW9kbntzaWdue3JzYS1w"},
};

// A vault's ciphertext after its key: Ansible's lines of hex digits after
// its header, HashiCorp's transit value after its prefix.
inline constexpr CredentialForm kVaultCiphertexts[] = {
    {"ansible",
     "db_pass: !vault |\n  $ANSIBLE_VAULT;1.1;AES256\n  62313365396662343061393464336163383764373764613633653634306231386433626436623361\n"
     "  6134333665353966363534333632666535333761666131620a663537646436643839616531643561\n  3831\nport: 5432",
     "db_pass: [password] |\n  $ANSIBLE_VAULT;1.1;AES256\n  [secret]\n  3831\nport: 5432", "6134333665353966"},
    {"ansible, the lines folded into one",
     "vault: $ANSIBLE_VAULT;1.2;AES256;prod 62313365396662343061393464336163 6134333665353966363534 ok",
     "vault: $ANSIBLE_VAULT;1.2;AES256;prod [secret] ok", "6134333665353966363534"},
    {"ansible, in a JSON string",
     R"({"vault": "$ANSIBLE_VAULT;1.1;AES256\n62313365396662343061393464336163\n61343336653539663635343336326665"})",
     R"({"vault": "$ANSIBLE_VAULT;1.1;AES256\n[secret]"})", "6134333665353966"},
    {"hashicorp", "ciphertext vault:v1:8SDd3WHDOjf7mq69CyCqYjBXAiQQAVZRkFM13ok481zoCmHnSeDX9vyf7w== ok",
     "ciphertext vault:v1:[secret] ok", "8SDd3WHDOjf7mq69"},
    // Kept.
    {"the header alone", "Zaszyfrowane pliki zaczynają się od $ANSIBLE_VAULT;1.1;AES256.",
     "Zaszyfrowane pliki zaczynają się od $ANSIBLE_VAULT;1.1;AES256.", ""},
};

// A value on the line after its key: an INI or TOML value continued on an
// indented line after "key =", an element's value on the line after its
// opening tag with the closing tag cut off (a pasted fragment of Maven's
// settings.xml).
inline constexpr CredentialForm kValuesOnTheNextLine[] = {
    {"an INI value on the line after its key",
     "[database]\nuser = raport\npassword =\n    kJNLN8V9FmBo-\nport = 5432",
     "[database]\nuser = raport\npassword =\n    [password]\nport = 5432", "kJNLN8V9FmBo-"},
    {"a quoted token, the text's last line", "[api]\ntoken =\n  \"Xk29pqRt7Lm2Wz8Q\"", "[api]\ntoken =\n  \"[secret]\"",
     "Xk29pqRt7Lm2Wz8Q"},
    {"base64 and its padding", "secret =\n\tc2VjcmV0LXZhbHVlMQ=", "secret =\n\t[secret]", "c2VjcmV0LXZhbHVlMQ"},
    {"an element's value, the closing tag cut off",
     "<server>\n  <id>nexus</id>\n  <username>deploy</username>\n  <password>\n    Zs-LzV9ek9YF3",
     "<server>\n  <id>nexus</id>\n  <username>deploy</username>\n  <password>\n    [password]", "Zs-LzV9ek9YF3"},
    {"an element's value, more lines after it", "<apiToken>\n  Qx7kLm2Pq9WzTr4v\n\nreszta konfiguracji w wiki",
     "<apiToken>\n  [secret]\n\nreszta konfiguracji w wiki", "Qx7kLm2Pq9WzTr4v"},
    {"a list item's value on the line after its key", "- token =\n    a8F3kLq9Zt2mWx7RpV4n",
     "- token =\n    [secret]", "a8F3kLq9Zt2mWx7RpV4n"},
    {"Windows line ends", "[db]\r\npassword =\r\n    Kp3xWq8Zr5\r\nport = 5432",
     "[db]\r\npassword =\r\n    [password]\r\nport = 5432", "Kp3xWq8Zr5"},
    // Kept.
    {"an empty value, then a blank line", "password =\n\nuser = raport", "password =\n\nuser = raport", ""},
    {"an empty value, then the next key", "password =\nuser = raport", "password =\nuser = raport", ""},
    {"an empty value, then the next key written close", "password =\n    user=raport",
     "password =\n    user=raport", ""},
    {"an empty value, then the next dotted key", "db.password=\njdbc.url=", "db.password=\njdbc.url=", ""},
    {"an empty value, then a section", "password =\n[mail]\nhost = smtp", "password =\n[mail]\nhost = smtp", ""},
    {"a sentence on the next line", "token =\n    zmień go w panelu admina", "token =\n    zmień go w panelu admina",
     ""},
    {"code that assigns a variable", "    self.password =\n        password", "    self.password =\n        password",
     ""},
    {"code that calls", "access_token =\n    response.json()", "access_token =\n    response.json()", ""},
    {"a sentence after the tag", "<password>\nTu wpisz hasło z sejfu", "<password>\nTu wpisz hasło z sejfu", ""},
    {"an element on the line after the tag", "<token>\n  <value>abc</value>", "<token>\n  <value>abc</value>", ""},
    {"a variable after the tag", "<password>\n    ${env.NEXUS_PASSWORD}", "<password>\n    ${env.NEXUS_PASSWORD}",
     ""},
};

// A key's label with words in brackets before its colon or "=", the value
// on the same line or the next.
inline constexpr CredentialForm kLabelsWithRemarks[] = {
    {"a token after words and a remark, on the next line",
     "Token do Jenkinsa (ważny do końca marca):\n11a7c2e5f3b94d6e8a0c1f2b3d4e5f6a7b",
     "Token do Jenkinsa (ważny do końca marca):\n[secret]", "11a7c2e5f3b94d6e8a0c1f2b3d4e5f6a7b"},
    {"an api key and =", "api key (prod) = 881eee37a6a01293fef9e00cab98ce1f", "api key (prod) = [secret]",
     "881eee37a6a01293fef9e00cab98ce1f"},
    {"klucz API and a colon", "klucz API (sandbox): f8405e3a6cc9f664304fc8e1991efacc", "klucz API (sandbox): [secret]",
     "f8405e3a6cc9f664304fc8e1991efacc"},
    {"a password, words and a remark", "Hasło do VPN (nowe): Wq7!mZt2Lp", "Hasło do VPN (nowe): [password]",
     "Wq7!mZt2Lp"},
    {"a password and a remark, on the next line", "Hasło (tymczasowe, do zmiany):\n  Wq8!mZt2Lp",
     "Hasło (tymczasowe, do zmiany):\n  [password]", "Wq8!mZt2Lp"},
    // Kept.
    {"a remark after a key of no credential", "timeout (s) = 30", "timeout (s) = 30", ""},
    {"a remark after a note's label", "Uwagi (wewnętrzne): klient dzwonił 2x, czeka na fakturę",
     "Uwagi (wewnętrzne): klient dzwonił 2x, czeka na fakturę", ""},
    {"a sentence after the remark", "Token (ważny do końca marca): zapytaj Ewę o nowy",
     "Token (ważny do końca marca): zapytaj Ewę o nowy", ""},
    {"a sentence on the next line", "Token do Jenkinsa (ważny do końca marca):\nWygenerujemy nowy w poniedziałek.",
     "Token do Jenkinsa (ważny do końca marca):\nWygenerujemy nowy w poniedziałek.", ""},
    {"a password's rule in the remark", "password (min. 8 znaków): wymagane", "password (min. 8 znaków): wymagane", ""},
    {"a short number", "api key (limit) = 1000", "api key (limit) = 1000", ""},
};

// A URL's user and password, whatever the scheme; the user alone stays,
// and so do variables in the password's place and a manual's whole address.
inline constexpr CredentialForm kUrlUserInformation[] = {
    {"words", "see https://user:pass@example.com/x", "see https://[credentials]@example.com/x", "user:pass"},
    {"words before an address and a port", "'url' => 'tls://user:password@127.0.0.1:6380?database=1',",
     "'url' => 'tls://[credentials]@127.0.0.1:6380?database=1',", "user:password"},
    {"words before an IPv6 address", "curl https://user:pass@[::1]/x", "curl https://[credentials]@[::1]/x", "user:pass"},
    {"another scheme", "mount smb://ci:Sm4kWz8Qm@nas.example.com/share", "mount smb://[credentials]@nas.example.com/share",
     "Sm4kWz8Qm"},
    {"in a Markdown link", "[repo](https://ci:Gl6kWz8Qm@git.example.com/r.git)",
     "[repo](https://[credentials]@git.example.com/r.git)", "Gl6kWz8Qm"},
    // Kept.
    {"the user alone", "git clone ssh://git@github.com/org/repo.git", "git clone ssh://git@github.com/org/repo.git", ""},
    {"variables", "mongodb://${MONGODB_USERNAME}:${MONGODB_PASSWORD}@mongodb:27017",
     "mongodb://${MONGODB_USERNAME}:${MONGODB_PASSWORD}@mongodb:27017", ""},
    {"a field to fill in", "https://user:<password>@example.com/x", "https://user:<password>@example.com/x", ""},
    {"a manual's address", "driver://username:password@host:port/database?options",
     "driver://username:password@host:port/database?options", ""},
};

inline constexpr std::span<const CredentialForm> kCredentialClasses[] = {
    kCookieHeaders, kToolCredentials, kWebhookAddresses, kPinsWithoutAColon,
    kQuotesInsideValues, kPrivateKeyForms, kVaultCiphertexts, kValuesOnTheNextLine, kLabelsWithRemarks,
    kUrlUserInformation,
};

}  // namespace testing_support
