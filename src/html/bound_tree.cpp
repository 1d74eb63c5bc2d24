/*
 * Replays the parser's tree construction over tokens, keeping only what decides where elements go
 * and how deep they stand. A stack of open elements records each element's namespace, reading
 * mode, tree level and id; its index 0 is a root that no lookup matches, so 0 can mean "none". A
 * list of formatting entries, split by markers whose tag is GUMBO_TAG_LAST, records which
 * formatting elements text would reopen. open_ counts open HTML elements by tag, so most scope
 * tests can answer no without a walk. start, end and text change this state as the parser would,
 * and the const queries read it to tell what a token would do before it is fed. Depth is given by
 * levels, not stack positions, because foster parenting and the adoption move elements away from
 * the stack's nesting.
 */
#include "html/bound_tree.h"

#include <algorithm>

namespace sanitize::bound {
namespace {

using tree::tag_set;

// The parser's categories of elements, by tag.
const TagSet kSpecial = tag_set(
    {GUMBO_TAG_ADDRESS, GUMBO_TAG_APPLET,     GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,  GUMBO_TAG_ASIDE,
     GUMBO_TAG_BASE,    GUMBO_TAG_BASEFONT,   GUMBO_TAG_BGSOUND,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,
     GUMBO_TAG_BR,      GUMBO_TAG_BUTTON,     GUMBO_TAG_CAPTION,  GUMBO_TAG_CENTER,   GUMBO_TAG_COL,
     GUMBO_TAG_COLGROUP, GUMBO_TAG_MENUITEM,  GUMBO_TAG_DD,       GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,
     GUMBO_TAG_DIV,     GUMBO_TAG_DL,         GUMBO_TAG_DT,       GUMBO_TAG_EMBED,    GUMBO_TAG_FIELDSET,
     GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,     GUMBO_TAG_FRAME,
     GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,        GUMBO_TAG_H2,       GUMBO_TAG_H3,       GUMBO_TAG_H4,
     GUMBO_TAG_H5,      GUMBO_TAG_H6,         GUMBO_TAG_HEAD,     GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
     GUMBO_TAG_HR,      GUMBO_TAG_HTML,       GUMBO_TAG_IFRAME,   GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,
     GUMBO_TAG_ISINDEX, GUMBO_TAG_LI,         GUMBO_TAG_LINK,     GUMBO_TAG_LISTING,  GUMBO_TAG_MAIN,
     GUMBO_TAG_MARQUEE, GUMBO_TAG_MENU,       GUMBO_TAG_META,     GUMBO_TAG_NAV,      GUMBO_TAG_NOEMBED,
     GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT,  GUMBO_TAG_OBJECT,   GUMBO_TAG_OL,       GUMBO_TAG_P,
     GUMBO_TAG_PARAM,   GUMBO_TAG_PLAINTEXT,  GUMBO_TAG_PRE,      GUMBO_TAG_SCRIPT,   GUMBO_TAG_SECTION,
     GUMBO_TAG_SELECT,  GUMBO_TAG_SOURCE,     GUMBO_TAG_STYLE,    GUMBO_TAG_SUMMARY,  GUMBO_TAG_TABLE,
     GUMBO_TAG_TBODY,   GUMBO_TAG_TD,         GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TFOOT,
     GUMBO_TAG_TH,      GUMBO_TAG_THEAD,      GUMBO_TAG_TITLE,    GUMBO_TAG_TR,       GUMBO_TAG_TRACK,
     GUMBO_TAG_UL,      GUMBO_TAG_WBR,        GUMBO_TAG_XMP});
// The elements that end the default scope; the other scopes in boundary add to these.
const TagSet kScopeEnds = tag_set({GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TD,
                                   GUMBO_TAG_TH, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE});
// MathML elements that end a scope in foreign content.
const TagSet kMathScopeEnds = tag_set({GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT,
                                       GUMBO_TAG_ANNOTATION_XML});
// SVG elements that end a scope in foreign content.
const TagSet kSvgScopeEnds = tag_set({GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE});
// Start tags that never leave an element open, isindex and menuitem among them.
const TagSet kVoid = tag_set({GUMBO_TAG_AREA, GUMBO_TAG_BR, GUMBO_TAG_EMBED, GUMBO_TAG_IMG, GUMBO_TAG_IMAGE,
                              GUMBO_TAG_KEYGEN, GUMBO_TAG_WBR, GUMBO_TAG_INPUT, GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE,
                              GUMBO_TAG_TRACK, GUMBO_TAG_HR, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
                              GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_ISINDEX, GUMBO_TAG_MENUITEM});
// Start tags that close an open paragraph before they open.
const TagSet kClosesParagraph =
    tag_set({GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER,
             GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,     GUMBO_TAG_DIV,     GUMBO_TAG_DL,         GUMBO_TAG_FIELDSET,
             GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER,    GUMBO_TAG_HGROUP,
             GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,    GUMBO_TAG_NAV,     GUMBO_TAG_OL,         GUMBO_TAG_P,
             GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY, GUMBO_TAG_UL,      GUMBO_TAG_PRE,        GUMBO_TAG_LISTING,
             GUMBO_TAG_TABLE,   GUMBO_TAG_XMP,     GUMBO_TAG_PLAINTEXT, GUMBO_TAG_HR,       GUMBO_TAG_FORM});
// End tags of blocks: closed when in scope, with what is open inside them.
const TagSet kBlockEnds =
    tag_set({GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BUTTON,
             GUMBO_TAG_CENTER,  GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,     GUMBO_TAG_DIV,        GUMBO_TAG_DL,
             GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,
             GUMBO_TAG_HGROUP,  GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,       GUMBO_TAG_NAV,
             GUMBO_TAG_OL,      GUMBO_TAG_PRE,     GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,    GUMBO_TAG_UL});
const TagSet kFormatting = tag_set({GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM,
                                    GUMBO_TAG_FONT, GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL,
                                    GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT, GUMBO_TAG_U});
// The elements implied_ends pops off the top of the stack.
const TagSet kImpliedEnds = tag_set({GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_LI, GUMBO_TAG_OPTGROUP, GUMBO_TAG_OPTION,
                                     GUMBO_TAG_P, GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT, GUMBO_TAG_RTC});
const TagSet kHeadings =
    tag_set({GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6});
// Their start tags push a marker, and their end tags clear the list back to it.
const TagSet kMarkerOwners = tag_set({GUMBO_TAG_APPLET, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT});
// Elements that put a marker in the list of formatting elements.
const TagSet kMarkers = tag_set({GUMBO_TAG_APPLET, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE,
                                 GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION});
// Where the innermost open element is one of these, what the table cannot
// hold goes before the table.
const TagSet kFosterTargets =
    tag_set({GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR});
// What a table holds where it stands.
const TagSet kTableHolds = tag_set({GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_TD,
                                    GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_TABLE,
                                    GUMBO_TAG_STYLE, GUMBO_TAG_SCRIPT, GUMBO_TAG_TEMPLATE, GUMBO_TAG_INPUT,
                                    GUMBO_TAG_FORM});
// Start and end tags that close a select standing in a table.
const TagSet kClosesSelectInTable = tag_set({GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                                             GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH});
// Start tags a template reads as the head does, without deciding its mode.
const TagSet kHeadStarts = tag_set({GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_LINK, GUMBO_TAG_META,
                                    GUMBO_TAG_NOFRAMES, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_TEMPLATE,
                                    GUMBO_TAG_TITLE});
const TagSet kTableParts = tag_set({GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY,
                                    GUMBO_TAG_TD, GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR});
const TagSet kSections = tag_set({GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT});
// Elements that decide how the parser reads what follows them.
const TagSet kModeElements =
    tag_set({GUMBO_TAG_SELECT, GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TR, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
             GUMBO_TAG_TFOOT, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE,
             GUMBO_TAG_HTML});

}  // namespace

bool is_formatting_element(GumboTag tag) { return kFormatting.test(tag); }
bool is_table_part(GumboTag tag) { return kTableParts.test(tag); }

// Counts the listed entries after the last marker, skipping stand_in entries. With a marker last,
// the count is 0. These are the elements a paragraph may reopen, which kMostReopened bounds.
std::size_t Tree::reopened() const {
  std::size_t count = 0;
  for (auto it = formatting_.rbegin(); it != formatting_.rend() && it->tag != GUMBO_TAG_LAST; ++it)
    if (!it->stand_in) ++count;
  return count;
}

// Counts only the closed entries at the tail after the last marker; the first open entry stops the
// count. After "<p><b>x</p>" the b entry is closed, so the count is 1.
std::size_t Tree::to_reopen() const {
  std::size_t count = 0;
  for (auto it = formatting_.rbegin(); it != formatting_.rend() && it->tag != GUMBO_TAG_LAST && !it->open; ++it) ++count;
  return count;
}

// True when three entries with the same tag and attribute digest already follow the last marker;
// stand_in entries do not count. add_formatting then drops the earliest of them, so at most three
// identical entries stay listed.
bool Tree::replaces_identical(GumboTag tag, std::uint64_t attributes) const {
  int same = 0;
  for (auto it = formatting_.rbegin(); it != formatting_.rend() && it->tag != GUMBO_TAG_LAST; ++it)
    if (it->tag == tag && it->attributes == attributes && !it->stand_in) ++same;
  return same >= 3;
}

// Text is HTML in an HTML element and in an annotation-xml that holds HTML. In svg only
// foreignObject, desc and title read text as HTML; in MathML only mi, mo, mn, ms and mtext do.
bool Tree::reads_foreign_text(const Open& open) {
  if (open.space == Space::Html || open.holds_html) return false;
  if (open.space == Space::Svg)
    return open.tag != GUMBO_TAG_FOREIGNOBJECT && open.tag != GUMBO_TAG_DESC && open.tag != GUMBO_TAG_TITLE;
  return open.tag != GUMBO_TAG_MI && open.tag != GUMBO_TAG_MO && open.tag != GUMBO_TAG_MN && open.tag != GUMBO_TAG_MS &&
         open.tag != GUMBO_TAG_MTEXT;
}

// In an annotation-xml without an HTML encoding, every start tag but svg stays foreign, and svg
// goes to the HTML rules. In the five MathML text elements only mglyph and malignmark stay
// foreign.
bool Tree::reads_foreign_start(const Open& open, GumboTag tag) {
  if (open.space != Space::MathMl || open.holds_html) return reads_foreign_text(open);
  if (open.tag == GUMBO_TAG_ANNOTATION_XML) return tag != GUMBO_TAG_SVG;
  // MathML text takes HTML start tags, but for two of its own.
  return reads_foreign_text(open) || tag == GUMBO_TAG_MGLYPH || tag == GUMBO_TAG_MALIGNMARK;
}

// Only a MathML annotation-xml whose encoding attribute names HTML.
bool Tree::holds_html(GumboTag tag, Space space, bool html_encoding) {
  return space == Space::MathMl && tag == GUMBO_TAG_ANNOTATION_XML && html_encoding;
}

// True for the elements whose content is read as HTML: the three svg ones, the five MathML text
// elements, and an annotation-xml that holds HTML.
bool Tree::reads_html(GumboTag tag, Space space, bool html_encoding) {
  if (space == Space::Svg)
    return tag == GUMBO_TAG_FOREIGNOBJECT || tag == GUMBO_TAG_DESC || tag == GUMBO_TAG_TITLE;
  return space == Space::MathMl && (tag == GUMBO_TAG_MI || tag == GUMBO_TAG_MO || tag == GUMBO_TAG_MN ||
                                    tag == GUMBO_TAG_MS || tag == GUMBO_TAG_MTEXT ||
                                    holds_html(tag, space, html_encoding));
}

// Whether the start tag, fed now, would leave a new element open. A foreign start tag opens one
// unless it is self-closing.
bool Tree::may_open(GumboTag tag, bool self_closing) const {
  if (foreign_start(tag)) return !self_closing;
  return html_opens(tag, self_closing);
}

// Void tags and the document's own elements never open an element. In a select only option,
// optgroup, script and template do. Table parts open only outside body mode, since in body they
// are ignored. A self-closing svg or math opens nothing.
bool Tree::html_opens(GumboTag tag, bool self_closing) const {
  if (kVoid.test(tag) || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD ||
      tag == GUMBO_TAG_FRAMESET || tag == GUMBO_TAG_FRAME)
    return false;
  if (mode() == Mode::Select)
    return tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP || tag == GUMBO_TAG_SCRIPT ||
           tag == GUMBO_TAG_TEMPLATE;
  if (kTableParts.test(tag)) return mode() != Mode::Body;
  return (tag != GUMBO_TAG_MATH && tag != GUMBO_TAG_SVG) || !self_closing;
}

// Whether the start tag may close something before it opens, so that the new element need not go
// one deeper. Each branch names the elements the parser may close for that tag. A true answer does
// not mean they close; it only means they may.
bool Tree::may_close_first(GumboTag tag) const {
  if (foreign_start(tag)) return false;
  const auto any_open = [&](std::initializer_list<GumboTag> tags) {
    for (const GumboTag t : tags)
      if (open_[t] > 0) return true;
    return false;
  };
  // A link closes an earlier link that is still listed after the last marker, by way of the
  // adoption.
  if (tag == GUMBO_TAG_A) {
    for (auto it = formatting_.rbegin(); it != formatting_.rend() && it->tag != GUMBO_TAG_LAST; ++it)
      if (it->tag == GUMBO_TAG_A && !it->stand_in) return true;
    return false;
  }
  if (tag == GUMBO_TAG_NOBR) return open_[GUMBO_TAG_NOBR] > 0;
  if (tag == GUMBO_TAG_LI) return any_open({GUMBO_TAG_LI, GUMBO_TAG_P});
  if (tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) return any_open({GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_P});
  if (kHeadings.test(tag))
    return any_open({GUMBO_TAG_P, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6});
  // This answers true whenever a paragraph or a table is open, because a table start in a table
  // mode closes the open table first.
  if (kClosesParagraph.test(tag) || tag == GUMBO_TAG_FORM) return any_open({GUMBO_TAG_P, GUMBO_TAG_TABLE});
  if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) return any_open({GUMBO_TAG_OPTION, GUMBO_TAG_SELECT});
  // A column group closes for them too.
  if (tag == GUMBO_TAG_RB || tag == GUMBO_TAG_RTC || tag == GUMBO_TAG_RP || tag == GUMBO_TAG_RT)
    return open_[GUMBO_TAG_RUBY] > 0 || mode() == Mode::ColumnGroup;
  if (tag == GUMBO_TAG_BUTTON) return open_[GUMBO_TAG_BUTTON] > 0;
  if (tag == GUMBO_TAG_INPUT || tag == GUMBO_TAG_KEYGEN || tag == GUMBO_TAG_TEXTAREA) return open_[GUMBO_TAG_SELECT] > 0;
  // A column group and a select close for almost any start tag.
  return mode() == Mode::ColumnGroup || mode() == Mode::Select;
}

