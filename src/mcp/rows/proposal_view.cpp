/*
 * Renders one stored proposal into the view the assistant reads. render turns its action into a
 * record with people labelled and free texts drafted; word_action then words those texts, using
 * the assistant's kept wordings from `masked`; action_object writes the record, tagged with its
 * kind. For a revised proposal, older_action rebuilds the earlier action from `previous`, and
 * previous_object reports just the changed keys as that action writes them. The mask state is
 * shared and numbers labels as it goes, so proposal_row's order of calls fixes the numbering:
 * current action, older action, subject, why, then the wordings.
 */
#include "mcp/rows/proposal_view.h"

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include "mcp/call/read_frame.h"
#include "privacy/labels.h"

namespace mcp {
namespace {

// The free texts of a view, in the order they are worded and, where the
// level withholds them, left out (then `previous`).
constexpr std::array<std::string_view, 7> kProposalWithheldKeys{"why",   "text",        "note",    "comment",
                                                                "title", "description", "previous"};

// ---- The kinds' records: every text privacy's ----------------------------------

struct ShownLogTime {
  double hours = 0;
  // The day as day_to_value writes it.
  json::Value spentOn;
  mask::ProposalText comment;
};
struct ShownHandOff {
  // The person id as privacy writes it, beside the labelled name.
  json::Value assigneeId;
  mask::Shown assignee;
  // Status id and name travel together when the hand-off also changes the status.
  std::optional<std::uint64_t> statusId;
  std::optional<mask::Shown> status;
  std::optional<mask::ProposalText> note;
};
// A comment's or a note's.
struct ShownText {
  mask::ProposalText text;
};
struct ShownNudge {
  json::Value personId;
  mask::Shown person;
  mask::ProposalText text;
};
struct ShownNewIssue {
  std::uint64_t projectId = 0;
  mask::Shown project;
  mask::ProposalText title;
  mask::ProposalText description;
  // Stays a default json::Value when the proposal names an assignee without an id, or names none.
  json::Value assigneeId;
  std::optional<mask::Shown> assignee;
  bool parent = false;
};
// The field, value and current value pass through as stored; only the two labels are masked, as
// names.
struct ShownSet {
  json::Value field;
  std::optional<json::Value> value;
  std::optional<mask::Shown> label;
  std::optional<json::Value> current;
  std::optional<mask::Shown> currentLabel;
};
struct ShownRoadmap {
  std::string rowId;
  mask::Shown row;
  // Already written by change_value, so its texts are masked before this record exists.
  json::Value change;  // "kind" and the change's keys, from the records below
};

struct ShownReorder {
  mask::Shown team;
  std::optional<std::string> before;
};
struct ShownAdd {
  mask::Shown team;
  mask::Shown title;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::uint64_t> issueId;
};
// What a row's text reads as when privacy gives none: the empty person
// field as it is, a withheld description as the sentence below.
enum class RowTextAbsent { Empty, Hidden };
// `shown` when privacy produced text; otherwise `absent` chooses what gets written.
struct RowText {
  std::optional<mask::Shown> shown;
  RowTextAbsent absent = RowTextAbsent::Empty;
};
struct ShownEdit {
  // The edited row field as row_field_to_value writes it; value and was are shown by the same
  // field rule.
  json::Value field;
  RowText value;
  RowText was;
};

}  // namespace
}  // namespace mcp

template <>
struct json::Codec<mcp::RowText> {
  // Writes the shown text, else an empty string, or kWithheldText for a Hidden absence.
  static Value write(const mcp::RowText& text) {
    if (text.shown) return Value(text.shown->text());
    return Value(std::string(text.absent == mcp::RowTextAbsent::Hidden ? mask::kWithheldText : std::string_view{}));
  }
  static Value write(mcp::RowText&& text) {
    // The rvalue overload moves the text out. In the fallback, `text` is an lvalue, so the const
    // overload runs rather than this one.
    if (text.shown) return Value(std::move(*text.shown).take_text());
    return write(text);
  }
};

