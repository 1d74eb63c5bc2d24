// The whole masking of a text: whatever surrounds them, the names, logins,
// e-mail addresses, secrets and bank accounts planted in a text never reach
// the masked text. Account numbers with a wrong checksum are planted too, for
// the paths they take; they may stay.
//
// The input is cut at every zero byte into pieces. The two bytes after each
// zero pick a planted value; the text is the first piece, then for each further
// piece the planted value between blanks and the rest of the piece. At most
// 32 values are planted; the input after the 32nd zero byte is left out. Names are
// planted in every form the name index holds for them (declined, folded, in
// capitals but a first name's form that is a word, diminutives derived or
// listed, English nicknames), and a surname glued to digits
// ("Kowalski2025.pdf"), so a form the finder misses shows up at once.
//
// A piece that holds a planted value itself is left alone: there the value
// may rightly stay, glued to letters around it ("xKowalski").
//
// Values are planted as text pasted from elsewhere writes them too: a
// no-break space after the key, a tag or an invisible character inside the
// value, a reference or full-width letters for a name. Personal and account
// numbers are planted as offices name files and write them: glued to
// letters and "_" ("skan_44051401359_dowod.pdf", "PESEL44051401359"), and
// an account followed by a hyphen and what follows it ("...2874-2024").
// Telephone numbers are planted after a cue word, in the groupings people
// write them in; one may stay where more digits or a currency follow it,
// which make it a piece of a longer run or an amount.
//
// A planted name may stay where the piece after it names someone else who
// shares it: a capitalised word, after an initial or not, that stands in a
// case of a planted first name ("Janowi Nowakowi", "Kasi Nowak"), or a first
// name in a case of a planted surname ("Kowalski Zdzisław"). The cases are
// those the name grammar gives the planted form and the word ("Kasi Jirę":
// no shared case, so Kasia must go); whether the sentence around is Polish
// is not asked, so the nominative is let through in any language; the word
// is read as the masking reads it, without inline tags or Markdown bold
// inside it, with
// or without an apostrophe's ending ("Janek Nowaki'm"). A Polish
// case form of an English name ("Johna", "Smitha") is planted inside a
// Polish sentence, where alone it is one. An
// English month's name ("Jan") may stay beside a day number: "Jan 8", "8 Jan".
//
// Accounts named after their tools and someone outside the team whose
// login is an inflected word ("builds") are known as well: their logins are
// planted where a login stands ("@jenkins", "Author: gitlab", "ssh
// grafana@mon01") and must go, an account's display name as written too;
// the tools' names and the word in running text ("Jenkins job failed", "w
// GitLabie", "Nightly builds") are planted for the paths they take, and may
// stay.
//
// A teammate's first name and surname are planted side by side as files and
// chat write them: in lower case, in either order, joined by "-", "_", "."
// or a blank, declined or as a diminutive, in a file's name or alone
// ("umowa-kowalski-jana.pdf", "kasia_wisniewska"); each half must go, but
// where a secret's masking took the other half ("token: [secret] jana"). A
// teammate's surname that is a word ("kowalski") is planted in lower case
// after a verb ("daj znać kowalskiemu"), where nothing makes it the
// adjective.
//
// Passwords are planted in tables too: in the cell after their key word (as
// HTML and as Markdown rows), and under a credential's column header of text
// tables set apart by blank lines (Markdown, rows in paragraphs or parted by
// "<br>", in list items), which a code fence anywhere in the text may turn
// into code; there it may stay.
#include <algorithm>
#include <cctype>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "privacy/mask_state.h"
#include "privacy/mask_text.h"
#include "privacy/people/common_words.h"
#include "privacy/people/name_forms.h"
#include "privacy/people/nicknames.h"
#include "privacy/secrets.h"
#include "privacy/text_view.h"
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

// People outside the team the tracker names, with their logins.
struct Outsider {
  std::string_view name;
  std::string_view login;
  std::uint64_t id;
};
constexpr Outsider kOutsiders[] = {
    {"Jenkins CI", "jenkins", 40},
    {"GitLab Runner", "gitlab", 41},
    {"Grafana Alerts", "grafana", 42},
    {"Ysolde Brankwith", "builds", 43},
};

