// The differential figures of the bound before the parser (html/bound.h):
// each promise of tests/fuzz/bound_oracle.h counted over a set of
// documents, and the oracle's own reading of the parser validated.
//
//   bound_figures oracle DIR          html5lib's tree-construction tests
//                                     (DIR/*.dat) read with every step of the
//                                     parser's figures checked
//   bound_figures html5lib DIR        those tests and their variants, each
//                                     behind a prefix that takes the parser
//                                     to or past a bound
//   bound_figures random N SEED       N documents of a seeded generator
//   bound_figures files FILE...       pages from files ("-": names on stdin)
//
// Each set prints one line of counts (see `Counts`), and with
// BOUND_FIGURES_SHOW=K the K shortest documents of each kind of failure,
// for triage. bench/html/bound_figures.sh runs every set in one command.
#include <gumbo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bound_oracle.h"
#include "html/bound.h"
#include "parser_figures.h"

namespace {

std::string repeat(std::string_view part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The "#data" sections of html5lib's .dat files, in file and test order.
std::vector<std::string> html5lib_documents(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".dat") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> documents;
  for (const auto& file : files) {
    std::ifstream in(file);
    bool in_data = false;
    std::string data;
    for (std::string line; std::getline(in, line);) {
      const bool header = line == "#data" || line == "#errors" || line == "#new-errors" || line == "#document" ||
                          line == "#document-fragment" || line == "#script-on" || line == "#script-off";
      if (in_data && header) documents.push_back(data);
      if (header) {
        in_data = line == "#data";
        data.clear();
        continue;
      }
      if (!in_data) continue;
      data += line;
      data += '\n';
    }
  }
  // Each document ends where its last line does.
  for (auto& document : documents)
    if (!document.empty()) document.pop_back();
  return documents;
}

// Counts over one set. "Within" is the parser never past a bound (256
// open elements, 8 formatting entries after a marker) while it reads the
// document; "strictly" never at one either.
struct Counts {
  std::size_t documents = 0;
  std::size_t within = 0;
  std::size_t strictly_within = 0;
  std::size_t bounded = 0;             // the bound changed the markup
  std::size_t bounded_within = 0;      // ... of a document within the bounds
  std::size_t changed_within = 0;      // the tree changed, within the bounds
  std::size_t changed_strictly = 0;    // ... strictly within
  std::size_t changed_at_limit = 0;    // ... at a bound, not past it
  std::size_t text_lost = 0;
  std::size_t text_lost_past = 0;      // ... of a document past a bound
  std::size_t order_changed = 0;
  std::size_t text_added = 0;
  std::size_t cleaning_twice = 0;
  std::size_t cleaning_twice_strictly = 0;
  std::size_t cleaning_twice_untouched = 0;  // ... that the bound leaves as written
  std::size_t unchecked = 0;           // the parser's state could not be read
  // The packaged parser stops the process on an assertion: on the markup
  // as written, or only on what the bound or the cleaning made of it.
  std::size_t parser_stopped = 0;
  std::size_t parser_stopped_bounded = 0;
  std::size_t hangs = 0;  // past the time a document may take
};

struct Examples {
  std::size_t keep = 0;
  std::map<std::string, std::vector<std::string>> kinds;

