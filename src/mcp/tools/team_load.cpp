/*
 * Answers `team_load`. It resolves the optional person argument, then gathers the daily counts,
 * whether history was read and the pending hand-offs into one `LoadRowWorld`, and builds a
 * `PersonLoadReply` per person. One person gets those numbers plus `fetchedAt`. The whole team
 * gets each row cut down by `team_load_verdict`. A failure to read the pending hand-offs refuses
 * the call before any row is built.
 */
#include "mcp/tools/team_load.h"

#include <algorithm>
#include <string>

#include "cache/ticket_view.h"
#include "mcp/rows/daily_counts.h"
#include "mcp/call/proposal_writer.h"
#include "mcp/call/read_frame.h"
#include "platform/clock.h"
#include "platform/zone.h"
#include "privacy/labels.h"
#include "text/unicode.h"

namespace mcp {
namespace {

// The fewest recorded days that give a usual load.
constexpr std::uint64_t kDaysForUsual = 5;
constexpr std::string_view kUsualNextRead = "usual comes with the next working day's read";
constexpr std::string_view kUsualNeeds = "usual load needs {} recorded working days; {} so far";
constexpr std::string_view kNotKnown = " is not known to Velloran.";
constexpr std::string_view kNotOnTeam = "team_load covers the people on the team; for someone else, call person.";

// Fills the two {} in turn, first with `kDaysForUsual` and then with `recorded`: 3 recorded days
// gives "usual load needs 5 recorded working days; 3 so far".
std::string usual_needs(std::uint64_t recorded) {
  std::string text(kUsualNeeds);
  text.replace(text.find("{}"), 2, std::to_string(kDaysForUsual));
  text.replace(text.find("{}"), 2, std::to_string(recorded));
  return text;
}

// Prefers the team.json name; someone known only from the daily counts falls back to the lookups'
// name or id.
std::string name_of(const LoadRowWorld& world, std::uint64_t person) {
  const auto mate = std::ranges::find(world.team.people, person, &files::Teammate::id);
  return mate != world.team.people.end() ? mate->name : person_name_or_id(world.loaded.lookups, person);
}

}  // namespace

PersonLoadReply team_load_row(mask::MaskState& mask, const LoadRowWorld& world, std::uint64_t person,
                              const plan::PersonLoad& load) {
  PersonLoadReply row{mask::person_id_json(mask, person),
                      mask::show_person(mask, person, name_of(world, person)),
                      load.now,
                      load.usual,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      json::Value()};
  if (load.usual) {
    const std::uint64_t now = load.now;
    const std::uint64_t usual = *load.usual;
    const auto pending = world.pending_handoffs.find(person);
    const std::uint64_t handoffs = pending == world.pending_handoffs.end() ? 0 : pending->second;
    // Both tests must hold, so overload is never judged by the ratio or the margin alone. With
    // usual 4 and now 7, 7 >= 7 and 14 >= 12 hold, so overloaded. With usual 10 and now 13, 26 <
    // 30, so not. Room counts pending hand-offs as already taken: usual 5, now 3 and 2 pending
    // gives 5 < 5, so no room.
    row.overloaded = now >= usual + 3 && 2 * now >= 3 * usual;
    row.room = now + handoffs < usual;
  } else {
    // Without a usual load, `overloaded` and `room` stay null. Once history was read, the note
    // says the usual comes with the next read; before that, it counts the recorded days.
    row.note = world.history_read ? std::string(kUsualNextRead) : usual_needs(load.recordedDays);
  }
  return row;
}

TeamLoadRow team_load_verdict(const PersonLoadReply& numbers) {
  return TeamLoadRow{numbers.personId, numbers.person, numbers.note, numbers.room};
}

std::string team_load_not_on_team(const mask::MaskState& mask, const json::Value& person_id) {
  const std::string* text = person_id.as_string();
  // Only a string id while masking is echoed back, trimmed, as unknown. A number, or any id
  // without masking, gets the refusal that points to `person`.
  if (text != nullptr && mask.masking()) return std::string(unicode::trim_white_space(*text)) + std::string(kNotKnown);
  return std::string(kNotOnTeam);
}

ToolOutcome team_load(CallContext& context, const LoadArgs& args) {
  W5_TRY(frame, load_read_frame(context, ""));
  mask::MaskState& mask = *frame.mask;
  std::optional<std::uint64_t> person;
  if (args.person_id) {
    auto resolved = mask::resolve_person_arg(mask, *args.person_id);
    if (!resolved) return ToolError{std::move(resolved.error())};
    person = *resolved;
  }
  const cache::LoadedData& loaded = *frame.loaded;
  const calendar::Date today = platform::local_date(platform::now());
  const files::LoadFile counts = load_history_and_loads(context, loaded, today);
  const bool history_read = context.history().fetched_on.has_value();
  auto pending = load_pending_handoffs(context.state().shared, loaded);
  if (!pending) return ToolError{std::move(pending.error())};
  const auto people = plan::team_people_for_load(loaded, counts, frame.team->people);

  const LoadRowWorld world{*frame.team, loaded, *pending, history_read};
  if (person) {
    const auto found = people.find(*person);
    if (found == people.end()) return ToolError{team_load_not_on_team(mask, *args.person_id)};
    PersonLoadReply reply = team_load_row(mask, world, found->first, found->second);
    reply.fetchedAt = fetched_at(loaded);
    return finish_reply(frame, std::move(reply));
  }
  TeamLoadReply reply{fetched_at(loaded), {}};
  reply.people.reserve(people.size());
  // Every person gets the full numbers first; the verdict then keeps only id, name, note and room,
  // so the team list never shows `now`, `usual` or `overloaded`.
  for (const auto& [id, load] : people) reply.people.push_back(team_load_verdict(team_load_row(mask, world, id, load)));
  return finish_reply(frame, std::move(reply));
}

}  // namespace mcp
