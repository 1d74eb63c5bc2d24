// Compiled by the tests with W5_FORM set, never linked: form 0 is the way a
// reply's text is made and must compile; every other form puts a raw text of
// the data folders into a reply and must not (tests/CMakeLists.txt).
#include <optional>
#include <string>

#include "mcp/rows/proposal_view.h"
#include "mcp/rows/result_rows.h"
#include "mcp/screens/standup_screen.h"
#include "mcp/screens/time_screen.h"
#include "mcp/tools/my_notes.h"
#include "mcp/tools/team_history_tool.h"
#include "mcp/tools/ticket.h"
#include "privacy/shown.h"

mcp::FreeNoteRow note_row(mask::MaskState& state, const files::FreeNote& note) {
#if W5_FORM == 0
  return {*mask::show(state, mask::TextKind::Note, note.text), note.updatedAt};
#elif W5_FORM == 1
  return {note.text, note.updatedAt};
#elif W5_FORM == 2
  return {mask::Shown(note.text), note.updatedAt};
#elif W5_FORM == 3
  mcp::FreeNoteRow row = {*mask::show(state, mask::TextKind::Note, ""), note.updatedAt};
  row.text = note.text;
  return row;
#elif W5_FORM == 4
  return {mask::Shown{}, note.updatedAt};
#elif W5_FORM == 5
  mcp::HistoryProjectRow project;
  project.project = note.text;
  return {*project.project, note.updatedAt};
#elif W5_FORM == 6
  const mcp::TicketRow ticket{1, note.text, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  return {*ticket.subject, note.updatedAt};
#elif W5_FORM == 7
  const mcp::ProposalRow proposal{1, "", "", 0, *mask::show(state, mask::TextKind::Name, ""), note.text, {}, {}, {}, {}};
  return {proposal.subject, note.updatedAt};
#elif W5_FORM == 8
  // A screen's list holds only the rows its screen made.
  screen::TimeReply reply;
  reply.entries = json::Array{json::Value(note.text)};
  return {*mask::show(state, mask::TextKind::Note, note.text), note.updatedAt};
#elif W5_FORM == 9
  screen::TimeReply reply;
  std::size_t budget = screen::kReplyBudget;
  (void)reply.entries.take(json::Value(note.text), budget);
  return {*mask::show(state, mask::TextKind::Note, note.text), note.updatedAt};
#elif W5_FORM == 10
  const screen::StandupWho who{json::Value(note.text), mask::show_person_named(state, note.text)};
  return {who.person, note.updatedAt};
#elif W5_FORM == 11
  // A ticket's comment, its HTML as cached.
  const mcp::ShownComment comment{
      1, mask::show_person_named(state, ""), "", note.text, false, false, std::nullopt, std::nullopt};
  return {comment.html, note.updatedAt};
#elif W5_FORM == 12
  // A ticket's description as cached.
  const auto describe = [&](mcp::TicketReply& reply) { reply.descriptionHtml = note.text; };
  (void)describe;
  return {*mask::show(state, mask::TextKind::Note, note.text), note.updatedAt};
#endif
}
