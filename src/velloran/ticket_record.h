// The summary of one ticket: `Ticket` with its latest `Comment` and, for a
// ticket that went back and forth, its `Bounce`.
//
// The `ticket` tool writes these into its reply; Velloran also saves a list
// of them under `recent` in each week of `timesheets.json`, which this
// program reads with the week and does not use. Declared once below for
// reading and writing; see the notes on each declaration for what the
// positional form may leave off and what writing leaves out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "velloran/cache_records.h"

namespace files {

// A ticket's latest comment, or one entry of a ticket's comments.
struct Comment {
  std::uint64_t id = 0;
  std::string author;
  std::string at;    // the journal's created_on text, unparsed
  std::string html;  // cleaned HTML
  bool edited = false;
  bool mine = false;
  std::optional<std::string> markdown;  // only for the user's own comment
  friend bool operator==(const Comment&, const Comment&) = default;
};

// A ticket that returned to a status or an assignee it had had before.
struct Bounce {
  std::uint32_t count = 0;
  std::vector<std::string> people;  // assignees, each once, in the order they first held it
  friend bool operator==(const Bounce&, const Bounce&) = default;
};

struct Ticket {
  std::uint64_t id = 0;
  std::string subject;
  std::string project;
  std::uint64_t projectId = 0;
  std::string tracker;
  std::string status;
  std::string priority;
  std::optional<std::string> assignee;
  std::string author;
  std::string updatedOn;
  std::optional<std::string> dueDate;
  std::string url;
  std::optional<Comment> comment;
  std::optional<Bounce> bounce;
  std::optional<cache::Named> sprint;  // id and name; the sprint's due date is not carried
  std::optional<double> storyPoints;
  std::optional<std::uint64_t> parentId;
  std::optional<double> estimatedHours;
  bool doneForAssignee = false;
  friend bool operator==(const Ticket&, const Ticket&) = default;
};

}  // namespace files

template <>
struct json::Record<files::Comment> {
  static constexpr std::string_view name = "Comment";
  static constexpr auto fields = std::tuple{
      json::defaulted("id", &files::Comment::id),
      json::required("author", &files::Comment::author),
      json::required("at", &files::Comment::at),
      json::required("html", &files::Comment::html),
      json::defaulted("edited", &files::Comment::edited),
      json::defaulted("mine", &files::Comment::mine),
      // Always written, as null when absent; the positional form may stop before it.
      json::defaulted("markdown", &files::Comment::markdown),
  };
};

template <>
struct json::Record<files::Bounce> {
  static constexpr std::string_view name = "Bounce";
  static constexpr auto fields = std::tuple{
      json::required("count", &files::Bounce::count),
      json::required("people", &files::Bounce::people),
  };
};

template <>
struct json::Record<files::Ticket> {
  static constexpr std::string_view name = "Ticket";
  static constexpr auto fields = std::tuple{
      json::required("id", &files::Ticket::id),
      json::required("subject", &files::Ticket::subject),
      json::required("project", &files::Ticket::project),
      json::required("projectId", &files::Ticket::projectId),
      json::required("tracker", &files::Ticket::tracker),
      json::required("status", &files::Ticket::status),
      json::required("priority", &files::Ticket::priority),
      json::optional("assignee", &files::Ticket::assignee),
      json::required("author", &files::Ticket::author),
      json::required("updatedOn", &files::Ticket::updatedOn),
      json::optional("dueDate", &files::Ticket::dueDate),
      json::required("url", &files::Ticket::url),
      json::optional("comment", &files::Ticket::comment),
      json::optional("bounce", &files::Ticket::bounce),
      json::omitted("sprint", &files::Ticket::sprint),
      json::omitted("storyPoints", &files::Ticket::storyPoints),
      json::omitted("parentId", &files::Ticket::parentId),
      json::omitted("estimatedHours", &files::Ticket::estimatedHours),
      json::defaulted("doneForAssignee", &files::Ticket::doneForAssignee),
  };
};

namespace files {

// The written forms: keys in declaration order, an absent assignee, due
// date, comment, bounce or markdown as null, an absent sprint, story points,
// parent or estimate left out.
[[nodiscard]] inline json::Value write_ticket(const Ticket& ticket) { return json::to_value(ticket); }
[[nodiscard]] inline json::Value write_comment(const Comment& comment) { return json::to_value(comment); }
[[nodiscard]] inline json::Value write_bounce(const Bounce& bounce) { return json::to_value(bounce); }

}  // namespace files
