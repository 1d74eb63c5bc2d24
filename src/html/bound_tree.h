// The bound's model of the tree the parser builds (html/bound.h): the
// stack of open elements and the list of formatting elements that a
// paragraph reopens, followed tag by tag as far as their size goes. The
// bound asks it how deep the tree stands and how many formatting elements
// a new one would add to before it lets a start tag through.
//
//   Tree tree;
//   tree.start(*read_tag("<div>", 0));   // depth() 1
//   tree.start(*read_tag("<p>", 0));     // depth() 2
//   tree.start(*read_tag("<div>", 0));   // depth() 2: the <p> closes first
//   tree.start(*read_tag("<b>", 0));     // depth() 3, reopened() 1
//   tree.end(*read_tag("</div>", 0));    // depth() 1, reopened() 1: the <b>
//                                        // stays listed, to be reopened
//   tree.text();                         // depth() 2: reopened around text
//   tree.start(*read_tag("<table>", 0)); // depth() 3, level() 3
//   tree.start(*read_tag("<i>", 0));     // depth() 4, level() 3: the <i>
//                                        // goes before the table
//
// It follows the packaged parser where that parts from the standard, as it
// reads a fragment of a body: in svg or math, "<b>" opens a foreign element;
// an end tag of a formatting element with no entry in the list is ignored;
// the adoption of misnested formatting keeps on the stack what it takes
// out of the list; "<menuitem>" holds nothing.
//
// Each call walks no more than the open elements and the formatting list,
// which the bound keeps small. Not thread-safe; one per reading.
#pragma once

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "html/bound_tokens.h"
#include "html/tree.h"

namespace sanitize::bound {

using tree::TagSet;

[[nodiscard]] bool is_formatting_element(GumboTag tag);
[[nodiscard]] bool is_table_part(GumboTag tag);

enum class Space : std::uint8_t { Html, Svg, MathMl };

enum class Mode : std::uint8_t { Body, Table, Section, Row, Cell, Caption, ColumnGroup, Select, Template };

struct Open {
  GumboTag tag;
  Space space;
  std::uint32_t id;
  Mode mode;  // how the parser reads what follows, from the innermost element that decides it
  bool listed = false;  // in the list of formatting elements
  bool holds_html = false;  // an annotation-xml whose encoding is HTML
  bool copied = false;      // copied by the adoption under way
  std::uint32_t level = 0;  // elements around it in the tree, itself included
  std::uint64_t name = 0;  // of a foreign element, which its end tag matches by name
  GumboTag was = GUMBO_TAG_LAST;  // the formatting tag a label written past the limit stands for
};

struct Formatting {
  GumboTag tag;  // GUMBO_TAG_LAST for a marker
  std::uint64_t attributes;
  std::uint32_t id;
  bool open;
  bool stand_in = false;  // a formatting element past the limit, written as a label
};

class Tree {
 public:
  Tree() { stack_.push_back({GUMBO_TAG_HTML, Space::Html, next_id_++, Mode::Body}); }

  // Open elements, on the parser's stack.
  [[nodiscard]] std::size_t depth() const { return stack_.size() - 1; }
  // How deep the innermost open element stands in the tree: less than its
  // place on the stack where a table moves content before itself.
  [[nodiscard]] std::size_t level() const { return current().level; }
  // How deep an element of the tag would stand, opened where the tree is.
  [[nodiscard]] std::size_t opens_at(GumboTag tag) const;
  [[nodiscard]] const Open& current() const { return stack_.back(); }
  // The open element `at` places above the root, 1 to depth().
  [[nodiscard]] const Open& open_at(std::size_t at) const { return stack_[at]; }
  // Marks the stack as it stands; `closed_below(size)` then tells whether
  // any element of the first `size` was closed since (not one taken out
  // from among them: "</form>" leaves the elements above the form open).
  void mark() { lowest_ = stack_.size(); }
  [[nodiscard]] bool closed_below(std::size_t size) const { return lowest_ < size; }
  // Whether text is read as foreign content.
  [[nodiscard]] bool in_foreign() const { return reads_foreign_text(current()); }
  // Whether a start tag is read as foreign content.
  [[nodiscard]] bool foreign_start(GumboTag tag) const { return reads_foreign_start(current(), tag); }
  // Whether an end tag that names no element above stops at this one.
  [[nodiscard]] static bool special(const Open& open);
  // Whether the tag is a heading's, h1 to h6.
  [[nodiscard]] static bool heading(GumboTag tag);
  // The same, where `open` is the innermost element.
  [[nodiscard]] static bool reads_foreign_text(const Open& open);
  [[nodiscard]] static bool reads_foreign_start(const Open& open, GumboTag tag);
  // Whether the element a foreign start tag opens reads what it holds as HTML.
  [[nodiscard]] static bool holds_html(GumboTag tag, Space space, bool html_encoding);
  // Whether a foreign element of the tag reads the start tags it holds as
  // HTML: an integration point in svg or math.
  [[nodiscard]] static bool reads_html(GumboTag tag, Space space, bool html_encoding);

