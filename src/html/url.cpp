/*
 * Parses URL text into a `Url` and writes one back out. `parse` cleans the text and reads a
 * scheme. A scheme outside the web set keeps the rest opaque. A web URL goes through
 * `parse_authority`, which handles userinfo, host and port, and then through `parse_rest`, which
 * handles path, query and fragment. Text with no scheme is resolved against a base `Url`. Hosts
 * pass through `parse_host`, which turns them into a bracketed IPv6 form, ASCII lower case or a
 * dotted IPv4 address. Each part is percent-encoded with its own set, so `serialize` only has to
 * join the parts with their separators.
 */
#include "html/url.h"

#include "json/reader.h"

#include <unicode/uidna.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace url {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
int hex_value(char c) { return json::hex_value(static_cast<unsigned char>(c)); }

// Only a "%" followed by two hex digits is decoded; any other "%" is copied. For example, "a%41"
// becomes "aA", while "%4" and "%zz" stay as they are.
std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// One part of an IPv4 address: decimal, 0x hex or 0-led octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  // A bare "0x" leaves nothing to read and counts as 0. A lone "0" is not an octal prefix, so it
  // is read as decimal 0. In "08" the 8 is not an octal digit, so the part is refused.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int d = 0;
    if (radix == 16 && is_hex(c)) {
      d = hex_value(c);
    } else if (is_digit(c) && c - '0' < radix) {
      d = c - '0';
    } else {
      return std::nullopt;
    }
    // The bound on the next line is checked after each digit, so the value never gets near the top
    // of 64 bits however long the part is.
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFULL * 256) return std::uint64_t{0x1FFFFFFFFFULL};  // too large either way
  }
  return value;
}

