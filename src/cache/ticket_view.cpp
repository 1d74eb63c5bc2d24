/*
 * Builds the shown form of one cached ticket. build_ticket_view copies its fields and link, takes
 * the last journal whose notes carry text as its comment through has_text and comment_text, and
 * asks journal_changes for its bounce. journal_changes replays the assignee and status changes
 * over the histories that starting_histories seeds, and counts the journals that bring back a
 * value seen before. comment_markdown turns a user's comment HTML into Markdown, then unescapes
 * the underscores that join words. Nothing keeps state between calls.
 */
#include "cache/ticket_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "cache/cache.h"
#include "cache/status_facts.h"
#include "calendar/calendar.h"
#include "html/clean.h"
#include "html/markdown.h"
#include "html/text.h"
#include "platform/clock.h"
#include "text/unicode.h"

namespace mcp {
namespace {

// A comment changed later than this after it was written counts as edited.
constexpr std::chrono::seconds kEditedAfter{60};

// The Markdown writer escapes every "_"; inside a word ("snake\_case") the
// escape only gets in the reader's way.
std::string unescape_word_underscores(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // `before` is the last code point read; a dropped backslash becomes it too, which is harmless
  // because only a backslash is ever tested against it.
  char32_t before = 0;  // none at the start
  bool has_before = false;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = unicode::next(text, pos);
    // `pos` already points past the backslash, so `text[pos]` is the byte after it; "\_x" at the
    // start and "a\_ b" keep their backslash.
    if (c == U'\\' && pos < text.size() && text[pos] == '_' && has_before && unicode::is_alphanumeric(before)) {
      std::size_t after = pos + 1;
      // `after` is a copy, so peeking at the code point behind the "_" leaves `pos` where it is.
      if (after < text.size() && unicode::is_alphanumeric(unicode::next(text, after))) {
        // Drop the backslash; the "_" is copied as the next character.
        before = c;
        continue;
      }
    }
    // Every other code point is copied as its original bytes, not re-encoded.
    out.append(text.substr(start, pos - start));
    before = c;
    has_before = true;
  }
  return out;
}

// The values an assignee or status took in turn, as journal value texts, with current ids written
// by std::to_string; an assignee history may be empty.
struct Histories {
  std::vector<std::string> assignee;
  std::vector<std::string> status;
};

bool is_assignee_change(const cache::Detail& d) { return d.property == "attr" && d.name == "assigned_to_id"; }
bool is_status_change(const cache::Detail& d) { return d.property == "attr" && d.name == "status_id"; }

// Where each history starts: the first change's old value, else the
// ticket's current value. An assignee history whose first change has no old
// value starts empty; a status history then starts with the current status.
Histories starting_histories(const cache::Issue& ticket, const std::vector<const cache::Journal*>& journals) {
  // Only the first change of each kind, across the journals in the given order, sets the start.
  const cache::Detail* first_assignee = nullptr;
  const cache::Detail* first_status = nullptr;
  for (const cache::Journal* journal : journals) {
    for (const cache::Detail& detail : journal->details) {
      if (first_assignee == nullptr && is_assignee_change(detail)) first_assignee = &detail;
      if (first_status == nullptr && is_status_change(detail)) first_status = &detail;
    }
  }
  Histories h;
  if (first_assignee != nullptr) {
    // A first assignee change without an old value leaves the history empty, so its first new
    // value can never count as a return.
    if (first_assignee->old_value) h.assignee.push_back(*first_assignee->old_value);
  } else if (ticket.assigned_to) {
    h.assignee.push_back(std::to_string(ticket.assigned_to->id));
  }
  if (first_status != nullptr && first_status->old_value)
    h.status.push_back(*first_status->old_value);
  else
    h.status.push_back(std::to_string(ticket.status.id));
  return h;
}

}  // namespace

std::string issue_link(std::string_view base_url, std::uint64_t id) { return fmt::format("{}/issues/{}", base_url, id); }

bool has_text(const cache::Journal& journal) {
  if (!journal.notes) return false;
  return sanitize::carries_text(*journal.notes);
}