// A login where a login stands, with the login that must go; and the same
// words where none does, which may stay.
constexpr std::pair<std::string_view, std::string_view> kLoginPlaces[] = {
    {"@jenkins", "jenkins"},
    {"Author: gitlab", "gitlab"},
    {"ssh grafana@mon01", "grafana"},
    {"Thanks @builds!", "builds"},
    {"GitLab Runner", "GitLab Runner"},
};
constexpr std::string_view kToolWords[] = {"Jenkins job failed", "Pipeline w GitLabie", "grafana alerts",
                                           "Nightly builds are broken", "JENKINS_HOME"};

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

// Numbers with a checksum where letters, "_" or a hyphen touch them; the
// number is what must go.
constexpr std::pair<std::string_view, std::string_view> kJoinedNumbers[] = {
    {"skan_44051401359_dowod.pdf", "44051401359"},
    {"PESEL44051401359", "44051401359"},
    {"dowód44051401359ą", "44051401359"},
    {"wyciag_PL61109010140000071219812874_2024.pdf", "61109010140000071219812874"},
    {"konto61109010140000071219812874x", "61109010140000071219812874"},
    {"PL61109010140000071219812874-1", "61109010140000071219812874"},
    {"PL61109010140000071219812874-P", "61109010140000071219812874"},
    {"PL61 1090 1014 0000 0712 1981 2874-2024", "61 1090 1014 0000 0712 1981 2874"},
    {"61 1090 1014 0000 0712 1981 2874-2024", "61 1090 1014 0000 0712 1981 2874"},
    {"2024-61-1090-1014-0000-0712-1981-2874-1", "61-1090-1014-0000-0712-1981-2874"},
    {"faktura_NIP_5260001298.pdf", "5260001298"},
    {"karta_4111111111111111_skan.png", "4111111111111111"},
};

// Telephone numbers after a cue word, and the personal numbers of
// English-speaking teams after their names; the number is what must go.
constexpr std::pair<std::string_view, std::string_view> kTelephones[] = {
    {"tel. 601 20 30 40", "601 20 30 40"},
    {"tel. +48 602 20 30 40", "602 20 30 40"},
    {"Kontakt: (0-22) 123 45 67", "123 45 67"},
    {"zadzwoń na 600100200", "600100200"},
    {"tel.: 48 602 100 200", "602 100 200"},
    {"Call me on 415-555-0132", "555-0132"},
    {"tel. 07700 900123", "900123"},
    {"tel. 0049 30 1234567", "1234567"},
    {"SSN: 078-05-1120", "078-05-1120"},
    {"NI number QQ 12 34 56 C", "QQ 12 34 56 C"},
};

mask::MaskState make_state() {
  mask::MaskState state;
  state.polish = true;
  state.signed_in_user = 5;
  for (const Member& m : kTeam) state.people.push_back({std::string(m.name), std::string(m.login), m.id});
  std::vector<mask::PersonName> users;
  std::map<std::uint64_t, std::string> logins;
  for (const Outsider& o : kOutsiders) {
    users.push_back({o.id, std::string(o.name)});
    state.names[o.id] = o.name;
    logins[o.id] = o.login;
  }
  state.tables =
      std::make_shared<const mask::NameTables>(mask::build_name_tables(state.people, state.names, users, logins));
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
  bool word = false;   // the needle counts only as a word of its own
  // The cases in which the text is a man's or a woman's first name, or a surname.
  mask::CaseSet man = 0;
  mask::CaseSet woman = 0;
  mask::CaseSet surname = 0;
  // A telephone number, which more digits or a currency after it make a
  // piece of something else.
  bool telephone = false;
  // A name form of the index, declined or not ("Łukasze"): counts only as a
  // word of its own, as a longer form shown rightly may hold it ("Łukaszek").
  bool form = false;
};

