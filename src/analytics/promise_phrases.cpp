/*
 * Finds the day a person's latest journal on a ticket promises. The journal is picked by highest
 * id alone, its notes are flattened with html_to_lines, non-breaking spaces in either form become
 * plain spaces, and the text is lower-cased. Every phrase of kPhrases is then resolved against the
 * local date on which the comment was written. Of the phrases that occur as whole words, one
 * winner is kept in a single pass over the table: the earliest date wins, then the longer phrase,
 * then the phrase listed first.
 */
#include "analytics/promise_phrases.h"

#include <array>
#include <string_view>

#include "calendar/calendar.h"
#include "calendar/promises.h"
#include "html/text.h"
#include "platform/zone.h"
#include "text/unicode.h"

namespace plan {
namespace {

// A lower-case phrase and the kind of promise it stands for.
struct Phrase {
  std::string_view text;
  promises::PromiseKind kind;
};

// Shorthands for the table. The weekday index counts from Monday as 0, as the table's use of on(0)
// through on(4) shows.
constexpr promises::InWorkingDays days(std::uint32_t n) { return {n}; }
constexpr promises::OnWeekday on(std::uint32_t w) { return {w}; }

// In search order: the fixed phrases, then Monday to Friday.
const std::array<Phrase, 38> kPhrases{{
    {"jutro", days(1)},
    {"do jutra", days(1)},
    {"tomorrow", days(1)},
    {"pojutrze", days(2)},
    {"w przyszłym tygodniu", promises::NextWeek{}},
    {"w następnym tygodniu", promises::NextWeek{}},
    {"po weekendzie", promises::NextWeek{}},
    {"next week", promises::NextWeek{}},
    {"w poniedziałek", on(0)},
    {"do poniedziałku", on(0)},
    {"na poniedziałek", on(0)},
    {"on monday", on(0)},
    {"by monday", on(0)},
    {"monday", on(0)},
    {"we wtorek", on(1)},
    {"do wtorku", on(1)},
    {"na wtorek", on(1)},
    {"on tuesday", on(1)},
    {"by tuesday", on(1)},
    {"tuesday", on(1)},
    {"w środę", on(2)},
    {"do środy", on(2)},
    {"na środę", on(2)},
    {"on wednesday", on(2)},
    {"by wednesday", on(2)},
    {"wednesday", on(2)},
    {"w czwartek", on(3)},
    {"do czwartku", on(3)},
    {"na czwartek", on(3)},
    {"on thursday", on(3)},
    {"by thursday", on(3)},
    {"thursday", on(3)},
    {"w piątek", on(4)},
    {"do piątku", on(4)},
    {"na piątek", on(4)},
    {"on friday", on(4)},
    {"by friday", on(4)},
    {"friday", on(4)},
}};

// The search resumes after the inserted text, not at its start, so a replacement that contains
// `from` is never rescanned and the loop ends. "a&nbsp;&nbsp;b" becomes "a  b".
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::optional<Promise> find_promises(const cache::Issue& ticket, std::uint64_t person) {
  const cache::Journal* latest = nullptr;
  for (const cache::Journal& journal : ticket.journals)
    if (journal.user.id == person && (!latest || journal.id >= latest->id)) latest = &journal;
  // A latest journal without notes gives no promise, even if an older journal of the same person
  // has one.
  if (!latest || !latest->notes) return std::nullopt;

  std::string text = sanitize::html_to_lines(*latest->notes);
  replace_all(text, "&nbsp;", " ");
  replace_all(text, "\u00a0", " ");
  text = unicode::to_lower(text);

  const auto written = calendar::parse_date(latest->created_on);
  // A creation time that does not parse gives no promise, since no phrase could be dated.
  if (!written) return std::nullopt;
  const calendar::Date day = platform::local_date(*written);

  const Phrase* winner = nullptr;
  calendar::Date winner_date;
  for (const Phrase& phrase : kPhrases) {
    const calendar::Date date = promises::resolve_promised_date(day, phrase.kind);
    if (!promises::contains_whole_word(text, phrase.text)) continue;
    // The comparisons are strict, so on a tie of both date and length the phrase listed earlier
    // stays the winner. "on monday" beats "monday" on the same date by length.
    if (!winner || date < winner_date || (date == winner_date && phrase.text.size() > winner->text.size())) {
      winner = &phrase;
      winner_date = date;
    }
  }
  if (!winner) return std::nullopt;
  return Promise{std::string(winner->text), latest->created_on, winner_date};
}

}  // namespace plan