// "<isindex>" is acted on outside a select, and only with no form pointer set (form_open_ or a
// form just dropped). It is also acted on whenever a template is open, or when `in_template` is
// true.
bool Tree::takes_isindex(bool form_dropped, bool in_template) const {
  return mode() != Mode::Select && (!(form_open_ || form_dropped) || in_template || open_[GUMBO_TAG_TEMPLATE] > 0);
}

// Not a pure query: it fixes the template's mode from this tag, as the parser would on reading it.
// It then reports whether the template now reads as body.
bool Tree::dropped_start(GumboTag tag) {
  if (mode() != Mode::Template || kHeadStarts.test(tag) || foreign_start(tag)) return false;
  choose_template_mode(tag);
  return mode() == Mode::Body;
}

// A table part's start tag, or its end tag when that part is in table scope, closes a select when
// a table stands above the innermost template. With no template open, any table counts.
bool Tree::closes_select_in_table(const Tag& token) const {
  if (!kClosesSelectInTable.test(token.tag)) return false;
  if (token.is_end && in_scope(token.tag, Scope::Table) == 0) return false;
  for (std::size_t i = stack_.size(); i-- > 1 && !is(stack_[i], GUMBO_TAG_TEMPLATE);)
    if (is(stack_[i], GUMBO_TAG_TABLE)) return true;
  return false;
}

