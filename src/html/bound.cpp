#include "html/bound.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "html/bound_tokens.h"
#include "html/bound_tree.h"

namespace sanitize::bound {
namespace {

constexpr std::size_t kMostStack = 2 * kMostDepth;

// End tags that look for their element in a scope, not through every
// element that is not special.
const tree::TagSet kScopedEnds = tree::tag_set(
    {GUMBO_TAG_A,       GUMBO_TAG_B,        GUMBO_TAG_BIG,       GUMBO_TAG_CODE,    GUMBO_TAG_EM,       GUMBO_TAG_FONT,
     GUMBO_TAG_I,       GUMBO_TAG_NOBR,     GUMBO_TAG_S,         GUMBO_TAG_SMALL,   GUMBO_TAG_STRIKE,   GUMBO_TAG_STRONG,
     GUMBO_TAG_TT,      GUMBO_TAG_U,        GUMBO_TAG_ADDRESS,   GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE,
     GUMBO_TAG_BUTTON,  GUMBO_TAG_CENTER,   GUMBO_TAG_DETAILS,   GUMBO_TAG_DIR,     GUMBO_TAG_DIV,      GUMBO_TAG_DL,
     GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,
     GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,     GUMBO_TAG_MENU,      GUMBO_TAG_NAV,     GUMBO_TAG_OL,       GUMBO_TAG_PRE,
     GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,  GUMBO_TAG_UL,        GUMBO_TAG_P,       GUMBO_TAG_LI,       GUMBO_TAG_DD,
     GUMBO_TAG_DT,      GUMBO_TAG_H1,       GUMBO_TAG_H2,        GUMBO_TAG_H3,      GUMBO_TAG_H4,       GUMBO_TAG_H5,
     GUMBO_TAG_H6,      GUMBO_TAG_FORM,     GUMBO_TAG_APPLET,    GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT});

// `tag` written `times` times: the end tags or labels written for what
// one tag of the markup closes or opens.
std::string repeated(std::string_view tag, std::size_t times) {
  std::string written;
  written.reserve(tag.size() * times);
  for (std::size_t k = 0; k < times; ++k) written += tag;
  return written;
}

// Whether an end tag of `end` closes an HTML element of `open` it meets:
// the end tag of any heading closes any heading.
bool end_closes(GumboTag end, GumboTag open) {
  return end == open || (Tree::heading(end) && Tree::heading(open));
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
// Reads the markup once, token by token, following the parser's tree, and
// writes it anew where a bound is met.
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
        const bool spaces = blank(i, end);
        text(i, spaces);
        // Foreign content reads NUL as U+FFFD, ordinary markup drops it.
        const bool past = in_past();
        references(i, end, past && Tree::reads_foreign_text(past_.back()) && !tree_.in_foreign(),
                   past && !Tree::reads_foreign_text(past_.back()) && tree_.in_foreign());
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
  bool content_as_text_ = false;  // the element around the content was dropped
  std::string raw_name_;
  // Start tags dropped, by tag, whose end tags go too.
  std::array<std::uint32_t, GUMBO_TAG_LAST + 1> dropped_{};
  // The same in the order they were dropped, with the element of the tree
  // they went in; at most `kMostPast` are followed.
  struct Dropped {
    GumboTag tag;
    std::uint32_t in;
  };
  std::vector<Dropped> dropped_order_;
  // Dropped elements the parser closed for a dropped sibling, by tag: the
  // parser ignores their end tags.
  std::array<std::uint32_t, GUMBO_TAG_LAST + 1> implied_closed_{};
  bool stand_ins_ = false;  // a formatting tag past the limit was written as a label
  bool form_dropped_ = false;  // a form start tag dropped, its end tag not yet read
  std::size_t after_pre_ = std::string_view::npos;  // where the last "<pre>" or "<listing>" kept ends
  // Elements past the depth that the parser would have opened in svg or
  // math, or svg or math itself: they decide how the parser reads what
  // follows (foreign content, CDATA, raw text), while the tree still holds
  // the element they went in. At most `kMostPast` are followed.
  static constexpr std::size_t kMostPast = 64;
  std::vector<Open> past_;
  std::size_t past_place_ = 0;
  // Where the line feed ends that the parser eats after a dropped "<pre>".
  std::size_t line_feed_end_ = 0;

  bool in_past() {
    if (!past_.empty() && tree_.closed_below(past_place_)) past_.clear();
    return !past_.empty();
  }
  // The innermost element as the parser has it.
  const Open& innermost() { return in_past() ? past_.back() : tree_.current(); }

  void push_past(const Tag& tag, Space space) {
    if (past_.empty()) {
      past_place_ = tree_.depth() + 1;
      tree_.mark();
    }
    if (past_.size() >= kMostPast) return;
    Open open{tag.tag, space, 0, Mode::Body};
    open.name = tag.name_digest;
    open.holds_html = Tree::holds_html(tag.tag, space, tag.html_encoding);
    past_.push_back(open);
  }

  // A start tag where elements past the depth stand: it goes, and so do
  // what it holds.
  void start_past(const Tag& tag) {
    if (const std::size_t select = past_select(); select > 0) return start_in_past_select(tag, select);
    drop_start(tag);
    const Open& at = innermost();
    if (Tree::reads_foreign_start(at, tag.tag)) {
      if (!tag.self_closing) push_past(tag, at.space);
      return;
    }
    if (tag.tag == GUMBO_TAG_SVG || tag.tag == GUMBO_TAG_MATH) {
      if (!tag.self_closing) push_past(tag, tag.tag == GUMBO_TAG_SVG ? Space::Svg : Space::MathMl);
      return;
    }
    drop_line_feed(tag);
    if (content_of(tag.tag) != Content::Markup) return enter_content(tag, true);
    if (tag.tag == GUMBO_TAG_TEMPLATE || tree_.html_opens(tag.tag, false)) push_past(tag, Space::Html);
  }

  // One past where the innermost select past the depth stands, with
  // nothing but options and their groups in it; 0 for none.
  std::size_t past_select() {
    if (!in_past()) return 0;
    for (std::size_t i = past_.size(); i > 0; --i) {
      const Open& open = past_[i - 1];
      if (open.space != Space::Html) return 0;
      if (open.tag == GUMBO_TAG_SELECT) return i;
      if (open.tag != GUMBO_TAG_OPTION && open.tag != GUMBO_TAG_OPTGROUP) return 0;
    }
    return 0;
  }

  // A start tag in a select past the depth, read by the select's rules:
  // options nest as the parser nests them, a script's content stays text,
  // and what closes the select goes on as after it; the parser reads
  // nothing else.
  void start_in_past_select(const Tag& tag, std::size_t select) {
    switch (tag.tag) {
      case GUMBO_TAG_OPTION:
      case GUMBO_TAG_OPTGROUP:
        drop(tag);
        if (past_.back().tag == GUMBO_TAG_OPTION) past_.pop_back();
        if (tag.tag == GUMBO_TAG_OPTGROUP && past_.back().tag == GUMBO_TAG_OPTGROUP) past_.pop_back();
        return push_past(tag, Space::Html);
      case GUMBO_TAG_SELECT:
      case GUMBO_TAG_INPUT:
      case GUMBO_TAG_KEYGEN:
      case GUMBO_TAG_TEXTAREA:
        past_.resize(select - 1);
        if (tag.tag == GUMBO_TAG_SELECT) return drop(tag);
        return start_tag(tag);
      case GUMBO_TAG_SCRIPT:
        drop(tag);
        return enter_content(tag, true);
      case GUMBO_TAG_TEMPLATE:
        drop(tag);
        return push_past(tag, Space::Html);
      default:
        if (closes_past_select(tag)) {
          past_.resize(select - 1);
          return start_tag(tag);
        }
        return drop(tag);
    }
  }

  // Whether the tag closes a select past the depth: one that stands in a
  // table, which the tree holds or which went past the depth too.
  bool closes_past_select(const Tag& tag) const {
    if (tree_.closes_select_in_table(tag)) return true;
    if (dropped_[GUMBO_TAG_TABLE] == 0) return false;
    if (tag.is_end) return tag.tag == GUMBO_TAG_TABLE;
    return tag.tag == GUMBO_TAG_TABLE ||
           (is_table_part(tag.tag) && tag.tag != GUMBO_TAG_COL && tag.tag != GUMBO_TAG_COLGROUP);
  }

  // What an end tag did where elements past the depth stand.
  enum class PastEnd : std::uint8_t { Closed, ThroughForeign, ThroughHtml };

  // An end tag where elements past the depth stand: closes the innermost of
  // them it names, or goes on to the tree, by HTML's rules where it met an
  // HTML element on the way.
  PastEnd end_past(const Tag& tag) {
    std::size_t i = past_.size();
    bool special = false;
    // Foreign elements close by name; then HTML's rules go on from the
    // innermost HTML element, stopped by a special one.
    for (; i > 0 && past_[i - 1].space != Space::Html; --i) {
      if (past_[i - 1].name == tag.name_digest) {
        past_.resize(i - 1);
        drop(tag);
        return PastEnd::Closed;
      }
      special = special || Tree::special(past_[i - 1]);
    }
    // HTML's rules start from the innermost element, foreign or not: a
    // special one ("<mi>", "<annotation-xml>") stops them there. The end tag
    // of a formatting element may still take it out of the list: it goes on.
    // Outside a template, "</form>" finds its form in scope, past special
    // elements, and takes it alone off the stack: what stands in it stays.
    // Out of scope, the parser lets go of the form all the same.
    const bool form_alone = tag.tag == GUMBO_TAG_FORM && !past_template() && !tree_.template_open();
    if (special && !passes_special(tag.tag) && !is_formatting_element(tag.tag)) {
      if (form_alone) tree_.let_go_of_form();
      drop(tag);
      return PastEnd::Closed;
    }
    const PastEnd through = i > 0 ? PastEnd::ThroughHtml : PastEnd::ThroughForeign;
    for (; i > 0; --i) {
      const Open& open = past_[i - 1];
      if (open.space == Space::Html && open.tag == tag.tag) {
        if (form_alone) {
          past_.erase(past_.begin() + static_cast<std::ptrdiff_t>(i - 1));
        } else {
          past_.resize(i - 1);
        }
        drop(tag);
        return PastEnd::Closed;
      }
      // "</template>" looks past every element for its template.
      if (form_alone ? tree_.ends_scope(open) : (Tree::special(open) && tag.tag != GUMBO_TAG_TEMPLATE)) {
        if (form_alone) tree_.let_go_of_form();
        drop(tag);
        return PastEnd::Closed;
      }
    }
    return through;
  }

  bool past_template() const {
    return std::any_of(past_.begin(), past_.end(),
                       [](const Open& open) { return open.space == Space::Html && open.tag == GUMBO_TAG_TEMPLATE; });
  }

  // Whether an end tag that HTML's rules read where a special element
  // stands innermost still closes what it names: "</template>" and "</br>"
  // look past it, and so do the end tags of a table's structure in a table
  // (its scope holds HTML elements only). The rest find nothing in scope,
  // or stop at it, and are ignored.
  bool passes_special(GumboTag tag) const {
    if (tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_BR) return true;
    const Mode mode = tree_.current().mode;
    const bool in_table = tree_.in_table_structure() || mode == Mode::Cell || mode == Mode::Caption;
    return in_table && (tag == GUMBO_TAG_TABLE || is_table_part(tag));
  }

  // Whether the tokenizer reads text at `at`.
  bool text_follows(std::size_t at) const {
    if (html_[at] != '<' || at + 1 == html_.size()) return true;
    const char c = html_[at + 1];
    return !is_letter(c) && c != '/' && c != '!' && c != '?';
  }

  bool blank(std::size_t from, std::size_t to) const {
    return std::all_of(html_.begin() + static_cast<std::ptrdiff_t>(from), html_.begin() + static_cast<std::ptrdiff_t>(to),
                       is_space);
  }

  // References beyond Unicode in [from, to) as U+FFFD; NUL too with `nul`,
  // and NUL dropped with `drop_nul`.
  void references(std::size_t from, std::size_t to, bool nul = false, bool drop_nul = false) {
    const std::string_view part = html_.substr(0, to);
    const std::string_view signs = nul || drop_nul ? std::string_view("&\0", 2) : std::string_view("&");
    for (std::size_t at = part.find_first_of(signs, from); at != std::string_view::npos;
         at = part.find_first_of(signs, at + 1)) {
      if (html_[at] == '\0') {
        writer_.change(at, at + 1, drop_nul ? separator(at) : "\xEF\xBF\xBD");
        continue;
      }
      const auto digits = out_of_range_reference(html_, at);
      if (!digits || digits->end > to) continue;
      fix_reference(*digits);
      at = digits->end - 1;
    }
  }

  void fix_reference(const Digits& digits) {
    const std::string_view replacement = digits.hex ? "FFFD" : "65533";
    std::string text(digits.end - digits.start - replacement.size(), '0');
    text.append(replacement);
    writer_.change(digits.start, digits.end, text);
  }

  // [from, to), read by the parser as the content of an element now
  // dropped (a script, a text area, CDATA in foreign content), written to
  // read as the same characters in ordinary markup: "<" always, "&" where
  // the content read no references, NUL as the U+FFFD it read as.
  void as_text(std::size_t from, std::size_t to, bool references) {
    if (from < to) text(from, blank(from, to));
    for (std::size_t at = from; at < to; ++at) {
      const char c = html_[at];
      if (c == '<') {
        writer_.change(at, at + 1, "&lt;");
      } else if (c == '\0') {
        writer_.change(at, at + 1, "\xEF\xBF\xBD");
      } else if (c == '&' && !references) {
        writer_.change(at, at + 1, "&amp;");
      } else if (c == '&') {
        if (const auto digits = out_of_range_reference(html_, at); digits && digits->end <= to) {
          fix_reference(*digits);
          at = digits->end - 1;
        }
      }
    }
  }

  // Text at `at`. Where the formatting elements it would reopen go past the
  // depth, the last of them are ended first, as their start tags would have
  // been dropped there.
  void text(std::size_t at, bool spaces) {
    // Spaces stay in a column group; what follows them leaves it.
    if (!spaces && tree_.in_column_group()) {
      while (is_space(html_[at])) ++at;
      tree_.leave_column_group();
    }
    end_reopened(at, spaces);
    tree_.text(spaces);
    if (tree_.take_stand_ins_reopened() > 0) writer_.change(at, at, "<label>");
  }

  // Ends at `at` the formatting elements past the depth that text, or a
  // start tag that opens nothing (an image), would reopen.
  void end_reopened(std::size_t at, bool spaces) {
    while (tree_.text_reopens(spaces) && tree_.opens_at(GUMBO_TAG_B) + tree_.to_reopen() - 1 > kMostDepth) {
      if (tree_.last_to_reopen_stands_in()) {
        tree_.forget_last();
        continue;
      }
      Tag closing;
      closing.is_end = true;
      closing.tag = tree_.last_to_reopen();
      writer_.change(at, at, std::string("</") + gumbo_normalized_tagname(closing.tag) + ">");
      tree_.end(closing);
    }
  }

  // Text up to the end tag that closes raw content, then that end tag,
  // which goes with a start tag dropped.
  std::size_t raw_content(std::size_t from) {
    const bool rcdata = content_ == Content::Rcdata;
    const std::size_t at =
        content_ == Content::Plaintext ? html_.size() : raw_content_end(html_, from, raw_name_);
    const bool dropped = content_as_text_;
    if (dropped) {
      as_text(from, at, rcdata);
    } else if (rcdata) {
      references(from, at);
    }
    content_ = Content::Markup;
    content_as_text_ = false;
    if (!dropped || at == html_.size()) return at;
    const auto end = read_tag(html_, at);
    if (!end) return html_.size();
    drop(*end);
    return end->end;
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
      if (html_.substr(at).starts_with("<![CDATA[")) {
        // CDATA is read wherever the innermost element is foreign, where
        // it holds HTML too; past the depth, where it would have been.
        const bool read = innermost().space != Space::Html;
        const bool read_here = tree_.current().space != Space::Html;
        if (read && read_here) {
          const std::size_t end = html_.find("]]>", at + 9);
          if (end == std::string_view::npos) return html_.size();
          // The parser stops on text right after CDATA that follows a tag
          // in an integration point standing in a table: an empty comment
          // comes between.
          if (tree_.in_table_structure() && !tree_.in_foreign() && at > 0 && html_[at - 1] == '>' && end > at + 9 &&
              end + 3 < html_.size() && text_follows(end + 3))
            writer_.change(end + 3, end + 3, "<!---->");
          return end + 3;
        }
        if (read) {
          const std::size_t end = std::min(html_.find("]]>", at + 9), html_.size());
          const std::size_t after = std::min(end + 3, html_.size());
          writer_.change(at, at + 9, separator(at));
          as_text(at + 9, end, false);
          if (end < html_.size()) writer_.change(end, after, separator(end));
          return after;
        }
        if (read_here) {
          // A comment to the parser, which the foreign element here would
          // read as CDATA: it goes.
          const std::size_t end = bogus(at);
          writer_.change(at, end, separator(at));
          return end;
        }
      }
      return bogus(at);
    }
    if (next(1) == '?') return bogus(at);
    if (next(1) == '/' && !is_letter(next(2))) {
      if (next(2) == '>') return at + 3;
      if (at + 2 >= html_.size()) {
        text(at, false);
        return html_.size();
      }
      return bogus(at);
    }
    if (!is_letter(next(1)) && !(next(1) == '/' && is_letter(next(2)))) {
      text(at, false);
      return at + 1;
    }
    auto tag = read_tag(html_, at);
    if (!tag) return html_.size();
    if (tag->is_end) {
      end_tag(*tag);
    } else {
      start_tag(*tag);
    }
    return std::max(tag->end, line_feed_end_);
  }