  void add(const std::string& kind, std::string_view document) {
    if (keep == 0) return;
    auto& list = kinds[kind];
    list.emplace_back(document);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    if (list.size() > keep) list.pop_back();
  }
};

// Runs `work` in a child process, and its result back: the packaged
// parser stops the process on an assertion for some markup. Nothing when
// the child did not end well.
template <typename Result, typename Work>
std::optional<Result> isolated(Work work) {
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const Result result = work();
    const bool written = write(ends[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    _exit(written ? 0 : 1);
  }
  close(ends[1]);
  Result result{};
  const bool read_all = child > 0 && read(ends[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  close(ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (!read_all || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = write(fd, at, size);
    if (done <= 0) return false;
    at += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool read_all(int fd, void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t done = read(fd, at, size);
    if (done <= 0) return false;
    at += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

// A child process that judges document after document; started again
// when the parser stops it, or when a document takes longer than this
// (every pass is linear: the largest page takes well under a second).
constexpr unsigned kSecondsPerDocument = 20;
class Judge {
 public:
  ~Judge() { stop(); }

  // Nothing when the child ended without a verdict; `timed_out` tells
  // whether it ran out of time.
  std::optional<bound_oracle::Verdict> operator()(std::string_view document, bool& timed_out) {
    if (child_ <= 0) start();
    const std::uint64_t size = document.size();
    bound_oracle::Verdict verdict{};
    if (write_all(to_, &size, sizeof size) && write_all(to_, document.data(), document.size()) &&
        read_all(from_, &verdict, sizeof verdict))
      return verdict;
    const int status = stop();
    timed_out = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    return std::nullopt;
  }

 private:
  pid_t child_ = 0;
  int to_ = -1;
  int from_ = -1;

  void start() {
    int down[2];
    int up[2];
    if (pipe(down) != 0 || pipe(up) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      close(down[1]);
      close(up[0]);
      std::string document;
      for (std::uint64_t size = 0; read_all(down[0], &size, sizeof size);) {
        document.resize(size);
        if (!read_all(down[0], document.data(), size)) break;
        alarm(kSecondsPerDocument);
        const auto verdict = bound_oracle::judge(document);
        alarm(0);
        if (!write_all(up[1], &verdict, sizeof verdict)) break;
      }
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }

  int stop() {
    if (child_ <= 0) return 0;
    close(to_);
    close(from_);
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = 0;
    return status;
  }
};

void count(std::string_view document, Counts& c, Examples& examples) {
  static Judge judge;
  ++c.documents;
  bool timed_out = false;
  const auto judged = judge(document, timed_out);
  if (timed_out) {
    ++c.hangs;
    examples.add("runs out of time", document);
    return;
  }
  if (!judged) {
    const auto as_written = isolated<bool>([&] {
      static_cast<void>(bound_oracle::read(document));
      return true;
    });
    if (as_written) {
      ++c.parser_stopped_bounded;
      examples.add("the parser stops on the bounded or cleaned markup", document);
    } else {
      ++c.parser_stopped;
      examples.add("the parser stops on the markup as written", document);
    }
    return;
  }
  const auto& v = *judged;
  if (!v.figures.checked) ++c.unchecked;
  if (v.within) ++c.within;
  if (v.strictly_within) ++c.strictly_within;
  if (v.bounded) ++c.bounded;
  if (v.bounded && v.within) ++c.bounded_within;
  if (v.within && v.tree_changed) {
    ++c.changed_within;
    if (v.strictly_within) {
      ++c.changed_strictly;
      examples.add("tree changed strictly within", document);
    } else {
      ++c.changed_at_limit;
      examples.add("tree changed at a bound", document);
    }
  }
  if (v.text_lost) {
    ++c.text_lost;
    if (!v.within) ++c.text_lost_past;
    examples.add("text lost", document);
  }
  if (v.text_added) {
    ++c.text_added;
    examples.add("text added", document);
  }
  if (v.order_changed) {
    ++c.order_changed;
    examples.add("text order changed", document);
  }
  if (v.cleaning_twice_changes) {
    ++c.cleaning_twice;
    if (v.strictly_within) ++c.cleaning_twice_strictly;
    if (!v.bounded) ++c.cleaning_twice_untouched;
    examples.add("cleaning twice changes", document);
  }
}

void print(std::string_view set, const Counts& c) {
  std::printf(
      "%-28s documents %zu | within %zu, strictly %zu | bounded %zu (within %zu) | tree changed within %zu "
      "(strictly %zu, at a bound %zu) | text lost %zu (past a bound %zu) | order changed %zu | text added %zu | cleaning twice "
      "changes %zu (strictly within %zu, untouched by the bound %zu) | unchecked %zu | the parser stops %zu (on the "
      "bounded or cleaned markup only %zu) | out of time %zu\n",
      std::string(set).c_str(), c.documents, c.within, c.strictly_within, c.bounded, c.bounded_within,
      c.changed_within, c.changed_strictly, c.changed_at_limit, c.text_lost, c.text_lost_past, c.order_changed,
      c.text_added, c.cleaning_twice, c.cleaning_twice_strictly, c.cleaning_twice_untouched, c.unchecked,
      c.parser_stopped + c.parser_stopped_bounded, c.parser_stopped_bounded, c.hangs);
  std::fflush(stdout);
}

// Prints the examples, and with BOUND_FIGURES_KEEP=DIR writes each whole
// to DIR/<set>-<kind>-<n>.
void show(std::string_view set, const Examples& examples) {
  const char* keep = std::getenv("BOUND_FIGURES_KEEP");
  for (const auto& [kind, list] : examples.kinds) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string& document = list[i];
      const bool whole = set != "pages" && document.size() <= 600;
      std::printf("  %s (%zu bytes): %s\n", kind.c_str(), document.size(),
                  whole ? document.c_str() : "(see BOUND_FIGURES_KEEP)");
      if (keep == nullptr) continue;
      std::string name = std::string(set) + "-" + kind + "-" + std::to_string(i);
      std::replace(name.begin(), name.end(), ' ', '-');
      std::replace(name.begin(), name.end(), ',', '-');
      std::ofstream(std::filesystem::path(keep) / name, std::ios::binary) << document;
    }
  }
}

// Prefixes that take html5lib's documents to a bound or past it: fixed
// ones, and ones measured to each document so that the parser reaches
// exactly 256 open elements or 8 formatting entries, or one more.
struct Variant {
  const char* name;
  std::string prefix;
  std::size_t to_depth = 0;       // when set: divs before the document up to this depth
  std::size_t to_formatting = 0;  // when set: formatting elements up to this many
};
const std::vector<Variant>& variants() {
  static const std::vector<Variant> list = {
      {"as written", ""},
      {"250 div", repeat("<div>", 250)},
      {"254 div", repeat("<div>", 254)},
      {"255 div", repeat("<div>", 255)},
      {"256 div", repeat("<div>", 256)},
      {"300 div", repeat("<div>", 300)},
      {"255 span", repeat("<span>", 255)},
      {"248 div, a table cell", repeat("<div>", 248) + "<table><tr><td>"},
      {"6 formatting", "<b><i><u><s><em><strong>"},
      {"7 formatting", "<b><i><u><s><em><strong><code>"},
      {"8 formatting", "<b><i><u><s><em><strong><code><tt>"},
      {"7 formatting in a cell", "<table><tr><td><b><i><u><s><em><strong><code>"},
      {"240 div 7 formatting", repeat("<div>", 240) + "<b><i><u><s><em><strong><code>"},
      {"to 256 deep", "", 256},
      {"to 257 deep", "", 257},
      {"to 8 formatting", "", 0, 8},
      {"to 9 formatting", "", 0, 9},
  };
  return list;
}

std::string prefix_for(const Variant& variant, std::string_view document) {
  if (variant.to_depth == 0 && variant.to_formatting == 0) return variant.prefix;
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  const auto parse = parser_figures::parse(options, document, static_cast<std::size_t>(-1));
  const auto figures = parse.figures;
  gumbo_destroy_output(&options, parse.output);
  if (variant.to_depth > 0)
    return repeat("<div>", variant.to_depth > figures.most_depth ? variant.to_depth - figures.most_depth : 0);
  static constexpr std::string_view kKinds[] = {"<big>", "<code>", "<em>", "<font>", "<i>",      "<s>",
                                                 "<small>", "<strike>", "<strong>", "<tt>",  "<u>"};
  std::string prefix;
  for (std::size_t i = figures.most_formatting; i < variant.to_formatting; ++i) prefix += kKinds[i % std::size(kKinds)];
  return prefix;
}

std::size_t shown() {
  const char* keep = std::getenv("BOUND_FIGURES_SHOW");
  return keep == nullptr ? 0 : static_cast<std::size_t>(std::strtoul(keep, nullptr, 10));
}

int run_html5lib(const std::filesystem::path& dir) {
  const auto documents = html5lib_documents(dir);
  Counts all;
  for (const auto& variant : variants()) {
    Counts c;
    Examples examples{shown(), {}};
    for (const auto& document : documents) count(prefix_for(variant, document) + document, c, examples);
    const std::string set = std::string("html5lib ") + variant.name;
    print(set, c);
    show(set, examples);
    all.documents += c.documents;
    all.within += c.within;
    all.strictly_within += c.strictly_within;
    all.bounded += c.bounded;
    all.bounded_within += c.bounded_within;
    all.changed_within += c.changed_within;
    all.changed_strictly += c.changed_strictly;
    all.changed_at_limit += c.changed_at_limit;
    all.text_lost += c.text_lost;
    all.text_lost_past += c.text_lost_past;
    all.order_changed += c.order_changed;
    all.text_added += c.text_added;
    all.cleaning_twice += c.cleaning_twice;
    all.cleaning_twice_strictly += c.cleaning_twice_strictly;
    all.cleaning_twice_untouched += c.cleaning_twice_untouched;
    all.unchecked += c.unchecked;
    all.parser_stopped += c.parser_stopped;
    all.parser_stopped_bounded += c.parser_stopped_bounded;
    all.hangs += c.hangs;
  }
  print("html5lib, all variants", all);
  return 0;
}

// The depth of the finished tree, counting no element that holds nothing
// and was written so (a void one, a self-closing foreign one).
std::size_t tree_depth(const GumboNode* node, std::size_t depth) {
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return 0;
  const GumboElement& e = node->v.element;
  std::size_t most = parser_figures::holds_nothing(node) ? 0 : depth;
  for (unsigned i = 0; i < e.children.length; ++i)
    most = std::max(most, tree_depth(static_cast<const GumboNode*>(e.children.data[i]), depth + 1));
  return most;
}

// The parser's figures checked at every step on html5lib's documents.
int run_oracle(const std::filesystem::path& dir) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  parser_figures::Shape sum;
  std::size_t documents = 0, unchecked = 0, end_differs = 0, markers_off_documents = 0;
  std::size_t past_depth = 0, past_formatting = 0, tree_deeper = 0;
  for (const auto& variant : variants()) {
    for (const auto& document : html5lib_documents(dir)) {
      const std::string html = prefix_for(variant, document) + document;
      const auto checked = parser_figures::parse_checked(options, html);
      ++documents;
      const auto& s = checked.shape;
      const auto& f = checked.parse.figures;
      if (!f.checked) ++unchecked;
      if (f.most_depth > 256) ++past_depth;
      if (f.most_formatting > 8) ++past_formatting;
      std::size_t deepest = 0;
      const GumboNode* root = checked.parse.output->root;
      for (unsigned i = 0; i < root->v.element.children.length; ++i)
        deepest = std::max(deepest, tree_depth(static_cast<const GumboNode*>(root->v.element.children.data[i]), 1));
      if (deepest > f.most_depth) {
        ++tree_deeper;
        if (shown() > 0) std::printf("  tree deeper than the stack: %s\n", document.c_str());
      }
      if (!s.open_at_end_matches) {
        ++end_differs;
        if (shown() > 0) std::printf("  open at the end differs: %s\n", document.c_str());
      }
      if (s.markers_off > 0) {
        ++markers_off_documents;
        if (shown() > 0) std::printf("  markers differ from their owners: %s\n", document.c_str());
      }
      sum.steps += s.steps;
      sum.entries += s.entries;
      sum.child_of_below += s.child_of_below;
      sum.markers_off += s.markers_off;
      sum.not_formatting += s.not_formatting;
      sum.open_at_end += s.open_at_end;
      gumbo_destroy_output(&options, checked.parse.output);
    }
  }
  std::printf(
      "oracle: documents %zu (html5lib and its variants) | steps %zu | unchecked %zu | stack entries %zu, children "
      "of the entry below %zu | list entries neither formatting nor marker %zu | steps whose markers differ from "
      "their owners %zu (in %zu documents) | open at the end %zu, differing from the tree in %zu documents | "
      "past 256 deep %zu, past 8 formatting %zu | the tree deeper than the stack ever was %zu\n",
      documents, sum.steps, unchecked, sum.entries, sum.child_of_below, sum.not_formatting, sum.markers_off,
      markers_off_documents, sum.open_at_end, end_differs, past_depth, past_formatting, tree_deeper);
  return unchecked == 0 ? 0 : 1;
}

// A seeded generator of hostile markup: a deep or formatting-heavy
// prefix at times, then a soup of the tags the parser treats apart.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}

  std::string document() {
    std::string out;
    const std::uint64_t shape = next(10);
    if (shape < 4) {
      const std::size_t depth = 200 + next(100);
      for (std::size_t i = 0; i < depth; ++i) out += next(4) == 0 ? "<span>" : "<div>";
    } else if (shape < 6) {
      const std::size_t formatting = 3 + next(8);
      for (std::size_t i = 0; i < formatting; ++i) out += start(pick(kFormatting));
    }
    const std::size_t tokens = 20 + next(200);
    for (std::size_t i = 0; i < tokens; ++i) token(out);
    return out;
  }

 private:
  static constexpr std::string_view kFormatting[] = {"a", "b",     "big",    "code",   "em", "font", "i",
                                                     "nobr", "s", "small", "strike", "strong", "tt", "u"};
  static constexpr std::string_view kOthers[] = {
      "div",     "p",        "span",     "ul",       "ol",     "li",      "dl",       "dd",       "dt",
      "h1",      "h2",       "pre",      "listing",  "blockquote", "center", "address", "section", "table",
      "caption", "colgroup", "col",      "tbody",    "thead",  "tfoot",   "tr",       "td",       "th",
      "select",  "option",   "optgroup", "svg",      "math",   "mi",      "mo",       "mtext",    "annotation-xml",
      "desc",    "title",    "foreignObject", "path", "g",     "textarea", "xmp",     "noframes", "iframe",
      "noembed", "plaintext", "script",  "style",    "template", "ruby",  "rb",       "rt",       "rp",
      "rtc",     "applet",   "object",   "marquee",  "button", "form",    "isindex",  "menuitem", "x",
      "y",       "image",    "br",       "img",      "input",  "hr",      "html",     "body",     "frameset",
      "head",    "frame",    "keygen",   "label",    "nobr",   "a",       "font",     "frameset"};
  static constexpr std::string_view kTexts[] = {
      "tekst", " ",    "a<,p", "&amp;", "&lt;b&gt;", "&#65;", "&#x110000;", "<", "&", "x&am", "p;", "\n", "\xC5\x82", "\xC5",
      "\x82",  "]]>",  std::string_view("\0", 1), "</", "<!--", "-->"};
  static constexpr std::string_view kContents[] = {"x<b>y</b>&amp;z", "if a <b and c> d", "&lt;kod&gt;", "",
                                                   "<!--<script>", "</p>"};

  std::uint64_t state_;

  std::uint64_t next(std::uint64_t below) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_ % below;
  }

  template <std::size_t N>
  std::string_view pick(const std::string_view (&list)[N]) {
    return list[next(N)];
  }

  std::string start(std::string_view name) {
    std::string tag = "<" + std::string(name);
    switch (next(12)) {
      case 0: tag += " id=" + std::to_string(next(3)); break;
      case 1: tag += " color=red"; break;
      case 2: tag += " type=hidden"; break;
      case 3: tag += " encoding=text/html"; break;
      default: break;
    }
    if (next(20) == 0) tag += "/";
    return tag + ">";
  }

  void token(std::string& out) {
    const std::uint64_t kind = next(100);
    if (kind < 15) {
      out += start(pick(kFormatting));
    } else if (kind < 40) {
      const std::string_view name = pick(kOthers);
      out += start(name);
      const bool raw = name == "textarea" || name == "title" || name == "xmp" || name == "noframes" ||
                       name == "iframe" || name == "noembed" || name == "plaintext" || name == "script" ||
                       name == "style";
      if (raw) {
        out += pick(kContents);
        if (next(5) != 0) out += "</" + std::string(name) + ">";
      }
    } else if (kind < 50) {
      out += "</" + std::string(pick(kFormatting)) + ">";
    } else if (kind < 62) {
      out += "</" + std::string(pick(kOthers)) + ">";
    } else if (kind < 94) {
      out += pick(kTexts);
    } else if (kind < 97) {
      out += "<!--c-->";
    } else {
      out += "<![CDATA[tajne dane]]>";
    }
  }
};

int run_random(std::size_t documents, std::uint64_t seed) {
  Generator generator(seed);
  Counts c;
  Examples examples{shown(), {}};
  for (std::size_t i = 0; i < documents; ++i) count(generator.document(), c, examples);
  print("random", c);
  show("random", examples);
  return 0;
}

int run_files(const std::vector<std::string>& names) {
  Counts c;
  Examples examples{shown(), {}};
  for (const auto& name : names) count(slurp(name), c, examples);
  print("pages", c);
  show("pages", examples);
  return 0;
}

}  // namespace

// One document as the bound rewrites it, with both trees, to see what a
// finding changed.
int run_show(const std::string& name) {
  const std::string document = slurp(name);
  const auto bounded = sanitize::bound::bounded(document);
  const std::string& text = bounded ? bounded->text : document;
  // Written whole: a NUL in the markup does not end it.
  std::printf("bounded%s:\n", bounded ? "" : " (unchanged)");
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::printf("\n");
  std::printf("parser's tree:\n%s\n", bound_oracle::read(document).tree.c_str());
  std::printf("bounded tree:\n%s\n", bound_oracle::read(text).tree.c_str());
  return 0;
}

int main(int argc, char** argv) {
  // A judge the parser stopped closes its pipe; that is counted, not fatal.
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "oracle") return run_oracle(args[1]);
  if (args.size() == 2 && args[0] == "html5lib") return run_html5lib(args[1]);
  if (args.size() == 3 && args[0] == "random")
    return run_random(std::strtoull(args[1].c_str(), nullptr, 10), std::strtoull(args[2].c_str(), nullptr, 10));
  if (args.size() == 2 && args[0] == "show") return run_show(args[1]);
  if (args.size() >= 2 && args[0] == "files") {
    std::vector<std::string> names(args.begin() + 1, args.end());
    if (names.size() == 1 && names[0] == "-") {
      names.clear();
      for (std::string line; std::getline(std::cin, line);) names.push_back(line);
    }
    return run_files(names);
  }
  std::fprintf(stderr, "usage: bound_figures oracle DIR | html5lib DIR | random N SEED | files FILE... | files - | show FILE\n");
  return 2;
}
