#include "team/mcp/search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace {

TEST(Search, FoldingKnowsNineLowerCaseLetters) {
  EXPECT_EQ(mcp::fold_polish("óąćęłńśźż ÓĄŁ é"), "oacelnszz ÓĄŁ é");
  EXPECT_EQ(mcp::lower_and_fold("ZGŁOSZENIE Łódź"), "zgloszenie lodz");
}

TEST(Search, TermsOfAText) {
  struct Case {
    std::string_view text;
    std::set<std::string> terms;
  };
  const Case cases[] = {
      // Under four letters and stop words give nothing; four letters stay whole.
      {"API nie działa", {"dzial", "dziala"}},
      {"Team oraz zespół", {}},
      {"Błąd logowania", {"blad", "logowan", "logowania"}},
      // Digits do not count as letters but stay in the piece.
      {"v2.10 ab12cd", {"ab12cd"}},
      {"Faktury/VAT-2026", {"faktur", "faktury"}},
  };
  for (const auto& c : cases) EXPECT_EQ(mcp::search_terms(c.text), c.terms) << c.text;
}

TEST(Search, QueryWords) {
  const auto words = mcp::collect_query_words("  Zgłoszenia\u00a0v2 \t api\u3000");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].folded, "zgloszenia");
  EXPECT_EQ(words[0].terms, (std::set<std::string>{"zgloszen", "zgloszenia"}));
  EXPECT_EQ(words[1].folded, "v2");
  EXPECT_TRUE(words[1].terms.empty());
  EXPECT_EQ(words[2].folded, "api");
  EXPECT_TRUE(words[2].terms.empty());
  EXPECT_TRUE(mcp::collect_query_words(" \t\u2003").empty());
}

TEST(Search, SubjectMatching) {
  struct Case {
    std::string_view query, subject;
    bool match;
  };
  const Case cases[] = {
      {"Zgłoszenie", "ZGLOSZENIE od klienta", true},
      {"zgloszenia", "Nowe zgłoszenie od klienta", true},
      {"faktur", "Błąd w fakturze", true},
      {"fakturach", "Faktura korygująca", true},
      {"raportów miesięcznych", "Miesięczny raport sprzedaży", true},
      {"raportów tygodniowych", "Miesięczny raport sprzedaży", false},
      {"raportów sprzedaży", "Sprzedaż: raport", true},
      {"port", "raport dzienny", true},
      {"api", "Rapid API", true},
      {"api", "Aplikacja", false},
      {"v2", "Wersja v2 klienta", true},
      {"v2.1", "Wersja v2 klienta", false},
      {"team", "Zespół Web", false},
      {"klient faktura", "Faktura dla klienta", true},
      {"klient faktura", "Faktura dla firmy", false},
      {"logowania serwerze", "Serwer nie pozwala na logowanie", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mcp::match_subject_words(c.subject, mcp::collect_query_words(c.query)), c.match)
        << c.query << " / " << c.subject;
}

}  // namespace
