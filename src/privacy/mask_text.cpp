#include "privacy/mask_text.h"

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "cache/ticket_view.h"
#include "html/attachments.h"
#include "privacy/labels.h"
#include "privacy/mask.h"
#include "privacy/people/mentions.h"
#include "privacy/people/name_forms.h"
#include "privacy/secrets.h"
#include "privacy/secrets/tables.h"
#include "privacy/text_view.h"
#include "text/unicode.h"

namespace mask {

namespace {

using Chars = std::u32string;

// The key-word flag of each line, found once per line. Positions are byte
// offsets into the text.
class LineFlags {
 public:
  LineFlags(std::string_view text) {
    const rx::Regex& keywords = secrets::secret_patterns().credential_line;
    std::size_t from = 0;
    while (true) {
      std::size_t feed = text.find('\n', from);
      std::string_view line = text.substr(from, feed == std::string_view::npos ? std::string_view::npos : feed - from);
      starts_.push_back(from);
      flags_.push_back(keywords.is_match(line));
      if (feed == std::string_view::npos) break;
      from = feed + 1;
    }
  }

  [[nodiscard]] bool at(std::size_t position) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    return flags_[static_cast<std::size_t>(it - starts_.begin()) - 1];
  }

 private:
  std::vector<std::size_t> starts_;
  std::vector<bool> flags_;
};

bool ends_link(char32_t c) { return c == '<' || c == '>' || c == '"' || c == '\'' || unicode::is_white_space(c); }

bool is_alnum(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return unicode::is_alphanumeric(c);
}

// The text is walked as UTF-8 bytes: every opener and link end is ASCII or
// a whole character, so a byte position that is no character start never
// matches, and no character list of the whole text is needed.
bool has_before(std::string_view text, std::size_t position, std::string_view opener) {
  return position >= opener.size() && text.substr(position - opener.size(), opener.size()) == opener;
}

std::size_t end_rule(std::string_view text, std::size_t p) {
  while (p < text.size()) {
    std::size_t next = p;
    if (ends_link(unicode::next(text, next))) break;
    p = next;
  }
  return p;
}

// The end of a link that opens at view byte `p`, or none. A quoted address
// ends at its quote, blanks and all ("scans/PL61 1090 ..."), unless a tag
// or a line feed of the text as written comes first: an attribute whose
// quote never closes ("<a href="https://x hasło: <b>y</b>") ends where an
// address would, and leaves the words after it to be read as text.
std::optional<std::size_t> link_end(const TextView& view, std::size_t p) {
  const std::string_view text = view.text();
  constexpr std::string_view kOpeners[] = {"href=\"", "src=\"", "href='", "src='"};
  const char before = p > 0 ? text[p - 1] : '\0';
  if (before == '"' || before == '\'') {
    for (std::string_view opener : kOpeners) {
      if (!has_before(text, p, opener)) continue;
      const std::size_t quote = text.find(opener.back(), p);
      if (quote == std::string_view::npos) return end_rule(text, p);
      const std::size_t from = view.source_start(p);
      const std::string_view written = view.source().substr(from, view.source_start(quote) - from);
      return written.find_first_of("<>\n") == std::string_view::npos ? quote : end_rule(text, p);
    }
  }
  if (text[p] != 'h') return std::nullopt;
  std::string_view rest = text.substr(p);
  if (!rest.starts_with("http://") && !rest.starts_with("https://")) return std::nullopt;
  std::size_t back = p;
  if (p == 0 || !is_alnum(unicode::previous(text, back))) return end_rule(text, p);
  return std::nullopt;
}

std::size_t utf8_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// A link's characters with the percent escapes of one UTF-8 character
// decoded ("+" stays), and the character references too, as a browser reads
// an attribute; where the source of each begins: the source of one ends
// where the next begins, so `starts` holds one more, the end. Eight bytes a
// character, however long the link.
struct DecodedLink {
  Chars chars;
  std::vector<std::uint32_t> starts;
};

DecodedLink decode_link(std::u32string_view link) {
  std::span<const char32_t> source(link.data(), link.size());
  DecodedLink out;
  out.chars.reserve(link.size());
  out.starts.reserve(link.size() + 1);
  std::size_t k = 0;
  while (k < link.size()) {
    out.starts.push_back(static_cast<std::uint32_t>(k));
    if (auto lead = percent_byte_at(source, k)) {
      std::size_t count = utf8_length(*lead);
      std::string bytes;
      for (std::size_t b = 0; b < count; ++b) {
        auto byte = percent_byte_at(source, k + 3 * b);
        if (!byte) break;
        bytes += static_cast<char>(*byte);
      }
      if (count > 0 && bytes.size() == count && unicode::is_valid_utf8(bytes)) {
        std::size_t pos = 0;
        out.chars.push_back(unicode::next(bytes, pos));
        k += 3 * count;
        continue;
      }
    }
    if (link[k] == '&') {
      constexpr std::size_t kLongest = 36;
      std::string window;
      for (std::size_t j = k; j < link.size() && j - k < kLongest && link[j] < 0x80; ++j)
        window += static_cast<char>(link[j]);
      if (const auto reference = reference_at(window, 0)) {
        out.chars.push_back(reference->first);
        k += reference->second;
        continue;
      }
    }
    out.chars.push_back(link[k]);
    ++k;
  }
  out.starts.push_back(static_cast<std::uint32_t>(k));
  return out;
}

// How the masking reads a link's character: a no-break or other wide space
// as a blank, a (non-breaking) hyphen as "-", as in the text around
// ("hasło:&nbsp;x" or an account number's groups pasted into an address),
// and a full-width form as its ASCII character ("ｊｋｏｗａｌｓｋｉ"); the
// link keeps them as written.
char32_t link_read_as(char32_t c) {
  if (c >= 0x80 && unicode::is_white_space(c)) return U' ';
  if (c == 0x2010 || c == 0x2011) return U'-';
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  return c;
}

// The bytes `unicode::append_utf8` writes for a character.
std::size_t utf8_size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 || c > 0x10FFFF ? 3 : 4; }