// Whether an end tag for the current element would close just that element. It must be a listed
// HTML formatting element, and the last entry of its tag after the last marker must be this
// element, so the adoption pops it and moves nothing.
bool Tree::formatting_ends_alone() const {
  const Open& open = current();
  if (open.space != Space::Html || !kFormatting.test(open.tag) || !open.listed) return false;
  for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;)
    if (formatting_[k].tag == open.tag) return formatting_[k].id == open.id;
  return false;
}

// Foreign content, a select and a column group never reopen formatting elements. The table modes
// take blank text in place; other text is put before the table and reopens as it would in body.
bool Tree::text_reopens(bool blank) const {
  const Mode m = mode();
  if (in_foreign() || m == Mode::Select || m == Mode::ColumnGroup) return false;
  // A table takes blanks as they are; other text goes before it.
  if (blank && (m == Mode::Table || m == Mode::Section || m == Mode::Row)) return false;
  return to_reopen() > 0;
}

void Tree::text(bool blank) {
  // Only text's effect on the stack matters. Passing true lets the last stand_in label reopen as
  // well.
  if (text_reopens(blank)) reconstruct(true);
}

// Routes a start tag by the current mode, as the parser's insertion modes do. Several branches
// change the state and then read the same token again, as the parser reprocesses it.
void Tree::start(const Tag& token) {
  const GumboTag tag = token.tag;
  if (foreign_start(tag)) {
    // A self-closing foreign element closes as soon as it opens, so nothing is pushed. The new
    // element takes the namespace of the current one.
    if (!token.self_closing) push(tag, current().space, &token);
    return;
  }
  switch (mode()) {
    case Mode::Select: return start_in_select(token);
    case Mode::Table:
    case Mode::Section:
    case Mode::Row:
      if (start_in_table(token)) return;
      break;
    case Mode::Cell:
    case Mode::Caption:
      if (kTableParts.test(tag)) {
        const GumboTag owner = mode() == Mode::Cell ? GUMBO_TAG_TD : GUMBO_TAG_CAPTION;
        // A table part in a cell or caption first closes it. When none is in table scope, the tag
        // is ignored.
        if (!close_cell_or_caption(owner)) return;
        return start(token);
      }
      break;
    case Mode::ColumnGroup:
      if (tag == GUMBO_TAG_COL) return;
      // A template that took a column first takes nothing but columns.
      if (!is(current(), GUMBO_TAG_COLGROUP)) return;
      pop();
      return start(token);
    case Mode::Template:
      if (kHeadStarts.test(tag)) break;
      // The first start tag in a template fixes its mode, and the tag is then read again in that
      // mode.
      choose_template_mode(tag);
      return start(token);
    case Mode::Body: break;
  }
  start_in_body(token);
}

// Maps the first start tag to the template's mode. A col chooses ColumnGroup, so from then on that
// template reads only columns.
void Tree::choose_template_mode(GumboTag tag) {
  Mode chosen = Mode::Body;
  switch (tag) {
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_THEAD: chosen = Mode::Table; break;
    case GUMBO_TAG_COL: chosen = Mode::ColumnGroup; break;
    case GUMBO_TAG_TR: chosen = Mode::Section; break;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH: chosen = Mode::Row; break;
    default: break;
  }
  // The template and what stands above it read on in the chosen mode.
  for (std::size_t i = stack_.size(); i-- > 1 && stack_[i].mode == Mode::Template;) {
    stack_[i].mode = chosen;
    if (is(stack_[i], GUMBO_TAG_TEMPLATE)) break;
  }
}

// `by_html` skips the foreign rule, for an end tag that must go to the HTML rules.
void Tree::end(const Tag& token, bool by_html) {
  const GumboTag tag = token.tag;
  if (current().space != Space::Html && !by_html) {
    // Foreign content closes the innermost foreign element of that name.
    for (std::size_t i = stack_.size(); i-- > 1 && stack_[i].space != Space::Html;) {
      if (stack_[i].name == token.name_digest) {
        pop_to(i);
        return;
      }
    }
  }
  switch (mode()) {
    case Mode::Select: return end_in_select(token);
    case Mode::Table:
    case Mode::Section:
    case Mode::Row:
    case Mode::Cell:
    case Mode::Caption:
    case Mode::ColumnGroup:
      if (end_in_table(token)) return;
      break;
    case Mode::Template:
      // A template that has read no start tag yet ignores end tags but its own.
      if (tag != GUMBO_TAG_TEMPLATE) return;
      break;
    case Mode::Body: break;
  }
  end_in_body(tag);
}

// Searches down the stack for the label that stands for the tag. A listed element of that tag, or
// an HTML marker element, reached first means the end tag goes elsewhere.
bool Tree::ends_stand_in(const Tag& token) const {
  std::size_t i = stack_.size();
  // A foreign element of its name takes it first.
  if (current().space != Space::Html)
    for (; i > 1 && stack_[i - 1].space != Space::Html; --i)
      if (stack_[i - 1].name == token.name_digest) return false;
  // The adoption takes the formatting element listed last: a listed one
  // opened after the stand-in is found before it.
  for (; i-- > 1;) {
    if (stack_[i].was == token.tag) return true;
    if (is(stack_[i], token.tag) && stack_[i].listed) return false;
    // The list holds it behind the marker of an element opened since.
    if (stack_[i].space == Space::Html && kMarkers.test(stack_[i].tag)) return false;
  }
  return false;
}

// Counts the labels, and the foreign elements named label, from the top down to the label that
// stands for the tag. A special element on the way makes the answer 1, and a default-scope
// boundary makes it 0. A stack without such a label also answers 1.
std::size_t Tree::labels_to_stand_in(const Tag& token) const {
  // In svg or math, "</label>" closes a foreign element of that name first.
  const std::uint64_t name = read_tag("</label>", 0)->name_digest;
  std::size_t labels = 0;
  bool block = false;
  for (std::size_t i = stack_.size(); i-- > 1;) {
    const Open& open = stack_[i];
    if (is(open, GUMBO_TAG_LABEL) || (open.space != Space::Html && open.name == name)) ++labels;
    if (open.was == token.tag) return block ? 1 : labels;
    if (boundary(open, Scope::Default)) return 0;
    block = block || special(open);
  }
  return 1;
}

// Describes the block the adoption would move if an end tag reached the label for the tag. It
// reports the block's tag, the labels between the label and the block, the stand_in tags among up
// to three elements just below the block, and the foreign elements above the block that carry its
// name. When nothing would move, the result is returned as constructed.
Tree::BlockInStandIn Tree::block_in_stand_in(const Tag& token) const {
  BlockInStandIn found;
  std::size_t i = stack_.size();
  while (i-- > 1 && stack_[i].was != token.tag) {
  }
  if (i == 0) return found;
  const std::size_t at = block_that_moves(i, false);
  if (at == 0) return found;
  std::size_t labels = 0;
  for (std::size_t k = i; k < at; ++k)
    if (is(stack_[k], GUMBO_TAG_LABEL)) ++labels;
  copies_below(i + 1, at, found);
  found.tag = stack_[at].tag;
  found.foreign_named = foreign_named_like(at);
  found.labels = labels;
  return found;
}

// Does the same for the last listed, non-stand_in entry of the tag, which must still be open. The
// result is returned as constructed when there are no copies, or when any element just below the
// block is listed.
Tree::BlockInStandIn Tree::block_past_stand_in(const Tag& token) const {
  BlockInStandIn found;
  const GumboTag tag = token.tag;
  // A foreign element of its name takes the end tag first.
  if (token.is_end)
    for (std::size_t i = stack_.size(); i > 1 && stack_[i - 1].space != Space::Html; --i)
      if (stack_[i - 1].name == token.name_digest) return found;
  std::size_t entry = formatting_.size();
  for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;) {
    if (formatting_[k].tag == tag && !formatting_[k].stand_in) {
      entry = k;
      break;
    }
  }
  if (entry == formatting_.size() || !formatting_[entry].open) return found;
  const std::size_t i = stack_place(formatting_[entry].id);
  if (i == 0) return found;
  const std::size_t at = block_that_moves(i, true);
  if (at == 0) return found;
  // Copies of listed formatting elements would stay listed and open around
  // the block, where end tags written would close them.
  if (copies_below(i + 1, at, found) || found.copied == 0) return BlockInStandIn{};
  found.tag = stack_[at].tag;
  found.foreign_named = foreign_named_like(at);
  return found;
}