  // Formatting elements open after the last marker.
  [[nodiscard]] std::size_t reopened() const;
  // Formatting elements that text or an inline start tag would open again
  // first.
  [[nodiscard]] std::size_t to_reopen() const;
  // Whether a formatting start tag with these attributes pushes the oldest
  // identical entry out of the list (three at most), instead of adding one.
  [[nodiscard]] bool replaces_identical(GumboTag tag, std::uint64_t attributes) const;

  // Whether a start tag may open an element where the tree stands.
  [[nodiscard]] bool may_open(GumboTag tag, bool self_closing) const;
  // The same for a start tag read by HTML's rules, whatever the innermost
  // element: where an integration point went past the depth in foreign
  // content, "<br>" there opens nothing.
  [[nodiscard]] bool html_opens(GumboTag tag, bool self_closing) const;

  // Whether a paragraph is open in the scope its end tag closes.
  [[nodiscard]] bool paragraph_in_scope() const { return in_scope(GUMBO_TAG_P, Scope::Button) > 0; }
  // Whether a start tag may close an open element before it opens (a
  // "<p>" in a paragraph, a second "<a>"): the one case where the tree may
  // stand at a bound before it and within it after.
  [[nodiscard]] bool may_close_first(GumboTag tag) const;

  // Whether "<isindex>" makes the parser write a form around a prompt
  // here: not in a select, nor while a form is open outside a template
  // (`form_dropped`, `in_template`: ones the tree does not hold).
  [[nodiscard]] bool takes_isindex(bool form_dropped, bool in_template) const;
  [[nodiscard]] bool template_open() const { return open_[GUMBO_TAG_TEMPLATE] > 0; }
  // "</form>" outside a template that meets its form out of scope: the
  // parser ignores it, but has no form any more, and takes another one.
  void let_go_of_form() { form_open_ = false; }
  // Whether the element ends the default scope ("</form>" looks no further).
  [[nodiscard]] bool ends_scope(const Open& open) const { return boundary(open, Scope::Default); }

  // A start tag dropped where the tree stands still decides the mode of a
  // template that has read none yet, as in the markup as written; true
  // when it chose to read on as the body does.
  bool dropped_start(GumboTag tag);

  // Whether the tag, start or end, closes a select standing where the tree
  // stands, as where the select stands in a table.
  [[nodiscard]] bool closes_select_in_table(const Tag& token) const;

  // Whether the innermost element is a formatting one that its end tag
  // closes alone: the last entry of its kind in the list is its own.
  [[nodiscard]] bool formatting_ends_alone() const;

  // Whether a column group of a table stands innermost: text other than
  // spaces closes it and goes where the table puts text.
  [[nodiscard]] bool in_column_group() const {
    return mode() == Mode::ColumnGroup && is(current(), GUMBO_TAG_COLGROUP);
  }
  void leave_column_group() { pop(); }
  // Whether a table's structure reads what comes: an element that is no
  // part of it goes before the table, in the formatting elements the
  // parser opens again there.
  [[nodiscard]] bool in_table_structure() const {
    return mode() == Mode::Table || mode() == Mode::Section || mode() == Mode::Row;
  }
  // Text, `blank` when it is all spaces.
  void text(bool blank = false);
  // Whether such text reopens formatting elements, and the last it would.
  [[nodiscard]] bool text_reopens(bool blank) const;
  [[nodiscard]] GumboTag last_to_reopen() const { return formatting_.back().tag; }