// Specialises json::Record for one record; R lets the field lists name members as &R::member.
#define W5_PROPOSAL_ROW(T, ...)                             \
  template <>                                               \
  struct json::Record<mcp::T> {                             \
    using R = mcp::T;                                       \
    static constexpr std::string_view name = #T;            \
    static constexpr auto fields = std::tuple{__VA_ARGS__}; \
  }

W5_PROPOSAL_ROW(ShownLogTime, json::required("hours", &R::hours), json::required("spentOn", &R::spentOn),
                json::required("comment", &R::comment));
W5_PROPOSAL_ROW(ShownHandOff, json::required("assigneeId", &R::assigneeId), json::required("assignee", &R::assignee),
                json::optional("statusId", &R::statusId), json::optional("status", &R::status),
                json::optional("note", &R::note));
W5_PROPOSAL_ROW(ShownText, json::required("text", &R::text));
W5_PROPOSAL_ROW(ShownNudge, json::required("personId", &R::personId), json::required("person", &R::person),
                json::required("text", &R::text));
W5_PROPOSAL_ROW(ShownNewIssue, json::required("projectId", &R::projectId), json::required("project", &R::project),
                json::required("title", &R::title), json::required("description", &R::description),
                json::required("assigneeId", &R::assigneeId), json::optional("assignee", &R::assignee),
                json::required("parent", &R::parent));
W5_PROPOSAL_ROW(ShownSet, json::required("field", &R::field), json::optional("value", &R::value),
                json::optional("label", &R::label), json::optional("current", &R::current),
                json::optional("currentLabel", &R::currentLabel));
W5_PROPOSAL_ROW(ShownRoadmap, json::required("rowId", &R::rowId), json::required("row", &R::row),
                json::required("change", &R::change));
W5_PROPOSAL_ROW(ShownReorder, json::required("team", &R::team), json::optional("before", &R::before));
W5_PROPOSAL_ROW(ShownAdd, json::required("team", &R::team), json::required("title", &R::title),
                json::optional("from", &R::from), json::optional("to", &R::to),
                json::optional("issueId", &R::issueId));
W5_PROPOSAL_ROW(ShownEdit, json::required("field", &R::field), json::required("value", &R::value),
                json::required("was", &R::was));

#undef W5_PROPOSAL_ROW

