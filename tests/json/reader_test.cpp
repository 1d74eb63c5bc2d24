/*
 * Tests the JSON reader in two forms: json::parse, which builds a value tree, and
 * json::PullReader, which reads or skips one value at a time. Malformed texts share one table, so
 * parse and skip_value must fail with the same message, line and column. The other tests probe
 * number kinds, unescaping, UTF-8 checks across sixteen-byte blocks, repeated keys, containers
 * built in place, the nesting limit and large input. Results are compared through
 * json::write_compact, so member order and which repeat survives are checked exactly.
 */
#include "json/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "json/record.h"
#include "json/writer.h"

namespace {

// text is a std::string so a case can hold control bytes and invalid UTF-8. message is the whole
// rendered error, its position included.
struct ParseCase {
  std::string text;
  std::string message;
};

// The column is the 1-based position of the byte where the error was found, or of the last byte
// read when the text runs out. So the empty text gives column 0, three spaces give 3, and in "1 2"
// the second number is byte 3. A byte-order mark is not skipped, a leading zero ends a number so
// "01" fails at column 2, and 1e400 fails instead of becoming infinity.
const ParseCase kMalformed[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12x4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {std::string("\"a\x01\""), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\xff\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"{\n  \"a\": x\n}", "expected value at line 2 column 8"},
      {"[\n1,\n2,\n]", "trailing comma at line 4 column 1"},
};

TEST(Parse, MalformedTextsFailWithTheirMessageAndPosition) {
  for (const ParseCase& c : kMalformed) {
    auto v = json::parse(c.text);
    ASSERT_FALSE(v.has_value()) << c.text;
    EXPECT_EQ(v.error().message(), c.message) << c.text;
  }
}

// Skipping checks strings without unescaping them; it must fail where reading does.
TEST(SkipValue, FailsLikeParseWithTheSameMessageAndPosition) {
  for (const ParseCase& c : kMalformed) {
    json::PullReader reader(c.text);
    // skip_value alone succeeds on "1 2" or "{} x" because their first value is whole. end() must
    // then refuse the trailing bytes, so the pair mirrors parse, and error() holds whichever step
    // failed.
    ASSERT_FALSE(reader.skip_value() && reader.end()) << c.text;
    EXPECT_EQ(reader.error().message(), c.message) << c.text;
  }
}

TEST(SkipValue, PassesEscapedAndMultiByteStrings) {
  const std::string texts[] = {
      R"(["a\\n\"b\u00e9\uD83D\uDE00 ż", "\/\b\f\r\t", "zażółć\n"])",
      R"({"k\u0041":"<p>x</p>\n\"y\"","n":[1,"\\"]})",
  };
  for (const std::string& text : texts) {
    json::PullReader reader(text);
    EXPECT_TRUE(reader.skip_value() && reader.end()) << text << ": " << reader.error().message();
    // An offset equal to the size shows the whole value was consumed. The string "\\" ends right
    // after an escaped backslash, so a skip that took every backslash before a quote as an escape
    // would run past it.
    EXPECT_EQ(reader.offset(), text.size()) << text;
  }
}

TEST(Parse, NumbersKeepTheirKind) {
  // Integers keep the narrowest exact kind: non-negative ones up to 18446744073709551615 are UInt,
  // and negative ones down to INT64_MIN are Int. One past either end becomes a Float. A fraction
  // or exponent makes a Float even when whole, as 2e3 does, and 1e-400 underflows to zero without
  // an error, unlike 1e400.
  auto v = json::parse("[0, 18446744073709551615, 18446744073709551616, -1, -9223372036854775808, "
                       "-9223372036854775809, 1.5, 2e3, -0, 1e-400]");
  ASSERT_TRUE(v.has_value()) << v.error().message();
  const json::Array& a = *v->as_array();
  EXPECT_EQ(*a[0].as_uint(), 0u);
  EXPECT_EQ(*a[1].as_uint(), 18446744073709551615u);
  EXPECT_EQ(*a[2].as_float(), 18446744073709551616.0);
  EXPECT_EQ(*a[3].as_int(), -1);
  EXPECT_EQ(*a[4].as_int(), INT64_MIN);
  EXPECT_EQ(*a[5].as_float(), -9223372036854775809.0);
  EXPECT_EQ(*a[6].as_float(), 1.5);
  EXPECT_EQ(*a[7].as_float(), 2000.0);
  ASSERT_NE(a[8].as_float(), nullptr);  // -0 is a float, as a signed zero
  EXPECT_TRUE(std::signbit(*a[8].as_float()));
  EXPECT_EQ(*a[9].as_float(), 0.0);
}