  std::size_t bogus(std::size_t at) {
    const std::size_t end = html_.find('>', at);
    return end == std::string_view::npos ? html_.size() : end + 1;
  }

  void drop(const Tag& tag) {
    // The parser eats a line feed right after "<pre>": a tag dropped
    // between them leaves a comment, so that the line feed stays text.
    const bool keeps_line_feed = tag.start == after_pre_ && tag.end < html_.size() &&
                                 (html_[tag.end] == '\n' || html_[tag.end] == '\r');
    writer_.change(tag.start, tag.end, keeps_line_feed ? "<!---->" : separator(tag.start));
    if (tag.start == after_pre_) after_pre_ = tag.end;
  }

  // A start tag goes. The parser of the markup as written writes a prompt
  // for "<isindex>" (its "prompt" attribute, or words of its own), which
  // stays as text where the tag stood.
  void drop_start(const Tag& tag) {
    // A template that reads its first start tag here reads on as the body
    // does: "<frame>", which opens nothing there, chooses that for it.
    const std::string_view chooses = !in_past() && tree_.dropped_start(tag.tag) ? "<frame>" : "";
    const Open& at = innermost();
    const bool in_select = at.space == Space::Html && (at.tag == GUMBO_TAG_SELECT || at.tag == GUMBO_TAG_OPTION ||
                                                       at.tag == GUMBO_TAG_OPTGROUP);
    const bool html = !Tree::reads_foreign_start(at, tag.tag);
    // A form the parser opens takes no "<isindex>" until its end tag.
    if (tag.tag == GUMBO_TAG_FORM && html && !in_select) form_dropped_ = true;
    // In a template, the parser takes it whatever form is open.
    const bool in_template = std::any_of(past_.begin(), past_.end(), [](const Open& open) {
      return open.space == Space::Html && open.tag == GUMBO_TAG_TEMPLATE;
    });
    if (tag.tag != GUMBO_TAG_ISINDEX || !html || in_select || !tree_.takes_isindex(form_dropped_, in_template)) {
      if (!chooses.empty()) return writer_.change(tag.start, tag.end, chooses);
      return drop(tag);
    }
    const std::string words = isindex_prompt(tag);
    if (!words.empty()) text(tag.start, std::all_of(words.begin(), words.end(), is_space));
    std::string written(chooses.empty() ? separator(tag.start) : chooses);
    for (const char c : words) {
      if (c == '<') {
        written += "&lt;";
      } else if (c == '\0') {
        written += "\xEF\xBF\xBD";
      } else {
        written += c;
      }
    }
    writer_.change(tag.start, tag.end, written);
  }

