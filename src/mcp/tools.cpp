/*
 * Holds the server's tool table: one constant array, read through tool_table, whose rows list the
 * tools in the order written. Each row pairs a tool's name with its catalogue entry from
 * `entries`, a boolean and, where the tool has one, a runner. A runner is one of three templates
 * instantiated with an argument type and a handler. with_id is always paired with IdArgs,
 * without_arguments always with NoArgs, and with_record with the tool's own argument record. The
 * proposal-writing rows, revise_proposal and withdraw_proposal carry only name and entry. The
 * boolean is true only in the `remember` and `forget` rows.
 */
#include "mcp/tools.h"

#include <array>

#include "mcp/arguments.h"
#include "mcp/catalogue.h"
#include "mcp/tools/memory.h"
#include "mcp/tools/moved_this_week.h"
#include "mcp/tools/my_day.h"
#include "mcp/tools/my_notes.h"
#include "mcp/tools/my_tickets.h"
#include "mcp/tools/on_screen.h"
#include "mcp/tools/person.h"
#include "mcp/tools/proposals.h"
#include "mcp/tools/search.h"
#include "mcp/tools/subtasks.h"
#include "mcp/tools/team_history.h"
#include "mcp/tools/team_load.h"
#include "mcp/tools/team_stuck.h"
#include "mcp/tools/ticket.h"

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
    ToolRow{"propose_log_time", entries::propose_log_time},
    ToolRow{"propose_estimate", entries::propose_estimate},
    ToolRow{"propose_story_points", entries::propose_story_points},
    ToolRow{"propose_hand_off", entries::propose_hand_off},
    ToolRow{"propose_nudge", entries::propose_nudge},
    ToolRow{"propose_reminder", entries::propose_reminder},
    ToolRow{"propose_note", entries::propose_note},
    ToolRow{"propose_quiet", entries::propose_quiet},
    ToolRow{"propose_comment", entries::propose_comment},
    ToolRow{"propose_issue", entries::propose_issue},
    ToolRow{"propose_field", entries::propose_field},
    ToolRow{"propose_roadmap", entries::propose_roadmap},
    ToolRow{"revise_proposal", entries::revise_proposal},
    ToolRow{"withdraw_proposal", entries::withdraw_proposal},
    ToolRow{"remember", entries::remember, true, with_record<RememberArgs, memory::remember>},
    ToolRow{"forget", entries::forget, true, with_record<ForgetArgs, memory::forget>},
};

}  // namespace

// The span views the static constexpr array, so it stays valid for the whole run and copies
// nothing. Its order is the array's order.
std::span<const ToolRow> tool_table() { return kTools; }

}  // namespace mcp
