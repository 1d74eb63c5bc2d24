// One cached ticket as the tools and screens show it: its main fields and
// link (`Ticket`), its latest comment (`Comment`) and how often it went back
// to a status or assignee it had had (`Bounce`).
//
// Texts come out clear and people by their cached names: masking and
// pseudonyms are the callers' business. Pure functions of the ticket and the
// loaded cache; nothing fails.
//
// A bounce, by example: assignee history A, B, A is one return and no
// bounce; A, B, A, B is two returns, a bounce of 2 with the names of A and B.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velloran/cache_records.h"
#include "velloran/ticket_record.h"

namespace mcp {

using Ticket = files::Ticket;
using Comment = files::Comment;
using Bounce = files::Bounce;

// The ticket view: its fields, its link, its latest comment with text (never
// marked as the user's own), its bounce and whether its status is done.
[[nodiscard]] Ticket build_ticket_view(const cache::Issue& ticket, const cache::LoadedData& loaded,
                                       std::string_view base_url);

// `base_url` + "/issues/" + id; a base ending in "/" keeps its slash.
[[nodiscard]] std::string issue_link(std::string_view base_url, std::uint64_t id);

// Whether the journal's notes say anything once the markup is gone.
[[nodiscard]] bool has_text(const cache::Journal& journal);

// The comment of a journal whose notes the caller cleaned into `html`.
// `mine` and `markdown` only for the journal of `me` that carries text.
[[nodiscard]] Comment comment_text(const cache::Journal& journal, std::string html, std::optional<std::uint64_t> me);

// The user's comment as Markdown, with word-joining underscores unescaped
// ("snake\_case" becomes "snake_case", "\_private" stays).
[[nodiscard]] std::string comment_markdown(std::string_view html);

// How often the status or assignee went back to an earlier value; none
// below two returns.
[[nodiscard]] std::optional<Bounce> journal_changes(const cache::Issue& ticket, const cache::LoadedData& loaded);

// The person's name from the cached users, else "user #<id>".
[[nodiscard]] std::string person_name_or_id(const cache::Lookups& lookups, std::uint64_t person);

}  // namespace mcp