// Up to nineteen digits are summed without a check for overflow; integers
// around that length keep their kind and value.
TEST(Parse, IntegersAroundNineteenDigits) {
  struct Integer {
    std::string text;
    json::Number::Kind kind;
    std::uint64_t u;
    std::int64_t i;
    double f;
  };
  using K = json::Number::Kind;
  // Nineteen nines fit in a uint64 sum, and twenty digits stay UInt while the value is at most
  // 18446744073709551615. Twenty nines exceed that and become Float 1e20. Minus nineteen nines is
  // below -9223372036854775808, so it is Float too. A fraction or exponent makes Float even when
  // the digits would fit.
  const Integer cases[] = {
      {"999999999999999999", K::UInt, 999999999999999999u, 0, 0},
      {"9999999999999999999", K::UInt, 9999999999999999999u, 0, 0},
      {"10000000000000000000", K::UInt, 10000000000000000000u, 0, 0},
      {"18446744073709551615", K::UInt, 18446744073709551615u, 0, 0},
      {"99999999999999999999", K::Float, 0, 0, 1e20},
      {"-999999999999999999", K::Int, 0, -999999999999999999, 0},
      {"-9999999999999999999", K::Float, 0, 0, -9999999999999999999.0},
      {"1234567890123456789.5", K::Float, 0, 0, 1234567890123456789.5},
      {"12345678901234567890e-1", K::Float, 0, 0, 1234567890123456789.0},
      {"1234567890123456789]", K::UInt, 1234567890123456789u, 0, 0},
  };
  for (const Integer& c : cases) {
    json::PullReader reader(c.text);
    json::Number n;
    ASSERT_TRUE(reader.number(n)) << c.text << ": " << reader.error().message();
    // The reader must stop right after the last digit: at the end of the text, or one byte short
    // of it when a "]" follows.
    EXPECT_EQ(reader.offset(), c.text.find_first_of(']') == std::string::npos ? c.text.size() : c.text.size() - 1);
    ASSERT_EQ(n.kind, c.kind) << c.text;
    switch (c.kind) {
      case K::UInt: EXPECT_EQ(n.u, c.u) << c.text; break;
      case K::Int: EXPECT_EQ(n.i, c.i) << c.text; break;
      case K::Float: EXPECT_EQ(n.f, c.f) << c.text; break;
    }
  }
}

TEST(Parse, StringsAreUnescapedAndUtf8KeptAsIs) {
  auto v = json::parse(R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u0000x", "\ud83d\ude00", "zażółć 😀"])");
  ASSERT_TRUE(v.has_value()) << v.error().message();
  const json::Array& a = *v->as_array();
  EXPECT_EQ(*a[0].as_string(), "a\"b\\c/d\b\f\n\r\t");
  EXPECT_EQ(*a[1].as_string(), std::string("\xc3\xa9\0x", 4));
  EXPECT_EQ(*a[2].as_string(), "\xf0\x9f\x98\x80");
  EXPECT_EQ(*a[3].as_string(), "zażółć 😀");
}