// Returns the first special element above position i, the block the adoption would move. It
// returns 0 when there is none, when a default-scope boundary stands above i, or when the block is
// of a kind the check below does not accept.
std::size_t Tree::block_that_moves(std::size_t i, bool paragraph) const {
  std::size_t at = i + 1;
  while (at < stack_.size() && !special(stack_[at])) ++at;
  if (at == stack_.size()) return 0;
  // Out of scope, the parser ignores the end tag.
  for (std::size_t k = i + 1; k < stack_.size(); ++k)
    if (boundary(stack_[k], Scope::Default)) return 0;
  const Open& block = stack_[at];
  // A line feed after "<pre>" would go, and a button reads its start tag
  // in a way of its own: it closes an open button and opens formatting
  // elements again, which the label's own end tag leaves in place.
  const bool reopens = block.space == Space::Html &&
                       (((kBlockEnds.test(block.tag) || (paragraph && block.tag == GUMBO_TAG_P)) &&
                         block.tag != GUMBO_TAG_PRE && block.tag != GUMBO_TAG_LISTING &&
                         (block.tag != GUMBO_TAG_BUTTON || !paragraph)) ||
                        form_reopens(at) || item_reopens(at) || heading_reopens(at));
  return reopens ? at : 0;
}

// Counts the foreign elements above `at` whose name equals the block's HTML name, found by
// digesting "</name>" as read_tag does. While foreign content is innermost, an end tag of that
// name goes to the innermost of these before the block.
std::size_t Tree::foreign_named_like(std::size_t at) const {
  const std::string end = std::string("</") + gumbo_normalized_tagname(stack_[at].tag) + ">";
  const std::uint64_t name = read_tag(end, 0)->name_digest;
  std::size_t named = 0;
  for (std::size_t k = at + 1; k < stack_.size(); ++k)
    if (stack_[k].space != Space::Html && stack_[k].name == name) ++named;
  return named;
}

bool Tree::form_reopens(std::size_t at) const {
  // Only the parser's own form counts: form_open_ must be set and no template open.
  if (!is(stack_[at], GUMBO_TAG_FORM) || !form_open_ || open_[GUMBO_TAG_TEMPLATE] > 0) return false;
  // What "</form>" leaves open above it closes with the element the
  // adoption is for, unless a special element would stop that.
  std::size_t top = stack_.size();
  while (top > at + 1 && stack_[top - 1].space == Space::Html && kImpliedEnds.test(stack_[top - 1].tag)) --top;
  for (std::size_t k = at + 1; k < top; ++k)
    if (special(stack_[k])) return false;
  return true;
}

// dd and dt always qualify. An li qualifies only when no ol or ul stands open above it.
bool Tree::item_reopens(std::size_t at) const {
  const Open& item = stack_[at];
  if (item.space != Space::Html) return false;
  if (item.tag == GUMBO_TAG_DD || item.tag == GUMBO_TAG_DT) return true;
  if (item.tag != GUMBO_TAG_LI) return false;
  for (std::size_t k = at + 1; k < stack_.size(); ++k)
    if (is(stack_[k], GUMBO_TAG_OL) || is(stack_[k], GUMBO_TAG_UL)) return false;
  return true;
}

// A heading qualifies only when no other HTML heading stands open above it.
bool Tree::heading_reopens(std::size_t at) const {
  if (stack_[at].space != Space::Html || !kHeadings.test(stack_[at].tag)) return false;
  for (std::size_t k = at + 1; k < stack_.size(); ++k)
    if (stack_[k].space == Space::Html && kHeadings.test(stack_[k].tag)) return false;
  return true;
}

// Scans at most the three elements just below `at`, and none below `from`. It records the tags
// that labels among them stand for, and returns whether any of the scanned elements is listed.
bool Tree::copies_below(std::size_t from, std::size_t at, BlockInStandIn& found) const {
  bool listed = false;
  for (std::size_t k = std::max(from, at - std::min<std::size_t>(at, 3)); k < at; ++k) {
    if (stack_[k].was != GUMBO_TAG_LAST) found.copies[found.copied++] = stack_[k].was;
    listed = listed || stack_[k].listed;
  }
  return listed;
}

// Unlists the last stand_in entry after the last marker, then feeds the label's end tag, so text
// can no longer reopen it.
void Tree::end_stand_in(const Tag& label) {
  for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;) {
    if (formatting_[k].stand_in) {
      unlist(k);
      break;
    }
  }
  end(label);
}

// How many labels a "</label>" would close. Reaching a label with no `was` gives one more than the
// stand_in labels passed on the way. With none found, the answer is 1 when no stand_in was passed
// and 0 otherwise. A foreign element named label on top answers 1.
std::size_t Tree::label_ends(const Tag& token, bool by_html) const {
  std::size_t i = stack_.size();
  // A foreign element of its name takes it first.
  if (current().space != Space::Html && !by_html)
    for (; i > 1 && stack_[i - 1].space != Space::Html; --i)
      if (stack_[i - 1].name == token.name_digest) return 1;
  std::size_t stand_ins = 0;
  for (i = stack_.size(); i-- > 1;) {
    const Open& open = stack_[i];
    if (is(open, GUMBO_TAG_LABEL) && open.was == GUMBO_TAG_LAST) return stand_ins + 1;
    if (is(open, GUMBO_TAG_LABEL)) {
      ++stand_ins;
    } else if (special(open)) {
      break;
    }
  }
  return stand_ins == 0 ? 1 : 0;
}

// Finds the label that stands for the tag, the first special block above it, and the first svg or
// math root above that block. It reports the root's tag and how many foreign elements from the
// root up share its name.
Tree::ForeignInBlock Tree::foreign_in_block(const Tag& token) const {
  ForeignInBlock found;
  std::size_t i = stack_.size();
  while (i-- > 1 && stack_[i].was != token.tag) {
  }
  if (i == 0) return found;
  std::size_t at = i + 1;
  while (at < stack_.size() && !special(stack_[at])) ++at;
  // The block must not be on top: something has to stand above it.
  if (at + 1 >= stack_.size()) return found;
  // Out of scope, the parser ignores the end tag; a special element above
  // the block would move in turn.
  for (std::size_t k = i + 1; k < stack_.size(); ++k)
    if (boundary(stack_[k], Scope::Default) || (k > at && special(stack_[k]))) return found;
  // Elements of HTML between the block and svg or math stay open: what
  // follows goes in them as it goes in the block.
  std::size_t first = at + 1;
  while (first < stack_.size() && stack_[first].space == Space::Html) ++first;
  // Nothing above the block is foreign.
  if (first == stack_.size()) return found;
  const Open& root = stack_[first];
  if (root.tag != GUMBO_TAG_SVG && root.tag != GUMBO_TAG_MATH) return found;
  for (std::size_t k = first; k < stack_.size(); ++k) {
    // HTML between foreign elements makes the result stay as constructed.
    if (stack_[k].space == Space::Html) return found;
    if (stack_[k].name == root.name) ++found.named;
  }
  found.tag = root.tag;
  return found;
}

bool Tree::heading(GumboTag tag) { return kHeadings.test(tag); }

// The elements the parser treats as special, by namespace. In svg, title is not among them.
bool Tree::special(const Open& open) {
  switch (open.space) {
    case Space::Html: return kSpecial.test(open.tag);
    case Space::Svg: return open.tag == GUMBO_TAG_FOREIGNOBJECT || open.tag == GUMBO_TAG_DESC;
    case Space::MathMl:
      return open.tag == GUMBO_TAG_MI || open.tag == GUMBO_TAG_MO || open.tag == GUMBO_TAG_MN ||
             open.tag == GUMBO_TAG_MS || open.tag == GUMBO_TAG_MTEXT || open.tag == GUMBO_TAG_ANNOTATION_XML;
  }
  return false;
}

