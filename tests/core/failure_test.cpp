#include "core/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using failure::Refusal;

std::expected<int, Refusal> parse_digit(char c) {
  if (c < '0' || c > '9') return std::unexpected(Refusal{std::string("Not a digit: ") + c});
  return c - '0';
}

std::expected<void, Refusal> check_even(int n) {
  if (n % 2 != 0) return std::unexpected(Refusal{"Odd: " + std::to_string(n)});
  return {};
}

// Passing up into another expected, with void steps between.
std::expected<int, Refusal> sum_of_even_digits(char a, char b) {
  W5_TRY(first, parse_digit(a));
  W5_TRY_VOID(check_even(first));
  W5_TRY(second, parse_digit(b));
  W5_TRY_VOID(check_even(second));
  return first + second;
}

// Passing up into a variant that holds the error type, as a tool outcome does.
using Outcome = std::variant<std::string, Refusal>;
Outcome describe(char a, char b) {
  W5_TRY(sum, sum_of_even_digits(a, b));
  return "sum " + std::to_string(sum);
}

// Passing up into an expected with a wider error type.
struct Wider {
  explicit Wider(Refusal r) : text("wider: " + r.text) {}
  std::string text;
};
std::expected<int, Wider> widened(char a) {
  W5_TRY(digit, parse_digit(a));
  return digit;
}

TEST(Failure, TryBindsTheValueOrPassesTheFirstErrorUp) {
  struct Case {
    char a, b;
    std::variant<std::string, Refusal> expected;
  };
  const Case cases[] = {
      {'2', '4', std::string("sum 6")},
      {'x', '4', Refusal{"Not a digit: x"}},
      {'3', 'x', Refusal{"Odd: 3"}},
      {'2', 'x', Refusal{"Not a digit: x"}},
      {'2', '5', Refusal{"Odd: 5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.a, c.b), c.expected) << c.a << c.b;

  EXPECT_EQ(*widened('7'), 7);
  EXPECT_EQ(widened('y').error().text, "wider: Not a digit: y");
}

}  // namespace