// Always yields at least one part, so `back()` is safe. Empty parts are kept: "a..b" gives "a",
// "", "b", and "" gives one empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// One trailing dot is dropped, so "1.2.3." ends in "3". A bare "0x" counts as a number, and
// `ipv4_number` then reads it as 0.
bool ends_in_number(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  auto last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
    return std::all_of(last.begin() + 2, last.end(), is_hex);
  return false;
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split(host, '.');
  // Only a trailing empty part is dropped. Any other empty part makes `ipv4_number` fail.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  std::uint64_t limit = 1ULL << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// An IPv6 literal without its brackets, written back in its shortest form.
std::optional<std::string> parse_ipv6(std::string_view text) {
  std::array<std::uint16_t, 8> pieces{};
  int index = 0;
  int compress = -1;
  std::size_t i = 0;
  // A leading colon must be "::", which marks the compressed run at the start.
  if (!text.empty() && text[0] == ':') {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    i = 2;
    index = 1;
    compress = 1;
  }
  while (i < text.size()) {
    if (index == 8) return std::nullopt;
    // A colon met here follows another colon, so it is a second "::". At most one is allowed.
    if (text[i] == ':') {
      if (compress != -1) return std::nullopt;
      ++i;
      ++index;
      compress = index;
      continue;
    }
    std::uint32_t value = 0;
    int length = 0;
    while (length < 4 && i < text.size() && is_hex(text[i])) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(text[i]));
      ++i;
      ++length;
    }
    if (i < text.size() && text[i] == '.') {
      if (length == 0) return std::nullopt;
      i -= static_cast<std::size_t>(length);
      if (index > 6) return std::nullopt;
      int seen = 0;
      while (i < text.size()) {
        int part = -1;
        if (seen > 0) {
          if (text[i] == '.' && seen < 4) {
            ++i;
          } else {
            return std::nullopt;
          }
        }
        if (i >= text.size() || !is_digit(text[i])) return std::nullopt;
        while (i < text.size() && is_digit(text[i])) {
          int d = text[i] - '0';
          if (part == -1) {
            part = d;
          } else if (part == 0) {
            return std::nullopt;
          } else {
            part = part * 10 + d;
          }
          if (part > 255) return std::nullopt;
          ++i;
        }
        pieces[static_cast<std::size_t>(index)] =
            static_cast<std::uint16_t>(pieces[static_cast<std::size_t>(index)] * 256 + part);
        ++seen;
        if (seen == 2 || seen == 4) ++index;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    // A colon after a piece must have more text after it, so "1:" fails. Any other byte after a
    // piece also fails.
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (i >= text.size()) return std::nullopt;
    } else if (i < text.size()) {
      return std::nullopt;
    }
    pieces[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(value);
    ++index;
  }
  // The pieces read after the "::" are moved to the end of the eight, which leaves zeros in the
  // gap. Example: "::1" first puts the 1 in piece 1, and the swap moves it to piece 7. Without
  // "::", exactly eight pieces are needed.
  if (compress != -1) {
    int swaps = index - compress;
    index = 7;
    while (index != 0 && swaps > 0) {
      std::swap(pieces[static_cast<std::size_t>(index)], pieces[static_cast<std::size_t>(compress + swaps - 1)]);
      --index;
      --swaps;
    }
  } else if (index != 8) {
    return std::nullopt;
  }
  // The longest run of two or more zero pieces is written as "::".
  int best = -1, best_length = 1;
  for (int start = 0; start < 8;) {
    int end = start;
    while (end < 8 && pieces[static_cast<std::size_t>(end)] == 0) ++end;
    // The comparison is strict and starts from 1, so a lone zero piece is never compressed, and
    // the first of two equally long runs wins.
    if (end - start > best_length) {
      best = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  std::string out;
  bool ignore_zero = false;
  for (int k = 0; k < 8; ++k) {
    if (ignore_zero && pieces[static_cast<std::size_t>(k)] == 0) continue;
    ignore_zero = false;
    // At piece 0 both colons are written here. Elsewhere the piece before has already written one.
    // Example: 1,0,0,0,0,0,0,2 becomes "1::2".
    if (k == best) {
      out += k == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string piece;
    std::uint16_t v = pieces[static_cast<std::size_t>(k)];
    // Written in lower-case hex without leading zeros, so a zero piece is "0".
    do {
      piece.insert(piece.begin(), kHex[v & 15]);
      v = static_cast<std::uint16_t>(v >> 4);
    } while (v != 0);
    out += piece;
    if (k != 7) out += ":";
  }
  return out;
}

// Checked on the ASCII result, including plain ASCII hosts that never reach ICU.
bool forbidden_domain_char(unsigned char c) {
  return c <= 0x20 || c == 0x7F || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' ||
         c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}

// A domain in its ASCII form, through the international rules when it holds
// letters beyond ASCII.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  bool ascii = std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Plain ASCII with no "xn--" label is only lower-cased. Punycode labels still go through ICU to
  // be checked.
  if (ascii && domain.find("xn--") == std::string::npos) return lower_ascii(domain);
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Room for four bytes per input byte plus 64. A result longer than that makes ICU report a
  // failure status, and the host is refused.
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                          static_cast<int32_t>(out.size()), &info, &status);
  uidna_close(idna);
  if (U_FAILURE(status)) return std::nullopt;
  // Label length limits do not apply to URLs.
  constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if ((info.errors & ~kIgnored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> parse_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return std::nullopt;
    // The text between the brackets must be a whole IPv6 address. "[::1]" is rewritten in shortest
    // form, and "[]" fails because it has fewer than eight pieces.
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return "[" + *address + "]";
  }
  // Percent escapes are decoded before conversion, so "%41" becomes "a". A host that ends up empty
  // is refused.
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii || ascii->empty()) return std::nullopt;
  for (char c : *ascii)
    if (forbidden_domain_char(static_cast<unsigned char>(c))) return std::nullopt;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// "%2e" is matched in any case, so "%2E" and "%2E%2e" count as dot segments too.
bool is_single_dot(std::string_view s) { return s == "." || lower_ascii(s) == "%2e"; }
bool is_double_dot(std::string_view s) {
  auto l = lower_ascii(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Characters written as %XX, by part of the URL; controls and anything beyond
// ASCII are in every set.
enum class EncodeSet { Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// Space (0x20) is not below 0x20, so whether it is encoded depends on the set. The sets nest:
// Query is inside Path, Path inside Userinfo, and Query inside SpecialQuery. "%" is in none of
// them, so existing escapes pass through unchanged.
bool in_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::Control: return false;
    case EncodeSet::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery: return in_set(c, EncodeSet::Query) || c == '\'';
    case EncodeSet::Path: return in_set(c, EncodeSet::Query) || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Userinfo:
      return in_set(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' ||
             c == '\\' || c == ']' || c == '^' || c == '|';
  }
  return false;
}

std::string percent_encode(std::string_view s, EncodeSet set) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (in_set(c, set)) {
      out.push_back('%');
      // Hex digits are upper case. The UTF-8 bytes of "é" become "%C3%A9".
      out.push_back(kHexDigits[c >> 4]);
      out.push_back(kHexDigits[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

bool is_slash(char c) { return c == '/' || c == '\\'; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// Reads "user:pass@host:port" of a web URL into `url`.
bool parse_authority(std::string_view authority, Url& url) {
  // The last "@" ends the userinfo, so an "@" inside a password is encoded: "a:b@c@h" gives
  // password "b%40c". The first ":" splits the user from the password.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    auto colon = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, colon), EncodeSet::Userinfo);
    url.password =
        colon == std::string_view::npos ? std::string() : percent_encode(userinfo.substr(colon + 1), EncodeSet::Userinfo);
  }
  std::string_view host_text = authority;
  std::string_view port_text;
  auto bracket = authority.rfind(']');
  auto port_colon = authority.rfind(':');
  // A colon counts as the port separator only if it comes after any "]", so the colons of
  // "[::1]:8080" inside the brackets are not taken as a port.
  if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
    host_text = authority.substr(0, port_colon);
    port_text = authority.substr(port_colon + 1);
  }
  if (host_text.empty()) return false;
  auto host = parse_host(host_text);
  if (!host) return false;
  url.host = std::move(*host);
  url.port.reset();
  // An empty port, as in "host:", leaves no port. Digits are checked one at a time, so a long run
  // stops at the first value above 65535.
  if (!port_text.empty()) {
    std::uint32_t port = 0;
    for (char c : port_text) {
      if (!is_digit(c)) return false;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      if (port > 65535) return false;
    }
    if (port != default_port(url.scheme)) url.port = static_cast<std::uint16_t>(port);
  }
  return true;
}

// Appends the segments of `path` to `segments`, resolving "." and "..".
void push_path(std::string_view path, std::vector<std::string>& segments) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < path.size() && !is_slash(path[end])) ++end;
    std::string_view segment = path.substr(start, end - start);
    bool last = end == path.size();
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(percent_encode(segment, EncodeSet::Path));
    }
    if (last) return;
    start = end + 1;
  }
}

// Reads what follows the authority (or the whole relative text): a path,
// then "?query", then "#fragment". An absolute path replaces the segments,
// a relative one is added after the last directory of them.
void parse_rest(std::string_view rest, Url& url, bool replace_path) {
  // The fragment is split off first, so a "?" inside the fragment stays part of it.
  auto hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::Fragment);
    rest = rest.substr(0, hash);
  } else {
    url.fragment.reset();
  }
  auto question = rest.find('?');
  std::string_view path = rest.substr(0, question);
  if (question != std::string_view::npos) {
    url.query = percent_encode(rest.substr(question + 1), EncodeSet::SpecialQuery);
  } else if (!path.empty() || replace_path) {
    url.query.reset();
  }
  if (replace_path || (!path.empty() && is_slash(path[0]))) {
    url.path.clear();
    if (!path.empty() && is_slash(path[0])) path.remove_prefix(1);
    push_path(path, url.path);
  } else if (!path.empty()) {
    // A relative path replaces the base's last segment. With base "/a/b", "c" gives "/a/c".
    if (!url.path.empty()) url.path.pop_back();
    push_path(path, url.path);
  }
  // The path always has at least one segment, so an empty path is written as "/".
  if (url.path.empty()) url.path.emplace_back();
}

std::string clean_input(std::string_view raw) {
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string input;
  input.reserve(raw.size());
  for (char c : raw)
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  return input;
}

// The scheme at the start of the text, lower-cased, when there is one.
std::optional<std::string> read_scheme(std::string_view s, std::size_t& colon) {
  // The scheme is a letter followed by letters, digits, "+", "-" or ".", and must end in ":".
  // "mailto:x" has scheme "mailto".
  if (s.empty() || !is_alpha(s[0])) return std::nullopt;
  std::size_t i = 1;
  while (i < s.size() && (is_alpha(s[i]) || is_digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
  if (i == s.size() || s[i] != ':') return std::nullopt;
  colon = i;
  return lower_ascii(s.substr(0, i));
}

std::expected<Url, ParseError> parse_with_authority(std::string_view s, Url url) {
  while (!s.empty() && is_slash(s.front())) s.remove_prefix(1);
  auto authority_end = s.find_first_of("/\\?#");
  if (!parse_authority(s.substr(0, authority_end), url)) return std::unexpected(ParseError::Invalid);
  url.path.clear();
  parse_rest(authority_end == std::string_view::npos ? std::string_view() : s.substr(authority_end), url, true);
  return url;
}

}  // namespace

bool is_web_scheme(std::string_view scheme) { return default_port(scheme).has_value(); }

std::expected<Url, ParseError> parse(std::string_view text, const Url* base) {
  std::string input = clean_input(text);
  std::string_view s = input;
  std::size_t colon = 0;
  if (auto scheme = read_scheme(s, colon)) {
    std::string_view rest = s.substr(colon + 1);
    Url url;
    url.scheme = std::move(*scheme);
    // A scheme without a default port keeps the rest verbatim, after cleaning, with no host or
    // path.
    if (!is_web_scheme(url.scheme)) {
      url.opaque = std::string(rest);
      return url;
    }
    // "http:page" in a page of the same scheme is a relative link.
    if (base != nullptr && base->scheme == url.scheme && !(rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]))) {
      Url resolved = *base;
      parse_rest(rest, resolved, false);
      return resolved;
    }
    return parse_with_authority(rest, std::move(url));
  }
  // Text with no scheme is read only against a web base that has a host.
  if (base == nullptr || !is_web_scheme(base->scheme) || !base->host) return std::unexpected(ParseError::NoScheme);
  // "//host/x" takes only the scheme from the base.
  if (s.size() >= 2 && is_slash(s[0]) && is_slash(s[1])) {
    Url url;
    url.scheme = base->scheme;
    return parse_with_authority(s, std::move(url));
  }
  Url resolved = *base;
  resolved.fragment.reset();
  parse_rest(s, resolved, false);
  return resolved;
}

std::string serialize(const Url& url) {
  std::string out = url.scheme;
  out.push_back(':');
  if (url.opaque) return out + *url.opaque;
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out.push_back('@');
    }
    out += *url.host;
    if (url.port) fmt::format_to(std::back_inserter(out), ":{}", *url.port);
  }
  for (const std::string& segment : url.path) {
    out.push_back('/');
    out += segment;
  }
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

}  // namespace url
