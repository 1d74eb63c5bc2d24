#include "privacy/secrets/private_keys.h"

#include <algorithm>

#include "privacy/secrets/shared.h"
#include "text/unicode.h"

namespace secrets {

namespace {

// A block that holds no key: nothing, or words in its place ("anything",
// "your key here"), as a manual writes one.
bool holds_no_key(std::string_view body) {
  std::size_t letters = 0;
  for (char c : body) {
    if (c >= 'a' && c <= 'z') {
      ++letters;
    } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
      return false;
    }
  }
  return letters == 0 || letters >= 5;
}

// Where a line break written as an escape ("\\n" of a key inside a JSON or
// YAML string, "\\r", "\\t", doubled when escaped twice) ends at `at`, or
// `at` when none starts there.
std::size_t after_escaped_break(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && text[i] == '\\') ++i;
  if (i == at || i >= text.size() || (text[i] != 'n' && text[i] != 'r' && text[i] != 't')) return at;
  return i + 1;
}

// The end of the line that starts at or after `at`: at its line feed or at
// an escaped one.
std::size_t line_end(std::string_view text, std::size_t at) {
  for (std::size_t i = at; i < text.size();) {
    if (text[i] == '\n') return i;
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    if (after_escaped_break(text, i) != i) return i;
    while (i < text.size() && text[i] == '\\') ++i;  // the run at once, so each byte is read once
  }
  return text.size();
}

// Past the armour's header lines right after the opening line ("Proc-Type:
// 4,ENCRYPTED", "DEK-Info: ...", "Version: GnuPG", "Comment: ..."), a line
// that ends in a backslash going on to the next: a name of letters, digits
// and hyphens, a colon and a blank. The key's own lines never hold a colon.
std::size_t past_headers(std::string_view text, std::size_t at) {
  std::size_t pos = at;
  while (true) {
    std::size_t p = pos;
    while (p < text.size()) {
      if (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n') {
        ++p;
      } else if (const std::size_t next = after_escaped_break(text, p); next != p) {
        p = next;
      } else {
        break;
      }
    }
    std::size_t name = p;
    if (name >= text.size() || !is_ascii_alnum(static_cast<unsigned char>(text[name]))) return pos;
    while (name < text.size() && (is_ascii_alnum(static_cast<unsigned char>(text[name])) || text[name] == '-')) ++name;
    if (name + 1 >= text.size() || text[name] != ':' || (text[name + 1] != ' ' && text[name + 1] != '\t')) return pos;
    std::size_t end = line_end(text, name);
    // A line that ends in a backslash goes on at the next line that holds
    // text (a rendered line break may stand an empty line between).
    while (end > name && end < text.size() && text[end - 1] == '\\' && text[end] == '\n') {
      std::size_t next = end + 1;
      while (next < text.size() && (text[next] == '\n' || text[next] == '\r' || text[next] == ' ' || text[next] == '\t'))
        ++next;
      end = line_end(text, next);
    }
    pos = end;
  }
}

}  // namespace

void run_private_keys(std::string_view text, const SecretPatterns& patterns, std::vector<SecretMatch>& out) {
  std::size_t from = 0;
  // The first closing line at or after a position only moves forward, and
  // once there is none there is none further on: searched again only when
  // an opening lies past the one found, so many openings cost one scan.
  std::optional<rx::Span> close;
  bool no_close = false;
  while (auto open = patterns.private_key_open.find(text, from)) {
    std::size_t end = text.size();
    if (!no_close && (!close || close->start < open->end())) {
      if (auto found = patterns.private_key_close.find(text, open->end())) {
        close = found->span();
      } else {
        no_close = true;
      }
    }
    if (!no_close) {
      end = close->end;
      if (holds_no_key(text.substr(open->end(), close->start - open->end()))) {
        from = open->end();
        continue;
      }
    } else {
      for (std::size_t pos = past_headers(text, open->end()); pos < text.size();) {
        const std::size_t here = pos;
        if (const std::size_t next = after_escaped_break(text, pos); next != pos) {
          pos = next;
          continue;
        }
        const char32_t c = unicode::next(text, pos);
        if (!(unicode::is_white_space(c) || is_ascii_alnum(c) || c == '+' || c == '/' || c == '=')) {
          end = here;
          break;
        }
      }
    }
    out.push_back({open->start(), end, kPrivateKeyOrder, kPrivateKey, MarkerKind::Secret, false});
    // An opening within a header line of a key without its closing line is
    // that key's text: its lines are read once.
    from = no_close ? std::max(open->end(), end) : open->end();
  }
}

}  // namespace secrets
