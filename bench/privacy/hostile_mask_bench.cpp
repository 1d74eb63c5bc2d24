// The masking of one text on shapes that anyone who writes a comment can
// make (long query strings, key:value log lines without blanks, glued keys,
// tables with spans at the browser's limits, thousands of pipes, markers,
// digit runs, numbers in file names, tags that hold keys, header rows of
// key words), beside prose of the same size in the same run. The whole
// text masking (`mask_text_own_table`) and the excerpt of an HTML comment
// (`mask_excerpt`) are timed. Every shape's time per byte must stay within
// twice the 256 KB figure at 2 MB: run with
//   hostile_mask_bench --benchmark_filter='kb:(256|2048)$'
// and compare the bytes per second of the two sizes of each shape. A shape
// that holds values is read twice: with a plain word and with letters and
// digits mixed, as a secret reads.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common.h"
#include "privacy/excerpt.h"
#include "privacy/mask_state.h"
#include "privacy/mask_text.h"
#include "privacy/people/name_forms.h"
#include "privacy/secrets.h"
#include "text/unicode.h"

namespace {

constexpr std::array<std::string_view, 8> kFirst = {"Jan", "Piotr", "Anna", "Tomasz", "Katarzyna", "Michał", "Ewa", "Marek"};
constexpr std::array<std::string_view, 8> kSurnames = {"Kowalski", "Nowak",    "Wiśniewski", "Wójcik",
                                                       "Kowalczyk", "Kamiński", "Lewandowski", "Zieliński"};

mask::MaskState make_state() {
  mask::MaskState state;
  for (std::size_t i = 0; i < 20; ++i) {
    std::string first(kFirst[i % kFirst.size()]);
    std::string surname(kSurnames[(i * 3 + i / kSurnames.size()) % kSurnames.size()]);
    if (first.ends_with('a') && surname.ends_with("ski")) surname.back() = 'a';
    std::string login = unicode::to_lower(mask::fold_name_chars(first.substr(0, 1) + surname)) + std::to_string(i);
    state.people.push_back({first + " " + surname, login, 1000 + i});
    state.pseudonyms.ids[1000 + i] = i + 1;
  }
  state.pseudonyms.next = 21;
  state.signed_in_user = 1000;
  state.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, {}, {}));
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  // The patterns compiled before any timing.
  benchmark::DoNotOptimize(mask::mask_text_own_table(state, "token=x Jan"));
  return state;
}

constexpr std::array<std::string_view, 8> kProse = {
    "Po wdrożeniu wersji 2.4 klient zgłasza, że raport miesięczny nie generuje się poprawnie. ",
    "The export job fails with a timeout when the customer list exceeds ten thousand rows. ",
    "Proszę o weryfikację uprawnień użytkownika w module faktur, bo nie widzi zakładki Płatności.\n",
    "Rozmawiałem z Janem Kowalskim, prosi o kontakt pod numerem 600 700 800. ",
    "See https://redmine.example.com/issues/48213#note-4 for the background. ",
    "2026-03-14 10:22:35,771 ERROR [scheduler-1] GET /issues.json?offset=200 returned 502\n",
    "Hasło do bazy testowej: Zaq12wsx! i token=ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij\n",
    "Zmiana została wdrożona na produkcję o 14:30, proszę o potwierdzenie działania. ",
};

// `head`, then `unit` repeated up to about `bytes`, then `tail`; in each,
// "{n}" is the unit's number and "{v}" the shape's value `v`.
std::string repeated(std::size_t bytes, std::string_view v, std::string_view head, std::string_view unit,
                     std::string_view tail = "") {
  const auto with = [&](std::string_view part, std::size_t n) {
    return fmt::format(fmt::runtime(part), fmt::arg("n", n), fmt::arg("v", v));
  };
  std::string text = with(head, 0);
  const std::string end = with(tail, 0);
  text.reserve(bytes + unit.size() + end.size() + 32);
  for (std::size_t n = 0; text.size() + end.size() < bytes; ++n) text += with(unit, n);
  text.append(end);
  return text;
}

// A header row of credential columns each `colspan` wide, then one-cell
// rows (with "{v}" the shape's value): one header cell for every ten rows.
std::string spanned_table(std::size_t bytes, std::string_view v, std::string_view first, std::string_view header_cell,
                          std::string_view row_form) {
  const std::string row = fmt::format(fmt::runtime(row_form), fmt::arg("v", v));
  const std::size_t rows = bytes / (row.size() + header_cell.size() / 10);
  std::string text = fmt::format("<table><tr>{}", first);
  for (std::size_t i = 0; i < rows / 10; ++i) text.append(header_cell);
  text += "</tr>\n";
  for (std::size_t i = 0; i < rows && text.size() < bytes; ++i) text.append(row);
  return text + "</table>";
}

