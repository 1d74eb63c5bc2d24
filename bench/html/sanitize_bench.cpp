// Cleaning and converting a 1 MB ticket description, against gumbo's bare
// parse of the same bytes in the same run (the baseline: every path below
// parses at least once). Then 1 MB of short notes read as text and as lines,
// without the parser and through it, against copying each note (the
// baseline: every reading writes a new string at least). Last, HTML of
// awkward shapes (tags never closed, misnested, deep) of 0.1, 0.4 and
// 1.2 MB cleaned and converted, against prose of the same sizes (the
// baseline): the time per byte of each shape holds from the smallest size
// to the largest. Last, attributes without a value (a table of
// "<td nowrap>" cells, "<i a>x</i>" runs, a documentation page of their
// texture) of 0.25, 1 and 4 MB, through the bound alone and cleaned and
// converted, beside prose and beside the same markup with `=""`.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "html/bound.h"
#include "html/clean.h"
#include "html/markdown.h"
#include "html/sanitize_plain.h"
#include "html/text.h"

namespace {

// Passed as the base to every clean_ticket_html call below, so all cleaning runs take the same
// second argument and differ only in their markup.
constexpr const char* kBase = "https://tracker.example.com/redmine";

// What a web editor writes: paragraphs with inline styles, links relative
// and absolute, lists, a table, code, quotes and the odd foreign tag.
const std::string& description() {
  // A function-local static: the block is repeated once, on the first call, and every later call
  // returns the same string. Each benchmark calls this before its timed loop, so building it is
  // never measured.
  static const std::string text = [] {
    const std::string block =
        "<h2>Steps <span style=\"color:#333\">to reproduce</span></h2>\n"
        "<p>Open <a href=\"/issues/4211\" target=\"_blank\">#4211</a> and the <a "
        "href=\"https://docs.example.com/guide?x=1\">guide</a>, then press <b>Save</b> &amp; wait&nbsp;5 s.</p>\n"
        "<ul><li>first <em>step</em></li><li>second step with <code>config.yml</code></li>"
        "<li><font color=\"red\">third</font> step</li></ul>\n"
        "<table class=\"list\"><thead><tr><th>Field</th><th>Value</th></tr></thead><tbody>"
        "<tr><td style=\"width:50%\">Status</td><td>New</td></tr><tr><td>Priority</td><td>High</td></tr></tbody></table>\n"
        "<pre><code class=\"language-python extra\">def f(x):\n    return x &lt; 3\n</code></pre>\n"
        "<p>He wrote &gt;</p><blockquote><p>the old behaviour was <i>fine</i></p></blockquote>\n"
        "<p onclick=\"track()\">See <img src=\"/attachments/download/99/shot.png\" alt=\"shot.png\" "
        "width=\"640\"> and <a href=\"javascript:void(0)\">this</a>.</p>\n"
        "<div class=\"wiki\"><p>Plain words of a longer paragraph that explains what happened and why it "
        "matters to the customer, with no markup at all in it, as most of a ticket is.</p></div>\n";
    // Whole blocks are appended until the size reaches 1 MiB (1u << 20 = 1,048,576 bytes). The
    // check comes before each append, so the text ends on a block boundary and can pass 1 MiB by
    // up to one block less a byte.
    std::string out;
    while (out.size() < (1u << 20)) out += block;
    return out;
  }();
  return text;
}

// The baseline is one gumbo parse of the same bytes as a fragment in an HTML body. The tree is
// freed inside the loop, so both allocation and release are timed.
void BM_BareParse(benchmark::State& state) {
  const std::string& html = description();
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  // Gumbo stops recording parse errors after this many; with zero none are collected, so the
  // malformed spots in the input add no error list to the measured work.
  options.max_errors = 0;
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    benchmark::DoNotOptimize(output);
    // The output is destroyed with the same options it was parsed with, once per iteration;
    // leaving this out would leak a tree of the 1 MB text on every pass.
    gumbo_destroy_output(&options, output);
  }
  // Counts the input bytes once per iteration, so the rate is input bytes per second and lines up
  // with the other benchmarks on description(), whatever size their output has.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_CleanTicketHtml(benchmark::State& state) {
  const std::string& html = description();
  // The result is kept live by DoNotOptimize and dropped at the end of each pass, so freeing the
  // cleaned string is timed as well.
  for (auto _ : state) benchmark::DoNotOptimize(sanitize::clean_ticket_html(html, kBase));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_CleanTicketHtml)->Unit(benchmark::kMillisecond);

