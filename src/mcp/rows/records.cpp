/*
 * Writes each small screen and file record as a JSON value by handing it to json::to_value. The
 * one exception is the dropped marker, which is written by hand.
 */
#include "mcp/rows/records.h"

#include "json/record.h"

namespace screen {

json::Value serialize_fact(const Fact& fact) { return json::to_value(fact); }
json::Value serialize_why(const Why& why) { return json::to_value(why); }
json::Value serialize_usual(const Usual& usual) { return json::to_value(usual); }

// A dropped marker becomes a one-key object naming the sprint, the bare text "none", or "other".
// Other breaks out of the switch so that a kind value outside the enum also reaches the final
// return and is written as "other".
json::Value serialize_dropped(const sprint_report::Dropped& dropped) {
  using Kind = sprint_report::Dropped::Kind;
  switch (dropped.kind) {
    case Kind::Sprint: return json::Object{{"sprint", dropped.name}};
    case Kind::None: return "none";
    case Kind::Other: break;
  }
  return "other";
}

json::Value serialize_reason_kind(team_history::ReasonKind kind) { return json::to_value(kind); }
json::Value serialize_detail(const Detail& detail) { return json::to_value(detail); }
json::Value serialize_absent(const absence::Absent& absent) { return json::to_value(absent); }

}  // namespace screen

namespace files {

json::Value write_row_state_value(const screen::RowState& state) { return json::to_value(state); }
json::Value write_section_name(screen::Section section) { return json::to_value(section); }
json::Value write_range_name(screen::Range range) { return json::to_value(range); }
json::Value write_sprint_value(const Sprint& sprint) { return json::to_value(sprint); }
json::Value write_view_value(const screen::View& view) { return json::to_value(view); }

}  // namespace files
