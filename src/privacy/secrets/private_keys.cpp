#include "privacy/secrets/private_keys.h"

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
      for (std::size_t pos = open->end(); pos < text.size();) {
        const std::size_t here = pos;
        const char32_t c = unicode::next(text, pos);
        if (!(unicode::is_white_space(c) || is_ascii_alnum(c) || c == '+' || c == '/' || c == '=')) {
          end = here;
          break;
        }
      }
    }
    out.push_back({open->start(), end, kPrivateKeyOrder, kPrivateKey, MarkerKind::Secret, false});
    from = open->end();
  }
}

}  // namespace secrets