// Only HTML elements that set a mode change it; any other element inherits the mode below it, so
// "<td><div>" reads in Cell mode.
Mode Tree::mode_of(GumboTag tag, Space space, Mode below) {
  if (space != Space::Html || !kModeElements.test(tag)) return below;
  switch (tag) {
    case GUMBO_TAG_SELECT: return Mode::Select;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH: return Mode::Cell;
    case GUMBO_TAG_TR: return Mode::Row;
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT: return Mode::Section;
    case GUMBO_TAG_CAPTION: return Mode::Caption;
    case GUMBO_TAG_COLGROUP: return Mode::ColumnGroup;
    case GUMBO_TAG_TABLE: return Mode::Table;
    case GUMBO_TAG_TEMPLATE: return Mode::Template;
    default: return Mode::Body;
  }
}

// Select scope stops at any foreign element, and table scope passes over all of them. The other
// scopes stop at foreign elements that read HTML.
bool Tree::boundary(const Open& open, Scope scope) const {
  if (open.space != Space::Html) {
    if (scope == Scope::Select) return true;
    if (scope == Scope::Table) return false;
    return open.space == Space::Svg ? kSvgScopeEnds.test(open.tag) : kMathScopeEnds.test(open.tag);
  }
  switch (scope) {
    case Scope::Default: return kScopeEnds.test(open.tag);
    case Scope::Button: return kScopeEnds.test(open.tag) || open.tag == GUMBO_TAG_BUTTON;
    case Scope::ListItem: return kScopeEnds.test(open.tag) || open.tag == GUMBO_TAG_OL || open.tag == GUMBO_TAG_UL;
    case Scope::Table: return open.tag == GUMBO_TAG_HTML || open.tag == GUMBO_TAG_TABLE || open.tag == GUMBO_TAG_TEMPLATE;
    case Scope::Select: return open.tag != GUMBO_TAG_OPTGROUP && open.tag != GUMBO_TAG_OPTION;
  }
  return false;
}

// Returns the stack position of the innermost HTML element with one of the tags, or 0 when a
// boundary of the scope comes first. The open_ counts answer 0 without a walk when none of the
// tags is open.
std::size_t Tree::in_scope(const TagSet& tags, Scope scope) const {
  bool any = false;
  for (std::size_t tag = 0; tag < tags.size() && !any; ++tag) any = tags.test(tag) && open_[tag] > 0;
  if (!any) return 0;
  for (std::size_t i = stack_.size(); i-- > 1;) {
    const Open& open = stack_[i];
    if (open.space == Space::Html && tags.test(open.tag)) return i;
    if (boundary(open, scope)) return 0;
  }
  return 0;
}

std::size_t Tree::in_scope(GumboTag tag, Scope scope) const {
  if (open_[tag] == 0) return 0;
  for (std::size_t i = stack_.size(); i-- > 1;) {
    const Open& open = stack_[i];
    if (open.space == Space::Html && open.tag == tag) return i;
    if (boundary(open, scope)) return 0;
  }
  return 0;
}

// The tree level a new element would get: one below the current element. When the current element
// is a table part that cannot hold the tag, it gets the table's own level, so it stands beside the
// table.
std::size_t Tree::opens_at(GumboTag tag) const {
  const Open& open = current();
  if (open.space != Space::Html || !kFosterTargets.test(open.tag) || kTableHolds.test(tag) || foreign_start(tag))
    return open.level + 1;
  // Content a table cannot hold goes before the table.
  std::size_t i = stack_.size() - 1;
  while (i > 1 && !is(stack_[i], GUMBO_TAG_TABLE)) --i;
  return stack_[i].level;
}

// An element inserted on top takes its level from opens_at; one inserted lower takes a level one
// below the element under it. It inherits the mode of that element. Only foreign elements record a
// name digest, for matching end tags by spelling.
void Tree::insert(std::size_t at, GumboTag tag, Space space, const Tag* token) {
  const Mode below = at > 0 ? stack_[at - 1].mode : Mode::Body;
  Open open{tag, space, next_id_++, mode_of(tag, space, below)};
  open.level = at == stack_.size() ? static_cast<std::uint32_t>(opens_at(tag)) : stack_[at - 1].level + 1;
  if (token != nullptr && space != Space::Html) {
    open.name = token->name_digest;
    open.holds_html = holds_html(tag, space, token->html_encoding);
  }
  stack_.insert(stack_.begin() + static_cast<std::ptrdiff_t>(at), open);
  if (space == Space::Html) ++open_[tag];
}

void Tree::erase(std::size_t at) {
  if (stack_[at].space == Space::Html) --open_[stack_[at].tag];
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(at));
}

// Closing an element marks its list entry closed rather than removing it, so text can reopen it.
// lowest_ keeps the smallest stack size reached.
void Tree::pop() {
  const Open done = stack_.back();
  if (done.space == Space::Html) --open_[done.tag];
  stack_.pop_back();
  lowest_ = std::min(lowest_, stack_.size());
  // Neither listed nor a stand_in label, so there is no entry to update.
  if (!done.listed && done.was == GUMBO_TAG_LAST) return;
  for (std::size_t k = formatting_.size(); k-- > 0;) {
    if (formatting_[k].tag != GUMBO_TAG_LAST && formatting_[k].id == done.id) {
      formatting_[k].open = false;
      return;
    }
  }
}

// Clears the listed flag of the element the entry names, if it is still on the stack, so the stack
// and the list stay consistent.
void Tree::unlist(std::size_t k) {
  if (formatting_[k].open)
    if (const std::size_t at = stack_place(formatting_[k].id); at > 0) stack_[at].listed = false;
  formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(k));
}

void Tree::pop_to(std::size_t at) {
  while (stack_.size() > at) pop();
}

// Pops dd, dt, li, option, optgroup, p and the ruby parts from the top. It stops at `except` or at
// any other element.
void Tree::implied_ends(GumboTag except) {
  while (stack_.size() > 1 && current().space == Space::Html && kImpliedEnds.test(current().tag) &&
         current().tag != except)
    pop();
}

void Tree::close_paragraph() {
  if (const std::size_t at = in_scope(GUMBO_TAG_P, Scope::Button); at > 0) {
    implied_ends(GUMBO_TAG_P);
    // pop_to(at) keeps `at` entries, so the paragraph at `at` is removed along with everything
    // above it.
    pop_to(std::min(at, stack_.size()));
  }
}

// Unlists entries from the end up to and including the last marker. With no marker, the whole list
// empties.
void Tree::clear_to_marker() {
  while (!formatting_.empty()) {
    const bool was_marker = formatting_.back().tag == GUMBO_TAG_LAST;
    unlist(formatting_.size() - 1);
    if (was_marker) return;
  }
}

// Marks the label just pushed as standing for `was`. It is listed, open, as a stand_in only when
// no stand_in already follows the last marker.
void Tree::stands_for(GumboTag was, std::uint64_t attributes) {
  stack_.back().was = was;
  // One at most is listed, so that text opens no more than one again.
  for (auto it = formatting_.rbegin(); it != formatting_.rend() && it->tag != GUMBO_TAG_LAST; ++it)
    if (it->stand_in) return;
  formatting_.push_back({was, attributes, current().id, true, true});
}

void Tree::stands_for_inner(GumboTag was, std::uint64_t attributes) {
  // The parser lists both; text reopens only the inner one while the
  // outer stays open, and the inner one is the one still listed.
  for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;) {
    if (formatting_[k].stand_in) {
      if (formatting_[k].open) unlist(k);
      break;
    }
  }
  stands_for(was, attributes);
}

