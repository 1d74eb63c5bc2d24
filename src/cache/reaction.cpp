#include "cache/reaction.h"

#include <algorithm>
#include <array>

#include "cache/cache.h"
#include "cache/status_facts.h"
#include "cache/ticket_view.h"
#include "calendar/calendar.h"
#include "core/texts.h"
#include "html/login_mentions.h"
#include "html/text.h"

namespace reaction {
namespace {

struct ReasonTexts {
  std::string_view english;
  std::string_view polish;
};

// By kind code; "{}" is the person's name, or the status's for a watched status.
constexpr std::array<ReasonTexts, 6> kReasons{{
    {"{} assigned it to you", "Przypisanie do Ciebie: {}"},
    {"{} mentioned you", "Wzmianka o Tobie: {}"},
    {"{} commented", "Komentarz: {}"},
    {"{} resolved it, confirm or reopen", "Rozwiązanie: {}, potwierdź lub otwórz ponownie"},
    {"Needs your reaction", "Czeka na Twoją reakcję"},
    {"Entered {}", "Nowy status: {}"},
}};

constexpr std::string_view kUnnamedStatus = "a watched status";
constexpr std::string_view kHelpdeskFlag = "easy_helpdesk_need_reaction";

// Whether the notes' text can hold an "@": only with one in the markup or an
// entity that may stand for it. Spares reading the notes a second time.
bool may_hold_at_sign(std::string_view notes) {
  // Two scans for one byte each beat one scan for either byte, which tests
  // every byte against the set one by one.
  return notes.find('@') != std::string_view::npos || notes.find('&') != std::string_view::npos;
}

// The quick test first, as the full one lower-cases the whole text.
bool reads_mention(std::string_view text, std::string_view login) {
  return sanitize::may_mention_login(text, login) && sanitize::mentions_login(text, login);
}

// The `new_value` of the first helpdesk-flag detail, as written.
std::optional<std::string_view> helpdesk_flag(const cache::Journal& journal) {
  const cache::Detail* flag = cache::find_attr_detail(journal, kHelpdeskFlag);
  if (!flag || !flag->new_value) return std::nullopt;
  return std::string_view(*flag->new_value);
}

// Whether the journal's lines mention the login of someone of
// `shared_people` other than the listed ids.
bool mentions_someone_else(const cache::Lookups& lookups, TicketNotes& notes, const cache::Journal& journal,
                           std::uint64_t me, std::optional<std::uint64_t> also_not = std::nullopt) {
  // Notes that can mention no one need not be asked about every login.
  if (!notes.may_mention(journal)) return false;
  for (const auto& [person, login] : lookups.shared_people) {
    if (person == me || (also_not && person == *also_not)) continue;
    if (notes.lines_mention(journal, login)) return true;
  }
  return false;
}

// The person writes or holds the ticket, or watches its present status (a
// watched status answers only while the ticket is still in it).
bool concerns_without_notes(const cache::Issue& ticket, const cache::Me& me, std::span<const files::RoleRule> roles) {
  if (ticket.author.id == me.id || (ticket.assigned_to && ticket.assigned_to->id == me.id)) return true;
  return std::ranges::any_of(roles, [&](const files::RoleRule& rule) {
    return rule.projectId == ticket.project.id && rule.statusId == ticket.status.id;
  });
}

}  // namespace

std::string reason_text(ReactionKind kind, std::string_view person, std::string_view status, bool polish) {
  const ReasonTexts& reason = kReasons[static_cast<std::size_t>(kind)];
  const std::string_view pattern = polish ? reason.polish : reason.english;
  switch (kind) {
    case ReactionKind::NeedsReaction: return std::string(pattern);
    case ReactionKind::EnteredStatus: return texts::fill_holes(pattern, {status});
    default: return texts::fill_holes(pattern, {person});
  }
}

namespace {

// The rules of whether the ticket waits for the person's reaction, over its
// journals in ascending id. Its two callers differ only in how they learn
// what a journal did and whom it mentions; `road` tells, for a step of
// `steps()`: its `journal`, `id`, `user`, the `status` and `assignee` it
// sets, whether it is `commented`, sets the helpdesk `flag_on` or
// `flag_off`, comes from an `outsider` or was `reacted` to by the person;
// whether its text `mentions_me`, and whether its lines mention someone
// shared but the person (`mentions_other`) or a shared `person`
// (`mentions`). `first_assignee()` is the ticket's first assignee.
template <class Road>
std::optional<Reaction> walk_rules(const cache::Issue& ticket, std::uint64_t me, std::span<const files::RoleRule> roles,
                                   const cache::Lookups& lookups, Road& road) {
  const auto& steps = road.steps();
  const bool assigned_to_me = ticket.assigned_to && ticket.assigned_to->id == me;
  const std::uint64_t author = ticket.author.id;
  const std::uint64_t project = ticket.project.id;
  const std::optional<std::uint64_t> resolved = cache::resolved_status(lookups);

  // The latest journal of someone else that asks the person decides, so the
  // journals are read from the last: the rules are tested on as few as
  // possible, and none before a journal of the person's own with a greater
  // id, which answers whatever they could find.
  std::optional<ReactionKind> kind;
  std::optional<std::size_t> from;  // none: the assignment at creation
  std::optional<std::uint64_t> from_status;
  std::optional<std::uint64_t> last_own;
  for (std::size_t i = steps.size(); i-- > 0;) {
    const auto& step = steps[i];
    if (road.user(step) == me) {
      if (!last_own) last_own = road.id(step);
      continue;
    }
    if (last_own && road.id(step) < *last_own) return std::nullopt;
    const std::optional<std::uint64_t> status = road.status(step);
    ReactionKind found{};
    if (road.assignee(step) == me) {
      found = ReactionKind::Assigned;
    } else if (road.mentions_me(step)) {
      found = ReactionKind::Mentioned;
    } else if (author == me && status && resolved && *status == *resolved) {
      found = ReactionKind::Resolved;
    } else if (assigned_to_me && road.flag_on(step)) {
      found = ReactionKind::NeedsReaction;
    } else if (status && std::ranges::any_of(roles, [&](const files::RoleRule& rule) {
                 return rule.projectId == project && rule.statusId == *status;
               })) {
      found = ReactionKind::EnteredStatus;
    } else if ((assigned_to_me || author == me) && road.commented(step) && !road.outsider(step) &&
               (assigned_to_me || !road.mentions_other(step))) {
      found = ReactionKind::Commented;
    } else {
      continue;
    }
    kind = found;
    from = i;
    from_status = status;
    break;
  }
  if (!kind && author != me && road.first_assignee() == me) kind = ReactionKind::Assigned;
  if (!kind) return std::nullopt;
  // Anything the person wrote later answers it; an assignment at creation is
  // answered by any journal of theirs.
  if (last_own && (!from || *last_own > road.id(steps[*from]))) return std::nullopt;

  if (*kind == ReactionKind::Mentioned) {
    // Someone else addressed in the same comment answered it.
    const auto& mention = steps[*from];
    for (std::size_t i = *from + 1; i < steps.size(); ++i) {
      const auto& step = steps[i];
      const std::uint64_t user = road.user(step);
      // Whom the comment addresses is known for the whole ticket; whether a
      // later journal is a comment, for each alone.
      if (road.id(step) <= road.id(mention) || user == me || user == road.user(mention) ||
          !road.mentions(mention, user))
        continue;
      if (road.commented(step)) return std::nullopt;
    }
  }
  if (*kind == ReactionKind::Mentioned || *kind == ReactionKind::Commented) {
    for (const auto& step : steps)
      if (road.id(step) >= road.id(steps[*from]) && road.reacted(step)) return std::nullopt;
  }
  const bool carries_status = *kind == ReactionKind::Resolved || *kind == ReactionKind::EnteredStatus;
  switch (*kind) {
    case ReactionKind::Assigned:
      if (!assigned_to_me) return std::nullopt;
      break;
    case ReactionKind::Mentioned: break;
    case ReactionKind::Commented:
      if (author != me && !assigned_to_me) return std::nullopt;
      break;
    case ReactionKind::Resolved:
    case ReactionKind::EnteredStatus:
      if (ticket.status.id != from_status) return std::nullopt;
      break;
    case ReactionKind::NeedsReaction:
      if (!assigned_to_me) return std::nullopt;
      for (std::size_t i = *from + 1; i < steps.size(); ++i)
        if (road.id(steps[i]) > road.id(steps[*from]) && road.flag_off(steps[i])) return std::nullopt;
      break;
  }

  std::string_view status_name = kUnnamedStatus;
  if (carries_status) {
    if (const auto named = lookups.statuses.find(*from_status); named != lookups.statuses.end())
      status_name = named->second;
  }
  const cache::Journal* journal = from ? road.journal(steps[*from]) : nullptr;
  const std::string_view who_name = journal ? std::string_view(journal->user.name) : ticket.author.name;
  Reaction out;
  out.kind = *kind;
  out.who = journal ? journal->user.id : author;
  out.reason = reason_text(out.kind, who_name, status_name, false);
  out.who_name = std::string(who_name);
  out.at = journal ? journal->created_on : ticket.created_on;
  return out;
}

}  // namespace

bool is_outsider(const cache::Lookups& lookups, std::uint64_t person, std::uint64_t project) {
  if (!lookups.members.contains(project)) return false;
  for (const auto& [_, people] : lookups.members)
    if (people.contains(person)) return false;
  return !lookups.issue_people.contains(person);
}

TicketNotes::TicketNotes(const cache::Issue& ticket)
    : TicketNotes(ticket, ticket.journals.data(), ticket.journals.size()) {}

TicketNotes::TicketNotes(const cache::Issue& ticket, const cache::Journal* first, std::size_t count)
    : ticket_(&ticket), first_(first), count_(count) {}

TicketNotes::Facts& TicketNotes::facts() {
  if (!facts_) facts_ = std::make_unique<Facts>();
  return *facts_;
}

const std::vector<const cache::Journal*>& TicketNotes::in_order() {
  std::vector<const cache::Journal*>& in_order = facts().in_order;
  if (in_order.size() != count_) {
    // Journals nearly always come in id order already; sorting only when
    // they do not spares the buffer a stable sort takes.
    in_order.reserve(count_);
    for (const cache::Journal& journal : std::span(first_, count_)) in_order.push_back(&journal);
    const auto by_id = [](const cache::Journal* a, const cache::Journal* b) { return a->id < b->id; };
    if (!std::ranges::is_sorted(in_order, by_id)) std::ranges::stable_sort(in_order, by_id);
  }
  return in_order;
}

std::size_t TicketNotes::index(const cache::Journal& journal) const {
  return static_cast<std::size_t>(&journal - first_);
}

std::uint8_t& TicketNotes::known(const cache::Journal& journal) {
  std::vector<std::uint8_t>& known = facts().known;
  if (known.size() != count_) known.resize(count_);
  return known[index(journal)];
}

TicketNotes::Parsed& TicketNotes::parsed(std::size_t journal) {
  std::forward_list<Parsed>& all = facts().parsed;
  for (Parsed& p : all)
    if (p.journal == journal) return p;
  all.push_front(Parsed{journal, {}, {}});
  return all.front();
}

bool TicketNotes::has_text(const cache::Journal& journal) {
  std::uint8_t& flags = known(journal);
  if (!(flags & kHasTextKnown)) flags |= kHasTextKnown | (mcp::has_text(journal) ? kHasText : 0);
  return flags & kHasText;
}

bool TicketNotes::holds_mention_sign(const cache::Journal& journal) {
  return journal.notes && may_hold_at_sign(*journal.notes);
}

bool TicketNotes::may_mention(const cache::Journal& journal) {
  std::uint8_t& flags = known(journal);
  if (!(flags & kMayMentionKnown)) {
    // The byte scan first: most notes hold neither sign, and need not be
    // read for text at all.
    const bool may = holds_mention_sign(journal) && has_text(journal);
    flags |= kMayMentionKnown | (may ? kMayMention : 0);
  }
  return flags & kMayMention;
}

const std::vector<const cache::Journal*>& TicketNotes::may_mention_any() {
  std::optional<std::vector<const cache::Journal*>>& may = facts().may_mention;
  if (!may) {
    may.emplace();
    for (const cache::Journal* journal : in_order())
      if (may_mention(*journal)) may->push_back(journal);
  }
  return *may;
}

const std::string& TicketNotes::text(const cache::Journal& journal) {
  Parsed& notes = parsed(index(journal));
  if (!notes.text) notes.text = journal.notes ? sanitize::html_to_text(*journal.notes) : std::string();
  return *notes.text;
}

const std::string& TicketNotes::lines(const cache::Journal& journal) {
  Parsed& notes = parsed(index(journal));
  if (!notes.lines) notes.lines = journal.notes ? sanitize::html_to_lines(*journal.notes) : std::string();
  return *notes.lines;
}

bool TicketNotes::may_mention(const cache::Journal& journal, std::string_view login) {
  if (!may_mention(journal)) return false;
  // Read for one login, the markup is scanned; asked again, it keeps its signs.
  std::uint8_t& flags = known(journal);
  if (!(flags & kMarkupAsked)) {
    flags |= kMarkupAsked;
    return sanitize::html_may_mention_login(*journal.notes, login);
  }
  Parsed& notes = parsed(index(journal));
  if (!notes.signs) notes.signs = sanitize::html_mention_signs(*journal.notes);
  return sanitize::html_may_mention_login(*notes.signs, login);
}

bool TicketNotes::text_mentions(const cache::Journal& journal, std::string_view login) {
  return may_mention(journal, login) && reads_mention(text(journal), login);
}

bool TicketNotes::lines_mention(const cache::Journal& journal, std::string_view login) {
  return may_mention(journal, login) && reads_mention(lines(journal), login);
}

TicketNotes::Mentions& TicketNotes::mentions(const cache::Journal& journal, const LoginList& list, bool lines) {
  const std::size_t at = index(journal);
  const std::size_t key = list.place * 2 + (lines ? 1 : 0);
  std::vector<Mentions>& all = facts().mentions;
  const auto kept = std::ranges::find_if(all, [&](const Mentions& m) { return m.journal == at && m.list == key; });
  if (kept != all.end()) return *kept;
  Parsed& notes = parsed(at);
  if (!notes.signs) notes.signs = sanitize::html_mention_signs(*journal.notes);
  std::vector<std::uint32_t> may;
  if (list.index) {
    may = list.index->may_mention(*notes.signs);
  } else {
    for (std::uint32_t i = 0; i < list.logins.size(); ++i)
      if (sanitize::html_may_mention_login(*notes.signs, list.logins[i])) may.push_back(i);
  }
  return all.emplace_back(Mentions{at, key, false, std::move(may)});
}

std::span<const std::uint32_t> TicketNotes::mentioned(const cache::Journal& journal, const LoginList& list,
                                                      bool lines) {
  if (!may_mention(journal)) return {};
  Mentions& kept = mentions(journal, list, lines);
  if (!kept.read && !kept.places.empty()) {
    kept.places = sanitize::mentioned_logins(lines ? this->lines(journal) : text(journal), list.logins, kept.places);
  }
  kept.read = true;
  return kept.places;
}

std::span<const std::uint32_t> TicketNotes::markup_mentioned(const cache::Journal& journal, const LoginList& list) {
  // The markup's places need no text: whether the notes carry any is asked
  // only when one of the places is, as most places are never asked.
  if (!holds_mention_sign(journal)) return {};
  return mentions(journal, list, false).places;
}

std::span<const std::uint32_t> TicketNotes::text_mentioned(const cache::Journal& journal, const LoginList& list) {
  return mentioned(journal, list, false);
}

bool TicketNotes::text_mentions(const cache::Journal& journal, const LoginList& list, std::size_t which) {
  // Most questions find their journal's mentions kept: looked up here, in
  // line, from the last kept, as a journal is mostly asked about many
  // people in a row. Only a journal that may mention anyone is read; one
  // may have the places of its markup kept without that asked yet.
  const std::size_t at = index(journal);
  const std::size_t key = list.place * 2;
  std::vector<Mentions>& all = facts().mentions;
  const auto found =
      std::find_if(all.rbegin(), all.rend(), [&](const Mentions& m) { return m.journal == at && m.list == key; });
  if (found == all.rend() && !may_mention(journal)) return false;
  Mentions& kept = found != all.rend() ? *found : mentions(journal, list, false);
  const auto place = static_cast<std::uint32_t>(which);
  if (!std::ranges::binary_search(kept.places, place)) return false;
  if (!kept.read) {
    if (!may_mention(journal)) return false;
    kept.places = sanitize::mentioned_logins(text(journal), list.logins, kept.places);
    kept.read = true;
  }
  return std::ranges::binary_search(kept.places, place);
}

std::span<const std::uint32_t> TicketNotes::lines_mentioned(const cache::Journal& journal, const LoginList& list) {
  return mentioned(journal, list, true);
}

TicketNotes::Replies& TicketNotes::replies(const LoginList& list) {
  auto kept = std::ranges::find(replies_, list.place, &Replies::list);
  if (kept != replies_.end()) return *kept;
  return replies_.emplace_back(Replies{list.place, std::nullopt, {}});
}

std::optional<calendar::Timestamp> TicketNotes::created(const cache::Journal& journal) {
  const std::size_t at = index(journal);
  std::uint8_t& flags = known(journal);
  if (!(flags & kCreatedKnown)) {
    std::vector<calendar::Timestamp>& created = facts_->created;
    if (created.empty()) created.resize(count_);
    const auto read = calendar::parse_date(journal.created_on);
    flags |= kCreatedKnown | (read ? kCreatedReads : 0);
    if (read) created[at] = *read;
  }
  if (!(flags & kCreatedReads)) return std::nullopt;
  return facts_->created[at];
}

std::optional<calendar::Timestamp> TicketNotes::latest_created() {
  std::optional<std::optional<calendar::Timestamp>>& latest = facts().latest;
  if (!latest) {
    latest.emplace();
    for (const cache::Journal& journal : std::span(first_, count_)) {
      const auto at = created(journal);
      if (at && (!*latest || *at > **latest)) *latest = at;
    }
  }
  return *latest;
}

std::string_view TicketNotes::latest_day() { return cache::latest_journal_day(*ticket_); }

std::string_view TicketNotes::status_since() {
  std::optional<std::string_view>& since = facts().status_since;
  if (!since) since = cache::status_since(*ticket_);
  return *since;
}

const TicketNotes::Assignment& TicketNotes::assignment(std::uint64_t person) {
  std::optional<std::pair<std::uint64_t, Assignment>>& kept = facts().assignment;
  if (!kept || kept->first != person) {
    auto [since, by] = cache::find_assignment(*ticket_, person);
    kept.emplace(person, Assignment{since, std::move(by)});
  }
  return kept->second;
}

TicketNotes& NotesMemo::of(const cache::Issue& ticket) {
  if (const auto listed = std::ranges::lower_bound(walk_, ticket.id, {}, &Noted::id);
      listed != walk_.end() && listed->id == ticket.id && listed->ticket == &ticket) {
    TicketNotes& kept = *listed->notes;
    if (kept.first_ != ticket.journals.data() || kept.count_ != ticket.journals.size()) kept = TicketNotes(ticket);
    return kept;
  }
  auto found = tickets_.find(ticket.id);
  if (found == tickets_.end()) return tickets_.try_emplace(ticket.id, ticket).first->second;
  // Notes of another copy of the ticket would point into it: read again.
  TicketNotes& kept = found->second;
  if (kept.ticket_ != &ticket || kept.first_ != ticket.journals.data() || kept.count_ != ticket.journals.size()) {
    kept = TicketNotes(ticket);
  }
  return kept;
}

std::span<const NotesMemo::Noted> NotesMemo::tickets(const std::map<std::uint64_t, cache::Issue>& issues,
                                                     const cache::TicketOrder& order) {
  const auto same = [](const Noted& noted, const std::pair<const std::uint64_t, cache::Issue>& entry) {
    return noted.id == entry.first && noted.ticket == &entry.second;
  };
  const auto same_ends = [&] {
    return issues.empty() || (same(walk_.front(), *issues.begin()) && same(walk_.back(), *issues.rbegin()));
  };
  if (walked_ == &issues && walk_.size() == issues.size() && same_ends()) return walk_;

  // The notes of the tickets that stayed the same are kept; the others are
  // made small and empty, side by side.
  std::vector<Noted> walk;
  std::vector<TicketNotes> listed;
  walk.reserve(issues.size());
  listed.reserve(issues.size());
  auto old = walk_.begin();
  const auto note = [&](std::uint64_t id, std::uint64_t status, const cache::Issue& ticket,
                        const cache::Journal* journals, std::size_t count) -> Noted& {
    while (old != walk_.end() && old->id < id) ++old;
    if (old != walk_.end() && old->ticket == &ticket && old->notes->first_ == journals &&
        old->notes->count_ == count) {
      listed.push_back(std::move(*old->notes));
    } else {
      listed.push_back(TicketNotes(ticket, journals, count));
    }
    return walk.emplace_back(Noted{id, status, &ticket, &listed.back()});
  };

  if (const auto kept = order.of(issues)) {
    // Listed at load: no ticket is read.
    for (const cache::TicketOrder::Listed& t : *kept) {
      note(t.id, t.status, *t.ticket, t.journals, t.journal_count).day = t.day;
    }
  } else {
    for (const auto& [id, ticket] : issues)
      note(id, ticket.status.id, ticket, ticket.journals.data(), ticket.journals.size());
    // A ticket read from the file keeps its latest day. Without it (a copy,
    // a ticket made by hand) the day reads one field of every journal, each
    // far from the last: the fields a few tickets ahead are asked for early,
    // and their texts a little later, so that the reads overlap instead of
    // waiting one by one.
    constexpr std::size_t kFieldsAhead = 2;
    constexpr std::size_t kTextsAhead = 1;
    const auto unkept = [&walk](std::size_t i) -> std::span<const cache::Journal> {
      if (i >= walk.size()) return {};
      const cache::Issue& ticket = *walk[i].ticket;
      if (ticket.journal_day.of(ticket.journals)) return {};
      return ticket.journals;
    };
    for (std::size_t i = 0; i < walk.size(); ++i) {
      for (const cache::Journal& journal : unkept(i + kFieldsAhead)) __builtin_prefetch(&journal.created_on);
      for (const cache::Journal& journal : unkept(i + kTextsAhead)) __builtin_prefetch(journal.created_on.data());
      walk[i].day = cache::DayText(cache::latest_journal_day(*walk[i].ticket));
    }
  }
  walk_ = std::move(walk);
  listed_ = std::move(listed);
  walked_ = &issues;
  ++walks_;
  return walk_;
}

std::span<const std::size_t> NotesMemo::with_status(const std::map<std::uint64_t, cache::Issue>& issues,
                                                    const std::set<std::uint64_t>& statuses) {
  const std::span<const Noted> all = tickets(issues);
  if (!in_status_ || in_status_->walk != walks_ || in_status_->statuses != statuses) {
    in_status_ = InStatus{walks_, statuses, {}};
    for (std::size_t i = 0; i < all.size(); ++i)
      if (statuses.contains(all[i].status)) in_status_->places.push_back(i);
  }
  return in_status_->places;
}

LoginList NotesMemo::logins(std::span<const std::string> logins, std::span<const std::uint64_t> ids) {
  for (std::size_t i = 0; i < login_lists_.size(); ++i) {
    const People& known = login_lists_[i];
    if (std::ranges::equal(known.logins, logins) && std::ranges::equal(known.ids, ids))
      return LoginList{i, known.logins, known.ids, &known.index};
  }
  const People& added = login_lists_.emplace_back(
      People{{logins.begin(), logins.end()}, {ids.begin(), ids.end()}, sanitize::LoginIndex(logins)});
  return LoginList{login_lists_.size() - 1, added.logins, added.ids, &added.index};
}

std::size_t NotesMemo::asker(const cache::Me& me, std::span<const files::RoleRule> roles,
                             const cache::Lookups& lookups) {
  for (std::size_t i = 0; i < askers_.size(); ++i) {
    const Asker& known = askers_[i];
    if (known.me.id == me.id && known.me.login == me.login && known.lookups == &lookups &&
        std::ranges::equal(known.roles, roles)) {
      return i;
    }
  }
  askers_.push_back(Asker{me, {roles.begin(), roles.end()}, &lookups});
  return askers_.size() - 1;
}

LoginList NotesMemo::asker_logins() {
  if (!asker_logins_ || asker_logins_->logins.size() != askers_.size()) {
    // With their ids, the askers are the same list as the same people
    // asked elsewhere in the same order, and share what was read for them.
    std::vector<std::string> logins;
    std::vector<std::uint64_t> ids;
    logins.reserve(askers_.size());
    ids.reserve(askers_.size());
    for (const Asker& known : askers_) {
      logins.push_back(known.me.login);
      ids.push_back(known.me.id);
    }
    asker_logins_ = this->logins(logins, ids);
  }
  return *asker_logins_;
}

LoginList NotesMemo::shared_logins(const cache::Lookups& lookups) {
  for (const auto& [of, list] : shared_logins_)
    if (of == &lookups) return list;
  std::vector<std::string> logins;
  std::vector<std::uint64_t> ids;
  for (const auto& [person, login] : lookups.shared_people) {
    ids.push_back(person);
    logins.push_back(login);
  }
  return shared_logins_.emplace_back(&lookups, this->logins(logins, ids)).second;
}

const TicketNotes::Walk& NotesMemo::walk(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker) {
  const cache::Lookups& lookups = *askers_[asker].lookups;
  std::optional<TicketNotes::Walk>& kept = notes.facts().walk;
  if (!kept || kept->lookups != &lookups) {
    kept.emplace();
    kept->lookups = &lookups;
    const std::vector<const cache::Journal*>& journals = notes.in_order();
    kept->first_assignee = cache::first_assignee(ticket, journals);
    kept->steps.reserve(journals.size());
    for (const cache::Journal* journal : journals) {
      TicketNotes::Step& step = kept->steps.emplace_back(
          TicketNotes::Step{.id = journal->id, .user = journal->user.id, .journal = journal});
      // The first detail of each name counts, read in one pass.
      bool status_seen = false;
      bool assignee_seen = false;
      bool flag_seen = false;
      for (const cache::Detail& detail : journal->details) {
        if (detail.property != "attr") continue;
        if (!status_seen && detail.name == "status_id") {
          status_seen = true;
          if (const auto status = cache::parse_id_value(detail.new_value)) {
            step.status = *status;
            step.facts |= TicketNotes::kSetsStatus;
          }
        } else if (!assignee_seen && detail.name == "assigned_to_id") {
          assignee_seen = true;
          if (const auto assignee = cache::parse_id_value(detail.new_value)) {
            step.assignee = *assignee;
            step.facts |= TicketNotes::kSetsAssignee;
          }
        } else if (!flag_seen && detail.name == kHelpdeskFlag) {
          flag_seen = true;
          if (detail.new_value == "1") step.facts |= TicketNotes::kFlagOn;
          if (detail.new_value == "0") step.facts |= TicketNotes::kFlagOff;
        }
      }
      if (notes.may_mention(*journal)) step.facts |= TicketNotes::kMayMentionAny;
      if (!journal->reacted_by.empty()) step.facts |= TicketNotes::kReacted;
    }
  }
  if (kept->mentioned.size() != askers_.size()) {
    kept->mentioned.assign(askers_.size(), 0);
    kept->askers.clear();
    const LoginList list = asker_logins();
    for (TicketNotes::Step& step : kept->steps) {
      step.askers_from = static_cast<std::uint32_t>(kept->askers.size());
      if (step.facts & TicketNotes::kMayMentionAny) {
        // The markup alone: a walk reads a text only when it comes to a
        // journal that may mention its asker.
        for (const std::uint32_t place : notes.mentions(*step.journal, list, false).places) {
          kept->askers.push_back(place);
          if (askers_[place].me.id != step.user) kept->mentioned[place] = 1;
        }
      }
      step.askers_to = static_cast<std::uint32_t>(kept->askers.size());
    }
  }
  return *kept;
}

bool NotesMemo::may_concern(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker) {
  const Asker& who = askers_[asker];
  // A mention is the one reason left: only a journal of someone else whose
  // markup may mention the person can give one.
  return concerns_without_notes(ticket, who.me, who.roles) || walk(ticket, notes, asker).mentioned[asker];
}

// The steps hold what each journal did, and the mentions of all askers
// read at once: the journal records are not read again for each asker.
std::optional<Reaction> NotesMemo::walk_steps(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker) {
  using Step = TicketNotes::Step;
  struct Road {
    NotesMemo& memo;
    TicketNotes& notes;
    const TicketNotes::Walk& walk;
    const cache::Lookups& lookups;
    std::uint64_t me;
    std::uint32_t asker;
    std::uint64_t project;

    const std::vector<Step>& steps() const { return walk.steps; }
    std::optional<std::uint64_t> first_assignee() const { return walk.first_assignee; }
    static const cache::Journal* journal(const Step& step) { return step.journal; }
    static std::uint64_t id(const Step& step) { return step.id; }
    static std::uint64_t user(const Step& step) { return step.user; }
    static std::optional<std::uint64_t> status(const Step& step) {
      if (!(step.facts & TicketNotes::kSetsStatus)) return std::nullopt;
      return step.status;
    }
    static std::optional<std::uint64_t> assignee(const Step& step) {
      if (!(step.facts & TicketNotes::kSetsAssignee)) return std::nullopt;
      return step.assignee;
    }
    // Asked of few journals: of the last ones, for the ticket's author or
    // assignee.
    bool commented(const Step& step) const { return notes.has_text(*step.journal); }
    static bool flag_on(const Step& step) { return step.facts & TicketNotes::kFlagOn; }
    static bool flag_off(const Step& step) { return step.facts & TicketNotes::kFlagOff; }
    bool outsider(const Step& step) const { return is_outsider(lookups, step.user, project); }
    bool reacted(const Step& step) const {
      if (!(step.facts & TicketNotes::kReacted)) return false;
      return std::ranges::find(step.journal->reacted_by, me) != step.journal->reacted_by.end();
    }
    bool mentions_me(const Step& step) const {
      const auto places = std::span(walk.askers).subspan(step.askers_from, step.askers_to - step.askers_from);
      return std::ranges::binary_search(places, asker) && notes.text_mentions(*step.journal, memo.asker_logins(), asker);
    }
    bool mentions_other(const Step& step) const { return lines_mention(step, me, true); }
    bool mentions(const Step& step, std::uint64_t person) const { return lines_mention(step, person, false); }
    // Whether the journal's lines mention `person` of `shared_people`, or
    // with `all_but` anyone of them but `person`. The markup rules most of
    // them out without parsing.
    bool lines_mention(const Step& step, std::uint64_t person, bool all_but) const {
      if (!(step.facts & TicketNotes::kMayMentionAny)) return false;
      if (!people) people = memo.shared_logins(lookups);
      const auto picked = [&](std::uint32_t place) { return (people->ids[place] == person) != all_but; };
      // One comment is asked about each later writer in a row: its kept
      // places are found once. They stay at their place in the ticket's list.
      std::vector<TicketNotes::Mentions>& kept = notes.facts().mentions;
      if (asked != &step) {
        asked_at = static_cast<std::size_t>(&notes.mentions(*step.journal, *people, true) - kept.data());
        asked = &step;
      }
      const TicketNotes::Mentions& may = kept[asked_at];
      if (!may.read && std::ranges::none_of(may.places, picked)) return false;
      return std::ranges::any_of(notes.lines_mentioned(*step.journal, *people), picked);
    }
    mutable std::optional<LoginList> people;  // the shared people, once asked
    mutable const Step* asked = nullptr;      // the step last asked, and its kept places
    mutable std::size_t asked_at = 0;
  };
  const Asker& who = askers_[asker];
  Road road{*this, notes, walk(ticket, notes, asker), *who.lookups, who.me.id, static_cast<std::uint32_t>(asker),
            ticket.project.id};
  return walk_rules(ticket, who.me.id, who.roles, *who.lookups, road);
}

std::optional<Reaction> NotesMemo::needs_reaction(const cache::Issue& ticket, std::size_t asker) {
  return needs_reaction(ticket, of(ticket), asker);
}

std::optional<Reaction> NotesMemo::needs_reaction(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker) {
  const Reaction* kept = kept_reaction(ticket, notes, asker);
  if (!kept) return std::nullopt;
  return *kept;
}

const Reaction* NotesMemo::kept_reaction(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker) {
  // Room for every asker at once, as a ticket is mostly asked about all of them in a row.
  if (notes.answers_.size() <= asker) notes.answers_.resize(std::max(asker + 1, askers_.size()));
  std::uint32_t& answer = notes.answers_[asker];
  if (answer == 0) answer = may_concern(ticket, notes, asker) ? walked_answer(ticket, notes, asker) : 1;
  if (answer == 1) return nullptr;
  return &reactions_[answer - 2];
}

std::uint32_t NotesMemo::walked_answer(const cache::Issue& ticket, TicketNotes& notes, std::size_t asker) {
  std::optional<Reaction> found = walk_steps(ticket, notes, asker);
  if (!found) return 1;
  reactions_.push_back(std::move(*found));
  return static_cast<std::uint32_t>(reactions_.size() + 1);
}

bool may_concern(const cache::Issue& ticket, const cache::Me& me, std::span<const files::RoleRule> roles,
                 TicketNotes& notes) {
  if (concerns_without_notes(ticket, me, roles)) return true;
  // Only a journal that may mention anyone may mention the person.
  for (const cache::Journal* journal : notes.may_mention_any()) {
    if (journal->user.id == me.id) continue;
    if (notes.may_mention(*journal, me.login) && sanitize::may_mention_login(notes.text(*journal), me.login)) {
      return true;
    }
  }
  return false;
}

std::optional<Reaction> needs_reaction(const cache::Issue& ticket, const cache::Me& me,
                                       std::span<const files::RoleRule> roles, const cache::Lookups& lookups) {
  TicketNotes notes(ticket);
  return needs_reaction(ticket, me, roles, lookups, notes);
}

std::optional<Reaction> needs_reaction(const cache::Issue& ticket, const cache::Me& me,
                                       std::span<const files::RoleRule> roles, const cache::Lookups& lookups,
                                       TicketNotes& notes) {
  // The journal records themselves, read for one login.
  struct Road {
    const cache::Issue& ticket;
    const cache::Me& me;
    const cache::Lookups& lookups;
    TicketNotes& notes;
    const std::vector<const cache::Journal*>& journals;

    const std::vector<const cache::Journal*>& steps() const { return journals; }
    std::optional<std::uint64_t> first_assignee() const { return cache::first_assignee(ticket, journals); }
    static const cache::Journal* journal(const cache::Journal* journal) { return journal; }
    static std::uint64_t id(const cache::Journal* journal) { return journal->id; }
    static std::uint64_t user(const cache::Journal* journal) { return journal->user.id; }
    static std::optional<std::uint64_t> status(const cache::Journal* journal) {
      return cache::find_attr_value(journal->details, "status_id");
    }
    static std::optional<std::uint64_t> assignee(const cache::Journal* journal) {
      return cache::find_attr_value(journal->details, "assigned_to_id");
    }
    bool commented(const cache::Journal* journal) const { return notes.has_text(*journal); }
    static bool flag_on(const cache::Journal* journal) { return helpdesk_flag(*journal) == "1"; }
    static bool flag_off(const cache::Journal* journal) { return helpdesk_flag(*journal) == "0"; }
    bool outsider(const cache::Journal* journal) const {
      return is_outsider(lookups, journal->user.id, ticket.project.id);
    }
    bool reacted(const cache::Journal* journal) const {
      return std::ranges::find(journal->reacted_by, me.id) != journal->reacted_by.end();
    }
    bool mentions_me(const cache::Journal* journal) const { return notes.text_mentions(*journal, me.login); }
    bool mentions_other(const cache::Journal* journal) const {
      return mentions_someone_else(lookups, notes, *journal, me.id);
    }
    bool mentions(const cache::Journal* journal, std::uint64_t person) const {
      const auto login = lookups.shared_people.find(person);
      return login != lookups.shared_people.end() && notes.lines_mention(*journal, login->second);
    }
  };
  Road road{ticket, me, lookups, notes, notes.in_order()};
  return walk_rules(ticket, me.id, roles, lookups, road);
}

}  // namespace reaction

