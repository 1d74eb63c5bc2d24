#include "privacy/secrets/checksums.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

std::string digits_of(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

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

bool digits_apart(std::string_view text, std::size_t start, std::size_t end) {
  return (start == 0 || !is_ascii_digit(text[start - 1])) && (end >= text.size() || !is_ascii_digit(text[end]));
}

bool groups_apart(std::string_view text, std::size_t start, std::size_t end) {
  if (!digits_apart(text, start, end)) return false;
  const auto separator = [](char c) { return c == '-' || c == ' '; };
  if (start >= 2 && separator(text[start - 1]) && is_ascii_digit(text[start - 2])) return false;
  return end + 1 >= text.size() || !separator(text[end]) || !is_ascii_digit(text[end + 1]);
}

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

bool boundary_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!groups_apart(text, start, end)) return false;
  return (start == 0 || !is_ascii_alnum(static_cast<unsigned char>(text[start - 1]))) &&
         (end >= text.size() || !is_ascii_alnum(static_cast<unsigned char>(text[end])));
}

bool polish_account_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!digits_apart(text, start, end)) return false;
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() != 26) return false;
  const std::string_view dv = d;
  return iban_remainder({dv.substr(2), "PL", dv.substr(0, 2)}, 0) == 1 && !in_hex_word(text, start, end);
}

bool iban_ok(std::string_view text, std::size_t start, std::size_t end) {
  std::string compact;
  for (char c : text.substr(start, end - start))
    if (c != ' ' && c != '-') compact.push_back(c);
  if (compact.size() < 15 || compact.size() > 34) return false;
  const std::string_view cv = compact;
  return iban_remainder({cv.substr(4), cv.substr(0, 4)}, 0) == 1;
}

std::optional<std::size_t> iban_end(std::string_view text, rx::Span span) {
  // An IBAN has at most 34 characters in groups of four: a match holds few
  // cuts, each checked once.
  std::vector<std::size_t> ends;
  std::size_t in_group = 0;
  const auto add = [&](std::size_t end) {
    if (ends.empty() || ends.back() != end) ends.push_back(end);
  };
  for (std::size_t p = span.start; p < span.end; ++p) {
    if (text[p] == ' ' || text[p] == '-') {
      if (in_group > 0) add(p);
      in_group = 0;
    } else if (++in_group % 4 == 0) {
      add(p + 1);
    }
  }
  add(span.end);
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
    if (*end < text.size() && is_ascii_digit(text[*end])) continue;
    if (iban_ok(text, span.start, *end)) return *end;
  }
  return std::nullopt;
}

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

bool nip_ok(std::string_view text, std::size_t start, std::size_t end) {
  const std::string d = digits_of(text.substr(start, end - start));
  if (d.size() != 10) return false;
  static constexpr int kWeights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += (d[i] - '0') * kWeights[i];
  return sum % 11 == d[9] - '0';
}

bool nip_written_ok(std::string_view text, std::size_t start, std::size_t end) {
  if (!nip_ok(text, start, end) || !digits_apart(text, start, end)) return false;
  return text.substr(start, end - start).find(' ') == std::string_view::npos || groups_apart(text, start, end);
}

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
