// The masking of one text on shapes that anyone who writes a comment can
// make (long query strings, key:value log lines without blanks, glued keys,
// tables with spans at the browser's limits, thousands of pipes, markers,
// digit runs, numbers in file names, tags that hold keys, header rows of
// key words), beside prose of the same size in the same run. The whole
// text masking (`mask_text_own_table`) and the excerpt of an HTML comment
// (`mask_excerpt`) are timed. Every shape's time per byte must stay within
// twice the 256 KB figure at 2 MB: run with
//   hostile_mask_bench --benchmark_filter='/(256|2048)$'
// and compare the bytes per second of the two sizes of each shape.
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

// `head`, then `unit` repeated (numbered where it holds "{}") up to about
// `bytes`, then `tail`.
std::string repeated(std::size_t bytes, std::string_view head, std::string_view unit, std::string_view tail = "") {
  std::string text(head);
  text.reserve(bytes + unit.size() + tail.size() + 32);
  const bool numbered = unit.find("{}") != std::string_view::npos;
  for (std::size_t n = 0; text.size() + tail.size() < bytes; ++n) {
    if (numbered) {
      text += fmt::format(fmt::runtime(unit), n);
    } else {
      text.append(unit);
    }
  }
  text.append(tail);
  return text;
}

// A header row of credential columns each `colspan` wide, then one-cell
// rows: one header cell for every ten rows.
std::string spanned_table(std::size_t bytes, std::string_view first, std::string_view header_cell,
                          std::string_view row) {
  const std::size_t rows = bytes / (row.size() + header_cell.size() / 10);
  std::string text = fmt::format("<table><tr>{}", first);
  for (std::size_t i = 0; i < rows / 10; ++i) text.append(header_cell);
  text += "</tr>\n";
  for (std::size_t i = 0; i < rows && text.size() < bytes; ++i) text.append(row);
  return text + "</table>";
}

// One row of `header` cells over one row of `value` cells (numbered where
// it holds "{}"), as many columns as fill about `bytes`; a Markdown table
// gets its `rule` row between them.
std::string keyword_table(std::size_t bytes, std::string_view head, std::string_view header, std::string_view between,
                          std::string_view value, std::string_view tail, std::string_view rule = "") {
  const std::size_t columns = bytes / (header.size() + value.size() + rule.size() + 4);
  std::string text(head);
  for (std::size_t i = 0; i < columns; ++i) text.append(header);
  text.append(between);
  if (!rule.empty()) {
    for (std::size_t i = 0; i < columns; ++i) text.append(rule);
    text.append(between);
  }
  for (std::size_t i = 0; i < columns; ++i) text += fmt::format(fmt::runtime(value), i);
  return text.append(tail);
}