namespace cache {

std::optional<calendar::Timestamp> last_comment_by(const Issue& ticket, std::uint64_t person) {
  const Journal* last = nullptr;
  for (const Journal& journal : ticket.journals) {
    if (journal.user.id != person || !mcp::has_text(journal)) continue;
    if (!last || journal.id > last->id) last = &journal;
  }
  if (!last && ticket.author.id != person) return std::nullopt;
  for (const Journal& journal : ticket.journals)
    if (journal.user.id != person && (!last || journal.id > last->id)) return std::nullopt;
  return calendar::parse_date(last ? last->created_on : ticket.created_on);
}

bool is_in_progress(const Issue& ticket, const Lookups& lookups) {
  const std::uint64_t status = ticket.status.id;
  if (!lookups.closed_status_ids || lookups.closed_status_ids->contains(status)) return false;
  const std::optional<std::uint64_t> tracker_start =
      lookups.tracker_initial && lookups.tracker_initial->contains(ticket.tracker.id)
          ? std::optional(lookups.tracker_initial->at(ticket.tracker.id))
          : std::nullopt;
  if (tracker_start) {
    if (*tracker_start == status) return false;
  } else if (lookups.initial_status_id == status) {
    return false;
  }
  const std::optional<std::uint64_t> resolved = resolved_status(lookups);
  return !resolved || status != *resolved;
}

}  // namespace cache
