#include "privacy/mask_text.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cache/ticket_view.h"
#include "html/attachments.h"
#include "html/clean.h"
#include "html/text.h"
#include "privacy/excerpt.h"
#include "privacy/labels.h"
#include "privacy/secrets.h"
#include "support/cache_builder.h"
#include "support/mask_world.h"
#include "support/process.h"
#include "text/unicode.h"

namespace {

// A team of Jan Kowalski (7), Anna Nowak (3) and the user Piotr Zieliński
// (5); Ewa Lis (2) known from tickets only.
mask::MaskState make_mask_state(files::Level level = files::Level::NoPeople) {
  return testing_support::mask_state(
      {.team = {{"Jan Kowalski", "jkowalski", 7}, {"Anna Nowak", "anowak", 3}, {"Piotr Zieliński", "pzielinski", 5}},
       .outsiders = {{2, "Ewa Lis"}},
       .pseudonyms = {3, {{7, 1}, {3, 2}}},
       .level = level,
       .polish = true});
}

constexpr std::string_view kTicketText =
    "Ania pisała do Kowalskiego i Piotrowi: dzwoń +48 600 700 800, PESEL 44051401359.\n"
    "password: hunter2\n"
    "@jkowalski zobacz https://tracker.example.com/users/7/raw/ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij "
    "albo napisz na biuro@example.com, zadanie <a href=\"/issues/5\">#5</a>.";

TEST(MaskText, EveryPersonSecretAndNumberIsReplacedAndNothingElse) {
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(state, kTicketText),
            "Person-2 pisała do Person-1 i Person-0: dzwoń [phone 1], PESEL [pesel 1].\n"
            "password: [password]\n"
            "@Person-1 zobacz https://tracker.example.com/users/Person-1/raw/[secret:%20GitHub%20token] "
            "albo napisz na [email], zadanie <a href=\"/issues/5\">#5</a>.");
  EXPECT_TRUE(state.new_pseudonyms.empty());
}

TEST(MaskText, WithPeopleShownOnlySecretsAreMasked) {
  auto state = make_mask_state(files::Level::Full);
  EXPECT_EQ(mask::mask_text_own_table(state, kTicketText),
            "Ania pisała do Kowalskiego i Piotrowi: dzwoń [phone 1], PESEL [pesel 1].\n"
            "password: [password]\n"
            "@jkowalski zobacz https://tracker.example.com/users/7/raw/[secret:%20GitHub%20token] "
            "albo napisz na biuro@example.com, zadanie <a href=\"/issues/5\">#5</a>.");
  // Not normalised either: "e" and a combining acute stay two characters.
  EXPECT_EQ(mask::mask_text_own_table(state, "Caf\u0065\u0301"), "Caf\u0065\u0301");
  auto on = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(on, "Caf\u0065\u0301"), "Caf\u00e9");
}

TEST(MaskText, LinksAndTheSegmentsAroundThem) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      // A key word before a link reaches the words after it on the same line.
      {"the token lives at https://x.pl/a then xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
       "the token lives at https://x.pl/a then [secret]"},
      {"see https://x.pl/a then xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa",
       "see https://x.pl/a then xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      {"token\nhttps://x.pl/a xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa", "token\nhttps://x.pl/a xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa"},
      // Escapes of one letter are read as the letter and written back as they were.
      {"https://x.pl/%C5%81ukasz?a=b%2", "https://x.pl/%C5%81ukasz?a=b%2"},
      {"https://x.pl/wiki/Jan_Kowalski", "https://x.pl/wiki/Person-1"},
      {"https://x.pl/%41nna", "https://x.pl/Person-2"},
      {"https://x.pl/?to=biuro@example.com&x=1", "https://x.pl/?to=%5Bemail%5D&x=1"},
      {"xhttps://x.pl/users/7", "xhttps://x.pl/users/Person-1"},
      {"<img src=''>", "<img src=''>"},
      {"<a href='https://x.pl/?password=p4ss'>", "<a href='https://x.pl/?password=[password]'>"},
      // A no-break space after a key pasted into an address is a blank there
      // too; the address keeps it as written.
      {"<a href=\"https://x.pl/ hasło:\u00A0Zaq12wsx! /p\">l</a>", "<a href=\"https://x.pl/ hasło:\u00A0[password] /p\">l</a>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
  }
}

TEST(MaskText, LettersBeyondAsciiAroundLinks) {
  const std::string token = "ghp_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij";
  const std::string random = "xK9mP2vL8qR4tN7wZ3bH6jF1cD5gS0yUa";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      // A link opens after a blank or a dash, not after a letter or digit of any script.
      {"ż https://x.pl/" + token, "ż https://x.pl/[secret:%20GitHub%20token]"},
      {"—https://x.pl/" + token, "—https://x.pl/[secret:%20GitHub%20token]"},
      {"żhttps://x.pl/" + token, "żhttps://x.pl/[secret: GitHub token]"},
      {"²https://x.pl/" + token, "²https://x.pl/[secret: GitHub token]"},
      // The key word of a line with Polish letters reaches past the link; the next line's does not.
      {"zażółć token https://x.pl/ą potem " + random, "zażółć token https://x.pl/ą potem [secret]"},
      {"token zażółć\nżółw https://x.pl/ą " + random, "token zażółć\nżółw https://x.pl/ą " + random},
      {"<a href=\"/wiki/Zieliński\">Łódź</a>", "<a href=\"/wiki/Person-0\">Łódź</a>"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
  }
}

// A URL's user and password, in a bare address, a link's target and text
// and an autolink of any scheme: the password is masked with the user, and
// what stands before the authority's "@" is never read as a mail address.
TEST(MaskText, AUrlsUserIsNoMailAddress) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  static constexpr Case kCases[] = {
      {"see https://user:pass@example.com/x", "see https://[credentials]@example.com/x"},
      {"<a href=\"https://user:pass@example.com/x\">https://user:pass@example.com/x</a>",
       "<a href=\"https://[credentials]@example.com/x\">https://[credentials]@example.com/x</a>"},
      {"<https://user:pass@example.com/x>", "<https://[credentials]@example.com/x>"},
      {"smb://ci:Zaq12wsx@nas.example.com/share", "smb://[credentials]@nas.example.com/share"},
      {"url: tls://user:password@127.0.0.1:6380?database=1", "url: tls://[credentials]@127.0.0.1:6380?database=1"},
      {"git clone ssh://git@github.com/org/repo.git", "git clone ssh://git@github.com/org/repo.git"},
      {"<a href=\"ftp://anonymous@ftp.example.com/pub\">ftp</a>", "<a href=\"ftp://anonymous@ftp.example.com/pub\">ftp</a>"},
      {"https://ci.bot@git.example.com/repo.git", "https://ci.bot@git.example.com/repo.git"},
      {"https://ci%40firma.pl@git.example.com/r", "https://ci%40firma.pl@git.example.com/r"},
      // A person's login there is the person.
      {"https://jan.kowalski@git.example.com/r", "https://Person-1@git.example.com/r"},
      // A manual's whole address, and variables in the password's place.
      {"http://user:pass@server:port/. The", "http://user:pass@server:port/. The"},
      {"mongodb://${MONGODB_USERNAME}:${MONGODB_PASSWORD}@mongodb:27017", "mongodb://${MONGODB_USERNAME}:${MONGODB_PASSWORD}@mongodb:27017"},
      // A mail address stays one: after "mailto:", in the query, in the path.
      {"mailto:biuro@example.com", "mailto:[email]"},
      {"<a href=\"mailto:biuro@example.com\">biuro@example.com</a>", "<a href=\"mailto:%5Bemail%5D\">[email]</a>"},
      {"https://x.pl/?to=biuro@example.com", "https://x.pl/?to=%5Bemail%5D"},
      {"https://x.pl/u/biuro@example.com", "https://x.pl/u/%5Bemail%5D"},
      {"https://x.pl/ biuro@example.com", "https://x.pl/ [email]"},
  };
  for (const Case& c : kCases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
  }
}

TEST(MaskText, BytesThatAreNoCharacterReadAsReplacement) {
  auto on = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(on, "Ania\xff https://x.pl/\xfe"), "Person-2\uFFFD https://x.pl/\uFFFD");
  auto off = make_mask_state(files::Level::Full);
  EXPECT_EQ(mask::mask_text_own_table(off, "Ania\xff x\xe2\x80y"), "Ania\uFFFD x\uFFFD\uFFFDy");
}

TEST(MaskText, CaseMarksFollowThePreposition) {
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text(state, "dla Ani, z Kowalskim, Jan", *state.placeholders, true),
            "dla Person-2:gen, z Person-1:ins, Person-1");
}

TEST(MaskText, TablesOfTheWrappers) {
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(state, "tel. 600700800"), "tel. [phone 1]");
  EXPECT_EQ(mask::mask_text_fresh(state, "tel. 500600700"), "tel. [phone 1]");
  EXPECT_EQ(mask::mask_text_own_table(state, "tel. 500600700, tel. 600700800"), "tel. [phone 2], tel. [phone 1]");

  secrets::PlaceholderTable table;
  EXPECT_EQ(secrets::placeholder_for(table, secrets::MarkerKind::Phone, "111222333"), "[phone 1]");
  EXPECT_EQ(secrets::mask_kept_markers(table, "Oddzwoń \x1Fphone\x1F" "600700800\x1F, nie [phone 7], Ania", state),
            "Oddzwoń [phone 2], nie [phone], Person-2");
}

