// The `tools/list` catalogue: the tools offered to the assistant, in their
// fixed order, each with its name, a description written for the assistant
// and a JSON Schema of its arguments, written from the declaration of the
// argument record the tool reads (mcp/call/arguments.h).
//
// The catalogue is rebuilt for every request and depends on four inputs
// only: the process-wide server kind (the server word, "Redmine" or
// "Easy8"), the reminder-menu text of the moment, the user's log-comment
// switch and whether the memory tools are allowed. Everything else is fixed
// text. The schemas describe the arguments; nothing here validates a call
// (each tool reads its own argument record). Nothing here fails.
//
// Schemas keep their keys in a fixed order and write numbers as integers
// ("maximum": 24, never 24.0). Without the log-comment switch, "comment" is
// taken out of the properties of `propose_log_time` and `revise_proposal`
// the way a JSON object erases a key: the last property moves into its place,
// so `propose_log_time` reads issueId, hours, why, spentOn.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/schema.h"
#include "json/value.h"
#include "mcp/call/arguments.h"

namespace mcp {

// What the wording of an entry depends on.
struct CatalogueWording {
  bool redmine = false;
  std::string_view reminder_choices;  // inserted unchanged into `propose_reminder`
  bool log_comment = true;
};

// {"type": "object", "properties", "required", "additionalProperties": false}.
[[nodiscard]] json::Value input_schema(json::Object properties, const std::vector<std::string_view>& required);
[[nodiscard]] json::Value input_schema(json::SchemaParts parts);

// The wording of one catalogue, as its entries use it.
struct CatalogueShared {
  const CatalogueWording& wording;

  explicit CatalogueShared(const CatalogueWording& w) : wording(w) {}
  // The text with its marks filled in.
  [[nodiscard]] std::string text(std::string_view t) const;
  // An argument record's properties and required keys (mcp/call/arguments.h),
  // its descriptions filled in.
  template <class Args>
  [[nodiscard]] json::SchemaParts parts() const {
    return json::schema_of<Args>([this](std::string_view t) { return text(t); });
  }
  // The input schema of the tool that reads the record.
  template <class Args>
  [[nodiscard]] json::Value schema() const {
    return input_schema(parts<Args>());
  }
};

// A tool's description and input schema; its row of the tool table
// (mcp/protocol/tools.h) gives the name.
struct CatalogueEntry {
  std::string description;
  json::Value schema;
};

struct ToolRow;

// The tool entries in the order of the tool table, worded for the current
// server kind: 27 entries ending with `withdraw_proposal`, or 29 with
// `remember` and `forget` when the memory tools are allowed.
[[nodiscard]] json::Array list_tools(std::string_view reminder_choices, bool log_comment_on, bool memory_allowed);

// The same over a given table.
[[nodiscard]] json::Array list_tools(std::span<const ToolRow> table, const CatalogueWording& wording,
                                     bool memory_allowed);

// {"name", "description", "inputSchema"}.
[[nodiscard]] json::Value tool_entry(std::string_view name, std::string_view description, json::Value schema);

// A person argument that takes a ticket-server user id or a pseudonym token:
// {"type": ["integer", "string"], "minimum": 1, "pattern": "^Person-[0-9]+$",
// "description"}.
[[nodiscard]] json::Value person_id_property(std::string_view description);

// The entry of each tool, for its row of the tool table.
namespace entries {
CatalogueEntry team_stuck(const CatalogueShared& s);
CatalogueEntry my_tickets(const CatalogueShared& s);
CatalogueEntry ticket(const CatalogueShared& s);
CatalogueEntry person(const CatalogueShared& s);
CatalogueEntry search_tickets(const CatalogueShared& s);
CatalogueEntry subtasks(const CatalogueShared& s);
CatalogueEntry team_load(const CatalogueShared& s);
CatalogueEntry team_history(const CatalogueShared& s);
CatalogueEntry on_screen(const CatalogueShared& s);
CatalogueEntry moved_this_week(const CatalogueShared& s);
CatalogueEntry my_notes(const CatalogueShared& s);
CatalogueEntry my_day(const CatalogueShared& s);
CatalogueEntry proposals(const CatalogueShared& s);
CatalogueEntry propose_log_time(const CatalogueShared& s);
CatalogueEntry propose_estimate(const CatalogueShared& s);
CatalogueEntry propose_story_points(const CatalogueShared& s);
CatalogueEntry propose_hand_off(const CatalogueShared& s);
CatalogueEntry propose_nudge(const CatalogueShared& s);
CatalogueEntry propose_reminder(const CatalogueShared& s);
CatalogueEntry propose_note(const CatalogueShared& s);
CatalogueEntry propose_quiet(const CatalogueShared& s);
CatalogueEntry propose_comment(const CatalogueShared& s);
CatalogueEntry propose_issue(const CatalogueShared& s);
CatalogueEntry propose_field(const CatalogueShared& s);
CatalogueEntry propose_roadmap(const CatalogueShared& s);
CatalogueEntry revise_proposal(const CatalogueShared& s);
CatalogueEntry withdraw_proposal(const CatalogueShared& s);
CatalogueEntry remember(const CatalogueShared& s);
CatalogueEntry forget(const CatalogueShared& s);
}  // namespace entries

}  // namespace mcp
