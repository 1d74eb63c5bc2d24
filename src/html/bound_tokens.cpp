/*
 * Reads markup as the parser's tokenizer would, without building a tree, and decides from the tags
 * alone whether a document stays within every bound. One pass of an attribute state machine reads
 * each tag and digests its names and values, so tags and attributes compare as 64-bit numbers
 * rather than as strings. Raw content such as a script or a style is skipped to its closing tag,
 * so its text is never taken for tags. within_bounds runs both over the whole markup and keeps two
 * counters that only grow, so the values they reach bound the depth and the reopened formatting
 * elements from above.
 */
#include "html/bound_tokens.h"

#include <algorithm>

namespace sanitize::bound {
namespace {

// Xors each byte into the hash and then multiplies. With `fold`, the capitals A to Z read as lower
// case, so "HREF" and "href" digest alike. Because it is constexpr, the digest of a fixed name is
// computed at compile time.
constexpr std::uint64_t digest(std::string_view text, bool fold) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(fold ? lower(c) : c)) * 1099511628211ULL;
  return hash;
}

// Only `text` is folded, so `lower_case` must already be lower case: equal_folded("Text/HTML",
// "text/html") holds, but equal_folded("text/html", "Text/HTML") does not.
bool equal_folded(std::string_view text, std::string_view lower_case) {
  return text.size() == lower_case.size() &&
         std::equal(text.begin(), text.end(), lower_case.begin(), [](char a, char b) { return lower(a) == b; });
}

// This is compared with the folded digests of attribute names, so the literal, which is already
// lower case, is digested without folding.
constexpr std::uint64_t kEncoding = digest("encoding", false);

// Elements that never stay open, whatever their content.
bool never_open(GumboTag tag) {
  // within_bounds adds no depth for these start tags.
  switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND: return true;
    default: return false;
  }
}

// The same fourteen tags as kFormatting in bound_tree.cpp. within_bounds counts their start tags
// against kMostReopened.
bool is_formatting(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U: return true;
    default: return false;
  }
}

}  // namespace

// Any tag not named here reads as Markup. That includes noscript, unknown tags, and a name too
// long for the lookup, which comes back as GUMBO_TAG_UNKNOWN.
Content content_of(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: return Content::RawText;
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_TITLE: return Content::Rcdata;
    case GUMBO_TAG_SCRIPT: return Content::Script;
    case GUMBO_TAG_PLAINTEXT: return Content::Plaintext;
    default: return Content::Markup;
  }
}