// The stand_in entries at the tail are set aside. Each closed non-stand_in entry from the last
// marker or the last open entry onward is pushed again in list order with a new id. After
// "<p><b>x</p><p>", text pushes b into the second paragraph. Then, when asked, the last stand_in
// after the last open entry reopens as a label on top.
void Tree::reconstruct(bool stand_ins) {
  // The parser reads the markup with no stand-in listed: it opens the
  // others again first; text then opens the stand-in, last.
  std::size_t end = formatting_.size();
  while (end > 0 && formatting_[end - 1].stand_in) --end;
  std::size_t from = end;
  while (from > 0 && formatting_[from - 1].tag != GUMBO_TAG_LAST &&
         (formatting_[from - 1].stand_in || !formatting_[from - 1].open))
    --from;
  std::size_t stand_in = formatting_.size();
  if (stand_ins || reopen_stand_ins_) {
    std::size_t after = formatting_.size();
    while (after > 0 && formatting_[after - 1].tag != GUMBO_TAG_LAST && !formatting_[after - 1].open) --after;
    for (std::size_t k = after; k < formatting_.size(); ++k)
      if (formatting_[k].stand_in) stand_in = k;
  }
  for (std::size_t k = from; k < end; ++k) {
    if (formatting_[k].stand_in) continue;
    push(formatting_[k].tag, Space::Html);
    stack_.back().listed = true;
    formatting_[k].id = current().id;
    formatting_[k].open = true;
  }
  if (stand_in < formatting_.size()) {
    push(GUMBO_TAG_LABEL, Space::Html);
    stack_.back().was = formatting_[stand_in].tag;
    formatting_[stand_in].id = current().id;
    formatting_[stand_in].open = true;
    ++stand_ins_reopened_;
  }
}

void Tree::add_formatting(GumboTag tag, std::uint64_t attributes) {
  // With three identical entries listed, the earliest leaves the list before the new one is added.
  // Its element stays open.
  if (replaces_identical(tag, attributes)) {
    std::size_t first = formatting_.size();
    for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;)
      if (formatting_[k].tag == tag && formatting_[k].attributes == attributes && !formatting_[k].stand_in) first = k;
    unlist(first);
  }
  push(tag, Space::Html);
  stack_.back().listed = true;
  formatting_.push_back({tag, attributes, current().id, true});
}

// Returns 0 when the id is not on the stack, since index 0 is never searched.
std::size_t Tree::stack_place(std::uint32_t id) const {
  for (std::size_t i = stack_.size(); i-- > 1;)
    if (stack_[i].id == id) return i;
  return 0;
}

// Returns the list size when the element is not listed.
std::size_t Tree::formatting_place(const Open& open) const {
  if (open.listed)
    for (std::size_t k = formatting_.size(); k-- > 0;)
      if (formatting_[k].tag != GUMBO_TAG_LAST && formatting_[k].id == open.id) return k;
  return formatting_.size();
}

// Follows the parser's adoption for an end tag of a formatting tag, for at most eight rounds. With
// "<b><div>x</b>", the div moves up beside the b, a new b opens inside the div and takes what it
// held, and the old b leaves the stack.
void Tree::adopt(GumboTag tag) {
  // An unlisted element of the tag on top simply closes.
  if (is(current(), tag) && !current().listed) {
    pop();
    return;
  }
  for (int round = 0; round < 8; ++round) {
    std::size_t entry = formatting_.size();
    for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;) {
      if (formatting_[k].tag == tag && !formatting_[k].stand_in) {
        entry = k;
        break;
      }
    }
    // With no entry the end tag is ignored, whatever stands open.
    if (entry == formatting_.size()) return;
    // A listed element that has already closed leaves the list, and the end tag does nothing more.
    const std::size_t at = formatting_[entry].open ? stack_place(formatting_[entry].id) : 0;
    if (at == 0) {
      unlist(entry);
      return;
    }
    // Outside the default scope the end tag is ignored and the entry stays listed.
    if (in_scope(tag, Scope::Default) == 0) return;
    std::size_t furthest = 0;
    for (std::size_t i = at + 1; i < stack_.size(); ++i) {
      if (special(stack_[i])) {
        furthest = i;
        break;
      }
    }
    // With no special element above, the formatting element and everything above it close, and its
    // entry leaves the list.
    if (furthest == 0) {
      pop_to(at);
      unlist(entry);
      return;
    }
    // Between the element and the furthest block, elements that are not in
    // the list leave the stack and those that are get new copies; past the
    // third, listed ones leave the list but stay on the stack.
    std::size_t bookmark = entry + 1;
    bool first_copy = true;
    std::size_t inner = 0;
    for (std::size_t i = furthest; i-- > at + 1;) {
      ++inner;
      const std::size_t k = formatting_place(stack_[i]);
      if (inner > 3 && k < formatting_.size()) {
        unlist(k);
        if (k < bookmark) --bookmark;
        if (k < entry) --entry;
        continue;
      }
      if (k == formatting_.size()) {
        erase(i);
        --furthest;
        continue;
      }
      stack_[i].id = next_id_++;
      stack_[i].copied = true;
      formatting_[k].id = stack_[i].id;
      // The bookmark follows the copy nearest the formatting element, so the moved entry is listed
      // right after that copy's entry.
      if (first_copy) bookmark = k + 1;
      first_copy = false;
    }
    // The copies nest in the element below the formatting one, the furthest
    // block in them, and the new formatting element takes what the block held.
    // Below them a table's structure cannot hold them: they go before the table.
    std::uint32_t level = stack_[at - 1].level;
    if (stack_[at - 1].space == Space::Html && kFosterTargets.test(stack_[at - 1].tag)) {
      std::size_t table = at - 1;
      while (table > 1 && !is(stack_[table], GUMBO_TAG_TABLE)) --table;
      // Subtracting one lets the first increment give the table's own level, so the copies stand
      // beside the table.
      level = stack_[table].level - 1;
    }
    for (std::size_t i = at + 1; i < furthest; ++i) {
      if (!stack_[i].copied) continue;
      stack_[i].copied = false;
      stack_[i].level = ++level;
    }
    // The block moves to just below the copies, and deeper elements above it shift with it. For a
    // block moved from level 5 to 3, a child at 6 goes to 6 - 5 + 3 + 1 = 5, one below the new
    // formatting element at 4.
    const std::uint32_t was = stack_[furthest].level;
    stack_[furthest].level = ++level;
    for (std::size_t i = furthest + 1; i < stack_.size(); ++i)
      if (stack_[i].level > was) stack_[i].level = stack_[i].level - was + level + 1;
    insert(furthest + 1, tag, Space::Html);
    stack_[furthest + 1].listed = true;
    Formatting moved = formatting_[entry];
    moved.id = stack_[furthest + 1].id;
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
    if (entry < bookmark) --bookmark;
    formatting_.insert(formatting_.begin() + static_cast<std::ptrdiff_t>(bookmark), moved);
    // The old formatting element leaves the stack; its entry has already moved to the new element.
    erase(at);
  }
}

void Tree::any_other_end(GumboTag tag) {
  // An end tag of an unknown element closes the innermost unknown one,
  // through foreign content that is not special: "<x><svg></y>" closes <x>.
  for (std::size_t i = stack_.size(); i-- > 1;) {
    const Open& open = stack_[i];
    if (is(open, tag)) {
      implied_ends(tag);
      pop_to(std::min(i, stack_.size()));
      return;
    }
    if (special(open)) return;
  }
}