void append_range(std::string& out, std::u32string_view chars, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) unicode::append_utf8(out, chars[k]);
}

void append_percent_encoded(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                 byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '@';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

// The case a recognised name is written in: the preposition's when the name
// fits it, else the first case that fits; none for the nominative.
std::optional<NameCase> mention_case(const MaskState& state, std::span<const char32_t> chars, std::size_t position,
                                     const PeopleMention& people) {
  std::string word = fold_name_chars(lowercase_range(chars, position, position + people.length));
  auto fits = [&](NameCase name_case) {
    return is_name_in_case(state.people, state.names, people.ids, word, name_case);
  };
  std::optional<NameCase> found;
  if (auto preposition = case_after_preposition(chars, position); preposition && fits(*preposition)) {
    found = preposition;
  } else {
    for (NameCase name_case : kNameCases) {
      if (fits(name_case)) {
        found = name_case;
        break;
      }
    }
  }
  if (found == NameCase::Nominative) return std::nullopt;
  return found;
}

// The people of a run of characters replaced by their labels. `write` puts
// the characters [from, to) of the run to the output as they stand there.
template <class Write, class WriteText>
void replace_mentions(MaskState& state, std::span<const char32_t> chars, bool case_marks, Write&& write,
                      WriteText&& write_text) {
  std::size_t position = 0;
  for (const FoundMention& found : find_mentions(state.name_tables(), chars)) {
    if (found.position > position) write(position, found.position);
    Replacement replacement = replace_people(state, found.match);
    for (const Piece& piece : replacement.pieces) {
      if (piece.copy) {
        write(found.position + piece.from, found.position + piece.to);
      } else {
        write_text(piece.text);
      }
    }
    const auto* people = std::get_if<PeopleMention>(&found.match);
    if (case_marks && people != nullptr && !people->handle && !names_a_crowd(*people)) {
      if (auto name_case = mention_case(state, chars, found.position, *people)) {
        write_text(":" + std::string(case_suffix(*name_case)));
      }
    }
    position = found.position + replacement.length;
    // A name glued to what follows it ("Kowalski2025.pdf", "Witkowska10:35")
    // leaves a label that would read on into it ("Person-12025"): a blank
    // keeps the two apart, for the assistant and for the way back.
    if (people != nullptr && position < chars.size() && is_name_alnum(chars[position])) write_text(" ");
  }
  if (position < chars.size()) write(position, chars.size());
}

// The byte offset of each character of a valid UTF-8 text, found by
// walking forward from the one asked for before; one behind it starts over.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view text) : text_(text) {}

  [[nodiscard]] std::size_t offset(std::size_t position) {
    if (position < char_) char_ = byte_ = 0;
    for (; char_ < position && byte_ < text_.size(); ++char_) (void)unicode::next(text_, byte_);
    return byte_;
  }

 private:
  std::string_view text_;
  std::size_t char_ = 0;
  std::size_t byte_ = 0;
};