// Strings and white space are scanned in blocks of sixteen bytes: what
// stands past the first block, or straddles two, reads as it does up front.
TEST(Parse, LongStringsAndWhitespaceReadAcrossBlocks) {
  const std::string a20(20, 'a');
  struct Good {
    std::string text;
    std::string value;
  };
  // Multi-byte letters, escapes and quotes are placed after runs of 15 and 20 plain bytes, and
  // strings follow white space runs longer than one block, mixed with line feeds, tabs and
  // carriage returns.
  const Good good[] = {
      {"\"" + std::string(15, 'a') + "ż" + a20 + "\"", std::string(15, 'a') + "ż" + a20},
      {"\"" + a20 + "zażółć gęślą jaźń 😀" + a20 + "\"", a20 + "zażółć gęślą jaźń 😀" + a20},
      {"\"" + a20 + "\\n" + a20 + "\\u0105" + a20 + "\"", a20 + "\n" + a20 + "ą" + a20},
      {"\"\\t" + a20 + "ł" + a20 + "\\\"" + a20 + "\"", "\t" + a20 + "ł" + a20 + "\"" + a20},
      {std::string(40, ' ') + "\n\r\t\"" + a20 + "\"" + std::string(33, '\n'), a20},
      {"\n" + std::string(15, ' ') + "\"" + a20 + "\"", a20},
      {"\n" + std::string(16, ' ') + "\t\r\n  \"" + a20 + "\"", a20},
      {"\n   \n" + std::string(30, ' ') + "\"x\"", "x"},
  };
  for (const Good& c : good) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text << ": " << v.error().message();
    ASSERT_TRUE(v->is_string()) << c.text;
    EXPECT_EQ(*v->as_string(), c.value) << c.text;
  }

  const ParseCase bad[] = {
      {"\"" + a20 + "\x01" + a20 + "\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 22"},
      {"\"" + a20 + "\\n" + a20 + "\x1f\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 44"},
      {"\"" + a20 + "\xff" + a20 + "\"", "invalid unicode code point at line 1 column 43"},
      {"\"" + std::string(15, 'a') + "\xc5" + a20 + "\"", "invalid unicode code point at line 1 column 38"},
      {"\"" + a20 + "\\n" + a20 + "\xc5\"", "invalid unicode code point at line 1 column 45"},
      {"\"" + a20 + "\\q" + a20 + "\"", "invalid escape at line 1 column 23"},
      {"\"" + a20 + a20, "EOF while parsing a string at line 1 column 41"},
      {"\"" + a20 + "\\n" + a20, "EOF while parsing a string at line 1 column 43"},
      {"[1," + std::string(30, ' ') + "x]", "expected value at line 1 column 34"},
      {"[" + std::string(20, '\n') + std::string(20, ' ') + "1 " + std::string(20, ' ') + "2]",
       "expected `,` or `]` at line 21 column 43"},
      {"[1,\n" + std::string(16, ' ') + "\tx]", "expected value at line 2 column 18"},
      {"[1,\n     \n" + std::string(20, ' ') + "x]", "expected value at line 3 column 21"},
  };
  for (const ParseCase& c : bad) {
    auto v = json::parse(c.text);
    ASSERT_FALSE(v.has_value()) << c.text;
    EXPECT_EQ(v.error().message(), c.message) << c.text;
  }
}