void Tree::start_in_body(const Tag& token) {
  const GumboTag tag = token.tag;
  const bool self_closing = token.self_closing;
  // Closes the nearest li, or the nearest dd or dt, unless a special element other than address,
  // div or p stands above it.
  if (tag == GUMBO_TAG_LI || tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
    for (std::size_t i = stack_.size(); i-- > 1;) {
      const Open& open = stack_[i];
      const bool same = tag == GUMBO_TAG_LI ? is(open, GUMBO_TAG_LI)
                                            : is(open, GUMBO_TAG_DD) || is(open, GUMBO_TAG_DT);
      if (same) {
        implied_ends(open.tag);
        pop_to(std::min(i, stack_.size()));
        break;
      }
      if (special(open) && !is(open, GUMBO_TAG_ADDRESS) &&
          !is(open, GUMBO_TAG_DIV) && !is(open, GUMBO_TAG_P))
        break;
    }
    close_paragraph();
    push(tag, Space::Html);
    return;
  }
  if (kHeadings.test(tag)) {
    close_paragraph();
    // A heading directly on top closes before the new one opens.
    if (current().space == Space::Html && kHeadings.test(current().tag)) pop();
    push(tag, Space::Html);
    return;
  }
  if (tag == GUMBO_TAG_FORM) {
    // In a template a form opens whatever form is open, and the parser
    // does not take it for its form.
    const bool in_template = open_[GUMBO_TAG_TEMPLATE] > 0;
    // With the parser's form set and no template open, a nested form is ignored.
    if (form_open_ && !in_template) return;
    close_paragraph();
    push(tag, Space::Html);
    if (!in_template) form_open_ = true;
    return;
  }
  // In a table mode, a table start closes the open table and is read again; with no table in table
  // scope it is ignored.
  if (tag == GUMBO_TAG_TABLE && mode() != Mode::Body && mode() != Mode::Template && mode() != Mode::Cell &&
      mode() != Mode::Caption) {
    if (const std::size_t at = in_scope(GUMBO_TAG_TABLE, Scope::Table); at > 0) {
      pop_to(at);
      return start(token);
    }
    return;
  }
  if (kClosesParagraph.test(tag)) {
    close_paragraph();
    // hr closes a paragraph but opens nothing.
    if (tag != GUMBO_TAG_HR) push(tag, Space::Html);
    return;
  }
  if (tag == GUMBO_TAG_BUTTON) {
    // A button closes an open button first, then reopens formatting elements.
    if (const std::size_t at = in_scope(GUMBO_TAG_BUTTON, Scope::Default); at > 0) {
      implied_ends();
      pop_to(std::min(at, stack_.size()));
    }
    reconstruct();
    push(tag, Space::Html);
    return;
  }
  if (tag == GUMBO_TAG_A) {
    // A link still listed closes first; whatever link is listed after
    // that (a copy the adoption made) leaves the list and the stack.
    const auto last_link = [&] {
      for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;)
        if (formatting_[k].tag == GUMBO_TAG_A && !formatting_[k].stand_in) return k;
      return formatting_.size();
    };
    if (last_link() < formatting_.size()) {
      adopt(GUMBO_TAG_A);
      if (const std::size_t k = last_link(); k < formatting_.size()) {
        const bool open = formatting_[k].open;
        const std::uint32_t id = formatting_[k].id;
        unlist(k);
        if (open)
          if (const std::size_t at = stack_place(id); at > 0) erase(at);
      }
    }
  }
  if (tag == GUMBO_TAG_NOBR) {
    reconstruct();
    // A nobr in scope goes through the adoption first, and the formatting branch below then adds
    // the new one.
    if (in_scope(GUMBO_TAG_NOBR, Scope::Default) > 0) adopt(GUMBO_TAG_NOBR);
  }
  if (kFormatting.test(tag)) {
    reconstruct();
    add_formatting(tag, token.attributes);
    return;
  }
  if (kMarkerOwners.test(tag)) {
    reconstruct();
    push(tag, Space::Html);
    marker();
    return;
  }
  if (tag == GUMBO_TAG_TEMPLATE) {
    // A template pushes a marker without reopening formatting elements.
    push(tag, Space::Html);
    marker();
    return;
  }
  if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
    if (is(current(), GUMBO_TAG_OPTION)) pop();
    reconstruct();
    push(tag, Space::Html);
    return;
  }
  if (tag == GUMBO_TAG_RB || tag == GUMBO_TAG_RTC || tag == GUMBO_TAG_RP || tag == GUMBO_TAG_RT) {
    if (in_scope(GUMBO_TAG_RUBY, Scope::Default) > 0)
      implied_ends(tag == GUMBO_TAG_RP || tag == GUMBO_TAG_RT ? GUMBO_TAG_RTC : GUMBO_TAG_LAST);
    push(tag, Space::Html);
    return;
  }
  if (tag == GUMBO_TAG_MATH || tag == GUMBO_TAG_SVG) {
    reconstruct();
    if (!self_closing) push(tag, tag == GUMBO_TAG_SVG ? Space::Svg : Space::MathMl, &token);
    return;
  }
  // Only the void tags that reopen formatting elements in body do so here. None stays open.
  if (kVoid.test(tag)) {
    if (tag != GUMBO_TAG_MENUITEM && tag != GUMBO_TAG_PARAM && tag != GUMBO_TAG_SOURCE && tag != GUMBO_TAG_TRACK && tag != GUMBO_TAG_BASE &&
        tag != GUMBO_TAG_BASEFONT && tag != GUMBO_TAG_BGSOUND && tag != GUMBO_TAG_LINK && tag != GUMBO_TAG_META)
      reconstruct();
    return;
  }
  // In body these start tags are ignored.
  if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_FRAMESET ||
      tag == GUMBO_TAG_FRAME || kTableParts.test(tag))
    return;
  // Elements whose content is raw text or RCDATA do not reopen formatting elements first; any
  // other element does.
  if (tag != GUMBO_TAG_SCRIPT && tag != GUMBO_TAG_STYLE && tag != GUMBO_TAG_TITLE && tag != GUMBO_TAG_TEXTAREA &&
      tag != GUMBO_TAG_IFRAME && tag != GUMBO_TAG_NOEMBED && tag != GUMBO_TAG_NOFRAMES)
    reconstruct();
  push(tag, Space::Html);
}

void Tree::end_in_body(GumboTag tag) {
  if (tag == GUMBO_TAG_P) {
    if (const std::size_t at = in_scope(GUMBO_TAG_P, Scope::Button); at > 0) {
      implied_ends(GUMBO_TAG_P);
      pop_to(std::min(at, stack_.size()));
    }
    return;
  }
  if (tag == GUMBO_TAG_LI || tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
    // li uses list-item scope, so an ol or ul stops the search.
    if (const std::size_t at = in_scope(tag, tag == GUMBO_TAG_LI ? Scope::ListItem : Scope::Default); at > 0) {
      implied_ends(tag);
      pop_to(std::min(at, stack_.size()));
    }
    return;
  }
  if (kHeadings.test(tag)) {
    // Any heading end tag closes the innermost heading of any level in scope.
    if (const std::size_t at = in_scope(kHeadings, Scope::Default); at > 0) {
      implied_ends();
      pop_to(std::min(at, stack_.size()));
    }
    return;
  }
  if (tag == GUMBO_TAG_FORM) {
    // In a template "</form>" keeps the parser's form, and closes the one
    // in scope only where nothing but what it implies stands above it.
    if (open_[GUMBO_TAG_TEMPLATE] > 0) {
      if (in_scope(GUMBO_TAG_FORM, Scope::Default) == 0) return;
      implied_ends();
      if (is(current(), GUMBO_TAG_FORM)) pop();
      return;
    }
    // The form pointer is cleared first. The form is then erased from wherever it stands, leaving
    // what it held open, rather than popped to.
    form_open_ = false;
    if (const std::size_t at = in_scope(GUMBO_TAG_FORM, Scope::Default); at > 0) {
      implied_ends();
      if (const std::size_t still = in_scope(GUMBO_TAG_FORM, Scope::Default); still > 0)
        erase(still);
    }
    return;
  }
  if (kBlockEnds.test(tag) || kMarkerOwners.test(tag)) {
    // The parser looks for an applet, marquee or object in table scope, so
    // "</marquee>" closes an applet open inside it.
    const Scope scope = kMarkerOwners.test(tag) ? Scope::Table : Scope::Default;
    if (const std::size_t at = in_scope(tag, scope); at > 0) {
      implied_ends();
      pop_to(std::min(at, stack_.size()));
      if (kMarkerOwners.test(tag)) clear_to_marker();
    }
    return;
  }
  if (kFormatting.test(tag)) return adopt(tag);
  // "</br>" acts as "<br>": it reopens formatting elements and opens nothing.
  if (tag == GUMBO_TAG_BR) {
    reconstruct();
    return;
  }
  if (tag == GUMBO_TAG_TEMPLATE) {
    // Closes the innermost template wherever it stands, and clears the list to its marker.
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (is(stack_[i], GUMBO_TAG_TEMPLATE)) {
        implied_ends();
        pop_to(i);
        clear_to_marker();
        return;
      }
    }
    return;
  }
  if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) return;
  any_other_end(tag);
}

// Pops until an HTML element of the set, or a template, is current.
void Tree::clear_back_to(const TagSet& tags) {
  while (stack_.size() > 1 && !(current().space == Space::Html &&
                                (tags.test(current().tag) || current().tag == GUMBO_TAG_TEMPLATE)))
    pop();
}

