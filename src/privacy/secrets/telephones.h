// Telephone numbers as people write them. The telephone row of the rule
// table finds runs of digits in a telephone's shapes: groups apart by
// blanks, hyphens, dots, slashes or parentheses, after "+" or not, at least
// eight digits. Each run is then read as the numbering plans have it
// (phone_plan.h):
// - after "+" or "00", as an international number, its country calling code
//   first ("+44 (0)20 7946 0958", "0049 30 1234567");
// - as a Polish number, nine digits in any grouping or ten with the old
//   trunk "0" ("601 20 30 40", "(0-22) 123 45 67", "22/123 45 67"); nine
//   digits written as one group only after a cue word ("tel.", "pod nr",
//   "zadzwoń na", "WhatsApp:", "call me on"), or after a number already
//   taken and "/", ",", "lub" or "or";
// - after a cue word, as a bare country calling code and its number
//   ("tel.: 48 600 100 200");
// - near a cue word, English words or the country's name, as a US or UK
//   number in its national form ("Call me on 415-555-0132", "tel. 07700
//   900123").
// A run that is a piece of something else is no telephone number: an amount
// with its currency ("123 456 789 zł"), a number with decimals or a
// coordinate ("+52.229676"), a date and time ("07.01.2024 10:22"), a
// version ("1:14~++20220202101403+91632c8ac97f", which letters, "+" or "~"
// touch), and a number after the noun of an order, an invoice or a ticket
// ("zamówienie nr 600 100 200"). Internal to the secrets module; pure and
// thread-safe.
//
//   "tel. 600100200 / 601200300"   // both numbers masked
//   "Budżet: 123 456 789 zł"        // unchanged
//   "600.100.200"                   // masked
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "privacy/secrets.h"
#include "privacy/secrets/scan.h"
#include "text/regex.h"

namespace secrets {

// The runs the telephone row looks for.
inline constexpr std::string_view kTelephoneRun =
    R"([+(]?[0-9](?:(?:[ ./\-\x{2010}-\x{2013}]|\) ?| ?\()?[0-9]){7,}\)?)";

// The telephone numbers among the matches of `runs` (compiled from
// `kTelephoneRun`) in the chunk, with the order `order`.
void run_telephones(std::string_view text, const rx::Regex& runs, const Chunk& chunk, std::uint32_t order,
                    std::vector<SecretMatch>& out);

// Compiles the cue patterns now, not at their first use.
void compile_telephone_cues();

}  // namespace secrets
