// UTF-8 text helpers of the server core: the strict check that every input
// line passes, the trimming of Unicode white space, and cutting by characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mcp {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each broken sequence replaced by U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);

// The text without Unicode white space at either end; the text must be
// valid UTF-8.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// The first `n` characters (Unicode scalar values) of a valid UTF-8 text,
// the whole text when it is shorter; never splits a character.
[[nodiscard]] std::string take_chars(std::string_view text, std::size_t n);

}  // namespace mcp