// One row of `header` cells over one row of `value` cells ("{v}" the
// shape's value, "{n}" the column's number), as many columns as fill about
// `bytes`; a Markdown table gets its `rule` row between them.
std::string keyword_table(std::size_t bytes, std::string_view v, std::string_view head, std::string_view header,
                          std::string_view between, std::string_view value, std::string_view tail,
                          std::string_view rule = "") {
  const std::size_t columns = bytes / (header.size() + value.size() + v.size() + rule.size() + 4);
  std::string text(head);
  for (std::size_t i = 0; i < columns; ++i) text.append(header);
  text.append(between);
  if (!rule.empty()) {
    for (std::size_t i = 0; i < columns; ++i) text.append(rule);
    text.append(between);
  }
  for (std::size_t i = 0; i < columns; ++i) text += fmt::format(fmt::runtime(value), fmt::arg("n", i), fmt::arg("v", v));
  return text.append(tail);
}

// A shape of text of about the given size; "v" is its value wherever it
// has one: a plain word, or letters and digits mixed, as a secret reads.
struct Shape {
  std::string_view name;
  std::function<std::string(std::size_t, std::string_view)> make;
};

// The values each shape is read with.
constexpr std::array<std::string_view, 2> kValues = {"x", "x1y2z3"};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"prose",
       [](std::size_t bytes, std::string_view) {
         bench_data::Lcg rng(11);
         std::string text;
         while (text.size() < bytes) text.append(rng.pick(kProse));
         return text;
       }},
      {"query_string",
       [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "https://x.pl/a?", "token={v}&secret={v}&page={n}&"); }},
      {"query_string_text",
       [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "see x.pl/a?", "token={v}&secret={v}&page={n}&"); }},
      {"log_key_colon", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "token:{v};"); }},
      {"log_lines",
       [](std::size_t bytes, std::string_view v) {
         return repeated(bytes, v, "", "2026-03-14 10:22:{n} INFO user=jan token={v} secret={v} password={v} page=3\n");
       }},
      {"key_chain", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "token="); }},
      {"glued_keys", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "Password: ", "hasło:token={v}:"); }},
      {"password_words", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "password abc def {v}: "); }},
      {"quotes_open", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "token=\"{v} token=&quot;{v} token='{v} "); }},
      {"cell_keys", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "| Hasło | hasło: {v} "); }},
      {"pipes", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "| a | Hasło |\n|---|---|\n", "| {v} | {v} |\n"); }},
      {"pipe_line", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "|"); }},
      {"wide_markdown",
       [](std::size_t bytes, std::string_view v) {
         const std::size_t columns = bytes / 40;
         std::string text = "| Hasło ";
         for (std::size_t i = 0; i < columns; ++i) text += "| h ";
         text += "|\n|---";
         for (std::size_t i = 0; i < columns; ++i) text += "|---";
         text += "|\n";
         return repeated(bytes, v, text, "| {v} |\n");
       }},
      {"colspan_header",
       [](std::size_t bytes, std::string_view v) {
         return spanned_table(bytes, v, "<th>Hasło</th>", "<th colspan=\"1000\">h</th>", "<tr><td>{v}</td></tr>\n");
       }},
      {"colspan_cells",
       [](std::size_t bytes, std::string_view v) {
         return spanned_table(bytes, v, "<td>a</td>", "<td colspan=\"1000\">h</td>", "<tr><td>{v}</td></tr>\n");
       }},
      {"rowspan_stairs",
       [](std::size_t bytes, std::string_view v) {
         return repeated(bytes, v, "<table><tr><th>Hasło</th></tr>\n", "<tr><td rowspan=\"65534\">{v}</td></tr>\n",
                         "</table>");
       }},
      {"spans_both",
       [](std::size_t bytes, std::string_view v) {
         return repeated(bytes, v, "<table><tr><th>Hasło</th><th>Token</th></tr>\n",
                         "<tr><td rowspan=\"65534\" colspan=\"1000\">{v}</td><td>{v}</td></tr>\n", "</table>");
       }},
      {"wide_header",
       [](std::size_t bytes, std::string_view v) { return spanned_table(bytes, v, "<th>Hasło</th>", "<th>h</th>", "<tr><td>{v}</td></tr>\n"); }},
      {"nested_tables",
       [](std::size_t bytes, std::string_view v) {
         const std::size_t depth = bytes / 60;
         std::string text;
         for (std::size_t i = 0; i < depth; ++i) text += "<table><tr><th>Hasło</th><td>";
         for (std::size_t i = 0; i < depth; ++i) text += fmt::format("{}</td></tr></table>", v);
         return text;
       }},
      {"markers", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "[phone 1][secret][password] [pesel {n}] "); }},
      {"digit_run", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "+48 ", "600 700 8{n} "); }},
      {"digits_glued", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "6007008001"); }},
      {"iban_like", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "PL61 ", "1090 1014 "); }},
      {"url_schemes", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "a://b:{v}@"); }},
      {"private_keys",
       [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\n"); }},
      {"random_runs",
       [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "token ", "aB3dE5gH7jK9mN1pQ3sT5vX7z{n} {v} "); }},
      {"many_links", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "http://a.pl/{n} "); }},
      {"unclosed_bold", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "<b id=\"{n}\">{v} "); }},
      {"mentions", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "@jkowalski0 Jan Kowalski, Janem Kowalskim. "); }},
      {"name_run", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "Jan "); }},
      // One link the whole text long, decoded character by character.
      {"long_link", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "http://", ":@"); }},
      // What the masking reads as a person reads it: tags inside words,
      // references, tags left open, invisible characters and Markdown bold
      // inside words, each all the text long.
      {"inline_tags",
       [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "Hasło: ", "<b>Ja</b>n<span class=\"x\">K</span>"); }},
      {"references", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "PESEL ", "&#52;&oacute;&amp;&nope;"); }},
      {"open_tags", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "<span title={v} "); }},
      {"invisible", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "tel. ", "6\u200B0\u00AD0\u00A0\u2011"); }},
      {"bold_in_words", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "Ja**n*K"); }},
      // Numbers as file names join them, groups that each begin an account
      // number, and a key whose value lies past thousands of tags that each
      // hold a key and a value.
      {"file_names", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "skan_44051401359_{n}_PL61109010140000071219812874-1.pdf "); }},
      {"account_groups", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "1234 "); }},
      {"year_hyphens", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "2024-"); }},
      {"keys_in_tags", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "Hasło:", "<b hasło: {v}{n}>", "abc"); }},
      // A header row of one key word in every column over a row of values,
      // as HTML and as Markdown: each value lies under a key word.
      {"keyword_header",
       [](std::size_t bytes, std::string_view v) { return keyword_table(bytes, v, "<table><tr>", "<th>Hasło</th>", "</tr>\n<tr>", "<td>{v}{n}</td>", "</tr></table>"); }},
      {"keyword_header_markdown",
       [](std::size_t bytes, std::string_view v) { return keyword_table(bytes, v, "", "| Hasło ", "|\n", "| {v}{n} ", "|\n", "|---"); }},
      // Markers written into the text with numbers, and colons beside "@".
      {"numbered_markers", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "[phone {n}] "); }},
      {"colons_at", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "::@@:@"); }},
      // Lists of logins and passwords under their keys, keys over blank
      // lines, and pairs after a key on one long line.
      {"account_lists",
       [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "Konta testowe:\n  admin{n} / {v}\n\n  jan / {v}\n"); }},
      {"account_keys", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "Konta:\n\n\nlogins: a:{v}{n}\n"); }},
      {"account_pairs", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "Konta: ", "admin{n} / {v} "); }},
      // Keys whose values would stand on the next line, each followed by
      // the next key: INI keys with blank values, open elements, PINs'
      // words for what they open, and remarks in brackets left open.
      {"blank_ini_values", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "password =\n"); }},
      {"blank_ini_lines", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "token{n} =\n\n"); }},
      {"open_elements", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "<password>\n"); }},
      {"pin_words", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "PIN do karty {v} "); }},
      {"open_remarks", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "api key (prod {v} "); }},
      {"remarks", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "", "Token do Jenkinsa ({v}{n}) "); }},
      // A URL's user before addresses, each of which looks back for it, and
      // settings that name a helper on one configuration command's line.
      {"url_users", [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "ssh://", "u{n}:{v}@x.pl:"); }},
      {"config_helpers",
       [](std::size_t bytes, std::string_view v) { return repeated(bytes, v, "git config", " credential.helper 'cache -x' a.b c:refs/x{n} credential.store {v}"); }},
  };
  return list;
}

