/*
 * Turns a kind of promise into a calendar date and finds a phrase as a whole word.
 * resolve_promised_date visits the PromiseKind variant: working-day counts step through
 * calendar::next_working_day and so read the shared calendar, while weekday and next-week promises
 * use plain day arithmetic. contains_whole_word tries each occurrence of the word in turn and
 * tests the code points beside it with the unicode helpers.
 */
#include "calendar/promises.h"

#include "calendar/calendar.h"
#include "text/unicode.h"

namespace promises {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

}  // namespace

calendar::Date resolve_promised_date(calendar::Date day, PromiseKind kind) {
  struct Visitor {
    calendar::Date day;
    calendar::Date operator()(const InWorkingDays& k) const {
      calendar::Date d = day;
      // A count of 0 gives `day` itself; from a Friday with count 1 and no holiday on Monday, the
      // result is Monday.
      for (std::uint32_t i = 0; i < k.count; ++i) d = calendar::next_working_day(d);
      return d;
    }
    calendar::Date operator()(const OnWeekday& k) const {
      const unsigned today = calendar::weekday_index(day);
      // The % 7 on the weekday folds values above 6; Wednesday (2) to Friday (4) gives 2, Friday
      // (4) to Monday (0) gives (0 + 7 - 4) % 7 = 3.
      unsigned distance = (k.weekday % 7 + 7 - today) % 7;
      if (distance == 0) distance = 7;
      return calendar::Date{sys_days{day} + days{distance}};
    }
    calendar::Date operator()(const NextWeek&) const {
      // Seven minus the index always lands on the next Monday: one day from Sunday (6), seven from
      // Monday (0).
      return calendar::Date{sys_days{day} + days{7 - calendar::weekday_index(day)}};
    }
  };
  return std::visit(Visitor{day}, kind);
}

bool contains_whole_word(std::string_view text, std::string_view word) {
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t at = text.find(word, from);
    if (at == std::string_view::npos) return false;
    const std::size_t end = at + word.size();
    std::size_t before = at;
    std::size_t after = end;
    // previous and next move the position they are given, so copies keep at and end unchanged.
    const bool letter_before = at > 0 && unicode::is_alphanumeric(unicode::previous(text, before));
    const bool letter_after = end < text.size() && unicode::is_alphanumeric(unicode::next(text, after));
    if (!letter_before && !letter_after) return true;
    if (word.empty()) {
      // An empty word matches between characters: move on by one.
      if (at >= text.size()) return false;
      std::size_t step = at;
      (void)unicode::next(text, step);
      from = step;
    } else {
      // The next search starts at the end of the occurrence that had a letter or number beside it.
      from = end;
    }
  }
  return false;
}

}  // namespace promises
