// Whether a cached ticket waits for a person's reaction, and why; and the
// small ticket tests the analytics use beside it.
//
// The answer is the latest event of the ticket's history that asks for the
// person (an assignment, a mention, a comment on their ticket, a resolution
// of their ticket, the helpdesk flag, a status they watch), unless the
// person acted since or the ticket's present state no longer fits. History
// is walked in ascending journal id; `created_on` never decides the order.
// Everything here is a pure function of the ticket, the lookups and the
// person; nothing fails.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <forward_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/calendar_types.h"
#include "html/login_mentions.h"
#include "html/text.h"
#include "velloran/cache_records.h"
#include "velloran/settings.h"

namespace reaction {

enum class ReactionKind : std::uint8_t { Assigned, Mentioned, Commented, Resolved, NeedsReaction, EnteredStatus };

struct Reaction {
  ReactionKind kind = ReactionKind::Assigned;
  std::uint64_t who = 0;     // the journal's user, or the author for an assignment at creation
  std::string who_name;      // as the ticket server names them
  std::string at;            // `created_on` of the journal or the ticket, as stored
  std::string reason;        // English
  friend bool operator==(const Reaction&, const Reaction&) = default;
};

// The reason in English or Polish; `person` fills the texts of assignments,
// mentions, comments and resolutions, `status` that of a watched status.
[[nodiscard]] std::string reason_text(ReactionKind kind, std::string_view person, std::string_view status,
                                      bool polish);

// People asked about together, kept by a `NotesMemo`: a note's mentions of
// all their logins are read once and kept under the list's place, and so is
// what is worked out from their ids.
struct LoginList {
  std::size_t place = 0;
  std::span<const std::string> logins;
  std::span<const std::uint64_t> ids;  // by place with the logins, or none
  const sanitize::LoginIndex* index = nullptr;  // the logins looked up by markup, or none: each is asked
};

// The notes of one ticket's journals as the rules read them, so that asking
// for many people reads each note once: the journals in ascending id, and
// per journal, each made when first asked, whether it carries text, its text
// and its lines. It points into the ticket and lives no longer than it; not
// for use from two threads at once.
class TicketNotes {
 public:
  explicit TicketNotes(const cache::Issue& ticket);

  [[nodiscard]] const std::vector<const cache::Journal*>& in_order();
  // The journal must be one of the ticket's.
  [[nodiscard]] bool has_text(const cache::Journal& journal);
  // Carries text that can hold an "@" (one in the markup, or an entity).
  [[nodiscard]] bool may_mention(const cache::Journal& journal);
  // The journals that may mention, in `in_order()`'s order.
  [[nodiscard]] const std::vector<const cache::Journal*>& may_mention_any();
  // That, and its markup may mention the login as
  // `sanitize::html_may_mention_login` reads it; the markup is read once for
  // every login asked.
  [[nodiscard]] bool may_mention(const cache::Journal& journal, std::string_view login);
  [[nodiscard]] const std::string& text(const cache::Journal& journal);   // `sanitize::html_to_text`
  [[nodiscard]] const std::string& lines(const cache::Journal& journal);  // `sanitize::html_to_lines`
  // Whether the journal's text (or its lines) mentions the login as
  // `sanitize::mentions_login` reads it. The markup is asked first, so most
  // notes are never parsed.
  [[nodiscard]] bool text_mentions(const cache::Journal& journal, std::string_view login);
  [[nodiscard]] bool lines_mention(const cache::Journal& journal, std::string_view login);
  // Whether the journal's notes hold an "@" or an "&" at all, read from the
  // bytes alone: without one, no text of them mentions anyone.
  [[nodiscard]] static bool holds_mention_sign(const cache::Journal& journal);
  // Ascending, the places in `list` outside which `text_mentions` is false
  // for the journal: from its markup alone until its text is read (a note
  // without text never is), then those its text mentions. Read once per
  // journal and list; the span lasts until the journal's mentions of the
  // list are next read.
  [[nodiscard]] std::span<const std::uint32_t> markup_mentioned(const cache::Journal& journal, const LoginList& list);
  // The places in `list` whose logins the journal's text mentions, as
  // `text_mentions` reads them, ascending; read once per journal and list.
  [[nodiscard]] std::span<const std::uint32_t> text_mentioned(const cache::Journal& journal, const LoginList& list);
  // `text_mentions` for the login at `which` in `list`. The first question
  // about a journal looks its markup's signs up in the list's index (or asks
  // every login without one), and the first login that markup leaves open
  // reads its text for all of them; the answers are kept.
  [[nodiscard]] bool text_mentions(const cache::Journal& journal, const LoginList& list, std::size_t which);
  // The places in `list` of the logins the journal's lines mention, as
  // `lines_mention` reads them, ascending; read once per journal and list.
  [[nodiscard]] std::span<const std::uint32_t> lines_mentioned(const cache::Journal& journal, const LoginList& list);