// The cases of the team's name forms, by the name grammar, folded and in
// lower case: a man's or a woman's first name (a diminutive or nickname
// too), or a surname.
struct FormCases {
  mask::CaseSet man = 0;
  mask::CaseSet woman = 0;
  mask::CaseSet surname = 0;
};
std::map<std::string, FormCases> team_form_cases() {
  std::map<std::string, FormCases> out;
  auto key = [](std::string_view form) { return unicode::to_lower(mask::fold_name_chars(form)); };
  for (const Member& m : kTeam) {
    const std::vector<std::string> words = mask::name_words(m.name);
    const bool woman = mask::is_woman_name(m.name);
    std::vector<std::string_view> first{words.front()};
    for (const mask::FirstNameRow& row : mask::first_name_table())
      if (row.full == words.front()) first.push_back(row.diminutive);
    for (const mask::NameRow& row : mask::polish_diminutives(words.front())) first.push_back(row.diminutive);
    // An English nickname is a first name too: "Johnny Doso" may name
    // another Johnny, as "John Doso" another John.
    for (const mask::NameRow& row : mask::english_nicknames(words.front())) first.push_back(row.diminutive);
    for (mask::NameCase c : mask::kNameCases) {
      for (std::string_view name : first)
        (woman ? out[key(mask::decline_first_name(name, c))].woman : out[key(mask::decline_first_name(name, c))].man) |=
            mask::case_bit(c);
      for (std::size_t i = 1; i < words.size(); ++i)
        out[key(mask::decline_name_part(words[i], woman, false, c))].surname |= mask::case_bit(c);
    }
  }
  return out;
}

void add_cases(Plant& plant) {
  static const std::map<std::string, FormCases> kCases = team_form_cases();
  const auto it = kCases.find(unicode::to_lower(mask::fold_name_chars(plant.text)));
  if (it == kCases.end()) return;
  plant.man = it->second.man;
  plant.woman = it->second.woman;
  plant.surname = it->second.surname;
}

// The piece after a planted name names someone else who shares it (see the head).
bool names_someone_else(const Plant& plant, std::string_view piece) {
  // Only the word after is read: the rest of the text, read for each of
  // many planted values, would cost the check more than the masking.
  // The word as the masking reads it: inline tags and Markdown bold inside
  // it are no part of it ("Jl</span>sk" reads "Jlsk", "N*oraz" reads "Noraz").
  const std::string head = unicode::nfc(piece.substr(0, 256));
  const mask::TextView view(head);
  std::u32string chars = unicode::to_chars(view.text());
  if (chars.size() >= 3 && unicode::upper_char(chars[0]) == chars[0] && chars[1] == U'.' && chars[2] == U' ')
    chars.erase(0, 3);
  std::u32string read;
  for (std::size_t k = 0; k < chars.size();) {
    if (unicode::is_alphabetic(chars[k]) || chars[k] == U'\'' || chars[k] == U'\u2019') {
      read += chars[k++];
      continue;
    }
    std::size_t stars = k;
    while (stars < chars.size() && stars - k < 3 && chars[stars] == U'*') ++stars;
    if (stars == k || read.empty() || stars == chars.size() || !unicode::is_alphabetic(chars[stars])) break;
    k = stars;
  }
  if (read.empty() || unicode::lower_char(read[0]) == read[0]) return false;
  // With an apostrophe's ending and without it: "Nowaki'm" may be read as
  // "Nowaki" with an ending the grammar does not know.
  const auto shares_case = [&](const std::string& word) {
    return (plant.man & mask::surname_cases(word, false)) != 0 || (plant.woman & mask::surname_cases(word, true)) != 0 ||
           (plant.surname & mask::first_name_cases(word)) != 0;
  };
  const std::size_t apostrophe = read.find_first_of(U"'\u2019");
  return shares_case(unicode::to_utf8(read)) ||
         (apostrophe != std::u32string::npos && apostrophe > 0 && shares_case(unicode::to_utf8(read.substr(0, apostrophe))));
}

constexpr std::string_view kMonths[] = {"Jan",   "Feb",  "Mar",  "Apr",    "May",       "Jun",     "Jul",      "Aug",
                                        "Sep",   "Sept", "Oct",  "Nov",    "Dec",       "January", "February", "March",
                                        "April", "June", "July", "August", "September", "October", "November", "December"};

// A day number of one or two digits, 1 to 31, at the start of the text (or
// at its end), with no letter or digit beyond it but a "st", "nd", "rd" or
// "th" after it.
bool day_at(std::string_view text, bool at_end) {
  std::size_t digits = 0;
  unsigned day = 0;
  auto digit = [&](std::size_t k) { return text[at_end ? text.size() - 1 - k : k]; };
  while (digits < text.size() && digits < 3 && digit(digits) >= '0' && digit(digits) <= '9') ++digits;
  if (digits == 0 || digits > 2) return false;
  for (std::size_t k = 0; k < digits; ++k) day = day * 10 + static_cast<unsigned>(digit(at_end ? digits - 1 - k : k) - '0');
  if (day == 0 || day > 31 || digits == text.size()) return day >= 1 && day <= 31;
  const auto beyond = static_cast<unsigned char>(digit(digits));
  // Beyond ASCII the oracle does not tell a letter from a mark: it may stay.
  return beyond >= 0x80 || !std::isalnum(beyond) || (!at_end && std::string_view("snrt").find(beyond) != std::string_view::npos);
}

