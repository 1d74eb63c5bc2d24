// One-line excerpts of ticket HTML for the rows of tool replies: the text
// of the HTML as masked for the ticket's other views (`mask_text_own_table`
// of it, which its Markdown is written from too), so that an excerpt shows
// nothing they hide; white space folded to single blanks, and cut to 120
// characters before an ellipsis without splitting a
// word it could keep or leaving half of a mask marker ("[phone 1", "[sec")
// at its end. Nothing here fails.
#pragma once

#include <string>
#include <string_view>

#include "privacy/mask_state.h"

namespace mcp {

inline constexpr std::size_t kExcerptChars = 120;

[[nodiscard]] std::string mask_excerpt(mask::MaskState& state, std::string_view html);

// Whether the text is the beginning of a label the masking writes
// ("[secret: GitHub token]", "[phone]", ...).
[[nodiscard]] bool keep_marker_closure(std::string_view text);

}  // namespace mcp
