/*
 * Formats an error's text, adding its line and column when it has a position.
 */
#include "json/error.h"

#include <fmt/format.h>

namespace json {

std::string Error::message() const {
  if (!position) return text;
  return fmt::format("{} at line {} column {}", text, position->line, position->column);
}

}  // namespace json
