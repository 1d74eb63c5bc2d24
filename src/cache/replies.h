// How many working days people take to answer on tickets.
//
// A journal addresses a person when it assigns the ticket to them or
// mentions their login with "@". The delay is counted from that journal's
// local day to the local day of the person's next journal on the same
// ticket, in working days after the first day up to and including the
// second, leaving out the person's days off. 0 means the same day, or only
// days that do not count (a Monday answer to a Friday request is 1). Only
// journals at or after `since` address anyone; the answer may come from any
// later journal in id order. Nothing here fails: unreadable times just give
// fewer delays.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "cache/reaction.h"
#include "calendar/calendar_types.h"
#include "velloran/cache_records.h"

namespace replies {

// Person id to the delays found, in the order found. Only the people of
// `people` (person id to login) are measured.
[[nodiscard]] std::map<std::uint64_t, std::vector<std::uint32_t>> reply_delays_by_person(
    const std::map<std::uint64_t, cache::Issue>& tickets, calendar::Timestamp since,
    const std::map<std::uint64_t, std::string>& people,
    const std::map<std::uint64_t, std::vector<calendar::Date>>& days_off);
// The same with the tickets' notes read through `notes`, kept between calls.
[[nodiscard]] std::map<std::uint64_t, std::vector<std::uint32_t>> reply_delays_by_person(
    const std::map<std::uint64_t, cache::Issue>& tickets, calendar::Timestamp since,
    const std::map<std::uint64_t, std::string>& people,
    const std::map<std::uint64_t, std::vector<calendar::Date>>& days_off, reaction::NotesMemo& notes);

// A ticket with its kept notes, for a caller that has walked the tickets.
using NotedTicket = reaction::NotesMemo::Noted;
// The same over tickets ascending by id, each with its notes taken from
// `memo`, which also keeps the notes' mentions of the people.
[[nodiscard]] std::map<std::uint64_t, std::vector<std::uint32_t>> reply_delays_by_person(
    std::span<const NotedTicket> tickets, calendar::Timestamp since, const std::map<std::uint64_t, std::string>& people,
    const std::map<std::uint64_t, std::vector<calendar::Date>>& days_off, reaction::NotesMemo& memo);

}  // namespace replies
