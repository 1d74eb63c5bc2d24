/*
 * Decides whether a span that a rule matched is really a personal number, before it is masked.
 * Boundary checks (`digits_apart`, `groups_apart`, `boundary_ok`, `in_hex_word`) look only at the
 * characters around the span. The per-kind checks combine those boundary checks with a checksum or
 * a format rule. The Polish account and IBAN checks both run on `iban_remainder`, the MOD 97-10
 * routine at the end of the file. Every check takes the whole text and a byte span [start, end)
 * and keeps no state, so calls need no order or lock.
 */
#include "privacy/secrets/checksums.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

// Spaces, dashes and any other non-digits are dropped, so a grouped form checks the same as the
// compact one.
std::string digits_of(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

// Starting from the rightmost digit, every second digit is doubled, and a doubled value above 9
// loses 9. For example, "79927398713" sums to 70 and passes.
bool luhn_ok(std::string_view digits) {
  unsigned sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    unsigned d = static_cast<unsigned>(*it - '0');
    if (twice) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// False when a digit touches either end, so a span cut out of a longer run of digits is not taken
// for a whole number.
bool digits_apart(std::string_view text, std::size_t start, std::size_t end) {
  return (start == 0 || !is_ascii_digit(text[start - 1])) && (end >= text.size() || !is_ascii_digit(text[end]));
}

// Also rejects a span that has a separator and a further digit group on either side. For example,
// "5678 9012" inside "1234 5678 9012" fails because of the "4 " before it. When only one character
// follows the span, the right side passes.
bool groups_apart(std::string_view text, std::size_t start, std::size_t end) {
  if (!digits_apart(text, start, end)) return false;
  const auto separator = [](char c) { return c == '-' || c == ' '; };
  if (start >= 2 && separator(text[start - 1]) && is_ascii_digit(text[start - 2])) return false;
  return end + 1 >= text.size() || !separator(text[end]) || !is_ascii_digit(text[end + 1]);
}

// True when the letters and digits right against one side are all hexadecimal and include a
// decimal digit, as in a hash around the number. For example, "a1" just before the span gives
// true, while "ab" gives false (no digit) and "g1" gives false (a non-hex letter).
bool in_hex_word(std::string_view text, std::size_t start, std::size_t end) {
  // Looked at only for a number that passed its checks, and only so far: a
  // run this long of hexadecimal digits is one whatever follows.
  constexpr std::size_t kFar = 64;
  const auto hex_side = [&](std::size_t from, bool leftwards) {
    bool digit = false;
    std::size_t n = 0;
    for (; n < kFar; ++n) {
      if (leftwards ? from < n + 1 : from + n >= text.size()) break;
      const auto c = static_cast<unsigned char>(leftwards ? text[from - n - 1] : text[from + n]);
      if (!is_ascii_alnum(c)) break;
      if (!std::isxdigit(c)) return false;
      digit = digit || is_ascii_digit(c);
    }
    return n > 0 && digit;
  };
  return hex_side(start, true) || hex_side(end, false);
}

// The strictest boundary check: on top of `groups_apart`, no ASCII letter may touch the span
// either.
bool boundary_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!groups_apart(text, start, end)) return false;
  return (start == 0 || !is_ascii_alnum(static_cast<unsigned char>(text[start - 1]))) &&
         (end >= text.size() || !is_ascii_alnum(static_cast<unsigned char>(text[end])));
}

// The 26 digits are checked as a Polish IBAN by moving its two check digits after "PL" and the
// remaining digits in front, which is the IBAN rearrangement. A remainder of 1 passes.
bool polish_account_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!digits_apart(text, start, end)) return false;
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() != 26) return false;
  const std::string_view dv = d;
  return iban_remainder({dv.substr(2), "PL", dv.substr(0, 2)}, 0) == 1 && !in_hex_word(text, start, end);
}