Comment comment_text(const cache::Journal& journal, std::string html, std::optional<std::uint64_t> me) {
  Comment c;
  c.id = journal.id;
  c.author = journal.user.name;
  c.at = journal.created_on;
  c.html = std::move(html);
  // `edited` needs both times to read and more than 60 seconds between them; without `updated_on`
  // it is not set here.
  if (journal.updated_on) {
    const auto written = calendar::parse_date(journal.created_on);
    const auto changed = calendar::parse_date(*journal.updated_on);
    c.edited = written && changed && platform::distance(*written, *changed) > kEditedAfter;
  }
  // Markdown is made only for the user's own comment with text, and the journal's `source` is
  // preferred over converting its notes.
  c.mine = me && *me == journal.user.id && has_text(journal);
  if (c.mine) c.markdown = journal.source ? *journal.source : comment_markdown(journal.notes.value_or(""));
  return c;
}

std::string comment_markdown(std::string_view html) {
  // The Markdown writer reads its input as an HTML5 fragment itself.
  return unescape_word_underscores(sanitize::html_to_markdown(html));
}

// Counts journals, not changes: a journal that brings back both a status and an assignee adds 1.
// Example: status changes New to Doing, Doing to New, New to Doing give returns in the second and
// third journals, so count 2.
std::optional<Bounce> journal_changes(const cache::Issue& ticket, const cache::LoadedData& loaded) {
  const std::vector<const cache::Journal*> journals = cache::journals_in_order(ticket);
  Histories h = starting_histories(ticket, journals);
  std::uint32_t count = 0;
  for (const cache::Journal* journal : journals) {
    bool returned = false;
    for (const cache::Detail& detail : journal->details) {
      std::vector<std::string>* history = is_assignee_change(detail) ? &h.assignee
                                          : is_status_change(detail) ? &h.status
                                                                     : nullptr;
      // A change that clears the value is not recorded, so clearing and then restoring the same
      // assignee neither adds a value nor returns.
      if (history == nullptr || !detail.new_value) continue;
      const std::string& value = *detail.new_value;
      // Setting the value the history already ends with is no change and no return.
      if (!history->empty() && history->back() == value) continue;
      if (std::ranges::find(*history, value) != history->end()) returned = true;
      history->push_back(value);
    }
    if (returned) ++count;
  }
  if (count < 2) return std::nullopt;

  Bounce bounce{count, {}};
  // Only assignees are named, each once in first-seen order; ids that do not parse or that no
  // cached user holds are left out, so `people` may be empty even when a bounce is returned.
  for (const std::string& value : h.assignee) {
    const std::optional<std::uint64_t> id = cache::parse_id_value(value);
    if (!id) continue;
    const auto name = loaded.lookups.users.find(*id);
    if (name == loaded.lookups.users.end()) continue;
    if (std::ranges::find(bounce.people, name->second) == bounce.people.end()) bounce.people.push_back(name->second);
  }
  return bounce;
}

Ticket build_ticket_view(const cache::Issue& ticket, const cache::LoadedData& loaded, std::string_view base_url) {
  Ticket view;
  view.id = ticket.id;
  view.subject = ticket.subject;
  view.project = ticket.project.name;
  view.projectId = ticket.project.id;
  view.tracker = ticket.tracker.name;
  view.status = ticket.status.name;
  view.priority = ticket.priority.name;
  if (ticket.assigned_to) view.assignee = ticket.assigned_to->name;
  view.author = ticket.author.name;
  view.updatedOn = ticket.updated_on;
  view.dueDate = ticket.due_date;
  view.url = issue_link(base_url, ticket.id);

  // Newest first (of equal ids the later in the list), so that only the
  // journals after the latest comment are read as HTML.
  const std::vector<const cache::Journal*> journals = cache::journals_in_order(ticket);
  const auto latest = std::find_if(journals.rbegin(), journals.rend(), [](const cache::Journal* j) { return has_text(*j); });
  // No `me` is passed, so `mine` stays false and no Markdown is made for the row.
  if (latest != journals.rend())
    view.comment = comment_text(**latest, sanitize::clean_ticket_html(*(*latest)->notes, base_url), std::nullopt);

  view.bounce = journal_changes(ticket, loaded);
  if (ticket.easy_sprint) view.sprint = cache::Named{ticket.easy_sprint->id, ticket.easy_sprint->name};
  view.storyPoints = ticket.easy_story_points;
  if (ticket.parent) view.parentId = ticket.parent->id;
  view.estimatedHours = ticket.estimated_hours.hours();
  // With neither closed statuses nor a resolved status known, this is always false.
  view.doneForAssignee = cache::is_closed_status(loaded.lookups, ticket.status.id);
  return view;
}

std::string person_name_or_id(const cache::Lookups& lookups, std::uint64_t person) {
  const auto it = lookups.users.find(person);
  return it != lookups.users.end() ? it->second : fmt::format("user #{}", person);
}

}  // namespace mcp