  // The prompt the parser writes for "<isindex>", as written: text reads
  // its references as the attribute did.
  std::string isindex_prompt(const Tag& tag) const {
    constexpr std::string_view kPrompt = "This is a searchable index. Enter search keywords: ";
    for (const auto& [from, to] : tag.values) {
      // The name before "=" and the quote, if any.
      std::size_t k = from;
      if (k > tag.start && (html_[k - 1] == '"' || html_[k - 1] == '\'')) --k;
      while (k > tag.start && is_space(html_[k - 1])) --k;
      if (k == tag.start || html_[k - 1] != '=') continue;
      --k;
      while (k > tag.start && is_space(html_[k - 1])) --k;
      const std::size_t name_end = k;
      while (k > tag.start && !is_space(html_[k - 1]) && html_[k - 1] != '/' && html_[k - 1] != '"' &&
             html_[k - 1] != '\'')
        --k;
      std::string name(html_.substr(k, name_end - k));
      std::transform(name.begin(), name.end(), name.begin(), lower);
      if (name == "prompt") return std::string(html_.substr(from, to - from));
    }
    return std::string(kPrompt);
  }

  // A "<pre>", "<listing>" or "<textarea>" of HTML dropped: the line feed
  // right after it, which the parser would have eaten, goes with it.
  void drop_line_feed(const Tag& tag) {
    if (tag.tag != GUMBO_TAG_PRE && tag.tag != GUMBO_TAG_LISTING && tag.tag != GUMBO_TAG_TEXTAREA) return;
    // A select, dropped or past the depth, takes no "<pre>" and leaves the
    // line feed; a text area ends the select first.
    const bool in_select =
        dropped_[GUMBO_TAG_SELECT] > 0 || std::any_of(past_.begin(), past_.end(), [](const Open& open) {
          return open.space == Space::Html && open.tag == GUMBO_TAG_SELECT;
        });
    if (in_select && tag.tag != GUMBO_TAG_TEXTAREA) return;
    std::size_t end = tag.end;
    if (end < html_.size() && html_[end] == '\r') ++end;
    if (end < html_.size() && html_[end] == '\n') ++end;
    if (end == tag.end) return;
    writer_.change(tag.end, end, "");
    line_feed_end_ = end;
  }

