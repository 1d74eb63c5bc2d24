#include "mcp/rows/proposal_view.h"

#include <array>
#include <utility>

#include "mcp/call/read_frame.h"
#include "privacy/labels.h"
#include "privacy/mask_text.h"
#include "privacy/secrets.h"
#include "privacy/shown.h"

namespace mcp {
namespace {

// The free texts of a view, in the order they are masked and, at the level
// metadata, removed (then `previous`).
constexpr std::array<std::string_view, 6> kTextKeys{"why", "text", "note", "comment", "title", "description"};

std::string masked(mask::MaskState& mask, std::string_view text) { return mask::mask_text_own_table(mask, text); }

std::optional<std::string> masked_optional(mask::MaskState& mask, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return masked(mask, *text);
}

proposals::RoadmapChange render_change(mask::MaskState& mask, const proposals::RoadmapChange& change) {
  proposals::RoadmapChange out = change;
  if (auto* reorder = std::get_if<proposals::Reorder>(&out)) {
    reorder->team = masked(mask, reorder->team);
  } else if (auto* add = std::get_if<proposals::Add>(&out)) {
    add->team = masked(mask, add->team);
    add->title = masked(mask, add->title);
  } else if (auto* edit = std::get_if<proposals::Edit>(&out)) {
    switch (edit->field) {
      case proposals::RowField::Info:
      case proposals::RowField::Ac:
        if (mask.level == files::Level::Metadata) {
          edit->value = std::string(mask::kWithheldText);
          edit->was = std::string(mask::kWithheldText);
          break;
        }
        [[fallthrough]];
      case proposals::RowField::Title:
        edit->value = masked(mask, edit->value);
        edit->was = masked(mask, edit->was);
        break;
      case proposals::RowField::Pm:
      case proposals::RowField::PmBackup:
        if (!edit->value.empty()) edit->value = mask::person_label_by_name(mask, edit->value);
        if (!edit->was.empty()) edit->was = mask::person_label_by_name(mask, edit->was);
        break;
    }
  }
  return out;
}

RenderedAction render(mask::MaskState& mask, const proposals::Action& action) {
  using proposals::Comment, proposals::HandOff, proposals::LogTime, proposals::NewIssue, proposals::Note,
      proposals::Nudge, proposals::Roadmap, proposals::Set;
  return std::visit(
      [&](const auto& a) -> RenderedAction {
        using A = std::decay_t<decltype(a)>;
        A out = a;
        std::optional<PersonIdKey> person;
        if constexpr (std::is_same_v<A, LogTime>) {
          out.comment = masked(mask, a.comment);
        } else if constexpr (std::is_same_v<A, HandOff>) {
          out.assignee = mask::person_label(mask, a.assignee_id, a.assignee);
          out.note = masked_optional(mask, a.note);
          person = PersonIdKey{"assigneeId", a.assignee_id};
        } else if constexpr (std::is_same_v<A, Comment> || std::is_same_v<A, Note>) {
          out.text = masked(mask, a.text);
        } else if constexpr (std::is_same_v<A, Nudge>) {
          out.person = mask::person_label(mask, a.person_id, a.person);
          out.text = masked(mask, a.text);
          person = PersonIdKey{"personId", a.person_id};
        } else if constexpr (std::is_same_v<A, NewIssue>) {
          out.project = masked(mask, a.project);
          out.title = masked(mask, a.title);
          out.description = masked(mask, a.description);
          if (a.assignee_id) {
            out.assignee = mask::person_label(mask, *a.assignee_id, a.assignee.value_or(""));
            person = PersonIdKey{"assigneeId", *a.assignee_id};
          }
        } else if constexpr (std::is_same_v<A, Set>) {
          out.label = masked_optional(mask, a.label);
          out.current_label = masked_optional(mask, a.current_label);
        } else if constexpr (std::is_same_v<A, Roadmap>) {
          out.row = masked(mask, a.row);
          out.change = render_change(mask, a.change);
        }
        // Estimates, points, reminders and quiet carry nothing to mask.
        return RenderedAction{proposals::Action{std::move(out)}, person};
      },
      action);
}

void show_person_id(mask::MaskState& mask, json::Object& object, const std::optional<PersonIdKey>& person) {
  if (!person) return;
  if (json::Value* id = object.find(person->key)) *id = mask::person_id_json(mask, person->id);
}

// The old values of the changed fields as the assistant sees them; none
// when the older action cannot be put together again.
std::optional<json::Object> previous_view(mask::MaskState& mask, const proposals::Action& current,
                                          const json::Object& previous) {
  json::Object fields = proposals::action_to_value(current);
  for (const auto& [key, value] : previous) fields.set(key, value);
  auto older = proposals::read_action_from_value(json::Value(std::move(fields)));
  if (!older) return std::nullopt;
  RenderedAction rendered = render(mask, *older);
  json::Object shown = proposals::action_to_value(rendered.action);
  show_person_id(mask, shown, rendered.person);
  json::Object out;
  for (const auto& [key, value] : previous) {
    (void)value;
    const json::Value* old = shown.find(key);
    out.push_back(key, old ? *old : json::Value());
  }
  return out;
}

}  // namespace

RenderedAction render_action_masked(mask::MaskState& mask, const proposals::Action& action) {
  return render(mask, action);
}

void mask_proposal_texts(mask::MaskState& mask, json::Object& view, const json::Object* masked_texts) {
  for (std::string_view key : kTextKeys) {
    json::Value* value = view.find(key);
    if (value == nullptr || value->as_string() == nullptr) continue;
    const json::Value* kept = masked_texts ? masked_texts->find(key) : nullptr;
    if (kept != nullptr && kept->as_string() != nullptr)
      *value = secrets::mask_kept_markers(*mask.placeholders, *kept->as_string(), mask);
    else
      *value = secrets::mask_personal_numbers(*value->as_string(), *mask.placeholders);
  }
}

json::Object proposal_view(mask::MaskState& mask, std::string_view base_url, proposals::Proposal proposal) {
  const json::Object masked_texts = std::move(proposal.masked);
  proposal.masked = json::Object();
  const std::optional<json::Object> previous = std::move(proposal.previous);
  proposal.previous.reset();

  RenderedAction rendered = render(mask, proposal.action);
  std::optional<json::Object> previous_shown;
  if (previous) previous_shown = previous_view(mask, proposal.action, *previous);

  proposal.subject = masked(mask, proposal.subject);
  proposal.why = masked(mask, proposal.why);
  proposal.action = std::move(rendered.action);
  json::Object view = proposals::proposal_to_map(proposal);
  show_person_id(mask, view, rendered.person);
  mask_proposal_texts(mask, view, &masked_texts);

  if (previous_shown) {
    const json::Value* old_texts = masked_texts.find("previous");
    mask_proposal_texts(mask, *previous_shown, old_texts ? old_texts->as_object() : nullptr);
    view.push_back("previous", std::move(*previous_shown));
  }
  if (proposal.issue_id != 0) view.push_back("url", ticket_url(base_url, proposal.issue_id));

  if (mask.level == files::Level::Metadata) {
    for (std::string_view key : kTextKeys) view.erase(key);
    view.erase("previous");
  }
  return view;
}

}  // namespace mcp
