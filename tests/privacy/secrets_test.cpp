#include "privacy/secrets.h"
#include "privacy/secrets/tables.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/credential_classes.h"
#include "support/process.h"

namespace secrets {
namespace {

// Valid numbers, check digits computed by hand / independently:
//   Polish account 61 1090 1014 0000 0712 1981 2874 (mod 97 of the
//   rearranged digits with "PL" is 1), PESEL 44051401359 (1944-05-14),
//   NIP 526-000-12-98, Luhn-valid 4111 1111 1111 1111.
constexpr std::string_view kAccount = "61 1090 1014 0000 0712 1981 2874";
constexpr std::string_view kAccountCompact = "61109010140000071219812874";

struct Case {
  std::string_view name;
  std::string_view input;
  std::string_view expected;
};

std::string masked(std::string_view text, bool before = false, bool after = false) {
  PlaceholderTable table;
  return mask_secrets_in(text, table, before, after);
}

std::string masked_link(std::string_view text) {
  PlaceholderTable table;
  std::string out;
  std::size_t copied = 0;
  for (const Replacement& r : mask_secrets(text, table, true, false, false)) {
    out.append(text.substr(copied, r.start - copied));
    out.append(r.text);
    copied = r.end;
  }
  out.append(text.substr(copied));
  return out;
}

void expect_cases(std::span<const Case> cases, bool before = false, bool after = false) {
  for (const Case& c : cases) EXPECT_EQ(masked(c.input, before, after), c.expected) << c.name;
}

TEST(MaskSecrets, VendorTokens) {
  static constexpr Case kCases[] = {
      {"anthropic", "key sk-ant-api03-abcdEFGH1234ijklMNOP5678 end", "key [secret: Anthropic key] end"},
      {"openai project", "sk-proj-abcdEFGH1234ijklMNOP5678", "[secret: OpenAI key]"},
      {"openai plain", "use sk-abcdEFGH1234ijklMNOP5678.", "use [secret: OpenAI key]."},
      {"openai without a digit stays", "sk-abcdefghijklmnopqrstuvwxyz", "sk-abcdefghijklmnopqrstuvwxyz"},
      {"github classic", "ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", "[secret: GitHub token]"},
      {"github too short stays", "ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi", "ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi"},
      {"github fine-grained", "github_pat_11ABCDEFG0123456789_abcdef", "[secret: GitHub token]"},
      {"gitlab", "glpat-abcdEFGH1234ijklMNOP", "[secret: GitLab token]"},
      {"slack", "xoxb-1234567890-abcdef", "[secret: Slack token]"},
      {"aws", "AKIAIOSFODNN7EXAMPLE", "[secret: AWS key]"},
      {"aws temporary", "id=ASIAIOSFODNN7EXAMPLE;", "id=[secret: AWS key];"},
      {"aws one too many stays", "AKIAIOSFODNN7EXAMPLEX", "AKIAIOSFODNN7EXAMPLEX"},
      {"google", "AIzaSyA1234567890abcdefghijklmnopqrstuv", "[secret: Google key]"},
      {"npm", "npm_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", "[secret: npm token]"},
      {"stripe", "sk_live_abcdEFGH1234ijklMNOP5678", "[secret: Stripe key]"},
      {"jwt", "t eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.abc_DEF-123 x", "t [secret: JWT] x"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, HeadersAndCommandLines) {
  static constexpr Case kCases[] = {
      {"bearer", "Authorization: Bearer abc.def-123", "Authorization: Bearer [secret: bearer token]"},
      {"bearer jwt wins as the lower row",
       "Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.abc_DEF-123",
       "Authorization: Bearer [secret: JWT]"},
      {"basic", "authorization=basic dXNlcjpwYXNz", "authorization=basic [credentials]"},
      {"redmine header", "X-Redmine-API-Key: 0123abcd, next", "X-Redmine-API-Key: [secret: API key], next"},
      {"api key 40 hex", "api key 0123456789abcdef0123456789abcdef01234567", "api key [secret: API key]"},
      {"curl user", "curl -u admin:s3cret https://x.pl", "curl -u [credentials] https://x.pl"},
      {"user at line start", "--user=bob:pw\nnext", "--user=[credentials]\nnext"},
      {"uid and gid stay", "docker run -u 1000:1000 img", "docker run -u 1000:1000 img"},
      {"numeric pair stays", "docker run -u 1000:1001 img", "docker run -u 1000:1001 img"},
      {"empty user masks", "x -u :tok3n", "x -u [credentials]"},
      {"no colon stays", "ls -u root", "ls -u root"},
      {"quoted user", "curl -u 'a:b c'", "curl -u '[credentials]'"},
      {"password flag", "mysql --password hunter2", "mysql --password [password]"},
      {"short pass flag", "run -pwd S3cr3t", "run -pwd [password]"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, PersonalNumbers) {
  static constexpr Case kCases[] = {
      {"polish account", "Konto: 61 1090 1014 0000 0712 1981 2874.", "Konto: [iban 1]."},
      {"polish account compact", "61109010140000071219812874", "[iban 1]"},
      {"polish account bad check digit", "61 1090 1014 0000 0712 1981 2875", "61 1090 1014 0000 0712 1981 2875"},
      {"iban with country", "PL61 1090 1014 0000 0712 1981 2874", "[iban 1]"},
      {"german iban", "IBAN DE89 3704 0044 0532 0130 00", "IBAN [iban 1]"},
      {"german iban bad", "IBAN DE88 3704 0044 0532 0130 00", "IBAN DE88 3704 0044 0532 0130 00"},
      {"iban in hyphenated groups", "IBAN PL61-1090-1014-0000-0712-1981-2874", "IBAN [iban 1]"},
      {"polish account in hyphenated groups", "61-1090-1014-0000-0712-1981-2874", "[iban 1]"},
      {"hyphenated iban bad", "PL62-1090-1014-0000-0712-1981-2874", "PL62-1090-1014-0000-0712-1981-2874"},
      // A short word after the number fits the IBAN's last group; the number before it is still masked.
      {"iban before currency", "PL61 1090 1014 0000 0712 1981 2874 PLN", "[iban 1] PLN"},
      {"iban before word", "DE89 3704 0044 0532 0130 00 EUR ok", "[iban 1] EUR ok"},
      {"bad iban before currency", "PL62 1090 1014 0000 0712 1981 2874 PLN", "PL62 1090 1014 0000 0712 1981 2874 PLN"},
      // A number that fails its check hides no valid one that starts inside it.
      {"iban after a bad one", "PL62109010140000071219812874 1234 DE89 3704 0044 0532 0130 00",
       "PL62109010140000071219812874 1234 [iban 1]"},
      {"iban inside a bad one", "XX00 1234 PL61 1090 1014 0000 0712 1981 2874 PLN", "XX00 1234 [iban 1] PLN"},
      {"iban after a cut one", "PL61 1090 1014 0000 0712 1981 2874 1234 DE89 3704 0044 0532 0130 00",
       "[iban 1] 1234 [iban 2]"},
      {"card", "karta 4111 1111 1111 1111 ok", "karta [card 1] ok"},
      {"card hyphens", "5555-5555-5555-4444", "[card 1]"},
      {"card amex", "378282246310005", "[card 1]"},
      {"card bad luhn", "4111 1111 1111 1112", "4111 1111 1111 1112"},
      {"card unknown issuer", "1234567812345670", "1234567812345670"},
      {"card continues", "4111 1111 1111 1111 2222", "4111 1111 1111 1111 2222"},
      {"pesel", "PESEL: 44051401359", "PESEL: [pesel 1]"},
      {"pesel 2000s", "02210312342", "[pesel 1]"},
      {"pesel leap day", "88022900124", "[pesel 1]"},
      {"pesel 2000 is leap", "00222900122", "[pesel 1]"},
      {"pesel 1900 not leap", "00022900126", "00022900126"},
      {"pesel bad check", "44051401358", "44051401358"},
      {"pesel month 13", "90130112344", "90130112344"},
      {"pesel in a longer run", "440514013591", "440514013591"},
      {"nip", "NIP: 526-000-12-98", "NIP: [nip 1]"},
      {"nip pl", "nip PL 5260001298.", "nip PL [nip 1]."},
      {"nip other grouping", "NIP 526-00-01-298", "NIP [nip 1]"},
      {"nip bad check", "NIP: 5260001299", "NIP: 5260001299"},
      {"bare nip stays", "5260001298", "5260001298"},
      {"phone +48", "Dzwoń +48 600 700 800!", "Dzwoń [phone 1]!"},
      {"phone 0048", "0048600700800", "[phone 1]"},
      {"phone landline", "+48 (22) 123 45 67", "[phone 1]"},
      {"phone international", "call +1 415 555 2671 now", "call [phone 1] now"},
      {"phone international too short", "+1 234 5", "+1 234 5"},
      {"phone groups", "600 700 800", "[phone 1]"},
      {"phone groups hyphen", "tel 600-700-800", "tel [phone 1]"},
      {"phone groups dash", "600\u2013700\u2013800", "[phone 1]"},
      {"phone groups continue", "600 700 800 900", "600 700 800 900"},
      {"phone groups after a digit", "1 600 700 800", "1 600 700 800"},
      {"phone area", "(22) 123 45 67", "[phone 1]"},
      {"phone after tel.", "tel. 600700800", "tel. [phone 1]"},
      {"phone after telefon", "Telefon: 600700800", "Telefon: [phone 1]"},
      {"phone after pod numerem", "pod numerem 600700800", "pod numerem [phone 1]"},
      {"phone after komórka", "komórka 600700800", "komórka [phone 1]"},
      {"nine digits alone stay", "ticket 600700800", "ticket 600700800"},
  };
  expect_cases(kCases);
}

// An account number followed by a hyphen, and numbers with a checksum
// joined to letters, "_" and other word characters, as offices name the
// files of a person's scans and statements: the checksum decides on the
// number, not what follows it. Beside each, a name of the same form whose
// digits are no such number keeps them.
TEST(MaskSecrets, NumbersJoinedToWords) {
  static constexpr Case kCases[] = {
      {"iban and a hyphen", "Konto PL61109010140000071219812874-1 do zwrotu", "Konto [iban 1]-1 do zwrotu"},
      {"iban in groups and a year", "PL61 1090 1014 0000 0712 1981 2874-2024", "[iban 1]-2024"},
      {"iban and a hyphen and a letter", "PL61109010140000071219812874-P", "[iban 1]-P"},
      {"account and a year", "61 1090 1014 0000 0712 1981 2874-2024", "[iban 1]-2024"},
      {"account and a number", "61109010140000071219812874-1", "[iban 1]-1"},
      {"account after a year", "2024-61109010140000071219812874", "2024-[iban 1]"},
      {"account after groups that fail", "12 3456 61109010140000071219812874", "12 3456 [iban 1]"},
      {"pesel between underscores", "skan_44051401458_dowod.pdf", "skan_[pesel 1]_dowod.pdf"},
      {"pesel after its word", "PESEL_44051401458.pdf", "PESEL_[pesel 1].pdf"},
      {"pesel glued to its word", "PESEL44051401458", "PESEL[pesel 1]"},
      {"pesel and a hyphen", "PESEL 44051401458-2", "PESEL [pesel 1]-2"},
      {"iban between underscores", "wyciag_PL61109010140000071219812874_2024.pdf", "wyciag_[iban 1]_2024.pdf"},
      {"iban glued to a word", "wyciagPL61109010140000071219812874", "wyciag[iban 1]"},
      {"account in a file name", "konto_61109010140000071219812874.pdf", "konto_[iban 1].pdf"},
      {"nip after its word and underscores", "faktura_NIP_5260001298.pdf", "faktura_NIP_[nip 1].pdf"},
      {"nip glued to its word", "NIP5260001298", "NIP[nip 1]"},
      {"card between underscores", "karta_4111111111111111_skan.png", "karta_[card 1]_skan.png"},
      {"letters beyond ASCII", "wyciąg_44051401458ł", "wyciąg_[pesel 1]ł"},
      // Kept: digits of a longer run, failing checks, no word before a NIP.
      {"date and time", "IMG_20240315_123456.jpg", "IMG_20240315_123456.jpg"},
      {"pesel in a longer run", "skan_440514014581_dowod.pdf", "skan_440514014581_dowod.pdf"},
      {"pesel after a digit", "v244051401458", "v244051401458"},
      {"pesel check fails", "skan_44051401457_dowod.pdf", "skan_44051401457_dowod.pdf"},
      {"pesel month fails", "PESEL_90130112344.pdf", "PESEL_90130112344.pdf"},
      {"iban check fails", "wyciag_PL62109010140000071219812874_2024.pdf",
       "wyciag_PL62109010140000071219812874_2024.pdf"},
      {"iban in a longer run", "PL611090101400000712198128745", "PL611090101400000712198128745"},
      {"ten digits without the word", "build_5260001298", "build_5260001298"},
      {"nip inside a word", "snip_5260001298", "snip_5260001298"},
      {"invoice number", "FV_2024_03_0001234.pdf", "FV_2024_03_0001234.pdf"},
      {"version and build", "app-1.2.3-20240315123456_x86_64.deb", "app-1.2.3-20240315123456_x86_64.deb"},
      {"hash", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      // Hashes whose digits hold a valid PESEL, card or account number.
      {"pesel in a hash", "3fa44051401458b2.debug", "3fa44051401458b2.debug"},
      {"card in a hash", "e4111111111111111a9f", "e4111111111111111a9f"},
      {"account in a hash", "0c61109010140000071219812874f", "0c61109010140000071219812874f"},
      {"a word of hexadecimal letters is a word", "face44051401458", "face[pesel 1]"},
      {"card check fails", "karta_4111111111111112_skan.png", "karta_4111111111111112_skan.png"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, KeyValue) {
  static constexpr Case kCases[] = {
      {"password colon", "password: hunter2", "password: [password]"},
      {"quoted and trailing comma", "password: 'hunter2',", "password: '[password]',"},
      {"trailing punctuation", "pwd=abc);", "pwd=[password]);"},
      {"env style", "DB_PASSWORD=\"p@ss w0rd\"", "DB_PASSWORD=\"[password]\""},
      {"polish words before the colon", "Hasło do serwera: Zażółć1", "Hasło do serwera: [password]"},
      {"five words", "password for the new test box: x1", "password for the new test box: [password]"},
      {"token", "token=abc123xyz", "token=[secret]"},
      {"api key with underscore", "my_api_key: abcdef", "my_api_key: [secret]"},
      {"short digits stay", "token=12345678", "token=12345678"},
      {"nine digits mask", "token=123456789", "token=[secret]"},
      {"password masks digits", "password=1234", "password=[password]"},
      {"link value stays", "redirect_token: https://x.pl/cb", "redirect_token: https://x.pl/cb"},
      {"key with pass is a password", "db.pass = abc", "db.pass = [password]"},
      {"markdown bold", "**Password:** hunter2", "**Password:** [password]"},
      {"backticks are decoration", "`secret`: `abc`", "`secret`: `[secret]`"},
      {"table cell", "| password | s3cr3t |", "| password | [password] |"},
      {"html cell", "<td>Password</td><td>abc</td>", "<td>Password</td><td>[password]</td>"},
      {"markdown cells after a colon", "| Hasło: | s3cr3t |", "| Hasło: | [password] |"},
      {"markdown cells without blanks", "|Hasło:|s3cr3t|", "|Hasło:|[password]|"},
      {"markdown cells without outer pipes", "Token: | abc123xyz", "Token: | [secret]"},
      {"html cells after a colon", "<td>Hasło:</td><td>s3cr3t</td>", "<td>Hasło:</td><td>[password]</td>"},
      {"an empty cell after a colon", "| Token: | |", "| Token: | |"},
      // A value that is itself the key of the next pair.
      {"key after key", "Password: hasło: Zaq12wsx!", "Password: [password] [password]"},
      {"key in the cell after a key", "Hasło | hasło: Zaq12wsx!", "Hasło | [password] [password]"},
      {"pair in a value", "password: token=abc123xyz", "password: [password]"},
      {"html attribute", "<a data-token=\"xyz987\" href=\"/\">", "<a data-token=\"[secret]\" href=\"/\">"},
      {"quot entities", "{&quot;password&quot;: &quot;hunter2&quot;}",
       "{&quot;password&quot;: &quot;[password]&quot;}"},
      {"apostrophe entities", "&#39;api_key&#39;: &#39;abc123def&#39;", "&#39;api_key&#39;: &#39;[secret]&#39;"},
      {"bracket before value", "password: [abc]", "password: [[password]]"},
      {"arrow", "client_secret => s3cr3tvalue", "client_secret => [secret]"},
      {"text mode runs past &", "?token=abc&x=1 y", "?token=[secret] y"},
  };
  expect_cases(kCases);
}

// Values that run on past the next key, or whose next pair's key is the
// value itself: the search finds each key once, and the masking is the one
// the search from every value's start gave (the expected texts were taken
// from it), but that a word of letters a colon ends is the next field's key.
TEST(MaskSecrets, KeyValueWhenValuesRunOnPastTheNextKey) {
  static constexpr Case kCases[] = {
      {"key after key after key", "Password: hasło: token: sekret!", "Password: [password] token: [secret]"},
      {"keys in cells", "Hasło: | hasło: | token: X1", "Hasło: | [password] | token: [secret]"},
      // A word that a colon ends is the next field's key after an empty
      // prompt, and what that field holds is read as its own.
      {"the next field's key after an empty prompt", "Password: Author: jkowalski", "Password: Author: jkowalski"},
      {"key in the next html cell", "<td>Hasło</td><td>hasło: X1</td>", "<td>Hasło</td><td>[password] [password]</td>"},
      {"three keys to the value", "hasło: hasło: hasło:", "hasło: [password] [password]"},
      {"an empty value at the end", "Password: hasło: ", "Password: [password] "},
      {"glued pairs", "password=secret=token=x9", "password=[password]"},
      {"a chain of keys", "token=token=token=token=token=token=", "token=[secret]"},
      {"a log line without blanks", "token:ab12cd34;token:ab12cd34;token:ab12cd34;", "token:[secret];"},
      {"a query string in text",
       "see x.pl/a?token=ab12cd34&secret=ef56gh78&page=3&token=ab12cd34&secret=ef56gh78&page=3&",
       "see x.pl/a?token=[secret]"},
      {"glued keys after a key", "Password: hasło:token=secret:hasło:token=secret:", "Password: [password]"},
      {"words before the colon, again and again", "password abc def ghi: password abc def ghi: ",
       "password abc def ghi: [password] abc def ghi: "},
      {"unclosed quotes", "token=\"ab token=&quot;cd token='ef ", "token=\"ab token=[secret] token='ef "},
      {"quotes closed by the next pair's",
       "token=\"ab token=&quot;cd token='ef token=\"ab token=&quot;cd token='ef token=\"ab token=&quot;cd token='ef ",
       "token=\"[secret][secret][secret][secret][secret][secret]'ef "},
      // Asterisks alone are emphasis, no value.
      {"stars before an unclosed quote", "password: **\"abc", "password: **\"abc"},
      {"a pipe before an unclosed quote", "token: |\"abc", "token: |\"abc"},
      {"trailing brackets", "token=token=a)))", "token=[secret])))"},
      {"all trailing punctuation", "token=a,b.c);]|", "token=[secret]);]|"},
      {"a link after a chain of keys", "token=token=http://x.pl", "token=token=http://x.pl"},
      {"a link ends the value before the next key", "token=http://x.pl token=y", "token=http://x.pl token=[secret]"},
      {"eight digits after a chain of keys", "token=token=12345678", "token=[secret]"},
      {"commas inside the value", "token=x,y,token=z", "token=[secret]"},
      {"a long first value", "token=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;token=b", "token=[secret]"},
      {"a marker in the value", "token=[phone 1] token=[x", "token=[phone] token=[[secret]"},
      {"a non-breaking space ends the value", "secret=ab\u00A0token=cd", "secret=[secret]\u00A0token=[secret]"},
      {"an ideographic space ends the value", "token=ab\u3000cd", "token=[secret]\u3000cd"},
      {"letters beyond ASCII", "token=ąę€ token=ż", "token=[secret] token=[secret]"},
      {"a byte that is no character ends the value", "token=ab\xff" "cd ef", "token=[secret]\xff" "cd ef"},
      {"no value starts with such a byte", "token=\xff\xfe token=ab", "token=\xff\xfe token=[secret]"},
      {"signatures", "x-amz-signature=abc&x-amz-credential=def", "x-amz-signature=[secret]"},
      {"query keys in text", "?key=abc&sig=def&key=", "?key=[secret]"},
      {"the same pair thrice", "token=ab token=ab token=ab", "token=[secret] token=[secret] token=[secret]"},
  };
  expect_cases(kCases);
}

// A value search that steps over a tag never steps over the key and the
// value inside it; and a tag starts only where HTML starts one: "<" and a
// letter, "/", "!" or "?".
TEST(MaskSecrets, KeyValueNeverStepsOverAnotherKey) {
  static constexpr Case kCases[] = {
      {"a key inside an end tag", "Hasło:</s hasło: Zaq12wsx! ng>abc", "Hasło:</s hasło: [password] ng>[password]"},
      {"no tag after a control character", "Hasło:<\x7f Jan |Hasło:|Zaq12wsx!| g>D/p>",
       "Hasło:<\x7f Jan |Hasło:|[password]| g>D/p>"},
      {"a key in a start tag", "token: <b title=\"hasło: Zaq12wsx!\">abc123xyz",
       "token: <b title=\"hasło: [password]\">[secret]"},
      {"keys in tags one after another", "Hasło:<i token=Qw1><i pass: Er2 >Ty3",
       "Hasło:<i token=[secret]><i pass: [password] >[password]"},
      {"a key on the line after, over a tag", "Hasło:\n</s hasło: Zaq12wsx! ng>abc",
       "Hasło:\n</s hasło: [password] ng>[password]"},
      {"a comment and a declaration are tags", "token: <!-- x --><?x?>abc123xyz", "token: <!-- x --><?x?>[secret]"},
      {"a bracket and a blank is no tag", "token:< hasło: Zaq12wsx! >abc", "token:< hasło: [password] >abc"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, LinkModeValuesRunOnPastTheNextKey) {
  struct LinkCase {
    std::string_view input;
    std::string_view expected;
  };
  static constexpr LinkCase kCases[] = {
      {"https://x.pl/a?token=ab12&secret=cd34&page=3", "https://x.pl/a?token=[secret]&secret=[secret]&page=3"},
      {"https://x.pl/?token=token=x&a=1", "https://x.pl/?token=[secret]&a=1"},
      {"https://x.pl/?token=&secret=x", "https://x.pl/?token=&secret=[secret]"},
      {"https://x.pl/?password=a:b&k=1", "https://x.pl/?password=[password]&k=1"},
      {"https://x.pl/?token=token=token=token=token=", "https://x.pl/?token=[secret]"},
      {"https://x.pl/?token=a)&b=(c)", "https://x.pl/?token=[secret])&b=(c)"},
      {"https://x.pl/?token=http://y.pl&z=1", "https://x.pl/?token=http://y.pl&z=1"},
  };
  for (const LinkCase& c : kCases) EXPECT_EQ(masked_link(c.input), c.expected) << c.input;
}

// Inside a table cell: a value ends at the cell, however it runs on.
TEST(MaskSecrets, ValuesInACellThatRunOnPastTheNextKey) {
  struct CellCase {
    std::string_view cell;
    std::string_view expected;  // empty: nothing masked
  };
  static constexpr CellCase kCases[] = {
      {"Password: hasło: Zaq12wsx!", "Password: [password] [password]"},
      {"token:ab12cd34;token:ab12cd34;", "token:[secret];"},
      {"token=\"ab token=&quot;cd token='ef token=\"ab token=&quot;cd token='ef token=\"ab token=&quot;cd token='ef ",
       "token=\"[secret][secret][secret][secret][secret][secret]'ef "},
      {"token=token=http://x.pl", ""},
      {"token==x", ""},
      {"token=ab\xff" "cd ef", "token=[secret]\xff" "cd ef"},
  };
  for (const CellCase& c : kCases) {
    const std::string html = "<table><tr><td>" + std::string(c.cell) + "</td></tr></table>";
    EXPECT_EQ(masked(html), c.expected.empty() ? html : "<table><tr><td>" + std::string(c.expected) + "</td></tr></table>")
        << c.cell;
  }
}

// A password key without a colon: its value is the one token after it, or
// after a copula or a dash, when that token is no plain word of the text
// (letters only, lower case after the first or capitals throughout, or
// shorter than four characters).
TEST(MaskSecrets, PasswordKeyWithoutAColon) {
  static constexpr Case kCases[] = {
      {"pl right after", "hasło V3ry$ecret", "hasło [password]"},
      {"pl to", "hasło to Zaq12wsx", "hasło to [password]"},
      {"pl jest", "Hasło jest Abc123!", "Hasło jest [password]"},
      {"pl adjective before", "nowe hasło X9k2mQ", "nowe hasło [password]"},
      {"pl na", "Ustawiłem hasło na Q1w2e3.", "Ustawiłem hasło na [password]."},
      {"pl hyphen", "hasło - Q1w2e3", "hasło - [password]"},
      {"pl en dash", "hasło \u2013 Q1w2e3", "hasło \u2013 [password]"},
      {"pl without diacritics", "haslo 1234", "haslo [password]"},
      {"pl emphasis", "**hasło** `Q1w2e3`", "**hasło** `[password]`"},
      {"pl quoted", "hasło \"ala ma 2 koty\"", "hasło \"[password]\""},
      {"pl mixed case", "hasło KotEk", "hasło [password]"},
      {"en is", "the password is Tr0ub4dor&3", "the password is [password]"},
      {"en right after", "Password hunter2", "Password [password]"},
      {"en passwd", "passwd S3cret", "passwd [password]"},
      {"pwd", "pwd Q1w2e3", "pwd [password]"},
      // Near misses: plain words, and key words that are not the key.
      {"pl plain word", "hasło kot", "hasło kot"},
      {"pl changed", "hasło zmienione", "hasło zmienione"},
      {"pl expired", "hasło wygasło wczoraj", "hasło wygasło wczoraj"},
      {"pl capital first", "Hasło jest Tymczasowe", "Hasło jest Tymczasowe"},
      {"pl capitals", "hasło NIE działa", "hasło NIE działa"},
      {"pl hyphenated word", "wysłałem hasło e-mailem", "wysłałem hasło e-mailem"},
      {"pl short number", "hasło na 90 dni", "hasło na 90 dni"},
      {"pl in brackets", "hasło (tymczasowe)", "hasło (tymczasowe)"},
      {"pl other case", "Reset hasła wysłany", "Reset hasła wysłany"},
      {"pl other case colon", "Zmiana hasła: zrobione", "Zmiana hasła: zrobione"},
      {"pl longer word", "hasłowy Q1w2e3", "hasłowy Q1w2e3"},
      {"en plain words", "password reset done", "password reset done"},
      {"en plain after is", "the password is secret", "the password is secret"},
      {"en after a digit", "1Password 2024", "1Password 2024"},
      // A key before a plain word, then the next key and its value.
      {"pl key words in a row", "Hasło hasło: Zaq12wsx", "Hasło hasło: [password]"},
      {"pl a plain word, then the key again", "hasło kot hasło Q1w2e3", "hasło kot hasło [password]"},
      // The colon form masks what follows as before, a plain word too.
      {"pl colon as before", "hasło: zmienione, proszę", "hasło: [password], proszę"},
  };
  expect_cases(kCases);
}

// "pw" and "pwd" as password keys, a word or two between a key and its "=",
// and the Polish names of an API key and a secret.
TEST(MaskSecrets, ShortAndPolishKeyWords) {
  static constexpr Case kCases[] = {
      {"pw equals", "pw=abc", "pw=[password]"},
      {"pw colon", "pw: abc1", "pw: [password]"},
      {"pw in a name", "DB_PW=abc1", "DB_PW=[password]"},
      {"pw in a link", "https://x.pl/login?user=jan&pw=abc1", "https://x.pl/login?user=jan&pw=[password]"},
      {"pwd equals", "pwd=abc", "pwd=[password]"},
      {"en words before equals", "Token API = abc123xyz", "Token API = [secret]"},
      {"en secret key equals", "secret key = s3cr3tv4lue", "secret key = [secret]"},
      {"pl words before equals", "hasło do bazy = Q1w2e3", "hasło do bazy = [password]"},
      {"pl api key colon", "klucz API: abc123", "klucz API: [secret]"},
      {"pl api key 40 hex", "Klucz API 0123456789abcdef0123456789abcdef01234567", "Klucz API [secret]"},
      {"pl secret colon", "sekret: abc123", "sekret: [secret]"},
      // Near misses.
      {"pwm", "PWM=50", "PWM=50"},
      {"pw as a word", "napisz na PW", "napisz na PW"},
      {"secret santa", "secret santa", "secret santa"},
      {"secret santa equals", "secret santa = Anna", "secret santa = Anna"},
      {"short number after words", "token API = 30", "token API = 30"},
      {"comparison", "token API == null", "token API == null"},
      {"token expiry", "Token expiry: 30 dni", "Token expiry: 30 dni"},
      {"token expired", "token expired", "token expired"},
      {"short token number", "Token: 12345678", "Token: 12345678"},
      {"secretariat", "Sekretariat: pokój 12", "Sekretariat: pokój 12"},
      {"pl api key 39 hex", "klucz API 0123456789abcdef0123456789abcdef0123456",
       "klucz API 0123456789abcdef0123456789abcdef0123456"},
      {"hash on a token line", "token commit 0123456789abcdef0123456789abcdef01234567",
       "token commit 0123456789abcdef0123456789abcdef01234567"},
      {"uuid on a token line", "token 123e4567-e89b-12d3-a456-426614174000",
       "token 123e4567-e89b-12d3-a456-426614174000"},
  };
  for (const Case& c : kCases) {
    const std::string_view input = c.input;
    EXPECT_EQ(input.starts_with("https://") ? masked_link(input) : masked(input), c.expected) << c.name;
  }
}

// A key that ends its line with a colon: its value is the first token of the
// next line that holds one, whatever blank lines, tags, quote signs and list
// bullets stand between.
TEST(MaskSecrets, ValueOnTheNextLine) {
  static constexpr Case kCases[] = {
      {"pl plain", "Hasło:\nQ1w2e3", "Hasło:\n[password]"},
      {"pl break", "<p>Hasło:<br>\nQ1w2e3</p>", "<p>Hasło:<br>\n[password]</p>"},
      {"pl paragraphs", "<p><strong>Hasło:</strong></p>\n<p>Q1w2e3</p>", "<p><strong>Hasło:</strong></p>\n<p>[password]</p>"},
      {"pl list", "<ul>\n<li>hasło:</li>\n<li>Q1w2e3</li>\n</ul>", "<ul>\n<li>hasło:</li>\n<li>[password]</li>\n</ul>"},
      {"pl quote", "> Hasło:\n> Q1w2e3", "> Hasło:\n> [password]"},
      {"pl quoted html", "<blockquote>\n<p>Hasło:<br>\nQ1w2e3</p>\n</blockquote>",
       "<blockquote>\n<p>Hasło:<br>\n[password]</p>\n</blockquote>"},
      {"pl markdown bold and break", "**Hasło:**  \n\nQ1w2e3", "**Hasło:**  \n\n[password]"},
      {"pl markdown list", "- hasło:\n- Q1w2e3", "- hasło:\n- [password]"},
      {"pl words before the colon", "Hasło do serwera:\nZażółć1", "Hasło do serwera:\n[password]"},
      {"pl a lone word", "Hasło:\nkotek", "Hasło:\n[password]"},
      {"en crlf", "API token:\r\nabc123xyz", "API token:\r\n[secret]"},
      {"en numbered list", "Password:\n\n1. hunter2", "Password:\n\n1. [password]"},
      {"pl a secret's key and words", "Klucz API do bramki SMS:\nQx7kLm2Pq9WzTr4vNb3c",
       "Klucz API do bramki SMS:\n[secret]"},
      {"en a token's key and words", "Access token for the staging gateway:\n  glpat-Zq8wN3kT7vR2mX5p",
       "Access token for the staging gateway:\n  [secret]"},
      {"yaml literal block", "password: |-\n  Zaq12wsx!", "password: |-\n  [password]"},
      {"yaml folded block, words and all", "db:\n  password: >\n    correct horse battery staple\n  user: app",
       "db:\n  password: >\n    [password]\n  user: app"},
      {"yaml block with its indentation", "client_secret: |2+\n  abc123XYZ", "client_secret: |2+\n  [secret]"},
      // Near misses.
      {"pl a sentence", "Jak zmienić hasło:\nWejdź w ustawienia", "Jak zmienić hasło:\nWejdź w ustawienia"},
      {"pl other case", "Zmiana hasła:\nzrobione", "Zmiana hasła:\nzrobione"},
      {"en expiry", "Token expiry:\n30 dni", "Token expiry:\n30 dni"},
      {"en short number", "Token:\n12345678", "Token:\n12345678"},
      {"en link", "Password:\nhttps://vault.example.com/x", "Password:\nhttps://vault.example.com/x"},
      {"en no value", "Password:\n\n", "Password:\n\n"},
      {"en same line only", "Password: hunter2\nnext", "Password: [password]\nnext"},
      {"pl a secret's key, words and a plain word", "Token do bramki SMS:\nWygasł", "Token do bramki SMS:\nWygasł"},
      {"en a secret's key, words and a sentence", "API key for the gateway:\nask Ops for it",
       "API key for the gateway:\nask Ops for it"},
      {"yaml block of a key that names no credential", "description: |\n  Zaq12wsx!", "description: |\n  Zaq12wsx!"},
      {"yaml empty block", "password: |\n\nuser: app", "password: |\n\nuser: app"},
      {"en already masked", "Password:\n[password]", "Password:\n[password]"},
  };
  expect_cases(kCases);
}

// A login and its password after a slash; a link's text after a key.
TEST(MaskSecrets, LoginPairsAndLinkTexts) {
  static constexpr Case kCases[] = {
      {"login", "login: jan / Q1w2e3", "login: jan / [password]"},
      {"login without blanks", "Login: admin/admin", "Login: admin/[password]"},
      {"pl credentials", "Dane logowania: jan / Q1w2e3", "Dane logowania: jan / [password]"},
      {"pl credentials do", "Dane do logowania: jan.kowalski / Q1w2e3", "Dane do logowania: jan.kowalski / [password]"},
      {"login and its password key", "login: jan / hasło: Q1w2e3", "login: jan / hasło: [password]"},
      {"pl link",
       "hasło: <a href=\"https://vault.example.com/secret/item/123\" rel=\"noopener noreferrer\">Q1w2e3</a>",
       "hasło: <a href=\"https://vault.example.com/secret/item/123\" rel=\"noopener noreferrer\">[password]</a>"},
      {"en link", "<p><b>Password:</b> <a href=\"https://vault.example.com/a/b/c/d\" rel=\"noopener noreferrer\"><code>hunter2</code></a></p>",
       "<p><b>Password:</b> <a href=\"https://vault.example.com/a/b/c/d\" rel=\"noopener noreferrer\"><code>[password]</code></a></p>"},
      // Near misses.
      {"login alone", "login: jan", "login: jan"},
      {"login to a link", "login: jan / https://x.pl/sso", "login: jan / https://x.pl/sso"},
      {"link to itself", "hasło: <a href=\"https://vault.example.com/x\" rel=\"noopener noreferrer\">https://vault.example.com/x</a>",
       "hasło: <a href=\"https://vault.example.com/x\" rel=\"noopener noreferrer\">https://vault.example.com/x</a>"},
      {"link without a key", "zobacz <a href=\"https://vault.example.com/secret/item/123\">Q1w2e3</a>",
       "zobacz <a href=\"https://vault.example.com/secret/item/123\">Q1w2e3</a>"},
  };
  expect_cases(kCases);
  EXPECT_EQ(mask_link_values("Hasło: <a href=\"https://vault.example.com/x/y/z\" rel=\"noopener noreferrer\">Q1w2e3</a>"),
            "Hasło: <a href=\"https://vault.example.com/x/y/z\" rel=\"noopener noreferrer\">[password]</a>");
  EXPECT_EQ(mask_link_values("Hasło: Q1w2e3"), std::nullopt);
  EXPECT_EQ(mask_link_values("<a href=\"/x\">Q1w2e3</a>"), std::nullopt);
}

// Hostile texts for the looser forms: keys whose values are keys, keys in
// the tags between a key's line and its value, links that never close.
TEST(MaskSecrets, LooseFormsOnLongHostileTexts) {
  struct Hostile {
    std::string_view piece;  // repeated
    std::string_view tail;
    std::string_view masked_tail;
  };
  static constexpr Hostile kHostile[] = {
      {"hasło ", "Q1w2e3", "[password]"},
      {"Hasło:\n", "Q1w2e3", "[password]"},
      {"login: a / ", "Q1w2e3", "[password]"},
      {"hasło: <a href=\"x\" ", ">Q1w2e3</a>", ">[password]</a>"},
      {"<i title=\"hasło:\">\n", "Q1w2e3", "Q1w2e3"},
      {"**Hasło:**\n> - ", "Q1w2e3", "[password]"},
      {"password =\n", "Q1w2e3", "[password]"},
      {"password =\n\n", "password =\nQ1w2e3", "password =\n[password]"},
      {"<password>\n", "Q1w2e3", "[password]"},
      {"PIN do karty ", "PIN do karty 7305", "PIN do karty [secret]"},
      {"api key (prod ", "api key (prod) = Q1w2e3", "api key (prod) = [secret]"},
  };
  for (const Hostile& h : kHostile) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += h.piece;
    const std::string head = text;
    text += h.tail;
    EXPECT_EQ(masked(text), head + std::string(h.masked_tail)) << h.piece;
  }
  // The links of one long line, for the pass before links are cut out.
  std::string unclosed;
  std::string links;
  std::string masked_links;
  for (int i = 0; i < 1000; ++i) {
    unclosed += "x: <a ";
    links += "hasło: <a href=\"x\">Q1w2e3</a> <b>";
    masked_links += "hasło: <a href=\"x\">[password]</a> <b>";
  }
  EXPECT_EQ(mask_link_values(unclosed), std::nullopt);
  EXPECT_EQ(mask_link_values(links), masked_links);
}

TEST(MaskSecrets, LinkModeStopsAtAmpersand) {
  EXPECT_EQ(masked_link("https://x.pl/cb?token=abc123&state=xyz"), "https://x.pl/cb?token=[secret]&state=xyz");
  EXPECT_EQ(masked_link("https://x.pl/f?a=1&sig=abcdef&b=2"), "https://x.pl/f?a=1&sig=[secret]&b=2");
  EXPECT_EQ(masked_link("https://x.pl/f?key=abcdef"), "https://x.pl/f?key=[secret]");
  EXPECT_EQ(masked_link("https://x.pl/?a=1&amp;key=abc&amp;b=2"), "https://x.pl/?a=1&amp;key=[secret]&amp;b=2");
  EXPECT_EQ(masked_link("https://u:p@x.pl/?password=p4ss&next=1"), "https://[credentials]@x.pl/?password=[password]&next=1");
  // Link mode has no random-string rule.
  EXPECT_EQ(masked_link("token xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"), "token xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa");
}

TEST(MaskSecrets, RandomStrings) {
  static constexpr Case kCases[] = {
      {"on a token line", "use the token xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa now", "use the token [secret] now"},
      {"hash stays", "token sha 0123456789abcdef0123456789abcdef01234567", "token sha 0123456789abcdef0123456789abcdef01234567"},
      {"uuid stays", "token 123e4567-e89b-12d3-a456-426614174000", "token 123e4567-e89b-12d3-a456-426614174000"},
      {"low entropy stays", "token Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1A", "token Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1Ab1A"},
      {"one class stays", "token abcdefghijklmnopqrstuvwxyzghij", "token abcdefghijklmnopqrstuvwxyzghij"},
      {"no key word stays", "xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa", "xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      {"other line stays", "token below\nxK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa", "token below\nxK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      {"inside a url stays", "token at https://x.pl/xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
       "token at https://x.pl/xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      {"inside a data uri stays", "token data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB",
       "token data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB"},
      {"padding kept in the run", "token aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY== x", "token [secret] x"},
      {"a name of three parts stays", "token QWERTYZX-plmoknij-7Hb2 x", "token QWERTYZX-plmoknij-7Hb2 x"},
      {"parts joined by underscores stay", "token QWERTYZX_plmoknij_7Hb2 x", "token QWERTYZX_plmoknij_7Hb2 x"},
      {"two parts are no name", "token QWERTYZXplmoknij-7Hb2 x", "token [secret] x"},
      {"small letters ending the run make a name", "token X7Q2Z9K4abcdefghjkmnp x", "token X7Q2Z9K4abcdefghjkmnp x"},
      {"small letters short of half", "token X7Q2Z9K4W5R8abcdefghj x", "token [secret] x"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, KeyWordFlagsMarkTheFirstAndLastLine) {
  constexpr std::string_view kText = "xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa\nmiddle\naB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY\n";
  EXPECT_EQ(masked(kText), kText);
  EXPECT_EQ(masked(kText, true, false), "[secret]\nmiddle\naB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY\n");
  // A final line feed ends the last line; it does not start an empty one.
  EXPECT_EQ(masked(kText, false, true), "xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa\nmiddle\n[secret]\n");
}

TEST(MaskSecrets, UrlCredentials) {
  static constexpr Case kCases[] = {
      {"user and password", "see https://user:pa55@example.com/x", "see https://[credentials]@example.com/x"},
      {"at the very end", "ftp://u:p@h", "ftp://[credentials]@h"},
      {"port and @ in the path stay", "http://host:8080/p@th", "http://host:8080/p@th"},
      {"colon in the path stays", "http://host/a:b@c", "http://host/a:b@c"},
      {"query after credentials", "http://u:p@host/x?y=@z", "http://[credentials]@host/x?y=@z"},
      {"no colon stays", "mailto://someone@example.com", "mailto://someone@example.com"},
      {"two urls", "a http://a:b@x b https://c:d@y", "a http://[credentials]@x b https://[credentials]@y"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, PrivateKeys) {
  static constexpr Case kCases[] = {
      {"whole block",
       "key:\n-----BEGIN RSA PRIVATE KEY-----\nMIIEabc+/=\nQQ==\n-----END RSA PRIVATE KEY-----\nafter",
       "key:\n[secret: private key]\nafter"},
      {"pgp block", "-----BEGIN PGP PRIVATE KEY BLOCK-----\nabc\n-----END PGP PRIVATE KEY BLOCK-----",
       "[secret: private key]"},
      {"closing line missing", "-----BEGIN PRIVATE KEY-----\nMIIEabc\nQQ==\n. done", "[secret: private key]. done"},
      {"public key stays", "-----BEGIN PUBLIC KEY-----\nMIIB\n-----END PUBLIC KEY-----",
       "-----BEGIN PUBLIC KEY-----\nMIIB\n-----END PUBLIC KEY-----"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, MarkersAlreadyInTheText) {
  static constexpr Case kCases[] = {
      {"plain markers stay", "[secret] and [phone] and [secret: private key]",
       "[secret] and [phone] and [secret: private key]"},
      {"numbered marker becomes plain", "call [phone 3] or [iban 12]", "call [phone] or [iban]"},
      {"number inside a marker", "[phone 600700800]", "[phone]"},
      {"match running out of a marker is shortened", "https://[phone]:x@host", "https://[phone][credentials]@host"},
      {"assistant wrote back a placeholder", "password: [password]", "password: [password]"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, EdgesOfTheText) {
  static constexpr Case kCases[] = {
      {"empty", "", ""},
      {"nothing to mask", "Zwykły tekst zgłoszenia, bez sekretów.", "Zwykły tekst zgłoszenia, bez sekretów."},
      {"start and end", "600 700 800 i 44051401359", "[phone 1] i [pesel 1]"},
      {"polish letters around", "Łódź+48600700800żółw", "Łódź[phone 1]żółw"},
      {"polish value", "hasło: zażółć", "hasło: [password]"},
      {"two phones numbered", "600 700 800, 601 701 801, +48 600 700 800", "[phone 1], [phone 2], [phone 1]"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, OverlapOrder) {
  static constexpr Case kCases[] = {
      // The key-value rule loses to a table row that starts at the same place.
      {"row wins over key-value", "api_key: sk-proj-abcdEFGH1234ijklMNOP5678", "api_key: [secret: OpenAI key]"},
      {"pesel as a password", "password: 44051401359", "password: [pesel 1]"},
      // A private key that starts inside a password value is masked to its end.
      {"later match reaching past is shortened",
       "password: abc-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\nok",
       "password: [password][secret: private key]\nok"},
      // The header row takes "abc"; the key-value match runs on to ";def".
      {"rest of a longer value keeps its own label", "X-API-Key: abc;def", "X-API-Key: [secret: API key][secret]"},
      {"match inside the one taken is dropped", "password: 'x 600 700 800 y'", "password: '[password]'"},
  };
  expect_cases(kCases);
}

// Credentials and personal numbers as people write them in prose, each
// family beside the near misses that must stay.
TEST(MaskSecrets, PinDigits) {
  static constexpr Case kCases[] = {
      {"pin and digits", "PIN 12345678", "PIN [secret]"},
      {"pin colon", "PIN: 1234", "PIN: [secret]"},
      {"words and a colon", "kod PIN do karty: 12345678", "kod PIN do karty: [secret]"},
      {"english words and a colon", "The PIN for the card: 4321.", "The PIN for the card: [secret]."},
      {"bold", "**PIN:** 0000", "**PIN:** [secret]"},
      {"html cells", "<td>PIN</td><td>9876</td>", "<td>PIN</td><td>[secret]</td>"},
      {"lower case", "pin=5555", "pin=[secret]"},
      {"changed stays", "PIN changed", "PIN changed"},
      {"polish changed stays", "PIN zmieniony 2026-12-14", "PIN zmieniony 2026-12-14"},
      {"three digits stay", "PIN 123", "PIN 123"},
      {"nine digits stay", "PIN 123456789", "PIN 123456789"},
      {"words without a colon stay", "PIN wysłany 1234 razy", "PIN wysłany 1234 razy"},
      {"inside a word stays", "spinner 1234", "spinner 1234"},
      // The key-value rule still leaves a short number after a token.
      {"token digits stay", "Token: 12345678", "Token: 12345678"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, PasswordsOnCommandLines) {
  static constexpr Case kCases[] = {
      {"docker login", "docker login -u jan -p Zaq12wsx registry.example.com",
       "docker login -u jan -p [password] registry.example.com"},
      {"podman login glued", "podman login -pZaq12wsx quay.io", "podman login -p[password] quay.io"},
      {"mysql glued", "mysql -u root -pZaq12wsx", "mysql -u root -p[password]"},
      {"mysql quoted", "mysql -h db -u root -p'Zaq 12wsx' sklep", "mysql -h db -u root -p'[password]' sklep"},
      {"mysqldump double quotes", "mysqldump -uroot -p\"Zaq12wsx\" db > d.sql", "mysqldump -uroot -p\"[password]\" db > d.sql"},
      {"mariadb", "mariadb -u app -ps3cr3t", "mariadb -u app -p[password]"},
      {"sshpass", "sshpass -p Zaq12wsx ssh admin@10.0.0.5", "sshpass -p [password] ssh admin@10.0.0.5"},
      {"mongosh", "mongosh --host db -u admin -p Zaq12wsx", "mongosh --host db -u admin -p [password]"},
      {"redis-cli", "redis-cli -h cache -a Zaq12wsx ping", "redis-cli -h cache -a [password] ping"},
      {"sqlcmd", "sqlcmd -S srv -U sa -P Zaq12wsx", "sqlcmd -S srv -U sa -P [password]"},
      {"long flag", "docker login --password Zaq12wsx", "docker login --password [password]"},
      {"escaped in html", "<pre>mysql -u root -pZaq12wsx &gt; out.txt</pre>", "<pre>mysql -u root -p[password] &gt; out.txt</pre>"},
      {"mysql prompts", "mysql -u root -p", "mysql -u root -p"},
      {"mysql database after a blank", "mysql -u root -p sklep", "mysql -u root -p sklep"},
      {"mysql port", "mysql -h db -P 3306 -u root", "mysql -h db -P 3306 -u root"},
      {"psql port", "psql -h db -p 5432 -U app", "psql -h db -p 5432 -U app"},
      {"docker run port", "docker run -p 8080:80 nginx", "docker run -p 8080:80 nginx"},
      {"next command after login", "docker login -u jan --password-stdin < pw && docker run -p 80:80 app",
       "docker login -u jan --password-stdin < pw && docker run -p 80:80 app"},
      {"next line after mysql", "mysql -u root\nls -p dir", "mysql -u root\nls -p dir"},
      {"ssh port after sshpass options", "sshpass -f plik ssh -p 2222 host", "sshpass -f plik ssh -p 2222 host"},
      {"ls", "ls -p dir", "ls -p dir"},
      {"mkdir", "mkdir -p /var/www/app", "mkdir -p /var/www/app"},
      {"grep", "grep -p wzorzec plik", "grep -p wzorzec plik"},
      {"prose", "baza mysql -p wymaga hasła", "baza mysql -p wymaga hasła"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, XmlConfiguration) {
  static constexpr Case kCases[] = {
      {"element", "<password>Zaq12wsx!</password>", "<password>[password]</password>"},
      {"element in a name", "<db.password> Zaq12wsx! </db.password>", "<db.password> [password] </db.password>"},
      {"secret element", "<clientSecret>abc123XYZ</clientSecret>", "<clientSecret>[secret]</clientSecret>"},
      {"cdata", "<password><![CDATA[Zaq<12]]></password>", "<password><![CDATA[[password]]]></password>"},
      {"add key", "<add key=\"DbPassword\" value=\"Zaq12wsx!\"/>", "<add key=\"DbPassword\" value=\"[password]\"/>"},
      {"add key single quotes", "<add key='ApiToken' value='abc123XYZ' />", "<add key='ApiToken' value='[secret]' />"},
      {"property text", "<property name=\"db.password\">Zaq12wsx!</property>",
       "<property name=\"db.password\">[password]</property>"},
      {"property value", "<property name=\"hibernate.connection.password\" value=\"Zaq12wsx!\"/>",
       "<property name=\"hibernate.connection.password\" value=\"[password]\"/>"},
      {"entry", "<entry key=\"hasło\">Zażółć1</entry>", "<entry key=\"hasło\">[password]</entry>"},
      {"escaped element", "<pre>&lt;password&gt;Zaq12wsx!&lt;/password&gt;</pre>",
       "<pre>&lt;password&gt;[password]&lt;/password&gt;</pre>"},
      {"markdown escapes", "\\<password>Zaq12wsx!\\</password>", "\\<password>[password]\\</password>"},
      {"escaped ampersand in the value", "&lt;password&gt;a&amp;b1&lt;/password&gt;",
       "&lt;password&gt;[password]&lt;/password&gt;"},
      {"escaped add key", "<code>&lt;add key=\"DbPassword\" value=\"Zaq12wsx!\"/&gt;</code>",
       "<code>&lt;add key=\"DbPassword\" value=\"[password]\"/&gt;</code>"},
      {"escaped property", "&lt;property name=\"db.password\"&gt;Zaq12wsx!&lt;/property&gt;",
       "&lt;property name=\"db.password\"&gt;[password]&lt;/property&gt;"},
      {"element's value on a line of its own", "<apiToken>\n    CLOJARS_34bf0e88955ff5a1c328d6a74\n</apiToken>",
       "<apiToken>\n    [secret]\n</apiToken>"},
      {"escaped, on a line of its own", "&lt;password&gt;\r\n  Zaq12wsx!\r\n&lt;/password&gt;",
       "&lt;password&gt;\r\n  [password]\r\n&lt;/password&gt;"},
      {"short token number stays", "<token>12345678</token>", "<token>12345678</token>"},
      {"two lines between the tags stay", "<token>\n  first\n  second\n</token>", "<token>\n  first\n  second\n</token>"},
      {"link stays", "<add key=\"TokenUrl\" value=\"https://login.example.com/token\"/>",
       "<add key=\"TokenUrl\" value=\"https://login.example.com/token\"/>"},
      {"other key stays", "<add key=\"Timeout\" value=\"30\"/>", "<add key=\"Timeout\" value=\"30\"/>"},
      {"other element stays", "<user>jan</user>", "<user>jan</user>"},
      {"passport stays", "<passport>AB123</passport>", "<passport>AB123</passport>"},
      {"empty element stays", "<password></password>", "<password></password>"},
      {"no closing tag stays", "&lt;password&gt; to pole formularza", "&lt;password&gt; to pole formularza"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, TokensWithoutTheirHeader) {
  static constexpr Case kCases[] = {
      {"bearer after a word", "wyślij Bearer gho16C7e42F292c6912E7710c838347Ae178B4a",
       "wyślij Bearer [secret: bearer token]"},
      {"bearer in a curl header", "-H 'X-Auth: Bearer 8f3kd92LmQ0pZx7Yt4'", "-H 'X-Auth: Bearer [secret: bearer token]'"},
      {"basic after a word", "use Basic amFuOlphcTEyd3N4IQ== please", "use Basic [credentials] please"},
      {"basic of an empty user", "Basic OnNlY3JldA==", "Basic [credentials]"},
      {"aws secret beside its id",
       "aws_access_key_id AKIAIOSFODNN7EXAMPLE wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
       "aws_access_key_id [secret: AWS key] [secret]"},
      {"aws secret in prose", "klucze: AKIAIOSFODNN7EXAMPLE / wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
       "klucze: [secret: AWS key] / [secret]"},
      {"azure account key",
       "DefaultEndpointsProtocol=https;AccountName=sklep;AccountKey=Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw==;EndpointSuffix=core.windows.net",
       "DefaultEndpointsProtocol=https;AccountName=sklep;AccountKey=[secret];EndpointSuffix=core.windows.net"},
      {"basic setup stays", "Basic setup done", "Basic setup done"},
      {"basic word of four stays", "Basic auth works", "Basic auth works"},
      {"basic base64 without a colon stays", "Basic aGVsbG8gd29ybGQ=", "Basic aGVsbG8gd29ybGQ="},
      {"bearer of bad news stays", "the bearer of bad news", "the bearer of bad news"},
      {"bearer tokens stays", "Bearer tokens expire after an hour", "Bearer tokens expire after an hour"},
      {"bearer placeholder stays", "Bearer YOUR_TOKEN_HERE", "Bearer YOUR_TOKEN_HERE"},
      {"aws id alone on a line", "AKIAIOSFODNN7EXAMPLE\nxK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
       "[secret: AWS key]\nxK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      {"hash beside an aws id stays", "AKIAIOSFODNN7EXAMPLE 0123456789abcdef0123456789abcdef01234567",
       "[secret: AWS key] 0123456789abcdef0123456789abcdef01234567"},
      {"short account key stays", "AccountKey=abc", "AccountKey=abc"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, PhonesAndNipAsWritten) {
  static constexpr Case kCases[] = {
      {"landline", "Biuro: 22 171 05 67.", "Biuro: [phone 1]."},
      {"landline hyphens", "call 22-171-05-67", "call [phone 1]"},
      {"cue and words with a colon", "Telefon do klienta: 600700800", "Telefon do klienta: [phone 1]"},
      {"english cue and words", "Phone of the client: 600700800", "Phone of the client: [phone 1]"},
      {"cue word kontaktowy", "nr kontaktowy 600700800", "nr kontaktowy [phone 1]"},
      {"nr tel.", "nr tel. 600700800", "nr tel. [phone 1]"},
      {"filler words", "telefon to 600700800, phone number 601701801", "telefon to [phone 1], phone number [phone 2]"},
      {"nip with blanks", "NIP: 514 401 24 45", "NIP: [nip 1]"},
      {"nip with blanks other grouping", "NIP 514 40 12 445", "NIP [nip 1]"},
      {"landline in a longer run stays", "1 22 171 05 67", "1 22 171 05 67"},
      {"landline run continues", "22 171 05 67 89", "22 171 05 67 89"},
      {"area code from zero stays", "02 171 05 67", "02 171 05 67"},
      {"date stays", "14 12 2026", "14 12 2026"},
      {"amount stays", "kwota 12 345 678,90 zł", "kwota 12 345 678,90 zł"},
      {"order number after words stays", "Telefon w sprawie zamówienia 600700800", "Telefon w sprawie zamówienia 600700800"},
      {"nr alone stays", "nr zamówienia 600700800", "nr zamówienia 600700800"},
      {"words without a cue stay", "Faktura do klienta: 600700800", "Faktura do klienta: 600700800"},
      {"nip with blanks bad check stays", "NIP: 514 401 24 46", "NIP: 514 401 24 46"},
      {"nip with blanks in a longer run stays", "NIP: 514 401 24 45 12", "NIP: 514 401 24 45 12"},
      {"version stays", "wersja 22.171.05.67", "wersja 22.171.05.67"},
  };
  expect_cases(kCases);
}

// Telephone numbers in the groupings, separators and prefixes people use,
// read by the numbering plans.
TEST(MaskSecrets, TelephonesAsPeopleWriteThem) {
  static constexpr Case kCases[] = {
      {"mobile 3-2-2-2", "tel. 601 20 30 40", "tel. [phone 1]"},
      {"mobile 3-2-2-2 after a word", "Kontakt: 600 10 02 00", "Kontakt: [phone 1]"},
      {"mobile 3-2-2-2 hyphens", "600-10-02-00", "[phone 1]"},
      {"mobile with dots", "600.100.200", "[phone 1]"},
      {"trunk zero", "022 123 45 67", "[phone 1]"},
      {"trunk zero in parentheses", "(022) 123 45 67", "[phone 1]"},
      {"trunk zero and area in parentheses", "(0-22) 123 45 67", "[phone 1]"},
      {"area and a slash", "22/123 45 67", "[phone 1]"},
      {"area and seven digits", "22 1234567", "[phone 1]"},
      {"parentheses around the number stay", "(600 100 200)", "([phone 1])"},
      {"parenthesis after the number stays", "(tel. 600 100 200)", "(tel. [phone 1])"},
      {"00 and another country", "0049 30 1234567", "[phone 1]"},
      {"00 and the UK", "0044 20 7946 0958", "[phone 1]"},
      {"plus and a trunk zero in parentheses", "+44 (0)20 7946 0958", "[phone 1]"},
      {"bare country code after a cue", "tel.: 48 600 100 200", "tel.: [phone 1]"},
      {"plus and dots", "+48.600.100.200", "[phone 1]"},
      {"plus glued", "+48600100200", "[phone 1]"},
      {"plus with an extension after it", "+48 22 123 45 67 wew. 12", "[phone 1] wew. 12"},
      {"pod nr", "proszę o kontakt pod nr 600100200", "proszę o kontakt pod nr [phone 1]"},
      {"zadzwoń na", "zadzwoń na 600100200", "zadzwoń na [phone 1]"},
      {"SMS na", "SMS na 600100200", "SMS na [phone 1]"},
      {"WhatsApp", "WhatsApp: 600100200", "WhatsApp: [phone 1]"},
      {"signal", "Signal 600100200", "Signal [phone 1]"},
      {"reach me at", "reach me at 600100200", "reach me at [phone 1]"},
      {"second after a slash", "tel. 600100200 / 601200300", "tel. [phone 1] / [phone 2]"},
      {"second glued by a slash", "tel. 600100200/601200300", "tel. [phone 1]/[phone 2]"},
      {"second after lub", "tel. 600100200 lub 601200300", "tel. [phone 1] lub [phone 2]"},
      {"second after or", "phone 600100200 or 601200300", "phone [phone 1] or [phone 2]"},
      {"second after a comma", "tel. 600100200, 601200300", "tel. [phone 1], [phone 2]"},
      {"third after the second", "tel. 600100200, 601200300, 602300400", "tel. [phone 1], [phone 2], [phone 3]"},
      {"US number in an English sentence", "Call me on 415-555-0132 after 5pm.", "Call me on [phone 1] after 5pm."},
      {"US number in parentheses", "My office: (415) 555-0132", "My office: [phone 1]"},
      {"US number with its 1", "call 1-415-555-0132", "call [phone 1]"},
      {"UK mobile in national form", "tel. 07700 900123", "tel. [phone 1]"},
      {"UK number kept for drama needs a cue", "Office 07700 900123", "Office 07700 900123"},
      {"UK landline in national form", "Phone the London office on 020 7946 0958", "Phone the London office on [phone 1]"},
  };
  expect_cases(kCases);
}

// Runs of digits that look like a telephone's but are something else.
TEST(MaskSecrets, NumbersThatAreNoTelephones) {
  static constexpr Case kCases[] = {
      {"amount with a signed decimal", "Saldo: +12 345 678,00 zł", "Saldo: +12 345 678,00 zł"},
      {"amount with its currency", "Budżet: 123 456 789 zł", "Budżet: 123 456 789 zł"},
      {"amount with its code", "kwota 600 100 200 PLN", "kwota 600 100 200 PLN"},
      {"amount after its sign", "total $ 600 100 200", "total $ 600 100 200"},
      {"coordinates", "GPS: +52.229676, +21.012229", "GPS: +52.229676, +21.012229"},
      {"debian snapshot version", "1:14~++20220202101403+91632c8ac97f", "1:14~++20220202101403+91632c8ac97f"},
      {"version in groups", "version 600.100.200", "version 600.100.200"},
      {"date and time", "07.01.2024 10:22", "07.01.2024 10:22"},
      {"date and a number", "2026-03-14 601203040", "2026-03-14 601203040"},
      {"nine digits without a cue", "wartość 600100200", "wartość 600100200"},
      {"order number after its noun", "zamówienie nr 600 100 200", "zamówienie nr 600 100 200"},
      {"invoice number", "faktura nr 600-100-200", "faktura nr 600-100-200"},
      {"ticket number in English", "ticket no. 600 100 200", "ticket no. 600 100 200"},
      {"order number after a cue", "tel. w sprawie zamówienia nr 600100200", "tel. w sprawie zamówienia nr 600100200"},
      {"not a number of the plan", "Nr 100 200 300", "Nr 100 200 300"},
      {"not of the plan's form after a cue", "tel. 012 345 678", "tel. 012 345 678"},
      {"international not of the plan", "+48 100 200 300", "+48 100 200 300"},
      {"a long run of groups", "+48 600 700 80 600 700 81 600 700 82", "+48 600 700 80 600 700 81 600 700 82"},
      {"second after another word stays", "tel. 600100200 i 601200300", "tel. [phone 1] i 601200300"},
      {"US shape in Polish prose stays", "Zlecenie 415-555-0132 gotowe", "Zlecenie 415-555-0132 gotowe"},
      {"in a path", "/api/v1/600100200/items", "/api/v1/600100200/items"},
      {"in a word", "id600 100 200", "id600 100 200"},
      {"negative numbers", "/FontBBox [-34 -251 988 750]", "/FontBBox [-34 -251 988 750]"},
      {"a list apart by slashes", "syscalls: 125/126/179", "syscalls: 125/126/179"},
      {"a standard and its year", "ITU-T T.871 (05/2011), GB/T 32905-2016", "ITU-T T.871 (05/2011), GB/T 32905-2016"},
      {"a ZIP code", "Pittsburgh PA 15213-3890", "Pittsburgh PA 15213-3890"},
      {"a column of figures", "18 92 450 24 re", "18 92 450 24 re"},
      {"a trunk zero alone", "0 540 468 108 re", "0 540 468 108 re"},
      {"zeros before no country code", "0000770077 00000 n", "0000770077 00000 n"},
      {"thousands apart by dots", "D Refs: 513.917.619   312.000.436", "D Refs: 513.917.619   312.000.436"},
      {"a landline with dots", "22.123.45.67", "22.123.45.67"},
  };
  expect_cases(kCases);
}

// The personal numbers of English-speaking teams are masked as secrets.
TEST(MaskSecrets, SocialSecurityAndNationalInsuranceNumbers) {
  static constexpr Case kCases[] = {
      {"ssn after its name", "SSN: 078-05-1120 (on file for payroll)",
       "SSN: [secret: Social Security number] (on file for payroll)"},
      {"ssn compact", "social security number 078051120", "social security number [secret: Social Security number]"},
      {"ssn after words", "SSN on file: 078 05 1120", "SSN on file: [secret: Social Security number]"},
      {"ssn area 666 stays", "SSN: 666-05-1120", "SSN: 666-05-1120"},
      {"ssn area 9 stays", "SSN: 912-05-1120", "SSN: 912-05-1120"},
      {"ssn group 00 stays", "SSN: 078-00-1120", "SSN: 078-00-1120"},
      {"ssn serial 0000 stays", "SSN: 078-05-0000", "SSN: 078-05-0000"},
      {"ssn shape without its name stays", "build 078-05-1120", "build 078-05-1120"},
      {"ni number after its name", "NI number QQ 12 34 56 C", "NI number [secret: National Insurance number]"},
      {"ni compact after its name", "National Insurance: qq123456c", "National Insurance: [secret: National Insurance number]"},
      {"ni spaced alone", "ref AB 12 34 56 C", "ref [secret: National Insurance number]"},
      {"ni spaced alone with a prefix never given stays", "ref QQ 12 34 56 C", "ref QQ 12 34 56 C"},
      {"ni compact alone stays", "ref AB123456C", "ref AB123456C"},
      {"ni suffix past D stays", "NI number QQ 12 34 56 E", "NI number QQ 12 34 56 E"},
  };
  expect_cases(kCases);
}

// An IBAN is as long as its country's, and the checksum decides within
// that length: a random string is never cut to a run that happens to pass.
TEST(MaskSecrets, AnIbanIsAsLongAsItsCountrys) {
  static constexpr Case kCases[] = {
      {"unknown country", "IBAN XV19T0O671H8E5FLCNBCP1CEA", "IBAN XV19T0O671H8E5FLCNBCP1CEA"},
      {"country without IBANs", "IBAN AR50 T51H Z9Y8 C3ZM CV18 FPMK SAR0 ONZH J99",
       "IBAN AR50 T51H Z9Y8 C3ZM CV18 FPMK SAR0 ONZH J99"},
      {"a German number a group short", "IBAN DE89 3704 0044 0532 0130", "IBAN DE89 3704 0044 0532 0130"},
      {"british", "IBAN GB82 WEST 1234 5698 7654 32", "IBAN [iban 1]"},
      {"norwegian, the shortest", "NO93 8601 1117 947", "[iban 1]"},
      {"glued to more letters stays", "GB82WEST12345698765432X", "GB82WEST12345698765432X"},
      {"inside a hexadecimal hash", "47B5244DA97F1DF954CED2D552477237CB23D037C0DE728E26C82738954EEA1F",
       "47B5244DA97F1DF954CED2D552477237CB23D037C0DE728E26C82738954EEA1F"},
  };
  expect_cases(kCases);
}

// Random strings after "IBAN", as an IBAN's shape (two letters, two digits,
// letters and digits in groups or not) and of any length: at most one in a
// hundred is masked, and a valid IBAN with one of its digits changed never
// is (with a letter of its country changed, its digits are still a Polish
// account's).
TEST(MaskSecrets, InvalidIbansAreRarelyMasked) {
  std::uint64_t state = 97;
  const auto next = [&](std::uint64_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state >> 33) % n;
  };
  constexpr std::string_view kCountries[] = {"PL", "DE", "GB", "FR", "IT", "ES", "NL", "BE", "CH", "AT", "XV", "AR", "US"};
  constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::size_t masked_count = 0;
  constexpr std::size_t kTries = 2000;
  for (std::size_t i = 0; i < kTries; ++i) {
    std::string iban(kCountries[next(std::size(kCountries))]);
    iban += static_cast<char>('0' + next(10));
    iban += static_cast<char>('0' + next(10));
    const std::size_t length = 11 + next(20);
    const bool digits = next(2) == 0;
    for (std::size_t k = 0; k < length; ++k) iban += digits ? static_cast<char>('0' + next(10)) : kAlnum[next(36)];
    std::string written = "IBAN ";
    for (std::size_t k = 0; k < iban.size(); ++k) {
      if (k > 0 && k % 4 == 0 && next(2) == 0) written += ' ';
      written += iban[k];
    }
    if (masked(written).find("[iban") != std::string::npos) ++masked_count;
  }
  EXPECT_LE(masked_count * 100, kTries) << masked_count << " of " << kTries;

  const std::string valid = "PL61109010140000071219812874";
  for (std::size_t at = 2; at < valid.size(); ++at) {
    std::string typo = valid;
    typo[at] = typo[at] == '7' ? '8' : '7';
    EXPECT_EQ(masked("IBAN " + typo), "IBAN " + typo);
  }
}

// One number in every layout it is written in keeps one placeholder.
TEST(MaskSecrets, ANumberWrittenTwoWaysIsOnePlaceholder) {
  EXPECT_EQ(masked("22 171 05 67, (22) 171 05 67, +48 22 171 05 67"), "[phone 1], [phone 1], [phone 1]");
  EXPECT_EQ(masked("NIP 514-401-24-45, NIP: 514 401 24 45, NIP 5144012445"), "NIP [nip 1], NIP: [nip 1], NIP [nip 1]");
  EXPECT_EQ(masked("tel. 600700800 lub Telefon do klienta: 600 700 800"), "tel. [phone 1] lub Telefon do klienta: [phone 1]");
}

// One near miss (or a masked form the tables above lack) per row: a wrong
// prefix, one character short, no word boundary, a value that is not there.
TEST(MaskSecrets, RowNearMisses) {
  static constexpr Case kCases[] = {
      {"1 anthropic too short", "sk-ant-api03-short", "sk-ant-api03-short"},
      {"1 anthropic needs no digit", "key sk-ant-api03-abcdefghijklmnopqrstuvwx", "key [secret: Anthropic key]"},
      {"2 openai inside a word", "ask-abcdEFGH1234ijklMNOP5678", "ask-abcdEFGH1234ijklMNOP5678"},
      {"4 gitlab too short", "glpat-abc123", "glpat-abc123"},
      {"5 slack too short", "xoxb-123456789", "xoxb-123456789"},
      {"5 slack unknown type", "xoxz-1234567890", "xoxz-1234567890"},
      {"5 slack user token", "xoxp-1234567890", "[secret: Slack token]"},
      {"6 aws one short", "AKIAIOSFODNN7EXAMPL", "AKIAIOSFODNN7EXAMPL"},
      {"6 aws lower case", "akiaiosfodnn7example", "akiaiosfodnn7example"},
      {"7 google one short", "AIzaSyA1234567890abcdefghijklmnopqrstu", "AIzaSyA1234567890abcdefghijklmnopqrstu"},
      {"8 npm one short", "npm_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi", "npm_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi"},
      {"9 stripe test key, the shared rules' key", "sk_test_abcdEFGH1234ijklMNOP5678", "[secret: stripe-access-token]"},
      {"9 stripe restricted", "rk_live_abcdEFGH1234ijklMNOP5678", "[secret: Stripe key]"},
      {"10 jwt header too short", "eyJabcd.eyJabcde.x", "eyJabcd.eyJabcde.x"},
      {"11 bearer without a token", "Authorization: Bearer", "Authorization: Bearer"},
      {"11 token scheme", "Authorization: Token abc123", "Authorization: Token [secret: bearer token]"},
      {"12 basic without credentials", "Authorization: Basic", "Authorization: Basic"},
      {"14 39 hex digits", "api key 0123456789abcdef0123456789abcdef0123456",
       "api key 0123456789abcdef0123456789abcdef0123456"},
      {"14 41 hex digits", "api key 0123456789abcdef0123456789abcdef012345678",
       "api key 0123456789abcdef0123456789abcdef012345678"},
      {"15 same user and password", "curl -u a:a x", "curl -u a:a x"},
      {"15 nothing after the colon", "curl -u user: x", "curl -u user: x"},
      {"16 short flag", "mysql -p hunter2", "mysql -p hunter2"},
      {"17 account continues", "61 1090 1014 0000 0712 1981 28745", "61 1090 1014 0000 0712 1981 28745"},
      {"18 lower-case country", "de89 3704 0044 0532 0130 00", "de89 3704 0044 0532 0130 00"},
      {"22 after a letter", "a+48600700800", "a+48600700800"},
      {"25 after a letter", "x(22) 123 45 67", "x(22) 123 45 67"},
      {"26 eight digits", "tel. 60070080", "tel. 60070080"},
      {"26 inside a word", "hotel 600700800", "hotel 600700800"},
      {"21 inside a word", "nipy 5260001298", "nipy 5260001298"},
  };
  expect_cases(kCases);
}

// Markers, data URIs and matches interleaved: each match meets the right
// neighbour however many there are.
TEST(MaskSecrets, ManyMarkersAndDataUris) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 30; ++i) {
    text += "[secret] tel. 600700800 data:a;base64,QQ== token=abc [phone 4] x://[card]:y@h\n";
    expected += "[secret] tel. [phone 1] data:a;base64,QQ== token=[secret] [phone] x://[card][credentials]@h\n";
  }
  text += "password: data:text/plain;base64,aGk= [pesel 2]x";
  expected += "password: data:text/plain;base64,aGk= [pesel]x";
  EXPECT_EQ(masked(text), expected);
}

TEST(MaskSecrets, UrlsHoldingSeveralSchemes) {
  static constexpr Case kCases[] = {
      // The second scheme lies inside the first URL and shares its end.
      {"scheme in the path", "x://a/y://u:p@h z", "x://a/y://[credentials]@h z"},
      {"scheme in the credentials", "see http://a://u:p@h and https://x:y@z",
       "see http://[credentials]@h and https://[credentials]@z"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, SeveralPrivateKeys) {
  static constexpr Case kCases[] = {
      {"two blocks", "-----BEGIN EC PRIVATE KEY-----\nAA\n-----END EC PRIVATE KEY-----\nmid\n"
                     "-----BEGIN PRIVATE KEY-----\nBB\n-----END PRIVATE KEY-----\nend",
       "[secret: private key]\nmid\n[secret: private key]\nend"},
      {"second opening inside the first block",
       "-----BEGIN PRIVATE KEY-----\nAA\n-----BEGIN PRIVATE KEY-----\nBB\n-----END PRIVATE KEY-----\nend",
       "[secret: private key]\nend"},
      {"closed block then an open one",
       "-----BEGIN PRIVATE KEY-----\nAA\n-----END PRIVATE KEY-----\nmid\n-----BEGIN PRIVATE KEY-----\nBB==\n; end",
       "[secret: private key]\nmid\n[secret: private key]; end"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, RandomRunsBetweenUrlsOnOneLine) {
  EXPECT_EQ(masked("token xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa https://x.pl/aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY "
                   "aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY http://y.pl/?q=xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa end"),
            "token [secret] https://x.pl/aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY [secret] "
            "http://y.pl/?q=xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa end");
}

// No rule matches across a line feed, so a text masked whole reads the same
// as its lines masked one by one with the same table, wherever the long text
// is cut for scanning.
TEST(MaskSecrets, WholeTextMasksLikeItsLines) {
  static constexpr std::string_view kLines[] = {
      "password: hunter2 and token=abc123xyz",
      "tel. 600700800, PESEL 44051401359, NIP 526-000-12-98",
      "curl -u admin:s3cret https://deploy:pw@git.example.com/x",
      "Authorization: Bearer abc.def-123",
      "| hasło | Zaq12wsx! |",
      "api token xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
      "konto 61 1090 1014 0000 0712 1981 2874, karta 4111 1111 1111 1111",
      "Zwykła linia opisu bez niczego do ukrycia, tylko tekst.",
      "[phone 2] ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij",
  };
  std::string text;
  std::string expected;
  PlaceholderTable line_table;
  for (int i = 0; i < 400; ++i) {
    // Lines of varying length move the places where the text is cut.
    const std::string line = fmt::format("{}{}", std::string(static_cast<std::size_t>(i % 7), 'x'), kLines[i % 9]);
    text += line + "\n";
    expected += mask_secrets_in(line, line_table, false, false) + "\n";
  }
  PlaceholderTable table;
  EXPECT_EQ(mask_secrets_in(text, table, false, false), expected);
}

TEST(MaskSecrets, ReplacementsAreOrderedAndDisjoint) {
  PlaceholderTable table;
  const std::string text = "token=abc123 tel. 600700800 https://u:p@h";
  const auto out = mask_secrets(text, table, false, false, false);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (Replacement{"[secret]", 6, 12}));
  EXPECT_EQ(out[1], (Replacement{"[phone 1]", 18, 27}));
  EXPECT_EQ(out[2], (Replacement{"[credentials]", 36, 39}));
}

std::string read_fixture(std::string_view name) { return testing_support::fixture("secrets/" + std::string(name)); }

TEST(MaskSecrets, TicketFixture) {
  const std::string text = read_fixture("ticket.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(masked(text), read_fixture("ticket.masked.txt"));
}

// A text long enough to be scanned in many parts: what is masked must not
// depend on where a part ends, and a private key may span parts.
TEST(MaskSecrets, LongTextMasksInEveryPart) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    const std::string filler = fmt::format("Linia {} zgłoszenia, opis bez danych wrażliwych.\n", i);
    text += filler;
    expected += filler;
    if (i % 40 == 7) {
      text += "--password x tel. 600700800 token xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa\n";
      expected += "--password [password] tel. [phone 1] token [secret]\n";
    }
    if (i == 150) {
      text += "-----BEGIN OPENSSH PRIVATE KEY-----\n";
      for (int k = 0; k < 80; ++k) text += "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n";
      text += "-----END OPENSSH PRIVATE KEY-----\n";
      expected += "[secret: private key]\n";
    }
  }
  text += "aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY";
  expected += "[secret]";
  PlaceholderTable table;
  EXPECT_EQ(mask_secrets_in(text, table, false, true), expected);
}

TEST(MaskPersonalNumbers, OnlyPhonesAndNips) {
  PlaceholderTable table;
  EXPECT_EQ(mask_personal_numbers("tel 600700800, NIP 526-000-12-98, 5260001299, password: x, 44051401359", table),
            "tel [phone 1], NIP [nip 1], 5260001299, password: x, 44051401359");
  EXPECT_EQ(mask_personal_numbers("again 600700800 and 5260001298", table), "again [phone 1] and [nip 1]");
  EXPECT_EQ(mask_personal_numbers("nothing here", table), "nothing here");
}

TEST(PlaceholderTable, NumbersPerKindAndKey) {
  PlaceholderTable table;
  EXPECT_EQ(placeholder_for(table, MarkerKind::Phone, "600 700 800"), "[phone 1]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Pesel, "44051401359"), "[pesel 1]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Phone, "+48 600-700-800"), "[phone 1]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Phone, "0048 600 700 800"), "[phone 1]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Phone, "+49 600 700 800"), "[phone 2]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Phone, "+1 415 555 2671"), "[phone 3]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Iban, kAccount), "[iban 1]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Iban, "PL61109010140000071219812874"), "[iban 1]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Iban, "DE89 3704 0044 0532 0130 00"), "[iban 2]");
  EXPECT_EQ(placeholder_for(table, MarkerKind::Iban, "de89 3704 0044 0532 0130 00"), "[iban 3]");
  const auto entries = table.entries();
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0].key, "600700800");
  EXPECT_EQ(entries[0].value, "600 700 800");
  EXPECT_EQ(entries[2].key, "49600700800");
}

TEST(PlaceholderTable, ManyDistinctValuesKeepTheirNumbers) {
  PlaceholderTable table;
  // Met again in another form, in the opposite order, each keeps its number.
  for (int i = 0; i < 500; ++i)
    ASSERT_EQ(placeholder_for(table, MarkerKind::Phone, fmt::format("600 700 {:03}", i)),
              fmt::format("[phone {}]", i + 1));
  for (int i = 499; i >= 0; --i)
    ASSERT_EQ(placeholder_for(table, MarkerKind::Phone, fmt::format("+48600700{:03}", i)),
              fmt::format("[phone {}]", i + 1));
  EXPECT_EQ(placeholder_for(table, MarkerKind::Nip, "600700000"), "[nip 1]");
  EXPECT_EQ(table.entries().size(), 501u);
}

TEST(PlaceholderTable, SameNumberAcrossTextsOfOneTable) {
  PlaceholderTable table;
  EXPECT_EQ(mask_secrets_in("tel. 600700800", table, false, false), "tel. [phone 1]");
  EXPECT_EQ(mask_secrets_in("+48 601 701 801 i +48 600 700 800", table, false, false), "[phone 2] i [phone 1]");
  EXPECT_EQ(mask_secrets_in(kAccountCompact, table, false, false), "[iban 1]");
}

TEST(PlaceholderTable, ConcurrentHoldersShareNumbers) {
  PlaceholderTable table;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) (void)placeholder_for(table, MarkerKind::Phone, std::to_string(100000000 + i));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(table.entries().size(), 200u);
}

TEST(RestoreMarkers, SealsKnownPlaceholders) {
  PlaceholderTable table;
  (void)placeholder_for(table, MarkerKind::Phone, "600 700 800");
  (void)placeholder_for(table, MarkerKind::Phone, "+48 601 701 801");
  (void)placeholder_for(table, MarkerKind::Nip, "526-000-12-98");
  EXPECT_EQ(restore_markers(table, "no markers"), "no markers");
  EXPECT_EQ(restore_markers(table, "call [phone 2] now"), "call \x1fphone\x1f+48 601 701 801\x1f now");
  EXPECT_EQ(restore_markers(table, "[phone 0] [phone 3] [nip 2] [phone 99999999999999999999] [secret]"),
            "[phone 0] [phone 3] [nip 2] [phone 99999999999999999999] [secret]");
  EXPECT_EQ(restore_markers(table, "[nip 1][phone 1]"), "\x1fnip\x1f" "526-000-12-98\x1f\x1fphone\x1f" "600 700 800\x1f");
  // The sealed form reads back with its own pattern.
  const std::string sealed = restore_markers(table, "[phone 1]");
  const auto m = secret_patterns().sealed_value.find(sealed);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(sealed.substr(m->group(2)->start, m->group(2)->size()), "600 700 800");
}

TEST(RestoreMarkers, InTextAllOrNothing) {
  PlaceholderTable table;
  (void)placeholder_for(table, MarkerKind::Phone, "600 700 800");
  (void)placeholder_for(table, MarkerKind::Card, "4111 1111 1111 1111");
  EXPECT_EQ(restore_markers_in_text(table, "Zadzwoń [phone 1], karta [card 1]."),
            "Zadzwoń 600 700 800, karta 4111 1111 1111 1111.");
  struct Bad {
    std::string_view text;
    std::string_view error;
  };
  static constexpr Bad kBad[] = {
      {"[phone 1] and [phone 2]", "[phone 2] is not known to Velloran."},
      {"[pesel 1]", "[pesel 1] is not known to Velloran."},
      {"[phone 0]", "[phone 0] is not known to Velloran."},
      {"[phone 18446744073709551616]", "[phone 18446744073709551616] is not known to Velloran."},
  };
  for (const Bad& b : kBad) {
    const auto r = restore_markers_in_text(table, b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error(), b.error);
  }
  EXPECT_EQ(restore_markers_in_text(table, "[phone] [secret]"), "[phone] [secret]");
}

TEST(Markers, StripNumbers) {
  EXPECT_EQ(strip_placeholder_numbers("[phone 12], [iban 1] [secret] [phone] [secret: private key] [nip x]"),
            "[phone], [iban] [secret] [phone] [secret: private key] [nip x]");
}

TEST(Markers, IsMarkerKind) {
  struct KindCase {
    std::string_view text;
    bool expected;
  };
  static constexpr KindCase kCases[] = {
      {"[", true},          {"[pho", true},       {"[phone", true},    {"[phone ", true},
      {"[phone 12", true},  {"[card 3", true},    {"[phone 12]", false}, {"[secret", false},
      {"[phonex", false},   {"[phone 1a", false}, {"phone", false},    {"", false},
      {"[phone  1", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_marker_kind(c.text), c.expected) << c.text;
}

TEST(IbanRemainder, Folds) {
  EXPECT_EQ(iban_remainder("12"), 12u);
  EXPECT_EQ(iban_remainder("PL"), 96u);
  const std::string_view d = kAccountCompact;
  EXPECT_EQ(iban_remainder({d.substr(2), "PL", d.substr(0, 2)}, 0), 1u);
  EXPECT_NE(iban_remainder({"109010140000071219812875", "PL", "61"}, 0), 1u);
  EXPECT_EQ(iban_remainder({"", "12"}, 0), 12u);
}

TEST(RuleTable, TwentyFourRowsThatCompile) {
  const auto rules = rule_table();
  ASSERT_EQ(rules.size(), 24u);
  EXPECT_EQ(rules[0].label, "[secret: Anthropic key]");
  EXPECT_EQ(rules[16].kind, MarkerKind::Iban);
  EXPECT_EQ(rules[21].kind, MarkerKind::Phone);
  EXPECT_EQ(compile_rule_patterns(rules).size(), 24u);
  EXPECT_EQ(secret_patterns().combined.size(), 34u);
}


// A credential's word, a few words or an arrow, then a value that only a
// password is written like; a tool's option that names a password; the
// configuration formats by their syntax. And what only looks like one.
TEST(MaskSecrets, CredentialsAsPeopleAndToolsWriteThem) {
  static constexpr Case kCases[] = {
      {"words then the value", "hasło tymczasowe Tq8mWz3Rv! do jutra", "hasło tymczasowe [password] do jutra"},
      {"changed to", "password changed to Tq8mWz3Rv", "password changed to [password]"},
      {"zmienione na", "hasło do VPN zmienione na Tq8mWz3Rv", "hasło do VPN zmienione na [password]"},
      {"arrow", "password -> Tq8mWz3Rv", "password -> [password]"},
      {"source and destination store", "keytool -importkeystore -srcstorepass Ks8dPq2Lm -deststorepass Dw4nXc7Vb",
       "keytool -importkeystore -srcstorepass [password] -deststorepass [password]"},
      {"any tool's pass option", "migrate --source-pass Ks8dPq2Lm --dest-pwd=Dw4nXc7Vb",
       "migrate --source-pass [password] --dest-pwd=[password]"},
      {"psexec", "psexec \\\\srv01 -u admin -p Ps9tRw4Qx cmd", "psexec \\\\srv01 -u admin -p [password] cmd"},
      {"piped into stdin", "echo Dk3mVb8Wq | docker login -u ci --password-stdin registry.example.com",
       "echo [password] | docker login -u ci --password-stdin registry.example.com"},
      {"npm token", "npm config set //registry.npmjs.org/:_authToken Np4kTz9Wq2Lm",
       "npm config set //registry.npmjs.org/:_authToken [secret]"},
      {"vault login", "vault login s.Hx8kLm2Pq9WzTr4v", "vault login [secret]"},
      {"cookie of a copied request", "  -H 'cookie: sessionid=Sx8kLm2Pq9Wz; csrftoken=Ct5vBn8Mq' \\",
       "  -H 'cookie: [secret]' \\"},
      {"pgpass with wildcards", "*:*:*:replicator:Rp7wQz2Xk", "*:*:*:replicator:[password]"},
      {"docker config", "  .dockerconfigjson: eyJhdXRocyI6eyJyZWdpc3RyeS5leGFtcGxlLmNvbSI6e319fQ==",
       "  .dockerconfigjson: [secret: kubernetes-secret-yaml]"},
      {"maven passphrase", "<passphrase>Gp4kWz8Qm</passphrase>", "<passphrase>[password]</passphrase>"},
      {"ci gpg passphrase", "  MAVEN_GPG_PASSPHRASE: Gp4kWz8Qm", "  MAVEN_GPG_PASSPHRASE: [password]"},
      {"key under a name ending in KEY", "APP_SIGNING_KEY=q8Zt3Kw9Lm2Xv7Rb5Nc1",
       "APP_SIGNING_KEY=[secret]"},
      {"the same after prose", "Nowy klucz APP_SIGNING_KEY=q8Zt3Kw9Lm2Xv7Rb5Nc1 od dziś",
       "Nowy klucz APP_SIGNING_KEY=[secret] od dziś"},
      {"the same in a table's cell", "| prod | APP_SIGNING_KEY=q8Zt3Kw9Lm2Xv7Rb5Nc1 |",
       "| prod | APP_SIGNING_KEY=[secret] |"},
      {"yaml phrase", "db:\n  password: correct horse battery staple\n  port: 5432",
       "db:\n  password: [password]\n  port: 5432"},
      {"ini phrase", "[db]\npassword = correct horse battery staple", "[db]\npassword = [password]"},
      // Kept.
      {"a prompt left empty, then a log line", "Password: E0414 13:47:19.485683  1234 main.cc:12] failed",
       "Password: E0414 13:47:19.485683  1234 main.cc:12] failed"},
      {"dated log line", "Password: 2026-04-14 13:47:19 ERROR login failed",
       "Password: 2026-04-14 13:47:19 ERROR login failed"},
      {"words after the word", "hasło do serwera db-01 wygasło", "hasło do serwera db-01 wygasło"},
      {"a host after the word", "password for admin2 expired", "password for admin2 expired"},
      {"an option that reads a file", "tool --password-file /etc/app/pw --mode fast",
       "tool --password-file /etc/app/pw --mode fast"},
      {"an option's word", "ftp --passive mode on", "ftp --passive mode on"},
      {"stdin from a file", "docker login -u ci --password-stdin < pw.txt",
       "docker login -u ci --password-stdin < pw.txt"},
      {"a variable piped", "echo $CI_TOKEN | docker login --password-stdin", "echo $CI_TOKEN | docker login --password-stdin"},
      {"a key's name in lower case", "cache_key=user_profile_settings_v2", "cache_key=user_profile_settings_v2"},
      {"a word after a KEY name within prose", "Ustaw CACHE_KEY=user_profile_settings w pliku",
       "Ustaw CACHE_KEY=user_profile_settings w pliku"},
      {"a key within a sentence keeps what follows its value", "Use password: Tq8mWz3Rv to log in",
       "Use password: [password] to log in"},
  };
  expect_cases(kCases);
}

// What only stands where a credential would: a variable, a value written
// over, an identifier's name, a stand-in word, a command's output, a value a
// tool encrypted or one already redacted. Beside each, the credential of
// the same form, masked.
TEST(MaskSecrets, StandInsWhereACredentialWouldBe) {
  static constexpr Case kCases[] = {
      {"a variable in a key attribute's value", R"(<add key="ClearTextPassword" value="%NUGET_PASSWORD%" />)",
       R"(<add key="ClearTextPassword" value="%NUGET_PASSWORD%" />)"},
      {"a value written over", R"(<add key="ClearTextPassword" value="XXXXXXXXXXX" />)",
       R"(<add key="ClearTextPassword" value="XXXXXXXXXXX" />)"},
      {"the password of that form", R"(<add key="ClearTextPassword" value="Hq7pLm2xRt" />)",
       R"(<add key="ClearTextPassword" value="[secret: nuget-config-password]" />)"},
      {"an identifier's element", "<UserSecretsId>79a3edd0-2092-40a2-a04d-dcb46d5ca9ed</UserSecretsId>",
       "<UserSecretsId>79a3edd0-2092-40a2-a04d-dcb46d5ca9ed</UserSecretsId>"},
      {"a secret's element", "<ClientSecret>79a3edd0-2092-40a2-a04d-dcb46d5ca9ed</ClientSecret>",
       "<ClientSecret>[secret]</ClientSecret>"},
      {"a stand-in word", "      secretKey: foo", "      secretKey: foo"},
      {"a command's output", "-e SUMO_ACCESS_KEY=`etcdctl get /sumologic_secret`",
       "-e SUMO_ACCESS_KEY=`etcdctl get /sumologic_secret`"},
      {"a password in inline code", "password=`Xk29pqRt7`", "password=`[password]`"},
      {"a value sops encrypted",
       "  db-password: ENC[AES256_GCM,data:O+5l4g==,iv:c/dS4BCBMbnKsXYuzBuCuVQt8RV9bOv5HgdpL+iwmns=,tag:KkQfh6OymvCt4uC13p318g==,type:str]",
       "  db-password: ENC[AES256_GCM,data:O+5l4g==,iv:c/dS4BCBMbnKsXYuzBuCuVQt8RV9bOv5HgdpL+iwmns=,tag:KkQfh6OymvCt4uC13p318g==,type:str]"},
      {"a random run beside it, outside", "password: ENC[AES256_GCM,data:O+5l4g==] token c/dS4BCBMbnKsXYuzBuCuVQt8RV9bOv5",
       "password: ENC[AES256_GCM,data:O+5l4g==] token [secret]"},
      {"a value already redacted", "fn::secret: ops_eyJzaWduSW5B..[Redacted]", "fn::secret: ops_eyJzaWduSW5B..[Redacted]"},
  };
  expect_cases(kCases);
}

TEST(MaskSecrets, AListOfLoginsAndPasswordsUnderOneKey) {
  static constexpr Case kCases[] = {
      {"slashes, indented", "Konta testowe:\n  admin / Xk29!pq\n  jan.kowalski / Lato2024#",
       "Konta testowe:\n  admin / [password]\n  jan.kowalski / [password]"},
      {"colons, list marks", "logins:\n- ci:Bq7tLm2x\n- deploy:Wd4nRt8z\n",
       "logins:\n- ci:[password]\n- deploy:[password]\n"},
      {"a blank line after the key, as Markdown writes a list", "logins:\n\n- ci:Bq7tLm2x\n- deploy:Wd4nRt8z",
       "logins:\n\n- ci:[password]\n- deploy:[password]"},
      {"numbered, arrows, digits", "Dane logowania:\n1. admin -> Xk29!pq\n2. root => 48213377",
       "Dane logowania:\n1. admin -> [password]\n2. root => [password]"},
      {"dashes: the login is no password of the key's line", "Users and passwords:\nadmin - Xk29!pq\nbob - Lato2024#",
       "Users and passwords:\nadmin - [password]\nbob - [password]"},
      {"tabs, CRLF", "Accounts:\r\nadmin\tXk29!pq\r\nbob\tLato2024#\r\n",
       "Accounts:\r\nadmin\t[password]\r\nbob\t[password]\r\n"},
      {"on the key's line, as an excerpt folds the lines", "Konta testowe: admin / Xk29!pq jan.kowalski / Lato2024# ok",
       "Konta testowe: admin / [password] jan.kowalski / [password] ok"},
      {"login:password on the key's line", "logins: ci:Bq7tLm2x, deploy:Wd4nRt8z", "logins: ci:[password], deploy:[password]"},
      {"the list ends at a line of another shape", "Konta:\n  admin / Xk29!pq\nUwagi niżej.\n  backup / Zx81!qq",
       "Konta:\n  admin / [password]\nUwagi niżej.\n  backup / Zx81!qq"},
      // Kept.
      {"names and words after a login", "Accounts:\n  Sales: EMEA-north\n  IT: helpdesk\n  Q1: 2024",
       "Accounts:\n  Sales: EMEA-north\n  IT: helpdesk\n  Q1: 2024"},
      {"a variable", "Konta:\n  admin / ${ADMIN_PASSWORD}", "Konta:\n  admin / ${ADMIN_PASSWORD}"},
      {"a key that names no accounts", "Serwery:\n  web01 / Xk29!pq", "Serwery:\n  web01 / Xk29!pq"},
      {"roles, not passwords, on the key's line", "Role kont: admin / moderator / gość",
       "Role kont: admin / moderator / gość"},
      {"a password on the next line with a comment after it", "Hasło:\n  Zaq12wsx - zmienione wczoraj",
       "Hasło:\n  [password] - zmienione wczoraj"},
  };
  expect_cases(kCases);
}

}  // namespace
}  // namespace secrets

namespace secrets {
namespace {

// Each class of credential that teams paste, in its forms, and what only
// looks like one: the whole text as every view must show it.
TEST(MaskSecrets, CredentialClassesInTheFormsTeamsPasteThem) {
  for (const auto forms : testing_support::kCredentialClasses)
    for (const testing_support::CredentialForm& form : forms) {
      const std::string out = masked(form.text);
      EXPECT_EQ(out, form.masked) << form.name;
      if (!form.hidden.empty()) {
        EXPECT_EQ(out.find(form.hidden), std::string::npos) << form.name;
      }
    }
}

}  // namespace
}  // namespace secrets

namespace secrets {
namespace {

// Markdown's own syntax is never a value of the looser forms: a link's
// target, a fence's info string. The key-value rule masks a value after a
// credential's key even where a manual writes an example.
TEST(MaskSecrets, MarkdownSyntaxIsNoValue) {
  static constexpr Case kCases[] = {
      {"a link's target after a password's word", "- [Password Grant](#password-grant)",
       "- [Password Grant](#password-grant)"},
      {"in a quote, after words", "> consult the [password grant documentation](#customizing-the-user-provider).",
       "> consult the [password grant documentation](#customizing-the-user-provider)."},
      {"a fence after a key that ends its line", "a maintenance mode bypass token:\n\n```shell\nphp artisan down\n```",
       "a maintenance mode bypass token:\n\n```shell\nphp artisan down\n```"},
      {"a fence with a tilde", "Hasło:\n~~~ini\n[db]\n~~~", "Hasło:\n~~~ini\n[db]\n~~~"},
      // Masked.
      {"the value in the fence", "password:\n```\nZaq12wsx\n```", "password:\n```\n[password]\n```"},
      {"a documented example", "      MYSQL_ROOT_PASSWORD: example", "      MYSQL_ROOT_PASSWORD: [password]"},
      {"a key's value before a link", "hasło: Zaq12wsx, zob. [instrukcja](#hasla)",
       "hasło: [password], zob. [instrukcja](#hasla)"},
      {"inline code that starts a line", "```hasło tymczasowe Tq8mWz3Rv do jutra```",
       "```hasło tymczasowe [password] do jutra```"},
      {"a token in a link's target", "[hook](https://discord.com/api/webhooks/1122334455/Xk29pqRt7Lm2Wz8Qm4Vb)",
       "[hook](https://discord.com/api/webhooks/[secret])"},
  };
  expect_cases(kCases);
}

}  // namespace
}  // namespace secrets