namespace {

// The length of an IBAN in each country that issues them, as the IBAN
// registry (ISO 13616, kept by SWIFT) gives it, and whether its account part
// is digits only there.
struct IbanCountry {
  std::string_view code;
  std::size_t length;
  bool digits = false;
};
constexpr IbanCountry kIbanLengths[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20, true}, {"AZ", 28}, {"BA", 20, true}, {"BE", 16, true},
    {"BG", 22}, {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28},
    {"CZ", 24, true}, {"DE", 22, true}, {"DJ", 27}, {"DK", 18, true}, {"DO", 28}, {"EE", 20, true},
    {"EG", 29, true}, {"ES", 24, true}, {"FI", 18, true}, {"FK", 18}, {"FO", 18, true}, {"FR", 27},
    {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18, true}, {"GR", 27}, {"GT", 28}, {"HR", 21, true},
    {"HU", 28, true}, {"IE", 22}, {"IL", 23, true}, {"IQ", 23}, {"IS", 26, true}, {"IT", 27}, {"JO", 30},
    {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20, true}, {"LU", 20}, {"LV", 21},
    {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22, true}, {"MK", 19}, {"MN", 20}, {"MR", 27}, {"MT", 31},
    {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15, true}, {"OM", 23}, {"PK", 24}, {"PL", 28, true},
    {"PS", 29}, {"PT", 25, true}, {"QA", 29}, {"RO", 24}, {"RS", 22, true}, {"RU", 33}, {"SA", 24},
    {"SC", 31}, {"SD", 18}, {"SE", 24, true}, {"SI", 19, true}, {"SK", 24, true}, {"SM", 27}, {"SO", 23},
    {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24, true}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24},
    {"XK", 20, true}, {"YE", 30},
};

// Linear search. A code that is not listed, lower-case or shorter than two characters gives null.
const IbanCountry* iban_country(std::string_view code) {
  for (const IbanCountry& c : kIbanLengths)
    if (c.code == code) return &c;
  return nullptr;
}

}  // namespace

// Spaces and dashes are dropped first, then the length must equal the country's length exactly.
// The first four characters (country and check digits) are moved to the end before taking the
// remainder.
bool iban_ok(std::string_view text, std::size_t start, std::size_t end) {
  std::string compact;
  for (char c : text.substr(start, end - start))
    if (c != ' ' && c != '-') compact.push_back(c);
  const IbanCountry* country = iban_country(std::string_view(compact).substr(0, 2));
  if (country == nullptr || compact.size() != country->length) return false;
  const std::string_view cv = compact;
  if (country->digits && !std::ranges::all_of(cv.substr(4), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return iban_remainder({cv.substr(4), cv.substr(0, 4)}, 0) == 1;
}

// Counts characters that are not separators from the span's start until the country's length is
// reached, so the end can fall before `span.end`. For example, "DE89 3704 0044 0532 0130 00"
// reaches 22 characters at start + 27. A letter or digit right after that point rejects the
// number.
std::optional<std::size_t> iban_end(std::string_view text, rx::Span span) {
  // The number ends where its country's length does; the checksum decides
  // within it, and no letter or digit may follow.
  const IbanCountry* country = iban_country(text.substr(span.start, 2));
  if (country == nullptr) return std::nullopt;
  std::size_t count = 0;
  std::size_t end = span.start;
  for (; end < span.end && count < country->length; ++end)
    if (text[end] != ' ' && text[end] != '-') ++count;
  if (count < country->length) return std::nullopt;
  if (end < text.size() && is_ascii_alnum(static_cast<unsigned char>(text[end]))) return std::nullopt;
  if (!iban_ok(text, span.start, end) || in_hex_word(text, span.start, end)) return std::nullopt;
  return end;
}

// The issuer prefix is checked first: 4, 51–55, 2221–2720, 34, 37, 65 or 6011. The size check
// above guarantees four digits for `stoi`. Only then come the boundaries, Luhn, the 13–19 digit
// length and the hex test.
bool card_ok(std::string_view text, std::size_t start, std::size_t end) {
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() < 4) return false;
  const int two = (d[0] - '0') * 10 + (d[1] - '0');
  const int four = std::stoi(d.substr(0, 4));
  const bool issuer = d[0] == '4' || (two >= 51 && two <= 55) || (four >= 2221 && four <= 2720) || two == 34 ||
                      two == 37 || two == 65 || four == 6011;
  if (!issuer) return false;
  if (!groups_apart(text, start, end)) return false;
  return luhn_ok(d) && d.size() >= 13 && d.size() <= 19 && !in_hex_word(text, start, end);
}

// The first ten digits are weighted 1, 3, 7, 9 repeating, and the check digit is (10 - sum mod 10)
// mod 10. The month field carries the century: 81–92 means 1800s, 01–12 means 1900s, 21–32 means
// 2000s, 41–52 means 2100s and 61–72 means 2200s. For example, "25" means May of a 2000s year. The
// day must fit that month, and February gains a day in a leap year.
bool pesel_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!digits_apart(text, start, end)) return false;
  const std::string_view s = text.substr(start, end - start);
  if (s.size() != 11 || !std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; })) return false;
  int d[11];
  for (int i = 0; i < 11; ++i) d[i] = s[static_cast<std::size_t>(i)] - '0';
  static constexpr int kWeights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += d[i] * kWeights[i];
  if ((10 - sum % 10) % 10 != d[10]) return false;
  const int m = 10 * d[2] + d[3];
  int century = 0;
  int month = 0;
  if (m >= 81 && m <= 92) {
    century = 1800, month = m - 80;
  } else if (m >= 1 && m <= 12) {
    century = 1900, month = m;
  } else if (m >= 21 && m <= 32) {
    century = 2000, month = m - 20;
  } else if (m >= 41 && m <= 52) {
    century = 2100, month = m - 40;
  } else if (m >= 61 && m <= 72) {
    century = 2200, month = m - 60;
  } else {
    return false;
  }
  const int year = century + 10 * d[0] + d[1];
  const int day = 10 * d[4] + d[5];
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = kDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
  return day >= 1 && day <= days && !in_hex_word(text, start, end);
}

