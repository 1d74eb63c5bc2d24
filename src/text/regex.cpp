/*
 * Wraps RE2 in the Regex, Match and Set types. Every pattern compiles with the same options:
 * errors not logged and a raised memory budget. Engines sit behind shared pointers, so copies
 * share one engine. find is the core: it matches within [from, to) and turns captured pieces into
 * byte offsets. find_all loops over find, replace_all builds on find_all, and Set reports in one
 * scan which patterns occur.
 */
#include "text/regex.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace rx {

// Kept as a struct so the header can forward-declare it without including RE2.
struct SetEngine {
  RE2::Set set;
};

namespace {

// The masking patterns are large Unicode automata; a generous budget keeps
// the engine on its fast path for megabyte texts.
constexpr std::int64_t kMaxMem = 64 << 20;

RE2::Options options() {
  RE2::Options o;
  o.set_log_errors(false);
  o.set_max_mem(kMaxMem);
  return o;
}

// Prints the message with a fixed prefix to standard error, then aborts without unwinding.
[[noreturn]] void fatal(const std::string& message) {
  std::fputs(fmt::format("w5-mcp: {}\n", message).c_str(), stderr);
  std::abort();
}

re2::StringPiece piece(std::string_view text) { return re2::StringPiece(text.data(), text.size()); }

}  // namespace

std::optional<Span> Match::group(std::size_t index) const {
  if (index >= groups_.size()) return std::nullopt;
  return groups_[index];
}

std::optional<Span> Match::group(std::string_view name) const {
  if (names_ == nullptr) return std::nullopt;
  const auto it = names_->find(std::string(name));
  if (it == names_->end()) return std::nullopt;
  return group(static_cast<std::size_t>(it->second));
}

std::expected<Regex, std::string> Regex::compile(std::string_view pattern) {
  auto re = std::make_shared<const RE2>(piece(pattern), options());
  if (!re->ok()) return std::unexpected(re->error());
  return Regex(std::move(re));
}

Regex::Regex(std::string_view pattern) {
  auto compiled = compile(pattern);
  if (!compiled) fatal(fmt::format("pattern {} does not compile: {}", pattern, compiled.error()));
  re_ = std::move(compiled->re_);
}

const std::string& Regex::pattern() const { return re_->pattern(); }

void Regex::prepare_backward() const { (void)re_->ReverseProgramSize(); }

