// The views the replies send of a ticket's HTML text (its description, a
// comment's notes, as cached): its HTML, its Markdown and a one-line
// excerpt. The text is masked once (`masked_ticket_html`) and every view is
// written from that one product, so no view shows what another hides:
//
//   masked = masked_ticket_html(state, notes)        // "<p>tel. [phone 1]</p>"
//   ticket_html_view(state, notes, files, base_url)  // the masked HTML, its file references linked, cleaned
//   ticket_markdown_view(state, notes)               // "tel. \[phone 1\]" as "tel. [phone 1]"
//   mcp::mask_excerpt(state, notes)                  // "tel. [phone 1]"
//
// The excerpt is the text of the masked HTML, white space folded to single
// blanks, and cut to 120 characters before an ellipsis without splitting a
// word it could keep or leaving half of a mask marker ("[phone 1", "[sec")
// at its end. Nothing here fails.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "privacy/mask_state.h"
#include "velloran/cache_records.h"

namespace mask {

// The one masking of the text: space entities read as blanks, masked with
// the state's own table, kept per text between calls as every text so
// masked is.
[[nodiscard]] std::string masked_ticket_html(MaskState& state, std::string_view html);

// The HTML view: the masked HTML cleaned as ticket HTML is shown
// (`sanitize::clean_ticket_html`, relative links against `base_url`).
[[nodiscard]] std::string ticket_html_view(MaskState& state, std::string_view html, std::string_view base_url);
// The same with the text's references to the ticket's files linked before
// it is cleaned (html/attachments.h). A reference is matched by its name as
// masked against each file's name as the reply's list of files shows it.
[[nodiscard]] std::string ticket_html_view(MaskState& state, std::string_view html,
                                           std::span<const cache::Attachment> files, std::string_view base_url);

// The Markdown view, as the user's own comment shows it
// (`mcp::comment_markdown` of the masked HTML, the labels' brackets as
// written; the secrets of the HTML's tables read where the HTML places
// its cells). Masked apart, the writer's escapes would part a value from
// the form that makes it one ("\\*:\\*:x").
[[nodiscard]] std::string ticket_markdown_view(MaskState& state, std::string_view html);

}  // namespace mask

namespace mcp {

inline constexpr std::size_t kExcerptChars = 120;

[[nodiscard]] std::string mask_excerpt(mask::MaskState& state, std::string_view html);

// Whether the text is the beginning of a label the masking writes
// ("[secret: GitHub token]", "[phone]", ...).
[[nodiscard]] bool keep_marker_closure(std::string_view text);

}  // namespace mcp