// `at` must index a "<" that has at least one more byte after it, because html[at + 1] is read
// without a check. The tag ends at the first ">" outside a quoted value: "<a title='>'>" ends at
// 13, not at 11.
std::optional<Tag> read_tag(std::string_view html, std::size_t at) {
  Tag tag;
  tag.start = at;
  std::size_t i = at + 1;
  if (html[i] == '/') {
    tag.is_end = true;
    ++i;
  }
  const std::size_t name_from = i;
  // The name runs to a space, "/" or ">", so "<a/b>" has the name "a". Only 32 bytes are stored,
  // but name_digest covers the whole name, so two long names that share a prefix still differ.
  for (; i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>'; ++i)
    if (tag.name.size() < 32) tag.name.push_back(lower(html[i]));
  tag.name_digest = digest(html.substr(name_from, i - name_from), true);
  // A name of 32 bytes or more becomes GUMBO_TAG_UNKNOWN rather than being looked up by its stored
  // prefix.
  tag.tag = tag.name.size() < 32 ? gumbo_tagn_enum(tag.name.data(), static_cast<unsigned>(tag.name.size()))
                                 : GUMBO_TAG_UNKNOWN;
  // The tokenizer's attribute states, folded together. BeforeName also serves after an unquoted
  // value ends at a space, and AfterQuoted serves after a closing quote. In both, a "/" leads to
  // SelfClosing and any other non-space byte starts a new attribute.
  enum class State { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted, SelfClosing };
  State state = State::BeforeName;
  char quote = 0;
  std::size_t name_start = 0;
  std::size_t name_end = 0;
  std::size_t value_start = 0;
  // Every attribute is counted as written. The start of the 65th attribute, the first one past
  // kMostAttributes, becomes kept_end, which is where the kept attributes end.
  const auto begin_attribute = [&](std::size_t start) {
    ++tag.count;
    name_start = start;
    if (tag.count == kMostAttributes + 1) tag.kept_end = start;
  };
  // The parser keeps the first of attributes of the same name.
  std::vector<std::uint64_t> names;
  // An attribute ends once; one without a value has an empty one.
  const auto end_attribute = [&](std::size_t value_end) {
    // No value can end at offset 0, because the tag's "<" stands there. So 0 means the attribute
    // has no value, and it gets the empty one.
    const bool valued = value_end > 0;
    // Attributes past kMostAttributes add nothing to the digest, the names or the values. The only
    // thing they move is dropped_end, which ends up at the end of the last of them.
    if (tag.count <= kMostAttributes) {
      const std::uint64_t name = digest(html.substr(name_start, name_end - name_start), true);
      // A repeated name adds nothing to the digest, because the parser keeps the first attribute
      // of a name. Its value range is still recorded in values.
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
        const std::string_view value = valued ? html.substr(value_start, value_end - value_start) : std::string_view();
        // Summing makes the digest independent of order: "<b x=1 y=2>" and "<b y=2 x=1>" add the
        // same two terms.
        tag.attributes += name * 31 + digest(value, false);
        // Only the first encoding attribute is read, and its value is matched without regard to
        // case.
        if (name == kEncoding) tag.html_encoding = equal_folded(value, "text/html") || equal_folded(value, "application/xhtml+xml");
      }
      if (valued) tag.values.emplace_back(value_start, value_end);
    } else {
      tag.dropped_end = valued ? value_end : name_end;
    }
  };
  for (; i < html.size(); ++i) {
    const char c = html[i];
    // Inside quotes only the matching quote counts. A ">", spaces and the other kind of quote all
    // belong to the value.
    if (state == State::Quoted) {
      if (c == quote) {
        end_attribute(i);
        state = State::AfterQuoted;
      }
      continue;
    }
    const bool space = is_space(c);
    // A ">" outside quotes ends the tag in any state and also ends the attribute in progress. A
    // bare name gets the empty value, and "a=>" gets an empty value that starts and ends at the
    // ">".
    if (c == '>') {
      if (state == State::Name) {
        name_end = i;
        end_attribute(0);
      } else if (state == State::AfterName) {
        end_attribute(0);
      } else if (state == State::BeforeValue) {
        value_start = i;
        end_attribute(i);
      } else if (state == State::Unquoted) {
        end_attribute(i);
      }
      // The tag is self-closing only when "/" stands directly before ">". "<br/>" is; "<br / >" is
      // not, because the space sends the state back to BeforeName.
      tag.self_closing = state == State::SelfClosing;
      tag.end = i + 1;
      return tag;
    }
    switch (state) {
      case State::BeforeName:
      case State::SelfClosing:
      case State::AfterQuoted:
        if (c == '/') {
          state = State::SelfClosing;
        } else if (space) {
          state = State::BeforeName;
        } else {
          begin_attribute(i);
          state = State::Name;
        }
        break;
      case State::Name:
        // A "=" directly after the name starts the value. A "/" ends a valueless attribute at
        // once. A space moves to AfterName to wait for a possible "=".
        if (space || c == '/' || c == '=') {
          name_end = i;
          if (c == '=') {
            state = State::BeforeValue;
          } else if (c == '/') {
            end_attribute(0);
            state = State::SelfClosing;
          } else {
            state = State::AfterName;
          }
        }
        break;
      case State::AfterName:
        if (c == '=') {
          state = State::BeforeValue;
        } else if (!space) {
          // Any other byte after the name and its spaces ends that attribute without a value and
          // starts the next one, so "<a x y>" has two attributes.
          end_attribute(0);
          if (c == '/') {
            state = State::SelfClosing;
          } else {
            begin_attribute(i);
            state = State::Name;
          }
        }
        break;
      case State::BeforeValue:
        if (c == '"' || c == '\'') {
          quote = c;
          value_start = i + 1;
          state = State::Quoted;
        } else if (!space) {
          value_start = i;
          state = State::Unquoted;
        }
        break;
      case State::Unquoted:
        // An unquoted value ends only at a space or ">". Quotes within it are value bytes.
        if (space) {
          end_attribute(i);
          state = State::BeforeName;
        }
        break;
      case State::Quoted: break;
    }
  }
  // The markup ended before the tag's ">", and the tokenizer drops such a tag.
  return std::nullopt;
}