struct Shape {
  std::string_view name;
  std::function<std::string(std::size_t)> make;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"prose",
       [](std::size_t bytes) {
         bench_data::Lcg rng(11);
         std::string text;
         while (text.size() < bytes) text.append(rng.pick(kProse));
         return text;
       }},
      {"query_string",
       [](std::size_t bytes) { return repeated(bytes, "https://x.pl/a?", "token=ab12cd34&secret=ef56gh78&page={}&"); }},
      {"query_string_text",
       [](std::size_t bytes) { return repeated(bytes, "see x.pl/a?", "token=ab12cd34&secret=ef56gh78&page={}&"); }},
      {"log_key_colon", [](std::size_t bytes) { return repeated(bytes, "", "token:ab12cd34;"); }},
      {"log_lines",
       [](std::size_t bytes) {
         return repeated(bytes, "", "2026-03-14 10:22:{} INFO user=jan token=ab12cd34ef secret=x9 password=Zaq12 page=3\n");
       }},
      {"key_chain", [](std::size_t bytes) { return repeated(bytes, "", "token="); }},
      {"glued_keys", [](std::size_t bytes) { return repeated(bytes, "Password: ", "hasło:token=secret:"); }},
      {"password_words", [](std::size_t bytes) { return repeated(bytes, "", "password abc def ghi: "); }},
      {"quotes_open", [](std::size_t bytes) { return repeated(bytes, "", "token=\"ab token=&quot;cd token='ef "); }},
      {"cell_keys", [](std::size_t bytes) { return repeated(bytes, "", "| Hasło | hasło: X "); }},
      {"pipes", [](std::size_t bytes) { return repeated(bytes, "| a | Hasło |\n|---|---|\n", "| x | y |\n"); }},
      {"pipe_line", [](std::size_t bytes) { return repeated(bytes, "", "|"); }},
      {"wide_markdown",
       [](std::size_t bytes) {
         const std::size_t columns = bytes / 40;
         std::string text = "| Hasło ";
         for (std::size_t i = 0; i < columns; ++i) text += "| h ";
         text += "|\n|---";
         for (std::size_t i = 0; i < columns; ++i) text += "|---";
         text += "|\n";
         return repeated(bytes, text, "| x |\n");
       }},
      {"colspan_header",
       [](std::size_t bytes) {
         return spanned_table(bytes, "<th>Hasło</th>", "<th colspan=\"1000\">h</th>", "<tr><td>x</td></tr>\n");
       }},
      {"colspan_cells",
       [](std::size_t bytes) {
         return spanned_table(bytes, "<td>a</td>", "<td colspan=\"1000\">h</td>", "<tr><td>x</td></tr>\n");
       }},
      {"rowspan_stairs",
       [](std::size_t bytes) {
         return repeated(bytes, "<table><tr><th>Hasło</th></tr>\n", "<tr><td rowspan=\"65534\">x</td></tr>\n",
                         "</table>");
       }},
      {"spans_both",
       [](std::size_t bytes) {
         return repeated(bytes, "<table><tr><th>Hasło</th><th>Token</th></tr>\n",
                         "<tr><td rowspan=\"65534\" colspan=\"1000\">x</td><td>y</td></tr>\n", "</table>");
       }},
      {"wide_header",
       [](std::size_t bytes) { return spanned_table(bytes, "<th>Hasło</th>", "<th>h</th>", "<tr><td>x</td></tr>\n"); }},
      {"nested_tables",
       [](std::size_t bytes) {
         const std::size_t depth = bytes / 60;
         std::string text;
         for (std::size_t i = 0; i < depth; ++i) text += "<table><tr><th>Hasło</th><td>";
         for (std::size_t i = 0; i < depth; ++i) text += "x</td></tr></table>";
         return text;
       }},
      {"markers", [](std::size_t bytes) { return repeated(bytes, "", "[phone 1][secret][password] [pesel {}] "); }},
      {"digit_run", [](std::size_t bytes) { return repeated(bytes, "+48 ", "600 700 8{} "); }},
      {"digits_glued", [](std::size_t bytes) { return repeated(bytes, "", "6007008001"); }},
      {"iban_like", [](std::size_t bytes) { return repeated(bytes, "PL61 ", "1090 1014 "); }},
      {"url_schemes", [](std::size_t bytes) { return repeated(bytes, "", "a://b:c@"); }},
      {"private_keys",
       [](std::size_t bytes) { return repeated(bytes, "", "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\n"); }},
      {"random_runs",
       [](std::size_t bytes) { return repeated(bytes, "token ", "aB3dE5gH7jK9mN1pQ3sT5vX7z{} "); }},
      {"many_links", [](std::size_t bytes) { return repeated(bytes, "", "http://a.pl/{} "); }},
      {"unclosed_bold", [](std::size_t bytes) { return repeated(bytes, "", "<b id=\"{}\">x "); }},
      {"mentions", [](std::size_t bytes) { return repeated(bytes, "", "@jkowalski0 Jan Kowalski, Janem Kowalskim. "); }},
      {"name_run", [](std::size_t bytes) { return repeated(bytes, "", "Jan "); }},
      // One link the whole text long, decoded character by character.
      {"long_link", [](std::size_t bytes) { return repeated(bytes, "http://", ":@"); }},
      // What the masking reads as a person reads it: tags inside words,
      // references, tags left open, invisible characters and Markdown bold
      // inside words, each all the text long.
      {"inline_tags",
       [](std::size_t bytes) { return repeated(bytes, "Hasło: ", "<b>Ja</b>n<span class=\"x\">K</span>"); }},
      {"references", [](std::size_t bytes) { return repeated(bytes, "PESEL ", "&#52;&oacute;&amp;&nope;"); }},
      {"open_tags", [](std::size_t bytes) { return repeated(bytes, "", "<span title=x "); }},
      {"invisible", [](std::size_t bytes) { return repeated(bytes, "tel. ", "6\u200B0\u00AD0\u00A0\u2011"); }},
      {"bold_in_words", [](std::size_t bytes) { return repeated(bytes, "", "Ja**n*K"); }},
      // Numbers as file names join them, groups that each begin an account
      // number, and a key whose value lies past thousands of tags that each
      // hold a key and a value.
      {"file_names", [](std::size_t bytes) { return repeated(bytes, "", "skan_44051401359_{}_PL61109010140000071219812874-1.pdf "); }},
      {"account_groups", [](std::size_t bytes) { return repeated(bytes, "", "1234 "); }},
      {"year_hyphens", [](std::size_t bytes) { return repeated(bytes, "", "2024-"); }},
      {"keys_in_tags", [](std::size_t bytes) { return repeated(bytes, "Hasło:", "<b hasło: x{}>", "abc"); }},
      // A header row of one key word in every column over a row of values,
      // as HTML and as Markdown: each value lies under a key word.
      {"keyword_header",
       [](std::size_t bytes) { return keyword_table(bytes, "<table><tr>", "<th>Hasło</th>", "</tr>\n<tr>", "<td>v{}</td>", "</tr></table>"); }},
      {"keyword_header_markdown",
       [](std::size_t bytes) { return keyword_table(bytes, "", "| Hasło ", "|\n", "| v{} ", "|\n", "|---"); }},
      // Markers written into the text with numbers, and colons beside "@".
      {"numbered_markers", [](std::size_t bytes) { return repeated(bytes, "", "[phone {}] "); }},
      {"colons_at", [](std::size_t bytes) { return repeated(bytes, "", "::@@:@"); }},
      // Lists of logins and passwords under their keys, keys over blank
      // lines, and pairs after a key on one long line.
      {"account_lists",
       [](std::size_t bytes) { return repeated(bytes, "", "Konta testowe:\n  admin{} / Xk29!pq\n\n  jan / Lato2024#\n"); }},
      {"account_keys", [](std::size_t bytes) { return repeated(bytes, "", "Konta:\n\n\nlogins: a:b{}\n"); }},
      {"account_pairs", [](std::size_t bytes) { return repeated(bytes, "Konta: ", "admin{} / Xk29!pq "); }},
      // Keys whose values would stand on the next line, each followed by
      // the next key: INI keys with blank values, open elements, PINs'
      // words for what they open, and remarks in brackets left open.
      {"blank_ini_values", [](std::size_t bytes) { return repeated(bytes, "", "password =\n"); }},
      {"blank_ini_lines", [](std::size_t bytes) { return repeated(bytes, "", "token{} =\n\n"); }},
      {"open_elements", [](std::size_t bytes) { return repeated(bytes, "", "<password>\n"); }},
      {"pin_words", [](std::size_t bytes) { return repeated(bytes, "", "PIN do karty "); }},
      {"open_remarks", [](std::size_t bytes) { return repeated(bytes, "", "api key (prod "); }},
      {"remarks", [](std::size_t bytes) { return repeated(bytes, "", "Token do Jenkinsa (x{}) "); }},
      // A URL's user before addresses, each of which looks back for it, and
      // settings that name a helper on one configuration command's line.
      {"url_users", [](std::size_t bytes) { return repeated(bytes, "ssh://", "u{}@x.pl:"); }},
      {"config_helpers",
       [](std::size_t bytes) { return repeated(bytes, "git config", " credential.helper 'cache -x' a.b c:refs/x{}"); }},
  };
  return list;
}

const Shape& shape_at(std::int64_t index) { return shapes().at(static_cast<std::size_t>(index)); }

void BM_MaskText(benchmark::State& state) {
  const Shape& shape = shape_at(state.range(0));
  state.SetLabel(std::string(shape.name));
  mask::MaskState mask_state = make_state();
  const std::string text = shape.make(static_cast<std::size_t>(state.range(1)) << 10);
  for (auto _ : state) {
    std::string out = mask::mask_text_own_table(mask_state, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// The excerpt of a comment, as the Moved rows and the `person` tool show it.
void BM_Excerpt(benchmark::State& state) {
  const Shape& shape = shape_at(state.range(0));
  state.SetLabel(std::string(shape.name));
  mask::MaskState mask_state = make_state();
  const std::string text = shape.make(static_cast<std::size_t>(state.range(1)) << 10);
  for (auto _ : state) {
    std::string out = mcp::mask_excerpt(mask_state, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"shape", "kb"});
  for (std::size_t i = 0; i < shapes().size(); ++i)
    for (std::int64_t kb : {32, 256, 2048}) b->Args({static_cast<std::int64_t>(i), kb});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MaskText)->Apply(sizes);
BENCHMARK(BM_Excerpt)->Apply(sizes);

}  // namespace
