#include "html/bound.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "html/tree.h"

namespace sanitize::bound {
namespace {

using tree::TagSet;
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
const TagSet kScopeEnds = tag_set({GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TD,
                                   GUMBO_TAG_TH, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE});
const TagSet kForeignScopeEnds =
    tag_set({GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT, GUMBO_TAG_ANNOTATION_XML,
             GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE});
const TagSet kVoid = tag_set({GUMBO_TAG_AREA, GUMBO_TAG_BR, GUMBO_TAG_EMBED, GUMBO_TAG_IMG, GUMBO_TAG_IMAGE,
                              GUMBO_TAG_KEYGEN, GUMBO_TAG_WBR, GUMBO_TAG_INPUT, GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE,
                              GUMBO_TAG_TRACK, GUMBO_TAG_HR, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
                              GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_ISINDEX});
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
const TagSet kImpliedEnds = tag_set({GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_LI, GUMBO_TAG_OPTGROUP, GUMBO_TAG_OPTION,
                                     GUMBO_TAG_P, GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT, GUMBO_TAG_RTC});
const TagSet kHeadings =
    tag_set({GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6});
const TagSet kMarkerOwners = tag_set({GUMBO_TAG_APPLET, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT});
const TagSet kTableParts = tag_set({GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY,
                                    GUMBO_TAG_TD, GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR});
const TagSet kSections = tag_set({GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT});
// Elements that decide how the parser reads what follows them.
const TagSet kModeElements =
    tag_set({GUMBO_TAG_SELECT, GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TR, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
             GUMBO_TAG_TFOOT, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE,
             GUMBO_TAG_HTML});

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

enum class Space : std::uint8_t { Html, Svg, MathMl };

enum class Mode : std::uint8_t { Body, Table, Section, Row, Cell, Caption, ColumnGroup, Select, Template };

struct Open {
  GumboTag tag;
  Space space;
  std::uint32_t id;
  Mode mode;  // how the parser reads what follows, from the innermost element that decides it
  bool listed = false;  // in the list of formatting elements
};

struct Formatting {
  GumboTag tag;  // GUMBO_TAG_LAST for a marker
  std::uint64_t attributes;
  std::uint32_t id;
  bool open;
};

// The tree the parser builds, followed as far as its depth and its open
// formatting elements go: the stack of open elements and the list of
// formatting elements a paragraph reopens.
class Tree {
 public:
  Tree() { stack_.push_back({GUMBO_TAG_HTML, Space::Html, next_id_++, Mode::Body}); }

  [[nodiscard]] std::size_t depth() const { return stack_.size() - 1; }
  [[nodiscard]] const Open& current() const { return stack_.back(); }
  [[nodiscard]] bool in_foreign() const { return current().space != Space::Html && !integration_point(current()); }

  // Formatting elements open after the last marker.
  [[nodiscard]] std::size_t reopened() const {
    std::size_t count = 0;
    for (auto it = formatting_.rbegin(); it != formatting_.rend() && it->tag != GUMBO_TAG_LAST; ++it) ++count;
    return count;
  }
  // Whether a formatting start tag with these attributes pushes the oldest
  // identical entry out of the list (three at most), instead of adding one.
  [[nodiscard]] bool replaces_identical(GumboTag tag, std::uint64_t attributes) const {
    int same = 0;
    for (auto it = formatting_.rbegin(); it != formatting_.rend() && it->tag != GUMBO_TAG_LAST; ++it)
      if (it->tag == tag && it->attributes == attributes) ++same;
    return same >= 3;
  }

  // Whether a start tag may open an element where the tree stands.
  [[nodiscard]] bool may_open(GumboTag tag, bool self_closing) const {
    if (in_foreign()) return !self_closing;
    if (kVoid.test(tag) || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD ||
        tag == GUMBO_TAG_FRAMESET || tag == GUMBO_TAG_FRAME)
      return false;
    if (mode() == Mode::Select)
      return tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP || tag == GUMBO_TAG_SCRIPT ||
             tag == GUMBO_TAG_TEMPLATE;
    if (kTableParts.test(tag)) return mode() != Mode::Body;
    return (tag != GUMBO_TAG_MATH && tag != GUMBO_TAG_SVG) || !self_closing;
  }

  void text() {
    const Mode m = mode();
    if (in_foreign() || m == Mode::Select || m == Mode::ColumnGroup) return;
    reconstruct();
  }