namespace mcp {
namespace {

// A kind that carries no text (estimates, points, reminders, quiet; a
// roadmap move or link) is written as stored.
struct AsStored {};

using ShownAction =
    std::variant<AsStored, ShownLogTime, ShownHandOff, ShownText, ShownNudge, ShownNewIssue, ShownSet, ShownRoadmap>;
using ShownChange = std::variant<AsStored, ShownReorder, ShownAdd, ShownEdit>;

// "kind" first, then the record's keys, its texts moved out of `row`.
template <class Row>
json::Object tagged(std::string_view kind, Row&& row) {
  json::Object out;
  // "kind" goes first so it leads the object; write_fields then appends the record's own keys,
  // moving its texts.
  out.push_back("kind", std::string(kind));
  json::Codec<std::remove_cvref_t<Row>>::write_fields(out, std::move(row));
  return out;
}

std::optional<mask::Shown> shown_set_label(mask::MaskState& mask, const std::optional<std::string>& text) {
  // A missing label stays missing instead of masking an empty string.
  if (!text) return std::nullopt;
  return mask::show(mask, mask::TextKind::Name, *text);
}

RowText row_text(mask::MaskState& mask, proposals::RowField field, const std::string& text) {
  switch (field) {
    // A title is a name; when privacy gives none, the default Empty absence writes an empty
    // string.
    case proposals::RowField::Title: return {mask::show(mask, mask::TextKind::Name, text)};
    case proposals::RowField::Info:
    // Info and Ac are free texts; when privacy withholds them, the Hidden absence writes the
    // withheld sentence.
    case proposals::RowField::Ac: return {mask::show(mask, mask::TextKind::Text, text), RowTextAbsent::Hidden};
    case proposals::RowField::Pm:
    case proposals::RowField::PmBackup:
      // An empty Pm or PmBackup means no one and is written as an empty string, without asking
      // privacy.
      if (text.empty()) return {};
      return {mask::show_person_named(mask, text)};
  }
  return {};
}

json::Value change_value(mask::MaskState& mask, const proposals::RoadmapChange& change) {
  // The first visit builds masked records for reorder, add and edit; every other change kind
  // becomes AsStored.
  ShownChange shown = std::visit(
      [&](const auto& c) -> ShownChange {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, proposals::Reorder>) {
          return ShownReorder{*mask::show(mask, mask::TextKind::Name, c.team), c.before};
        } else if constexpr (std::is_same_v<C, proposals::Add>) {
          // Team is shown before title, which fixes the order of the two masking calls.
          auto team = *mask::show(mask, mask::TextKind::Name, c.team);
          auto title = *mask::show(mask, mask::TextKind::Name, c.title);
          return ShownAdd{std::move(team), std::move(title), c.from, c.to, c.issue_id};
        } else if constexpr (std::is_same_v<C, proposals::Edit>) {
          RowText value = row_text(mask, c.field, c.value);
          // Value before was, for the same reason of call order.
          RowText was = row_text(mask, c.field, c.was);
          return ShownEdit{proposals::row_field_to_value(c.field), std::move(value), std::move(was)};
        } else {
          return AsStored{};
        }
      },
      change);
  // The second visit writes the result. AsStored uses the stored change's own writer; the others
  // are tagged with the change's kind name.
  return std::visit(
      [&](auto& s) -> json::Value {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, AsStored>)
          return proposals::roadmap_change_to_value(change);
        else
          return tagged(proposals::change_kind_name(change), std::move(s));
      },
      shown);
}

// The kind's record, its texts drafted and its people labelled in the order
// the call has always numbered them.
ShownAction render(mask::MaskState& mask, const proposals::Action& action) {
  using proposals::Comment, proposals::HandOff, proposals::LogTime, proposals::NewIssue, proposals::Note,
      proposals::Nudge, proposals::Roadmap, proposals::Set;
  return std::visit(
      [&](const auto& a) -> ShownAction {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, LogTime>) {
          // The comment is only drafted here; word_action words it later.
          return ShownLogTime{a.hours, proposals::day_to_value(a.spent_on), mask::draft_proposal_text(mask, a.comment)};
        } else if constexpr (std::is_same_v<A, HandOff>) {
          auto assignee = mask::show_person(mask, a.assignee_id, a.assignee);
          std::optional<mask::ProposalText> note;
          if (a.note) note = mask::draft_proposal_text(mask, *a.note);
          return ShownHandOff{mask::person_id_json(mask, a.assignee_id), std::move(assignee), a.status_id,
                              a.status ? mask::show(mask, mask::TextKind::Vocabulary, *a.status) : std::nullopt,
                              std::move(note)};
        } else if constexpr (std::is_same_v<A, Comment> || std::is_same_v<A, Note>) {
          // Comment and Note share one record that holds a single text.
          return ShownText{mask::draft_proposal_text(mask, a.text)};
        } else if constexpr (std::is_same_v<A, Nudge>) {
          auto person = mask::show_person(mask, a.person_id, a.person);
          auto text = mask::draft_proposal_text(mask, a.text);
          return ShownNudge{mask::person_id_json(mask, a.person_id), std::move(person), std::move(text)};
        } else if constexpr (std::is_same_v<A, NewIssue>) {
          auto project = *mask::show(mask, mask::TextKind::Name, a.project);
          auto title = mask::draft_proposal_text(mask, a.title);
          auto description = mask::draft_proposal_text(mask, a.description);
          json::Value assignee_id;
          std::optional<mask::Shown> assignee;
          if (a.assignee_id) {
            // With an id but no name, the person is labelled with an empty name.
            assignee = mask::show_person(mask, *a.assignee_id, a.assignee.value_or(""));
            assignee_id = mask::person_id_json(mask, *a.assignee_id);
          } else if (a.assignee) {
            // A name without an id is no one's label: named as the views name people.
            assignee = mask::show_person_named(mask, *a.assignee);
          }
          return ShownNewIssue{a.project_id, std::move(project), std::move(title), std::move(description),
                               std::move(assignee_id), std::move(assignee), a.parent};
        } else if constexpr (std::is_same_v<A, Set>) {
          auto label = shown_set_label(mask, a.label);
          auto current_label = shown_set_label(mask, a.current_label);
          // field_to_value writes the field; the value and current value are copied as they are.
          return ShownSet{proposals::field_to_value(a.field), a.value, std::move(label), a.current,
                          std::move(current_label)};
        } else if constexpr (std::is_same_v<A, Roadmap>) {
          auto row = *mask::show(mask, mask::TextKind::Name, a.row);
          // The roadmap change goes through change_value, which masks the change's own texts after
          // the row name.
          return ShownRoadmap{a.row_id, std::move(row), change_value(mask, a.change)};
        } else {
          // Kinds without texts are written later by the stored action's writer.
          return AsStored{};
        }
      },
      action);
}

