// A parsed fragment written back as HTML under a policy: which elements
// stay, which go with their content, and which are dropped while their
// content stays. The cleaning of ticket HTML and the plain text both write
// through it.
//
// Elements that stay keep only the attributes of the ticket rules: links
// and images keep their address when its scheme is allowed (relative ones
// resolved against the policy's base), pre and code keep only the classes
// that name a code language, and every link gets
// rel="noopener noreferrer". Text is written the way HTML writes text: "&"
// as "&amp;", "<" as "&lt;", ">" as "&gt;" and the no-break space as
// "&nbsp;"; attribute values are escaped the same way and "\"" as
// "&quot;". Comments always go.
//
// The output reads back as the tree it was written from, so writing it
// again changes nothing: an element of svg or math keeps only its content
// (written as an HTML tag it would read back as another element), and so
// do a link inside a link and an element a reading would drop past the
// bounds (html/bound.h): one more than `bound::kMostDepth` deep, or a
// formatting element beyond the `bound::kMostReopened` a reading holds open.
//
//   Policy keep_bold{.allowed = tree::tag_set({GUMBO_TAG_B})};
//   write("<b onclick=x>a &amp; b</b><i>c</i>", keep_bold)
//   // "<b>a &amp; b</b>c": the handler and the <i> go, their text stays
//
// Pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "html/tree.h"
#include "html/url.h"

namespace sanitize::serialize {

// What the writing keeps. Elements in `allowed` stay with the attributes
// of the ticket rules; other elements are dropped with their content kept,
// except those in `removed`, which go with their content.
struct Policy {
  tree::TagSet allowed;
  tree::TagSet removed;
  // Relative links are resolved against it; without one they stay as written.
  const url::Url* base = nullptr;
  // Text characters a reading of the output would replace are written as
  // numeric references, so that reading gives the same text.
  bool references = false;
  // Dropped elements that part the words around them: where the text on
  // both sides of one would touch, a line feed is written between them.
  tree::TagSet parted;
};

// The fragment parsed and written under the policy. `rearranged`, when
// given, is set when an element was dropped whose absence the next reading
// of the output may arrange differently (all but plain inline ones:
// dropping `<button>` from "<p><button><p>x" leaves a paragraph inside a
// paragraph, which the next reading splits in two), or when the tree nests
// what the next reading would close (a definition right inside another, a
// block inside a paragraph), as misnested or table markup can leave it.
[[nodiscard]] std::string write(std::string_view html, const Policy& policy, bool* rearranged = nullptr);

// Whether a link with this scheme (lower case) keeps its address.
[[nodiscard]] bool allowed_scheme(std::string_view scheme);

}  // namespace sanitize::serialize