// The planted value at [start, end) of the text may stay there.
bool may_stay(const Plant& plant, std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view after = text.substr(end);
  const std::string_view before = text.substr(0, start);
  if (plant.telephone && after.size() >= 2) {
    // What follows as the masking reads it: tags, blanks and the characters
    // the text view reads as nothing passed over; a reference may be a
    // currency's sign.
    std::string_view next = after.substr(1);
    for (bool skipped = true; skipped && !next.empty();) {
      skipped = false;
      const std::size_t shut = next.find('>');
      if (next.front() == '<' && shut != std::string_view::npos && shut < 40) next.remove_prefix(shut + 1), skipped = true;
      for (std::string_view blank : {" ", "\u00A0"})
        if (next.starts_with(blank)) next.remove_prefix(blank.size()), skipped = true;
      const auto lead = static_cast<unsigned char>(next.empty() ? 0 : next.front());
      const std::size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (lead >= 0x80 && next.size() >= width) {
        const std::u32string c = unicode::to_chars(next.substr(0, width));
        if (c.size() == 1 && mask::is_absent(c[0])) next.remove_prefix(width), skipped = true;
      }
    }
    if (next.empty()) return false;
    if (next.front() == '&') return true;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digit(next[0]) || (next.size() >= 2 && next[0] == '(' && digit(next[1]))) return true;
    std::string lower(next.substr(0, 8));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view currency : {"zł", "zl", "pln", "eur", "usd", "gbp", "chf", "$", "€", "£", "Zł", "ZŁ"})
      if (lower.starts_with(currency) || next.starts_with(currency)) return true;
  }
  if (after.starts_with(' ') && names_someone_else(plant, after.substr(1))) return true;
  if (std::ranges::find(kMonths, plant.text) == std::end(kMonths)) return false;
  return (after.starts_with(' ') && day_at(after.substr(1), false)) ||
         (before.ends_with(' ') && day_at(before.substr(0, before.size() - 1), true));
}

// A Polish case form of an English name of the team ("Johna", "SMITHA"):
// a form only in a Polish sentence, so planted inside one.
bool english_name_declined(std::string_view form) {
  auto key = [](std::string_view text) { return unicode::to_lower(mask::fold_name_chars(text)); };
  const std::string target = key(form);
  for (const Member& m : kTeam) {
    const std::vector<std::string> words = mask::name_words(m.name);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string lower = unicode::to_lower(words[i]);
      const bool english = i == 0 ? !mask::english_nicknames(words[i]).empty()
                                  : mask::is_word_form_in(lower, mask::WordLanguage::English);
      if (!english || key(words[i]) == target) continue;
      for (const std::string& declined : mask::decline_name_forms(words[i]))
        if (key(declined) == target) return true;
    }
  }
  return false;
}