TEST(MaskExcerpt, OneMaskedLineCutBeforeAWordOrAMarker) {
  const std::string a108(108, 'a'), a115(115, 'a'), a119(119, 'a'), a120(120, 'a');
  std::string polish;
  for (int i = 0; i < 120; ++i) polish += "ł";
  struct Case {
    std::string html;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"<p> \n </p>", ""},
      {"<p>  Ania\n\tpisze&nbsp;tu </p>", "Person-2 pisze tu"},
      {a120, a120},
      {a119 + " b", a119 + "…"},
      {a120 + " b", a120 + "…"},
      {a120 + "a", "…"},
      {polish, polish},
      {a108 + " see 600 700 800 and more", a108 + " see …"},
      {a115 + " [WIP rest", a115 + " [WIP…"},
      {a115 + " [sec rest", a115 + " …"},
      {a108 + " [phone 1] and more", a108 + " [phone] and…"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mcp::mask_excerpt(state, c.html), c.expected) << c.html;
  }
}

TEST(MaskExcerpt, MarkerBeginnings) {
  struct Case {
    std::string text;
    bool kept;
  };
  const Case cases[] = {{"[", true},          {"[sec", true}, {"[secret: Git", true}, {"[phone]", true},
                        {"[secret: private", true}, {"[WIP", false}, {"[phone]x", false}, {"[ticket", false}};
  for (const Case& c : cases) EXPECT_EQ(mcp::keep_marker_closure(c.text), c.kept) << c.text;
}

// Credentials pasted as tables, each in every form of the text that reaches
// the assistant: the cleaned HTML, the Markdown of the user's own comment
// converted from its HTML (its table cells masked while it was HTML) and as
// Velloran's editor writes it, and the excerpt of the plain text, which runs
// the cells together.
struct TableForms {
  std::string_view html;
  std::string_view source;
  std::string_view value;  // must not show in any form; empty: every form stays as it is
  std::string_view label;
  std::string_view kept = {};  // must still show in every form
};

// As the excerpt writes a text: one blank for each run of white space.
std::string on_one_line(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    if (unicode::is_white_space(unicode::next(text, at))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out.append(text.substr(from, at - from));
    }
  }
  if (out.ends_with(' ')) out.pop_back();
  return out;
}

std::vector<std::pair<std::string, std::string>> forms_of(const TableForms& c) {
  const std::string html = sanitize::clean_ticket_html(c.html, "https://tracker.example.com");
  const std::string markdown = mcp::comment_markdown(c.html);
  auto state = make_mask_state();
  return {
      {html, mask::mask_text_own_table(state, html)},
      {markdown, mask::mask_text_own_table(state, mask::comment_markdown_tables_masked(c.html))},
      {std::string(c.source), mask::mask_text_own_table(state, c.source)},
      {on_one_line(attachments::decode_text_entities(sanitize::html_to_text(c.html))), mcp::mask_excerpt(state, c.html)},
  };
}

// Tables as teams and the ticket server write them, family by family,
// each beside the near misses that stay as written. The value never shows
// in any form; its label and what is kept do.
void expect_masked(std::span<const TableForms> cases) {
  for (const TableForms& c : cases) {
    for (const auto& [form, masked] : forms_of(c)) {
      EXPECT_EQ(masked.find(c.value), std::string::npos) << c.html << "\n" << form << "\n" << masked;
      EXPECT_NE(masked.find(c.label), std::string::npos) << c.html << "\n" << form << "\n" << masked;
      if (!c.kept.empty()) {
        EXPECT_NE(masked.find(c.kept), std::string::npos) << c.html << "\n" << masked;
      }
    }
  }
}

// The excerpt parts the cells of a table that names a credential by
// blanks: it is compared without them.
void expect_unchanged(std::span<const TableForms> cases) {
  const auto no_blanks = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  for (const TableForms& c : cases) {
    const auto forms = forms_of(c);
    for (std::size_t k = 0; k + 1 < forms.size(); ++k) EXPECT_EQ(forms[k].second, forms[k].first) << c.html;
    EXPECT_EQ(no_blanks(forms.back().second), no_blanks(forms.back().first)) << c.html;
  }
}

TEST(MaskTables, AValueInATableNeverShowsInAnyForm) {
  const TableForms cases[] = {
      {"<p>Hasło: s3cret</p>", "Hasło: s3cret", "s3cret", "[password]"},
      {"<p>Password: s3cret</p>", "Password: s3cret", "s3cret", "[password]"},
      {"<table><tr><td>Hasło</td><td>s3cret</td></tr></table>", "|Hasło|s3cret|", "s3cret", "[password]"},
      {"<table><tr><td>Password</td><td>s3cret</td></tr></table>", "| Password | s3cret |", "s3cret", "[password]"},
      {"<table><tr><td>Hasło:</td><td>s3cret</td></tr></table>", "|Hasło:|s3cret|", "s3cret", "[password]"},
      {"<table><tr><td>Password:</td><td>s3cret</td></tr></table>", "Password: | s3cret", "s3cret", "[password]"},
      {"<table><tr><th>Login</th><th>Hasło</th></tr><tr><td>admin</td><td>s3cret</td></tr></table>",
       "| Login | Hasło |\n| --- | --- |\n| admin | s3cret |", "s3cret", "[password]", "admin"},
      {"<table><tr><th>Login</th><th>Password</th></tr><tr><td>admin</td><td>s3cret</td></tr></table>",
       "Login | Password\n--- | ---\nadmin | s3cret", "s3cret", "[password]", "admin"},
      // The key word's own label; every row under it, up to the next header row.
      {"<table><thead><tr><th>Środowisko</th><th><b>Token:</b></th></tr></thead>"
       "<tbody><tr><td>prod</td><td>abc123xyz</td></tr><tr><td>test</td><td>tok-9876</td></tr></tbody></table>",
       "|Środowisko|**Token:**|\n|---|---|\n|prod|abc123xyz|\n|test|tok-9876|", "tok-9876", "[secret]", "Środowisko"},
      // The cell rule still masks the next header's word; the value under
      // the key word goes too, the column after it stays.
      {"<table><tr><th>Hasło</th><th>Wersja</th></tr><tr><td>s3cret</td><td>2.4.1</td></tr></table>",
       "| Hasło | Wersja |\n|---|---|\n| s3cret | 2.4.1 |", "s3cret", "[password]", "2.4.1"},
      {"<table><tr><th>API key</th></tr><tr><td><code>k-7f3a9</code></td></tr></table>",
       "| API key |\n|---|\n| `k-7f3a9` |", "k-7f3a9", "[secret]"},
  };
  expect_masked(cases);
}

TEST(MaskTables, HeadersOfOtherColumnsAndNearMissesStayAsTheyAre) {
  const TableForms cases[] = {
      {"<table><tr><th>Login</th><th>Środowisko</th><th>Wersja</th></tr>"
       "<tr><td>admin</td><td>prod</td><td>2.4.1</td></tr></table>",
       "| Login | Środowisko | Wersja |\n|---|---|---|\n| admin | prod | 2.4.1 |"},
      {"<table><tr><th>Login</th><th>Environment</th><th>Version</th></tr>"
       "<tr><td>admin</td><td>prod</td><td>2.4.1</td></tr></table>",
       "Login | Environment | Version\n--- | --- | ---\nadmin | prod | 2.4.1"},
      {"<table><tr><th>Token expiry</th></tr><tr><td>30d</td></tr></table>", "| Token expiry |\n|---|\n| 30d |"},
      // What the key-value rule leaves after a key word: a short number
      // under a "[secret]" word, a link, an empty cell.
      {"<table><tr><th>Token</th></tr><tr><td>12345678</td></tr></table>", "| Token |\n|---|\n| 12345678 |"},
      {"<table><tr><th>Token</th></tr><tr><td> https://vault.example.com/x</td></tr></table>",
       "| Token |\n|---|\n| https://vault.example.com/x |"},
      {"<table><tr><th>Token</th></tr><tr><td></td></tr></table>", "| Token |\n|---|\n| |"},
      // No table: a heading.
      {"<p>Token</p><p>abc</p>", "Token\n---\nabc"},
  };
  expect_unchanged(cases);
  // A header cell beside a data cell heads its row, not a column (its
  // Markdown has no such difference: a first row is a header row).
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(state,
                                      "<table><tr><th>Token</th><td>x</td></tr><tr><td>abc</td><td>y</td></tr></table>"),
            "<table><tr><th>Token</th><td>[secret]</td></tr><tr><td>abc</td><td>y</td></tr></table>");
}

// The plain text runs cells together; the value goes, the cells of a table
// that names a credential are parted by blanks, and a table that names
// none reads as before.
TEST(MaskTables, TheExcerptMasksCellsBeforeTheyAreJoined) {
  struct Case {
    std::string_view html;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<table><tr><td>Password</td><td>s3cret</td></tr></table>", "Password [password]"},
      {"<table><tr><th>Login</th><th>Hasło</th></tr><tr><td>admin</td><td>s3cret</td></tr></table>",
       "Login Hasło admin [password]"},
      // Personal numbers are numbered in the order of the text, as before.
      {"<p>tel. 600700800 </p><table><tr><td>Hasło</td><td>s3cret</td></tr></table><p>tel. 500600700, tel. 600700800</p>",
       "tel. [phone 1] Hasło [password] tel. [phone 2], tel. [phone 1]"},
      {"<table><tr><td>Login</td><td>admin</td></tr></table>", "Login admin"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mcp::mask_excerpt(state, c.html), c.expected) << c.html;
  }
}

