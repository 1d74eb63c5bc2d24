#include "text/polish_plural.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace lang {
namespace {

TEST(PolishPlural, Forms) {
  struct Case {
    std::uint64_t n;
    std::string_view expected;
  };
  const Case cases[] = {
      {1, "inny"},     {2, "inne"},      {3, "inne"},      {4, "inne"},       {22, "inne"},
      {23, "inne"},    {24, "inne"},     {102, "inne"},    {1002, "inne"},    {0, "innych"},
      {5, "innych"},   {11, "innych"},   {12, "innych"},   {13, "innych"},    {14, "innych"},
      {21, "innych"},  {25, "innych"},   {31, "innych"},   {101, "innych"},   {111, "innych"},
      {112, "innych"}, {114, "innych"},  {1001, "innych"}, {18446744073709551615u, "innych"},
      {18446744073709551614u, "innych"}, {18446744073709551602u, "inne"},
  };
  for (const Case& c : cases) EXPECT_EQ(polish_plural(c.n, "inny", "inne", "innych"), c.expected) << c.n;
}

}  // namespace
}  // namespace lang