// Writes the masked text from the text as written: what the view keeps is
// copied from the text byte for byte, a masked stretch of the view becomes
// its label followed by the inline tags that stood inside it, so the markup
// around a mask stays whole ("<b>Xy7q</b>Zt9w" becomes "<b>[password]</b>").
// The inline tags' attributes are written as `attributes` masked them.
class SourceWriter {
 public:
  SourceWriter(const TextView& view, std::span<const std::string> attributes, std::string& out)
      : view_(view), source_(view.source()), masked_(attributes), out_(out) {}

  // The text up to where view byte `to` begins.
  void copy_to(std::size_t to) {
    const std::size_t until = view_.source_start(to);
    if (until > at_) {
      append(at_, until);
      at_ = until;
    }
  }

  // The view bytes [from, to) written as `text`.
  void replace(std::size_t from, std::size_t to, std::string_view text) {
    copy_to(from);
    out_ += text;
    const std::size_t start = view_.source_start(from);
    const std::size_t end = view_.source_end(to);
    const std::span<const rx::Span> tags = view_.tags();
    while (tag_ < tags.size() && tags[tag_].start < start) ++tag_;
    for (; tag_ < tags.size() && tags[tag_].end <= end; ++tag_) append(tags[tag_].start, tags[tag_].end);
    at_ = std::max(at_, end);
  }

  // The text of the view bytes [from, to), which the caller writes itself.
  std::string_view take(std::size_t from, std::size_t to) {
    copy_to(from);
    const std::size_t end = std::max(at_, view_.source_end(to));
    std::string_view taken = source_.substr(at_, end - at_);
    at_ = end;
    return taken;
  }

 private:
  // The text's bytes [from, to), with the attributes in them as masked. Asked
  // for in text order: an attribute before `from` was taken whole.
  void append(std::size_t from, std::size_t to) {
    const std::span<const rx::Span> spans = view_.attributes();
    while (attribute_ < spans.size() && spans[attribute_].start < from) ++attribute_;
    for (; attribute_ < spans.size() && spans[attribute_].end <= to; ++attribute_) {
      out_.append(source_.substr(from, spans[attribute_].start - from));
      out_ += masked_[attribute_];
      from = spans[attribute_].end;
    }
    out_.append(source_.substr(from, to - from));
  }

  const TextView& view_;
  std::string_view source_;
  std::span<const std::string> masked_;
  std::string& out_;
  std::size_t at_ = 0;         // the text is written up to here
  std::size_t tag_ = 0;        // the first tag not yet passed
  std::size_t attribute_ = 0;  // the first attribute not yet written
};

// A segment with its secrets replaced by their labels, and the way back
// from its bytes to the view's.
class MaskedSegment {
 public:
  MaskedSegment(std::string_view segment, std::size_t offset, std::vector<secrets::Replacement> replacements)
      : offset_(offset), replacements_(std::move(replacements)) {
    if (replacements_.empty()) {
      text_ = segment;
      return;
    }
    owned_.reserve(segment.size());
    std::size_t from = 0;
    for (const secrets::Replacement& r : replacements_) {
      owned_.append(segment.substr(from, r.start - from));
      labels_.push_back(owned_.size());
      owned_ += r.text;
      from = r.end;
    }
    owned_.append(segment.substr(from));
    text_ = owned_;
  }

  [[nodiscard]] std::string_view text() const { return text_; }