// The first nine digits are weighted 6, 5, 7, 2, 3, 4, 5, 6, 7, and the sum mod 11 must equal the
// tenth digit. A remainder of 10 can never match one digit, so it fails. This check looks at no
// boundaries.
bool nip_ok(std::string_view text, std::size_t start, std::size_t end) {
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() != 10) return false;
  static constexpr int kWeights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += (d[i] - '0') * kWeights[i];
  return sum % 11 == d[9] - '0';
}

// Adds the digit boundaries to `nip_ok`. A form written with spaces must also stand apart from
// further digit groups.
bool nip_written_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!nip_ok(text, start, end) || !digits_apart(text, start, end)) return false;
  return text.substr(start, end - start).find(' ') == std::string_view::npos || groups_apart(text, start, end);
}

// The nine digits must not start with area 000, 666 or 9xx. The group (digits four and five) must
// not be 00, and the serial (the last four) must not be 0000.
bool social_security_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!digits_apart(text, start, end)) return false;
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() != 9) return false;
  const std::string_view area = std::string_view(d).substr(0, 3);
  return area != "000" && area != "666" && area[0] != '9' && d.substr(3, 2) != "00" && d.substr(5) != "0000";
}

// Passes at once when, within the 48 bytes before the span on the same line and compared in lower
// case, "ni", "nino" or "national insurance" stands as a whole word. Otherwise only the
// capitalised form with four spaces passes, and only with an allowed prefix.
bool national_insurance_ok(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view v = text.substr(start, end - start);
  // Its name on the line before it, not too far.
  std::size_t from = start > 48 ? start - 48 : 0;
  std::string before(text.substr(from, start - from));
  if (const auto nl = before.find_last_of('\n'); nl != std::string::npos) before.erase(0, nl + 1);
  for (char& c : before) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto word_at = [&](std::size_t at, std::size_t size) {
    return (at == 0 || !is_ascii_alnum(static_cast<unsigned char>(before[at - 1]))) &&
           (at + size >= before.size() || !is_ascii_alnum(static_cast<unsigned char>(before[at + size])));
  };
  for (std::string_view name : {"ni", "nino", "national insurance"})
    for (std::size_t at = before.find(name); at != std::string::npos; at = before.find(name, at + 1))
      if (word_at(at, name.size())) return true;
  // Alone: the spaced form in capitals, with a prefix that is given out.
  if (std::ranges::count(v, ' ') != 4 || std::ranges::any_of(v, [](char c) { return c >= 'a' && c <= 'z'; }))
    return false;
  constexpr std::string_view kNeverFirst = "DFIQUV";
  constexpr std::string_view kNeverSecond = "DFIOQUV";
  const std::string_view prefix = v.substr(0, 2);
  if (kNeverFirst.find(prefix[0]) != std::string_view::npos || kNeverSecond.find(prefix[1]) != std::string_view::npos)
    return false;
  return prefix != "BG" && prefix != "GB" && prefix != "KN" && prefix != "NK" && prefix != "NT" && prefix != "TN" &&
         prefix != "ZZ";
}

// Reads one code point at a time. A letter adds two decimal places, so its value is multiplied by
// 100, and "A" minus 55 gives 10. For example, "PL" gives 25 and then (2500 + 21) mod 97 = 96.
// `start` lets a caller carry on from an earlier remainder.
std::uint32_t iban_remainder(std::initializer_list<std::string_view> pieces, std::uint32_t start) {
  std::uint32_t value = start;
  for (std::string_view piece : pieces) {
    for (std::size_t pos = 0; pos < piece.size();) {
      const char32_t c = unicode::next(piece, pos);
      if (c >= '0' && c <= '9') {
        value = (value * 10 + static_cast<std::uint32_t>(c - '0')) % 97;
      } else {
        value = (value * 100 + (static_cast<std::uint32_t>(c) - 55)) % 97;
      }
    }
  }
  return value;
}

}  // namespace secrets