// The ticket server's renderers write each cell on a line of its own
// (Markdown) or indented by tabs (Textile).
TEST(MaskTableFamilies, CellsOnLinesOfTheirOwn) {
  const TableForms masked[] = {
      {"<table>\n<tr>\n<td>Hasło:</td>\n<td>Vq7-line</td>\n</tr>\n</table>", "| Hasło: | Vq7-line |", "Vq7-line",
       "[password]"},
      {"<table>\n\t\t<tr>\n\t\t\t<td>Hasło</td>\n\t\t\t<td>Vq7-tab</td>\n\t\t</tr>\n\t</table>", "|Hasło|Vq7-tab|",
       "Vq7-tab", "[password]"},
      {"<table>\n<tr>\n<td>Token:</td>\n\n<td>Vq7-token</td>\n</tr>\n</table>", "|Token:|Vq7-token|", "Vq7-token",
       "[secret]"},
      {"<table>\n<thead>\n<tr>\n<th>Login</th>\n<th>Hasło</th>\n<th>Środowisko</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
       "<td>jan</td>\n<td>Vq7-col</td>\n<td>prod</td>\n</tr>\n</tbody>\n</table>",
       "| Login | Hasło | Środowisko |\n|---|---|---|\n| jan | Vq7-col | prod |", "Vq7-col", "[password]", "Środowisko"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<table>\n<tr>\n<td>Login:</td>\n<td>jan</td>\n</tr>\n</table>", "| Login: | jan |"},
      {"<table>\n<tr>\n<td>Token:</td>\n<td>12345678</td>\n</tr>\n</table>", "| Token: | 12345678 |"},
  };
  expect_unchanged(kept);
}

// A header cell after a credential's header is no value of it, but only
// while its bytes hold just the words it shows: behind a stray "</" or a
// comment, which the parser reads as nothing, a key and its value in the
// cell's bytes are masked all the same, and the header's words stay.
TEST(MaskTableFamilies, AHeaderCellHidesNoKeyAndValueInItsBytes) {
  struct Case {
    std::string_view text;
    std::string_view hidden;  // empty: the text comes back as written
  };
  const Case cases[] = {
      {"<table><tr><th>Login</th><th>Hasło</th><th>Środowisko</t<.td>\n</\n</tabl hasło: Zaq12wsx! x</th></tr>"
       "<tr><td>jan</td><td>Vq7-col</td><td>prod</td></tr></table>",
       "Zaq12wsx!"},
      {"<table><tr><th>Login</th><th>Hasło</th><th>Środowisko<!-- hasło: Zaq12wsx! --></th></tr>"
       "<tr><td>jan</td><td>Vq7-col</td><td>prod</td></tr></table>",
       "Zaq12wsx!"},
      {"<table><tr><th>Login</th><th>Hasło</th><th><span class=\"env\">Środowisko</span></th></tr></table>", ""},
      {"<table><tr><th>Login</th><th>Hasło</th><th>Środowisko</th></tr></table>", ""},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    const std::string out = mask::mask_text_own_table(state, c.text);
    if (c.hidden.empty()) {
      EXPECT_EQ(out, c.text);
    } else {
      EXPECT_EQ(out.find(c.hidden), std::string::npos) << out;
      EXPECT_NE(out.find("Środowisko"), std::string::npos) << out;
    }
  }
}

TEST(MaskTableFamilies, HeaderRows) {
  const TableForms masked[] = {
      // A spreadsheet's first row, a bold one, "<thead>" with "<td>",
      // "<th>" and "<td>" mixed.
      {"<table><tr><td>Login</td><td>Hasło</td></tr><tr><td>jan</td><td>Vh1-td</td></tr></table>",
       "|Login|Hasło|\n|jan|Vh1-td|", "Vh1-td", "[password]", "jan"},
      {"<table><tr><td><strong>Login</strong></td><td><strong>Hasło</strong></td></tr>"
       "<tr><td>jan</td><td>Vh1-bold</td></tr></table>",
       "| **Login** | **Hasło** |\n|---|---|\n| jan | Vh1-bold |", "Vh1-bold", "[password]", "jan"},
      {"<table><thead><tr><td>Login</td><td>Token</td></tr></thead><tbody><tr><td>jan</td><td>Vh1-thead</td></tr></tbody></table>",
       "|_. Login |_. Token |\n| jan | Vh1-thead |", "Vh1-thead", "[secret]", "jan"},
      {"<table><tr><th>Login</th><td>Hasło</td></tr><tr><td>jan</td><td>Vh1-mixed</td></tr></table>",
       "Login | Hasło\n--- | ---\njan | Vh1-mixed", "Vh1-mixed", "[password]", "jan"},
      // Under a title row; under an upper header spanning two columns.
      {"<table><tr><td colspan=\"2\">Dostępy</td></tr><tr><td>Login</td><td>Hasło</td></tr>"
       "<tr><td>jan</td><td>Vh1-title</td></tr></table>",
       "|\\2. Dostępy |\n|Login|Hasło|\n|jan|Vh1-title|", "Vh1-title", "[password]", "Dostępy"},
      {"<table><tr><th rowspan=\"2\">Login</th><th colspan=\"2\">Hasło</th></tr><tr><th>prod</th><th>test</th></tr>"
       "<tr><td>jan</td><td>Vh1-prod</td><td>Vh1-test</td></tr></table>",
       "|_/2. Login |_\\2. Hasło |\n|_. prod |_. test |\n| jan | Vh1-prod | Vh1-test |", "Vh1-", "[password]", "jan"},
      // One key word over every column: each value is the key's next cell too.
      {"<table><tr><th>Hasło</th><th>Hasło</th><th>Hasło</th></tr><tr><td>Vh1-a</td><td>Vh1-b</td><td>Vh1-c</td></tr></table>",
       "| Hasło | Hasło | Hasło |\n|---|---|---|\n| Vh1-a | Vh1-b | Vh1-c |", "Vh1-", "[password]"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<table><tr><td>Login</td><td>Środowisko</td></tr><tr><td>jan</td><td>prod</td></tr></table>",
       "|Login|Środowisko|\n|jan|prod|"},
      {"<table><tr><td colspan=\"2\">Hasła w sejfie</td></tr><tr><td>Login</td><td>Typ</td></tr>"
       "<tr><td>jan</td><td>admin</td></tr></table>",
       "|\\2. Hasła w sejfie |\n|Login|Typ|\n|jan|admin|"},
  };
  expect_unchanged(kept);
}

TEST(MaskTableFamilies, HeaderWordsAsPeopleWriteThem) {
  struct Word {
    std::string_view html;    // the header cell's content
    std::string_view source;  // the same in Markdown
    std::string_view label;
  };
  const Word words[] = {
      {"Hasła", "Hasła", "[password]"},
      {"Haseł", "Haseł", "[password]"},
      {"Hasło (prod)", "Hasło (prod)", "[password]"},
      {"Hasło do VPN", "Hasło do VPN", "[password]"},
      {"Nowe hasło", "Nowe hasło", "[password]"},
      {"DB password", "DB password", "[password]"},
      {"Passwords", "Passwords", "[password]"},
      {"PIN", "PIN", "[password]"},
      {"Passphrase", "Passphrase", "[password]"},
      {"API token", "API token", "[secret]"},
      {"Access token", "Access token", "[secret]"},
      {"Auth token", "Auth token", "[secret]"},
      {"Klucz API", "Klucz API", "[secret]"},
      {"Sekret", "Sekret", "[secret]"},
      {"Private key", "Private key", "[secret]"},
      {"Pass", "Pass", "[password]"},
      {"Bearer", "Bearer", "[secret]"},
      {"Secret access key", "Secret access key", "[secret]"},
      {"Credentials", "Credentials", "[secret]"},
      {"Dane logowania", "Dane logowania", "[secret]"},
      {"x-api-key", "x-api-key", "[secret]"},
      // Markup, entities and decoration taken off.
      {"<strong>Hasło</strong>", "**Hasło**", "[password]"},
      {"Hasło<br>(prod)", "Hasło<br>(prod)", "[password]"},
      {"Has<span>ło</span>", "_Hasło_", "[password]"},
      {"Hasło<sup>1</sup>", "Hasło¹", "[password]"},
      {"API&nbsp;key", "API\u00a0key", "[secret]"},
  };
  for (const Word& w : words) {
    const std::string html = fmt::format(
        "<table><tr><th>Login</th><th>{}</th></tr><tr><td>jan</td><td>Vw3-9x7Q</td></tr></table>", w.html);
    const std::string source = fmt::format("| Login | {} |\n|---|---|\n| jan | Vw3-9x7Q |", w.source);
    const TableForms c[] = {{html, source, "Vw3-9x7Q", w.label, "jan"}};
    expect_masked(c);
    // The digits of a PIN too, under any of them.
    const std::string pin_html = fmt::format("<table><tr><th>{}</th></tr><tr><td>4821</td></tr></table>", w.html);
    const std::string pin_source = fmt::format("| {} |\n|---|\n| 4821 |", w.source);
    if (w.label == "[password]") {
      const TableForms pin[] = {{pin_html, pin_source, "4821", w.label}};
      expect_masked(pin);
    }
  }
  // Headers about a credential, not the credential.
  for (std::string_view about : {"Password policy", "Token expiry", "Token type", "Password reset", "Secret name",
                                 "Hasło zmienione", "Token (ID)", "Pass/Fail", "Passed", "Pass rate",
                                 "Bearer token type"}) {
    const std::string html = fmt::format(
        "<table><tr><th>Login</th><th>{}</th></tr><tr><td>jan</td><td>co 90 dni</td></tr></table>", about);
    const std::string source = fmt::format("| Login | {} |\n|---|---|\n| jan | co 90 dni |", about);
    const TableForms c[] = {{html, source}};
    expect_unchanged(c);
  }
}

// A row whose first cell names a credential masks every value after it.
TEST(MaskTableFamilies, RowHeaders) {
  const TableForms masked[] = {
      {"<table><tr><th>Token</th><td>Vr4-th</td></tr></table>", "| Token | Vr4-th |", "Vr4-th", "[secret]"},
      {"<table><tr><td>API key</td><td>Vr4-td</td></tr></table>", "| API key | Vr4-td |", "Vr4-td", "[secret]"},
      {"<table><tr><th>Klucz API</th><td>Vr4-pl</td></tr><tr><th>Login</th><td>jan</td></tr></table>",
       "|_. Klucz API | Vr4-pl |\n|_. Login | jan |", "Vr4-pl", "[secret]", "jan"},
      // Values for prod and test; one already masked.
      {"<table><tr><th>Hasło</th><td>[password]</td><td>Vr4-test</td></tr></table>", "| Hasło | [password] | Vr4-test |",
       "Vr4-test", "[password]"},
      {"<table><tr><th>Środowisko</th><th>prod</th><th>test</th></tr>"
       "<tr><th>Sekret</th><td>Vr4-prod</td><td>Vr4-test</td></tr></table>",
       "| Środowisko | prod | test |\n|---|---|---|\n| Sekret | Vr4-prod | Vr4-test |", "Vr4-", "[secret]", "test"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<table><tr><th>Token</th><td>12345678</td></tr></table>", "| Token | 12345678 |"},
      {"<table><tr><th>Token</th><td></td></tr></table>", "| Token | |"},
      {"<table><tr><th>Token</th><td>https://vault.example.com/x</td></tr></table>",
       "| Token | https://vault.example.com/x |"},
      {"<table><tr><th>Token expiry</th><td>30d</td></tr></table>", "| Token expiry | 30d |"},
  };
  expect_unchanged(kept);
}

TEST(MaskTableFamilies, TextTablesInSourcesNotesAndCode) {
  const TableForms masked[] = {
      {"<table><tr><th>Login</th><th>Hasło</th></tr><tr><td>jan</td><td>Vt8-textile</td></tr></table>",
       "|_. Login |_. Hasło |\n| jan | Vt8-textile |", "Vt8-textile", "[password]", "jan"},
      {"<blockquote><p>Dostępy:</p></blockquote><pre>| Login | Hasło |\n|---|---|\n| jan | Vt8-quote |</pre>",
       "> | Login | Hasło |\n> |---|---|\n> | jan | Vt8-quote |", "Vt8-quote", "[password]", "jan"},
      {"<pre><code>| Login | Hasło |\n|---|---|\n| jan | Vt8-code |</code></pre>",
       "```\n| Login | Hasło |\n|---|---|\n| jan | Vt8-code |\n```", "Vt8-code", "[password]", "jan"},
      {"<ul><li>VPN</li></ul><pre>| Login | Hasło |\n| --- |\n| jan | Vt8-list |</pre>",
       "- VPN\n\n    | Login | Hasło |\n    | --- |\n    | jan | Vt8-list |", "Vt8-list", "[password]", "jan"},
      {"<pre> login | password\n-------+----------\n jan   | Vt8-psql\n(1 row)</pre>",
       " login | password\n-------+----------\n jan   | Vt8-psql\n(1 row)", "Vt8-psql", "[password]", "jan"},
      {"<pre>+-------+-----------+\n| login | password  |\n+-------+-----------+\n| jan   | Vt8-mysql |\n"
       "+-------+-----------+</pre>",
       "+-------+-----------+\n| login | password  |\n+-------+-----------+\n| jan   | Vt8-mysql |\n"
       "+-------+-----------+",
       "Vt8-mysql", "[password]", "jan"},
      {"<p>login,password<br>\njan,Vt8-csv</p>", "login,password\njan,Vt8-csv", "Vt8-csv", "[password]", "jan"},
      {"<pre>Login\tHasło\njan\tVt8-tsv</pre>", "Login\tHasło\njan\tVt8-tsv", "Vt8-tsv", "[password]", "jan"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<p>Login, hasło i token są w sejfie.<br>Dzięki, zespół</p>", "Login, hasło i token są w sejfie.\nDzięki, zespół"},
      {"<pre> login | version\n-------+---------\n jan   | 2.4.1</pre>", " login | version\n-------+---------\n jan   | 2.4.1"},
      {"<p>token | expiry</p>", "token | expiry"},
  };
  expect_unchanged(kept);
}

// The "://" of a link keeps a value that is a link, not a cell that also
// holds one.
TEST(MaskTableFamilies, ACredentialBesideALink) {
  const TableForms masked[] = {
      {"<table><tr><th>Login</th><th>Hasło</th></tr><tr><td>jan</td><td>Vl9-wiki (zob. https://wiki.example.com/vpn)</td></tr></table>",
       "| Login | Hasło |\n|---|---|\n| jan | Vl9-wiki (zob. https://wiki.example.com/vpn) |", "Vl9-wiki", "[password]",
       "https://wiki.example.com/vpn"},
      {"<table><tr><th>Login</th><th>Token</th></tr><tr><td>jan</td><td><a href=\"https://vault.example.com/x\">Vl9-vault</a></td></tr></table>",
       "| Login | Token |\n|---|---|\n| jan | [Vl9-vault](https://vault.example.com/x) |", "Vl9-vault", "[secret]"},
  };
  expect_masked(masked);
}

// A reader needs the header after a password's to read the table.
TEST(MaskTableFamilies, TheHeaderAfterAPasswordHeaderStays) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"| Login | Hasło | Środowisko |\n|---|---|---|\n| jan | s3cret | prod |",
       "| Login | Hasło | Środowisko |\n|---|---|---|\n| jan | [password] | prod |"},
      {"<table><tr><th>Login</th><th>Hasło</th><th>Środowisko</th></tr><tr><td>jan</td><td>s3cret</td><td>prod</td></tr></table>",
       "<table><tr><th>Login</th><th>Hasło</th><th>Środowisko</th></tr><tr><td>jan</td><td>[password]</td><td>prod</td></tr></table>"},
      {"<table>\n<tr>\n<th>Hasło</th>\n<th>Wersja</th>\n</tr>\n<tr>\n<td>s3cret</td>\n<td>2.4.1</td>\n</tr>\n</table>",
       "<table>\n<tr>\n<th>Hasło</th>\n<th>Wersja</th>\n</tr>\n<tr>\n<td>[password]</td>\n<td>2.4.1</td>\n</tr>\n</table>"},
      // A first row that may be a key and its value stays a key and its
      // value: a key-value table converted to Markdown reads so.
      {"| Hasło | Wersja |\n|---|---|\n| s3cret | 2.4.1 |", "| Hasło | [password] |\n|---|---|\n| [password] | 2.4.1 |"},
      {"<table><tr><td>Password</td><td>Kotek</td></tr><tr><td>Login</td><td>jan</td></tr></table>",
       "<table><tr><td>Password</td><td>[password]</td></tr><tr><td>[password]</td><td>jan</td></tr></table>"},
      // No values below: the header row may be the values.
      {"<table><tr><th>Login:</th><th>jan</th><th>Hasło:</th><th>Kotek</th></tr></table>",
       "<table><tr><th>Login:</th><th>jan</th><th>Hasło:</th><th>[password]</th></tr></table>"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
  }
}

// The excerpt joins cells and lines: no join leaves a value in clear or
// masks the wrong cell, and a number after its label is a number.
TEST(MaskTableFamilies, ExcerptsJoinNoValueIntoTheWrongCell) {
  struct Case {
    std::string_view html;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<p>Dostępy:</p><pre>| Login | Hasło |\n|---|---|\n| jan | s3cret |</pre>",
       "Dostępy: | Login | Hasło | |---|---| | jan | [password] |"},
      {"<p>Dostępy:<br>\n| Login | Hasło | Środowisko |<br>\n|---|---|---|<br>\n| jan | s3cret | prod |</p>",
       "Dostępy: | Login | Hasło | Środowisko | |---|---|---| | jan | [password] | prod |"},
      {"<pre> login | password\n-------+----------\n jan   | s3cret</pre>",
       "login | password -------+---------- jan | [password]"},
      {"<table>\n<tr>\n<td>Login</td>\n<td>Hasło</td>\n</tr>\n<tr>\n<td>jan</td>\n<td>s3cret</td>\n</tr>\n</table>",
       "Login Hasło jan [password]"},
      {"<table><tr><td>Numer</td><td>600 700 800</td></tr></table>", "Numer [phone 1]"},
      {"<p>tel. 500600700 </p><table><tr><td>Numer</td><td>600 700 800</td></tr></table><p>tel. 500600700</p>",
       "tel. [phone 1] Numer [phone 2] tel. [phone 1]"},
      {"<table><tr><td>API&nbsp;key</td><td>s3cret</td></tr></table>", "API key [secret]"},
      // Nothing to mask: the text as before.
      {"<pre>| Login | Wersja |\n|---|---|\n| jan | 2.4.1 |</pre>", "| Login | Wersja | |---|---| | jan | 2.4.1 |"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mcp::mask_excerpt(state, c.html), c.expected) << c.html;
  }
}

