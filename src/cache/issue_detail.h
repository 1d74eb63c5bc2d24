// One cached ticket in full, as the `ticket` tool starts from it: its ticket
// view, its cleaned description, every comment, its files and its
// subtasks (`IssueDetail`).
//
// The builder reads no file, masks nothing and replaces no person: every
// text and name in the record is the clear one, and the caller makes it safe
// before anything leaves the process. The description and the comments'
// HTML are as cached: the caller masks each once and writes its views from
// that (privacy/excerpt.h), linking the references to the ticket's files
// and cleaning the markup after the masking. The ticket view's latest
// comment is cleaned (cache/ticket_view.h). The record owns its texts;
// nothing in it points into the loaded cache.
//
// Three members are the caller's to fill (the user's latest time entry, the
// lines changed since a moment, the ticket's life by status): the builder
// leaves them null or empty, and their records are declared here so that
// the reply has one shape.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cache/status_facts.h"
#include "cache/ticket_view.h"
#include "json/record.h"
#include "velloran/cache_records.h"
#include "velloran/ticket_record.h"

namespace mcp {

// One file of the ticket as the assistant sees it: no download address.
struct AttachmentView {
  std::uint64_t id = 0;
  std::string filename;
  std::uint64_t size = 0;
  std::optional<std::string> contentType;
  std::string author;  // empty when the file has no author
  std::string createdOn;
  bool image = false;  // the file has a thumbnail
  friend bool operator==(const AttachmentView&, const AttachmentView&) = default;
};

// One changed field or comment since a moment, as a line.
struct ChangeLine {
  std::string text;
  std::string actor;
  std::string at;
  std::optional<std::string> field;
  std::optional<std::string> from;
  std::optional<std::string> to;
  friend bool operator==(const ChangeLine&, const ChangeLine&) = default;
};

// One stay of the ticket in a status.
struct LifeSegment {
  std::string status;
  std::string from;
  std::uint32_t days = 0;
  bool closed = false;
  friend bool operator==(const LifeSegment&, const LifeSegment&) = default;
};

struct StatusLife {
  std::vector<LifeSegment> segments;
  std::optional<cache::Usual> usual;
  friend bool operator==(const StatusLife&, const StatusLife&) = default;
};

struct IssueDetail {
  Ticket ticket;
  std::string descriptionHtml;  // as cached; empty without a description
  std::vector<Comment> comments;  // every journal with text, by ascending id; HTML as cached
  std::vector<AttachmentView> attachments;
  std::optional<cache::LastEntry> myLastEntry;
  std::vector<ChangeLine> sinceLines;
  std::optional<StatusLife> statusLife;
  std::vector<cache::Child> children;
  friend bool operator==(const IssueDetail&, const IssueDetail&) = default;
};

// The record of `ticket`; `me` (the signed-in user) marks the user's own
// comments and gives them their Markdown.
[[nodiscard]] IssueDetail build_issue_detail(const cache::Issue& ticket, const cache::LoadedData& loaded,
                                             std::optional<std::uint64_t> me, std::string_view base_url);

// The ticket's files, one view each, in their order.
[[nodiscard]] std::vector<AttachmentView> attachment_views(std::span<const cache::Attachment> attachments);

}  // namespace mcp

template <>
struct json::Record<mcp::AttachmentView> {
  static constexpr std::string_view name = "AttachmentView";
  static constexpr auto fields = std::tuple{
      json::required("id", &mcp::AttachmentView::id),
      json::required("filename", &mcp::AttachmentView::filename),
      json::required("size", &mcp::AttachmentView::size),
      json::optional("contentType", &mcp::AttachmentView::contentType),
      json::required("author", &mcp::AttachmentView::author),
      json::required("createdOn", &mcp::AttachmentView::createdOn),
      json::required("image", &mcp::AttachmentView::image),
  };
};

template <>
struct json::Record<mcp::ChangeLine> {
  static constexpr std::string_view name = "ChangeLine";
  static constexpr auto fields = std::tuple{
      json::required("text", &mcp::ChangeLine::text),
      json::required("actor", &mcp::ChangeLine::actor),
      json::required("at", &mcp::ChangeLine::at),
      json::omitted("field", &mcp::ChangeLine::field),
      json::omitted("from", &mcp::ChangeLine::from),
      json::omitted("to", &mcp::ChangeLine::to),
  };
};

template <>
struct json::Record<mcp::LifeSegment> {
  static constexpr std::string_view name = "LifeSegment";
  static constexpr auto fields = std::tuple{
      json::required("status", &mcp::LifeSegment::status),
      json::required("from", &mcp::LifeSegment::from),
      json::required("days", &mcp::LifeSegment::days),
      json::required("closed", &mcp::LifeSegment::closed),
  };
};

template <>
struct json::Record<mcp::StatusLife> {
  static constexpr std::string_view name = "StatusLife";
  static constexpr auto fields = std::tuple{
      json::required("segments", &mcp::StatusLife::segments),
      json::optional("usual", &mcp::StatusLife::usual),
  };
};

template <>
struct json::Record<mcp::IssueDetail> {
  static constexpr std::string_view name = "IssueDetail";
  static constexpr auto fields = std::tuple{
      json::required("ticket", &mcp::IssueDetail::ticket),
      json::required("descriptionHtml", &mcp::IssueDetail::descriptionHtml),
      json::required("comments", &mcp::IssueDetail::comments),
      json::required("attachments", &mcp::IssueDetail::attachments),
      json::optional("myLastEntry", &mcp::IssueDetail::myLastEntry),
      json::required("sinceLines", &mcp::IssueDetail::sinceLines),
      json::optional("statusLife", &mcp::IssueDetail::statusLife),
      json::required("children", &mcp::IssueDetail::children),
  };
};