bool Regex::is_match(std::string_view text) const {
  return re_->Match(piece(text), 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

std::optional<Match> Regex::find(std::string_view text, std::size_t from, std::size_t to) const {
  // An end past the text is clamped, and from after to gives none. When from equals to, an empty
  // match can still be found.
  to = std::min(to, text.size());
  if (from > to) return std::nullopt;
  const int n = 1 + re_->NumberOfCapturingGroups();
  std::vector<re2::StringPiece> sub(static_cast<std::size_t>(n));
  if (!re_->Match(piece(text), from, to, RE2::UNANCHORED, sub.data(), n)) return std::nullopt;
  Match m;
  m.groups_.reserve(sub.size());
  for (const auto& s : sub) {
    // RE2 marks a group that took no part with a null data pointer. It becomes an absent group,
    // which differs from an empty span.
    if (s.data() == nullptr) {
      m.groups_.emplace_back(std::nullopt);
    } else {
      const auto start = static_cast<std::size_t>(s.data() - text.data());
      m.groups_.emplace_back(Span{start, start + s.size()});
    }
  }
  // Points into RE2's own name map, which is why a Match must not outlive its Regex.
  m.names_ = &re_->NamedCapturingGroups();
  return m;
}

std::optional<Span> Regex::find_span(std::string_view text, std::size_t from, std::size_t to) const {
  to = std::min(to, text.size());
  if (from > to) return std::nullopt;
  re2::StringPiece whole;
  if (!re_->Match(piece(text), from, to, RE2::UNANCHORED, &whole, 1)) return std::nullopt;
  const auto start = static_cast<std::size_t>(whole.data() - text.data());
  return Span{start, start + whole.size()};
}

std::vector<Match> Regex::find_all(std::string_view text, std::size_t from, std::size_t to) const {
  std::vector<Match> out;
  to = std::min(to, text.size());
  std::size_t pos = from;
  std::optional<std::size_t> last_end;
  // For an empty match at 3 just before a two-byte character, step moves to 4, sees a continuation
  // byte and stops at 5.
  const auto step = [&](std::size_t p) {
    // Past one whole character, so an empty match cannot repeat.
    ++p;
    while (p < text.size() && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) ++p;
    return p;
  };
  while (pos <= to) {
    auto m = find(text, pos, to);
    if (!m) break;
    // For a* on "ab", [0,1) is kept. The empty match at 1 is dropped because it touches that end,
    // and the empty match at 2 is kept.
    if (m->start() == m->end()) {
      pos = step(m->end());
      // No empty match right where the previous match ended.
      if (last_end == m->start()) continue;
    } else {
      pos = m->end();
    }
    last_end = m->end();
    out.push_back(std::move(*m));
  }
  return out;
}

std::string Regex::replace_all(std::string_view text, std::string_view rewrite) const {
  std::string out;
  std::size_t copied = 0;
  const auto group_text = [&](std::optional<Span> g) {
    if (g) out.append(text.substr(g->start, g->size()));
  };
  for (const Match& m : find_all(text)) {
    out.append(text.substr(copied, m.start() - copied));
    for (std::size_t i = 0; i < rewrite.size(); ++i) {
      const char c = rewrite[i];
      if (c != '$' || i + 1 == rewrite.size()) {
        out.push_back(c);
        continue;
      }
      const char d = rewrite[i + 1];
      if (d == '$') {
        out.push_back('$');
        ++i;
      } else if (d >= '0' && d <= '9') {
        // Every following digit joins the index, so "$12" is group 12. An index with no such group
        // writes nothing.
        std::size_t j = i + 1;
        std::size_t index = 0;
        while (j < rewrite.size() && rewrite[j] >= '0' && rewrite[j] <= '9') index = index * 10 + static_cast<std::size_t>(rewrite[j++] - '0');
        group_text(m.group(index));
        i = j - 1;
      } else if (d == '{') {
        const std::size_t close = rewrite.find('}', i + 2);
        // An unclosed "${" writes the dollar sign, and the brace is then copied as plain text.
        if (close == std::string_view::npos) {
          out.push_back(c);
          continue;
        }
        group_text(m.group(rewrite.substr(i + 2, close - i - 2)));
        i = close;
      } else {
        // A dollar before any other character stays literal, and that character is copied in the
        // next round.
        out.push_back(c);
      }
    }
    copied = m.end();
  }
  out.append(text.substr(copied));
  return out;
}

std::expected<Set, std::string> Set::compile(std::span<const std::string> patterns) {
  auto engine = std::make_shared<SetEngine>(SetEngine{RE2::Set(options(), RE2::UNANCHORED)});
  RE2::Set* set = &engine->set;
  for (const std::string& p : patterns) {
    std::string error;
    // Add returns a negative index on a parse error. The message names the pattern that failed.
    if (set->Add(piece(p), &error) < 0) return std::unexpected(fmt::format("{}: {}", p, error));
  }
  if (!set->Compile()) return std::unexpected(std::string("the pattern set does not compile"));
  return Set(std::move(engine), patterns.size());
}

Set::Set(std::span<const std::string> patterns) {
  auto compiled = compile(patterns);
  if (!compiled) fatal(fmt::format("pattern set does not compile: {}", compiled.error()));
  *this = std::move(*compiled);
}

std::vector<bool> Set::matches(std::string_view text) const {
  std::vector<bool> out(count_, false);
  std::vector<int> hits;
  RE2::Set::ErrorInfo info{};
  if (!set_->set.Match(piece(text), &hits, &info)) {
    if (info.kind != RE2::Set::kNoError) out.assign(count_, true);
    return out;
  }
  // Hits are the indices Add returned, which follow the order the patterns were given in.
  for (int i : hits) out[static_cast<std::size_t>(i)] = true;
  return out;
}

}  // namespace rx
