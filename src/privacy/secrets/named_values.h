// Values named by a key word outside the key-value form: a PIN's or a
// code's 4 to 8 digits after its word, with or without a colon ("[secret]"
// even at eight digits or fewer, unlike a token's), the value of an XML element or of a key attribute whose name
// holds a credential's key word (as XML in sources and notes, escaped in
// ticket HTML; on the tag's line or alone on the line between the tags,
// or alone on the line after the opening tag where the closing tag is cut
// off, if no plain word; labelled and left in clear as the key-value rule
// does), and the account key of an Azure storage connection string.
// Matches have the key-value rule's order (27), so they lose a tie to it.
// Internal to the secrets module; pure and thread-safe.
//
//   "PIN: 1234"                                   // "PIN: [secret]"
//   "kod 4821 do drzwi"                           // "kod [secret] do drzwi"
//   "PIN do karty 1234"                           // "PIN do karty [secret]"
//   "kod do zadania 4711 jest w repo"             // unchanged: the task's number
//   "<password>Zaq12wsx</password>"               // "<password>[password]</password>"
//   "<apiToken>\n  abc123\n</apiToken>"           // the value on a line of its own: "[secret]"
//   "<password>\n  Zaq12wsx"                      // the closing tag cut off: "[password]"
//   "<add key=\"ApiToken\" value=\"abc123\"/>"    // value="[secret]"
//   "AccountKey=Zm9vYmFyYmF6cXV4MTIz=="           // "AccountKey=[secret]"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/scan.h"

namespace secrets {

// A PIN of 4 to 8 digits after its word ("PIN", "PUK", "kod", "passcode",
// "door code"), right after it, after a copula ("PIN to 1234", "PIN is
// 1234"), after a few words that a colon ends ("kod PIN do karty: 1234"),
// or after the words for what it opens, a preposition and a word or two
// ("PIN do karty służbowej 1234", "PIN for the gate 1234"; group w). The
// digits are a whole number, not the start of a date or a version's
// ("2024-03-01"); after the words, not the number of a thing the last word
// names or a phrase it opens ("kod do zadania 4711", "kod do importu z
// 2019"), nor a count or a year the next word makes of them ("2019 roku").
inline constexpr std::string_view kPin =
    R"((?i)\b(?:(?:(?:kod|code)[ \t]+)?(?:pin|puk)(?:[ \t]+(?:code|kod|number|numer))?|passcode|kod|(?:access|door|gate|alarm|security|unlock|entry)[ \t]+code)\b)"
    R"((?:(?:[ \t]+\pL+\.?){1,3}(?:<[^<>\n]{0,40}>|`|\*+|[ \t])*:|[ \t]+(?:do|od|for|of|to)(?P<w>(?:[ \t]+[^\s0-9:=<>.,;!?"'*`|()]+){1,2})[ \t]+|(?:<[^<>\n]{0,40}>|`|\*+|[ \t])*[:=]?(?:[ \t]+(?:to|is|jest|-|–|—)(?:[ \t]|$))?))"
    R"((?:<[^<>\n]{0,40}>|`|\*+|[ \t])*(?P<v>[0-9]{4,8})\b)";

// The words the PIN's pattern begins with, for the combined scan.
inline constexpr std::string_view kPinWords =
    R"((?i)\b(?:pin|puk|passcode|kod|(?:access|door|gate|alarm|security|unlock|entry)[ \t]+code)\b)";

// The account key of an Azure storage connection string.
inline constexpr std::string_view kAzureKey = R"((?i)\baccountkey[ \t]*=[ \t]*(?P<v>[A-Za-z0-9+/]{16,}={0,2}))";

// An XML element or a key attribute whose name holds a credential's key
// word, and its value: the element's text or the value attribute. Written
// as XML in sources and notes, escaped ("&lt;password&gt;") in ticket HTML.
// Group e, a or b is the name; q the quoted value, c a CDATA section's
// text, t the element's text.
[[nodiscard]] std::string xml_value_pattern();
// What every match of that pattern begins with, for the combined scan: an
// element's opening up to its key word, or a key attribute up to its quote.
inline constexpr std::string_view kXmlValueWords =
    R"((?i)(?:<|&lt;)[A-Za-z0-9_.:\-]*(?:pass|pwd|has[lł]o|secret|token|api|access|private|encryption|accountkey)|\b(?:key|name)[ \t]*=[ \t]*["'])";

// The PIN, XML and Azure matches of one chunk.
void run_named_values(std::string_view text, const SecretPatterns& patterns, const Chunk& chunk,
                      std::vector<SecretMatch>& out);

}  // namespace secrets