  // A journal answered by a person of a list: its place in `in_order()`,
  // the person's place in the list, and the two times.
  struct Reply {
    std::uint32_t request = 0;
    std::uint32_t person = 0;
    calendar::Timestamp asked;
    calendar::Timestamp answered;
  };
  // The replies kept for a list: to every journal asked at or after `from`,
  // in order of request and answer; no journal was looked at without `from`.
  struct Replies {
    std::size_t list = 0;
    std::optional<calendar::Timestamp> from;
    std::vector<Reply> found;
  };
  [[nodiscard]] Replies& replies(const LoginList& list);
  // `created_on` read as a time, none when it does not read.
  [[nodiscard]] std::optional<calendar::Timestamp> created(const cache::Journal& journal);
  // The latest time among the journals that read; none without one.
  [[nodiscard]] std::optional<calendar::Timestamp> latest_created();
  // `cache::latest_journal_day` of the ticket.
  [[nodiscard]] std::string_view latest_day();
  // `cache::status_since` of the ticket, found once.
  [[nodiscard]] std::string_view status_since();
  // `cache::find_assignment` of the ticket for the person, kept for the
  // last person asked.
  struct Assignment {
    std::string_view since;
    std::optional<std::string> by;
  };
  [[nodiscard]] const Assignment& assignment(std::uint64_t person);

 private:
  // Per journal: which facts are known, and the short ones themselves.
  static constexpr std::uint8_t kHasTextKnown = 1;
  static constexpr std::uint8_t kHasText = 2;
  static constexpr std::uint8_t kMayMentionKnown = 4;
  static constexpr std::uint8_t kMayMention = 8;
  static constexpr std::uint8_t kCreatedKnown = 16;
  static constexpr std::uint8_t kCreatedReads = 32;
  static constexpr std::uint8_t kMarkupAsked = 64;
  // The parsed notes, for the few journals that need them.
  struct Parsed {
    std::size_t journal = 0;
    std::optional<std::string> text;
    std::optional<std::string> lines;
    std::optional<sanitize::MentionSigns> signs;
  };
  [[nodiscard]] std::size_t index(const cache::Journal& journal) const;
  // What is known of the journal; the order and flags are made when first
  // asked, as many tickets are only asked for their latest day.
  [[nodiscard]] std::uint8_t& known(const cache::Journal& journal);
  [[nodiscard]] Parsed& parsed(std::size_t journal);
  // The places in a list of the logins one journal may mention (from the
  // markup) or, once `read`, does mention (from the text too), ascending.
  struct Mentions {
    std::size_t journal = 0;
    std::size_t list = 0;  // the list's place, twice, and 1 more for the lines
    bool read = false;
    std::vector<std::uint32_t> places;
  };
  [[nodiscard]] Mentions& mentions(const cache::Journal& journal, const LoginList& list, bool lines);
  // The places the journal's text (or lines) mentions, read for all at once.
  [[nodiscard]] std::span<const std::uint32_t> mentioned(const cache::Journal& journal, const LoginList& list,
                                                         bool lines);
  // What an asker's walk reads of one journal, in `in_order()`'s order, so
  // that each asker's walk reads no journal record.
  struct Step {
    std::uint64_t id = 0;
    std::uint64_t user = 0;
    std::uint64_t status = 0;    // the status it sets, with kSetsStatus
    std::uint64_t assignee = 0;  // the assignee it sets, with kSetsAssignee
    const cache::Journal* journal = nullptr;
    std::uint32_t askers_from = 0;  // where the askers its text mentions begin in `Walk::askers`
    std::uint32_t askers_to = 0;
    std::uint8_t facts = 0;
  };
  static constexpr std::uint8_t kSetsStatus = 1;
  static constexpr std::uint8_t kSetsAssignee = 2;
  static constexpr std::uint8_t kMayMentionAny = 8;  // `may_mention`
  static constexpr std::uint8_t kFlagOn = 16;       // the helpdesk flag set to "1"
  static constexpr std::uint8_t kFlagOff = 32;      // and to "0"
  static constexpr std::uint8_t kReacted = 128;     // someone reacted to it
  // The steps of the ticket for the askers of one lookups; the places of
  // the askers each step's markup may mention, ascending; and by asker
  // place whether a note of someone else may mention them.
  struct Walk {
    const cache::Lookups* lookups = nullptr;
    std::optional<std::uint64_t> first_assignee;
    std::vector<Step> steps;
    std::vector<std::uint32_t> askers;
    std::vector<std::uint8_t> mentioned;
  };
  friend class NotesMemo;
  // The notes of a ticket whose journals lie at `first`, `count` of them, as
  // listed for the memo without reading the ticket.
  TicketNotes(const cache::Issue& ticket, const cache::Journal* first, std::size_t count);