std::vector<Plant> make_plants(const mask::MaskState& state) {
  std::vector<std::string> forms;
  auto add = [&](const std::string& form, bool capitals = true) {
    for (const std::string& f : {form, mask::fold_name_chars(form), capitals ? unicode::to_upper(form) : form})
      if (indexed(*state.tables, f) && std::ranges::find(forms, f) == forms.end()) forms.push_back(f);
  };
  for (const Member& m : kTeam) {
    for (mask::NameCase c : mask::kNameCases) add(mask::decline_full_name(m.name, c));
    const std::vector<std::string> words = mask::name_words(m.name);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // A first name's form that is a word is that word in capitals ("JAN", "POLA").
      for (const std::string& form : mask::decline_name_forms(words[i]))
        add(form, i != 0 || !mask::is_word_form(unicode::to_lower(form)));
      if (i == 0) {
        const auto first_name = [&](const std::string& form) { add(form, !mask::is_word_form(unicode::to_lower(form))); };
        for (mask::NameCase c : mask::kNameCases) first_name(mask::decline_first_name(words[i], c));
        for (const mask::FirstNameRow& row : mask::first_name_table()) {
          if (row.full != words[i]) continue;
          for (const std::string& form : mask::decline_name_forms(row.diminutive)) first_name(form);
          for (mask::NameCase c : mask::kNameCases) first_name(mask::decline_first_name(row.diminutive, c));
        }
        // The diminutives the rules derive, and the English nicknames.
        for (const mask::NameRow& row : mask::polish_diminutives(words[i]))
          for (mask::NameCase c : mask::kNameCases) first_name(mask::decline_first_name(row.diminutive, c));
        // A nickname that is also a word is that word in capitals ("JACK", "DEB").
        for (const mask::NameRow& row : mask::english_nicknames(words[i])) {
          const std::string nickname(row.diminutive);
          add(nickname, !mask::is_word_form(unicode::to_lower(nickname)));
        }
      }
    }
  }
  std::vector<Plant> plants;
  for (const std::string& form : forms) {
    plants.push_back({form, form});
    plants.back().form = true;
    if (form.find(' ') == std::string::npos) add_cases(plants.back());
    if (english_name_declined(form)) plants.back().text = "Napisz do " + form + " i zapytaj go";
  }
  // A surname glued to digits, as file names and copied chat write it.
  plants.push_back({"Kowalski2025.pdf", "Kowalski"});
  plants.push_back({"Jan Kowalski10:32", "Kowalski"});
  for (const Member& m : kTeam) {
    plants.push_back({std::string(m.login), std::string(m.login)});
    plants.push_back({"@" + std::string(m.login), std::string(m.login)});
    plants.push_back({std::string(m.email), std::string(m.email)});
  }
  for (const auto& [text, login] : kLoginPlaces) plants.push_back({std::string(text), std::string(login)});
  for (std::string_view words : kToolWords) plants.push_back({std::string(words), {}});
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
  // A teammate's halves side by side, and a lower-case surname that is a word.
  std::size_t combination = 0;
  for (const Member& m : kTeam) {
    const std::vector<std::string> words = mask::name_words(m.name);
    const bool woman = mask::is_woman_name(m.name);
    if (words.size() != 2 || !mask::is_known_first_name(words[0])) continue;
    auto lower = [](std::string_view form) { return unicode::to_lower(form); };
    std::vector<std::string> given{lower(words[0]), lower(mask::decline_first_name(words[0], mask::NameCase::Genitive))};
    for (const mask::FirstNameRow& row : mask::first_name_table())
      if (row.full == words[0]) {
        given.push_back(lower(row.diminutive));
        break;
      }
    const std::vector<std::string> surnames{
        lower(words[1]), lower(mask::decline_name_part(words[1], woman, false, mask::NameCase::Genitive))};
    constexpr std::string_view kJoiners[] = {"-", "_", ".", " "};
    for (const std::string& first : given) {
      for (const std::string& surname : surnames) {
        for (const bool reversed : {false, true}) {
          const std::string_view joiner = kJoiners[combination % std::size(kJoiners)];
          const std::string& one = reversed ? surname : first;
          const std::string& two = reversed ? first : surname;
          std::string text = one + std::string(joiner) + two;
          if (combination % 3 == 0) text = "umowa-" + text + ".pdf";
          // Each half in turn; a half that a table's plant holds as its
          // login ("| jan |") could not be told from it.
          auto in_tables = [](const std::string& half) {
            return std::ranges::any_of(kTextTables, [&](const auto& t) { return t.first.find(" " + half + " ") != std::string_view::npos; });
          };
          const bool first_half = (combination / std::size(kJoiners)) % 2 == 0;
          const std::string& needle = (first_half && !in_tables(one)) || in_tables(two) ? one : two;
          plants.push_back({text, needle, false, true});
          ++combination;
        }
      }
    }
    for (const mask::NameCase c : {mask::NameCase::Nominative, mask::NameCase::Genitive, mask::NameCase::Dative}) {
      const std::string form = lower(mask::decline_name_part(words[1], woman, false, c));
      // In English a lower-case word is the word ("smith").
      if (indexed(*state.tables, form) && !mask::is_word_form_in(form, mask::WordLanguage::English))
        plants.push_back({"daj znać " + form, form, false, true});
    }
  }
  // Tables as editors and the Markdown writer leave them: a row to a
  // paragraph, rows parted by "<br>", in a list item, a header that is a
  // link or holds a character reference, and the short header word "Pass".
  for (const auto& [table, value] : kTextTables)
    plants.push_back({"\n\n" + std::string(table) + "\n\n", std::string(value), true});
  // Numbers in file names and glued to words, accounts followed by a hyphen.
  for (const auto& [written, number] : kJoinedNumbers) plants.push_back({std::string(written), std::string(number)});
  // Telephone numbers as people write them, and the personal numbers of
  // English-speaking teams.
  for (const auto& [written, number] : kTelephones) {
    plants.push_back({std::string(written), std::string(number)});
    plants.back().telephone = true;
  }
  return plants;
}