const Shape& shape_at(std::int64_t index) { return shapes().at(static_cast<std::size_t>(index)); }

// The text of a benchmark's shape, value and size, and its label.
std::string text_of(benchmark::State& state) {
  const Shape& shape = shape_at(state.range(0));
  const std::string_view value = kValues.at(static_cast<std::size_t>(state.range(1)));
  state.SetLabel(fmt::format("{} {}", shape.name, value));
  return shape.make(static_cast<std::size_t>(state.range(2)) << 10, value);
}

void BM_MaskText(benchmark::State& state) {
  mask::MaskState mask_state = make_state();
  const std::string text = text_of(state);
  for (auto _ : state) {
    std::string out = mask::mask_text_own_table(mask_state, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// The excerpt of a comment, as the Moved rows and the `person` tool show it.
void BM_Excerpt(benchmark::State& state) {
  mask::MaskState mask_state = make_state();
  const std::string text = text_of(state);
  for (auto _ : state) {
    std::string out = mcp::mask_excerpt(mask_state, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// Each shape with each value it holds: a shape without a value once.
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"shape", "value", "kb"});
  for (std::size_t i = 0; i < shapes().size(); ++i)
    for (std::size_t v = 0; v < kValues.size(); ++v) {
      if (v > 0 && shapes()[i].make(4096, kValues[v]) == shapes()[i].make(4096, kValues[0])) continue;
      for (std::int64_t kb : {32, 256, 2048})
        b->Args({static_cast<std::int64_t>(i), static_cast<std::int64_t>(v), kb});
    }
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MaskText)->Apply(sizes);
BENCHMARK(BM_Excerpt)->Apply(sizes);

}  // namespace