// Yields nothing unless "&#" stands at `at`. An "x" or "X" after it switches to hexadecimal
// digits. No ";" is required or read. A reference with no digits has the value 0 and so yields
// nothing.
std::optional<Digits> out_of_range_reference(std::string_view html, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= html.size() || html[i] != '#') return std::nullopt;
  ++i;
  const bool hex = i < html.size() && (html[i] == 'x' || html[i] == 'X');
  if (hex) ++i;
  const std::size_t start = i;
  std::uint32_t value = 0;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && lower(c) >= 'a' && lower(c) <= 'f') {
      digit = static_cast<unsigned>(lower(c) - 'a' + 10);
    } else {
      break;
    }
    // The value saturates at 0x110000, so no run of digits can overflow: "&#2147483648;" reaches
    // that value at its seventh digit and stays there.
    value = std::min<std::uint32_t>(0x110000, value * (hex ? 16 : 10) + digit);
  }
  if (value < 0x110000) return std::nullopt;
  // start and end bracket the digits alone, without the "&#", the "x" or any ";".
  return Digits{start, i, hex};
}

namespace {

// Whether "<script" or "</script" (`end`) stands at `at`, followed by what
// ends a tag name.
bool script_tag_at(std::string_view html, std::size_t at, bool end) {
  constexpr std::string_view kName = "script";
  std::size_t i = at + 1;
  if (end) {
    if (i >= html.size() || html[i] != '/') return false;
    ++i;
  }
  for (const char c : kName) {
    if (i >= html.size() || lower(html[i]) != c) return false;
    ++i;
  }
  return i < html.size() && (is_space(html[i]) || html[i] == '/' || html[i] == '>');
}

// A script ends at "</script" except where "<!--" and then "<script" put
// it into the state where that end tag only ends the inner "<script".
std::size_t script_end(std::string_view html, std::size_t from) {
  // Data ends at "</script". "<!--" enters Escaped, where "</script" still ends the script but
  // "<script" moves to DoubleEscaped. In DoubleEscaped, "</script" only returns to Escaped, and
  // "-->" in either escaped state returns to Data. For example, "<!--<script>x</script>y</script>"
  // ends at the second "</script".
  enum class State { Data, Escaped, DoubleEscaped };
  State state = State::Data;
  std::size_t dashes_from = 0;  // the first place where "-->" may end the escape
  for (std::size_t i = from; i < html.size(); ++i) {
    const char c = html[i];
    // The dashes of "-->" must start at or after dashes_from. Because dashes_from is set to the
    // first dash of "<!--", "<!-->" returns to Data at once.
    if (c == '>' && state != State::Data && i >= dashes_from + 2 && html[i - 1] == '-' && html[i - 2] == '-') {
      state = State::Data;
      continue;
    }
    if (c != '<') continue;
    if (state == State::Data && html.substr(i).starts_with("<!--")) {
      state = State::Escaped;
      dashes_from = i + 2;
      // Moves to the last dash of "<!--", which the "-->" test may still use.
      i += 3;
      continue;
    }
    if (script_tag_at(html, i, true)) {
      if (state != State::DoubleEscaped) return i;
      state = State::Escaped;
      // Dashes before this tag cannot form the "-->" that leaves the escape.
      dashes_from = i + 1;
    } else if (state == State::Escaped && script_tag_at(html, i, false)) {
      state = State::DoubleEscaped;
      dashes_from = i + 1;
    }
  }
  // A script that never meets its end tag runs to the end of the markup.
  return html.size();
}

}  // namespace

// `name` must be lower case, because only the markup is folded. A match needs a space, "/" or ">"
// after the name. So "</styles>" does not end a style, and neither does a "</style" that ends the
// markup. After each miss the search resumes two bytes past that "</".
std::size_t raw_content_end(std::string_view html, std::size_t from, std::string_view name) {
  if (name == "script") return script_end(html, from);
  for (std::size_t at = from;; at += 2) {
    at = html.find("</", at);
    if (at == std::string_view::npos) return html.size();
    std::size_t k = 0;
    while (k < name.size() && at + 2 + k < html.size() && lower(html[at + 2 + k]) == name[k]) ++k;
    const std::size_t after = at + 2 + k;
    if (k == name.size() && after < html.size() &&
        (is_space(html[after]) || html[after] == '/' || html[after] == '>'))
      return at;
  }
}

