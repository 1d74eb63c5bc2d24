// Over-masked words of real text: reads files of sentences, one a line, and
// finds the people in each line as a ticket's subject (plain) and as its
// description (an HTML paragraph), with a cast whose names are words and
// the service accounts of a tracker. Nobody of the cast is in the text, so
// every person found there is a word taken for one. Prints the words read,
// the words covered by people, both per 10,000, those in lower case, and the
// texts found most often.
//
//   corpus_words FILE...
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "privacy/people/mentions.h"
#include "privacy/people/name_index.h"
#include "text/unicode.h"

namespace {

mask::NameTables cast_tables() {
  const std::vector<mask::MaskPerson> team{
      {"Richard Pemberton", "rpemberton", 1}, {"Will Banks", "wbanks", 2}, {"Max Pietrzak", "mpietrzak", 3},
      {"Pola Kamińska", "pkaminska", 4}};
  const std::vector<mask::PersonName> users{
      {10, "May Fields"},  {11, "Nina Mills"},    {12, "Lina Rivers"},  {13, "Donald Wells"},
      {14, "Thomas Nowak"}, {15, "Jan Zieliński"}, {16, "Samuel Lis"},  {17, "Sam Banks"},
      {20, "System Importu"}, {21, "Test User"},  {22, "Support Team"}, {23, "Build Server"},
      {24, "Jenkins CI"},  {25, "GitLab Bot"},    {26, "Anonymous"},    {27, "Admin Admin"}};
  std::map<std::uint64_t, std::string> names;
  for (const mask::MaskPerson& p : team) names[p.id] = p.name;
  for (const mask::PersonName& u : users) names[u.id] = u.name;
  return mask::build_name_tables(team, names, users, {});
}

std::size_t words_in(std::u32string_view text) {
  std::size_t words = 0;
  bool inside = false;
  for (const char32_t c : text) {
    const bool letter = mask::is_name_alnum(c);
    if (letter && !inside) ++words;
    inside = letter;
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  const mask::NameTables tables = cast_tables();
  std::size_t words = 0;
  std::size_t masked = 0;
  std::size_t lower = 0;
  std::map<std::string, std::size_t> found;
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a]);
    for (std::string line; std::getline(in, line);) {
      for (const std::string& text : {line, "<p>" + line + "</p>"}) {
        const std::u32string chars = unicode::to_chars(text);
        words += words_in(unicode::to_chars(line));
        for (const mask::FoundMention& mention : mask::find_mentions(tables, chars)) {
          if (!std::holds_alternative<mask::PeopleMention>(mention.match)) continue;
          const std::u32string_view span =
              std::u32string_view(chars).substr(mention.position, mask::match_length(mention.match));
          const std::size_t covered = words_in(span);
          masked += covered;
          if (!span.empty() && unicode::lower_char(span.front()) == span.front() && mask::is_name_letter(span.front()))
            lower += covered;
          ++found[unicode::to_utf8(span)];
        }
      }
    }
  }
  std::vector<std::pair<std::size_t, std::string>> top;
  for (const auto& [text, count] : found) top.emplace_back(count, text);
  std::ranges::sort(top, std::ranges::greater{});
  const double scale = words == 0 ? 0 : 10000.0 / static_cast<double>(words);
  fmt::print("words {}  masked {} ({:.2f} in 10,000)  in lower case {} ({:.2f} in 10,000)\n", words, masked,
             masked * scale, lower, lower * scale);
  for (std::size_t i = 0; i < top.size() && i < 30; ++i) fmt::print("  {:6}  {}\n", top[i].first, top[i].second);
  return 0;
}