  // The bytes [from, to) of the masked segment to the writer: the rest of
  // the segment as written, the labels (or the part of one asked for) over
  // the secrets they replace.
  void write(SourceWriter& writer, std::size_t from, std::size_t to) {
    while (from < to) {
      while (next_ < labels_.size() && label_end(next_) <= from) ++next_;
      if (next_ == labels_.size() || to <= labels_[next_]) {
        writer.copy_to(view_at(to));
        return;
      }
      if (from < labels_[next_]) writer.copy_to(view_at(labels_[next_]));
      const std::size_t start = std::max(from, labels_[next_]);
      const std::size_t end = std::min(to, label_end(next_));
      const secrets::Replacement& r = replacements_[next_];
      writer.replace(offset_ + r.start, offset_ + r.end, text_.substr(start, end - start));
      from = end;
    }
  }

  // The view byte of masked byte `at`: a secret's start for its label's
  // start, its end for any later byte of its label. Asked for in order, it
  // walks the labels once.
  [[nodiscard]] std::size_t view_at(std::size_t at) {
    if (at < asked_) {
      passed_ = 0;
      shift_ = 0;
    }
    asked_ = at;
    for (; passed_ < labels_.size() && label_end(passed_) <= at; ++passed_) {
      if (at == labels_[passed_]) break;
      shift_ = replacements_[passed_].end - label_end(passed_);
    }
    if (passed_ < labels_.size() && labels_[passed_] <= at) {
      const secrets::Replacement& r = replacements_[passed_];
      return offset_ + (at == labels_[passed_] ? r.start : r.end);
    }
    return offset_ + at + shift_;
  }

 private:
  [[nodiscard]] std::size_t label_end(std::size_t k) const { return labels_[k] + replacements_[k].text.size(); }

  std::size_t offset_;  // where the segment begins in the view
  std::vector<secrets::Replacement> replacements_;
  std::vector<std::size_t> labels_;  // where each label begins in the masked segment
  std::string owned_;
  std::string_view text_;
  std::size_t next_ = 0;    // the first label `write` has not passed
  std::size_t passed_ = 0;  // the first label `view_at` has not passed
  std::size_t asked_ = 0;
  std::size_t shift_ = 0;   // view byte minus masked byte after the passed labels
};

// The view bytes [offset, offset + segment size) masked to the writer.
void mask_segment(MaskState& state, SourceWriter& writer, std::string_view segment, std::size_t offset,
                  secrets::PlaceholderTable& placeholders, bool keyword_before, bool keyword_after, bool case_marks,
                  secrets::QuietSpans quiet) {
  MaskedSegment masked(segment, offset,
                       secrets::mask_secrets(segment, placeholders, false, keyword_before, keyword_after, quiet));
  const std::string_view text = masked.text();
  if (!state.masking()) {
    masked.write(writer, 0, text.size());
    return;
  }
  const Chars chars = unicode::to_chars(text);
  ByteCursor cursor(text);
  // A person's label waits for the next copy, which tells where the
  // stretch it replaces ends.
  std::size_t done = 0;  // masked bytes written
  std::string label;
  bool replacing = false;
  const auto flush = [&](std::size_t until) {
    if (!replacing) return;
    writer.replace(masked.view_at(done), masked.view_at(until), label);
    label.clear();
    replacing = false;
    done = until;
  };
  replace_mentions(
      state, chars, case_marks,
      [&](std::size_t from, std::size_t to) {
        const std::size_t start = cursor.offset(from);
        const std::size_t end = cursor.offset(to);
        flush(start);
        masked.write(writer, start, end);
        done = end;
      },
      [&](const std::string& text_written) {
        label += text_written;
        replacing = true;
      });
  flush(text.size());
}

// Each character `joins` joins to the one kept before it (which it may
// change) left out, in place; its bytes become that one's.
template <class Joins>
void join_to_previous(DecodedLink& decoded, Joins&& joins) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < decoded.chars.size(); ++k) {
    const char32_t c = decoded.chars[k];
    if (kept > 0 && joins(decoded.chars[kept - 1], c)) continue;
    decoded.chars[kept] = c;
    decoded.starts[kept] = decoded.starts[k];
    ++kept;
  }
  decoded.starts[kept] = decoded.starts.back();
  decoded.chars.resize(kept);
  decoded.starts.resize(kept + 1);
}