// Multi-byte characters are checked sixteen bytes at a time: each snippet
// stands at every place of a block, so it also straddles a block's end and
// meets the closing quote right after it.
TEST(Parse, MultiByteCharactersAtEveryPlaceOfABlock) {
  struct Snippet {
    std::string bytes;
    bool valid;
  };
  const Snippet snippets[] = {
      {"ż", true},
      {"żółć", true},
      {"ał", true},
      {"\xc2\x80\xdf\xbf", true},       // the ends of the two-byte range
      {"ł€ł", true},                     // three bytes among two-byte ones
      {"ż😀ż", true},                    // four bytes
      {"\xc0\xaf", false},               // overlong lead
      {"\xc1\xbf", false},
      {"ż\xbf", false},                  // a continuation byte without its lead
      {"\xbf", false},
      {"ż\xc5", false},                  // a lead byte without its continuation
      {"\xc5" "a", false},
      {"\xc5\xc5\x82", false},
      {"\xe2\x82", false},               // three bytes cut short
      {"\xed\xa0\x80", false},           // a surrogate
      {"\xf4\x90\x80\x80", false},       // past U+10FFFF
      {"\xf5\x80\x80\x80", false},
  };
  // After a first character that is already multi-byte, the places count
  // from that character on.
  for (const std::string lead_in : {"", "ą"})
  for (const Snippet& snippet : snippets) {
    // Zero to seventeen plain bytes before the snippet try every offset within a sixteen-byte
    // block and one past it. Zero, one or twenty bytes after it put the snippet right before the
    // closing quote, one byte before it, or well inside the string.
    for (std::size_t before = 0; before < 18; ++before) {
      for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{20}}) {
        const std::string body = lead_in + std::string(before, 'a') + snippet.bytes + std::string(after, 'b');
        const std::string text = "\"" + body + "\"";
        // &snippet - snippets is the snippet's index, so a failure names the snippet, its offset
        // and its tail.
        const std::string where = lead_in + " and snippet " + std::to_string(&snippet - snippets) + " at " +
                                  std::to_string(before) + ", " + std::to_string(after) + " after";
        auto v = json::parse(text);
        // json::read<std::string> is a third path, reading the text straight into a string, and
        // must agree with parse and with skipping.
        auto field = json::read<std::string>(text);
        json::PullReader skipping(text);
        const bool skipped = skipping.skip_value() && skipping.end();
        if (snippet.valid) {
          ASSERT_TRUE(v.has_value()) << where << ": " << v.error().message();
          EXPECT_EQ(*v->as_string(), body) << where;
          ASSERT_TRUE(field.has_value()) << where << ": " << field.error().message();
          EXPECT_EQ(*field, body) << where;
          EXPECT_TRUE(skipped) << where << ": " << skipping.error().message();
        } else {
          // Every invalid snippet is reported at the closing quote, whose column equals the text's
          // length, by all three paths alike.
          const std::string message = "invalid unicode code point at line 1 column " + std::to_string(text.size());
          ASSERT_FALSE(v.has_value()) << where;
          EXPECT_EQ(v.error().message(), message) << where;
          ASSERT_FALSE(field.has_value()) << where;
          EXPECT_EQ(field.error().message(), message) << where;
          ASSERT_FALSE(skipped) << where;
          EXPECT_EQ(skipping.error().message(), message) << where;
        }
      }
    }
  }
}

TEST(Parse, RepeatedKeyKeepsItsFirstPlaceAndTakesTheLaterValue) {
  auto v = json::parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(v.has_value());
  // Writing back shows that a repeated key keeps the place it first took but holds the later
  // value: "a" still comes before "b", with 3.
  EXPECT_EQ(json::write_compact(*v), R"({"a":3,"b":2})");

  // Repeats before and after an object grows large enough to be indexed.
  std::string text = "{";
  std::string expected = "{";
  // Both repeats of k3 come after ten members, and the repeat of k15 comes after all twenty. So
  // repeats are met at two different sizes of the object, and the expected text changes only the
  // values of k3 and k15, in their places.
  for (int i = 0; i < 20; ++i) {
    if (i == 10) text += R"("k3":"again","k3":"late",)";
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected += "\"k" + std::to_string(i) + "\":" + (i == 3 ? "\"late\"" : i == 15 ? "\"last\"" : std::to_string(i)) + ",";
  }
  text += R"("k15":"last"})";
  expected.back() = '}';
  auto big = json::parse(text);
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(json::write_compact(*big), expected);
}