// Lines of a table typed into the ticket server's editor, which writes each
// line as a paragraph, or the lines of one paragraph; no form masks the
// rule line in place of the value.
TEST(MaskTableFamilies, RowsTypedIntoParagraphs) {
  const TableForms masked[] = {
      {"<p>| Login | Hasło |</p>\n<p>|---|---|</p>\n<p>| jan | Vp1-para |</p>",
       "| Login | Hasło |\n|---|---|\n| jan | Vp1-para |", "Vp1-para", "[password]", "|---|---|"},
      {"<p>Dostępy:\n| Login | Hasło |\n|---|---|\n| jan | Vp2-lines |</p>",
       "Dostępy:\n| Login | Hasło |\n|---|---|\n| jan | Vp2-lines |", "Vp2-lines", "[password]", "|---|---|"},
      {"<p>Dostępy:<br>| Login | Token |<br>|---|---|<br>| jan | Vp3-br |</p>",
       "Dostępy:  \n| Login | Token |  \n|---|---|  \n| jan | Vp3-br |", "Vp3-br", "[secret]", "|---|---|"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<p>| Login | Wersja |</p>\n<p>|---|---|</p>\n<p>| jan | 2.4.1 |</p>", "| Login | Wersja |\n|---|---|\n| jan | 2.4.1 |"},
      {"<p>Login | Hasło</p>\n<p>jan | w sejfie</p>", "Login | Hasło\n\njan | w sejfie"},
  };
  expect_unchanged(kept);
}

// The Markdown the program writes for a table in a list item, at any depth.
TEST(MaskTableFamilies, TablesInListItems) {
  const TableForms masked[] = {
      {"<ul><li><table><tr><th>Login</th><th>Hasło</th></tr><tr><td>jan</td><td>Vl1-list</td></tr></table></li></ul>",
       "- | Login | Hasło |\n  | --- | --- |\n  | jan | Vl1-list |", "Vl1-list", "[password]", "jan"},
      {"<ol><li><ul><li><table><tr><th>Login</th><th>Token</th></tr><tr><td>jan</td><td>Vl2-deep</td></tr></table>"
       "</li></ul></li></ol>",
       "1. - | Login | Token |\n     | --- | --- |\n     | jan | Vl2-deep |", "Vl2-deep", "[secret]", "jan"},
      {"<ul><li>VPN:<ul><li><table><tr><th>Login</th><th>Hasło</th></tr><tr><td>jan</td><td>Vl3-sub</td></tr>"
       "</table></li></ul></li></ul>",
       "* VPN:\n    + | Login | Hasło |\n      |---|---|\n      | jan | Vl3-sub |", "Vl3-sub", "[password]", "VPN"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<ul><li><table><tr><th>Login</th><th>Wersja</th></tr><tr><td>jan</td><td>2.4.1</td></tr></table></li></ul>",
       "- | Login | Wersja |\n  | --- | --- |\n  | jan | 2.4.1 |"},
  };
  expect_unchanged(kept);
}

// A header cell as a link, or with a character reference in its word.
TEST(MaskTableFamilies, HeaderCellsReadAfterLinksAndReferences) {
  const TableForms masked[] = {
      {"<table><tr><th>Login</th><th><a href=\"https://wiki.example.com/x\">Hasło</a></th></tr>"
       "<tr><td>jan</td><td>Vr1-link</td></tr></table>",
       "| Login | [Hasło](https://wiki.example.com/x) |\n|---|---|\n| jan | Vr1-link |", "Vr1-link", "[password]", "jan"},
      {"<table><tr><th>Login</th><th>Has&#322;o</th></tr><tr><td>jan</td><td>Vr2-dec</td></tr></table>",
       "| Login | Has&#322;o |\n|---|---|\n| jan | Vr2-dec |", "Vr2-dec", "[password]", "jan"},
      {"<table><tr><th>Login</th><th>&#72;asło</th></tr><tr><td>jan</td><td>Vr3-first</td></tr></table>",
       "| Login | &#x48;asło |\n|---|---|\n| jan | Vr3-first |", "Vr3-first", "[password]", "jan"},
      {"<table><tr><th>Login</th><th><a href=\"https://wiki.example.com/t\">API&#32;token</a></th></tr>"
       "<tr><td>ci</td><td>Vr4-both</td></tr></table>",
       "| Login | [API&#32;token](https://wiki.example.com/t) |\n|---|---|\n| ci | Vr4-both |", "Vr4-both", "[secret]",
       "ci"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<table><tr><th>Login</th><th><a href=\"https://wiki.example.com/p\">Token expiry</a></th></tr>"
       "<tr><td>jan</td><td>co 90 dni</td></tr></table>",
       "| Login | [Token expiry](https://wiki.example.com/p) |\n|---|---|\n| jan | co 90 dni |"},
      {"<table><tr><th>Login</th><th>Token&#32;expiry</th></tr><tr><td>jan</td><td>30d</td></tr></table>",
       "| Login | Token&#32;expiry |\n|---|---|\n| jan | 30d |"},
  };
  expect_unchanged(kept);
}

// Where a browser places the cells: rows spanned from above, a row of
// "<th>" values, tables nested in a cell.
TEST(MaskTableFamilies, PlacementFollowsTheHtmlTableModel) {
  const TableForms masked[] = {
      {"<table><tr><th>Host</th><th>Login</th><th>Hasło</th></tr>"
       "<tr><td rowspan=\"2\">db1</td><td>jan</td><td>Vm1-one</td></tr><tr><td>ola</td><td>Vm1-two</td></tr></table>",
       "|_. Host |_. Login |_. Hasło |\n|/2. db1 | jan | Vm1-one |\n| ola | Vm1-two |", "Vm1-", "[password]", "ola"},
      {"<table><tr><th>Login</th><th>Hasło</th></tr><tr><th>jan</th><th>Vm2-th</th></tr></table>",
       "| Login | Hasło |\n|---|---|\n| jan | Vm2-th |", "Vm2-th", "[password]", "jan"},
      {"<table><tr><th>Login</th><th>Hasło</th></tr>"
       "<tr><td>jan</td><td><table><tr><td>prod</td><td>Vm3-nested</td></tr></table></td></tr></table>",
       "| Login | Hasło |\n|---|---|\n| jan | Vm3-nested |", "Vm3-nested", "[password]", "jan"},
      {"<table><tr><td>VPN</td><td><table><tr><th>Login</th><th>Token</th></tr><tr><td>jan</td><td>Vm4-inner</td></tr>"
       "</table></td></tr></table>",
       "| VPN | Token: Vm4-inner |", "Vm4-inner", "[secret]", "VPN"},
  };
  expect_masked(masked);
  const TableForms kept[] = {
      {"<table><tr><th>Login</th><th>Wersja</th></tr>"
       "<tr><td>jan</td><td><table><tr><td>prod</td><td>2.4.1</td></tr></table></td></tr></table>",
       "| Login | Wersja |\n|---|---|\n| jan | prod 2.4.1 |"},
      {"<table><tr><th>Host</th><th>Login</th><th>Wersja</th></tr>"
       "<tr><td rowspan=\"2\">db1</td><td>jan</td><td>2.4.1</td></tr><tr><td>ola</td><td>2.4.2</td></tr></table>",
       "|_. Host |_. Login |_. Wersja |\n|/2. db1 | jan | 2.4.1 |\n| ola | 2.4.2 |"},
  };
  expect_unchanged(kept);
  // The sub-headers under a header spanning columns stay.
  auto state = make_mask_state();
  EXPECT_EQ(mask::mask_text_own_table(state, "<table><tr><th rowspan=\"2\">Login</th><th colspan=\"2\">Hasło</th></tr>"
                                             "<tr><th>prod</th><th>test</th></tr><tr><td>jan</td><td>Vm5-prod</td>"
                                             "<td>Vm5-test</td></tr></table>"),
            "<table><tr><th rowspan=\"2\">Login</th><th colspan=\"2\">Hasło</th></tr><tr><th>prod</th><th>test</th></tr>"
            "<tr><td>jan</td><td>[password]</td><td>[password]</td></tr></table>");
}

// Shapes the masking fuzz target found.
TEST(MaskTableFamilies, ShapesTheFuzzerFound) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      // Key and value rows whose first row has an empty cell: the key of
      // the next row is no value of its column.
      {"| |Hasło:|Zaq12wsx!| \n0 |Hasło:|Zaq12wsx!| ", "| |Hasło:|[password]| \n0 |Hasło:|[password]| "},
      // A table after a tag that is never closed.
      {"x <table\n\n| Login | Hasło |\n|---|---|\n| admin | Cde34rfv! |\n\n<table><tr><td>Password</td><td>Zaq12wsx!</td>"
       "</tr></table>",
       "x <table\n\n| Login | Hasło |\n|---|---|\n| admin | [password] |\n\n<table><tr><td>Password</td><td>[password]</td>"
       "</tr></table>"},
      {"<table \n\n| Login | Hasło |\n|---|---|\n| admin | Cde34rfv! |", "<table \n\n| Login | Hasło |\n|---|---|\n| admin | [password] |"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
  }
}

}  // namespace

