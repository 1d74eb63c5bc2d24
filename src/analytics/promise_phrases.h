// Promise phrases: whether the user's latest comment on a ticket promises a
// day ("jutro", "next week", "w piątek", "by friday", ...) and which date it
// means.
//
// Only the person's own latest journal (by id) is read, even when it holds
// no text: an earlier promise that a later change of theirs followed does
// not count. Quoted parts of the comment are skipped. The text is lower-cased
// with the full Unicode mapping, so a dotted capital I becomes "i" and a
// combining dot, and "FRİDAY" is no "friday". Of the phrases found as whole
// words the earliest date wins, then the longer phrase in UTF-8 bytes, then
// the phrase listed first: "w piątek" (9 bytes) beats "jutro" written on a
// Thursday, "next week" beats "on monday" (both 9 bytes).
//
// Dates are counted in the process's local zone and the working-day
// calendar in force; nothing is kept between calls and nothing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"

namespace plan {

struct Promise {
  std::string phrase;      // as listed, lower case
  std::string created_on;  // of the comment, as written
  calendar::Date date;     // the promised day
  friend bool operator==(const Promise&, const Promise&) = default;
};

// The promise in `person`'s latest comment on `ticket`, or none.
[[nodiscard]] std::optional<Promise> find_promises(const cache::Issue& ticket, std::uint64_t person);

}  // namespace plan
