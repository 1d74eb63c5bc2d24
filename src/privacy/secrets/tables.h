// The table and column rules: what the tables of a text hold by their
// layout alone, with no key word before the value in reading order. A
// header cell names a credential when its words, read as people write
// headers, hold one of the header phrases and none of the words about a
// credential. The cells under such a header, and the cells after a row's
// first cell that names one, become the header's label. The tables are
// read by html/text_tables.h: HTML tables and the tables typed as text. The
// one part of the secrets module that callers include beside
// privacy/secrets.h, for the texts whose tables they mask before their
// cells are joined. Pure and thread-safe.
//
//   mask_tables("| Login | Hasło |\n|---|---|\n| jan | Zaq12wsx |")
//   // "| Login | Hasło |\n|---|---|\n| jan | [password] |"
//   mask_tables("| Hasło | Zaq12wsx | Qwerty12 |")
//   // a first row whose first cell names a credential reads as a key and
//   // its values: "| Hasło | [password] | [password] |"
//   mask_tables("| Login | Password policy |\n|---|---|\n| jan | 12 znaków |")
//   // unchanged: the header is about a password, not one
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "html/text_tables.h"
#include "privacy/secrets.h"
#include "text/regex.h"

namespace secrets {

// The credential a table header names, read as people write headers: the
// key words of the key-value rule and the words teams use for the same
// thing ("Hasła", "Nowe hasło", "DB password", "Hasło (prod)", "Hasło do
// VPN", "PIN", "Passphrase", "API token", "Klucz API", "Sekret", "Private
// key", "Credentials", "Dane logowania", "x-api-key", "Pass", "Bearer"),
// after tags, character references, a Markdown link's markup, no-break
// spaces, emphasis, a colon and a footnote mark are taken off. A header
// about a credential names none: "Password policy", "Token expiry", "Token
// type", "Hasło zmienione", "Token (ID)", "Pass/Fail", "Pass rate",
// "Bearer token type". The label is "[password]" for a password or PIN,
// "[secret]" for the rest.
[[nodiscard]] std::optional<std::string_view> header_label(std::string_view cell);
[[nodiscard]] bool names_credential(std::string_view cell);

// What the tables of a text hold by their layout alone, with no key word
// before the value in reading order:
// - under a header cell that names a credential, each cell of its column
//   below, to the next header row (a header row: one of "<th>" or Textile
//   "_." cells, and the first row of every table, or the row under a title
//   row; an upper header cell gives its word to the columns it spans);
// - after a row's first cell that names one, every cell of the row;
// - after a cell that names one and ends with a colon, in a row that is no
//   marked header, the next cell (the key itself is no value);
// - in a row of "<th>" cells right under a header row, the cells under a
//   header of one column: a browser shows them as values;
// - in a table nested in a cell masked by these rules, every cell that
//   names no credential, with that cell's label.
// A first row whose first cell names a credential and which is not marked
// as a header ("<th>", "_.") reads as a key and its values: a table
// converted to Markdown marks every first row. Masked cells become the
// label; what the key-value rule leaves after a key word stays: empty
// cells, links, numbers of at most eight digits under a "[secret]" word;
// a cell holding a link and more keeps only its links after the label.
// `kept` are the header cells right after a credential's header in a row
// read as a header, which the key-value rule would take for its value.
struct TableSecrets {
  std::vector<Replacement> masked;  // ascending, disjoint
  std::vector<rx::Span> kept;       // ascending
};
[[nodiscard]] TableSecrets table_secrets(std::span<const sanitize::Table> tables);

// `text` with the table secrets of its HTML and text tables replaced (none
// when it has none), and the kept header cells where they stand in it.
struct MaskedTables {
  std::optional<std::string> text;
  std::vector<rx::Span> kept;
};
[[nodiscard]] MaskedTables mask_tables(std::string_view text);
// Compiles the header look-up pattern now, not at its first use.
void compile_table_patterns();

}  // namespace secrets
