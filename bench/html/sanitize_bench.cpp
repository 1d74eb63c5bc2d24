// Cleaning and converting a 1 MB ticket description, against gumbo's bare
// parse of the same bytes in the same run (the baseline: every path below
// parses at least once). Then 1 MB of short notes read as text and as lines,
// without the parser and through it, against copying each note (the
// baseline: every reading writes a new string at least).
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>
#include <vector>

#include "html/clean.h"
#include "html/markdown.h"
#include "html/sanitize_plain.h"
#include "html/text.h"

namespace {

constexpr const char* kBase = "https://tracker.example.com/redmine";

// What a web editor writes: paragraphs with inline styles, links relative
// and absolute, lists, a table, code, quotes and the odd foreign tag.
const std::string& description() {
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
    std::string out;
    while (out.size() < (1u << 20)) out += block;
    return out;
  }();
  return text;
}

void BM_BareParse(benchmark::State& state) {
  const std::string& html = description();
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&options, output);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_CleanTicketHtml(benchmark::State& state) {
  const std::string& html = description();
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
    for (std::size_t k = 0; bytes < (1u << 20); ++k) {
      out.push_back(kinds[k % kinds.size()]);
      bytes += out.back().size();
    }
    return out;
  }();
  return list;
}

template <class Read>
void read_notes(benchmark::State& state, Read read) {
  const auto& list = notes();
  std::size_t bytes = 0;
  for (const auto& note : list) bytes += note.size();
  for (auto _ : state)
    for (const auto& note : list) benchmark::DoNotOptimize(read(note));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_NotesCopy(benchmark::State& state) {
  read_notes(state, [](const std::string& note) { return std::string(note); });
}
BENCHMARK(BM_NotesCopy)->Unit(benchmark::kMillisecond);

void BM_NotesToText(benchmark::State& state) {
  read_notes(state, [](const std::string& note) { return sanitize::html_to_text(note); });
}
BENCHMARK(BM_NotesToText)->Unit(benchmark::kMillisecond);

void BM_NotesToTextParsed(benchmark::State& state) {
  read_notes(state, [](const std::string& note) { return sanitize::detail::parsed_text(note); });
}
BENCHMARK(BM_NotesToTextParsed)->Unit(benchmark::kMillisecond);

void BM_NotesToLines(benchmark::State& state) {
  read_notes(state, [](const std::string& note) { return sanitize::html_to_lines(note); });
}
BENCHMARK(BM_NotesToLines)->Unit(benchmark::kMillisecond);

// The parser's part of the lines alone, before quoted lines are dropped.
void BM_NotesLineTextParsed(benchmark::State& state) {
  read_notes(state, [](const std::string& note) { return sanitize::detail::parsed_line_text(note); });
}
BENCHMARK(BM_NotesLineTextParsed)->Unit(benchmark::kMillisecond);

}  // namespace
