// The writers of the small records that screens and tools put into their
// replies: each gives the record's one written form as a JSON value, which
// the caller places under its own key. None fails; none is read back.
//
//   serialize_dropped(Dropped{Kind::None})            -> "none"
//   serialize_dropped(Dropped{Kind::Sprint, "S 12"})  -> {"sprint":"S 12"}
//   files::write_row_state_value(Done{.early = false}) -> {"kind":"done","early":false}
#pragma once

#include "analytics/absence.h"
#include "analytics/screen_records.h"
#include "analytics/sprint_report.h"
#include "analytics/team_history.h"
#include "json/value.h"
#include "mcp/call/screen_view.h"
#include "velloran/settings.h"

namespace screen {

[[nodiscard]] json::Value serialize_fact(const Fact& fact);
[[nodiscard]] json::Value serialize_why(const Why& why);
[[nodiscard]] json::Value serialize_usual(const Usual& usual);
[[nodiscard]] json::Value serialize_dropped(const sprint_report::Dropped& dropped);
[[nodiscard]] json::Value serialize_reason_kind(team_history::ReasonKind kind);
[[nodiscard]] json::Value serialize_detail(const Detail& detail);
[[nodiscard]] json::Value serialize_absent(const absence::Absent& absent);

}  // namespace screen

namespace files {

[[nodiscard]] json::Value write_row_state_value(const screen::RowState& state);
[[nodiscard]] json::Value write_section_name(screen::Section section);
[[nodiscard]] json::Value write_range_name(screen::Range range);
[[nodiscard]] json::Value write_sprint_value(const Sprint& sprint);
[[nodiscard]] json::Value write_view_value(const screen::View& view);

}  // namespace files
