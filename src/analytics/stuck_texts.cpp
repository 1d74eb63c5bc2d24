/*
 * Builds every English and Polish text of the Stuck rows from constant tables indexed by Language.
 * There are reasons for waiting, the blocked line, due and overdue phrases, day and short-date
 * labels, and the messages to a teammate. Day labels compare two calendar dates as whole-day
 * second counts. Short dates split a "Y-M-D" text through month_abbrev. The teammate messages
 * assemble their mention and working-day pieces in small stack buffers before filling the holes of
 * one template.
 */
#include "analytics/stuck_texts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <vector>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "cache/cache.h"
#include "text/polish_plural.h"

namespace stuck {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using texts::ByLanguage;
using Texts = ByLanguage<std::string_view>;
using Week = std::array<std::string_view, 7>;  // Monday first
using Months = std::array<std::string_view, 12>;

// ---- The texts -----------------------------------------------------------------

// By reaction kind, in the order of reaction::ReactionKind; "{}" is the
// person who acted. A watched status has no English entry: its reason is
// the reaction's own, and the Polish one names the status.
constexpr std::array<Texts, 6> kReasons{{
    {.en = "Assigned by {}", .pl = "Przypisanie: {}"},
    {.en = "Mentioned by {}", .pl = "Wzmianka: {}"},
    {.en = "Comment from {}", .pl = "Komentarz: {}"},
    {.en = "Resolved by {}, waiting for confirmation", .pl = "Rozwiązanie: {}, czeka na potwierdzenie"},
    {.en = "Needs a reaction", .pl = "Czeka na reakcję"},
    {.en = "", .pl = "Nowy status: {}"},
}};

// The blocked line starts as "Waits on #12"; kWaitsOnMore then wraps that whole line with the
// count of further blockers and the plural word.
constexpr Texts kWaitsOn{.en = "Waits on #{}", .pl = "Czeka na #{}"};
constexpr Texts kWaitsOnMore{.en = "{} and {} {}", .pl = "{} i {} {}"};
constexpr Texts kWaitsOnStatus{.en = "{} ({})", .pl = "{} ({})"};
constexpr std::string_view kOther = "other";
constexpr std::string_view kOthers = "others";
// These are the one, few and many forms passed to polish_plural; the first two are the same word.
constexpr std::array<std::string_view, 3> kOthersPl{"inne", "inne", "innych"};

constexpr Texts kNoUpdate{.en = "No update", .pl = "Bez zmian"};
constexpr Texts kUnowned{.en = "{}, created by {}", .pl = "{}, autor: {}"};

constexpr Texts kToday{.en = "today", .pl = "dziś"};
constexpr Texts kTomorrow{.en = "tomorrow", .pl = "jutro"};
constexpr Week kWeekdays{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr ByLanguage<Week> kDaysAhead{
    .en = kWeekdays,
    .pl = {"w poniedziałek", "we wtorek", "w środę", "w czwartek", "w piątek", "w sobotę", "w niedzielę"}};
constexpr ByLanguage<Week> kDaysBehind{
    .en = kWeekdays, .pl = {"poniedziałku", "wtorku", "środy", "czwartku", "piątku", "soboty", "niedzieli"}};
constexpr ByLanguage<Months> kMonths{
    .en = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    .pl = {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"}};
constexpr std::string_view kShortDate = "{} {}";

constexpr Texts kOverdue{.en = "overdue since {}", .pl = "po terminie od {}"};
constexpr Texts kStillOverdue{.en = "still overdue since {}", .pl = "nadal po terminie od {}"};
constexpr Texts kDue{.en = "due {}", .pl = "termin {}"};
constexpr Texts kDueUnchanged{.en = "due {}, no change since {}", .pl = "termin {}, bez zmian od {}"};
constexpr Texts kDueStill{.en = "due {}, still no change since {}", .pl = "termin mija {}, bez zmian od {}"};

constexpr std::string_view kSinceToday = "od dziś";
constexpr std::string_view kSinceOneDay = "od 1 dnia roboczego";
// Used only for counts of 2 and above; 0 and 1 have the fixed texts above.
constexpr std::string_view kSinceDays = "od {} dni roboczych";
constexpr std::string_view kMention = "@{} ";
// The holes are, in order: the mention (with its trailing space, or empty), the ticket number, the
// subject, the "od …" piece and the link.
constexpr std::string_view kWaitingPl = "{}#{} {} czeka na Ciebie {}: {}";
constexpr std::string_view kStillWaitingPl = "{}#{} {} nadal czeka na Ciebie {}: {}";
// This is the English-shaped message: the phrase slot takes a text already built by due_phrase.
constexpr std::string_view kWaiting = "{}#{} {}, {}, {}";

// ---- Helpers ----------------------------------------------------------------------

constexpr std::int64_t kDaySeconds = 86400;
// Dates convert to whole days, so every seconds_between result is a multiple of kDaySeconds; these
// constants only set the day and week thresholds.
constexpr std::int64_t kWeekSeconds = 7 * kDaySeconds;

// The result is positive when `to` is later, so a past `to` gives a negative count.
std::int64_t seconds_between(calendar::Date from, calendar::Date to) {
  return std::chrono::duration_cast<std::chrono::seconds>(sys_days{to} - sys_days{from}).count();
}

// The date is first formatted as "Y-M-D", then reparsed by month_abbrev into the day and
// month-name form.
std::string short_date(calendar::Date day, Language language) {
  return month_abbrev(calendar::format_ymd(day), language);
}

// A piece of a message, made on the stack.
using Piece = fmt::basic_memory_buffer<char, 64>;

// The view stays valid only while the buffer lives; each caller keeps its Piece until fill_holes
// has copied it.
std::string_view view(const Piece& piece) { return {piece.data(), piece.size()}; }

// This views the digit buffer of a format_int temporary, which lasts until the end of the full
// expression that fills the template.
std::string_view digits(const fmt::format_int& number) { return {number.data(), number.size()}; }

// An empty login writes nothing, so the message starts directly with "#".
void mention_into(Piece& out, std::string_view login) {
  if (!login.empty()) fmt::format_to(std::back_inserter(out), FMT_COMPILE(kMention), login);
}

void working_days_into(Piece& out, std::uint32_t count) {
  if (count == 0) {
    out.append(kSinceToday);
  } else if (count == 1) {
    out.append(kSinceOneDay);
  } else {
    fmt::format_to(std::back_inserter(out), FMT_COMPILE(kSinceDays), count);
  }
}

}  // namespace

// ---- Reasons and lines ---------------------------------------------------------------

std::string waiting_reason(const reaction::Reaction& reaction, std::string_view status, Language language) {
  // The kind is used directly as the index into kReasons, so the order of that table must follow
  // ReactionKind.
  const auto kind = static_cast<std::size_t>(reaction.kind);
  if (reaction.kind == reaction::ReactionKind::EnteredStatus) {
    // For a watched status in English, the reaction's own reason text is returned, and the empty
    // table entry is never used.
    if (language == Language::En) return reaction.reason;
    return texts::fill_holes(kReasons[kind][language], {status});
  }
  return texts::fill_holes(kReasons[kind][language], {reaction.who_name});
}

std::string waits_on_line(std::uint64_t first, std::uint64_t further, std::optional<std::string_view> status,
                          Language language) {
  std::string line = fmt::format(fmt::runtime(kWaitsOn[language]), first);
  // When there are further blockers, the status of the first one is never shown: with 3 further
  // blockers the result is "Waits on #12 and 3 others", whatever `status` holds.
  if (further >= 1) {
    const std::string_view others = language == Language::Pl
                                        ? lang::polish_plural(further, kOthersPl[0], kOthersPl[1], kOthersPl[2])
                                        : (further == 1 ? kOther : kOthers);
    return fmt::format(fmt::runtime(kWaitsOnMore[language]), line, further, others);
  }
  if (status) return fmt::format(fmt::runtime(kWaitsOnStatus[language]), line, *status);
  return line;
}

std::string_view no_update_line(Language language) { return kNoUpdate[language]; }

std::string unowned_line(std::string_view project, std::string_view author, Language language) {
  return fmt::format(fmt::runtime(kUnowned[language]), project, author);
}

// ---- Days and dates -------------------------------------------------------------------

std::string day_ahead_label(calendar::Date day, calendar::Date today, Language language) {
  // k is the signed count of whole days until `day`, so a past day gives a negative k and falls
  // through to the short date.
  const std::int64_t s = seconds_between(today, day);
  const std::int64_t k = s / kDaySeconds;
  if (k == 0) return std::string(kToday[language]);
  if (k == 1) return std::string(kTomorrow[language]);
  // Days 2 to 6 ahead give the weekday name; 7 or more ahead gives the short date.
  if (s >= 2 * kDaySeconds && s < kWeekSeconds) return std::string(kDaysAhead[language][calendar::weekday_index(day)]);
  return short_date(day, language);
}

std::string day_behind_label(calendar::Date day, calendar::Date today, Language language) {
  // Here the difference is counted from `day` up to today, so a `day` in the future gives a
  // negative s and is labelled as today.
  const std::int64_t s = seconds_between(day, today);
  if (s < kDaySeconds) return std::string(kToday[language]);
  // Days 1 to 6 back give the weekday, in the genitive for Polish, which reads as "od wtorku".
  if (s < kWeekSeconds) return std::string(kDaysBehind[language][calendar::weekday_index(day)]);
  return short_date(day, language);
}

std::string month_abbrev(std::string_view text, Language language) {
  std::vector<std::string_view> pieces;
  // Splits on every '-'; pieces past the third are ignored.
  for (std::size_t start = 0;;) {
    const std::size_t dash = text.find('-', start);
    pieces.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  // A text with fewer than two dashes is returned unchanged.
  if (pieces.size() < 3) return std::string(text);
  const auto month = cache::parse_id_value(std::string(pieces[1]));
  const auto day = cache::parse_id_value(std::string(pieces[2]));
  // The day is only bounded above here, so that it fits the uint32 range before formatting.
  if (!month || *month < 1 || *month > 12 || !day || *day > std::numeric_limits<std::uint32_t>::max()) {
    return std::string(text);
  }
  // The day comes first, then the month name: "2025-03-07" becomes pieces "2025", "03" and "07",
  // giving day 7 and month 3, so "7 mar" in Polish.
  return fmt::format(fmt::runtime(kShortDate), *day, kMonths[language][*month - 1]);
}

DuePhrases due_phrase(calendar::Date due, calendar::Date since, calendar::Date today, Language language) {
  // For an overdue ticket `since` is not used, and `unchanged` is a copy of `plain`.
  if (due < today) {
    const std::string behind = day_behind_label(due, today, language);
    std::string plain = fmt::format(fmt::runtime(kOverdue[language]), behind);
    std::string unchanged = plain;
    return {std::move(plain), std::move(unchanged), fmt::format(fmt::runtime(kStillOverdue[language]), behind)};
  }
  // Example: when due is tomorrow and since was two days ago, still reads "due tomorrow, still no
  // change since" and then the weekday of since.
  const std::string ahead = day_ahead_label(due, today, language);
  const std::string behind = day_behind_label(since, today, language);
  return {fmt::format(fmt::runtime(kDue[language]), ahead),
          fmt::format(fmt::runtime(kDueUnchanged[language]), ahead, behind),
          fmt::format(fmt::runtime(kDueStill[language]), ahead, behind)};
}

// ---- Messages to a teammate --------------------------------------------------------------

std::string working_days_pl(std::uint32_t days) {
  // This goes through the same buffer helper as the messages, so the three phrasings stay in one
  // place.
  Piece out;
  working_days_into(out, days);
  return std::string(view(out));
}

std::string waiting_line_pl(std::string_view login, std::uint64_t ticket, std::string_view subject,
                            std::uint32_t days, std::string_view link) {
  // There are two buffers because the mention and the day count fill separate holes of the
  // template.
  Piece at;
  Piece since;
  mention_into(at, login);
  working_days_into(since, days);
  return texts::fill_holes(kWaitingPl, {view(at), digits(fmt::format_int(ticket)), subject, view(since), link});
}

std::string still_waiting_line_pl(std::string_view login, std::uint64_t ticket, std::string_view subject,
                                  std::uint32_t days, std::string_view link) {
  Piece at;
  Piece since;
  mention_into(at, login);
  working_days_into(since, days);
  return texts::fill_holes(kStillWaitingPl, {view(at), digits(fmt::format_int(ticket)), subject, view(since), link});
}

// This takes no day count: the time is carried by the phrase.
std::string waiting_line(std::string_view login, std::uint64_t ticket, std::string_view subject,
                         std::string_view phrase, std::string_view link) {
  Piece at;
  mention_into(at, login);
  return texts::fill_holes(kWaiting, {view(at), digits(fmt::format_int(ticket)), subject, phrase, link});
}

}  // namespace stuck
