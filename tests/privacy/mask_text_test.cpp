#include "privacy/mask_text.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cache/ticket_view.h"
#include "html/attachments.h"
#include "html/sanitize.h"
#include "privacy/excerpt.h"
#include "privacy/labels.h"
#include "privacy/secrets.h"
#include "support/mask_world.h"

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
// converted from its HTML and as Velloran's editor writes it, and the
// excerpt of the plain text, which runs the cells together.
struct TableForms {
  std::string_view html;
  std::string_view source;
  std::string_view value;  // must not show in any form; empty: every form stays as it is
  std::string_view label;
  std::string_view kept = {};  // must still show in every form
};

std::vector<std::pair<std::string, std::string>> forms_of(const TableForms& c) {
  const std::string html = sanitize::clean_ticket_html(c.html, "https://tracker.example.com");
  const std::string markdown = mcp::comment_markdown(c.html);
  auto state = make_mask_state();
  return {
      {html, mask::mask_text_own_table(state, html)},
      {markdown, mask::mask_text_own_table(state, markdown)},
      {std::string(c.source), mask::mask_text_own_table(state, c.source)},
      {attachments::decode_text_entities(sanitize::html_to_text(c.html)), mcp::mask_excerpt(state, c.html)},
  };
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
  for (const TableForms& c : cases) {
    for (const auto& [form, masked] : forms_of(c)) {
      EXPECT_EQ(masked.find(c.value), std::string::npos) << c.html << "\n" << form << "\n" << masked;
      EXPECT_NE(masked.find(c.label), std::string::npos) << c.html << "\n" << masked;
      if (!c.kept.empty()) {
        EXPECT_NE(masked.find(c.kept), std::string::npos) << c.html << "\n" << masked;
      }
    }
  }
}

TEST(MaskTables, HeadersOfOtherColumnsAndNearMissesStayAsTheyAre) {
  const TableForms cases[] = {
      {"<table><tr><th>Login</th><th>Środowisko</th><th>Wersja</th></tr>"
       "<tr><td>admin</td><td>prod</td><td>2.4.1</td></tr></table>",
       "| Login | Środowisko | Wersja |\n|---|---|---|\n| admin | prod | 2.4.1 |"},
      {"<table><tr><th>Login</th><th>Environment</th><th>Version</th></tr>"
       "<tr><td>admin</td><td>prod</td><td>2.4.1</td></tr></table>",
       "Login | Environment | Version\n--- | --- | ---\nadmin | prod | 2.4.1"},
      // More than the key word in the header.
      {"<table><tr><th>Hasło do bazy</th></tr><tr><td>zmienione</td></tr></table>",
       "| Hasło do bazy |\n|---|\n| zmienione |"},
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
  for (const TableForms& c : cases) {
    for (const auto& [form, masked] : forms_of(c)) EXPECT_EQ(masked, form) << c.html;
  }
  // A header cell beside a data cell heads a row, not a column (its
  // Markdown has no such difference: a first row is a header row).
  auto state = make_mask_state();
  const std::string row_heads = "<table><tr><th>Token</th><td>x</td></tr><tr><td>abc</td><td>y</td></tr></table>";
  EXPECT_EQ(mask::mask_text_own_table(state, row_heads), row_heads);
}

// The plain text runs cells together; the value goes, and a text with no
// secret in its cells reads as before.
TEST(MaskTables, TheExcerptMasksCellsBeforeTheyAreJoined) {
  struct Case {
    std::string_view html;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<table><tr><td>Password</td><td>s3cret</td></tr></table>", "Password[password]"},
      {"<table><tr><th>Login</th><th>Hasło</th></tr><tr><td>admin</td><td>s3cret</td></tr></table>",
       "LoginHasłoadmin[password]"},
      // Personal numbers are numbered in the order of the text, as before.
      {"<p>tel. 600700800 </p><table><tr><td>Hasło</td><td>s3cret</td></tr></table><p>tel. 500600700, tel. 600700800</p>",
       "tel. [phone 1] Hasło[password]tel. [phone 2], tel. [phone 1]"},
      {"<table><tr><td>Login</td><td>admin</td></tr></table>", "Loginadmin"},
  };
  for (const Case& c : cases) {
    auto state = make_mask_state();
    EXPECT_EQ(mcp::mask_excerpt(state, c.html), c.expected) << c.html;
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
  for (const TableForms& c : cases) {
    for (const auto& [form, masked] : forms_of(c)) {
      EXPECT_EQ(masked.find(c.value), std::string::npos) << c.html << "\n" << form << "\n" << masked;
      EXPECT_NE(masked.find(c.label), std::string::npos) << c.html << "\n" << masked;
      if (!c.kept.empty()) {
        EXPECT_NE(masked.find(c.kept), std::string::npos) << c.html << "\n" << masked;
      }
    }
  }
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

}  // namespace