  void start(GumboTag tag, std::uint64_t attributes, bool self_closing) {
    if (in_foreign()) {
      if (!self_closing) push(tag, current().space);
      return;
    }
    switch (mode()) {
      case Mode::Select: return start_in_select(tag, attributes, self_closing);
      case Mode::Table:
      case Mode::Section:
      case Mode::Row:
        if (start_in_table(tag, attributes, self_closing)) return;
        break;
      case Mode::Cell:
      case Mode::Caption:
        if (kTableParts.test(tag)) {
          const GumboTag owner = mode() == Mode::Cell ? GUMBO_TAG_TD : GUMBO_TAG_CAPTION;
          if (!close_cell_or_caption(owner)) return;
          return start(tag, attributes, self_closing);
        }
        break;
      case Mode::ColumnGroup:
        if (tag == GUMBO_TAG_COL) return;
        pop();
        return start(tag, attributes, self_closing);
      case Mode::Template:
        // A template takes a table's parts as they come, without implied ones.
        if (kTableParts.test(tag)) {
          if (tag == GUMBO_TAG_COL) return;
          push(tag, Space::Html);
          if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_CAPTION) marker();
          return;
        }
        break;
      case Mode::Body: break;
    }
    start_in_body(tag, attributes, self_closing);
  }

  void end(GumboTag tag) {
    if (current().space != Space::Html) {
      // Foreign content closes the innermost foreign element of that name.
      for (std::size_t i = stack_.size(); i-- > 1 && stack_[i].space != Space::Html;) {
        if (stack_[i].tag == tag) {
          pop_to(i);
          return;
        }
      }
    }
    switch (mode()) {
      case Mode::Select: return end_in_select(tag);
      case Mode::Table:
      case Mode::Section:
      case Mode::Row:
      case Mode::Cell:
      case Mode::Caption:
      case Mode::ColumnGroup:
        if (end_in_table(tag)) return;
        break;
      case Mode::Body:
      case Mode::Template: break;
    }
    end_in_body(tag);
  }

 private:
  std::vector<Open> stack_;
  std::vector<Formatting> formatting_;
  std::uint32_t next_id_ = 0;
  bool form_open_ = false;
  std::array<std::uint32_t, GUMBO_TAG_LAST + 1> open_{};  // HTML elements open, by tag

  static bool integration_point(const Open& open) {
    if (open.space == Space::MathMl)
      return open.tag == GUMBO_TAG_MI || open.tag == GUMBO_TAG_MO || open.tag == GUMBO_TAG_MN ||
             open.tag == GUMBO_TAG_MS || open.tag == GUMBO_TAG_MTEXT || open.tag == GUMBO_TAG_ANNOTATION_XML;
    return open.space == Space::Svg &&
           (open.tag == GUMBO_TAG_FOREIGNOBJECT || open.tag == GUMBO_TAG_DESC || open.tag == GUMBO_TAG_TITLE);
  }

  [[nodiscard]] bool is(const Open& open, GumboTag tag) const { return open.space == Space::Html && open.tag == tag; }

  [[nodiscard]] Mode mode() const { return current().mode; }

