// The one road of every text to the assistant: normalised to NFC, cut into
// plain segments and links, secrets and personal numbers masked in both,
// and, while masking is on, every person the mention finder recognises
// replaced by a label ("Person-4", "@Person-4", "[email]").
//
// Secrets and people are found in the text as a person reads it (see
// `text_view.h`: no-break spaces as blanks, invisible characters and inline
// tags as nothing, references and full-width forms as their characters), in
// every field alike; what they leave is written as it stands, and a mask
// over an inline tag keeps the tag after its label ("password:
// <b>Xy7q</b>Zt9w" becomes "password: <b>[password]</b>").
//
// A line that names a credential ("password", "token", "hasło", ...) makes
// the secret masking of every segment on it stricter, also across a link in
// the middle of the line. Links are masked on their percent-decoded
// characters and rebuilt with the escapes they were written with, so that a
// link with nothing to mask comes back byte for byte. With masking off the
// text is not normalised and people stay, but secrets are still masked.
//
// Nothing here fails. Labels may hand out pseudonym numbers (see
// `labels.h`); personal numbers are numbered in the table passed in.
#pragma once

#include <string>
#include <string_view>

#include "privacy/mask_state.h"

namespace secrets {
class PlaceholderTable;
}

namespace mask {

// `case_marks` adds ":gen", ":dat", ... after the label of a name written in
// that case, as the preposition before it or its own form shows.
[[nodiscard]] std::string mask_text(MaskState& state, std::string_view text, secrets::PlaceholderTable& placeholders,
                                    bool case_marks);
// With the state's own placeholder table, so a number reads the same in
// every text of the call.
[[nodiscard]] std::string mask_text_own_table(MaskState& state, std::string_view text);
// With a new table of its own, leaving the call's numbering untouched.
[[nodiscard]] std::string mask_text_fresh(MaskState& state, std::string_view text);
// A note's text (a ticket's note, a free note) with the state's own table:
// white space outside ASCII reads as blanks first, as in ticket texts, so
// "Hasło<U+00A0>: x" is a key and its value there too.
[[nodiscard]] std::string mask_note_text(MaskState& state, std::string_view text);
// The Markdown that `mcp::comment_markdown` writes of a comment's HTML, with
// the secrets of the HTML's tables already replaced by their labels: read
// where the HTML places its cells (spanned rows and columns, header cells in
// a row of values, tables nested in a cell), which the Markdown no longer
// shows. The rest of its masking is `mask_text`'s.
[[nodiscard]] std::string comment_markdown_tables_masked(std::string_view html);

}  // namespace mask

namespace secrets {

// A stored proposal text with sealed values, masked again for the
// assistant: each sealed value gets the number that `placeholders` gives it,
// and the text around is masked with its old numbers dropped.
[[nodiscard]] std::string mask_kept_markers(PlaceholderTable& placeholders, std::string_view text,
                                            mask::MaskState& state);

}  // namespace secrets
