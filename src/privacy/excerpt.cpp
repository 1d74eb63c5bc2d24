#include "privacy/excerpt.h"

#include <vector>

#include "html/attachments.h"
#include "html/clean.h"
#include "html/text.h"
#include "privacy/mask_text.h"
#include "privacy/masked_texts.h"
#include "privacy/secrets.h"
#include "text/unicode.h"

namespace mask {

namespace {

std::string parsed_and_masked(MaskState& state, std::string_view html) {
  // Masked as the markup reads once parsed: what a comment, a script or a
  // stray tag splits in the text as written ("ghp_Zq8w<!-- -->N3kT...")
  // stands whole there. Relative links stay relative until the HTML view.
  // A text without tags, references, carriage returns or NULs reads the
  // same parsed, and is not parsed.
  constexpr std::string_view kParsed("<&\r\0", 4);
  const std::string read = html.find_first_of(kParsed) == std::string_view::npos
                               ? attachments::blank_space_entities(html)
                               : attachments::blank_space_entities(sanitize::clean_ticket_html(html, ""));
  return mask_text(state, read, *state.placeholders, false);
}

}  // namespace

std::string masked_ticket_html(MaskState& state, std::string_view html) {
  // Kept by the text as cached, so that a later view of it is not parsed
  // again either.
  if (!state.texts) return parsed_and_masked(state, html);
  if (const std::string* kept = state.texts->find(state, MaskedTexts::Kind::Html, html)) return *kept;
  std::string out = parsed_and_masked(state, html);
  state.texts->keep(state, MaskedTexts::Kind::Html, html, out);
  return out;
}

std::string ticket_html_view(MaskState& state, std::string_view html, std::string_view base_url) {
  return sanitize::clean_ticket_html(masked_ticket_html(state, html), base_url);
}

std::string ticket_html_view(MaskState& state, std::string_view html, std::span<const cache::Attachment> files,
                             std::string_view base_url) {
  const std::string masked = masked_ticket_html(state, html);
  // The references were masked with the text; the files' names are masked
  // as the list of files masks them, so that the two still meet.
  std::vector<cache::Attachment> shown;
  if (masked.find("attachment:") != std::string::npos) {
    shown.assign(files.begin(), files.end());
    for (cache::Attachment& file : shown) file.filename = mask_text_own_table(state, file.filename);
  }
  return sanitize::clean_ticket_html(
      attachments::link_attachment_refs(masked, std::span<const cache::Attachment>(shown)), base_url);
}

std::string ticket_markdown_view(MaskState& state, std::string_view html) {
  return comment_markdown_tables_masked(masked_ticket_html(state, html));
}

}  // namespace mask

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
  // Written from the one masking of the text, as its other views are.
  const std::string masked_html = mask::masked_ticket_html(state, html);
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