  static Mode mode_of(GumboTag tag, Space space, Mode below) {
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

  enum class Scope : std::uint8_t { Default, Button, ListItem, Table, Select };

  [[nodiscard]] bool boundary(const Open& open, Scope scope) const {
    if (open.space != Space::Html) return scope != Scope::Table && scope != Scope::Select && kForeignScopeEnds.test(open.tag);
    switch (scope) {
      case Scope::Default: return kScopeEnds.test(open.tag);
      case Scope::Button: return kScopeEnds.test(open.tag) || open.tag == GUMBO_TAG_BUTTON;
      case Scope::ListItem: return kScopeEnds.test(open.tag) || open.tag == GUMBO_TAG_OL || open.tag == GUMBO_TAG_UL;
      case Scope::Table: return open.tag == GUMBO_TAG_HTML || open.tag == GUMBO_TAG_TABLE || open.tag == GUMBO_TAG_TEMPLATE;
      case Scope::Select: return open.tag != GUMBO_TAG_OPTGROUP && open.tag != GUMBO_TAG_OPTION;
    }
    return false;
  }

  // Where the innermost element with one of the tags stands in scope; 0
  // (the root) when none does.
  [[nodiscard]] std::size_t in_scope(const TagSet& tags, Scope scope) const {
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
  [[nodiscard]] std::size_t in_scope(GumboTag tag, Scope scope) const {
    if (open_[tag] == 0) return 0;
    for (std::size_t i = stack_.size(); i-- > 1;) {
      const Open& open = stack_[i];
      if (open.space == Space::Html && open.tag == tag) return i;
      if (boundary(open, scope)) return 0;
    }
    return 0;
  }

  void push(GumboTag tag, Space space) { insert(stack_.size(), tag, space); }
  void insert(std::size_t at, GumboTag tag, Space space) {
    const Mode below = at > 0 ? stack_[at - 1].mode : Mode::Body;
    stack_.insert(stack_.begin() + static_cast<std::ptrdiff_t>(at), {tag, space, next_id_++, mode_of(tag, space, below)});
    if (space == Space::Html) ++open_[tag];
  }
  // Takes the element at `at` out of the stack, whatever stands above it.
  void erase(std::size_t at) {
    if (stack_[at].space == Space::Html) --open_[stack_[at].tag];
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(at));
  }

  void pop() {
    const Open done = stack_.back();
    if (done.space == Space::Html) --open_[done.tag];
    stack_.pop_back();
    if (!done.listed) return;
    for (std::size_t k = formatting_.size(); k-- > 0;) {
      if (formatting_[k].tag != GUMBO_TAG_LAST && formatting_[k].id == done.id) {
        formatting_[k].open = false;
        return;
      }
    }
  }
  // Takes entry `k` out of the list of formatting elements.
  void unlist(std::size_t k) {
    if (formatting_[k].open)
      if (const std::size_t at = stack_place(formatting_[k].id); at > 0) stack_[at].listed = false;
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  // Pops every element from `at` up.
  void pop_to(std::size_t at) {
    while (stack_.size() > at) pop();
  }

  void implied_ends(GumboTag except = GUMBO_TAG_LAST) {
    while (stack_.size() > 1 && current().space == Space::Html && kImpliedEnds.test(current().tag) &&
           current().tag != except)
      pop();
  }

  void close_paragraph() {
    if (const std::size_t at = in_scope(GUMBO_TAG_P, Scope::Button); at > 0) {
      implied_ends(GUMBO_TAG_P);
      pop_to(std::min(at, stack_.size()));
    }
  }

  void marker() { formatting_.push_back({GUMBO_TAG_LAST, 0, 0, false}); }
  void clear_to_marker() {
    while (!formatting_.empty()) {
      const bool was_marker = formatting_.back().tag == GUMBO_TAG_LAST;
      unlist(formatting_.size() - 1);
      if (was_marker) return;
    }
  }

  void reconstruct() {
    if (formatting_.empty() || formatting_.back().tag == GUMBO_TAG_LAST || formatting_.back().open) return;
    std::size_t from = formatting_.size() - 1;
    while (from > 0 && formatting_[from - 1].tag != GUMBO_TAG_LAST && !formatting_[from - 1].open) --from;
    for (std::size_t k = from; k < formatting_.size(); ++k) {
      push(formatting_[k].tag, Space::Html);
      stack_.back().listed = true;
      formatting_[k].id = current().id;
      formatting_[k].open = true;
    }
  }

  void add_formatting(GumboTag tag, std::uint64_t attributes) {
    if (replaces_identical(tag, attributes)) {
      std::size_t first = formatting_.size();
      for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;)
        if (formatting_[k].tag == tag && formatting_[k].attributes == attributes) first = k;
      unlist(first);
    }
    push(tag, Space::Html);
    stack_.back().listed = true;
    formatting_.push_back({tag, attributes, current().id, true});
  }

  [[nodiscard]] std::size_t stack_place(std::uint32_t id) const {
    for (std::size_t i = stack_.size(); i-- > 1;)
      if (stack_[i].id == id) return i;
    return 0;
  }
  // Where an open element stands in the list of formatting elements; the
  // list's size when it is not in it.
  [[nodiscard]] std::size_t formatting_place(const Open& open) const {
    if (open.listed)
      for (std::size_t k = formatting_.size(); k-- > 0;)
        if (formatting_[k].tag != GUMBO_TAG_LAST && formatting_[k].id == open.id) return k;
    return formatting_.size();
  }

  // The end tag of a formatting element, as the parser's adoption of
  // misnested formatting rearranges the open elements.
  void adopt(GumboTag tag) {
    if (is(current(), tag) && !current().listed) {
      pop();
      return;
    }
    for (int round = 0; round < 8; ++round) {
      std::size_t entry = formatting_.size();
      for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;) {
        if (formatting_[k].tag == tag) {
          entry = k;
          break;
        }
      }
      if (entry == formatting_.size()) return any_other_end(tag);
      const std::size_t at = formatting_[entry].open ? stack_place(formatting_[entry].id) : 0;
      if (at == 0) {
        unlist(entry);
        return;
      }
      for (std::size_t i = stack_.size(); i-- > at + 1;)
        if (boundary(stack_[i], Scope::Default)) return;
      std::size_t furthest = 0;
      for (std::size_t i = at + 1; i < stack_.size(); ++i) {
        if (stack_[i].space != Space::Html || kSpecial.test(stack_[i].tag)) {
          furthest = i;
          break;
        }
      }
      if (furthest == 0) {
        pop_to(at);
        unlist(entry);
        return;
      }
      // Between the element and the furthest block, elements that are not
      // in the list leave the stack and those that are get new copies.
      std::size_t inner = 0;
      for (std::size_t i = furthest; i-- > at + 1;) {
        ++inner;
        std::size_t k = formatting_place(stack_[i]);
        if (inner > 3 && k < formatting_.size()) {
          unlist(k);
          if (k < entry) --entry;
          k = formatting_.size();
        }
        if (k == formatting_.size()) {
          erase(i);
          --furthest;
          continue;
        }
        stack_[i].id = next_id_++;
        formatting_[k].id = stack_[i].id;
      }
      insert(furthest + 1, tag, Space::Html);
      stack_[furthest + 1].listed = true;
      formatting_[entry].id = stack_[furthest + 1].id;
      erase(at);
    }
  }

