/*
 * Checks url::parse and url::serialize. Absolute texts are normalized when written back, relative
 * texts resolve against a base passed by pointer, and failures carry a ParseError kind. Each case
 * asserts success or failure before it dereferences the result or reads error().
 */
#include "html/url.h"

#include <gtest/gtest.h>

namespace url {
namespace {

TEST(Url, ParsesAndWritesBack) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Scheme and host are lowercased, a port equal to the scheme's default (443, 21) is dropped
  // while 8080 stays, and dot segments are removed, encoded ones included. Tabs and line feeds are
  // deleted anywhere, backslashes act as slashes, and spaces and quotes are percent-encoded. In
  // "0x7f.1" the hex part gives 127 and the last part fills the three remaining bytes, giving
  // 127.0.0.1.
  const Case cases[] = {
      {"https://example.com", "https://example.com/"},
      {"HTTPS://Example.COM:443/a/./b/../c?q=1#top", "https://example.com/a/c?q=1#top"},
      {"http://example.com:8080/", "http://example.com:8080/"},
      {"http://user:pw@example.com/", "http://user:pw@example.com/"},
      {"  https://example.com/a b  ", "https://example.com/a%20b"},
      {"https://ex\tample.com/p\nath", "https://example.com/path"},
      {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
      {"http://example.com/%2e%2E/x", "http://example.com/x"},
      {"https://example.com/?a='b'\"c\"", "https://example.com/?a=%27b%27%22c%22"},
      {"https://example.com/#a b`c", "https://example.com/#a%20b%60c"},
      {"https://żółw.pl/", "https://xn--w-uga1v8h.pl/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://[0:0::1]/", "http://[::1]/"},
      {"ftp://files.test:21/a", "ftp://files.test/a"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"JavaScript:alert(1)", "javascript:alert(1)"},
      {"java\tscript:alert(1)", "javascript:alert(1)"},
  };
  for (const Case& c : cases) {
    auto parsed = parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(serialize(*parsed), c.expected) << c.text;
  }
}

TEST(Url, ResolvesRelativeTextsAgainstABase) {
  // The base path ends in a slash, so relative paths resolve inside "issues/".
  auto base = parse("https://tracker.test/redmine/issues/");
  ASSERT_TRUE(base);
  struct Case {
    const char* text;
    const char* expected;
  };
  // Going above the root stops there, and "//" or "\\\\" keep only the base's scheme. "https:page"
  // shares the base's scheme and is read as a relative path, but "http:page" takes "page" as its
  // host. An empty text returns the base.
  const Case cases[] = {
      {"/attachments/1", "https://tracker.test/attachments/1"},
      {"files/a.png", "https://tracker.test/redmine/issues/files/a.png"},
      {"../projects", "https://tracker.test/redmine/projects"},
      {"../../../../x", "https://tracker.test/x"},
      {"?tab=history", "https://tracker.test/redmine/issues/?tab=history"},
      {"#note-3", "https://tracker.test/redmine/issues/#note-3"},
      {"", "https://tracker.test/redmine/issues/"},
      {"//other.test/p", "https://other.test/p"},
      {"\\\\other.test\\p", "https://other.test/p"},
      {"\\root", "https://tracker.test/root"},
      {"https:page", "https://tracker.test/redmine/issues/page"},
      {"http:page", "http://page/"},
      {"https://elsewhere.test/x", "https://elsewhere.test/x"},
      {"a b<c>", "https://tracker.test/redmine/issues/a%20b%3Cc%3E"},
  };
  for (const Case& c : cases) {
    auto resolved = parse(c.text, &*base);
    ASSERT_TRUE(resolved) << c.text;
    EXPECT_EQ(serialize(*resolved), c.expected) << c.text;
  }
}

TEST(Url, Failures) {
  auto mail = parse("mailto:x@y.test");
  ASSERT_TRUE(mail);
  struct Case {
    const char* text;
    const Url* base;
    ParseError expected;
  };
  // A relative text fails with NoScheme without a base and also against the mailto base, and a
  // text starting with a digit has no scheme. Empty hosts, spaces, ports above 65535 or with
  // letters, an unclosed bracket and parts above 255 are Invalid.
  const Case cases[] = {
      {"/relative", nullptr, ParseError::NoScheme},
      {"page.html", nullptr, ParseError::NoScheme},
      {"1http://x.test/", nullptr, ParseError::NoScheme},
      {"/relative", &*mail, ParseError::NoScheme},
      {"http://", nullptr, ParseError::Invalid},
      {"http://exa mple.test/", nullptr, ParseError::Invalid},
      {"http://example.test:99999/", nullptr, ParseError::Invalid},
      {"http://example.test:8x/", nullptr, ParseError::Invalid},
      {"http://[::1/", nullptr, ParseError::Invalid},
      {"http://256.256.256.256/", nullptr, ParseError::Invalid},
  };
  for (const Case& c : cases) {
    auto parsed = parse(c.text, c.base);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace url
