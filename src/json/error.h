// The reading error: one text, with the position where it was found when it
// was read from JSON text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace json {

struct Position {
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // from 1
};

struct Error {
  std::string text;                 // e.g. "missing field `id`"
  std::optional<Position> position; // set when read from text

  // The text, followed by " at line L column C" when there is a position.
  [[nodiscard]] std::string message() const;
};

}  // namespace json