  void start(const Tag& token);
  // The same, where a stand-in that text would open again opens again
  // with the others the start tag reopens.
  void start_reopening(const Tag& token) {
    reopen_stand_ins_ = true;
    start(token);
    reopen_stand_ins_ = false;
  }
  // The element just opened stands for a formatting start tag of `was`,
  // listed, counting toward no bound, so that text reopens it as the parser
  // of the markup as written reopens the formatting element.
  void stands_for(GumboTag was, std::uint64_t attributes);
  // The same, listed in place of a stand-in listed and still open around
  // it, so that text reopens the inner one where the parser does.
  void stands_for_inner(GumboTag was, std::uint64_t attributes);
  // Stand-ins reopened by the last text, which the markup has to open.
  [[nodiscard]] std::size_t take_stand_ins_reopened() { return std::exchange(stand_ins_reopened_, 0); }
  [[nodiscard]] bool last_to_reopen_stands_in() const { return formatting_.back().stand_in; }
  void forget_last() { unlist(formatting_.size() - 1); }
  // Whether the end tag, read as the parser reads it, would end the
  // formatting element that a label stands for.
  [[nodiscard]] bool ends_stand_in(const Tag& token) const;
  // That end tag, written to close the label: the parser of the markup as
  // written takes the formatting element out of its list too.
  void end_stand_in(const Tag& label);
  // The labels from the innermost up to the one the end tag ends, foreign
  // elements named so among them: with no block above it, the parser pops
  // them all with the formatting element, and "</label>" closes one. 1
  // where a block stands above it, which the adoption moves; 0 where a
  // table or a cell stands between: out of scope, the parser ignores the
  // end tag.
  [[nodiscard]] std::size_t labels_to_stand_in(const Tag& token) const;
  // How many "</label>" close what an end tag of a label of the markup
  // closes, where stand-ins may stand above it: one where none does; one
  // more for each stand-in above the label it closes; none where it meets
  // a stand-in and no label before an element that stops it, as the parser
  // of the markup as written lists the formatting element and ignores it.
  [[nodiscard]] std::size_t label_ends(const Tag& token, bool by_html) const;
  // Svg or math open above the block that the end tag's adoption
  // moves, where the block stays open as it stands (none of the others):
  // the parser closes it, with all above it, through the copy of the
  // formatting element the adoption puts in the block; `named` counts the
  // elements named like it, one end tag each (0 for none).
  struct ForeignInBlock {
    GumboTag tag = GUMBO_TAG_LAST;
    std::size_t named = 0;
  };
  [[nodiscard]] ForeignInBlock foreign_in_block(const Tag& token) const;
  // The block in the label that the end tag ends, which the parser's
  // adoption of misnested tags moves beside the formatting element, closing
  // all that stands open in it: the first special element above the label,
  // with the foreign elements of its name open in it (each takes one end
  // tag of that name first) and the labels from the one ended up to it.
  // `tag` is GUMBO_TAG_LAST for none, or for one that cannot close and open
  // again as it was (a table's part), or where the end tag is out of scope.
  struct BlockInStandIn {
    GumboTag tag = GUMBO_TAG_LAST;
    std::size_t foreign_named = 0;
    std::size_t labels = 0;
    // The labels the parser's adoption copies around the block, as
    // formatting elements of these tags, outermost first.
    std::array<GumboTag, 3> copies{};
    std::size_t copied = 0;
  };
  [[nodiscard]] BlockInStandIn block_in_stand_in(const Tag& token) const;
  // The block that the adoption of misnested tags for a formatting element
  // of the token's tag moves (its end tag, or a second "<a>"), where the
  // parser of the markup as written copies a formatting element that a
  // label stands for around it, and so reads
  // what follows the block after it: that block, with the foreign elements
  // of its name open in it; GUMBO_TAG_LAST where the label is not copied
  // or the block cannot close and open again as it was.
  [[nodiscard]] BlockInStandIn block_past_stand_in(const Tag& token) const;
  // The element just opened stands for a label the adoption copies.
  void stands_for_copy(GumboTag was) { stands_for(was, 0); }

  // `by_html`: read by HTML's rules, as where an HTML element the tree
  // does not hold stands innermost.
  void end(const Tag& token, bool by_html = false);

 private:
  std::vector<Open> stack_;
  std::vector<Formatting> formatting_;
  std::uint32_t next_id_ = 0;
  std::size_t lowest_ = 0;  // the fewest open elements since the mark
  bool form_open_ = false;
  std::size_t stand_ins_reopened_ = 0;
  bool reopen_stand_ins_ = false;
  std::array<std::uint32_t, GUMBO_TAG_LAST + 1> open_{};  // HTML elements open, by tag