// The link's characters as the masking reads them (`link_read_as`), and
// those the text view reads as nothing (a zero-width space, a soft hyphen)
// joined to the character before them: a number or a value a link's text
// holds reads whole, as it does outside.
void read_link_chars(DecodedLink& decoded) {
  for (char32_t& c : decoded.chars) c = link_read_as(c);
  join_to_previous(decoded, [](char32_t, char32_t c) { return is_absent(c); });
}

// Combining marks joined to the character before them where NFC makes one.
void compose_marks(DecodedLink& decoded) {
  join_to_previous(decoded, [](char32_t& previous, char32_t c) {
    if (c < 0x300 || c > 0x36F) return false;
    std::string pair;
    unicode::append_utf8(pair, previous);
    unicode::append_utf8(pair, c);
    const Chars composed = unicode::to_chars(unicode::nfc(pair));
    if (composed.size() != 1) return false;
    previous = composed.front();
    return true;
  });
}

// The link with the secrets of its decoded text masked, the rest as written.
std::string link_with_secrets_masked(std::u32string_view link, secrets::PlaceholderTable& placeholders) {
  DecodedLink decoded = decode_link(link);
  read_link_chars(decoded);
  std::string text;
  for (const char32_t c : decoded.chars) unicode::append_utf8(text, c);
  const std::vector<secrets::Replacement> replacements = secrets::mask_secrets(text, placeholders, true, false, false);
  if (replacements.empty()) return unicode::to_utf8(link);
  std::string rebuilt;
  std::size_t r = 0;
  std::size_t k = 0;
  std::size_t offset = 0;  // the byte offset of character `k` in `text`
  const auto skip = [&] { offset += utf8_size(decoded.chars[k++]); };
  while (k < decoded.chars.size()) {
    if (r < replacements.size() && offset >= replacements[r].start) {
      for (char ch : replacements[r].text) {
        if (ch == ' ') {
          rebuilt += "%20";
        } else {
          rebuilt += ch;
        }
      }
      while (k < decoded.chars.size() && offset < replacements[r].end) skip();
      ++r;
      continue;
    }
    append_range(rebuilt, link, decoded.starts[k], decoded.starts[k + 1]);
    skip();
  }
  return rebuilt;
}

void mask_link(MaskState& state, std::u32string_view link, secrets::PlaceholderTable& placeholders, std::string& out) {
  const std::string rebuilt = link_with_secrets_masked(link, placeholders);
  if (!state.masking()) {
    out += rebuilt;
    return;
  }
  const Chars source = unicode::to_chars(rebuilt);
  DecodedLink again = decode_link(source);
  read_link_chars(again);
  compose_marks(again);
  replace_mentions(
      state, again.chars, false,
      [&](std::size_t from, std::size_t to) {
        if (from < to) append_range(out, source, again.starts[from], again.starts[to]);
      },
      [&](const std::string& label) { append_percent_encoded(out, label); });
}

// The quiet spans that fall in [from, to), relative to `from`; asked for
// in text order, it walks the spans once.
class QuietCursor {
 public:
  explicit QuietCursor(const std::vector<rx::Span>& spans) : spans_(spans) {}

  std::vector<rx::Span> in(std::size_t from, std::size_t to) {
    while (next_ < spans_.size() && spans_[next_].end <= from) ++next_;
    std::vector<rx::Span> out;
    for (std::size_t k = next_; k < spans_.size() && spans_[k].start < to; ++k)
      out.push_back({std::max(spans_[k].start, from) - from, std::min(spans_[k].end, to) - from});
    return out;
  }

 private:
  const std::vector<rx::Span>& spans_;
  std::size_t next_ = 0;
};

std::string mask_with_tables(MaskState& state, std::string_view text, secrets::PlaceholderTable& placeholders,
                             bool case_marks);