namespace {

// Credentials written outside tables, in every form of the text that
// reaches the assistant, as the tables above.
TEST(MaskText, LooseCredentialsNeverShowInAnyForm) {
  const TableForms cases[] = {
      {"<p>hasło Zaq12wsx9</p>", "hasło Zaq12wsx9", "Zaq12wsx9", "[password]"},
      {"<p>Hasło to Zaq12wsx9</p>", "Hasło to Zaq12wsx9", "Zaq12wsx9", "[password]"},
      {"<p>the password is Tr0ub4dor3</p>", "the password is Tr0ub4dor3", "Tr0ub4dor3", "[password]"},
      {"<p>Hasło:<br>Zaq12wsx9</p>", "Hasło:  \nZaq12wsx9", "Zaq12wsx9", "[password]"},
      {"<p><strong>Hasło:</strong></p>\n<p>Zaq12wsx9</p>", "**Hasło:**\n\nZaq12wsx9", "Zaq12wsx9", "[password]"},
      {"<ul>\n<li>hasło:</li>\n<li>Zaq12wsx9</li>\n</ul>", "- hasło:\n- Zaq12wsx9", "Zaq12wsx9", "[password]"},
      {"<blockquote>\n<p>Password:<br>\nTr0ub4dor3</p>\n</blockquote>", "> Password:\n> Tr0ub4dor3", "Tr0ub4dor3",
       "[password]"},
      {"<p>login: jan / Zaq12wsx9</p>", "login: jan / Zaq12wsx9", "Zaq12wsx9", "[password]", "jan"},
      {"<p>Dane logowania: jan / Zaq12wsx9</p>", "Dane logowania: jan / Zaq12wsx9", "Zaq12wsx9", "[password]", "jan"},
      {"<p>hasło: <a href=\"https://vault.example.com/item/123\">Zaq12wsx9</a></p>",
       "hasło: [Zaq12wsx9](https://vault.example.com/item/123)", "Zaq12wsx9", "[password]"},
      {"<p>Token API = abc123xyz</p>", "Token API = abc123xyz", "abc123xyz", "[secret]"},
      {"<p>klucz API: abc123xyz</p>", "klucz API: abc123xyz", "abc123xyz", "[secret]"},
      {"<p>pw=abc123xyz</p>", "pw=abc123xyz", "abc123xyz", "[password]"},
  };
  expect_masked(cases);
}

// The links are cut out of the text after their key was read: the link's
// text goes, its address stays.
TEST(MaskText, TheTextOfALinkAfterAKey) {
  auto state = make_mask_state();
  const std::string html = sanitize::clean_ticket_html(
      "<p>Hasło: <a href=\"https://vault.example.com/item/123\">Zaq12wsx9</a>, login: "
      "<a href=\"https://x.pl/u\">jan</a></p>",
      "https://tracker.example.com");
  EXPECT_EQ(mask::mask_text_own_table(state, html),
            "<p>Hasło: <a href=\"https://vault.example.com/item/123\" rel=\"noopener noreferrer\">[password]</a>, login: "
            "<a href=\"https://x.pl/u\" rel=\"noopener noreferrer\">jan</a></p>");
}

TEST(MaskText, LooseNearMissesStayInEveryForm) {
  const TableForms cases[] = {
      {"<p>password reset done</p>", "password reset done"},
      {"<p>Reset hasła wysłany, hasło zmienione.</p>", "Reset hasła wysłany, hasło zmienione."},
      {"<p>secret santa</p>", "secret santa"},
      {"<p>login: jan</p>", "login: jan"},
  };
  for (const TableForms& c : cases) {
    for (const auto& [form, masked] : forms_of(c)) EXPECT_EQ(masked, form) << c.html;
  }
}

// A note's text is plain: a no-break space reads as a blank, as in ticket
// texts, and an entity is what the user typed.
TEST(MaskText, NoteTextsReadNoBreakSpacesAsBlanks) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"Hasło\u00A0: Zaq12wsx9", "Hasło : [password]"},
      {"tel. +48\u00A0600\u00A0700\u00A0800", "tel. [phone 1]"},
      {"hasło\u2003Zaq12wsx9", "hasło [password]"},
      {"a&nbsp;b", "a&nbsp;b"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_note_text(state, c.text), c.expected) << c.text;
  }
}

