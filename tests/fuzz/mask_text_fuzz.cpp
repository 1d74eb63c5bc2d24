// The whole masking of a text: whatever surrounds them, the names, logins,
// e-mail addresses, secrets and bank accounts planted in a text never reach
// the masked text. Account numbers with a wrong checksum are planted too, for
// the paths they take; they may stay.
//
// The input is cut at every zero byte into pieces. The two bytes after each
// zero pick a planted value; the text is the first piece, then for each further
// piece the planted value between blanks and the rest of the piece. Names are
// planted in every form the name index holds for them (declined, folded, in
// capitals, diminutives), so a form the finder misses shows up at once.
//
// A piece that holds a planted value itself is left alone: there the value
// may rightly stay, glued to letters around it ("xKowalski").
//
// Values are planted as text pasted from elsewhere writes them too: a
// no-break space after the key, a tag or an invisible character inside the
// value, a reference or full-width letters for a name.
//
// Passwords are planted in tables too: in the cell after their key word (as
// HTML and as Markdown rows), and under a credential's column header of text
// tables set apart by blank lines (Markdown, rows in paragraphs or parted by
// "<br>", in list items), which a code fence anywhere in the text may turn
// into code; there it may stay.
#include <algorithm>
#include <utility>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "privacy/mask_state.h"
#include "privacy/mask_text.h"
#include "privacy/people/name_forms.h"
#include "privacy/secrets.h"
#include "text/unicode.h"

namespace {

struct Member {
  std::string_view name;
  std::string_view login;
  std::string_view email;
  std::uint64_t id;
};

// Polish and English names; Łukasz is the signed-in user.
constexpr Member kTeam[] = {
    {"Jan Kowalski", "jkowalski", "jan.kowalski@example.com", 7},
    {"Katarzyna Wiśniewska", "kwisniewska", "k.wisniewska@firma.pl", 3},
    {"Łukasz Żółkiewski", "lzolkiewski", "lukasz@zolkiewski.eu", 5},
    {"John Smith", "jsmith", "john.smith@example.org", 11},
};

constexpr std::string_view kSecrets[] = {
    "ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8",  // a GitHub token
    "AKIAIOSFODNN7EXAMPLE",                      // an AWS key
    "44051401359",                               // a PESEL
};

// Planted as "hasło: <value>", so only the value must go.
constexpr std::string_view kPassword = "Zaq12wsx!";
// Planted under a column header; its own value, since a code fence may keep it.
constexpr std::string_view kColumnPassword = "Cde34rfv!";

// Text tables set apart by blank lines, each with its own value under a
// credential's column.
constexpr std::pair<std::string_view, std::string_view> kTextTables[] = {
    {"<p>| Login | Hasło |</p>\n<p>|---|---|</p>\n<p>| jan | Vq1-para |</p>", "Vq1-para"},
    {"<p>Dostępy:<br>| Login | Has&#322;o |<br>|---|---|<br>| jan | Vq2-br |</p>", "Vq2-br"},
    {"- | Login | Hasło |\n  | --- | --- |\n  | jan | Vq3-list |", "Vq3-list"},
    {"1. - | Login | Token |\n     | --- | --- |\n     | jan | Vq4-nested |", "Vq4-nested"},
    {"| Login | [Hasło](https://wiki.example.com/x) |\n|---|---|\n| jan | Vq5-link |", "Vq5-link"},
    {"| Login | Pass |\n|---|---|\n| jan | Vq6-pass |", "Vq6-pass"},
};

// IBANs with and without blanks. A short word after one whose groups are all
// full ("... 2874 PLN") is taken by the number's optional last group, and the
// number is cut back before it; after one that ends short ("... 00 PLN") it
// is not.
struct Account {
  std::string_view text;
  std::string_view number;  // the account in it; empty when its checksum is wrong
};
constexpr Account kAccounts[] = {
    {"PL61 1090 1014 0000 0712 1981 2874", "PL61 1090 1014 0000 0712 1981 2874"},
    {"PL61109010140000071219812874", "PL61109010140000071219812874"},
    {"PL61 1090 1014 0000 0712 1981 2874 PLN", "PL61 1090 1014 0000 0712 1981 2874"},
    {"PL61109010140000071219812874 PLN", "PL61109010140000071219812874"},
    {"BE68 5390 0754 7034 EUR", "BE68 5390 0754 7034"},
    {"BE68539007547034 EUR", "BE68539007547034"},
    {"DE89 3704 0044 0532 0130 00 PLN", "DE89 3704 0044 0532 0130 00"},
    {"GB82WEST12345698765432", "GB82WEST12345698765432"},
    {"PL62 1090 1014 0000 0712 1981 2874 PLN", ""},
    {"PL62109010140000071219812874", ""},
    {"BE69 5390 0754 7034 EUR", ""},
};

mask::MaskState make_state() {
  mask::MaskState state;
  state.polish = true;
  state.signed_in_user = 5;
  for (const Member& m : kTeam) state.people.push_back({std::string(m.name), std::string(m.login), m.id});
  state.tables = std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, {}, {}));
  state.pseudonyms = {12, {{7, 1}, {3, 2}, {11, 3}}};
  state.placeholders = std::make_shared<secrets::PlaceholderTable>();
  return state;
}

bool indexed(const mask::NameTables& tables, const std::string& form) {
  const std::u32string chars = unicode::to_chars(form);
  if (chars.size() < 2) return false;
  const auto it = tables.name_forms.find(mask::pair_key(unicode::lower_char(chars[0]), unicode::lower_char(chars[1])));
  return it != tables.name_forms.end() &&
         std::ranges::any_of(it->second, [&](const mask::NameRecord& r) { return !r.caseless && r.chars == chars; });
}