// The attributes of the view's inline tags, each masked as a text of its
// own: they are no part of the words around their tag, but a name or a
// secret may stand in them ("<span title="Jan Kowalski">"). One masking
// reads them all, a line each; one that holds a line break, or all of them
// where a mask runs over a line's end, is masked alone. Their texts hold no
// "<", so no tag of theirs has attributes.
std::vector<std::string> masked_attributes(MaskState& state, const TextView& view,
                                           secrets::PlaceholderTable& placeholders, bool case_marks) {
  const std::span<const rx::Span> spans = view.attributes();
  std::vector<std::string> out(spans.size());
  const auto text_of = [&](std::size_t k) { return view.source().substr(spans[k].start, spans[k].size()); };
  std::string joined;
  std::vector<std::size_t> joined_ones;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    if (text_of(k).find('\n') != std::string_view::npos) {
      out[k] = mask_with_tables(state, text_of(k), placeholders, case_marks);
      continue;
    }
    if (!joined_ones.empty()) joined += '\n';
    joined += text_of(k);
    joined_ones.push_back(k);
  }
  if (joined_ones.empty()) return out;
  const std::string masked = mask_with_tables(state, joined, placeholders, case_marks);
  if (static_cast<std::size_t>(std::ranges::count(masked, '\n')) + 1 == joined_ones.size()) {
    std::size_t from = 0;
    for (std::size_t k : joined_ones) {
      const std::size_t feed = std::min(masked.find('\n', from), masked.size());
      out[k].assign(masked, from, feed - from);
      from = feed + 1;
    }
    return out;
  }
  for (std::size_t k : joined_ones) out[k] = mask_with_tables(state, text_of(k), placeholders, case_marks);
  return out;
}

std::string mask_with_tables(MaskState& state, std::string_view text, secrets::PlaceholderTable& placeholders,
                             bool case_marks) {
  // The passes below read the text as characters; bytes that form none read
  // as U+FFFD, as NFC writes them too.
  std::string owned;
  if (state.masking()) {
    owned = unicode::nfc(text);
  } else if (!unicode::is_valid_utf8(text)) {
    owned = unicode::to_utf8(unicode::to_chars(text));
  }
  std::string_view normalised = state.masking() || !owned.empty() ? std::string_view(owned) : text;
  // The links are cut out below, which parts a key from the text of a link
  // that is its value.
  const std::optional<std::string> linked = secrets::mask_link_values(normalised);
  if (linked) normalised = *linked;
  // A value under a credential's column header, or beside a row's, has no
  // key word before it on its line: no rule below would find it.
  secrets::MaskedTables tables = secrets::mask_tables(normalised);
  if (tables.text) normalised = *tables.text;
  // The header cells the key-value rule would take for a key's value.
  std::vector<rx::Span> quiet = std::move(tables.kept);
  // Secrets and people read the text as a person reads it; what they leave
  // is written as it stands.
  const TextView view(normalised);
  const std::string_view read = view.text();
  if (!view.same()) {
    for (rx::Span& span : quiet) span = {view.view_at(span.start), view.view_at(span.end)};
  }
  std::ranges::sort(quiet, {}, &rx::Span::start);
  QuietCursor cursor(quiet);
  LineFlags flags(read);
  const std::vector<std::string> attributes = masked_attributes(state, view, placeholders, case_marks);
  std::string out;
  out.reserve(normalised.size() + normalised.size() / 8);
  SourceWriter writer(view, attributes, out);

  std::size_t s = 0;
  for (std::size_t p = 0; p < read.size(); ++p) {
    // A link opens only at "h" or after a quote (`link_end`).
    if (read[p] != 'h' && (p == 0 || (read[p - 1] != '"' && read[p - 1] != '\''))) continue;
    auto end = link_end(view, p);
    if (!end || *end == p) continue;
    bool before = s > 0 && flags.at(s);
    bool after = s < p && read[p - 1] != '\n' && flags.at(p - 1);
    mask_segment(state, writer, read.substr(s, p - s), s, placeholders, before, after, case_marks, cursor.in(s, p));
    mask_link(state, unicode::to_chars(writer.take(p, *end)), placeholders, out);
    s = *end;
    p = *end - 1;
  }
  mask_segment(state, writer, read.substr(s), s, placeholders, s > 0 && flags.at(s), false, case_marks,
               cursor.in(s, read.size()));
  writer.copy_to(read.size());
  return out;
}

}  // namespace