bool Tree::start_in_table(const Tag& token) {
  const GumboTag tag = token.tag;
  // Built on each call; it is used to clear back to the table.
  const TagSet table = tag_set({GUMBO_TAG_TABLE});
  switch (tag) {
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
      // In a row or section the tag first leaves it. With none in table scope the tag is ignored.
      if (mode() == Mode::Row && !leave(GUMBO_TAG_TR)) return true;
      if (mode() == Mode::Section && !leave_section()) return true;
      clear_back_to(table);
      if (tag == GUMBO_TAG_CAPTION) {
        push(tag, Space::Html);
        marker();
      } else if (tag == GUMBO_TAG_COL) {
        // A col implies a colgroup. The col itself is void, and ColumnGroup mode then reads
        // further columns.
        push(GUMBO_TAG_COLGROUP, Space::Html);
      } else {
        push(tag, Space::Html);
      }
      return true;
    case GUMBO_TAG_TR:
      if (mode() == Mode::Row && !leave(GUMBO_TAG_TR)) return true;
      if (mode() == Mode::Table) {
        clear_back_to(table);
        // A row straight in a table implies a tbody.
        push(GUMBO_TAG_TBODY, Space::Html);
      }
      clear_back_to(kSections);
      push(tag, Space::Html);
      return true;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      if (mode() == Mode::Table) {
        clear_back_to(table);
        push(GUMBO_TAG_TBODY, Space::Html);
      }
      if (mode() == Mode::Section) {
        clear_back_to(kSections);
        push(GUMBO_TAG_TR, Space::Html);
      }
      clear_back_to(tag_set({GUMBO_TAG_TR}));
      push(tag, Space::Html);
      marker();
      return true;
    case GUMBO_TAG_TABLE:
      // With no table in table scope, a table start is ignored.
      if (const std::size_t at = in_scope(GUMBO_TAG_TABLE, Scope::Table); at > 0) {
        pop_to(at);
        start(token);
      }
      return true;
    case GUMBO_TAG_FORM:
      // A form in a table holds nothing: the parser pops it as it pushes it.
      if (open_[GUMBO_TAG_TEMPLATE] == 0) form_open_ = true;
      return true;
    // Anything else goes to the body rules. Where the table cannot hold it, opens_at places it
    // beside the table.
    default: return false;
  }
}

// Returns false, doing nothing, when no such element is in table scope.
bool Tree::leave(GumboTag tag) {
  const std::size_t at = in_scope(tag, Scope::Table);
  if (at == 0) return false;
  pop_to(at);
  return true;
}

bool Tree::leave_section() {
  const std::size_t at = in_scope(kSections, Scope::Table);
  if (at == 0) return false;
  pop_to(at);
  return true;
}

// Closes the cell or caption in table scope with everything above it, and clears the list to the
// marker it pushed.
bool Tree::close_cell_or_caption(GumboTag owner) {
  const TagSet owners = owner == GUMBO_TAG_CAPTION ? tag_set({GUMBO_TAG_CAPTION}) : tag_set({GUMBO_TAG_TD, GUMBO_TAG_TH});
  const std::size_t at = in_scope(owners, Scope::Table);
  if (at == 0) return false;
  implied_ends();
  pop_to(std::min(at, stack_.size()));
  clear_to_marker();
  return true;
}

bool Tree::end_in_table(const Tag& token) {
  const GumboTag tag = token.tag;
  switch (tag) {
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      // "</td>" closes a td and "</th>" a th, nothing else.
      if (mode() == Mode::Cell) {
        if (const std::size_t at = in_scope(tag, Scope::Table); at > 0) {
          implied_ends();
          pop_to(std::min(at, stack_.size()));
          clear_to_marker();
        }
      }
      return true;
    case GUMBO_TAG_CAPTION:
      if (mode() == Mode::Caption) close_cell_or_caption(GUMBO_TAG_CAPTION);
      return true;
    case GUMBO_TAG_COLGROUP:
      if (is(current(), GUMBO_TAG_COLGROUP)) pop();
      return true;
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
      // An end tag of an enclosing part first closes the cell, but only when that part is in table
      // scope. leave then closes the part itself.
      if (mode() == Mode::Cell && in_scope(tag, Scope::Table) > 0) close_cell_or_caption(GUMBO_TAG_TD);
      if (mode() == Mode::Caption && tag == GUMBO_TAG_TABLE) close_cell_or_caption(GUMBO_TAG_CAPTION);
      leave(tag);
      return true;
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_COL:
    // Outside a cell or caption these end tags are ignored; inside one they go to the body rules.
    case GUMBO_TAG_HTML: return mode() != Mode::Cell && mode() != Mode::Caption;
    default: return false;
  }
}

void Tree::start_in_select(const Tag& token) {
  const GumboTag tag = token.tag;
  switch (tag) {
    case GUMBO_TAG_OPTION:
      if (is(current(), GUMBO_TAG_OPTION)) pop();
      push(tag, Space::Html);
      return;
    case GUMBO_TAG_OPTGROUP:
      if (is(current(), GUMBO_TAG_OPTION)) pop();
      if (is(current(), GUMBO_TAG_OPTGROUP)) pop();
      push(tag, Space::Html);
      return;
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_TEXTAREA:
      // A select closes the open select. An input, keygen or textarea also closes it and is then
      // read again. With no select in select scope, the tag is ignored.
      if (const std::size_t at = in_scope(GUMBO_TAG_SELECT, Scope::Select); at > 0) {
        pop_to(at);
        if (tag != GUMBO_TAG_SELECT) start(token);
      }
      return;
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_TEMPLATE: return start_in_body(token);
    // Any other start tag in a select opens nothing.
    default:
      // A table's parts close a select only where it stands in a table;
      // elsewhere they go unread, and so do columns everywhere.
      if (kClosesSelectInTable.test(tag) && select_in_table()) {
        pop_to(innermost_select());
        start(token);
      }
      return;
  }
}

// A table's part closes the select whatever stands open above it, a script
// or a foreign element included: the parser pops up to the select, not to
// the select in scope.
std::size_t Tree::innermost_select() const {
  std::size_t i = stack_.size();
  while (i-- > 1 && !is(stack_[i], GUMBO_TAG_SELECT)) {
  }
  return i;
}

// True when a table stands below the innermost select and above the innermost template beneath it.
bool Tree::select_in_table() const {
  std::size_t i = stack_.size();
  while (i-- > 1 && !is(stack_[i], GUMBO_TAG_SELECT)) {
  }
  while (i-- > 1 && !is(stack_[i], GUMBO_TAG_TEMPLATE))
    if (is(stack_[i], GUMBO_TAG_TABLE)) return true;
  return false;
}

void Tree::end_in_select(const Tag& token) {
  const GumboTag tag = token.tag;
  switch (tag) {
    case GUMBO_TAG_OPTGROUP:
      // With an option on top inside an optgroup, "</optgroup>" closes both.
      if (is(current(), GUMBO_TAG_OPTION) && stack_.size() > 2 && is(stack_[stack_.size() - 2], GUMBO_TAG_OPTGROUP))
        pop();
      if (is(current(), GUMBO_TAG_OPTGROUP)) pop();
      return;
    case GUMBO_TAG_OPTION:
      if (is(current(), GUMBO_TAG_OPTION)) pop();
      return;
    case GUMBO_TAG_SELECT:
      if (const std::size_t at = in_scope(GUMBO_TAG_SELECT, Scope::Select); at > 0) pop_to(at);
      return;
    case GUMBO_TAG_TEMPLATE: return end_in_body(tag);
    case GUMBO_TAG_SCRIPT:
      // The parser reads a script's content as text and pops it at its end tag.
      if (is(current(), GUMBO_TAG_SCRIPT)) pop();
      return;
    default:
      // A table part's end tag in table scope closes the select and is then read again in the mode
      // below.
      if (kClosesSelectInTable.test(tag) && select_in_table() && in_scope(tag, Scope::Table) > 0) {
        pop_to(innermost_select());
        end(token);
      }
      return;
  }
}

}  // namespace sanitize::bound