// The assistant's stored wording of `key`, when `kept` holds one.
const std::string* kept_wording(const json::Object* kept, std::string_view key) {
  // Null when there is no kept object or no such key; otherwise whatever as_string gives.
  const json::Value* value = kept != nullptr ? kept->find(key) : nullptr;
  return value != nullptr ? value->as_string() : nullptr;
}

// Words the kind's free texts whose keys `worded` lets through, in the
// order of their keys in the view.
template <class Pass>
void word_action(mask::MaskState& mask, ShownAction& shown, const json::Object* kept, Pass worded) {
  auto word = [&](std::string_view key, mask::ProposalText& text) {
    // A text whose key `worded` rejects stays drafted but unworded.
    if (worded(key)) mask::word_proposal_text(mask, text, kept_wording(kept, key));
  };
  std::visit(
      [&](auto& s) {
        using S = std::decay_t<decltype(s)>;
        // Only these four records hold free texts; Set, Roadmap and AsStored are left untouched.
        if constexpr (std::is_same_v<S, ShownLogTime>) {
          word("comment", s.comment);
        } else if constexpr (std::is_same_v<S, ShownHandOff>) {
          // A hand-off without a note has nothing to word.
          if (s.note) word("note", *s.note);
        } else if constexpr (std::is_same_v<S, ShownText> || std::is_same_v<S, ShownNudge>) {
          word("text", s.text);
        } else if constexpr (std::is_same_v<S, ShownNewIssue>) {
          // Title before description, the order of their keys in the view.
          word("title", s.title);
          word("description", s.description);
        }
      },
      shown);
}

// The kind's record written; its texts move out of `shown`.
json::Object action_object(const proposals::Action& action, ShownAction shown) {
  return std::visit(
      [&](auto& s) -> json::Object {
        using S = std::decay_t<decltype(s)>;
        // AsStored goes back to the stored action's writer, so text-free kinds appear exactly as
        // stored.
        if constexpr (std::is_same_v<S, AsStored>)
          return proposals::action_to_value(action);
        else
          return tagged(proposals::kind_name(action), std::move(s));
      },
      shown);
}

