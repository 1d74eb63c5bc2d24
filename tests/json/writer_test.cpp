/*
 * Tests the compact and pretty writers on number text, escapes and layout. It also checks that
 * parsing written text gives back the same value and, written again, the same text.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/reader.h"

namespace {

// Digits are the shortest that read back to the same double. Zero and magnitudes from 1e-5 up to
// below 1e16 are written plainly, with ".0" added when integral; all others get a bare exponent,
// and non-finite values become null.
TEST(Writer, FloatsTakeTheShortestFormWithAFractionOrAnExponent) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {8.0, "8.0"},
      {0.5, "0.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.00001, "0.00001"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1e21, "1e21"},
      {1.5e300, "1.5e300"},
      {0.000009, "9e-6"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json::write_compact(json::Value(c.value)), c.text) << c.text;
}

TEST(Writer, IntegersAndLiterals) {
  // Both 64-bit extremes are written exactly: the unsigned maximum and the signed minimum.
  EXPECT_EQ(json::write_compact(json::Value(18446744073709551615ull)), "18446744073709551615");
  EXPECT_EQ(json::write_compact(json::Value(static_cast<long long>(INT64_MIN))), "-9223372036854775808");
  EXPECT_EQ(json::write_compact(json::Value(-3)), "-3");
  EXPECT_EQ(json::write_compact(json::Array{true, false, nullptr}), "[true,false,null]");
}

TEST(Writer, StringsEscapeOnlyWhatJsonRequires) {
  // The "\\n" here is a backslash followed by n, so only its backslash is escaped.
  const json::Value v(std::string("q\"b\\n\nt\tr\rb\bf\f\x01\x1f\x7f zażółć/😀"));
  EXPECT_EQ(json::write_compact(v), "\"q\\\"b\\\\n\\nt\\tr\\rb\\bf\\f\\u0001\\u001f\x7f zażółć/😀\"");
}

// Pretty output indents two spaces per level, puts ": " after keys, keeps empty containers as []
// and {}, and ends without a newline.
TEST(Writer, PrettyLayout) {
  const json::Value v = json::Object{
      {"a", json::Array{}},
      {"b", json::Object{}},
      {"c", json::Array{1, json::Object{{"d", nullptr}, {"e", "x"}}}},
      {"f", 1.5},
  };
  EXPECT_EQ(json::write_pretty(v),
            "{\n"
            "  \"a\": [],\n"
            "  \"b\": {},\n"
            "  \"c\": [\n"
            "    1,\n"
            "    {\n"
            "      \"d\": null,\n"
            "      \"e\": \"x\"\n"
            "    }\n"
            "  ],\n"
            "  \"f\": 1.5\n"
            "}");
  EXPECT_EQ(json::write_compact(v), R"({"a":[],"b":{},"c":[1,{"d":null,"e":"x"}],"f":1.5})");
  EXPECT_EQ(json::write_pretty(json::Array{}), "[]");
  EXPECT_EQ(json::write_pretty(json::Value("x")), "\"x\"");
}

TEST(Writer, RoundTripsKeepKeyOrderAndValues) {
  const std::string texts[] = {
      R"({"z":1,"a":[0.1,-0.0,1e16,1e-7,18446744073709551615,-9223372036854775808],"m":{"q":"é\u0001\"","b":null}})",
      R"([[],{},[{}],"",true,false,123456.789,1000000000000000.0])",
  };
  for (const std::string& text : texts) {
    auto first = json::parse(text);
    ASSERT_TRUE(first.has_value()) << first.error().message();
    for (const bool pretty : {false, true}) {
      const std::string written = pretty ? json::write_pretty(*first) : json::write_compact(*first);
      auto second = json::parse(written);
      ASSERT_TRUE(second.has_value()) << written;
      EXPECT_EQ(*second, *first);
      // Writing the reparsed value again must give the very same text, so key order and number
      // forms stay stable.
      EXPECT_EQ(pretty ? json::write_pretty(*second) : json::write_compact(*second), written);
    }
  }
}

}  // namespace