TEST(Parse, RepeatedKeyOfAnotherKindReplacesTheEarlierValueWhole) {
  const std::string long_text(50, 'w');
  struct Repeat {
    std::string text;
    std::string compact;
  };
  const std::vector<Repeat> cases = {
      {R"({"a":[1,[2]],"b":0,"a":5})", R"({"a":5,"b":0})"},
      {R"({"a":")" + long_text + R"(","a":{"x":")" + long_text + R"("}})", R"({"a":{"x":")" + long_text + R"("}})"},
      {R"({"a":{"x":{"y":1}},"a":[true,null]})", R"({"a":[true,null]})"},
      {R"({"a":[1],"a":")" + long_text + R"("})", R"({"a":")" + long_text + R"("})"},
      {R"({"\u0061":1,"a\u0062":[1],"a":2,"ab":{}})", R"({"a":2,"ab":{}})"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(json::write_compact(*v), c.compact) << c.text;
  }
}

// Values are built in place while their containers are still being read;
// nested containers wide enough to move those places must not lose them.
TEST(Parse, NestedContainersKeepTheirPlaceWhileSiblingsGrow) {
  std::string items, members;
  // Three hundred items and members make nested containers wide enough to move the places of
  // values built in place while the outer container is still being read.
  for (int i = 0; i < 300; ++i) {
    items += (i ? "," : "") + std::to_string(i);
    members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":[" + std::to_string(i) + "]";
  }
  struct Same {
    std::string text;
    std::string written;
  };
  // In the first two cases the replaced value is itself a nested container. The last case replaces
  // an object holding both wide containers with an array holding them.
  const Same cases[] = {
      {R"({"a":1,"b":{"x":[1,2]},"a":{"c":[{"d":1,"e":2},[3,4]],"f":"g"}})",
       R"({"a":{"c":[{"d":1,"e":2},[3,4]],"f":"g"},"b":{"x":[1,2]}})"},
      {R"({"a":[1,{"b":2}],"z":0,"a":null})", R"({"a":null,"z":0})"},
      {"[{\"a\":[" + items + "]},{\"b\":{" + members + "}},\"end\"]",
       "[{\"a\":[" + items + "]},{\"b\":{" + members + "}},\"end\"]"},
      {"{\"x\":{\"y\":[" + items + "],\"x\":{" + members + "}},\"x\":[[" + items + "],{" + members + "}]}",
       "{\"x\":[[" + items + "],{" + members + "}]}"},
  };
  for (const Same& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text << ": " << v.error().message();
    EXPECT_EQ(json::write_compact(*v), c.written) << c.text;
  }
}

// Containers of changing size at one place read whole, repeated keys
// included, and keep no room beyond what they hold.
TEST(Parse, ContainersOfChangingSizeAtOnePlaceReadWhole) {
  std::string wide, wide_members;
  for (int i = 0; i < 100; ++i) {
    wide += (i ? "," : "") + std::to_string(i);
    wide_members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  }
  const std::string text = "[{\"a\":[1,2,3],\"o\":{\"x\":1,\"y\":2}},{\"a\":[" + wide + "],\"o\":{" + wide_members +
                           "}},{\"a\":[4],\"o\":{\"z\":3,\"z\":4}},{\"a\":[],\"o\":{}},{\"a\":[5,6],\"o\":{\"k1\":1,\"k2\":2,\"k1\":7}}]";
  const std::string written = "[{\"a\":[1,2,3],\"o\":{\"x\":1,\"y\":2}},{\"a\":[" + wide + "],\"o\":{" + wide_members +
                              "}},{\"a\":[4],\"o\":{\"z\":4}},{\"a\":[],\"o\":{}},{\"a\":[5,6],\"o\":{\"k1\":7,\"k2\":2}}]";
  auto v = json::parse(text);
  ASSERT_TRUE(v.has_value()) << v.error().message();
  EXPECT_EQ(json::write_compact(*v), written);
  // The small arrays after the wide one keep no room for a hundred items.
  const json::Array& rows = *v->as_array();
  // The arrays after the hundred-item one hold at most two items and must report a capacity of no
  // more than 4. The k99 lookup then checks that the wide object kept its last member.
  for (std::size_t i : {2u, 3u, 4u}) EXPECT_LE(rows[i].find("a")->as_array()->capacity(), 4u) << i;
  EXPECT_EQ(*rows[1].find("o")->find("k99")->as_uint(), 99u);
}

// Sibling objects of ever other sizes, with repeated keys, some of them
// large enough to be indexed: each reads whole, in its own order.
TEST(Parse, SiblingObjectsOfChangingSizeReadWhole) {
  // Builds an object with members m0 to m(size-1) and its expected writing. When repeat_at is set,
  // "m0":"early" goes before member repeat_at and "m0":"late" after all members, and the expected
  // text puts "late" at m0's first place. A non-empty object's trailing comma becomes the closing
  // brace; an empty one just gets "}".
  const auto object = [](int size, int repeat_at) {
    std::string text = "{", written = "{";
    for (int i = 0; i < size; ++i) {
      if (i == repeat_at) text += "\"m0\":\"early\",";
      text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
      written += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    if (repeat_at >= 0 && size > 0) {
      text += "\"m0\":\"late\",";
      written.replace(1, written.find(',') - 1, "\"m0\":\"late\"");
    }
    if (size > 0) text.back() = '}', written.back() = '}';
    else text += '}', written += '}';
    return std::pair(text, written);
  };
  struct Shape {
    int size;
    int repeat_at;  // -1: none
  };
  // Sizes rise and fall between 0 and 40, with repeats at various places, so objects of different
  // sizes are read one after another.
  const Shape shapes[] = {{7, -1}, {8, 5},  {6, -1}, {1, -1}, {0, -1}, {9, 8}, {15, 14}, {16, -1},
                          {3, 2},  {17, 3}, {2, -1}, {40, 20}, {5, 1}, {5, -1}, {12, -1}};
  std::string text = "[", written = "[";
  for (const Shape& s : shapes) {
    const auto [t, w] = object(s.size, s.repeat_at);
    // The same object one level deeper too, so each depth sees every size.
    text += "{\"o\":" + t + ",\"l\":[" + t + "]},";
    written += "{\"o\":" + w + ",\"l\":[" + w + "]},";
  }
  text.back() = ']';
  written.back() = ']';
  auto v = json::parse(text);
  ASSERT_TRUE(v.has_value()) << v.error().message();
  EXPECT_EQ(json::write_compact(*v), written);
  const json::Array& rows = *v->as_array();
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    const json::Object& o = *rows[i].find("o")->as_object();
    EXPECT_EQ(o.size(), static_cast<std::size_t>(shapes[i].size)) << i;
    // The check starts from m1 because m0 holds the string "late" in the objects with a repeat.
    for (int k = 1; k < shapes[i].size; ++k) EXPECT_EQ(*o.find("m" + std::to_string(k))->as_uint(), static_cast<std::uint64_t>(k)) << i;
  }
}

TEST(Parse, NestingOf127LevelsReadsAnd128Fail) {
  // The limit counts open containers. 127 nested arrays read, and so do 127 nested objects, each
  // holding the next. With 128 arrays the 128th "[" fails at column 128.
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(json::parse(ok).has_value());
  const std::string objects = [] {
    std::string s;
    for (int i = 0; i < 127; ++i) s += "{\"a\":";
    s += "1";
    return s + std::string(127, '}');
  }();
  EXPECT_TRUE(json::parse(objects).has_value());

  const std::string deep = std::string(128, '[') + std::string(128, ']');
  auto v = json::parse(deep);
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().message(), "recursion limit exceeded at line 1 column 128");
}

