/*
 * Reads the instance file in the shared folder and turns its url into a canonical base address.
 * parse_instance reads the JSON twice, once into NamedKeys for url and kind and once whole so
 * every other key lands in otherKeys; load_instance adds the file read, and the read_* functions
 * take single answers from its result. normalize_url assumes https when no scheme is given, parses
 * the text with parse_web_url (host parsing, IPv4 and IPv6 literals, international domains, dot
 * segments) and keeps the path only up to the first stop segment. A process-wide flag, set apart
 * from the file, says whether the server is Redmine.
 */
#include "core/instance.h"

#include <unicode/uidna.h>

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <array>
#include <atomic>
#include <vector>

#include "core/unicode.h"
#include "json/reader.h"
#include "platform/files.h"

namespace instance {
namespace {

// The keys this program names; every other key of the file is kept aside.
struct NamedKeys {
  // Left empty when the file has no "url"; read_base_url then has no address to give.
  std::optional<std::string> url;
  InstanceKind kind = InstanceKind::Easy8;
};

}  // namespace
}  // namespace instance

// Lists the two keys that json::read fills into NamedKeys; parse_instance collects every other key
// itself from a second, untyped parse.
template <>
struct json::Record<instance::NamedKeys> {
  static constexpr std::string_view name = "InstanceFile";
  static constexpr bool object_only = true;
  static constexpr auto fields = std::tuple{
      json::optional("url", &instance::NamedKeys::url),
      json::defaulted("kind", &instance::NamedKeys::kind),
  };
};