  // What is made when first asked; most tickets are asked for nothing.
  struct Facts {
    std::optional<std::optional<calendar::Timestamp>> latest;
    std::vector<const cache::Journal*> in_order;
    std::optional<std::string_view> status_since;
    std::optional<std::pair<std::uint64_t, Assignment>> assignment;
    std::vector<std::uint8_t> known;           // by position in the ticket's journals
    std::vector<calendar::Timestamp> created;  // the same, once a time is asked
    std::forward_list<Parsed> parsed;          // a parsed text stays where it is
    std::vector<Mentions> mentions;            // for the journals asked about a list
    std::optional<std::vector<const cache::Journal*>> may_mention;
    std::optional<Walk> walk;
  };
  [[nodiscard]] Facts& facts();

  // What a repeat call reads of a ticket comes first, to share few cache
  // lines: the reply delays' facts, then the rows'.
  const cache::Issue* ticket_ = nullptr;
  const cache::Journal* first_ = nullptr;
  std::size_t count_ = 0;
  std::vector<Replies> replies_;
  // The answers kept for the askers of the memo, by asker: 0 not asked, 1
  // none, else the memo's reaction at that place less 2.
  std::vector<std::uint32_t> answers_;
  std::unique_ptr<Facts> facts_;
};

// The notes of every ticket of one loaded cache, each read when first asked
// and kept for later calls; and the answers of `needs_reaction` for the
// people asked. Owned by the caller, who drops it with the cache it was made
// from; not for use from two threads at once.
class NotesMemo {
 public:
  [[nodiscard]] TicketNotes& of(const cache::Issue& ticket);

  // A ticket with its kept notes, and the facts every call asks of every
  // ticket, so that asking them touches this list alone.
  struct Noted {
    std::uint64_t id = 0;
    std::uint64_t status = 0;  // the ticket's status id
    const cache::Issue* ticket = nullptr;
    TicketNotes* notes = nullptr;
    cache::DayText day;  // `notes->latest_day()`
    [[nodiscard]] std::string_view latest_day() const { return day.view(); }
  };
  // Every ticket of the map in its order, with `of(ticket)`. The list is
  // made once and kept: the same map at the same size, with the same first
  // and last ids at the same places, is taken to hold the same tickets, so
  // a repeat call reads this short list instead of the map. Made afresh, it
  // keeps the notes of the tickets that stayed where they were; notes taken
  // from the list before live until then. It is made from `order` when that
  // was kept for this map.
  [[nodiscard]] std::span<const Noted> tickets(const std::map<std::uint64_t, cache::Issue>& issues,
                                               const cache::TicketOrder& order = {});
  // The places in `tickets(issues)` of the tickets whose status is one of
  // `statuses`, ascending. Kept for the statuses last asked until the list
  // is made afresh, so that a repeat call need not walk the others.
  [[nodiscard]] std::span<const std::size_t> with_status(const std::map<std::uint64_t, cache::Issue>& issues,
                                                         const std::set<std::uint64_t>& statuses);

  // The list of these logins in this order, with these ids when given: the
  // same place for the same list. It stays as long as the memo.
  [[nodiscard]] LoginList logins(std::span<const std::string> logins, std::span<const std::uint64_t> ids = {});