  // What stands for markup dropped at `at`: nothing, or an empty comment
  // where the text on both sides would otherwise read as one token ("<"
  // before "a", "&am" before "p;", the bytes of two broken characters
  // before and after it).
  std::string_view separator(std::size_t at) const {
    constexpr std::size_t kLongestReference = 40;
    if (at > 0 && static_cast<unsigned char>(html_[at - 1]) >= 0x80) return "<!---->";
    for (std::size_t k = at; k-- > 0 && at - k <= kLongestReference;) {
      const char c = html_[k];
      if (c == '&' || (c == '<' && k + 1 == at)) return "<!---->";
      if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '#') break;
    }
    return "";
  }

  // The tag stays: references in the values it keeps are fixed, after what
  // was written before it (a dropped tag takes them with it).
  void keep(const Tag& tag) {
    const std::size_t kept = tag.kept_end > 0 ? tag.kept_end : tag.end;
    for (const auto& [from, to] : tag.values)
      if (to <= kept) references(from, to);
    if (tag.kept_end > 0) writer_.change(tag.kept_end, tag.dropped_end, "");
  }

  void end_tag(const Tag& tag) {
    // Past an HTML element, the parser reads the end tag by HTML's rules
    // whatever the tree holds below it.
    bool by_html = false;
    if (tag.tag == GUMBO_TAG_FORM) form_dropped_ = false;
    // A table's end tag closes a select past the depth standing in it.
    if (const std::size_t select = past_select(); select > 0 && closes_past_select(tag))
      past_.resize(select - 1);
    if (in_past()) {
      const PastEnd past = end_past(tag);
      if (past == PastEnd::Closed) return;
      by_html = past == PastEnd::ThroughHtml;
    }
    if (stand_ins_ && is_formatting_element(tag.tag) && tree_.ends_stand_in(tag)) {
      Tag label = tag;
      label.tag = GUMBO_TAG_LABEL;
      // The parser of the markup as written moves a block standing in the
      // element beside it, and what the block held stays closed: here the
      // block ends, the label ends, and the block opens again after it.
      // An end tag of the block's name first closes each foreign element of
      // that name open in it, and each end tag of a label the innermost label.
      if (const Tree::BlockInStandIn block = tree_.block_in_stand_in(tag); block.tag != GUMBO_TAG_LAST) {
        const std::string name = gumbo_normalized_tagname(block.tag);
        const std::string end = "</" + name + ">";
        writer_.change(tag.start, tag.end,
                       repeated(end, block.foreign_named + 1) + repeated("</label>", block.labels) +
                           repeated("<label>", block.copied) + "<" + name + ">");
        const Tag closing = *read_tag(end, 0);
        for (std::size_t k = 0; k <= block.foreign_named; ++k) tree_.end(closing);
        for (std::size_t k = 1; k < block.labels; ++k) tree_.end(label);
        tree_.end_stand_in(label);
        open_copies(block);
        Tag opening;
        opening.tag = block.tag;
        tree_.start(opening);
        return;
      }
      // Where the block stays, svg or math open in it closes with the copy
      // of the formatting element the adoption puts around it.
      if (const Tree::ForeignInBlock foreign = tree_.foreign_in_block(tag); foreign.named > 0) {
        const std::string end = std::string("</") + gumbo_normalized_tagname(foreign.tag) + ">";
        writer_.change(tag.start, tag.end, repeated(end, foreign.named) + "</label>");
        const Tag closing = *read_tag(end, 0);
        for (std::size_t k = 0; k < foreign.named; ++k) tree_.end(closing);
        tree_.end_stand_in(label);
        return;
      }
      // Out of scope behind a table or a cell, the parser ignores it; with
      // no block in it, what stands open in it closes with it, each label
      // (or element so named in svg or math) by an end tag of its own.
      const std::size_t labels = tree_.labels_to_stand_in(tag);
      if (labels == 0) return drop(tag);
      if (labels > 1) return end_labels(tag.start, tag.end, labels - 1);
      writer_.change(tag.start + 2, tag.start + 2 + tag.name.size(), "label");
      keep(tag);
      tree_.end_stand_in(label);
      return;
    }
    if ((by_html || !tree_.in_foreign()) && dropped_[tag.tag] > 0) {
      if (implied_closed_[tag.tag] > 0 &&
          std::none_of(dropped_order_.begin(), dropped_order_.end(),
                       [&](const Dropped& dropped) { return dropped.tag == tag.tag; })) {
        --implied_closed_[tag.tag];
        --dropped_[tag.tag];
        return drop(tag);
      }
      // Where svg or math went past the depth in the dropped elements, an
      // element among them that the parser's end tag stops at keeps them
      // open.
      if (in_past() && dropped_out_of_reach(tag.tag)) return drop(tag);
      --dropped_[tag.tag];
      forget_dropped(tag.tag);
      drop(tag);
      // What went past the depth inside the element or after it closes
      // with it; outside a template, "</form>" takes the form alone.
      if (tag.tag != GUMBO_TAG_FORM || past_template() || tree_.template_open()) past_.clear();
      return;
    }
    // A table past the bound takes its parts' end tags with it.
    if (!tree_.in_foreign() && dropped_[GUMBO_TAG_TABLE] > 0 && is_table_part(tag.tag)) return drop(tag);
    // An end tag the parser stops among dropped elements around svg or math
    // past the depth reaches nothing the tree holds either; one that meets
    // an element the tree closed early for a sibling closes it in the
    // parser, with svg or math past the depth in it: the bounded markup
    // closed it already.
    // Elsewhere too an end tag that reaches one of them (a heading's of
    // another level, an unknown element's of another name) ends it, and
    // those after it, which the bounded markup closed already.
    if ((by_html || !tree_.in_foreign()) && !dropped_order_.empty()) {
      const bool past = in_past();
      std::size_t entry = 0;
      const Reach reach = dropped_reach(tag.tag, entry);
      if (past && reach == Reach::Stopped) return drop(tag);
      if (reach == Reach::Entry) {
        // A heading's end tag ends a dropped heading of another level.
        if (const GumboTag ended = dropped_order_[entry].tag; ended != tag.tag && dropped_[ended] > 0)
          --dropped_[ended];
        // Elements the tree opened after it close with it in the parser:
        // the end tag still goes to them.
        const bool above = dropped_order_[entry].in != tree_.current().id;
        dropped_order_.resize(entry);
        if (past || !above) {
          past_.clear();
          return drop(tag);
        }
      }
    }
    // "</p>" with no paragraph open makes an empty one: past the bound
    // there is no room for it.
    if (tag.tag == GUMBO_TAG_P && tree_.opens_at(GUMBO_TAG_P) > kMostDepth && !tree_.in_foreign() &&
        !tree_.paragraph_in_scope())
      return drop(tag);
    if (!by_html && is_formatting_element(tag.tag) && stand_ins_ && !in_past() && block_past_stand_in(tag, tag.end))
      return;
    // The parser of the markup as written walks past the formatting
    // elements the labels stand for, to a label of the markup or to nothing.
    if (stand_ins_ && tag.tag == GUMBO_TAG_LABEL) {
      const std::size_t ends = tree_.label_ends(tag, by_html);
      if (ends == 0) return drop(tag);
      if (ends > 1) {
        writer_.change(tag.start, tag.end, repeated("</label>", ends));
        for (std::size_t k = 0; k < ends; ++k) tree_.end(tag, by_html);
        return;
      }
    }
    keep(tag);
    tree_.end(tag, by_html);
  }