namespace instance {
namespace {

// The answer of is_redmine_server, false until set_redmine_flag stores another value. Relaxed
// order is enough because no other data is published through the flag.
std::atomic<bool> redmine_flag{false};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
int hex_value(char c) { return is_digit(c) ? c - '0' : lower(c) - 'a' + 10; }

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded: "a%41b" gives "aAb", while "%4" at the end
    // or "%zz" is copied byte for byte.
    if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The characters of a path segment written as %XX (besides controls and
// anything beyond ASCII).
bool in_path_encode_set(unsigned char c) {
  // Space and controls (0x20 and below), DEL and every byte of a multi-byte UTF-8 sequence are
  // encoded too; '%' itself is not, so existing escapes pass through unchanged.
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' ||
         c == '{' || c == '}';
}

std::string percent_encode_segment(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (in_path_encode_set(c)) {
      out.push_back('%');
      // High nibble then low nibble in upper-case hex: a space becomes "%20" and the UTF-8 byte
      // 0xC3 becomes "%C3".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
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
  // A "0x" or "0X" prefix means hex and any other leading zero means octal, so "0x7f" gives 127,
  // "017" gives 15, and "08" fails because 8 is no octal digit.
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  // A bare "0x", or "00" after its octal zero, has no digits left and reads as zero; a lone "0"
  // stays decimal and gives the same value.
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
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    // Once the value passes 2^40 minus 256 it stops growing, so the uint64 never wraps on a long
    // digit run; the returned value is above 255 and above every limit parse_ipv4 allows, so the
    // part is refused there.
    if (value > 0xFFFFFFFFULL * 256) return std::uint64_t{0x1FFFFFFFFFULL};  // too large either way
  }
  return value;
}

// Always returns at least one part and keeps empty ones: "a..b" gives {"a", "", "b"}, "a." gives
// {"a", ""} and "" gives {""}. The views point into s, which must outlive them.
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

bool ends_in_number(std::string_view host) {
  auto parts = split(host, '.');
  // One trailing dot is ignored, so "1.2.3.4." still ends in a number; the empty string and "."
  // alone do not.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  auto last = parts.back();
  // The last label decides: "a.b.12" and "x.0x1F" count as numbers, so parse_host must read them
  // as IPv4 or refuse the host; "0x" alone also counts, having no hex digit that could fail.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
    return std::all_of(last.begin() + 2, last.end(), is_hex);
  return false;
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  // Every part but the last names one byte; the last fills all remaining bytes, so its limit is
  // 2^(8*(5-count)): 2^32 for one part, 256 for four.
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
  // pieces holds the eight 16-bit groups, index is the next group to fill and compress the group
  // where "::" stood, or -1 when none did.
  std::array<std::uint16_t, 8> pieces{};
  int index = 0;
  int compress = -1;
  std::size_t i = 0;
  // A leading ':' must be part of "::"; both colons are consumed here, and index and compress both
  // become 1, as the loop would set them for a later "::".
  if (!text.empty() && text[0] == ':') {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    i = 2;
    index = 1;
    compress = 1;
  }
  while (i < text.size()) {
    if (index == 8) return std::nullopt;
    // A colon at the start of a group is the second of "::", because the colon after each group is
    // consumed below; a second "::" fails.
    if (text[i] == ':') {
      if (compress != -1) return std::nullopt;
      ++i;
      ++index;
      compress = index;
      continue;
    }
    std::uint32_t value = 0;
    int length = 0;
    // At most four hex digits per group; a fifth is neither ':' nor '.' and fails below.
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
            // A part that began with 0 may not go on, so "01" fails while "0" alone is fine.
            return std::nullopt;
          } else {
            part = part * 10 + d;
          }
          if (part > 255) return std::nullopt;
          ++i;
        }
        // Each part is shifted into the current group; the group is complete after the second and
        // after the fourth part.
        pieces[static_cast<std::size_t>(index)] =
            static_cast<std::uint16_t>(pieces[static_cast<std::size_t>(index)] * 256 + part);
        ++seen;
        if (seen == 2 || seen == 4) ++index;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    // The colon after a group is consumed here, but one at the very end, as in "1:", fails; any
    // other character after a group fails too.
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (i >= text.size()) return std::nullopt;
    } else if (i < text.size()) {
      return std::nullopt;
    }
    pieces[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(value);
    ++index;
  }
  // Groups written after the "::" are moved to the end, filling from group 7 backwards. For "1::2"
  // parsing leaves {1, 2, 0, ...} with index 2 and compress 1, so one swap gives {1, 0, 0, 0, 0,
  // 0, 0, 2}.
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
  // best_length starts at 1, so only runs of two or more zeros qualify, and the strict comparison
  // keeps the first of equally long runs: in 1:0:0:2:0:0:0:3 the run at group 4 wins.
  for (int start = 0; start < 8;) {
    int end = start;
    while (end < 8 && pieces[static_cast<std::size_t>(end)] == 0) ++end;
    if (end - start > best_length) {
      best = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  std::string out;
  bool ignore_zero = false;
  // That address comes out as "1:0:0:2::3": the colon after the group before the run is the first
  // of "::", a run at group 0 writes both colons, and the zeros of the run are skipped.
  for (int k = 0; k < 8; ++k) {
    if (ignore_zero && pieces[static_cast<std::size_t>(k)] == 0) continue;
    ignore_zero = false;
    if (k == best) {
      out += k == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    // Groups are lower-case hex without leading zeros, so 0x0102 prints as "102".
    static constexpr char kHex[] = "0123456789abcdef";
    std::string piece;
    std::uint16_t v = pieces[static_cast<std::size_t>(k)];
    do {
      piece.insert(piece.begin(), kHex[v & 15]);
      v = static_cast<std::uint16_t>(v >> 4);
    } while (v != 0);
    out += piece;
    if (k != 7) out += ":";
  }
  return out;
}

// Checked on the ASCII result of domain_to_ascii, so a percent-decoded '%', '/', '@' or space
// refuses the host.
bool forbidden_domain_char(unsigned char c) {
  return c <= 0x20 || c == 0x7F || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' ||
         c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}

// A domain in its ASCII form, through the international rules when it holds
// letters beyond ASCII.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  // Plain ASCII without a punycode label skips ICU and is only lower-cased; a name holding "xn--"
  // still goes through ICU so its encoded labels are checked.
  bool ascii = std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii && domain.find("xn--") == std::string::npos) return lower_ascii(domain);
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Room for four bytes per input byte plus 64; a result that does not fit makes ICU report a
  // failing status, and the domain is refused.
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
  // Any error flag outside kIgnored refuses the domain even though the call itself succeeded.
  if ((info.errors & ~kIgnored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> parse_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return "[" + *address + "]";
  }
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii || ascii->empty()) return std::nullopt;
  for (char c : *ascii)
    if (forbidden_domain_char(static_cast<unsigned char>(c))) return std::nullopt;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// host is canonical, path holds percent-encoded segments with dot segments applied, and port stays
// empty when none was given or it equals the scheme's default; query and fragment are not kept.
struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::vector<std::string> path;
};

// Dot segments also match their %2e forms in any case, so "%2E" is a single dot and ".%2e" a
// double one.
bool is_single_dot(std::string_view s) { return s == "." || lower_ascii(s) == "%2e"; }
bool is_double_dot(std::string_view s) {
  auto l = lower_ascii(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Parses an absolute http or https URL as browsers do; other schemes fail.
std::optional<Url> parse_web_url(std::string_view raw) {
  // Tabs and line breaks are removed anywhere in the text, then controls and spaces are trimmed
  // from both ends.
  std::string input;
  for (char c : raw)
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  std::string_view s = input;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);

  auto colon = s.find(':');
  // The scheme must start with a letter and hold only letters, digits, '+', '-' and '.'; it is
  // lower-cased, so "HTTPS:" is accepted.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(s[0])) return std::nullopt;
  for (char c : s.substr(0, colon))
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  Url url;
  url.scheme = lower_ascii(s.substr(0, colon));
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  s.remove_prefix(colon + 1);
  while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);

  // The authority ends at the first slash, backslash, '?' or '#'; s keeps that character and what
  // follows.
  auto authority_end = s.find_first_of("/\\?#");
  std::string_view authority = s.substr(0, authority_end);
  s.remove_prefix(authority_end == std::string_view::npos ? s.size() : authority_end);
  // Everything up to the last '@' is user information and is dropped.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host_text = authority;
  std::string_view port_text;
  bool has_port = false;
  auto bracket = authority.rfind(']');
  auto port_colon = authority.rfind(':');
  // Only a colon after the closing bracket starts a port: "[::1]:8080" has one, "[::1]" does not.
  if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
    host_text = authority.substr(0, port_colon);
    port_text = authority.substr(port_colon + 1);
    has_port = true;
  }
  if (host_text.empty()) return std::nullopt;
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  url.host = *host;
  if (has_port && !port_text.empty()) {
    std::uint32_t port = 0;
    for (char c : port_text) {
      if (!is_digit(c)) return std::nullopt;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      if (port > 65535) return std::nullopt;
    }
    std::uint32_t standard = url.scheme == "http" ? 80 : 443;
    if (port != standard) url.port = static_cast<std::uint16_t>(port);
  }

