/*
 * Holds the tool table as one constexpr array of ToolRow values, which tool_table hands out. Each
 * row pairs a tool's name with its catalogue entry builder, the memory gate flag and a binding
 * template. The binding picks how the handler takes its arguments: a whole record, the record's
 * id, a record made by a reader function, or nothing beyond the context. Only `remember` and
 * `forget` set the gate flag. `propose_comment` reads CommentArgs, but its handler takes NoteArgs,
 * the base that CommentArgs derives from.
 */
#include "mcp/protocol/tools.h"

#include <array>

#include "mcp/call/arguments.h"
#include "mcp/protocol/catalogue.h"
#include "mcp/tools/memory_tools.h"
#include "mcp/tools/moved_this_week.h"
#include "mcp/tools/my_day.h"
#include "mcp/tools/my_notes.h"
#include "mcp/tools/my_tickets.h"
#include "mcp/tools/on_screen.h"
#include "mcp/tools/person.h"
#include "mcp/rows/pending_proposals.h"
#include "mcp/tools/revise_proposal.h"
#include "mcp/tools/propose_comment.h"
#include "mcp/tools/propose_estimate.h"
#include "mcp/tools/propose_field.h"
#include "mcp/tools/propose_hand_off.h"
#include "mcp/tools/propose_issue.h"
#include "mcp/tools/propose_log_time.h"
#include "mcp/tools/propose_nudge.h"
#include "mcp/tools/propose_quiet.h"
#include "mcp/tools/propose_reminder.h"
#include "mcp/tools/propose_roadmap.h"
#include "mcp/tools/propose_story_points.h"
#include "mcp/tools/search_tickets.h"
#include "mcp/tools/subtasks.h"
#include "mcp/tools/team_history_tool.h"
#include "mcp/tools/team_load.h"
#include "mcp/tools/team_stuck.h"
#include "mcp/tools/ticket.h"
#include "mcp/tools/withdraw_proposal.h"

namespace mcp {
namespace {

// A row without a runner is listed; its handler joins when it is built.
constexpr std::array kTools{
    ToolRow{"team_stuck", entries::team_stuck, false, with_record<StuckArgs, team_stuck>},
    ToolRow{"my_tickets", entries::my_tickets, false, without_arguments<NoArgs, my_tickets>},
    ToolRow{"ticket", entries::ticket, false, with_id<IdArgs, ticket>},
    ToolRow{"person", entries::person, false, with_record<PersonArgs, person>},
    ToolRow{"search_tickets", entries::search_tickets, false, with_record<SearchArgs, search_tickets>},
    ToolRow{"subtasks", entries::subtasks, false, with_id<IdArgs, subtasks>},
    ToolRow{"team_load", entries::team_load, false, with_record<LoadArgs, team_load>},
    ToolRow{"team_history", entries::team_history, false, without_arguments<NoArgs, team_history>},
    ToolRow{"on_screen", entries::on_screen, false, with_record<ScreenArgs, screen::on_screen>},
    ToolRow{"moved_this_week", entries::moved_this_week, false, with_record<MovedArgs, moved_this_week>},
    ToolRow{"my_notes", entries::my_notes, false, without_arguments<NoArgs, my_notes>},
    ToolRow{"my_day", entries::my_day, false, with_record<DayArgs, my_day>},
    ToolRow{"proposals", entries::proposals, false, without_arguments<NoArgs, list_proposals>},
    ToolRow{"propose_log_time", entries::propose_log_time, false, with_record<LogTimeArgs, propose_log_time>},
    ToolRow{"propose_estimate", entries::propose_estimate, false, with_record<EstimateArgs, propose_estimate>},
    ToolRow{"propose_story_points", entries::propose_story_points, false, with_record<PointsArgs, propose_story_points>},
    ToolRow{"propose_hand_off", entries::propose_hand_off, false, with_record<HandOffArgs, propose_hand_off>},
    ToolRow{"propose_nudge", entries::propose_nudge, false, with_record<NudgeArgs, propose_nudge>},
    ToolRow{"propose_reminder", entries::propose_reminder, false, with_record<ReminderArgs, propose_reminder>},
    ToolRow{"propose_note", entries::propose_note, false, with_record<NoteArgs, propose_note>},
    ToolRow{"propose_quiet", entries::propose_quiet, false, with_record<QuietArgs, propose_quiet>},
    ToolRow{"propose_comment", entries::propose_comment, false, with_record_as<CommentArgs, NoteArgs, propose_comment>},
    ToolRow{"propose_issue", entries::propose_issue, false, with_record<IssueArgs, propose_issue>},
    ToolRow{"propose_field", entries::propose_field, false, with_record<FieldArgs, propose_field>},
    ToolRow{"propose_roadmap", entries::propose_roadmap, false, with_record<RoadmapArgs, propose_roadmap>},
    ToolRow{"revise_proposal", entries::revise_proposal, false, read_with<parse_revise_args, revise_proposal>},
    ToolRow{"withdraw_proposal", entries::withdraw_proposal, false, with_id<ProposalIdArgs, withdraw_proposal>},
    ToolRow{"remember", entries::remember, true, with_record<RememberArgs, memory::remember>},
    ToolRow{"forget", entries::forget, true, with_record<ForgetArgs, memory::forget>},
};

}  // namespace

// The span views the static array itself, so no copy is made, and the rows live for the whole
// process in the array's order. Every binding is fixed at compile time. with_record,
// with_record_as, with_id, read_with and without_arguments each pair two things: a runner
// instantiated for that handler, and argument_shape of the record that runner reads. So a row's
// shape and its reading never disagree.
std::span<const ToolRow> tool_table() { return kTools; }

}  // namespace mcp
