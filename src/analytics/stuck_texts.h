// The texts of the Stuck rows, in English and Polish: why a ticket waits on
// someone, which ticket blocks it, when it is due or since when overdue, the
// labels of days and short dates inside those texts, and the ready-made
// messages the user can send to a teammate.
//
//   waits_on_line(12, 3, {}, En)              "Waits on #12 and 3 others"
//   due_phrase(03-06, 03-03, 03-05, En).still "due tomorrow, still no change since Monday"
//   month_abbrev("2025-03-07", Pl)            "7 mar"
//
// Every text is built fresh; nothing here fails or keeps state. All texts
// live as data in stuck_texts.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cache/reaction.h"
#include "calendar/calendar_types.h"
#include "core/texts.h"

namespace stuck {

using texts::Language;

// The three due texts of a ticket, in one language.
struct DuePhrases {
  std::string plain;      // the due or overdue fact alone
  std::string unchanged;  // with how long the ticket has not changed (overdue: as plain)
  std::string still;      // the repeated form, for a second reminder
  friend bool operator==(const DuePhrases&, const DuePhrases&) = default;
};

// The first line of a Waiting row; `status` fills only the Polish text of a
// watched status (the English one is the reaction's own reason).
[[nodiscard]] std::string waiting_reason(const reaction::Reaction& reaction, std::string_view status,
                                         Language language);

// The first line of a Blocked row: the first open blocker, how many more
// there are, and the first one's status (shown only when it is the one).
[[nodiscard]] std::string waits_on_line(std::uint64_t first, std::uint64_t further,
                                        std::optional<std::string_view> status, Language language);

// The line of a Quiet row.
[[nodiscard]] std::string_view no_update_line(Language language);

// The line of an unowned row: the project's and the author's names.
[[nodiscard]] std::string unowned_line(std::string_view project, std::string_view author, Language language);

[[nodiscard]] DuePhrases due_phrase(calendar::Date due, calendar::Date since, calendar::Date today,
                                    Language language);

// A day that lies ahead: today, tomorrow, a weekday within six days, else
// the short date (past days included).
[[nodiscard]] std::string day_ahead_label(calendar::Date day, calendar::Date today, Language language);

// A day that lies behind: today (or later), a weekday within six days back
// (Polish in the genitive, to follow "od"), else the short date.
[[nodiscard]] std::string day_behind_label(calendar::Date day, calendar::Date today, Language language);

// "2025-03-07" as "7 Mar" / "7 mar"; a text without a month 1 to 12 and a
// numeric day in its second and third "-" pieces comes back unchanged.
[[nodiscard]] std::string month_abbrev(std::string_view text, Language language);

// "od dziś", "od 1 dnia roboczego", "od {} dni roboczych".
[[nodiscard]] std::string working_days_pl(std::uint32_t days);

// The Polish messages to a teammate, first and repeated; an empty login
// gives no "@" mention.
[[nodiscard]] std::string waiting_line_pl(std::string_view login, std::uint64_t ticket, std::string_view subject,
                                          std::uint32_t days, std::string_view link);
[[nodiscard]] std::string still_waiting_line_pl(std::string_view login, std::uint64_t ticket,
                                                std::string_view subject, std::uint32_t days,
                                                std::string_view link);

// The message to a teammate with a due phrase in it.
[[nodiscard]] std::string waiting_line(std::string_view login, std::uint64_t ticket, std::string_view subject,
                                       std::string_view phrase, std::string_view link);

}  // namespace stuck
