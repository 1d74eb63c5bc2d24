#include "privacy/excerpt.h"

#include "html/attachments.h"
#include "html/text.h"
#include "privacy/mask_text.h"
#include "privacy/secrets.h"
#include "text/unicode.h"

namespace mcp {

namespace {

bool begins(std::string_view label, std::string_view text) {
  return label.size() >= text.size() && label.substr(0, text.size()) == text;
}

// The text on one line: each run of white space one blank, none at the
// ends.
std::string one_line(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  bool blank = false;
  while (pos < text.size()) {
    std::size_t at = pos;
    char32_t c = unicode::next(text, pos);
    if (unicode::is_white_space(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out.append(text.substr(at, pos - at));
  }
  return out;
}

}  // namespace

bool keep_marker_closure(std::string_view text) {
  for (const secrets::SecretRule& rule : secrets::rule_table()) {
    if (!rule.label.empty() && begins(rule.label, text)) return true;
  }
  constexpr std::string_view kPlain[] = {"[secret]", "[phone]", "[pesel]", "[nip]",
                                         "[iban]",   "[card]",  "[secret: private key]"};
  for (std::string_view label : kPlain) {
    if (begins(label, text)) return true;
  }
  return false;
}

namespace {

std::string masked_excerpt(mask::MaskState& state, std::string_view html) {
  // Written from the HTML as masked for the ticket's other views (its
  // Markdown is written from the same masking): it shows nothing they hide.
  const std::string masked_html = mask::mask_text_own_table(state, attachments::blank_space_entities(html));
  const std::string masked = one_line(attachments::decode_text_entities(sanitize::html_to_text(masked_html)));
  if (unicode::char_count(masked) <= kExcerptChars) return masked;

  std::string prefix = unicode::take_chars(masked, kExcerptChars);
  std::string cut;
  if (masked[prefix.size()] == ' ') {
    cut = prefix;
  } else {
    std::size_t blank = prefix.rfind(' ');
    cut = blank == std::string::npos ? std::string() : prefix.substr(0, blank);
  }

  std::size_t open = cut.rfind('[');
  if (open != std::string::npos && cut.find(']', open) == std::string::npos) {
    std::string_view tail = std::string_view(cut).substr(open);
    if (secrets::is_marker_kind(tail) || keep_marker_closure(tail) || (tail.size() <= 7 && begins("[email]", tail))) {
      cut.resize(open);
    }
  }
  return cut + "…";
}

}  // namespace

std::string mask_excerpt(mask::MaskState& state, std::string_view html) {
  using Kind = mask::MaskedTexts::Kind;
  if (!state.texts) return masked_excerpt(state, html);
  if (const std::string* kept = state.texts->find(state, Kind::Excerpt, html)) return *kept;
  std::string out = masked_excerpt(state, html);
  state.texts->keep(state, Kind::Excerpt, html, out);
  return out;
}

}  // namespace mcp
