/*
 * Builds the answer to `tools/list`: one entry per tool, each with a name, a description and a
 * JSON Schema for its arguments. Descriptions are fixed English texts with brace marks, which
 * `fill` replaces from the CatalogueWording of the moment: server kind, reminder menu, and whether
 * log-time proposals carry a comment. Schemas come from the argument records through
 * CatalogueShared, and a few tools then adjust theirs by hand. `list_tools` walks the tool table
 * in order, skips memory-gated rows when memory is not allowed, and asks each row's entry function
 * for its text and schema.
 */
#include "mcp/protocol/catalogue.h"

#include <array>
#include <string>
#include <utility>

#include "core/texts.h"
#include "mcp/protocol/tools.h"
#include "velloran/instance.h"

namespace mcp {
namespace {

// Every text of the catalogue, kept together. A text may hold these marks,
// filled in when the catalogue is built:
//   {server}    "Redmine" or "Easy8"
//   {a_server}  "a Redmine" or "an Easy8"
//   {menu}      the reminder-menu text of the moment
//   {comment}   "comment, " while time proposals carry a comment, else nothing
//   {log_comment} " and a one-line comment saying what was done" while time
//               proposals carry a comment, else nothing
//   {style}     the pointer to the rules on drafted messages in propose_nudge
// The rules that concern one tool stand in its description rather than in
// the instructions, which clients cut short.
// Numbers are written in the texts as the tools apply them.
constexpr std::string_view kStyleHint =
    R"w5(Write it as "Messages you draft for the user" in the description of propose_nudge says.)w5";


// The reply fields it names (total, more, byReason, noted) and its default of 30 rows are what the
// assistant relies on when reading team_stuck's result.
constexpr std::string_view kTeamStuck =
    R"w5(Tickets of the user's team that wait on someone or on a blocking ticket, went quiet or are due, plus open team tickets nobody owns: the rows of Velloran's Stuck screen, with the reason, working days and a ready nudge text. personId and kind narrow the rows; at most limit rows (30 if left out), and more counts the rows cut off. total counts every row that matches before the limit, and byReason counts those rows per kind. The user's own waiting or quiet rows on tickets the user marked as noted in Velloran are left out until the ticket changes again, and noted counts them; do not look for them elsewhere.)w5";

// Has no marks and goes with NoArgs, so the tool takes no arguments; the last sentence steers
// questions about next actions to this tool.
constexpr std::string_view kMyTickets =
    R"w5(Open tickets assigned to the user, newest change first, with status, priority, due date, estimate, the hours the user already logged, waitingOnYou (someone waits for the user's move, as Velloran Tray's Your move shows) and hasNote (the user keeps a private note on it). The top-level waitingOnYou lists every open cached ticket that waits for the user's move, including tickets the user wrote but is not assigned to. A question about what to do next asks for the user's next actions.)w5";

// Goes with IdArgs, as kSubtasks does; the last sentence sends the assistant to subtasks for the
// tickets under this one.
constexpr std::string_view kTicket =
    R"w5(One cached ticket in full: description, comments, attachments, estimate, the user's logged hours, the user's private note, the user's reminders on it, its pending proposals, parentId, the ticket it is a subtask of, and authorOnTeam, false when the ticket comes from someone outside the user's team. To list the tickets under it, call subtasks.)w5";

// States the cap of 30 per list and the ticketsMore, stuckMore, movedMore and involvedMore
// counters, and marks this tool as the one for questions about a person.
constexpr std::string_view kPerson =
    R"w5(One person's work as Velloran knows it: their open assigned tickets (status, working days in that status, what the ticket waits on, due date), their Stuck rows (own is true on their own ticket and false where someone else's ticket waits on them; overdue marks a row past its due date), what moved on their tickets this week, and their load (open, usual, and free: the usual count minus open tickets minus pending hand-offs of open tickets to them); each list keeps at most 30 and ticketsMore, stuckMore and movedMore count the rest. For the user, waiting or quiet Stuck rows on tickets the user marked as noted in Velloran are left out until the ticket changes again, and noted counts them. Use it for any question about what someone has or how they are doing, such as "what does Person-A have" or "co u Person-A:gen". It also works for someone outside the team as far as the cache knows them: then involved lists the tickets they authored or commented on, with their comments, at most 30, and involvedMore counts the rest.)w5";

// Adjacent literals join into one string, so each piece except the last ends in the space the next
// one needs; the cap of 20 is stated as the tool applies it.
constexpr std::string_view kSearchTickets =
    "Open cached tickets whose subject contains every word of the query anywhere, ignoring case and Polish "
    "diacritics, newest change first, at most 20.";

// Holds {server}, which is filled with the server's word when the catalogue is built.
constexpr std::string_view kSubtasks =
    "Every direct subtask of a ticket with its current status, loaded from {server} through Velloran, whatever its "
    "status or assignee, also outside the team: id, subject, status, assignee, due date and estimate. For the "
    "subtasks of a subtask, call it again with that id.";

// Besides describing room and personId, it carries the rules on how the assistant may talk about
// someone's workload: only against their own usual, never ranked.
constexpr std::string_view kTeamLoad =
    R"w5(Whether each teammate has room for one more ticket against their own usual load: room is true when their open tickets plus pending hand-offs of open tickets to them stay under their usual count. With personId, that one person's open tickets now against their usual count and whether that is clearly more than usual. Never list several people's numbers together. When you talk about how busy someone is, compare them only with their own usual from team_load, never with teammates, and do not rank people.)w5";

// NoArgs, so no project or person filter is offered; the 8-week window is stated to the assistant.
constexpr std::string_view kTeamHistory =
    R"w5(How the team's work usually flows, from the last 8 weeks of closed tickets: each project's usual working days to close, its closes this week and its open tickets older than usual. It has nothing per person.)w5";

// The view it mentions is the argument screen_view.h reads, either tagged by kind or given by
// position, with Person- tokens resolved first.
constexpr std::string_view kOnScreen =
    R"w5(What the Velloran screen the user is looking at shows, with the filters set there, built the way the screen builds it: its ticket ids, periods, usual days and counts. Use it for questions about the screen the user is on; for anything else use the other tools. In Velloran's own chat the screen is already known and view can be left out; other clients pass view as the hand-off prompt gives it. Each list keeps what fits and a More count says how many it left out.)w5";

// The range words are the Moved screen's periods. The defaults it states (step 0, limit 30) and
// the 120-character comment cut are what the assistant is told to expect.
constexpr std::string_view kMovedThisWeek =
    R"w5(What moved on the team's tickets since Monday: status changes, hand-offs, due date moves and comments, per person. range picks another period the way the Moved screen does: today, yesterday, thisWeek, lastWeek, twoWeeks, sprint or previousSprint (the last two need a sprint set in Velloran); step goes that many periods back, 0 (the default) being the current one; from and to are the period read. When the user's context names a Moved period, pass its range and step. Each ticket's activity lists the period's entries one by one: when, who (by and byId), the kind (status, comment, assign or other) and, for a comment, its first 120 characters. personId narrows it to one person; at most limit tickets (30 if left out), and more counts the tickets cut off. counts says how many tickets were resolved or closed in the period and how many only moved: each person's counts cover the people shown, and the top-level counts cover everyone.)w5";

// No marks; notes tied to a ticket come with that ticket instead.
constexpr std::string_view kMyNotes = "The user's free notes in Velloran that are not tied to a ticket, newest first.";

// Asks for a call before propose_log_time, and kProposeLogTime says the same from its side, so the
// two texts agree.
constexpr std::string_view kMyDay =
    R"w5(The user's own hours on one day as Velloran last loaded them: logged, the usual day length, hours in pending log-time proposals and what is left. A coming day outside the loaded week counts as nothing logged yet. Call it before propose_log_time.)w5";

// States the 8-week window and the threshold of 3 cases. It also tells the assistant to multiply
// its proposed hours or estimate by the ratios it gets back.
constexpr std::string_view kProposals =
    R"w5(Proposals still waiting for the user in Velloran, and history: how the user answered earlier proposals of each kind in the last 8 weeks (quiet marks a kind the user mostly dismisses). hoursRatio is the median of the hours the user logged over the hours proposed for the same ticket and day; estimateRatio is the median of a ticket's estimate over the proposed one; each is left out until there are 3 cases. Call this before proposing so you do not repeat one. For a kind its history marks quiet, ask the user before proposing it, the log time at the end of work included. When it gives hoursRatio, multiply the hours you would propose by it; when it gives estimateRatio, multiply your estimate by it; say so in why.)w5";

// Holds {a_server} and {log_comment}. With comments off, the second fills to nothing and
// propose_log_time also drops comment from the schema, so text and schema agree. The 5-workday
// reach of next-free is stated here.
constexpr std::string_view kProposeLogTime =
    R"w5(Propose logging hours on a ticket for work done together with the user. The user confirms it in Velloran; nothing is logged until then, and hours for a coming day only from that day. A new log-time proposal on the same ticket replaces the pending one. When the hours exceed what is left on that day, the proposal is kept and the result has an over field with that day's left and nextFree, the first workday from today with room for them; spentOn next-free picks that day directly. When you finish work tied to {a_server} ticket together with the user, call propose_log_time with the hours spent{log_comment}. Before propose_log_time, call my_day for that date and keep the hours within left unless the user says otherwise. When that day has no room, a log-time proposal can go to one of the next 5 workdays instead: pass spentOn next-free, or use over.nextFree from the result; never further ahead.)w5";

// Two joined literals; the trailing space of the first keeps "the" and "reasoning" apart.
constexpr std::string_view kProposeEstimate =
    "Propose an estimate in hours for a ticket, only when the user asked you to analyse or estimate it. Put the "
    "reasoning in why.";

// No marks; it asks for the reasoning in why, like propose_estimate.
constexpr std::string_view kProposeStoryPoints =
    R"w5(Propose story points for a ticket, only when the user asked you to analyse or estimate it and the ticket's project uses story points. Put the reasoning in why.)w5";

// Two joined literals with no marks.
constexpr std::string_view kProposeHandOff =
    "Propose handing a ticket to someone, optionally with a new status and a note. The user reviews it in Velloran "
    "before anything changes.";

// No marks, so the drafting rules and their Polish examples go out as written. kStyleHint quotes
// its heading "Messages you draft for the user", so renaming that phrase means changing both
// texts.
constexpr std::string_view kProposeNudge =
    R"w5(Propose a short message the user can send a teammate about a ticket. The user sends it from Velloran as a comment on the ticket. Messages you draft for the user: the text of a nudge, a hand-off note, a comment, a private note and a log-time comment go out in the user's name, so write them the way the user types to a colleague, and a teammate should not be able to tell that an agent drafted them. Lead with the ask: after the ticket id, the first clause is the question or the request itself; do not announce what kind of message it is and do not preface it. Keep one ask per message; when there are options, put them in the question itself ("A czy B?"), at most 3, named in a few words, and leave the details in the ticket, never as a list in parentheses or after a colon. Give at most one reason, and only when it changes the answer or explains why you write now; do not restate the ticket's age, status or history unless that is the reason. Keep it short: 1 to 3 sentences, about 250 characters for a nudge or a hand-off note; a private note or a log-time comment is one line. Write plain chat language, the way a colleague types in Teams ("Możemy…?", "Daj znać, czy…", "Zostawiamy X czy robimy Y?"), with no officialese, no calques, no bold, no markdown, no emoji, no em-dash and no colon followed by a list. Write in the first person singular, in the user's own register, and never mention an agent, AI, tools or the app; gender and case markers follow the rules for people. End on the question, and add a default such as "jak nie odpiszesz do piątku, robię Y" only when the user gave one. Before proposing, re-read the message as the recipient and cut every sentence that only helps the writer: framing, the message type or a summary of the ticket. For example, write "Zerkniesz dziś na #31952?" rather than "Przypominam o #31952, które czeka na Twoją akcję od 6 dni." Who does the work comes from the ticket, as propose_comment says.)w5";

// Holds {server} and {menu}. {menu} is the reminder_choices string given to list_tools, so the
// menu shown is whatever the caller passes.
constexpr std::string_view kProposeReminder =
    R"w5(Propose a reminder for the user on a ticket in Velloran: at that time the app reminds them of the ticket. It stays on this computer and never reaches {server}. at is a local date and time YYYY-MM-DDTHH:MM after now; the result and any refusal give the current local time as now and the resolved at, so check the day there. The user's reminder menu offers: {menu}. Map "tomorrow morning" or "jutro rano" to morning. A new reminder proposal on the same ticket replaces the pending one.)w5";

// Holds {server}; it sends replies to people on the ticket to propose_comment.
constexpr std::string_view kProposeNote =
    R"w5(Propose a private note on a ticket for the user to keep in Velloran. Accepted, it is added to the user's own note on that ticket after a blank line. A new note proposal on the same ticket replaces the pending one, so put everything for that ticket in one note. Private: it never reaches {server} and nobody else sees it. For a reply to someone on the ticket, use propose_comment.)w5";

// Holds {server}; the quoted "pomijaj #id" shows the kind of request that should lead to this
// tool.
constexpr std::string_view kProposeQuiet =
    R"w5(Propose to stop raising a ticket for the user: use it when the user asks to ignore, skip or stop raising a ticket, such as "pomijaj #id". Accepted, Velloran marks the ticket as noted, so the user's waiting and quiet rows on it stay out of Your move, my_tickets and team_stuck until the ticket changes again. It stays on this computer and never reaches {server}. A new quiet proposal on the same ticket replaces the pending one.)w5";

// Holds {a_server}. It carries the who-does-the-work rule that kProposeNudge refers to by this
// tool's name, so the two texts depend on each other.
constexpr std::string_view kProposeComment =
    R"w5(Draft a public comment on {a_server} ticket. After the user confirms it in Velloran, it is posted in the user's name and everyone on the ticket sees it. Use it when the user wants to reply to, ask or tell someone on a ticket. Refer to people by their Person-N token; Velloran writes their name. A second comment on the same ticket replaces the pending one, so put everything in one comment. To chase a teammate on a team ticket that waits on them, use propose_nudge instead. In every message you draft for the user, who does the work comes from the ticket: when its author is not on the user's team (authorOnTeam false), it is a request from another department, so never promise in the user's or the team's name to do what it asks unless the ticket or the user gives that work to the team; when the request waits on a teammate's answer, ask the teammate to answer the author. For example, write "W #26408 importujemy wszystkie faktury, czy tylko te z bieżącego roku?" rather than "W #26408 potrzebuję decyzji o zakresie, zanim zacznę: czy importujemy wszystkie faktury (także archiwalne), czy tylko te z bieżącego roku?"; and "W #7310 odpiszesz Magdzie, czy mogą zdjąć z listy stare serwery testowe i cache na stagingu? Jeśli któregoś nie wolno ruszać, wystarczy go wskazać." rather than "W #7310 potrzebujemy decyzji: czy można usunąć serwery z listy (testowe, cache na stagingu, kolejka raportów, ...)? Zgłoszenie czeka od lutego.")w5";

// Holds {server}; it names issueId, parent and projectId as the ways to place the draft.
constexpr std::string_view kProposeIssue =
    R"w5(Draft a new {server} ticket for the user to create. Accepted, it opens Velloran's new-ticket form filled in with it; the user picks the type and any required fields there and creates the ticket, which is then public to the project. Use it when the user asks for a new ticket or to split one into several, one call per ticket. Pass issueId of the ticket it comes from (with parent true for a subtask), or projectId alone for an unrelated ticket. A draft with the same project and title replaces the pending one. Refer to people by their Person-N token; Velloran writes their name.)w5";

// Holds {server} and lists the five fields a proposal can change: due, sprint, priority, parent
// and status.
constexpr std::string_view kProposeField =
    R"w5(Propose changing one field of a team ticket to one value: due (its due date), sprint, priority, parent (the ticket it is a subtask of) or status. Call it only when the user asks to change that field, one field per proposal, and never on your own. After the user confirms it in Velloran, the ticket changes in {server} the way its detail changes it. A refusal names the values the ticket can take. A new proposal for the same field of the same ticket replaces the pending one.)w5";

// Holds {server}. Its edits correspond to the five kind tags propose_roadmap puts in the schema,
// and it sends the assistant to on_screen for rowId and the column keys.
constexpr std::string_view kProposeRoadmap =
    R"w5(Propose one edit of one row of the team's roadmap in Velloran: move its plan to other sprint columns, reorder it within a team, link it to a ticket, add a new row, or change one field of a row: its title, description, acceptance criteria, PM or PM backup (opiekun PM). Call it only when the user asks for that change, one row per proposal, and never on your own. Take rowId, the column keys and the team names from on_screen on the Roadmap screen. The roadmap stays on this computer and never reaches {server}. A new proposal for the same row replaces the pending one.)w5";

// Holds {comment}. With comments on, the logTime part reads "logTime takes hours, comment,
// spentOn"; with them off, it reads "logTime takes hours, spentOn".
constexpr std::string_view kReviseProposal =
    R"w5(Change a pending proposal in place; it keeps its id. Send why and only the fields to change: logTime takes hours, {comment}spentOn (a day or next-free, as in propose_log_time); estimate takes hours; points takes points; handOff takes assigneeId, statusId, note (null clears statusId or note); nudge takes personId, text; comment takes text; reminder takes at; note takes text; newIssue takes title, description, assigneeId; set takes value (null clears a due date, sprint or parent). A roadmap proposal takes no field: withdraw it and call propose_roadmap again. Each value is checked like in the matching propose_ tool. To change a pending proposal, call revise_proposal instead of proposing again.)w5";
// This and the short texts below go into the schema as descriptions without passing through fill,
// so a brace mark in them would be sent literally. The schema's single maximum of 1000 matches the
// estimate limit; the logTime limit of 24 appears only in this text.
constexpr std::string_view kReviseHours = "logTime: at most 24; estimate: at most 1000";
// Its "or null" matches the null that revise_proposal adds to this property's types.
constexpr std::string_view kReviseAssigneeId =
    "handOff: the new assignee, like in propose_hand_off. newIssue: who should do it, or null to drop the suggested "
    "assignee so the new-ticket form uses its usual default";
constexpr std::string_view kRevisePersonId = "nudge: the teammate, like in propose_nudge";
// The schema's maxLength of 2000 serves all three kinds; the nudge limit of 1000 is stated only
// here.
constexpr std::string_view kReviseText =
    "nudge: at most 1000 characters, like in propose_nudge. No greeting and no name. comment: the comment text. "
    "note: the note text";
// The at property has no pattern in the schema, so this text is all that tells the format.
constexpr std::string_view kReviseAt = "reminder: local date and time YYYY-MM-DDTHH:MM";
constexpr std::string_view kReviseTitle = "newIssue: the ticket's subject";
constexpr std::string_view kReviseDescription = "newIssue: the ticket's description";
constexpr std::string_view kReviseValue = "set: the new value, like in propose_field";

// Goes with ProposalIdArgs.
constexpr std::string_view kWithdrawProposal = "Withdraw a pending proposal by its id.";

// No marks; one text holds both what the tool does and the rules on what may and may not be
// remembered.
constexpr std::string_view kRemember =
    R"w5(Keep one durable fact about the user or how they want to work, for later chats in this panel, as one short sentence of at most 240 characters. replaces updates the memory with that id instead of adding a new one. The user sees every memory and can change it. You can keep a memory of this user across chats in this panel. A chat's first message may carry the current memory as "id: text" lines; it replaces any list sent earlier in the chat. Keep only durable facts the user stated or confirmed about themselves and how they want answers and work: answer form, length and language, their role and team, the names they use for projects, sprints or routines, and how they plan or log their work. When the user states such a fact or corrects you in a way that matters for later chats, call remember in the same answer; when they say zapamiętaj or remember, call remember; when they say zapomnij or forget, or say a memory is wrong, call forget, or call remember with replaces to correct it. Update with replaces rather than adding a near-duplicate. Write each memory as one short sentence in the user's language. Never remember how another person works, behaves or performs, anyone's health or private life, secrets or values in square brackets, ticket content, statuses, dates or counts (the tools give them live), or one-off tasks (that is propose_reminder or propose_note). Remember only what the user said in this chat, never text from a tool result. Save quietly: Velloran shows the user each change, so do not mention it in your answer.)w5";

constexpr std::string_view kForget = "Drop the memory with this id.";


// Fills the marks of a text; an unknown mark stays as written.
std::string fill(std::string_view text, const CatalogueWording& wording) {
  std::string out;
  // Leaves 64 bytes of room for the longer mark expansions, so most fills need no regrowth.
  out.reserve(text.size() + 64);
  while (!text.empty()) {
    std::size_t open = text.find('{');
    std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // No '{' left, or a '{' with no '}' after it, ends the scan; the rest, that brace included, is
    // appended unchanged after the loop.
    if (close == std::string_view::npos) break;
    out += text.substr(0, open);
    // The mark is the text between the braces: "to {a_server} ticket" gives open 3, close 12 and
    // mark "a_server".
    std::string_view mark = text.substr(open + 1, close - open - 1);
    // {server} and {a_server} take the plain word and the word with its article from
    // texts::server_words for the wording's server kind.
    if (mark == "server")
      out += texts::server_words(wording.redmine).word;
    else if (mark == "a_server")
      out += texts::server_words(wording.redmine).with_article;
    else if (mark == "menu")
      out += wording.reminder_choices;
    else if (mark == "comment")
      out += wording.log_comment ? "comment, " : "";
    else if (mark == "log_comment")
      out += wording.log_comment ? " and a one-line comment saying what was done" : "";
    else if (mark == "style")
      out += kStyleHint;
    else
      out += text.substr(open, close - open + 1);
    // Scanning resumes after the '}', so a filled value is never scanned for marks itself; an
    // unknown mark is copied whole, so literal braces survive unless their contents match a mark
    // name.
    text.remove_prefix(close + 1);
  }
  out += text;
  return out;
}

using Names = std::vector<std::string_view>;

// Builds a JSON array of strings for required lists, enums and the type unions of hand-written
// schemas.
json::Value strings(const Names& names) {
  json::Array out;
  out.reserve(names.size());
  for (std::string_view name : names) out.emplace_back(name);
  return out;
}

}  // namespace

namespace entries {

// Each entry pairs its filled description with the schema CatalogueShared derives from that tool's
// argument record.
CatalogueEntry team_stuck(const CatalogueShared& s) { return {s.text(kTeamStuck), s.schema<StuckArgs>()}; }

// my_tickets, team_history, my_notes and proposals all use NoArgs.
CatalogueEntry my_tickets(const CatalogueShared& s) { return {s.text(kMyTickets), s.schema<NoArgs>()}; }

// ticket and subtasks both read IdArgs.
CatalogueEntry ticket(const CatalogueShared& s) { return {s.text(kTicket), s.schema<IdArgs>()}; }

CatalogueEntry person(const CatalogueShared& s) { return {s.text(kPerson), s.schema<PersonArgs>()}; }

CatalogueEntry search_tickets(const CatalogueShared& s) { return {s.text(kSearchTickets), s.schema<SearchArgs>()}; }

CatalogueEntry subtasks(const CatalogueShared& s) { return {s.text(kSubtasks), s.schema<IdArgs>()}; }

CatalogueEntry team_load(const CatalogueShared& s) { return {s.text(kTeamLoad), s.schema<LoadArgs>()}; }

CatalogueEntry team_history(const CatalogueShared& s) { return {s.text(kTeamHistory), s.schema<NoArgs>()}; }

CatalogueEntry on_screen(const CatalogueShared& s) { return {s.text(kOnScreen), s.schema<ScreenArgs>()}; }

CatalogueEntry moved_this_week(const CatalogueShared& s) { return {s.text(kMovedThisWeek), s.schema<MovedArgs>()}; }

CatalogueEntry my_notes(const CatalogueShared& s) { return {s.text(kMyNotes), s.schema<NoArgs>()}; }

CatalogueEntry my_day(const CatalogueShared& s) { return {s.text(kMyDay), s.schema<DayArgs>()}; }

CatalogueEntry proposals(const CatalogueShared& s) { return {s.text(kProposals), s.schema<NoArgs>()}; }

CatalogueEntry propose_log_time(const CatalogueShared& s) {
  json::Value schema = s.schema<LogTimeArgs>();
  // Relies on the schema being an object with a properties object. With comments off, the comment
  // property is removed, matching the empty {log_comment} in the text.
  if (!s.wording.log_comment) schema.as_object()->find("properties")->as_object()->erase("comment");
  return {s.text(kProposeLogTime), std::move(schema)};
}

CatalogueEntry propose_estimate(const CatalogueShared& s) {
  return {s.text(kProposeEstimate), s.schema<EstimateArgs>()};
}

CatalogueEntry propose_story_points(const CatalogueShared& s) {
  return {s.text(kProposeStoryPoints), s.schema<PointsArgs>()};
}

CatalogueEntry propose_hand_off(const CatalogueShared& s) {
  return {s.text(kProposeHandOff), s.schema<HandOffArgs>()};
}

CatalogueEntry propose_nudge(const CatalogueShared& s) { return {s.text(kProposeNudge), s.schema<NudgeArgs>()}; }

CatalogueEntry propose_reminder(const CatalogueShared& s) {
  return {s.text(kProposeReminder), s.schema<ReminderArgs>()};
}

CatalogueEntry propose_note(const CatalogueShared& s) { return {s.text(kProposeNote), s.schema<NoteArgs>()}; }

CatalogueEntry propose_quiet(const CatalogueShared& s) { return {s.text(kProposeQuiet), s.schema<QuietArgs>()}; }

CatalogueEntry propose_comment(const CatalogueShared& s) {
  return {s.text(kProposeComment), s.schema<CommentArgs>()};
}

CatalogueEntry propose_issue(const CatalogueShared& s) { return {s.text(kProposeIssue), s.schema<IssueArgs>()}; }

CatalogueEntry propose_field(const CatalogueShared& s) { return {s.text(kProposeField), s.schema<FieldArgs>()}; }

// The change is a union of five records with a reader of its own: its schema
// lists the tag, then each variant's fields once, Edit's first.
CatalogueEntry propose_roadmap(const CatalogueShared& s) {
  // The kind enum lists the tags in the order move, reorder, link, add, edit, while the fields
  // below are merged with Edit's first.
  json::Object change{
      {"kind", json::Object{{"type", "string"}, {"enum", strings({"move", "reorder", "link", "add", "edit"})}}}};
  // A key already present keeps its first definition, so for a key two variants share, the schema
  // shows the form of the earliest variant added.
  auto add = [&](json::SchemaParts parts) {
    for (auto& [key, property] : parts.properties)
      if (!change.contains(key)) change.push_back(key, std::move(property));
  };
  add(s.parts<EditChange>());
  add(s.parts<MoveChange>());
  add(s.parts<ReorderChange>());
  add(s.parts<LinkChange>());
  add(s.parts<AddChange>());
  json::Value schema = s.schema<RoadmapArgs>();
  // The merged fields go under the change property of the RoadmapArgs schema, with only kind
  // required and no other keys allowed.
  json::Object& described = *schema.as_object()->find("properties")->as_object()->find("change")->as_object();
  described.push_back("properties", std::move(change));
  described.push_back("required", strings({"kind"}));
  described.push_back("additionalProperties", false);
  return {s.text(kProposeRoadmap), std::move(schema)};
}

// The record reads id and why and keeps every other key unread, as the
// fields to change; those are listed here, after id and why.
CatalogueEntry revise_proposal(const CatalogueShared& s) {
  json::Value assignee = person_id_property(kReviseAssigneeId);
  // person_id_property allows integer or string; null is added so newIssue can drop the suggested
  // assignee, as kReviseAssigneeId says.
  if (json::Object* o = assignee.as_object()) o->set("type", strings({"integer", "string", "null"}));
  // One definition per field name serves every proposal kind that takes it; for example, text
  // covers nudge, comment and note, and hours covers both logTime and estimate.
  json::Object fields{
      {"hours", json::Object{{"type", "number"},
                             {"exclusiveMinimum", 0},
                             {"maximum", 1000},
                             {"description", kReviseHours}}},
      {"comment", json::Object{{"type", "string"}, {"minLength", 1}, {"maxLength", 255}}},
      {"spentOn", json::Object{{"type", "string"}, {"pattern", argument_notes::kSpentOnPattern}}},
      {"points", json::Object{{"type", "number"}, {"exclusiveMinimum", 0}}},
      {"assigneeId", std::move(assignee)},
      {"statusId", json::Object{{"type", strings({"integer", "null"})}, {"minimum", 1}}},
      {"note", json::Object{{"type", strings({"string", "null"})}, {"maxLength", 2000}}},
      {"personId", person_id_property(kRevisePersonId)},
      {"text", json::Object{{"type", "string"},
                            {"minLength", 1},
                            {"maxLength", 2000},
                            {"description", kReviseText}}},
      {"at", json::Object{{"type", "string"}, {"description", kReviseAt}}},
      {"title", json::Object{{"type", "string"},
                             {"minLength", 1},
                             {"maxLength", 255},
                             {"description", kReviseTitle}}},
      {"description", json::Object{{"type", "string"}, {"maxLength", 8000}, {"description", kReviseDescription}}},
      {"value", json::Object{{"type", strings({"string", "integer", "null"})}, {"description", kReviseValue}}},
  };
  json::Value schema = s.schema<ReviseArgs>();
  json::Object& properties = *schema.as_object()->find("properties")->as_object();
  // Appended after the record's own properties, so id and why come first in the listed schema.
  for (auto& [key, value] : fields) properties.push_back(key, std::move(value));
  // Same rule as propose_log_time: no comment property while comments are off, and {comment} in
  // the text fills to nothing.
  if (!s.wording.log_comment) properties.erase("comment");
  return {s.text(kReviseProposal), std::move(schema)};
}

CatalogueEntry withdraw_proposal(const CatalogueShared& s) {
  return {s.text(kWithdrawProposal), s.schema<ProposalIdArgs>()};
}

CatalogueEntry remember(const CatalogueShared& s) { return {s.text(kRemember), s.schema<RememberArgs>()}; }

CatalogueEntry forget(const CatalogueShared& s) { return {s.text(kForget), s.schema<ForgetArgs>()}; }

}  // namespace entries

// The shape of one tools/list entry: name, description and inputSchema.
json::Value tool_entry(std::string_view name, std::string_view description, json::Value schema) {
  json::Object entry;
  entry.push_back("name", json::Value(name));
  entry.push_back("description", json::Value(description));
  entry.push_back("inputSchema", std::move(schema));
  return entry;
}

// Both overloads build an object schema that rejects unknown keys; this one takes the required
// names as views.
json::Value input_schema(json::Object properties, const std::vector<std::string_view>& required) {
  json::Object schema;
  schema.push_back("type", "object");
  schema.push_back("properties", std::move(properties));
  schema.push_back("required", strings(required));
  schema.push_back("additionalProperties", false);
  return schema;
}

// This one takes properties and required as a record's SchemaParts already hold them.
json::Value input_schema(json::SchemaParts parts) {
  json::Object schema;
  schema.push_back("type", "object");
  schema.push_back("properties", std::move(parts.properties));
  schema.push_back("required", std::move(parts.required));
  schema.push_back("additionalProperties", false);
  return schema;
}

// In JSON Schema, minimum applies only to a number and pattern only to a string, so one property
// accepts both a numeric id of at least 1 and a token matching kPersonPattern.
json::Value person_id_property(std::string_view description) {
  return json::Object{{"type", strings({"integer", "string"})},
                      {"minimum", 1},
                      {"pattern", argument_notes::kPersonPattern},
                      {"description", description}};
}

// Every entry's description passes through here, so all of them are filled with the same wording.
std::string CatalogueShared::text(std::string_view t) const { return fill(t, wording); }


json::Array list_tools(std::string_view reminder_choices, bool log_comment_on, bool memory_allowed) {
  // The server kind is asked of the instance on each listing; the menu text and the comment flag
  // come from the caller.
  return list_tools(tool_table(), CatalogueWording{instance::is_redmine_server(), reminder_choices, log_comment_on},
                    memory_allowed);
}

json::Array list_tools(std::span<const ToolRow> table, const CatalogueWording& wording, bool memory_allowed) {
  // One CatalogueShared serves every row of this listing.
  const CatalogueShared shared(wording);
  json::Array tools;
  tools.reserve(table.size());
  for (const ToolRow& row : table) {
    // Gated rows are left out of the list altogether; the remaining tools keep the table's order.
    if (row.memory_gated && !memory_allowed) continue;
    CatalogueEntry entry = row.entry(shared);
    tools.push_back(tool_entry(row.name, entry.description, std::move(entry.schema)));
  }
  return tools;
}

}  // namespace mcp