TEST(Parse, HugeNestingAndSizeNeitherCrashNorSlowDown) {
  // A million open brackets: fails at the limit without touching the rest.
  auto v = json::parse(std::string(1'000'000, '['));
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().text, "recursion limit exceeded");

  // An object of 200000 distinct keys plus repeats of each: a reader that is
  // quadratic in the keys would run far past the test's time limit.
  std::string text = "{";
  for (int i = 0; i < 200000; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // The 100000 repeats cover the even keys only, so the size stays 200000, k4 takes the repeat's
  // 0, and k5 keeps 5.
  for (int i = 0; i < 200000; i += 2) text += "\"k" + std::to_string(i) + "\":0,";
  text.back() = '}';
  auto big = json::parse(text);
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->as_object()->size(), 200000u);
  EXPECT_EQ(*big->find("k4")->as_uint(), 0u);
  EXPECT_EQ(*big->find("k5")->as_uint(), 5u);
}

TEST(Parse, TruncatedTextsNeverCrash) {
  const std::string text = R"({"a":[1,2.5e3,-4,{"b":"\u00e9\ud83d\ude00x"}],"c":true,"d":null,"e":"\n"})";
  // Every proper prefix, cut at each byte including inside escapes and surrogate pairs, must fail
  // cleanly, and only the whole text parses.
  for (std::size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(json::parse(text.substr(0, n)).has_value()) << n;
  EXPECT_TRUE(json::parse(text).has_value());
}

}  // namespace