// The word [at, end) of the masked text has a secret's label beside it,
// past one blank or joining mark: the secret's masking took the other half
// of a pair ("token: kowalskiego jana" gives "token: [secret] jana"), and
// the half alone names no one.
bool beside_label(std::u32string_view chars, std::size_t at, std::size_t end) {
  auto mark = [](char32_t c) { return c == U' ' || c == U'-' || c == U'_' || c == U'.'; };
  return (at >= 2 && mark(chars[at - 1]) && chars[at - 2] == U']') ||
         (end + 1 < chars.size() && mark(chars[end]) && chars[end + 1] == U'[');
}

// How often the masked text holds the needle; a name form only as a word of
// its own, as another form shown rightly may hold it ("Jana Nowaka" holds "Jan").
std::size_t shown(std::u32string_view chars, const Plant& plant) {
  const bool name = (plant.man | plant.woman | plant.surname) != 0 || plant.word || plant.form;
  const std::u32string needle = unicode::to_chars(plant.needle);
  std::size_t count = 0;
  for (std::size_t at = chars.find(needle); at != std::u32string_view::npos; at = chars.find(needle, at + 1)) {
    const std::size_t end = at + needle.size();
    if (!name || ((at == 0 || !unicode::is_alphabetic(chars[at - 1])) &&
                  (end == chars.size() || !unicode::is_alphabetic(chars[end])) &&
                  !(plant.word && beside_label(chars, at, end))))
      ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static mask::MaskState kState = make_state();
  static const store::Pseudonyms kNumbers = kState.pseudonyms;
  static const std::vector<Plant> kPlants = make_plants(kState);
  // Every planted value masked once before the first input: the engine
  // builds what each pattern needs at its first use, which a process that
  // runs input after input from one warmed start would pay again inside
  // whichever input first reaches it.
  static const bool kWarm = [] {
    for (const Plant& plant : kPlants) (void)mask::mask_text_own_table(kState, plant.text);
    // Every pattern compiled on its first use too: vendors' rules behind
    // their keywords, each country's numbering plan, ...
    secrets::compile_every_pattern();
    return true;
  }();
  (void)kWarm;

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
  std::vector<std::size_t> starts;  // where each planted value begins in the text
  // The checks below compare each planted value with every other: past a
  // few dozen the check would cost more than the masking it checks, so the
  // input after the last value planted is left out.
  constexpr std::size_t kMostPlanted = 32;
  if (pieces.size() > kMostPlanted + 1) pieces.resize(kMostPlanted + 1);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    std::size_t pick = 0;
    for (int k = 0; k < 2 && !piece.empty(); ++k) {
      pick = pick * 256 + static_cast<unsigned char>(piece.front());
      piece.remove_prefix(1);
    }
    pick %= kPlants.size();
    starts.push_back(text.size() + 1);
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
  const std::u32string masked_chars = unicode::to_chars(masked);
  const bool fenced = text.find("```") != std::string::npos || text.find("~~~") != std::string::npos;
  for (std::size_t k = 0; k < planted.size(); ++k) {
    const Plant& plant = kPlants[planted[k]];
    if (plant.needle.empty() || (plant.table && fenced)) continue;
    // Shown no more often than the places it was planted that let it stay,
    // and the words planted in running text that hold it ("grafana alerts").
    std::size_t staying = 0;
    for (std::size_t j = 0; j < planted.size(); ++j) {
      if (planted[j] == planted[k] && may_stay(plant, text, starts[j], starts[j] + plant.text.size())) ++staying;
      if (const Plant& other = kPlants[planted[j]]; other.needle.empty()) staying += shown(unicode::to_chars(other.text), plant);
    }
    FUZZ_CHECK(shown(masked_chars, plant) <= staying);
  }
  return 0;
}