// Text pasted from mail clients, word processors, web pages and phones, in
// any field: what the reader sees as one number, key or name is masked
// whole, and the rest comes back as it was written.
TEST(MaskText, PastedFormsReadAsAPersonReadsThem) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"no-break space after a key", "hasło:\u00A0Qw7rTy9uP", "hasło:\u00A0[password]"},
      {"narrow no-break spaces in an IBAN", "IBAN PL61\u202F1090\u202F1014\u202F0000\u202F0712\u202F1981\u202F2874",
       "IBAN [iban 1]"},
      {"no-break spaces in a phone number", "tel. +48\u00A0600\u00A0700\u00A0800 (Asia)", "tel. [phone 1] (Asia)"},
      {"zero-width space in a PESEL", "PESEL 4405140\u200B1359", "PESEL [pesel 1]"},
      {"soft hyphen in a PESEL", "PESEL 44051\u00AD401359", "PESEL [pesel 1]"},
      {"word joiner in a PESEL", "PESEL 440514\u20600135\u20609", "PESEL [pesel 1]"},
      {"non-breaking hyphens in an IBAN", "PL61\u20111090\u20111014\u20110000\u20110712\u20111981\u20112874",
       "[iban 1]"},
      {"non-breaking hyphens in an IBAN in a link",
       "<a href=\"https://bank.example/konto PL61\u20111090\u20111014\u20110000\u20110712\u20111981\u20112874\">x</a>",
       "<a href=\"https://bank.example/konto [iban%201]\">x</a>"},
      {"en dashes in a phone number", "tel. 600\u2013700\u2013800", "tel. [phone 1]"},
      {"right-to-left mark before the colon", "hasło\u200F: Qw7rTy9uP", "hasło\u200F: [password]"},
      {"direction embedding around the value", "password: \u202AQw7rTy9uP\u202C", "password: \u202A[password]\u202C"},
      {"full-width colon", "hasło\uFF1A Qw7rTy9uP", "hasło\uFF1A [password]"},
      {"full-width digits", "PESEL \uFF14\uFF14\uFF10\uFF15\uFF11\uFF14\uFF10\uFF11\uFF13\uFF15\uFF19",
       "PESEL [pesel 1]"},
      {"decimal reference in a PESEL", "PESEL 4405140135&#57;", "PESEL [pesel 1]"},
      {"hexadecimal reference in a PESEL", "PESEL 44051&#x34;01359", "PESEL [pesel 1]"},
      {"named reference in a surname", "Pisał Zieli&nacute;ski.", "Pisał Person-0."},
      {"reference of a capital", "Dzięki, &#65;nna Nowak", "Dzięki, Person-2"},
      {"full-width login", "\uFF4A\uFF4B\uFF4F\uFF57\uFF41\uFF4C\uFF53\uFF4B\uFF49 zrobi", "Person-1 zrobi"},
      {"soft hyphen in a surname", "Pisał Kowal\u00ADski.", "Pisał Person-1."},
      {"bold inside a first name", "<p><b>Ja</b>n Kowalski</p>", "<p><b>Person-1</b></p>"},
      {"strong inside a surname", "<p>Anna <strong>No</strong>wak</p>", "<p>Person-2<strong></strong></p>"},
      {"span inside a password", "password: <b>Xy7q</b>Zt9w", "password: <b>[password]</b>"},
      {"font and emphasis inside a PESEL", "PESEL <font color=\"red\">4405</font><em>1401359</em>",
       "PESEL <font color=\"red\">[pesel 1]</font><em></em>"},
      {"Markdown bold inside a name", "**Ja**n Kowalski dzwonił", "**Person-1** dzwonił"},
      // The same forms in an address, and after one whose quote never
      // closes before a tag.
      {"full-width colon in an open link", "<a href=\"https://tracker.example.com/ hasło\uFF1A <b>Zaq1</b>2wsx? /x\">l</a>",
       "<a href=\"https://tracker.example.com/ hasło\uFF1A <b>[password]</b> /x\">l</a>"},
      {"bold inside a first name in an open link", "<a href=\"https://tracker.example.com/ <b>Ja</b>n Kowalski /x\">l</a>",
       "<a href=\"https://tracker.example.com/ <b>Person-1</b> /x\">l</a>"},
      {"reference in a first name in an open link", "<a href=\"https://tracker.example.com/ &#74;an Kowalski /x\">l</a>",
       "<a href=\"https://tracker.example.com/ Person-1 /x\">l</a>"},
      {"full-width login in an open link",
       "<a href=\"https://tracker.example.com/ \uFF4A\uFF4B\uFF4F\uFF57\uFF41\uFF4C\uFF53\uFF4B\uFF49 /x\">l</a>",
       "<a href=\"https://tracker.example.com/ Person-1 /x\">l</a>"},
      {"reference and full-width letters in an address", "https://git.example.com/&#74;an.Kowalski/\uFF4A\uFF4B\uFF4F\uFF57\uFF41\uFF4C\uFF53\uFF4B\uFF49",
       "https://git.example.com/Person-1/Person-1"},
      {"zero-width space and soft hyphen in a PESEL in a link",
       "<a href=\"https://tracker.example.com/ 4405140\u200B13\u00AD59 /x\">l</a>",
       "<a href=\"https://tracker.example.com/ [pesel%201] /x\">l</a>"},
      {"soft hyphen in a surname in a link", "<a href=\"https://tracker.example.com/Kowal\u00ADski\">l</a>",
       "<a href=\"https://tracker.example.com/Person-1\">l</a>"},
      {"zero-width space in a password in a link", "https://tracker.example.com/?hasło=Zaq1\u200B2wsx",
       "https://tracker.example.com/?hasło=[password]"},
      // Kept: ordinary words and numbers in the same forms.
      {"soft hyphen in a word", "sys\u00ADtem", "sys\u00ADtem"},
      {"no-break space after a preposition", "Jadę w\u00A0Warszawie i\u00A0z\u00A0Krakowa.",
       "Jadę w\u00A0Warszawie i\u00A0z\u00A0Krakowa."},
      {"bold inside a city", "<p><b>W</b>arszawa</p>", "<p><b>W</b>arszawa</p>"},
      {"references in words", "Caf&eacute; &amp; bar", "Caf&eacute; &amp; bar"},
      {"dash between numbers", "Zajmie 2\u20133 dni, strony 10\u201320.", "Zajmie 2\u20133 dni, strony 10\u201320."},
      {"full-width word", "\uFF34\uFF45\uFF53\uFF54 OK", "\uFF34\uFF45\uFF53\uFF54 OK"},
      {"apostrophes", "It\u2019s Kowalski\u2019s fix.", "It\u2019s Person-1\u2019s fix."},
      {"markup around words", "<i>Uwaga</i>: <span class=\"x\">zrobione</span>",
       "<i>Uwaga</i>: <span class=\"x\">zrobione</span>"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.name;
  }
}

