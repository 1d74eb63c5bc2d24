/*
 * Checks the text builders behind report lines and teammate messages: waiting reasons, waits-on
 * lines, due phrases, day labels, month abbreviations and the Polish working-day messages. Most
 * tests are tables run in both English and Polish with a fixed today, a Wednesday, so weekday and
 * date forms can be traced case by case. The last test passes braces, a long subject and the
 * largest ticket number to show each piece is written as given.
 */
#include "analytics/stuck_texts.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace stuck {
namespace {

using reaction::ReactionKind;

// Used only with valid dates, so the parsed optional is dereferenced directly.
calendar::Date on(const char* text) { return *calendar::parse_ymd(text); }

// Every reaction kind once, so a kind missing from the switch of waiting_reason shows up as a
// failure.
TEST(StuckTexts, WaitingReasonOfEveryKindInBothLanguages) {
  struct Case {
    ReactionKind kind;
    const char* en;
    const char* pl;
  };
  const Case cases[] = {
      {ReactionKind::Assigned, "Assigned by Anna Nowak", "Przypisanie: Anna Nowak"},
      {ReactionKind::Mentioned, "Mentioned by Anna Nowak", "Wzmianka: Anna Nowak"},
      {ReactionKind::Commented, "Comment from Anna Nowak", "Komentarz: Anna Nowak"},
      {ReactionKind::Resolved, "Resolved by Anna Nowak, waiting for confirmation",
       "Rozwiązanie: Anna Nowak, czeka na potwierdzenie"},
      {ReactionKind::NeedsReaction, "Needs a reaction", "Czeka na reakcję"},
      // English keeps the reaction's own reason; Polish names the status passed in.
      {ReactionKind::EnteredStatus, "Entered Review", "Nowy status: Testy"},
  };
  for (const Case& c : cases) {
    // The reason and the status passed in differ, so each language shows which of the two it
    // takes.
    const reaction::Reaction r{.kind = c.kind, .who = 7, .who_name = "Anna Nowak", .at = "", .reason = "Entered Review"};
    EXPECT_EQ(waiting_reason(r, "Testy", Language::En), c.en);
    EXPECT_EQ(waiting_reason(r, "Testy", Language::Pl), c.pl);
  }
}

// further counts the blockers after the first; the status only shows when further is 0, as the
// first case shows with a status present.
TEST(StuckTexts, WaitsOnLine) {
  struct Case {
    std::uint64_t further;
    std::optional<std::string_view> status;
    const char* en;
    const char* pl;
  };
  // Polish plurals: 1, 2, 3 and 22 take "inne", while 5, 12 and 25 take "innych".
  const Case cases[] = {
      {1, "In progress", "Waits on #12 and 1 other", "Czeka na #12 i 1 inne"},
      {2, std::nullopt, "Waits on #12 and 2 others", "Czeka na #12 i 2 inne"},
      {3, std::nullopt, "Waits on #12 and 3 others", "Czeka na #12 i 3 inne"},
      {5, std::nullopt, "Waits on #12 and 5 others", "Czeka na #12 i 5 innych"},
      {12, std::nullopt, "Waits on #12 and 12 others", "Czeka na #12 i 12 innych"},
      {22, std::nullopt, "Waits on #12 and 22 others", "Czeka na #12 i 22 inne"},
      {25, std::nullopt, "Waits on #12 and 25 others", "Czeka na #12 i 25 innych"},
      {0, "In progress", "Waits on #12 (In progress)", "Czeka na #12 (In progress)"},
      {0, std::nullopt, "Waits on #12", "Czeka na #12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(waits_on_line(12, c.further, c.status, Language::En), c.en);
    EXPECT_EQ(waits_on_line(12, c.further, c.status, Language::Pl), c.pl);
  }
}

// Fixed lines of quiet and unowned rows in both languages.
TEST(StuckTexts, RowLines) {
  EXPECT_EQ(no_update_line(Language::En), "No update");
  EXPECT_EQ(no_update_line(Language::Pl), "Bez zmian");
  EXPECT_EQ(unowned_line("Portal", "Jan Kos", Language::En), "Portal, created by Jan Kos");
  EXPECT_EQ(unowned_line("Portal", "Jan Kos", Language::Pl), "Portal, autor: Jan Kos");
}

// Today is Wednesday 2025-03-05, the since date Monday 2025-03-03.
TEST(StuckTexts, DuePhrases) {
  struct Case {
    const char* due;
    Language language;
    DuePhrases expected;
  };
  const Case cases[] = {
      {"2025-03-06", Language::En,
       {"due tomorrow", "due tomorrow, no change since Monday", "due tomorrow, still no change since Monday"}},
      {"2025-03-06", Language::Pl,
       {"termin jutro", "termin jutro, bez zmian od poniedziałku", "termin mija jutro, bez zmian od poniedziałku"}},
      {"2025-03-07", Language::En,
       {"due Friday", "due Friday, no change since Monday", "due Friday, still no change since Monday"}},
      {"2025-03-07", Language::Pl,
       {"termin w piątek", "termin w piątek, bez zmian od poniedziałku",
        "termin mija w piątek, bez zmian od poniedziałku"}},
      {"2025-03-17", Language::En,
       {"due 17 Mar", "due 17 Mar, no change since Monday", "due 17 Mar, still no change since Monday"}},
      {"2025-03-05", Language::Pl,
       {"termin dziś", "termin dziś, bez zmian od poniedziałku", "termin mija dziś, bez zmian od poniedziałku"}},
      {"2025-03-04", Language::Pl, {"po terminie od wtorku", "po terminie od wtorku", "nadal po terminie od wtorku"}},
      {"2025-03-04", Language::En, {"overdue since Tuesday", "overdue since Tuesday", "still overdue since Tuesday"}},
      {"2025-02-20", Language::En,
       {"overdue since 20 Feb", "overdue since 20 Feb", "still overdue since 20 Feb"}},
      {"2025-02-20", Language::Pl, {"po terminie od 20 lut", "po terminie od 20 lut", "nadal po terminie od 20 lut"}},
  };
  for (const Case& c : cases) {
    // Arguments are due date, since date and today.
    EXPECT_EQ(due_phrase(on(c.due), on("2025-03-03"), on("2025-03-05"), c.language), c.expected) << c.due;
  }
}

// Today is Wednesday 2025-03-05.
TEST(StuckTexts, DayLabels) {
  struct Case {
    const char* day;
    const char* ahead_en;
    const char* ahead_pl;
    const char* behind_en;
    const char* behind_pl;
  };
  const Case cases[] = {
      {"2025-03-05", "today", "dziś", "today", "dziś"},
      {"2025-03-06", "tomorrow", "jutro", "today", "dziś"},
      {"2025-03-07", "Friday", "w piątek", "today", "dziś"},
      {"2025-03-08", "Saturday", "w sobotę", "today", "dziś"},
      {"2025-03-09", "Sunday", "w niedzielę", "today", "dziś"},
      {"2025-03-10", "Monday", "w poniedziałek", "today", "dziś"},
      {"2025-03-11", "Tuesday", "we wtorek", "today", "dziś"},
      {"2025-03-12", "12 Mar", "12 mar", "today", "dziś"},
      {"2025-03-04", "4 Mar", "4 mar", "Tuesday", "wtorku"},
      {"2025-03-01", "1 Mar", "1 mar", "Saturday", "soboty"},
      {"2025-02-27", "27 Feb", "27 lut", "Thursday", "czwartku"},
      {"2025-02-26", "26 Feb", "26 lut", "26 Feb", "26 lut"},
  };
  for (const Case& c : cases) {
    const calendar::Date today = on("2025-03-05");
    EXPECT_EQ(day_ahead_label(on(c.day), today, Language::En), c.ahead_en) << c.day;
    EXPECT_EQ(day_ahead_label(on(c.day), today, Language::Pl), c.ahead_pl) << c.day;
    EXPECT_EQ(day_behind_label(on(c.day), today, Language::En), c.behind_en) << c.day;
    EXPECT_EQ(day_behind_label(on(c.day), today, Language::Pl), c.behind_pl) << c.day;
  }
  // The Polish weekdays behind, in the genitive, Monday 03-03 to Sunday 02-23.
  EXPECT_EQ(day_behind_label(on("2025-03-03"), on("2025-03-05"), Language::Pl), "poniedziałku");
  EXPECT_EQ(day_behind_label(on("2025-03-02"), on("2025-03-05"), Language::Pl), "niedzieli");
  // Today moved a day on, so Wednesday is the day behind.
  EXPECT_EQ(day_behind_label(on("2025-03-05"), on("2025-03-06"), Language::Pl), "środy");
}

// Month numbers 1 to 12 map to both languages' abbreviations; the text comes back unchanged when
// month or day cannot be read.
TEST(StuckTexts, MonthAbbrev) {
  struct Case {
    const char* text;
    const char* en;
    const char* pl;
  };
  const Case cases[] = {
      {"2025-01-07", "7 Jan", "7 sty"},   {"2025-02-28", "28 Feb", "28 lut"}, {"2025-04-01", "1 Apr", "1 kwi"},
      {"2025-05-02", "2 May", "2 maj"},   {"2025-06-03", "3 Jun", "3 cze"},   {"2025-07-04", "4 Jul", "4 lip"},
      {"2025-08-05", "5 Aug", "5 sie"},   {"2025-09-06", "6 Sep", "6 wrz"},   {"2025-10-10", "10 Oct", "10 paź"},
      {"2025-11-11", "11 Nov", "11 lis"}, {"2025-12-24", "24 Dec", "24 gru"}, {"2025-03-07", "7 Mar", "7 mar"},
      // Read leniently: a "+" and any day number, further pieces ignored.
      {"x-+3-099-y", "99 Mar", "99 mar"},
      // Unchanged.
      {"2025-13-07", "2025-13-07", "2025-13-07"},
      {"2025-00-07", "2025-00-07", "2025-00-07"},
      {"2025-03", "2025-03", "2025-03"},
      {"2025-03-xx", "2025-03-xx", "2025-03-xx"},
      {"2025-03-", "2025-03-", "2025-03-"},
      {"2025-03-4294967296", "2025-03-4294967296", "2025-03-4294967296"},
  };
  // Each text goes through both languages with no date check beyond the cases above.
  for (const Case& c : cases) {
    EXPECT_EQ(month_abbrev(c.text, Language::En), c.en) << c.text;
    EXPECT_EQ(month_abbrev(c.text, Language::Pl), c.pl) << c.text;
  }
}

TEST(StuckTexts, MessagesToATeammate) {
  // Zero days reads "od dziś", one takes the singular, two and more the plural.
  EXPECT_EQ(working_days_pl(0), "od dziś");
  EXPECT_EQ(working_days_pl(1), "od 1 dnia roboczego");
  EXPECT_EQ(working_days_pl(2), "od 2 dni roboczych");
  EXPECT_EQ(working_days_pl(5), "od 5 dni roboczych");

  const std::string link = "https://rm.example/issues/812";
  // Login, id, subject, days and link in that order.
  EXPECT_EQ(waiting_line_pl("dev1", 812, "Login fails", 3, link),
            "@dev1 #812 Login fails czeka na Ciebie od 3 dni roboczych: https://rm.example/issues/812");
  EXPECT_EQ(still_waiting_line_pl("dev1", 812, "Login fails", 1, link),
            "@dev1 #812 Login fails nadal czeka na Ciebie od 1 dnia roboczego: https://rm.example/issues/812");
  // An empty login drops the "@" and its space.
  EXPECT_EQ(waiting_line_pl("", 812, "Login fails", 0, link),
            "#812 Login fails czeka na Ciebie od dziś: https://rm.example/issues/812");
  // waiting_line takes a ready phrase instead of a day count.
  EXPECT_EQ(waiting_line("dev1", 812, "Login fails", "termin jutro", link),
            "@dev1 #812 Login fails, termin jutro, https://rm.example/issues/812");
  EXPECT_EQ(waiting_line("", 812, "Login fails", "po terminie od wtorku", link),
            "#812 Login fails, po terminie od wtorku, https://rm.example/issues/812");
}

// A subject or link is written as it is, braces and all, and a long subject
// whole; the ticket number with all its digits.
TEST(StuckTexts, MessagesCarryTheirPiecesVerbatim) {
  // Braces of several kinds and a 300-character tail, so any format call on the subject or a cut
  // would show.
  const std::string subject = "Report {} shows {0} and {{}} " + std::string(300, 'x');
  const std::string link = "https://rm.example/{}/issues/18446744073709551615";
  // The largest uint64 as id must print all its digits.
  EXPECT_EQ(waiting_line_pl("a{}", 18446744073709551615U, subject, 2, link),
            "@a{} #18446744073709551615 " + subject + " czeka na Ciebie od 2 dni roboczych: " + link);
  EXPECT_EQ(still_waiting_line_pl("", 7, subject, 0, link), "#7 " + subject + " nadal czeka na Ciebie od dziś: " + link);
  // Empty subject and link keep their separators.
  EXPECT_EQ(waiting_line("dev1", 7, "", "{}", ""), "@dev1 #7 , {}, ");
  const reaction::Reaction braces{.kind = ReactionKind::Mentioned, .who_name = "A {} B", .reason = "{}"};
  // The name with braces is copied as it stands.
  EXPECT_EQ(waiting_reason(braces, "{}", Language::Pl), "Wzmianka: A {} B");
  // For EnteredStatus in Polish the status passed in is used, braces included.
  EXPECT_EQ(waiting_reason({.kind = ReactionKind::EnteredStatus, .who_name = "{}", .reason = "{}"}, "S {}", Language::Pl),
            "Nowy status: S {}");
}

}  // namespace
}  // namespace stuck