  [[nodiscard]] bool is(const Open& open, GumboTag tag) const { return open.space == Space::Html && open.tag == tag; }

  [[nodiscard]] Mode mode() const { return current().mode; }

  static Mode mode_of(GumboTag tag, Space space, Mode below);

  enum class Scope : std::uint8_t { Default, Button, ListItem, Table, Select };

  [[nodiscard]] bool boundary(const Open& open, Scope scope) const;

  // Where the innermost element with one of the tags stands in scope; 0
  // (the root) when none does.
  [[nodiscard]] std::size_t in_scope(const TagSet& tags, Scope scope) const;
  [[nodiscard]] std::size_t in_scope(GumboTag tag, Scope scope) const;

  void push(GumboTag tag, Space space, const Tag* token = nullptr) { insert(stack_.size(), tag, space, token); }
  void insert(std::size_t at, GumboTag tag, Space space, const Tag* token = nullptr);
  // Takes the element at `at` out of the stack, whatever stands above it.
  void erase(std::size_t at);

  void pop();
  // Takes entry `k` out of the list of formatting elements.
  void unlist(std::size_t k);
  // Pops every element from `at` up.
  void pop_to(std::size_t at);

  void implied_ends(GumboTag except = GUMBO_TAG_LAST);

  void close_paragraph();

  void marker() { formatting_.push_back({GUMBO_TAG_LAST, 0, 0, false}); }
  void clear_to_marker();

  void reconstruct(bool stand_ins = false);

  // The labels among the three elements below the block at `at`, from
  // `from` up, which the adoption copies; whether a formatting element
  // the parser lists is copied with them.
  bool copies_below(std::size_t from, std::size_t at, BlockInStandIn& found) const;
  // Whether the form at `at` closes at its end tag and opens again as the
  // one form the parser fills: "</form>" closes only what it implies, and
  // outside a template only the form the parser holds; what it leaves
  // open, no special element among it, closes with the element after it.
  // The block above the element at `i` that the adoption of misnested tags
  // moves, where it can close and open again as it was (a paragraph too
  // with `paragraph`); 0 for none, or where the end tag is out of scope.
  [[nodiscard]] std::size_t block_that_moves(std::size_t i, bool paragraph) const;
  // Foreign elements open above the block at `at` that its end tag names.
  [[nodiscard]] std::size_t foreign_named_like(std::size_t at) const;
  [[nodiscard]] bool form_reopens(std::size_t at) const;
  // Whether the list item at `at` closes at its end tag with all that
  // stands above it: "</li>" does not reach past a list opened in it. Its
  // start tag, written again, closes no item the first one did not.
  [[nodiscard]] bool item_reopens(std::size_t at) const;
  // Whether the heading at `at` closes at its end tag with all that stands
  // above it: the end tag of any heading closes the innermost one.
  [[nodiscard]] bool heading_reopens(std::size_t at) const;

  void add_formatting(GumboTag tag, std::uint64_t attributes);

  [[nodiscard]] std::size_t stack_place(std::uint32_t id) const;
  // Where an open element stands in the list of formatting elements; the
  // list's size when it is not in it.
  [[nodiscard]] std::size_t formatting_place(const Open& open) const;

  // The end tag of a formatting element, as the parser's adoption of
  // misnested formatting rearranges the open elements.
  void adopt(GumboTag tag);

  void any_other_end(GumboTag tag);

  void start_in_body(const Tag& token);

  void end_in_body(GumboTag tag);

  // Clears the stack back to an element of `tags` (or the root or a
  // template).
  void clear_back_to(const TagSet& tags);

  // The table's own start tags where the tree is in a table, a section or a
  // row; false for a tag the table leaves to the body's rules.
  bool start_in_table(const Tag& token);

  // Leaves the row or section the tree is in; false when it is not in one.
  bool leave(GumboTag tag);
  bool leave_section();

  bool close_cell_or_caption(GumboTag owner);

  bool end_in_table(const Tag& token);

  void start_in_select(const Tag& token);

  void end_in_select(const Tag& token);
  // A template's first start tag decides how it reads its content.
  void choose_template_mode(GumboTag tag);
  // Whether the innermost select stands in a table (within its template).
  [[nodiscard]] std::size_t innermost_select() const;
  [[nodiscard]] bool select_in_table() const;
};

}  // namespace sanitize::bound