// The older action of a revised proposal: the current one with the changed
// keys set back; none when it cannot be put together again.
std::optional<proposals::Action> older_action(const proposals::Action& current, const json::Object& previous) {
  // Starts from the current action's full object, so keys `previous` does not name keep their
  // current values.
  json::Object fields = proposals::action_to_value(current);
  // set replaces existing keys and adds any key the current action lacks. For current hours 3 with
  // `previous` {"hours":2}, the merged object reads as the same action with 2 hours.
  for (const auto& [key, value] : previous) fields.set(key, value);
  auto older = proposals::read_action_from_value(json::Value(std::move(fields)));
  // A merged object that doesn't read as an action gives no older action, and the row then has no
  // `previous`.
  if (!older) return std::nullopt;
  return std::move(*older);
}

// The old values of the changed keys as the older action's record writes
// them, each text in the assistant's old wording; null for a key the older
// action lacks.
json::Object previous_object(mask::MaskState& mask, const proposals::Action& older, ShownAction shown,
                             const json::Object& previous, const json::Object* kept) {
  // Only texts whose keys appear in `previous` are worded, using the old wordings kept for the
  // earlier version.
  word_action(mask, shown, kept, [&](std::string_view key) { return previous.find(key) != nullptr; });
  json::Object written = action_object(older, std::move(shown));
  json::Object out;
  // One entry per changed key, in `previous`'s order, with the value as the older record writes
  // it, not the raw stored value.
  for (const auto& [key, value] : previous) {
    (void)value;
    const json::Value* old = std::as_const(written).find(key);
    // A changed key the written older record lacks comes out as a default json::Value.
    out.push_back(key, old ? *old : json::Value());
  }
  return out;
}

}  // namespace

ProposalRow proposal_row(mask::MaskState& mask, std::string_view base_url, const proposals::Proposal& proposal) {
  ShownAction action = render(mask, proposal.action);
  std::optional<proposals::Action> older;
  std::optional<ShownAction> older_shown;
  // An older version exists only when the proposal was revised and the merged action reads back.
  if (proposal.previous) older = older_action(proposal.action, *proposal.previous);
  // The older action is rendered right after the current one, before subject and why, so its
  // people are labelled in that order.
  if (older) older_shown = render(mask, *older);

  mask::Shown subject = *mask::show(mask, mask::TextKind::Name, proposal.subject);
  mask::ProposalText why = mask::draft_proposal_text(mask, proposal.why);
  // Why is worded from the assistant's kept "why" wording, when one is kept.
  mask::word_proposal_text(mask, why, kept_wording(&proposal.masked, "why"));
  // Every free text of the current action is worded.
  word_action(mask, action, &proposal.masked, [](std::string_view) { return true; });

  std::optional<json::Object> previous;
  if (older_shown) {
    // Old wordings sit under `masked`'s "previous"; when it is missing or not an object, none are
    // passed.
    const json::Value* old_texts = proposal.masked.find("previous");
    previous = previous_object(mask, *older, std::move(*older_shown), *proposal.previous,
                               old_texts ? old_texts->as_object() : nullptr);
  }
  // `url` is set only for a nonzero issue id; 0 stands for a proposal without a ticket.
  return ProposalRow{proposal.id,
                     proposal.created_at,
                     proposal.source,
                     proposal.issue_id,
                     std::move(subject),
                     std::move(why),
                     action_object(proposal.action, std::move(action)),
                     proposal.revised_at,
                     std::move(previous),
                     proposal.issue_id != 0 ? std::optional<std::string>(ticket_url(base_url, proposal.issue_id))
                                            : std::nullopt};
}

json::Object proposal_view(mask::MaskState& mask, std::string_view base_url, const proposals::Proposal& proposal) {
  // The row is written through its json record and taken as an object for the withholding step.
  json::Object view = std::move(*json::to_value(proposal_row(mask, base_url, proposal)).as_object());
  // Withholding runs on the written object, keyed by kProposalWithheldKeys, so it reaches the
  // worded texts and the whole `previous` object alike.
  mask::withhold_free_texts(mask, view, kProposalWithheldKeys);
  return view;
}

}  // namespace mcp
