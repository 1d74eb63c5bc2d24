/*
 * Rewrites entity and white-space forms in ticket texts and turns attachment references into image
 * tags. Blanking runs in two passes: space entities are looked for from each "&", and then every
 * white-space character outside ASCII in that result is blanked. Decoding builds on blanking. The
 * reference rewriting decodes each quoted name, escapes it again, and asks its caller's lookup for
 * an image id.
 */
#include "html/attachments.h"

#include <fmt/format.h>

#include <array>
#include <iterator>

#include "text/unicode.h"

namespace attachments {
namespace {

// Bytes from the "&" on, the "&" included, within which the closing ";" is looked for.
constexpr std::size_t kEntityWindow = 12;

// UTF-8 bytes of the form 10xxxxxx, which never start a character.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A number of a character reference: decimal, or hexadecimal after "x";
// an optional "+" before the digits; 32 bits at most.
std::optional<std::uint32_t> read_number(std::string_view digits, unsigned radix) {
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // Kept in 64 bits so that one more digit cannot wrap before the 32-bit check: 0xFFFFFFFF * 16 +
  // 15 still fits.
  std::uint64_t value = 0;
  for (char c : digits) {
    unsigned d = 0;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (d >= radix) return std::nullopt;
    value = value * radix + d;
    if (value > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool is_space_entity(std::string_view name) {
  if (name == "nbsp" || name == "ensp" || name == "emsp" || name == "thinsp") return true;
  if (name.size() < 2 || name[0] != '#') return false;
  // "#x" or "#X" reads hexadecimal after two bytes, "#" alone reads decimal after one: "#x20"
  // reads 0x20, and "#32" reads 32.
  std::optional<std::uint32_t> code = (name[1] == 'x' || name[1] == 'X') ? read_number(name.substr(2), 16)
                                                                          : read_number(name.substr(1), 10);
  // Values above U+10FFFF and surrogates name no character, so they never count as space.
  if (!code || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return false;
  return unicode::is_white_space(static_cast<char32_t>(*code));
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // The search resumes in the input after each match, so replaced text is never searched again
  // within one call.
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, copied)) {
    out.append(text.substr(copied, at - copied));
    out.append(to);
    copied = at + from.size();
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string blank_space_entities(std::string_view text) {
  std::string spaced;
  spaced.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t amp = text.find('&', at);
    if (amp == std::string_view::npos) {
      spaced.append(text.substr(at));
      break;
    }
    spaced.append(text.substr(at, amp - at));
    // The candidate reference runs from "&" on, cut to kEntityWindow bytes only when that cut
    // falls on the start of a character.
    std::string_view window = text.substr(amp);
    if (window.size() > kEntityWindow && !is_continuation_byte(window[kEntityWindow]))
      window = window.substr(0, kEntityWindow);
    std::size_t semicolon = window.find(';');
    // The name between "&" and ";": "&#x2003;" gives "#x2003".
    if (semicolon != std::string_view::npos && is_space_entity(window.substr(1, semicolon - 1))) {
      spaced.push_back(' ');
      at = amp + semicolon + 1;
    } else {
      spaced.push_back('&');
      // Only the "&" is consumed, so the search resumes right after it: in "&&nbsp;", the second
      // "&" still starts a reference that is blanked.
      at = amp + 1;
    }
  }
  // Characters typed directly rather than as entities are blanked in a second pass over the
  // result.
  return blank_space_characters(spaced);
}

std::string blank_space_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Runs of ASCII hold no such blank; they are copied whole.
    std::size_t ascii = pos;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    out.append(text.substr(pos, ascii - pos));
    pos = ascii;
    if (pos == text.size()) break;
    std::size_t start = pos;
    // pos moves past the character read; start keeps its first byte so that its bytes can be
    // copied unchanged.
    char32_t c = unicode::next(text, pos);
    // Bytes read as the replacement character, such as broken sequences, are copied as written
    // rather than blanked.
    if (c >= 0x80 && c != unicode::kReplacement && unicode::is_white_space(c)) {
      out.push_back(' ');
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::string decode_text_entities(std::string_view text) {
  std::string out = blank_space_entities(text);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kEntities{{
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}};
  // "&amp;" is decoded last, so that an "&" it produces cannot begin another entity that is
  // decoded here.
  for (const auto& [entity, character] : kEntities) out = replace_all(out, entity, character);
  return out;
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

namespace detail {

std::string name_key(std::string_view name) { return unicode::to_lower(blank_space_entities(name)); }

std::string link_refs(std::string_view html,
                      const std::function<std::optional<std::uint64_t>(std::string_view)>& image_of) {
  constexpr std::string_view kReference = "attachment:\"";
  std::string out;
  out.reserve(html.size());
  std::size_t at = 0;
  for (;;) {
    // Each reference found copies the text before it, rewrites the quoted name, and resumes after
    // the closing quote.
    std::size_t ref = html.find(kReference, at);
    if (ref == std::string_view::npos) break;
    std::size_t open = ref + kReference.size();
    std::size_t close = html.find('"', open);
    if (close == std::string_view::npos) break;
    out.append(html.substr(at, ref - at));
    // The name is decoded before the lookup and escaped after it, so "a&amp;b.png" looks up
    // "a&b.png" and is written back as "a&amp;b.png", not escaped twice.
    std::string name = decode_text_entities(html.substr(open, close - open));
    std::string escaped = escape_html(name);
    if (auto id = image_of(name)) {
      fmt::format_to(std::back_inserter(out), "<img data-att=\"{}\" alt=\"{}\">", *id, escaped);
    } else {
      out += escaped;
    }
    at = close + 1;
  }
  // Everything after the last reference, or after an unclosed one, is copied as written.
  out.append(html.substr(at));
  return out;
}

}  // namespace detail
}  // namespace attachments