struct Plant {
  std::string text;    // what goes into the text
  std::string needle;  // what must not come out; empty when it may
  bool table = false;  // a Markdown table, whose needle a code fence may keep
};

std::vector<Plant> make_plants(const mask::MaskState& state) {
  std::vector<std::string> forms;
  auto add = [&](const std::string& form) {
    for (const std::string& f : {form, mask::fold_name_chars(form), unicode::to_upper(form)})
      if (indexed(*state.tables, f) && std::ranges::find(forms, f) == forms.end()) forms.push_back(f);
  };
  for (const Member& m : kTeam) {
    for (mask::NameCase c : mask::kNameCases) add(mask::decline_full_name(m.name, c));
    const std::vector<std::string> words = mask::name_words(m.name);
    for (std::size_t i = 0; i < words.size(); ++i) {
      for (const std::string& form : mask::decline_name_forms(words[i])) add(form);
      if (i == 0) {
        for (mask::NameCase c : mask::kNameCases) add(mask::decline_first_name(words[i], c));
        for (const mask::FirstNameRow& row : mask::first_name_table()) {
          if (row.full != words[i]) continue;
          for (const std::string& form : mask::decline_name_forms(row.diminutive)) add(form);
          for (mask::NameCase c : mask::kNameCases) add(mask::decline_first_name(row.diminutive, c));
        }
      }
    }
  }
  std::vector<Plant> plants;
  for (const std::string& form : forms) plants.push_back({form, form});
  for (const Member& m : kTeam) {
    plants.push_back({std::string(m.login), std::string(m.login)});
    plants.push_back({"@" + std::string(m.login), std::string(m.login)});
    plants.push_back({std::string(m.email), std::string(m.email)});
  }
  for (std::string_view secret : kSecrets) plants.push_back({std::string(secret), std::string(secret)});
  plants.push_back({"hasło: " + std::string(kPassword), std::string(kPassword)});
  plants.push_back({"<table><tr><td>Password</td><td>" + std::string(kPassword) + "</td></tr></table>",
                    std::string(kPassword)});
  plants.push_back({"|Hasło:|" + std::string(kPassword) + "|", std::string(kPassword)});
  plants.push_back({"\n\n| Login | Hasło |\n|---|---|\n| admin | " + std::string(kColumnPassword) + " |\n\n",
                    std::string(kColumnPassword), true});
  for (const Account& a : kAccounts) plants.push_back({std::string(a.text), std::string(a.number)});
  // Text pasted from mail clients and web pages: read as a person reads it.
  plants.push_back({"hasło:\u00A0" + std::string(kPassword), std::string(kPassword)});
  plants.push_back({"hasło\uFF1A <b>Zaq1</b>2wsx?", "2wsx?"});
  plants.push_back({"4405140\u200B13\u00AD59", "4405140\u200B13\u00AD59"});
  plants.push_back({"PL61\u20111090\u20111014\u20110000\u20110712\u20111981\u20112874",
                    "PL61\u20111090\u20111014\u20110000\u20110712\u20111981\u20112874"});
  plants.push_back({"<b>Ja</b>n Kowalski", "Ja</b>n"});
  plants.push_back({"&#74;an Kowalski", "&#74;an"});
  plants.push_back({"\uFF4A\uFF4B\uFF4F\uFF57\uFF41\uFF4C\uFF53\uFF4B\uFF49", "\uFF4A\uFF4B\uFF4F"});
  // Tables as editors and the Markdown writer leave them: a row to a
  // paragraph, rows parted by "<br>", in a list item, a header that is a
  // link or holds a character reference, and the short header word "Pass".
  for (const auto& [table, value] : kTextTables)
    plants.push_back({"\n\n" + std::string(table) + "\n\n", std::string(value), true});
  return plants;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static mask::MaskState kState = make_state();
  static const store::Pseudonyms kNumbers = kState.pseudonyms;
  static const std::vector<Plant> kPlants = make_plants(kState);

  std::vector<std::string_view> pieces;
  const std::string_view input = fuzz::bytes(data, size);
  for (std::size_t from = 0;;) {
    const std::size_t zero = input.find('\0', from);
    pieces.push_back(input.substr(from, zero == std::string_view::npos ? std::string_view::npos : zero - from));
    if (zero == std::string_view::npos) break;
    from = zero + 1;
  }

  std::string text(pieces.front());
  std::vector<std::size_t> planted;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    std::size_t pick = 0;
    for (int k = 0; k < 2 && !piece.empty(); ++k) {
      pick = pick * 256 + static_cast<unsigned char>(piece.front());
      piece.remove_prefix(1);
    }
    pick %= kPlants.size();
    text += ' ' + kPlants[pick].text + ' ';
    text += piece;
    planted.push_back(pick);
  }
  for (std::string_view piece : pieces) {
    const std::string composed = unicode::nfc(piece);
    for (const Plant& plant : kPlants)
      if (!plant.needle.empty() && composed.find(plant.needle) != std::string::npos) return 0;
  }

  // User ids in the text may hand out numbers; each input starts afresh.
  kState.pseudonyms = kNumbers;
  kState.new_pseudonyms.clear();
  kState.placeholders = std::make_shared<secrets::PlaceholderTable>();
  const std::string masked = mask::mask_text_own_table(kState, text);
  const bool fenced = text.find("```") != std::string::npos || text.find("~~~") != std::string::npos;
  for (std::size_t pick : planted) {
    const Plant& plant = kPlants[pick];
    if (!plant.needle.empty() && !(plant.table && fenced)) FUZZ_CHECK(masked.find(plant.needle) == std::string::npos);
  }
  return 0;
}