  // Whether the parser's end tag of `tag`, walking its stack from where
  // the dropped elements stand, meets one it stops at (one bounding its
  // scope, or any special one for an end tag that looks through the rest)
  // before an element of the tag.
  bool dropped_out_of_reach(GumboTag tag) const {
    std::size_t entry = 0;
    return dropped_reach(tag, entry) == Reach::Stopped;
  }

  // What the walk meets first: an element it stops at, or the entry of the
  // list `entry` of the tag; Unknown for one the tree holds or nothing.
  enum class Reach : std::uint8_t { Unknown, Stopped, Entry };
  Reach dropped_reach(GumboTag tag, std::size_t& entry) const {
    if (is_table_part(tag) || tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_BR || tag == GUMBO_TAG_TEMPLATE ||
        tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML)
      return Reach::Unknown;
    const bool scoped = kScopedEnds.test(tag);
    const auto stops = [&](const Open& open) {
      return scoped && open.space == Space::Html ? tree_.ends_scope(open) : Tree::special(open);
    };
    // The tree's elements opened after those dropped in an element below
    // them (closed early for a sibling) stand between in the parser's
    // stack: the walk meets them, innermost first.
    std::size_t at = tree_.depth();
    for (std::size_t i = dropped_order_.size(); i-- > 0;) {
      const Dropped& dropped = dropped_order_[i];
      for (; at > 0 && tree_.open_at(at).id != dropped.in; --at) {
        const Open& open = tree_.open_at(at);
        if (open.space == Space::Html && end_closes(tag, open.tag)) return Reach::Unknown;
        if (stops(open)) return Reach::Stopped;
      }
      if (at == 0) return Reach::Unknown;
      // The parser takes any unknown element for the end tag of another.
      if (end_closes(tag, dropped.tag)) {
        entry = i;
        return Reach::Entry;
      }
      if (stops(Open{dropped.tag, Space::Html, 0, Mode::Body})) return Reach::Stopped;
    }
    return Reach::Unknown;
  }

