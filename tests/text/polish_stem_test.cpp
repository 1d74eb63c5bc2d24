#include "text/polish_stem.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Each row: the forms of one ticket word that must meet at one stem.
TEST(PolishStem, InflectedFormsMeet) {
  struct Case {
    std::string_view stem;
    std::vector<std::string_view> forms;
  };
  const Case cases[] = {
      {"zgłoszen", {"zgłoszenie", "zgłoszenia", "zgłoszeniu", "zgłoszeniem", "zgłoszeniom", "zgłoszeniami",
                    "zgłoszeniach"}},
      {"faktur", {"faktura", "faktury", "fakturze", "fakturę", "fakturą", "faktur", "fakturom", "fakturami",
                  "fakturach"}},
      {"raport", {"raport", "raportu", "raporty", "raportem", "raportowi", "raportów", "raportach", "raportami"}},
      {"serwer", {"serwer", "serwera", "serwerze", "serwery", "serwerów", "serwerem"}},
      {"aplikacj", {"aplikacja", "aplikacji", "aplikację", "aplikacją", "aplikacje", "aplikacjach"}},
      {"logowan", {"logowanie", "logowania", "logowaniu", "logowaniem"}},
      {"histor", {"historia", "historii", "historię", "historią"}},
      {"testow", {"testowy", "testowa", "testowe", "testowego", "testowej", "testowym", "testowych", "testowymi"}},
      {"dział", {"działa", "działać", "działają"}},
  };
  for (const auto& c : cases)
    for (std::string_view form : c.forms) EXPECT_EQ(lang::polish_stem(form), c.stem) << form;
}

TEST(PolishStem, ShortStemsAndForeignWordsStay) {
  struct Case {
    std::string_view word, stem;
  };
  const Case cases[] = {
      {"nowa", "now"},      // a stem keeps three characters
      {"oko", "oko"},       // nothing left to strip
      {"backend", "backend"}, // no Polish ending
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lang::polish_stem(c.word), c.stem) << c.word;
}

}  // namespace
