// The ticket view and its comments, files and subtasks as the `ticket` reply
// shows them: records whose every text of the data folders is a
// `mask::Shown` made by privacy (texts masked with the call's mask state,
// numbered in its own placeholder table; people by their labels: "the
// user", `Person-<number>`, or the name while masking is off). A comment's
// HTML and Markdown are both written from the one masking of its notes as
// cached (privacy/excerpt.h); where the level withholds free texts a
// comment, a file and the description are not written at all.
//
// The `ticket` tool builds these in a fixed order, which is the order the
// call numbers people and values in: the ticket row, the subtasks, the
// description, the comments, the files. Nothing here fails or reads a file;
// labels may hand out pseudonym numbers, which the caller saves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cache/issue_detail.h"
#include "json/record.h"
#include "privacy/mask_state.h"
#include "privacy/shown.h"
#include "velloran/cache_records.h"

namespace mcp {

// A comment: `markdown` only for the user's own, `bot` only for one whose
// journal an outsider of the ticket's project wrote.
struct ShownComment {
  std::uint64_t id = 0;
  mask::Shown author;
  std::string at;
  mask::Shown html;
  bool edited = false;
  bool mine = false;
  std::optional<mask::Shown> markdown;
  std::optional<bool> bot;
};

struct ShownBounce {
  std::uint32_t count = 0;
  std::vector<mask::Shown> people;
};

struct ShownSprint {
  std::uint64_t id = 0;
  mask::Shown name;
};

// The ticket row; keys as the other tools write a ticket.
struct ShownTicket {
  std::uint64_t id = 0;
  mask::Shown subject;
  mask::Shown project;
  std::uint64_t projectId = 0;
  mask::Shown tracker;
  mask::Shown status;
  mask::Shown priority;
  std::optional<mask::Shown> assignee;
  mask::Shown author;
  std::string updatedOn;
  std::optional<std::string> dueDate;
  std::string url;
  std::optional<ShownComment> comment;
  std::optional<ShownBounce> bounce;
  std::optional<ShownSprint> sprint;
  std::optional<double> storyPoints;
  std::optional<std::uint64_t> parentId;
  std::optional<double> estimatedHours;
  bool doneForAssignee = false;
};

// One file of the ticket, without its download address.
struct ShownAttachment {
  std::uint64_t id = 0;
  mask::Shown filename;
  std::uint64_t size = 0;
  std::optional<mask::Shown> contentType;
  mask::Shown author;  // empty when the file has no author
  std::string createdOn;
  bool image = false;
};

struct ShownChild {
  std::uint64_t id = 0;
  mask::Shown subject;
};

// The row: the subject, the project, the sprint's name, the assignee (none
// when the cached ticket has none), the author, the latest comment (its
// references to files left as written; none where free texts are withheld)
// and the people of the bounce.
[[nodiscard]] ShownTicket shown_ticket(mask::MaskState& mask, const cache::Issue& ticket, Ticket view,
                                       std::string_view base_url);

// The comment's author is the label of the user of the ticket's journal
// with the comment's id (by the author's name when no journal has it). Its
// HTML is written from the journal's notes (the comment's own HTML when no
// journal has it): masked, then with its references to `files` linked when
// given, cleaned against `base_url`; its Markdown, when it has one, from the
// same masking, or from its source masked. None where free texts are
// withheld.
[[nodiscard]] std::optional<ShownComment> shown_comment(mask::MaskState& mask, const cache::Issue& ticket,
                                                        Comment comment,
                                                        std::optional<std::span<const cache::Attachment>> files,
                                                        std::string_view base_url);

// The file's name masked, its author by the label of the ticket's file at
// its place (`file`, none past the ticket's files).
[[nodiscard]] ShownAttachment shown_attachment(mask::MaskState& mask, const AttachmentView& view,
                                               const cache::Attachment* file);

[[nodiscard]] ShownChild shown_child(mask::MaskState& mask, const cache::Child& child);

}  // namespace mcp

template <>
struct json::Record<mcp::ShownComment> {
  static constexpr std::string_view name = "ShownComment";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::ShownComment::id),
      json::required("author", &mcp::ShownComment::author),
      json::required("at", &mcp::ShownComment::at),
      json::required("html", &mcp::ShownComment::html),
      json::required("edited", &mcp::ShownComment::edited),
      json::required("mine", &mcp::ShownComment::mine),
      json::optional("markdown", &mcp::ShownComment::markdown),
      json::omitted("bot", &mcp::ShownComment::bot),
  };
};

template <>
struct json::Record<mcp::ShownBounce> {
  static constexpr std::string_view name = "ShownBounce";
  static constexpr auto fields = std::tuple{
      json::required("count", &mcp::ShownBounce::count),
      json::required("people", &mcp::ShownBounce::people),
  };
};

template <>
struct json::Record<mcp::ShownSprint> {
  static constexpr std::string_view name = "ShownSprint";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::ShownSprint::id),
      json::required("name", &mcp::ShownSprint::name),
  };
};

template <>
struct json::Record<mcp::ShownTicket> {
  static constexpr std::string_view name = "ShownTicket";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::ShownTicket::id),
      json::required("subject", &mcp::ShownTicket::subject),
      json::required("project", &mcp::ShownTicket::project),
      json::required("projectId", &mcp::ShownTicket::projectId),
      json::required("tracker", &mcp::ShownTicket::tracker),
      json::required("status", &mcp::ShownTicket::status),
      json::required("priority", &mcp::ShownTicket::priority),
      json::optional("assignee", &mcp::ShownTicket::assignee),
      json::required("author", &mcp::ShownTicket::author),
      json::required("updatedOn", &mcp::ShownTicket::updatedOn),
      json::optional("dueDate", &mcp::ShownTicket::dueDate),
      json::required("url", &mcp::ShownTicket::url),
      json::optional("comment", &mcp::ShownTicket::comment),
      json::optional("bounce", &mcp::ShownTicket::bounce),
      json::omitted("sprint", &mcp::ShownTicket::sprint),
      json::omitted("storyPoints", &mcp::ShownTicket::storyPoints),
      json::omitted("parentId", &mcp::ShownTicket::parentId),
      json::omitted("estimatedHours", &mcp::ShownTicket::estimatedHours),
      json::required("doneForAssignee", &mcp::ShownTicket::doneForAssignee),
  };
};

template <>
struct json::Record<mcp::ShownAttachment> {
  static constexpr std::string_view name = "ShownAttachment";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::ShownAttachment::id),
      json::required("filename", &mcp::ShownAttachment::filename),
      json::required("size", &mcp::ShownAttachment::size),
      json::optional("contentType", &mcp::ShownAttachment::contentType),
      json::required("author", &mcp::ShownAttachment::author),
      json::required("createdOn", &mcp::ShownAttachment::createdOn),
      json::required("image", &mcp::ShownAttachment::image),
  };
};

template <>
struct json::Record<mcp::ShownChild> {
  static constexpr std::string_view name = "ShownChild";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::ShownChild::id),
      json::required("subject", &mcp::ShownChild::subject),
  };
};