std::string mask_text(MaskState& state, std::string_view text, secrets::PlaceholderTable& placeholders,
                      bool case_marks) {
  return mask_with_tables(state, text, placeholders, case_marks);
}

std::string mask_text_own_table(MaskState& state, std::string_view text) {
  if (!state.texts) return mask_text(state, text, *state.placeholders, false);
  if (const std::string* kept = state.texts->find(state, MaskedTexts::Kind::Own, text)) return *kept;
  std::string out = mask_text(state, text, *state.placeholders, false);
  state.texts->keep(state, MaskedTexts::Kind::Own, text, out);
  return out;
}

std::string mask_note_text(MaskState& state, std::string_view text) {
  return mask_text_own_table(state, attachments::blank_space_characters(text));
}

namespace {

// The labels the masking writes, whose brackets the Markdown writer escapes
// ("\\[password\\]", "\\[phone 1\\]", "\\[secret: github-pat\\]").
bool is_label(std::string_view inside) {
  static const rx::Regex label(
      R"(^(?:secret(?:: [A-Za-z0-9 ._\-]+)?|password|credentials|email|(?:phone|pesel|nip|iban|card)(?: [0-9]+)?)$)");
  return label.is_match(inside);
}

// The Markdown with the labels' brackets, and the escapes within them, as
// the masking wrote them. Each "\\[" looks no further than a label's length.
std::string unescape_labels(std::string markdown) {
  constexpr std::size_t kLongest = 80;
  std::string out;
  out.reserve(markdown.size());
  std::size_t at = 0;
  while (at < markdown.size()) {
    const std::size_t open = markdown.find("\\[", at);
    if (open == std::string::npos) break;
    out.append(markdown, at, open - at);
    const std::size_t close = markdown.substr(open + 2, kLongest).find("\\]");
    std::string inside;
    if (close != std::string::npos) {
      const std::string_view raw = std::string_view(markdown).substr(open + 2, close);
      for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '\\' && k + 1 < raw.size()) ++k;
        inside += raw[k];
      }
    }
    if (close != std::string::npos && is_label(inside)) {
      out += '[';
      out += inside;
      out += ']';
      at = open + 2 + close + 2;
    } else {
      out += "\\[";
      at = open + 2;
    }
  }
  out.append(markdown, at);
  return out;
}

}  // namespace

std::string comment_markdown_tables_masked(std::string_view html) {
  const secrets::MaskedTables tables = secrets::mask_tables(html);
  return unescape_labels(mcp::comment_markdown(tables.text ? *tables.text : html));
}

std::string mask_text_fresh(MaskState& state, std::string_view text) {
  if (state.texts) {
    if (const std::string* kept = state.texts->find(state, MaskedTexts::Kind::Fresh, text)) return *kept;
  }
  auto table = std::make_shared<secrets::PlaceholderTable>();
  std::string out = mask_text(state, text, *table, false);
  release_placeholders(table);
  if (state.texts) state.texts->keep(state, MaskedTexts::Kind::Fresh, text, out);
  return out;
}

}  // namespace mask

namespace secrets {

std::string mask_kept_markers(PlaceholderTable& placeholders, std::string_view text, mask::MaskState& state) {
  const rx::Regex& sealed = secret_patterns().sealed_value;
  std::string out;
  auto piece = [&](std::string_view part) {
    out += mask::mask_text(state, strip_placeholder_numbers(part), *state.placeholders, false);
  };
  std::size_t from = 0;
  for (const rx::Match& match : sealed.find_all(text)) {
    piece(text.substr(from, match.start() - from));
    auto kind = kind_from_name(text.substr(match.group(1)->start, match.group(1)->size()));
    std::string_view value = text.substr(match.group(2)->start, match.group(2)->size());
    out += placeholder_for(placeholders, kind.value_or(MarkerKind::Phone), value);
    from = match.end();
  }
  piece(text.substr(from));
  return out;
}

}  // namespace secrets