  auto path_end = s.find_first_of("?#");
  std::string_view path = s.substr(0, path_end);
  if (!path.empty()) path.remove_prefix(1);  // the slash that ended the authority
  // With nothing after the authority, or only a query or fragment, the path is the single empty
  // segment, which normalize_url writes as "/".
  if (path_end == 0 || s.empty()) {
    url.path.push_back("");
    return url;
  }
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  for (;;) {
    auto at = path.find_first_of("/\\", start);
    segments.push_back(path.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  // Dot segments are applied as they come, and one at the end leaves an empty last segment. For
  // "/a/./b/../c/" the segments a, ., b, .., c and "" give {"a", "c", ""}; ".." with nothing to
  // remove is dropped.
  for (std::size_t k = 0; k < segments.size(); ++k) {
    bool last = k + 1 == segments.size();
    if (is_double_dot(segments[k])) {
      if (!url.path.empty()) url.path.pop_back();
      if (last) url.path.push_back("");
    } else if (is_single_dot(segments[k])) {
      if (last) url.path.push_back("");
    } else {
      url.path.push_back(percent_encode_segment(segments[k]));
    }
  }
  return url;
}

// normalize_url keeps path segments only up to the first one equal to any of these; the match is
// exact and case-sensitive, against the encoded segment.
constexpr std::array<std::string_view, 7> kStopSegments{"my",       "login",        "issues",         "search",
                                                        "projects", "time_entries", "easy_timesheets"};

}  // namespace

// json::read fills the named keys and json::parse gives the whole value, from which every key
// other than "url" and "kind" is copied into otherKeys; either failure returns that parser's
// message.
std::expected<InstanceFile, std::string> parse_instance(std::string_view text) {
  auto named = json::read<NamedKeys>(text);
  if (!named) return std::unexpected(named.error().message());
  auto whole = json::parse(text);
  if (!whole) return std::unexpected(whole.error().message());
  InstanceFile file{std::move(named->url), named->kind, {}};
  // If the top level is not an object, otherKeys stays empty.
  if (const json::Object* members = whole->as_object()) {
    for (const auto& [key, value] : *members)
      if (key != "url" && key != "kind") file.otherKeys.set(key, value);
  }
  return file;
}

// A missing file and a file that does not parse both give a default InstanceFile; only a read
// failure other than not-found is an error, carrying the read's message.
std::expected<InstanceFile, std::string> load_instance(const std::filesystem::path& shared) {
  auto text = platform::read_file_detailed(shared / kInstanceFileName);
  if (!text) {
    if (text.error().not_found()) return InstanceFile{};
    return std::unexpected(text.error().message);
  }
  auto file = parse_instance(*text);
  if (!file) return InstanceFile{};
  return file;
}

// Any error while loading counts as not Redmine.
bool read_is_redmine(const std::filesystem::path& shared) {
  auto file = load_instance(shared);
  return file && file->kind == InstanceKind::Redmine;
}

// Independent of the instance file; is_redmine_server returns false until a call here stores true.
void set_redmine_flag(bool redmine) { redmine_flag.store(redmine, std::memory_order_relaxed); }

bool is_redmine_server() { return redmine_flag.load(std::memory_order_relaxed); }

// No address when loading fails, the file has no "url", or the url does not normalise.
std::optional<std::string> read_base_url(const std::filesystem::path& shared) {
  auto file = load_instance(shared);
  if (!file || !file->url) return std::nullopt;
  return normalize_url(*file->url);
}

std::optional<std::string> normalize_url(std::string_view text) {
  std::string_view trimmed = unicode::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  std::string input;
  if (trimmed.find("://") == std::string_view::npos) input = "https://";
  input += trimmed;
  auto url = parse_web_url(input);
  if (!url || url->host.empty()) return std::nullopt;
  std::string out = url->scheme + "://" + url->host;
  if (url->port) fmt::format_to(std::back_inserter(out), ":{}", *url->port);
  // kept counts the segments before the first stop segment; an empty segment never stops.
  std::size_t kept = 0;
  while (kept < url->path.size() &&
         std::find(kStopSegments.begin(), kStopSegments.end(), url->path[kept]) == kStopSegments.end())
    ++kept;
  // The kept segments joined with "/" are the new path; a path always starts
  // with one "/", which a leading empty segment already supplies.
  std::string path;
  for (std::size_t k = 0; k < kept; ++k) {
    if (k > 0) path += "/";
    path += url->path[k];
  }
  // For the path [""] a "/" is added here and stripped again below, leaving the bare host; no
  // result ends in '/'.
  if (!path.starts_with('/')) out += "/";
  out += path;
  while (out.ends_with('/')) out.pop_back();
  return out;
}

// The value must be an unsigned integer as as_uint reads it; any other value, a missing key or a
// failed load gives nothing.
std::optional<std::uint64_t> read_resolved_status_id(const std::filesystem::path& shared) {
  auto file = load_instance(shared);
  if (!file) return std::nullopt;
  const json::Value* value = file->otherKeys.find("resolvedStatusId");
  if (value == nullptr || value->as_uint() == nullptr) return std::nullopt;
  return *value->as_uint();
}

}  // namespace instance
