/*
 * Checks the attachment helpers on fixed cases: blank space written as entities or as raw
 * characters becomes a plain space, entities decode and markup escapes, a typed file name finds
 * the newest matching file, and attachment:"name" references in ticket HTML become images or plain
 * names. Each test feeds a table of inputs and compares the output, naming the input on failure.
 */
#include "html/attachments.h"

#include <vector>

#include <gtest/gtest.h>

namespace attachments {
namespace {

// One input with the exact text expected back.
struct TextCase {
  const char* text;
  const char* expected;
};

// Only the blank space entities listed here are replaced, named ones case-sensitively; other
// entities, malformed or out-of-range references and broken UTF-8 stay as written. Nine digits of
// a numeric reference are read and ten are not, so "&#000000032;" becomes a space and
// "&#0000000032;" stays.
TEST(Attachments, BlankSpaceEntities) {
  const TextCase cases[] = {
      {"a&nbsp;b", "a b"},
      {"a&ensp;b&emsp;c&thinsp;d", "a b c d"},
      {"a&#160;b&#xA0;c&#XA0;d", "a b c d"},
      {"a&#x2009;b&#10;c&#+32;d", "a b c d"},
      {"a&#0000032;b", "a b"},
      {"&amp; &lt; &eacute; &#65; &NBSP; &Nbsp;", "&amp; &lt; &eacute; &#65; &NBSP; &Nbsp;"},
      {"a & b &; &#; &#x; &#+; &#-32; &#x20x;", "a & b &; &#; &#x; &#+; &#-32; &#x20x;"},
      {"&#4294967296; &#xD800; &#x110000;", "&#4294967296; &#xD800; &#x110000;"},
      {"&#000000032;", " "},
      {"&#0000000032;", "&#0000000032;"},
      {"&#x00000020;\xC3\xA9", " \xC3\xA9"},
      {"&&nbsp;", "& "},
      {"a\xC2\xA0" "b\xE2\x80\x83" "c\xE3\x80\x80" "d", "a b c d"},
      {"tab\tline\nfeed", "tab\tline\nfeed"},
      {"\xFF broken \xC3", "\xFF broken \xC3"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(blank_space_entities(c.text), c.expected) << c.text;
}

// The characters only: an entity in a plain text is what was typed.
TEST(Attachments, BlankSpaceCharacters) {
  // Raw no-break, em and ideographic spaces become plain spaces; entities are kept because a plain
  // text holds them as typed.
  const TextCase cases[] = {
      {"a\xC2\xA0" "b\xE2\x80\x83" "c\xE3\x80\x80" "d", "a b c d"},
      {"a&nbsp;b&#160;c", "a&nbsp;b&#160;c"},
      {"tab\tline\nfeed", "tab\tline\nfeed"},
      {"\xFF broken \xC3", "\xFF broken \xC3"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(blank_space_characters(c.text), c.expected) << c.text;
}

// Decoding is done once, so "&amp;lt;" gives "&lt;", and it leaves "&apos;" and "&#x27;" alone.
TEST(Attachments, DecodeAndEscape) {
  const TextCase decoded[] = {
      {"&lt;b&gt;", "<b>"},
      {"&amp;lt;", "&lt;"},
      {"&quot;x&quot; &#39;y&#39; a&amp;b&nbsp;c", "\"x\" 'y' a&b c"},
      {"&apos; &#x27;", "&apos; &#x27;"},
  };
  for (const TextCase& c : decoded) EXPECT_EQ(decode_text_entities(c.text), c.expected) << c.text;
  // The apostrophe is not escaped; the other four characters are.
  EXPECT_EQ(escape_html("Tom's <a & \"b\">"), "Tom's &lt;a &amp; &quot;b&quot;&gt;");
}

// The fields the attachment functions read from each file in these tests.
struct File {
  std::uint64_t id;
  std::string filename;
  std::string created_on;
  std::optional<std::string> thumbnail_url;
};

// Names match without regard to case, non-ASCII letters included, and a no-break space in the
// stored name matches a space or "&nbsp;" in the typed one. The newest created_on wins (2 over 3
// and 1), and on equal dates the later entry wins (6 over 5).
TEST(Attachments, FindsTheNewestOfAName) {
  const std::vector<File> files = {
      {1, "Shot.PNG", "2025-01-02T10:00:00Z", "/t/1"},
      {2, "shot.png", "2025-03-01T10:00:00Z", "/t/2"},
      {3, "shot.png", "2025-02-01T10:00:00Z", "/t/3"},
      {4, "a\xC2\xA0" "b.txt", "2025-01-01T00:00:00Z", std::nullopt},
      {5, "same.png", "2025-01-01T00:00:00Z", "/t/5"},
      {6, "same.png", "2025-01-01T00:00:00Z", "/t/6"},
      {7, "\xC5\x81\xC3\x93" "D\xC5\xBA.jpg", "2025-01-01T00:00:00Z", "/t/7"},
  };
  struct Case {
    const char* name;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"shot.png", 2}, {"SHOT.png", 2},    {"a b.txt", 4},  {"a&nbsp;b.txt", 4},
      {"same.png", 6}, {"ŁóDŹ.JPG", 7},    {"missing.png", std::nullopt},
  };
  for (const Case& c : cases) {
    const File* found = find_attachment(c.name, std::span<const File>(files));
    EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected) << c.name;
  }
}

TEST(Attachments, LinksReferences) {
  const std::vector<File> files = {
      {11, "diagram.png", "2025-01-01T00:00:00Z", "/t/11"},
      {12, "diagram.png", "2025-02-01T00:00:00Z", "/t/12"},
      {13, "log.txt", "2025-01-01T00:00:00Z", std::nullopt},
      {14, "R&D \"plan\".png", "2025-01-01T00:00:00Z", "/t/14"},
  };
  // A match with a thumbnail becomes an img carrying the newest file's id and the name as written;
  // otherwise only the escaped name is left. Unquoted or unclosed references stay as they are.
  const TextCase cases[] = {
      {"<p>See attachment:\"diagram.png\" here</p>", "<p>See <img data-att=\"12\" alt=\"diagram.png\"> here</p>"},
      {"attachment:\"DIAGRAM.png\"", "<img data-att=\"12\" alt=\"DIAGRAM.png\">"},
      {"attachment:\"log.txt\"", "log.txt"},
      {"attachment:\"gone.png\"", "gone.png"},
      {"attachment:\"a<b>.png\"", "a&lt;b&gt;.png"},
      {"attachment:\"R&amp;D &quot;plan&quot;.png", "attachment:\"R&amp;D &quot;plan&quot;.png"},
      {"x attachment:\"R&amp;D .png\" y", "x R&amp;D .png y"},
      {"attachment:\"diagram.png\" and attachment:\"log.txt\"",
       "<img data-att=\"12\" alt=\"diagram.png\"> and log.txt"},
      {"attachment:\"unclosed.png", "attachment:\"unclosed.png"},
      {"attachment:\"log.txt\" then attachment:\"unclosed", "log.txt then attachment:\"unclosed"},
      {"attachment:diagram.png", "attachment:diagram.png"},
      {"", ""},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(link_attachment_refs(c.text, std::span<const File>(files)), c.expected) << c.text;

  // The reference is decoded before matching, so "R&amp;D.png" finds "R&D.png", while alt keeps
  // the escaped form.
  const std::vector<File> ampersand = {{21, "R&D.png", "2025-01-01T00:00:00Z", "/t/21"}};
  EXPECT_EQ(link_attachment_refs("attachment:\"R&amp;D.png\"", std::span<const File>(ampersand)),
            "<img data-att=\"21\" alt=\"R&amp;D.png\">");
}

}  // namespace
}  // namespace attachments