// The modifier apostrophe is the apostrophe a phone's keyboard writes.
TEST(MaskText, AModifierApostropheIsAnApostrophe) {
  auto state = testing_support::mask_state(
      {.team = {{"Sean O'Brien", "sobrien", 7}}, .pseudonyms = {3, {{7, 1}}}, .level = files::Level::NoPeople});
  for (std::string_view text : {"Sean O\u02BCBrien", "O\u2019Brien", "O'Brien"})
    EXPECT_EQ(mask::mask_text_own_table(state, text).find("Brien"), std::string::npos) << text;
}

// A link or a path names the person whole, its apostrophe percent-encoded
// or not, in a link's address, as Markdown writes it and as plain text.
TEST(MaskText, ASurnameWithItsApostropheInALink) {
  auto state = testing_support::mask_state(
      {.team = {{"Sean O'Brien", "sobrien", 7}}, .pseudonyms = {3, {{7, 1}}}, .level = files::Level::NoPeople});
  for (std::string_view text : {"<a href=\"https://intranet/ludzie/Sean_O%27Brien\">profil</a>",
                                "[profil](https://intranet/ludzie/Sean_O%27Brien)",
                                "https://intranet/ludzie/Sean_O%27Brien i /cv/sean-o'brien.pdf",
                                "https://intranet/szukaj?q=Sean+O%27Brien"}) {
    const std::string masked = mask::mask_text_own_table(state, text);
    EXPECT_EQ(masked.find("Brien"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("Sean"), std::string::npos) << masked;
  }
}

// The forms of people's names that teams write, by family, each beside the
// near misses that must stay, through the mask state as a call builds it
// from the team, the cache and its logins.
struct NameWorld {
  testing_support::TempDir dir;
  files::TeamSettings team;
  cache::LoadedData loaded;
};

// Team: Jan Zieliński (1), Piotr Kowal (2) and the user Marek Nowak (0).
// Outside it, as the cache names them: Krzysztof Kwasik (3), Justyna Wilk
// (4), Grzegorz Mazur (5), Maciej Sowa (6), Piotr Wróbel (7), Emily Carter
// (8) and four Tomaszes (9 to 12); logins "kwasik" and "jwilk".
mask::MaskState polish_team(NameWorld& world) {
  world.dir.write("lang.json", R"({"lang":"pl"})");
  world.team.people = {{8, "Jan Zieliński", "jzielinski", {}}, {6, "Piotr Kowal", "pkowal", {}},
                       {7, "Marek Nowak", "mnowak", {}}};
  world.loaded.me = cache::Me{7, "mnowak", "Marek Nowak"};
  world.loaded.lookups.users = {{20, "Krzysztof Kwasik"}, {21, "Justyna Wilk"}, {22, "Grzegorz Mazur"}};
  world.loaded.lookups.shared_people = {{20, "kwasik"}, {21, "jwilk"}};
  world.loaded.issues.emplace(
      100, testing_support::Ticket(100)
               .author(23, "Maciej Sowa")
               .assigned(25, "Emily Carter")
               .journal(testing_support::Journal(1).by(24, "Piotr Wróbel"))
               .journal(testing_support::Journal(2).by(26, "Tomasz Lis"))
               .journal(testing_support::Journal(3).by(27, "Tomasz Bąk"))
               .journal(testing_support::Journal(4).by(28, "Tomasz Kot"))
               .journal(testing_support::Journal(5).by(29, "Tomasz Sowa")));
  auto state = mask::load_mask_state(files::Level::NoPeople, world.dir.path(), world.team, world.loaded);
  EXPECT_TRUE(state) << state.error();
  return std::move(*state);
}

struct NameCase {
  std::string_view text;
  std::string_view expected;
};

void expect_masked(mask::MaskState& state, std::span<const NameCase> cases) {
  for (const NameCase& c : cases) EXPECT_EQ(mask::mask_text_own_table(state, c.text), c.expected) << c.text;
}

TEST(MaskNameFamilies, PeopleOutsideTheTeamByFirstName) {
  NameWorld world;
  mask::MaskState state = polish_team(world);
  const NameCase cases[] = {
      {"Rozmawiałem z Krzysztofem", "Rozmawiałem z Person-3"},
      {"Krzysztof prosi o raport", "Person-3 prosi o raport"},
      {"Wysłałem Justynce i Justynie", "Wysłałem Person-4 i Person-4"},
      {"Grzesiek ma scenariusze, Grześ też", "Person-5 ma scenariusze, Person-5 też"},
      {"Ustaliłem z Person-0 i Maciejem", "Ustaliłem z Person-0 i Person-6"},
      {"Emily asked for the export", "Person-8 asked for the export"},
      {"Maciej Sowa i Tomasz Kot", "Person-6 i Person-11"},
      // A first name two people bear names both; one that many bear names
      // no one, unless the surname tells who it is.
      {"Piotr wie, Piotrowi przekaż", "Person-2/Person-7 wie, Person-2/Person-7 przekaż"},
      {"Piotr Wróbel i Piotr Kowal", "Person-7 i Person-2"},
      {"Tomek ma urlop, zapytaj Tomasza Lisa", "ktoś ma urlop, zapytaj Person-9"},
      {"Sowie", "Person-6/Person-12"},
      // Logins of people outside the team, with a separator or without.
      {"kwasik i jwilk dodali komentarz", "Person-3 i Person-4 dodali komentarz"},
      {"@kwasik", "@Person-3"},
      // Near misses.
      {"wilk, kot i lis; Lista marek", "wilk, kot i lis; Lista marek"},
      {"Maja i Emilia", "Maja i Emilia"},
  };
  expect_masked(state, cases);
}

TEST(MaskNameFamilies, LowerCaseAndJoinedForms) {
  NameWorld world;
  mask::MaskState state = polish_team(world);
  const NameCase cases[] = {
      {"jan.zielinski, jan_zielinski i janzielinski", "Person-1, Person-1 i Person-1"},
      {"zielinski.jan, j.zielinski, jzielinski_adm", "Person-1, Person-1, Person-1_adm"},
      {"https://firma-my.sharepoint.com/personal/jan_zielinski_firma_pl/Documents",
       "https://firma-my.sharepoint.com/personal/Person-1_firma_pl/Documents"},
      {"C:\\Users\\jan.zielinski\\Desktop", "C:\\Users\\Person-1\\Desktop"},
      {"git clone https://git.firma.pl/jzielinski/portal.git", "git clone https://git.firma.pl/Person-1/portal.git"},
      {"pisz na jan.zielinski@firma", "pisz na Person-1@firma"},
      {"umowa_zielinski.pdf, raport-kwasik-2025.xlsx", "umowa_Person-1.pdf, raport-Person-3-2025.xlsx"},
      {"zapytaj zielińskiego albo zielinskiego", "zapytaj Person-1 albo Person-1"},
      {"krzysztof.kwasik, k.kwasik, emily.carter", "Person-3, Person-3, Person-8"},
      {"piotr.kowal i pkowal", "Person-2 i Person-2"},
      // Someone outside the team: a half beside a hidden half goes with it.
      {"umowa-kwasik-krzysztof.pdf, kwasik_krzysztofa", "umowa-Person-3.pdf, Person-3"},
      {"kwasik-raport.pdf, kwasik-2025.pdf", "Person-3-raport.pdf, Person-3-2025.pdf"},
      // Near misses: lower-case surnames that are words stay, but for a
      // teammate's (Piotr Kowal's) and in a list beside it, and so do words
      // that merely hold a name.
      {"kowal, wilk, mazur, sowa, wróbel", "Person-2, Person-4, Person-5, Person-6/Person-12, Person-7"},
      {"wilk, mazur, sowa i wróbel", "wilk, mazur, sowa i wróbel"},
      {"wiosnę, w marcu, marzec, róża, kot, Los Angeles", "wiosnę, w marcu, marzec, róża, kot, Los Angeles"},
      {"plik config.kasia, nowakowski.pl", "plik config.kasia, nowakowski.pl"},
  };
  expect_masked(state, cases);
}

// Team: Michael Ashworth (1), Katherine Lloyd (2), William Turner (3), the
// user Mark Baker (0); Grace Porter (4) outside it; English.
TEST(MaskNameFamilies, EnglishTeams) {
  NameWorld world;
  world.team.people = {{11, "Michael Ashworth", "mashworth", {}}, {12, "Katherine Lloyd", "klloyd", {}},
                       {13, "William Turner", "wturner", {}}, {14, "Mark Baker", "mbaker", {}}};
  world.loaded.me = cache::Me{14, "mbaker", "Mark Baker"};
  world.loaded.issues.emplace(100, testing_support::Ticket(100).author(30, "Grace Porter"));
  auto state = mask::load_mask_state(files::Level::NoPeople, world.dir.path(), world.team, world.loaded);
  ASSERT_TRUE(state) << state.error();
  const NameCase cases[] = {
      {"Mike asked for the export, Mikey too", "Person-1 asked for the export, Person-1 too"},
      {"Ask Kate or Katie about it.", "Ask Person-2 or Person-2 about it."},
      {"Thanks, Will. Bill said so.", "Thanks, Person-3. Person-3 said so."},
      {"Best regards,\nMike", "Best regards,\nPerson-1"},
      {"Will\n", "Person-3\n"},
      {"Grace joined; ask Grace Porter", "Person-4 joined; ask Person-4"},
      {"Bill paid. Sam", "Person-3 paid. Sam"},
      {"cc ashworth and mashworth, lloyd's notes", "cc Person-1 and Person-1, Person-2's notes"},
      {"michael.ashworth@corp", "Person-1@corp"},
      // No word after it tells that a sentence's first word is no name.
      {"Will you check it? Pay the bill. Will the export run?",
       "Person-3 you check it? Pay the bill. Person-3 the export run?"},
      // Near misses.
      {"March, mark it, grace period, Tuner driver", "March, mark it, grace period, Tuner driver"},
      {"the baker and the turner", "the baker and the turner"},
  };
  expect_masked(*state, cases);
}

// The way back writes a first name alone only when nobody else bears it,
// and a proposal's text shown again is masked in every form above.
TEST(MaskNameFamilies, TheWayBack) {
  NameWorld world;
  mask::MaskState state = polish_team(world);
  struct Case {
    std::string_view sent;
    std::string_view written;
    std::string_view shown_again;
  };
  const Case cases[] = {
      {"Person-1 dostanie raport jutro.", "Jan dostanie raport jutro.", "Person-1 dostanie raport jutro."},
      {"Person-2 dostanie raport jutro.", "Piotr Kowal dostanie raport jutro.", "Person-2 dostanie raport jutro."},
      {"Przekażę to Person-3:dat.", "Przekażę to Krzysztofowi Kwasikowi.", "Przekażę to Person-3."},
      {"Krzysztof dostanie raport, kwasik też.", "Krzysztof dostanie raport, kwasik też.",
       "Person-3 dostanie raport, Person-3 też."},
  };
  for (const Case& c : cases) {
    auto written = mask::unmask_text(state, c.sent);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, c.written) << c.sent;
    EXPECT_EQ(mask::mask_text_own_table(state, *written), c.shown_again) << c.sent;
  }
}

}  // namespace

