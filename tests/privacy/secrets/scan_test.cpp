/*
 * Checks that the combined scan's flags agree with the separate patterns it stands in for. For
 * each sample text, any listed pattern that finds a match must have its slot set in the vector
 * `combined.matches` returns. Each text must also be matched by at least one of those patterns, so
 * a sample that tests nothing fails.
 */
#include "privacy/secrets/scan.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "privacy/secrets.h"

namespace secrets {
namespace {

// The combined scan looks for some patterns only by their words: a chunk
// where such a pattern matches and the scan says it does not would leave a
// credential in clear.
TEST(CombinedScan, FlagsEveryTextWhereAPatternScannedByItsWordsMatches) {
  const SecretPatterns& p = secret_patterns();
  constexpr std::size_t kSocialSecurityRow = 22;
  // Each pair links a slot of the combined result to the pattern whose match it must report. Two
  // patterns share `kSetKeyValue`, so a match by either one requires that slot. The row pattern
  // uses its row index as its slot.
  const std::vector<std::pair<std::size_t, const rx::Regex*>> slots = {
      {kSetKeyValue, &p.key_value_text},
      {kSetKeyValue, &p.key_value_link.get()},
      {kSetPin, &p.pin.get()},
      {kSetXml, &p.xml_value.get()},
      {kSocialSecurityRow, &p.rows[kSocialSecurityRow]},
  };
  // The samples cover passwords, keys, signatures in query strings, PINs, XML values and social
  // security numbers, written with Polish words, a long s, HTML entities and a tab.
  constexpr std::string_view kTexts[] = {
      "Password: Zaq12wsx!",
      "db_passwd=Zaq12wsx",
      "PWD: Zaq12wsx",
      "HASŁO: Zaq12wsx",
      "haslo=Zaq12wsx",
      "smtp.pass: Zaq12wsx",
      "pw: Zaq12wsx",
      "Hasło do serwera pocztowego: Zaq12wsx",
      "<td>Password</td>\n  <td>Zaq12wsx</td>",
      "SECRET=abc123",
      "ſecret: abc123",
      "Sekret: abc123",
      "token = abc123",
      "api key: abc123",
      "API-KEY=abc123",
      "apikey: abc123",
      "access_key=abc123",
      "private-key: abc123",
      "encryption_key: abc123",
      "client_secret=abc123",
      "https://x.s3.amazonaws.com/f?X-Amz-Signature=abc123&X-Amz-Credential=def",
      "klucz api: abc123",
      "https://maps.example.com/?key=abc123",
      "/f?a=1&sig=abc123",
      "/f?a=1&amp;key=abc123",
      "PIN: 4821",
      "kod PIN do karty: 4821",
      "pin `4821`",
      "<password>Zaq12wsx</password>",
      "&lt;db.Pass&gt;Zaq12wsx&lt;/db.Pass&gt;",
      "<ApiKey><![CDATA[abc123]]></ApiKey>",
      R"(<add key="DbPassword" value="Zaq12wsx"/>)",
      "<entry name='encryption-key'>abc123</entry>",
      "SSN: 078-05-1120",
      "Social Security Number on file: 078-05-1120",
      "social\tsecurity no. 078051120",
  };
  for (std::string_view text : kTexts) {
    // One flag per slot, indexed by the slot numbers listed above.
    const std::vector<bool> present = p.combined.matches(text);
    bool any = false;
    for (const auto& [slot, re] : slots) {
      // Only a pattern that finds the text obliges its slot; a slot that is set without such a
      // pattern is not checked.
      if (!re->find(text)) continue;
      any = true;
      EXPECT_TRUE(present[slot]) << text << " (slot " << slot << ")";
    }
    EXPECT_TRUE(any) << text << " is matched by none of the patterns";
  }
}

}  // namespace
}  // namespace secrets