  // The place of the person's kept answers: the same id, login, roles and
  // lookups give the same place, anything else a new one.
  [[nodiscard]] std::size_t asker(const cache::Me& me, std::span<const files::RoleRule> roles,
                                  const cache::Lookups& lookups);
  // `needs_reaction` for the asker at `asker`, answered from the kept
  // answers when the ticket was asked before.
  [[nodiscard]] std::optional<Reaction> needs_reaction(const cache::Issue& ticket, std::size_t asker);
  // The same with the ticket's notes already taken from `of(ticket)`, for
  // many askers in a row.
  [[nodiscard]] std::optional<Reaction> needs_reaction(const cache::Issue& ticket, TicketNotes& notes,
                                                       std::size_t asker);
  // The same answer as kept by the memo, none for none: it stays where it is
  // as long as the memo, so that a caller need not copy it.
  [[nodiscard]] const Reaction* kept_reaction(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker);

 private:
  struct Asker {
    cache::Me me;
    std::vector<files::RoleRule> roles;
    const cache::Lookups* lookups = nullptr;
  };
  std::vector<Asker> askers_;
  // The askers' logins by asker place, as a list of `logins`, made again
  // when askers were added.
  [[nodiscard]] LoginList asker_logins();
  // The ticket's steps for the asker's lookups, with the mentions of all
  // askers read once per journal.
  [[nodiscard]] const TicketNotes::Walk& walk(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker);
  // `may_concern` for the asker, with the notes' markup alone: true for
  // anyone it may mention.
  [[nodiscard]] bool may_concern(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker);
  // `needs_reaction` for the asker, walking the ticket's steps.
  [[nodiscard]] std::optional<Reaction> walk_steps(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker);
  // The kept answer of `walk_steps`: 1 for none, else the place of the
  // reaction kept less 2.
  [[nodiscard]] std::uint32_t walked_answer(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker);
  // The logins of `shared_people` with their ids, per lookups.
  [[nodiscard]] LoginList shared_logins(const cache::Lookups& lookups);
  std::vector<std::pair<const cache::Lookups*, LoginList>> shared_logins_;
  std::optional<LoginList> asker_logins_;
  // By place; a list never moves.
  struct People {
    std::vector<std::string> logins;
    std::vector<std::uint64_t> ids;
    sanitize::LoginIndex index;
  };
  std::deque<People> login_lists_;
  std::deque<Reaction> reactions_;  // the answers found, never moved
  // The notes of tickets asked outside the list, by id.
  std::unordered_map<std::uint64_t, TicketNotes> tickets_;
  std::vector<TicketNotes> listed_;  // by place in `walk_`
  const std::map<std::uint64_t, cache::Issue>* walked_ = nullptr;
  std::vector<Noted> walk_;
  std::uint64_t walks_ = 0;  // how many times `walk_` was made
  struct InStatus {
    std::uint64_t walk = 0;
    std::set<std::uint64_t> statuses;
    std::vector<std::size_t> places;
  };
  std::optional<InStatus> in_status_;
};

// Why `ticket` waits for `me`, or none. `roles` are the (project, status)
// pairs the person watches.
[[nodiscard]] std::optional<Reaction> needs_reaction(const cache::Issue& ticket, const cache::Me& me,
                                                     std::span<const files::RoleRule> roles,
                                                     const cache::Lookups& lookups);
// The same with the ticket's notes read once for many people.
[[nodiscard]] std::optional<Reaction> needs_reaction(const cache::Issue& ticket, const cache::Me& me,
                                                     std::span<const files::RoleRule> roles,
                                                     const cache::Lookups& lookups, TicketNotes& notes);

// False when `needs_reaction` is certain to give none for the person,
// without asking it: they are neither the ticket's assignee nor its author,
// watch no role of its project in its present status, and no note can
// mention their login. True says only that it may give one.
[[nodiscard]] bool may_concern(const cache::Issue& ticket, const cache::Me& me,
                               std::span<const files::RoleRule> roles, TicketNotes& notes);

// True when the project has a member list and the person is in no project's
// member list and not among `issue_people`.
[[nodiscard]] bool is_outsider(const cache::Lookups& lookups, std::uint64_t person, std::uint64_t project);

}  // namespace reaction

namespace cache {

// When the person had the last word on the ticket: their latest comment (or
// the ticket itself when they wrote it and never commented) with no later
// journal by anyone else. None otherwise, or when its time does not parse.
[[nodiscard]] std::optional<calendar::Timestamp> last_comment_by(const Issue& ticket, std::uint64_t person);

// Neither closed, nor in its tracker's initial status (or the initial status),
// nor resolved. False for every ticket when no closed statuses are known.
[[nodiscard]] bool is_in_progress(const Issue& ticket, const Lookups& lookups);

}  // namespace cache