namespace {

// The HTML reads a block's, a cell's, an item's and a line break's tag as a
// line break, as its Markdown and its text do: a token that ends one is
// masked there as it is before a blank, and the tags stay; a package's
// version after "@" is no address, where a machine's is.
TEST(MaskText, TheHtmlReadsTheLinesItsOtherViewsShow) {
  struct Case {
    std::string_view html;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<pre><code>sk_test_4r8wq2nz7pk5xv3mt9yb6hc1ldj0gs</code></pre>",
       "<pre><code>[secret: stripe-access-token]</code></pre>"},
      {"<pre><code class=\"language-bash\">export T=glc_7m2pq9xw4kz8nv5rt3bh6yc1dj0gsl2fa</code></pre>",
       "<pre><code class=\"language-bash\">export T=[secret: grafana-cloud-api-token]</code></pre>"},
      {"<table><tr><td>Bot</td><td>telegram: 58302917:AAHk3n_9pQr2-wXz7vLm4tYb8cJd1fGs0eU</td></tr></table>",
       "<table><tr><td>Bot</td><td>telegram: [secret: telegram-bot-api-token]</td></tr></table>"},
      {"<ul><li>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</li></ul>",
       "<ul><li>[secret: notion-api-token]</li></ul>"},
      {"<p>password: correct horse battery staple</p><p>port: 5432</p>",
       "<p>password: [password]</p><p>port: 5432</p>"},
      {"<p>npm ERR! mongoose@3.8.21 install</p>", "<p>npm ERR! mongoose@3.8.21 install</p>"},
      {"<p>npm ERR! pisz na serwis@firma.pl</p>", "<p>npm ERR! pisz na [email]</p>"},
  };
  auto state = make_mask_state();
  for (const Case& c : cases) EXPECT_EQ(mask::mask_text_own_table(state, c.html), c.expected) << c.html;
}

}  // namespace

namespace inline_elements {

// Each element a browser renders inline, as the tags a ticket's HTML writes
// it with: its text joins the words on either side.
constexpr std::string_view kInline[] = {
    "a href=\"https://example.com/docs\"", "abbr title=\"Personal access token\"", "acronym", "b", "bdi", "bdo dir=\"ltr\"",
    "big", "cite", "code", "data value=\"17\"", "del", "dfn", "em", "font color=\"red\"", "i", "ins", "kbd", "mark",
    "nobr", "q", "rt", "s", "samp", "small", "span title=\"x\"", "strike", "strong", "sub", "sup",
    "time datetime=\"2026-03-02\"", "tt", "u", "var"};

struct Value {
  std::string_view before;  // the words before the value
  std::string_view value;
  std::size_t cut;          // where the element splits it
  std::string_view label;
};

const Value kValues[] = {
    {"hasło: ", "Xy7qZt9w2", 3, "[password]"},
    {"", "ghp_Zq8wN3kT7vR2mX5pL9bY4cH6jD1fS0gA2eUo", 16, "[secret:"},
    {"karta ", "5425 2334 3010 9903", 8, "[card 1]"},
    {"pisz na ", "jan.kowalski@example.com", 7, "[email]"},
};

}  // namespace inline_elements

// A value that an inline element holds, splits or holds a part of is masked
// whole, and the element's tags stay, in the order written: the browser
// shows one word there, and so does every view written from the HTML.
TEST(MaskText, AValueAnInlineElementSplitsIsMaskedWhole) {
  using namespace inline_elements;
  for (std::string_view tag : kInline) {
    const std::string name(tag.substr(0, tag.find(' ')));
    const std::string open = fmt::format("<{}>", tag);
    const std::string close = fmt::format("</{}>", name);
    for (const Value& v : kValues) {
      const std::string_view head = v.value.substr(0, v.cut);
      const std::string_view tail = v.value.substr(v.cut);
      const std::string_view middle = tail.substr(0, 3);
      const std::string forms[] = {
          // around, a part inside, the element opening within it
          fmt::format("<p>{}{}{}{}</p><p>dalej</p>", v.before, open, v.value, close),
          fmt::format("<p>{}{}{}{}{}{}</p><p>dalej</p>", v.before, head, open, middle, close, tail.substr(3)),
          fmt::format("<p>{}{}{}{}{}</p><p>dalej</p>", v.before, head, open, tail, close),
      };
      for (const std::string& form : forms) {
        auto state = make_mask_state();
        const std::string masked = mask::mask_text_own_table(state, form);
        EXPECT_NE(masked.find(v.label), std::string::npos) << form << "\n" << masked;
        for (std::string_view part : {head.substr(head.size() - 3), middle, tail.substr(3)})
          EXPECT_EQ(masked.find(part), std::string::npos) << part << " in " << form << "\n" << masked;
        const std::size_t opened = masked.find(open);
        EXPECT_NE(opened, std::string::npos) << form << "\n" << masked;
        EXPECT_NE(masked.find(close, opened), std::string::npos) << form << "\n" << masked;
        EXPECT_TRUE(masked.starts_with("<p>" + std::string(v.before)) && masked.ends_with("</p><p>dalej</p>"))
            << masked;
      }
    }
  }
}

// An attribute is no value of the key before its tag: the value is the
// element's text. What an attribute holds is masked on its own; ordinary
// words in inline elements come back as written.
TEST(MaskText, InlineElementsAttributesApartWordsKept) {
  struct Case {
    std::string_view name;
    std::string_view html;
    std::string_view expected;
  };
  const Case cases[] = {
      {"a title after the key", "<p>hasło: <span title=\"x\">Xy7qZt9w2</span></p>",
       "<p>hasło: <span title=\"x\">[password]</span></p>"},
      {"a class and a style", "<p>Password: <code class=\"language-text\" style=\"color:red\">Qw7rTy9uP</code></p>",
       "<p>Password: <code class=\"language-text\" style=\"color:red\">[password]</code></p>"},
      {"a link after the key", "<p>token: <a href=\"https://example.com/t\">ghp_Zq8wN3kT7vR2mX5pL9bY4cH6jD1fS0gA2eUo</a></p>",
       "<p>token: <a href=\"https://example.com/t\">[secret]</a></p>"},
      {"a name in a title", "<p><span title=\"Jan Kowalski\">JK</span> zrobi</p>",
       "<p><span title=\"Person-1\">JK</span> zrobi</p>"},
      {"titles of several tags, one over two lines",
       "<p><abbr title=\"Anna Nowak\">AN</abbr>, <span\ntitle=\"Jan Kowalski\">JK</span>, <i title=\"tel. 600 700 800\">x</i></p>",
       "<p><abbr title=\"Person-2\">AN</abbr>, <span\ntitle=\"Person-1\">JK</span>, <i title=\"tel. [phone 1]\">x</i></p>"},
      {"a secret in a link", "<p><a href=\"https://x.pl/raw/ghp_Zq8wN3kT7vR2mX5pL9bY4cH6jD1fS0gA2eUo\">log</a></p>",
       "<p><a href=\"https://x.pl/raw/[secret:%20GitHub%20token]\">log</a></p>"},
      {"a name in a title inside a masked value", "<p>hasło: Xy7<abbr title=\"Anna Nowak\">qZt</abbr>9w2</p>",
       "<p>hasło: [password]<abbr title=\"Person-2\"></abbr></p>"},
      {"words", "<p>Proszę <mark>pilnie</mark> sprawdzić <abbr title=\"Service Level Agreement\">SLA</abbr>, "
                "H<sub>2</sub>O, <q>działa</q> od <time datetime=\"2026-03-02\">2 marca</time>, cena <del>20</del> "
                "<ins>17</ins> <data value=\"17\">zł</data>, <a href=\"https://example.com/docs\">docs</a>.</p>",
       "<p>Proszę <mark>pilnie</mark> sprawdzić <abbr title=\"Service Level Agreement\">SLA</abbr>, "
       "H<sub>2</sub>O, <q>działa</q> od <time datetime=\"2026-03-02\">2 marca</time>, cena <del>20</del> "
       "<ins>17</ins> <data value=\"17\">zł</data>, <a href=\"https://example.com/docs\">docs</a>.</p>"},
      {"a power", "<p>limit 2<sup>10</sup> MB</p>", "<p>limit 2<sup>10</sup> MB</p>"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mask::mask_text_own_table(state, c.html), c.expected) << c.name;
  }
}