  // The elements dropped in one the tree closed early for a sibling stay
  // open in the parser's stack, around what follows: they count as
  // dropped where the tree stands now.
  void carry_dropped(GumboTag tag, std::uint32_t closed) {
    const std::uint32_t in = tree_.current().id;
    // So does the element closed, around them, as the parser's end tags
    // meet it.
    std::size_t around = dropped_order_.size();
    while (around > 0 && dropped_order_[around - 1].in == closed) dropped_order_[--around].in = in;
    if (around > 0 && dropped_order_[around - 1].in != in) {
      dropped_order_.erase(dropped_order_.begin(), dropped_order_.begin() + static_cast<std::ptrdiff_t>(around));
      around = 0;
    }
    if (dropped_order_.size() < kMostPast)
      dropped_order_.insert(dropped_order_.begin() + static_cast<std::ptrdiff_t>(around), {tag, in});
  }

  bool open_in_tree(std::uint32_t id) const {
    for (std::size_t at = tree_.depth(); at > 0; --at)
      if (tree_.open_at(at).id == id) return true;
    return false;
  }

  // The last dropped element of the tag, closed by its end tag.
  void forget_dropped(GumboTag tag) {
    for (std::size_t i = dropped_order_.size(); i-- > 0;) {
      if (dropped_order_[i].tag == tag) {
        dropped_order_.erase(dropped_order_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  // In place of [from, to), the label a formatting end tag ends and the
  // `above` labels above it, closed.
  void end_labels(std::size_t from, std::size_t to, std::size_t above) {
    writer_.change(from, to, repeated("</label>", above + 1));
    const Tag label = *read_tag("</label>", 0);
    for (std::size_t k = 0; k < above; ++k) tree_.end(label);
    tree_.end_stand_in(label);
  }

  // The labels written where the parser copies the formatting elements
  // they stand for around the block.
  void open_copies(const Tree::BlockInStandIn& block) {
    for (std::size_t k = 0; k < block.copied; ++k) {
      Tag label;
      label.tag = GUMBO_TAG_LABEL;
      tree_.start(label);
      tree_.stands_for_copy(block.copies[k]);
    }
  }

  // Where the parser of the markup as written would copy a formatting
  // element that a label stands for around the block its adoption moves,
  // the block ends first, the formatting element with it, and the block
  // opens again after it, so that what follows stays after what it held.
  // Written in place of [tag.start, until), the end tag of the element
  // included.
  bool block_past_stand_in(const Tag& tag, std::size_t until) {
    const Tree::BlockInStandIn block = tree_.block_past_stand_in(tag);
    if (block.tag == GUMBO_TAG_LAST) return false;
    const std::string name = gumbo_normalized_tagname(block.tag);
    const std::string end = "</" + name + ">";
    const std::string formatting_end = std::string("</") + gumbo_normalized_tagname(tag.tag) + ">";
    writer_.change(tag.start, until,
                   repeated(end, block.foreign_named + 1) + formatting_end + repeated("<label>", block.copied) + "<" +
                       name + ">");
    const Tag closing = *read_tag(end, 0);
    for (std::size_t k = 0; k <= block.foreign_named; ++k) tree_.end(closing);
    tree_.end(*read_tag(formatting_end, 0));
    open_copies(block);
    Tag opening;
    opening.tag = block.tag;
    tree_.start(opening);
    return true;
  }

  // Whether the start tag, with the closes and the reopening it implies,
  // keeps the tree within the bounds; asked only where the tree stands at
  // one of them.
  bool fits(const Tag& tag, bool formatting) const {
    if (!tree_.may_close_first(tag.tag) && tree_.to_reopen() == 0) return false;
    Tree after = tree_;
    after.start(tag);
    return after.level() <= kMostDepth && after.depth() <= kMostStack &&
           (!formatting || after.reopened() <= kMostReopened);
  }

  void start_tag(const Tag& tag) {
    // Where an element went past the depth, everything in it does.
    if (in_past()) return start_past(tag);
    const bool foreign = tree_.foreign_start(tag.tag);
    // A form dropped past the depth keeps the parser from taking
    // "<isindex>" until its end tag: nothing of it stays.
    if (!foreign && tag.tag == GUMBO_TAG_ISINDEX && form_dropped_ && !tree_.takes_isindex(true, false))
      return drop(tag);
    // A second link ends the first as its end tag would, a label standing
    // for it too.
    if (!foreign && tag.tag == GUMBO_TAG_A && stand_ins_) {
      const Tag link_end = *read_tag("</a>", 0);
      if (tree_.ends_stand_in(link_end)) {
        if (const std::size_t labels = tree_.labels_to_stand_in(link_end); labels > 0)
          end_labels(tag.start, tag.start, labels - 1);
      } else {
        block_past_stand_in(tag, tag.start);
      }
    }
    // A table past the depth takes its parts along, which would otherwise
    // go to the table around it.
    if (!foreign && dropped_[GUMBO_TAG_TABLE] > 0 && is_table_part(tag.tag)) return drop_with_end(tag);
    // An <html> tag only lends its attributes to the root, which nothing
    // reads: it stays, without them, so the text beside it stays apart.
    if (!foreign && tag.tag == GUMBO_TAG_HTML) {
      if (tag.count > 0) writer_.change(tag.start, tag.end, "<html>");
      return;
    }
    if (!tree_.may_open(tag.tag, tag.self_closing)) {
      if (!foreign) end_reopened(tag.start, false);
    } else {
      const bool formatting = !foreign && is_formatting_element(tag.tag);
      const bool too_many = formatting && tree_.reopened() >= kMostReopened &&
                            !tree_.replaces_identical(tag.tag, tag.attributes);
      // A table's parts nest no deeper than their table: they take no part
      // in the bound, so a table past it keeps its cells.
      // So do a script and a style in a table, which hold nothing but text:
      // as text, the table would move it before itself.
      const bool too_deep = deep(tag) && (foreign || (!is_table_part(tag.tag) && !text_in_table(tag)));
      if ((too_many || too_deep) && !fits(tag, formatting)) {
        if (too_many) return deep(tag) ? drop_with_end(tag) : stand_in(tag);
        const Open& innermost = tree_.current();
        // Svg and math go whole: as siblings, end tags inside them would
        // close what stands around them.
        // A table dropped would leave the text it moves before itself after
        // its cells: a formatting element innermost closes for it too.
        // So does a form, which the parser of the markup as written still
        // holds: it takes no form or "<isindex>" after it.
        const bool form = innermost.space == Space::Html && innermost.tag == GUMBO_TAG_FORM;
        const bool closes = may_close_for_sibling(innermost) ||
                            (!foreign && tag.tag == GUMBO_TAG_TABLE && (tree_.formatting_ends_alone() || form));
        if (formatting || tag.tag == GUMBO_TAG_SVG || tag.tag == GUMBO_TAG_MATH || !closes ||
            !fits_as_sibling(tag)) {
          if (!foreign && reopens_fostered(tag)) reopen_fostered(tag.start);
          return drop_deep(tag, foreign);
        }
        // The innermost element closed first: the new one becomes its sibling.
        const char* name = innermost.tag == GUMBO_TAG_UNKNOWN ? "x-bound" : gumbo_normalized_tagname(innermost.tag);
        writer_.change(tag.start, tag.start, std::string("</") + name + ">");
        Tag closing;
        closing.is_end = true;
        closing.tag = innermost.tag;
        const std::uint32_t closed = innermost.id;
        if (form && !tree_.template_open()) form_dropped_ = true;
        tree_.end(closing);
        carry_dropped(closing.tag, closed);
        if (deep(tag)) return drop_deep(tag, foreign);
      }
    }
    open_reopening(tag);
    // Only an element opened reads its content as text: a select takes no
    // "<style>".
    if (!foreign && tree_.current().space == Space::Html && tree_.current().tag == tag.tag) enter_content(tag, false);
    if (!foreign && (tag.tag == GUMBO_TAG_PRE || tag.tag == GUMBO_TAG_LISTING)) after_pre_ = tag.end;
  }

  // Whether the parser fosters the element of a start tag, dropped past
  // the depth, before the table whose structure stands innermost, in the
  // formatting elements it reopens there first.
  bool reopens_fostered(const Tag& tag) const {
    if (tree_.opens_at(tag.tag) > tree_.level() || !tree_.text_reopens(false)) return false;
    if (tag.tag == GUMBO_TAG_SVG || tag.tag == GUMBO_TAG_MATH || tag.tag == GUMBO_TAG_TEMPLATE ||
        tag.tag == GUMBO_TAG_SELECT)
      return false;
    Tree after = tree_;
    after.start(tag);
    return after.depth() > tree_.depth() + 1;
  }

  // Those formatting elements open all the same, by a "<keygen>" that
  // holds nothing (and the cleaning drops): what follows, a blank too,
  // goes into them as it goes into the dropped element in the parser, not
  // into the table.
  void reopen_fostered(std::size_t at) {
    end_reopened(at, false);
    writer_.change(at, at, "<keygen>");
    Tag keygen;
    keygen.tag = GUMBO_TAG_KEYGEN;
    tree_.start(keygen);
  }

  // The start tag opens its element. Svg and math open again the
  // formatting elements listed before them, as text does, and a label
  // standing for one of them opens again too, written before them: the
  // formatting element's end tag in them then closes them through it
  // ("</b>" in svg closes the svg). So does an element a table moves
  // before itself: what follows in the table goes into the label, as it
  // goes into the formatting element in the parser.
  void open_reopening(const Tag& tag) {
    const bool foreign_root = tag.tag == GUMBO_TAG_SVG || tag.tag == GUMBO_TAG_MATH;
    // An element that opens anything before it reopens them later, inside.
    const bool reopens_first = tag.tag != GUMBO_TAG_ISINDEX && tag.tag != GUMBO_TAG_A && tag.tag != GUMBO_TAG_NOBR;
    const bool fostered = tree_.in_table_structure() && reopens_first;
    if (!stand_ins_ || !(foreign_root || fostered) || tree_.foreign_start(tag.tag)) {
      keep(tag);
      tree_.start(tag);
      return;
    }
    tree_.start_reopening(tag);
    if (tree_.take_stand_ins_reopened() > 0) writer_.change(tag.start, tag.start, "<label>");
    keep(tag);
  }

  // A formatting start tag past the limit is written as a label, an
  // element the parser lists nowhere: its end tag, foster parenting and
  // scopes still act on an element where they act in the parser of the
  // markup as written. Only text, svg and math open it again ("<label>"
  // written before them), one at most, so the elements reopened stay
  // bounded.
  void stand_in(const Tag& tag) {
    writer_.change(tag.start + 1, tag.start + 1 + tag.name.size(), "label");
    keep(tag);
    Tag label = tag;
    label.tag = GUMBO_TAG_LABEL;
    // One a table moves before itself is the one text in the table
    // reopens; elsewhere the outer one, which end tags in svg or math reach.
    const bool fostered = tree_.in_table_structure();
    tree_.start(label);
    if (fostered) {
      tree_.stands_for_inner(tag.tag, tag.attributes);
    } else {
      tree_.stands_for(tag.tag, tag.attributes);
    }
    stand_ins_ = true;
  }

  // Whether the element of the tag stands within the depth once the
  // innermost element is closed. Where it would not (a fostered element
  // whose sibling goes into the table instead, or formatting reopened
  // around it), closing it would only move what follows out of it.
  bool fits_as_sibling(const Tag& tag) const {
    // Elsewhere the sibling opens where the innermost stood, which fitted.
    if (!tree_.in_table_structure() && tree_.to_reopen() == 0) return true;
    Tree after = tree_;
    Tag closing;
    closing.is_end = true;
    closing.tag = tree_.current().tag;
    after.end(closing);
    return after.opens_at(tag.tag) + after.to_reopen() <= kMostDepth && after.depth() < kMostStack;
  }

  // Whether an element of the tag would stand past the depth in the tree,
  // or make the parser's stack, which may hold elements the tree has
  // elsewhere, twice as deep.
  bool deep(const Tag& tag) const {
    return tree_.opens_at(tag.tag) + tree_.to_reopen() > kMostDepth || tree_.depth() >= kMostStack;
  }

  bool text_in_table(const Tag& tag) const {
    return (tag.tag == GUMBO_TAG_SCRIPT || tag.tag == GUMBO_TAG_STYLE) && tree_.in_table_structure();
  }

  // Where the tokenizer reads what follows the start tag as text.
  void enter_content(const Tag& tag, bool as_text) {
    content_ = content_of(tag.tag);
    if (content_ == Content::Markup) return;
    raw_name_ = tag.name;
    content_as_text_ = as_text;
  }

  // Whether the innermost element is one its own end tag closes and nothing
  // else: a block or an inline element that is not formatting, outside a
  // table's structure and foreign content. Inside a cell, what goes past
  // the bound stays in the cell, its tags dropped.
  static bool may_close_for_sibling(const Open& innermost) {
    if (innermost.space != Space::Html) return false;
    const GumboTag tag = innermost.tag;
    return !is_formatting_element(tag) && !is_table_part(tag) && tag != GUMBO_TAG_TABLE &&
           tag != GUMBO_TAG_TEMPLATE && tag != GUMBO_TAG_SELECT && tag != GUMBO_TAG_FORM &&
           content_of(tag) == Content::Markup;
  }

  // A start tag past the depth goes. In svg or math or an integration
  // point of theirs, and for svg, math or a template itself (whose content
  // is read in ways of its own), the element is followed as one past the
  // depth, with all it holds; elsewhere it goes as any other.
  void drop_deep(const Tag& tag, bool foreign) {
    const bool whole = tag.tag == GUMBO_TAG_SVG || tag.tag == GUMBO_TAG_MATH || tag.tag == GUMBO_TAG_TEMPLATE ||
                       tag.tag == GUMBO_TAG_SELECT;
    if (foreign || whole || tree_.current().space != Space::Html) return start_past(tag);
    drop_with_end(tag);
  }

  // The tag goes, with its end tag; what the element would have held as
  // raw text stays as text.
  void drop_with_end(const Tag& tag) {
    drop_start(tag);
    drop_line_feed(tag);
    if (content_of(tag.tag) != Content::Markup) {
      enter_content(tag, true);
      return;
    }
    // A start tag of HTML opens its element however it ends, but "<svg/>"
    // and "<math/>" open none.
    if (tag.self_closing && (tag.tag == GUMBO_TAG_SVG || tag.tag == GUMBO_TAG_MATH)) return;
    ++dropped_[tag.tag];
    // Those dropped in an element closed since are out of the walk.
    const std::uint32_t in = tree_.current().id;
    if (!dropped_order_.empty() && dropped_order_.back().in != in && !open_in_tree(dropped_order_.back().in))
      dropped_order_.clear();
    close_implied_dropped(tag.tag);
    if (dropped_order_.size() < kMostPast) dropped_order_.push_back({tag.tag, in});
  }

  // A list item dropped closes the one dropped before it in the same
  // element, a definition term or description either of them, as the
  // parser closes them: they leave the walk, with what went in them.
  void close_implied_dropped(GumboTag tag) {
    const bool item = tag == GUMBO_TAG_LI;
    if (!item && tag != GUMBO_TAG_DD && tag != GUMBO_TAG_DT) return;
    const std::uint32_t in = tree_.current().id;
    for (std::size_t i = dropped_order_.size(); i-- > 0 && dropped_order_[i].in == in;) {
      const GumboTag open = dropped_order_[i].tag;
      if (item ? open == GUMBO_TAG_LI : open == GUMBO_TAG_DD || open == GUMBO_TAG_DT) {
        for (std::size_t k = i; k < dropped_order_.size(); ++k) ++implied_closed_[dropped_order_[k].tag];
        dropped_order_.resize(i);
        return;
      }
      if (Tree::special(Open{open, Space::Html, 0, Mode::Body}) && open != GUMBO_TAG_ADDRESS &&
          open != GUMBO_TAG_DIV && open != GUMBO_TAG_P)
        return;
    }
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

std::optional<Bounded> bounded(std::string_view html) {
  if (within_bounds(html)) return std::nullopt;
  return Bounder(html).run();
}

}  // namespace sanitize::bound