// The first pass rejects any numeric reference beyond Unicode. The second walks the tags and skips
// comments, bogus comments and raw content, so their text is never read as tags.
bool within_bounds(std::string_view html) {
  for (std::size_t at = html.find("&#"); at != std::string_view::npos; at = html.find("&#", at + 2))
    if (out_of_range_reference(html, at)) return false;
  // Each element open at once comes from a start tag of its own (a
  // formatting element and the copies the parser makes of it are open one
  // at a time), or is a table's implied section and row. The formatting
  // elements a paragraph reopens come from formatting start tags.
  std::size_t opening = 0;
  std::size_t formatting = 0;
  // Past the end it reads "\0", which none of the tests match, so lookahead needs no bounds
  // checks.
  const auto next = [&](std::size_t k) { return k < html.size() ? html[k] : '\0'; };
  // Returns one past the first `end` at or after `from`, or the end of the markup when there is
  // none.
  const auto past = [&](std::size_t from, std::string_view end) {
    const std::size_t found = html.find(end, from);
    return found == std::string_view::npos ? html.size() : found + end.size();
  };
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t at = html.find('<', i);
    if (at == std::string_view::npos) break;
    if (next(at + 1) == '!') {
      // A comment ends as the tokenizer ends it. "<!-->" and "<!--->" end at once; others end at
      // the first "-->" or "--!>"; one never closed runs to the end of the markup. Any other "<!"
      // is skipped to its ">".
      if (html.substr(at).starts_with("<!--")) {
        if (next(at + 4) == '>') {
          i = at + 5;
        } else if (next(at + 4) == '-' && next(at + 5) == '>') {
          i = at + 6;
        } else {
          i = html.size();
          for (std::size_t end = html.find("--", at + 4); end != std::string_view::npos; end = html.find("--", end + 1)) {
            if (next(end + 2) == '>') {
              i = end + 3;
              break;
            }
            if (next(end + 2) == '!' && next(end + 3) == '>') {
              i = end + 4;
              break;
            }
          }
        }
      } else {
        i = past(at, ">");
      }
      continue;
    }
    // A "<?", and a "</" followed by neither a letter nor ">", start a bogus comment that runs to
    // the next ">". A "</" that ends the markup falls through to the text case.
    if (next(at + 1) == '?' || (next(at + 1) == '/' && !is_letter(next(at + 2)) && next(at + 2) != '>' &&
                                 at + 2 < html.size())) {
      i = past(at, ">");
      continue;
    }
    // Any other "<" that is not followed by a letter, or by "/" and a letter, is text, as in "a <
    // b" or "</>". The walk then moves on by one byte.
    if (!is_letter(next(at + 1)) && !(next(at + 1) == '/' && is_letter(next(at + 2)))) {
      i = at + 1;
      continue;
    }
    const auto tag = read_tag(html, at);
    if (!tag) return true;  // the markup ends inside the tag, which is dropped
    i = tag->end;
    // A tag that would lose attributes has to be written by the tree.
    if (tag->count > kMostAttributes) return false;
    // End tags never lower either count. Because both counts only grow, they bound every element
    // opened anywhere in the document, not just those open at once. So 300 pairs of "<div></div>"
    // already return false.
    if (tag->is_end) {
      // With no paragraph open, "</p>" makes an empty one.
      if (tag->tag == GUMBO_TAG_P && ++opening > kMostDepth) return false;
      continue;
    }
    switch (tag->tag) {
      // These need the tree. A select and foreign content change how later markup is read, and an
      // "<html>" start tag is dropped.
      case GUMBO_TAG_HTML:
      case GUMBO_TAG_SELECT:
      case GUMBO_TAG_SVG:
      case GUMBO_TAG_MATH: return false;
      // Adds the section and row the parser may imply inside the table. The table itself is
      // counted below.
      case GUMBO_TAG_TABLE: opening += 2; break;
      // The parser writes out a form and a label around a prompt for it.
      case GUMBO_TAG_ISINDEX: opening += 2; break;
      default: break;
    }
    if (!never_open(tag->tag)) ++opening;
    if (is_formatting(tag->tag)) ++formatting;
    // At the 257th "<div>", opening reaches 257 and the answer is false.
    if (opening > kMostDepth || formatting > kMostReopened) return false;
    const Content content = content_of(tag->tag);
    // After "<plaintext>" everything is text, so nothing further can open.
    if (content == Content::Plaintext) return true;
    // Raw content is skipped to its end tag, and the walk then reads that end tag as an ordinary
    // one.
    if (content != Content::Markup) i = raw_content_end(html, i, tag->name);
  }
  return true;
}

}  // namespace sanitize::bound