  void any_other_end(GumboTag tag) {
    for (std::size_t i = stack_.size(); i-- > 1;) {
      const Open& open = stack_[i];
      if (is(open, tag)) {
        implied_ends(tag);
        pop_to(std::min(i, stack_.size()));
        return;
      }
      if (open.space != Space::Html || kSpecial.test(open.tag)) return;
    }
  }

  void start_in_body(GumboTag tag, std::uint64_t attributes, bool self_closing) {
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
        if ((open.space != Space::Html || kSpecial.test(open.tag)) && !is(open, GUMBO_TAG_ADDRESS) &&
            !is(open, GUMBO_TAG_DIV) && !is(open, GUMBO_TAG_P))
          break;
      }
      close_paragraph();
      push(tag, Space::Html);
      return;
    }
    if (kHeadings.test(tag)) {
      close_paragraph();
      if (current().space == Space::Html && kHeadings.test(current().tag)) pop();
      push(tag, Space::Html);
      return;
    }
    if (tag == GUMBO_TAG_FORM) {
      if (form_open_) return;
      close_paragraph();
      push(tag, Space::Html);
      form_open_ = true;
      return;
    }
    if (tag == GUMBO_TAG_TABLE && mode() != Mode::Body && mode() != Mode::Template && mode() != Mode::Cell &&
        mode() != Mode::Caption) {
      if (const std::size_t at = in_scope(GUMBO_TAG_TABLE, Scope::Table); at > 0) {
        pop_to(at);
        return start(tag, attributes, self_closing);
      }
      return;
    }
    if (kClosesParagraph.test(tag)) {
      close_paragraph();
      if (tag != GUMBO_TAG_HR) push(tag, Space::Html);
      return;
    }
    if (tag == GUMBO_TAG_BUTTON) {
      if (const std::size_t at = in_scope(GUMBO_TAG_BUTTON, Scope::Default); at > 0) {
        implied_ends();
        pop_to(std::min(at, stack_.size()));
      }
      reconstruct();
      push(tag, Space::Html);
      return;
    }
    if (tag == GUMBO_TAG_A) {
      for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].tag != GUMBO_TAG_LAST;) {
        if (formatting_[k].tag != GUMBO_TAG_A) continue;
        const std::uint32_t id = formatting_[k].id;
        adopt(GUMBO_TAG_A);
        for (std::size_t left = formatting_.size(); left-- > 0;) {
          if (formatting_[left].tag == GUMBO_TAG_A && formatting_[left].id == id) {
            unlist(left);
            break;
          }
        }
        if (const std::size_t at = stack_place(id); at > 0) erase(at);
        break;
      }
    }
    if (tag == GUMBO_TAG_NOBR) {
      reconstruct();
      if (in_scope(GUMBO_TAG_NOBR, Scope::Default) > 0) adopt(GUMBO_TAG_NOBR);
    }
    if (kFormatting.test(tag)) {
      reconstruct();
      add_formatting(tag, attributes);
      return;
    }
    if (kMarkerOwners.test(tag)) {
      reconstruct();
      push(tag, Space::Html);
      marker();
      return;
    }
    if (tag == GUMBO_TAG_TEMPLATE) {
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
      if (!self_closing) push(tag, tag == GUMBO_TAG_SVG ? Space::Svg : Space::MathMl);
      return;
    }
    if (kVoid.test(tag)) {
      if (tag != GUMBO_TAG_PARAM && tag != GUMBO_TAG_SOURCE && tag != GUMBO_TAG_TRACK && tag != GUMBO_TAG_BASE &&
          tag != GUMBO_TAG_BASEFONT && tag != GUMBO_TAG_BGSOUND && tag != GUMBO_TAG_LINK && tag != GUMBO_TAG_META)
        reconstruct();
      return;
    }
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_FRAMESET ||
        tag == GUMBO_TAG_FRAME || kTableParts.test(tag))
      return;
    if (tag != GUMBO_TAG_SCRIPT && tag != GUMBO_TAG_STYLE && tag != GUMBO_TAG_TITLE && tag != GUMBO_TAG_TEXTAREA &&
        tag != GUMBO_TAG_IFRAME && tag != GUMBO_TAG_NOEMBED && tag != GUMBO_TAG_NOFRAMES)
      reconstruct();
    push(tag, Space::Html);
  }

  void end_in_body(GumboTag tag) {
    if (tag == GUMBO_TAG_P) {
      if (const std::size_t at = in_scope(GUMBO_TAG_P, Scope::Button); at > 0) {
        implied_ends(GUMBO_TAG_P);
        pop_to(std::min(at, stack_.size()));
      }
      return;
    }
    if (tag == GUMBO_TAG_LI || tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
      if (const std::size_t at = in_scope(tag, tag == GUMBO_TAG_LI ? Scope::ListItem : Scope::Default); at > 0) {
        implied_ends(tag);
        pop_to(std::min(at, stack_.size()));
      }
      return;
    }
    if (kHeadings.test(tag)) {
      if (const std::size_t at = in_scope(kHeadings, Scope::Default); at > 0) {
        implied_ends();
        pop_to(std::min(at, stack_.size()));
      }
      return;
    }
    if (tag == GUMBO_TAG_FORM) {
      form_open_ = false;
      if (const std::size_t at = in_scope(GUMBO_TAG_FORM, Scope::Default); at > 0) {
        implied_ends();
        if (const std::size_t still = in_scope(GUMBO_TAG_FORM, Scope::Default); still > 0)
          erase(still);
      }
      return;
    }
    if (kBlockEnds.test(tag) || kMarkerOwners.test(tag)) {
      if (const std::size_t at = in_scope(tag, Scope::Default); at > 0) {
        implied_ends();
        pop_to(std::min(at, stack_.size()));
        if (kMarkerOwners.test(tag)) clear_to_marker();
      }
      return;
    }
    if (kFormatting.test(tag)) return adopt(tag);
    if (tag == GUMBO_TAG_BR) {
      reconstruct();
      return;
    }
    if (tag == GUMBO_TAG_TEMPLATE) {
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

  // Clears the stack back to an element of `tags` (or the root or a
  // template).
  void clear_back_to(const TagSet& tags) {
    while (stack_.size() > 1 && !(current().space == Space::Html &&
                                  (tags.test(current().tag) || current().tag == GUMBO_TAG_TEMPLATE)))
      pop();
  }

  // The table's own start tags where the tree is in a table, a section or a
  // row; false for a tag the table leaves to the body's rules.
  bool start_in_table(GumboTag tag, std::uint64_t attributes, bool self_closing) {
    const TagSet table = tag_set({GUMBO_TAG_TABLE});
    switch (tag) {
      case GUMBO_TAG_CAPTION:
      case GUMBO_TAG_COLGROUP:
      case GUMBO_TAG_COL:
      case GUMBO_TAG_TBODY:
      case GUMBO_TAG_THEAD:
      case GUMBO_TAG_TFOOT:
        if (mode() == Mode::Row && !leave(GUMBO_TAG_TR)) return true;
        if (mode() == Mode::Section && !leave_section()) return true;
        clear_back_to(table);
        if (tag == GUMBO_TAG_CAPTION) {
          push(tag, Space::Html);
          marker();
        } else if (tag == GUMBO_TAG_COL) {
          push(GUMBO_TAG_COLGROUP, Space::Html);
        } else {
          push(tag, Space::Html);
        }
        return true;
      case GUMBO_TAG_TR:
        if (mode() == Mode::Row && !leave(GUMBO_TAG_TR)) return true;
        if (mode() == Mode::Table) {
          clear_back_to(table);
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
        if (const std::size_t at = in_scope(GUMBO_TAG_TABLE, Scope::Table); at > 0) {
          pop_to(at);
          start(tag, attributes, self_closing);
        }
        return true;
      default: return false;
    }
  }

  // Leaves the row or section the tree is in; false when it is not in one.
  bool leave(GumboTag tag) {
    const std::size_t at = in_scope(tag, Scope::Table);
    if (at == 0) return false;
    pop_to(at);
    return true;
  }
  bool leave_section() {
    const std::size_t at = in_scope(kSections, Scope::Table);
    if (at == 0) return false;
    pop_to(at);
    return true;
  }

  bool close_cell_or_caption(GumboTag owner) {
    const TagSet owners = owner == GUMBO_TAG_CAPTION ? tag_set({GUMBO_TAG_CAPTION}) : tag_set({GUMBO_TAG_TD, GUMBO_TAG_TH});
    const std::size_t at = in_scope(owners, Scope::Table);
    if (at == 0) return false;
    implied_ends();
    pop_to(std::min(at, stack_.size()));
    clear_to_marker();
    return true;
  }

  bool end_in_table(GumboTag tag) {
    switch (tag) {
      case GUMBO_TAG_TD:
      case GUMBO_TAG_TH:
        if (mode() == Mode::Cell) close_cell_or_caption(GUMBO_TAG_TD);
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
        if (mode() == Mode::Cell && in_scope(tag, Scope::Table) > 0) close_cell_or_caption(GUMBO_TAG_TD);
        if (mode() == Mode::Caption && tag == GUMBO_TAG_TABLE) close_cell_or_caption(GUMBO_TAG_CAPTION);
        leave(tag);
        return true;
      case GUMBO_TAG_BODY:
      case GUMBO_TAG_COL:
      case GUMBO_TAG_HTML: return mode() != Mode::Cell && mode() != Mode::Caption;
      default: return false;
    }
  }

  void start_in_select(GumboTag tag, std::uint64_t attributes, bool self_closing) {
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
        if (const std::size_t at = in_scope(GUMBO_TAG_SELECT, Scope::Select); at > 0) {
          pop_to(at);
          if (tag != GUMBO_TAG_SELECT) start(tag, attributes, self_closing);
        }
        return;
      case GUMBO_TAG_SCRIPT:
      case GUMBO_TAG_TEMPLATE: return start_in_body(tag, attributes, self_closing);
      default:
        if (kTableParts.test(tag) || tag == GUMBO_TAG_TABLE) {
          if (const std::size_t at = in_scope(GUMBO_TAG_SELECT, Scope::Select); at > 0) {
            pop_to(at);
            start(tag, attributes, self_closing);
          }
        }
        return;
    }
  }

  void end_in_select(GumboTag tag) {
    switch (tag) {
      case GUMBO_TAG_OPTGROUP:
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
      default:
        if (kTableParts.test(tag) || tag == GUMBO_TAG_TABLE) {
          if (in_scope(tag, Scope::Table) > 0) {
            if (const std::size_t at = in_scope(GUMBO_TAG_SELECT, Scope::Select); at > 0) pop_to(at);
            end(tag);
          }
        }
        return;
    }
  }
};

// How the tokenizer reads what follows a start tag.
enum class Content : std::uint8_t { Markup, RawText, Rcdata, Script, Plaintext };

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

struct Tag {
  std::size_t start = 0;
  std::size_t end = 0;  // one past its ">"
  bool is_end = false;
  bool self_closing = false;
  std::string name;  // lower case
  GumboTag tag = GUMBO_TAG_UNKNOWN;
  std::uint64_t attributes = 0;  // a digest of the names and values, in any order
  std::size_t kept_end = 0;      // where the attributes past the most kept end, when there are
  std::size_t dropped_end = 0;
  // The values of attributes, where references are read.
  std::vector<std::pair<std::size_t, std::size_t>> values;
};

std::uint64_t digest(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

// Reads the tag at `at` ("<" and a letter, or "</" and a letter) the way the
// tokenizer does; none when the input ends inside it.
std::optional<Tag> read_tag(std::string_view html, std::size_t at) {
  Tag tag;
  tag.start = at;
  std::size_t i = at + 1;
  if (html[i] == '/') {
    tag.is_end = true;
    ++i;
  }
  for (; i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>'; ++i)
    if (tag.name.size() < 32) tag.name.push_back(lower(html[i]));
  tag.tag = tag.name.size() < 32 ? gumbo_tagn_enum(tag.name.data(), static_cast<unsigned>(tag.name.size()))
                                 : GUMBO_TAG_UNKNOWN;
  enum class State { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted, SelfClosing };
  State state = State::BeforeName;
  char quote = 0;
  std::size_t count = 0;
  std::size_t name_start = 0;
  std::size_t value_start = 0;
  std::uint64_t name_digest = 0;
  const auto end_attribute = [&](std::size_t end) {
    if (count <= kMostAttributes) {
      tag.attributes += name_digest * 31 + digest(html.substr(value_start, end - value_start));
      if (value_start > 0) tag.values.emplace_back(value_start, end);
    } else {
      tag.dropped_end = end;
    }
    value_start = 0;
  };
  const auto begin_attribute = [&](std::size_t start) {
    ++count;
    name_start = start;
    if (count == kMostAttributes + 1) tag.kept_end = start;
  };
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (state == State::Quoted) {
      if (c == quote) {
        end_attribute(i);
        state = State::AfterQuoted;
      }
      continue;
    }
    const bool space = is_space(c);
    if (c == '>') {
      if (state == State::Name || state == State::AfterName) {
        name_digest = digest(html.substr(name_start, i - name_start));
        end_attribute(i);
      } else if (state == State::BeforeValue) {
        end_attribute(i);
      } else if (state == State::Unquoted) {
        end_attribute(i);
      }
      tag.self_closing = state == State::SelfClosing;
      tag.end = i + 1;
      return tag;
    }
    switch (state) {
      case State::BeforeName:
      case State::SelfClosing:
        if (c == '/') {
          state = State::SelfClosing;
        } else if (!space) {
          begin_attribute(i);
          state = State::Name;
        } else {
          state = State::BeforeName;
        }
        break;
      case State::Name:
        if (space || c == '/' || c == '=') {
          name_digest = digest(html.substr(name_start, i - name_start));
          if (c == '=') {
            state = State::BeforeValue;
          } else {
            end_attribute(i);
            state = c == '/' ? State::SelfClosing : State::AfterName;
          }
        }
        break;
      case State::AfterName:
        if (c == '=') {
          state = State::BeforeValue;
        } else if (c == '/') {
          state = State::SelfClosing;
        } else if (!space) {
          begin_attribute(i);
          state = State::Name;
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
        if (space) {
          end_attribute(i);
          state = State::BeforeName;
        }
        break;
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
      case State::Quoted: break;
    }
  }
  return std::nullopt;
}

// The markup written anew where a bound is met.
class Writer {
 public:
  explicit Writer(std::string_view html) : html_(html) {}

  // Replaces [from, to) of the markup with `text`.
  void change(std::size_t from, std::size_t to, std::string_view text) {
    if (!started_) {
      result_.text.reserve(html_.size() + html_.size() / 8);
      started_ = true;
    }
    result_.text.append(html_.substr(copied_, from - copied_));
    const std::size_t start = result_.text.size();
    result_.text.append(text);
    result_.changes.push_back({start, result_.text.size(), from, to});
    copied_ = to;
  }

  std::optional<Bounded> finish() {
    if (!started_) return std::nullopt;
    result_.text.append(html_.substr(copied_));
    return std::move(result_);
  }

 private:
  std::string_view html_;
  Bounded result_;
  std::size_t copied_ = 0;
  bool started_ = false;
};

// A numeric reference at `at` whose value lies beyond Unicode, with where its
// digits stand; nothing for anything else.
struct Digits {
  std::size_t start;
  std::size_t end;
  bool hex;
};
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
    value = std::min<std::uint32_t>(0x110000, value * (hex ? 16 : 10) + digit);
  }
  if (value < 0x110000) return std::nullopt;
  return Digits{start, i, hex};
}

class Bounder {
 public:
  explicit Bounder(std::string_view html) : html_(html), writer_(html) {}

  std::optional<Bounded> run() {
    std::size_t i = 0;
    while (i < html_.size()) {
      if (content_ != Content::Markup) {
        i = raw_content(i);
        continue;
      }
      const char c = html_[i];
      if (c != '<') {
        const std::size_t end = std::min(html_.find('<', i), html_.size());
        references(i, end);
        tree_.text();
        i = end;
        continue;
      }
      i = markup(i);
    }
    return writer_.finish();
  }

 private:
  std::string_view html_;
  Writer writer_;
  Tree tree_;
  Content content_ = Content::Markup;
  std::string raw_name_;
  // Start tags dropped, by tag, whose end tags go too.
  std::array<std::uint32_t, GUMBO_TAG_LAST + 1> dropped_{};

  void references(std::size_t from, std::size_t to) {
    const std::string_view part = html_.substr(0, to);
    for (std::size_t at = part.find('&', from); at != std::string_view::npos; at = part.find('&', at + 1)) {
      const auto digits = out_of_range_reference(html_, at);
      if (!digits || digits->end > to) continue;
      const std::string_view replacement = digits->hex ? "FFFD" : "65533";
      std::string text(digits->end - digits->start - replacement.size(), '0');
      text.append(replacement);
      writer_.change(digits->start, digits->end, text);
      at = digits->end - 1;
    }
  }

  // Text up to the end tag that closes raw content, then that end tag.
  std::size_t raw_content(std::size_t from) {
    if (content_ == Content::Plaintext) {
      content_ = Content::Markup;
      return html_.size();
    }
    std::size_t at = from;
    for (;;) {
      at = html_.find("</", at);
      if (at == std::string_view::npos) {
        if (content_ == Content::Rcdata) references(from, html_.size());
        return html_.size();
      }
      std::size_t k = 0;
      while (k < raw_name_.size() && at + 2 + k < html_.size() && lower(html_[at + 2 + k]) == raw_name_[k]) ++k;
      const std::size_t after = at + 2 + k;
      if (k == raw_name_.size() && after < html_.size() &&
          (is_space(html_[after]) || html_[after] == '/' || html_[after] == '>'))
        break;
      at += 2;
    }
    if (content_ == Content::Rcdata) references(from, at);
    content_ = Content::Markup;
    return at;
  }

  std::size_t markup(std::size_t at) {
    const auto next = [&](std::size_t k) { return at + k < html_.size() ? html_[at + k] : '\0'; };
    if (next(1) == '!') {
      if (html_.substr(at).starts_with("<!--")) {
        std::size_t body = at + 4;
        if (next(4) == '>') return at + 5;
        if (next(4) == '-' && next(5) == '>') return at + 6;
        for (std::size_t end = html_.find("--", body); end != std::string_view::npos; end = html_.find("--", end + 1)) {
          if (end + 2 < html_.size() && html_[end + 2] == '>') return end + 3;
          if (end + 3 < html_.size() && html_[end + 2] == '!' && html_[end + 3] == '>') return end + 4;
        }
        return html_.size();
      }
      if (tree_.in_foreign() && html_.substr(at).starts_with("<![CDATA[")) {
        const std::size_t end = html_.find("]]>", at + 9);
        return end == std::string_view::npos ? html_.size() : end + 3;
      }
      return bogus(at);
    }
    if (next(1) == '?') return bogus(at);
    if (next(1) == '/' && !is_letter(next(2))) {
      if (next(2) == '>') return at + 3;
      if (at + 2 >= html_.size()) {
        tree_.text();
        return html_.size();
      }
      return bogus(at);
    }
    if (!is_letter(next(1)) && !(next(1) == '/' && is_letter(next(2)))) {
      tree_.text();
      return at + 1;
    }
    auto tag = read_tag(html_, at);
    if (!tag) return html_.size();
    for (const auto& [from, to] : tag->values) references(from, to);
    if (tag->is_end) {
      end_tag(*tag);
    } else {
      start_tag(*tag);
    }
    return tag->end;
  }

  std::size_t bogus(std::size_t at) {
    const std::size_t end = html_.find('>', at);
    return end == std::string_view::npos ? html_.size() : end + 1;
  }

  void drop(const Tag& tag) { writer_.change(tag.start, tag.end, ""); }

  void keep(const Tag& tag) {
    if (tag.kept_end > 0) writer_.change(tag.kept_end, tag.dropped_end, "");
  }

  void end_tag(const Tag& tag) {
    if (!tree_.in_foreign() && dropped_[tag.tag] > 0) {
      --dropped_[tag.tag];
      drop(tag);
      return;
    }
    keep(tag);
    tree_.end(tag.tag);
  }

  void start_tag(const Tag& tag) {
    const bool foreign = tree_.in_foreign();
    if (!foreign && tag.tag == GUMBO_TAG_HTML) return drop(tag);
    if (tree_.may_open(tag.tag, tag.self_closing)) {
      const bool formatting = !foreign && kFormatting.test(tag.tag);
      if (formatting && tree_.reopened() >= kMostReopened && !tree_.replaces_identical(tag.tag, tag.attributes))
        return drop_with_end(tag);
      // A table's parts nest no deeper than their table: they take no part
      // in the bound, so a table past it keeps its cells.
      if (tree_.depth() >= kMostDepth && (foreign || !kTableParts.test(tag.tag))) {
        const Open& innermost = tree_.current();
        if (formatting || !may_close_for_sibling(innermost)) return drop_with_end(tag);
        // The innermost element closed first: the new one becomes its sibling.
        const char* name = innermost.tag == GUMBO_TAG_UNKNOWN ? "x-bound" : gumbo_normalized_tagname(innermost.tag);
        writer_.change(tag.start, tag.start, std::string("</") + name + ">");
        tree_.end(innermost.tag);
        if (tree_.depth() >= kMostDepth) return drop_with_end(tag);
      }
    }
    keep(tag);
    tree_.start(tag.tag, tag.attributes, tag.self_closing);
    if (!foreign && !tag.self_closing) {
      content_ = content_of(tag.tag);
      if (content_ != Content::Markup) raw_name_ = tag.name;
    } else if (!foreign && tag.tag == GUMBO_TAG_PLAINTEXT) {
      content_ = Content::Plaintext;
    }
  }

  // Whether the innermost element is one its own end tag closes and nothing
  // else: a block or an inline element that is not formatting, outside a
  // table's structure and foreign content. Inside a cell, what goes past
  // the bound stays in the cell, its tags dropped.
  static bool may_close_for_sibling(const Open& innermost) {
    if (innermost.space != Space::Html) return false;
    const GumboTag tag = innermost.tag;
    return !kFormatting.test(tag) && !kTableParts.test(tag) && tag != GUMBO_TAG_TABLE && tag != GUMBO_TAG_TEMPLATE &&
           tag != GUMBO_TAG_SELECT && tag != GUMBO_TAG_FORM && content_of(tag) == Content::Markup;
  }

  void drop_with_end(const Tag& tag) {
    drop(tag);
    if (!tag.self_closing) ++dropped_[tag.tag];
  }
};

}  // namespace

std::size_t Bounded::source_offset(std::size_t at, bool end) const {
  // The last change that starts at or before `at`.
  auto it = std::upper_bound(changes.begin(), changes.end(), at,
                             [](std::size_t value, const Change& change) { return value < change.text_start; });
  if (it == changes.begin()) return at;
  --it;
  // Several changes may start at `at` when only the first writes nothing.
  if (at == it->text_start && it->text_start == it->text_end) {
    auto first = it;
    while (first != changes.begin() && std::prev(first)->text_end == at) --first;
    return end ? first->source_start : it->source_end;
  }
  if (at < it->text_end) return it->source_start;
  return it->source_end + (at - it->text_end);
}

std::optional<Bounded> bounded(std::string_view html) { return Bounder(html).run(); }

}  // namespace sanitize::bound