void BM_HtmlToMarkdown(benchmark::State& state) {
  const std::string& html = description();
  for (auto _ : state) benchmark::DoNotOptimize(sanitize::html_to_markdown(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HtmlToMarkdown)->Unit(benchmark::kMillisecond);

void BM_CleanThenMarkdown(benchmark::State& state) {
  const std::string& html = description();
  // The markdown step reads the cleaned string, not the original. The bytes processed still count
  // the original input, so the rate stays per byte of description.
  for (auto _ : state) benchmark::DoNotOptimize(sanitize::html_to_markdown(sanitize::clean_ticket_html(html, kBase)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_CleanThenMarkdown)->Unit(benchmark::kMillisecond);

void BM_HtmlToText(benchmark::State& state) {
  const std::string& html = description();
  for (auto _ : state) benchmark::DoNotOptimize(sanitize::html_to_text(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_HtmlToText)->Unit(benchmark::kMillisecond);

// Notes as the ticket server's editor writes them, about 1 MB of them.
const std::vector<std::string>& notes() {
  // Built once, on the first call. The ten kinds are taken in turn, so each appears about equally
  // often and the first kinds get at most one extra copy.
  static const std::vector<std::string> list = [] {
    const std::vector<std::string> kinds{
        "<p>Sprawdziłem na stagingu, poprawka działa.</p>",
        "<p>I can reproduce it locally, working on a fix now.</p>",
        "<p>Czy możesz zerknąć na to jeszcze dziś?</p>\n<p>Klient pyta o termin.</p>",
        "<p>@anowak Deployed to production at 14:30, please verify.</p>",
        "<ul><li>poprawiony filtr</li><li>dodany test regresji</li><li>zaktualizowana dokumentacja</li></ul>",
        "<p>Nie udało mi się odtworzyć błędu, potrzebuję więcej danych.<br>Jaki to był klient?</p>",
        "<blockquote><p>The file is empty</p></blockquote>\n<p>Fixed in the last build, it was the encoding.</p>",
        "<p>W logach widać błąd <code>ERR_CONNECTION_RESET</code> mniej więcej co piętnaście minut, "
        "zawsze po nocnym imporcie.</p>",
        "<p>See the <a href=\"https://wiki.example.com/runbook\">runbook</a> &amp; the notes&nbsp;above.</p>",
        "<ol><li>Otwórz listę zamówień</li><li>Wybierz filtr</li><li>Kliknij <strong>Eksport</strong></li></ol>",
    };
    std::vector<std::string> out;
    std::size_t bytes = 0;
    // k cycles through the kinds with k % kinds.size(). The running total is checked before each
    // note, so the list stops at the first note that brings it to 1 MiB or past.
    for (std::size_t k = 0; bytes < (1u << 20); ++k) {
      out.push_back(kinds[k % kinds.size()]);
      bytes += out.back().size();
    }
    return out;
  }();
  return list;
}

// Times one pass over every note per iteration with the given reader. Read may return any type,
// since its result only goes to DoNotOptimize.
template <class Read>
void read_notes(benchmark::State& state, Read read) {
  const auto& list = notes();
  std::size_t bytes = 0;
  // The byte total is summed before the timed loop, so counting adds nothing to the measured time.
  for (const auto& note : list) bytes += note.size();
  for (auto _ : state)
    for (const auto& note : list) benchmark::DoNotOptimize(read(note));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_NotesCopy(benchmark::State& state) {
  // The baseline: a plain copy of each note, the least a reading that returns a new string can
  // cost.
  read_notes(state, [](const std::string& note) { return std::string(note); });
}
BENCHMARK(BM_NotesCopy)->Unit(benchmark::kMillisecond);

void BM_NotesToText(benchmark::State& state) {
  read_notes(state, [](const std::string& note) { return sanitize::html_to_text(note); });
}
BENCHMARK(BM_NotesToText)->Unit(benchmark::kMillisecond);

void BM_NotesToTextParsed(benchmark::State& state) {
  // Calls the parser's text path in detail directly, so its time sits beside html_to_text's on the
  // same notes.
  read_notes(state, [](const std::string& note) { return sanitize::detail::parsed_text(note); });
}
BENCHMARK(BM_NotesToTextParsed)->Unit(benchmark::kMillisecond);

void BM_NotesToLines(benchmark::State& state) {
  // Lines of each note through the public call, to set beside the parser's part alone in the next
  // benchmark.
  read_notes(state, [](const std::string& note) { return sanitize::html_to_lines(note); });
}
BENCHMARK(BM_NotesToLines)->Unit(benchmark::kMillisecond);

// The parser's part of the lines alone, before quoted lines are dropped.
void BM_NotesLineTextParsed(benchmark::State& state) {
  read_notes(state, [](const std::string& note) { return sanitize::detail::parsed_line_text(note); });
}
BENCHMARK(BM_NotesLineTextParsed)->Unit(benchmark::kMillisecond);

// A unit repeated to `bytes`; "{n}" in it counts the repetitions.
std::string repeated(std::string_view unit, std::size_t bytes, std::string_view head = "") {
  // head is written first and counts toward bytes; if it already reaches bytes, no unit is added.
  std::string out(head);
  // Only the first "{n}" in the unit is found; any later ones are copied as written.
  const std::size_t mark = unit.find("{n}");
  // The size check comes before each unit, so the result passes bytes by less than one unit. With
  // "<b id="k{n}">x " the units read k0, k1 … k10, growing by a character at each new digit; mark
  // + 3 skips the "{n}" itself.
  for (std::size_t n = 0; out.size() < bytes; ++n) {
    if (mark == std::string_view::npos) {
      out += unit;
      continue;
    }
    out += unit.substr(0, mark);
    out += std::to_string(n);
    out += unit.substr(mark + 3);
  }
  return out;
}

std::string nested(std::string_view open, std::string_view close, std::size_t bytes) {
  std::string out;
  // Depth is the number of open-close pairs that fit in bytes. For "<div>" and "</div>" (5 + 6 =
  // 11) and 100,000 bytes, n = 9,090 and the text is 99,991 bytes: just under the target, nested
  // 9,090 deep around one x.
  const std::size_t n = bytes / (open.size() + close.size());
  for (std::size_t k = 0; k < n; ++k) out += open;
  out += "x";
  for (std::size_t k = 0; k < n; ++k) out += close;
  return out;
}

// A named input generator for BM_Shape. name becomes the run's label and make builds markup for a
// byte target, passing it through repeated and staying just under it through nested; each lambda
// captures nothing, so it converts to this function pointer.
struct Shape {
  const char* name;
  std::string (*make)(std::size_t bytes);
};

// Prose first, the baseline; then the shapes of HTML that never closes its
// tags as mail clients, exports and imports from other tools write it.
const std::vector<Shape> kShapes = {
    {"prose",
     [](std::size_t n) {
       return repeated(
           "<p>Po wdrożeniu poprawki klient nadal widzi stary rabat w koszyku, więc sprawdziłem logi z nocy i "
           "wygląda na to, że import cen kończy się przed przeliczeniem promocji.</p>\n",
           n);
     }},
    {"div unclosed", [](std::size_t n) { return repeated("<div>x ", n); }},
    {"b with its own attribute unclosed", [](std::size_t n) { return repeated("<b id=\"k{n}\">x ", n); }},
    {"b div misnested", [](std::size_t n) { return repeated("<b><div>x</b>", n); }},
    {"div p unclosed", [](std::size_t n) { return repeated("<div><p>x ", n); }},
    {"span stray end tag", [](std::size_t n) { return repeated("<span>x</foo>", n); }},
    {"b i unclosed", [](std::size_t n) { return repeated("<b>x <i>y ", n); }},
    {"five formatting unclosed", [](std::size_t n) { return repeated("<em><strong><u><s><code>", n); }},
    {"div closed deep", [](std::size_t n) { return nested("<div>", "</div>", n); }},
    {"quote p unclosed", [](std::size_t n) { return repeated("<blockquote><p>x</p> ", n); }},
    {"font unclosed", [](std::size_t n) { return repeated("<font color=\"red\">", n); }},
    {"a div", [](std::size_t n) { return repeated("<a><div>x</a>", n); }},
    {"quote closed deep", [](std::size_t n) { return nested("<blockquote>", "</blockquote>", n); }},
    {"ol li closed deep", [](std::size_t n) { return nested("<ol><li>", "</li></ol>", n); }},
    {"p reopening b", [](std::size_t n) { return repeated("<p><b id=\"k{n}\">x</p>", n); }},
    {"ul li unclosed", [](std::size_t n) { return repeated("<ul><li>x ", n); }},
    {"dl unclosed", [](std::size_t n) { return repeated("<dl><dt>x<dd>y", n); }},
    {"template row unclosed", [](std::size_t n) { return repeated("<template><tr><td>x", n); }},
    {"table then b unclosed", [](std::size_t n) { return repeated("<b>x ", n, "<table>"); }},
    {"one tag, many attributes", [](std::size_t n) { return repeated(" a{n}=v", n, "<b") + ">x</b>"; }},
    {"unknown element unclosed", [](std::size_t n) { return repeated("<x>", n); }},
    {"table cell unclosed", [](std::size_t n) { return repeated("<tr><td>x ", n, "<table>"); }},
    {"150 quotes around lines",
     [](std::size_t n) {
       // The head of 150 unclosed "<blockquote>" openings (1,800 bytes) is written once and counts
       // toward the target; every repeated line sits inside it.
       std::string quotes;
       for (int k = 0; k < 150; ++k) quotes += "<blockquote>";
       return repeated("<p>a line of a quoted mail</p>\n", n, quotes);
     }},
    {"references out of range", [](std::size_t n) { return repeated("a&#2147483648;b ", n); }},
};

void BM_Shape(benchmark::State& state) {
  // range(0) indexes kShapes and range(1) is the size in thousands of bytes (400 gives 400,000,
  // not 409,600). The input is built before the timed loop.
  const Shape& shape = kShapes[static_cast<std::size_t>(state.range(0))];
  const std::string html = shape.make(static_cast<std::size_t>(state.range(1)) * 1000);
  for (auto _ : state) benchmark::DoNotOptimize(sanitize::html_to_markdown(sanitize::clean_ticket_html(html, kBase)));
  // Counts the generated length, not the target, so shapes that overshoot or undershoot are still
  // compared per byte they really have.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.SetLabel(shape.name);
}
// The first argument spans every index of kShapes and the second three sizes, so each shape runs
// at each size. kShapes is defined earlier in this file, so it is initialised before this
// registration reads its size.
BENCHMARK(BM_Shape)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(kShapes.size()) - 1, 1), {100, 400, 1200}})
    ->ArgNames({"shape", "KB"})
    ->Unit(benchmark::kMillisecond);

// A unit with "{v}" after each attribute that has no value: written
// without one, or with `=""`.
std::string with_values(std::string_view unit, bool empty_values) {
  // Text between marks is copied, and each "{v}" is either replaced by =\"\" or dropped:
  // "checked{v} aria" becomes "checked aria" or checked=\"\" aria. Any "{n}" is left for repeated
  // to fill, so this function runs first.
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t mark = unit.find("{v}", at);
    // When mark is npos, mark - at is still huge, so substr takes the rest of the unit before the
    // return below.
    out += unit.substr(at, mark - at);
    if (mark == std::string_view::npos) return out;
    if (empty_values) out += "=\"\"";
    at = mark + 3;
  }
}

// A section of an API reference as documentation generators write it:
// a checkbox that switches the code's flavour, an open history, cells
// that do not wrap, a form of options.
constexpr std::string_view kDocSection =
    "<section><h3 id=\"api-{n}\">process.cpuUsage([previousValue])<span><a class=\"mark\" "
    "href=\"#api-{n}\">#</a></span></h3>\n"
    "<div class=\"api_metadata\"><span>Added in: v6.1.0</span></div>\n"
    "<ul><li><code>previousValue</code> <a href=\"#all_object\" class=\"type\">&lt;Object&gt;</a> A previous "
    "return value from calling <code>process.cpuUsage()</code></li>\n"
    "<li>Returns: <a href=\"#all_object\" class=\"type\">&lt;Object&gt;</a></li></ul>\n"
    "<p>The method returns the user and system CPU time usage of the current process, in an object with "
    "properties <code>user</code> and <code>system</code>, whose values are microsecond values.</p>\n"
    "<div class=\"mjs-cjs\"><input class=\"js-flavor-toggle\" type=\"checkbox\" checked{v} "
    "aria-label=\"Show modern ES modules syntax\"><pre class=\"with-42-chars\"><code class=\"language-js "
    "mjs\"><span class=\"hljs-keyword\">import</span> { cpuUsage } <span class=\"hljs-keyword\">from</span> "
    "<span class=\"hljs-string\">'node:process'</span>;\n"
    "<span class=\"hljs-keyword\">const</span> startUsage = <span class=\"hljs-title "
    "function_\">cpuUsage</span>();</code></pre></div>\n"
    "<details open{v}><summary>History</summary><table><tr><th>Version</th><th>Changes</th></tr>"
    "<tr><td nowrap{v}>v6.1.0</td><td>Added in: v6.1.0</td></tr></table></details>\n"
    "<p><label><input type=\"radio\" name=\"o{n}\" disabled{v}> off</label> <select><option "
    "selected{v}>all</option><option>none</option></select></p>\n"
    "</section>\n";

// One input for the valueless benchmarks: unit holds the "{v}" and "{n}" marks, and head is
// written once before the repetitions, such as the "<table>" the row unit needs.
struct Valueless {
  const char* name;
  std::string_view unit;
  std::string_view head;
};

// Prose first, the baseline.
const Valueless kValueless[] = {
    {"prose",
     "<p>Po wdrożeniu poprawki klient nadal widzi stary rabat w koszyku, więc sprawdziłem logi z nocy i "
     "wygląda na to, że import cen kończy się przed przeliczeniem promocji.</p>\n",
     ""},
    {"td nowrap table", "<tr><td nowrap{v}>cell {n}</td><td nowrap{v} align=\"right\">{n}</td></tr>\n", "<table>"},
    {"i a runs", "<i a{v}>x</i> ", ""},
    {"documentation page", kDocSection, ""},
};

std::string valueless_markup(const benchmark::State& state) {
  // range(0) picks the entry, range(1) == 1 chooses =\"\" over no value, and range(2) is the
  // target in thousands of bytes. The marks are resolved in that order, {v} then {n}.
  const Valueless& shape = kValueless[static_cast<std::size_t>(state.range(0))];
  return repeated(with_values(shape.unit, state.range(1) == 1), static_cast<std::size_t>(state.range(2)) * 1000,
                  shape.head);
}

// Labels the run with the entry's name and its value form, so the two forms of one shape can be
// told apart in the output.
void label_valueless(benchmark::State& state) {
  state.SetLabel(std::string(kValueless[static_cast<std::size_t>(state.range(0))].name) +
                 (state.range(1) == 1 ? ", =\"\"" : ", no value"));
}

void BM_BoundValueless(benchmark::State& state) {
  const std::string html = valueless_markup(state);
  // The bound alone, with no cleaning or conversion, on the same markup as BM_CleanValueless.
  for (auto _ : state) benchmark::DoNotOptimize(sanitize::bound::bounded(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  label_valueless(state);
}
// Four entries × two value forms × three sizes gives 24 runs, each built before its timed loop.
BENCHMARK(BM_BoundValueless)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kValueless)) - 1, 1), {0, 1},
                   {250, 1000, 4000}})
    ->ArgNames({"shape", "empty", "KB"})
    ->Unit(benchmark::kMillisecond);

void BM_CleanValueless(benchmark::State& state) {
  const std::string html = valueless_markup(state);
  // Cleaned then converted, so each valueless shape can be set beside prose and beside its own
  // =\"\" form at the same size.
  for (auto _ : state) benchmark::DoNotOptimize(sanitize::html_to_markdown(sanitize::clean_ticket_html(html, kBase)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  label_valueless(state);
}
BENCHMARK(BM_CleanValueless)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kValueless)) - 1, 1), {0, 1},
                   {250, 1000, 4000}})
    ->ArgNames({"shape", "empty", "KB"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
