#include "privacy/secrets/random_strings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>

#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

// The bytes' counts are summed in the order of the bytes' values, whichever
// bytes occur, so the figure is the same however the run is read.
double entropy_bits(std::string_view run) {
  std::array<std::uint32_t, 256> counts{};
  std::array<std::uint64_t, 4> seen{};
  for (char c : run) {
    const auto b = static_cast<unsigned char>(c);
    ++counts[b];
    seen[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  double bits = 0;
  const auto n = static_cast<double>(run.size());
  for (std::size_t w = 0; w < seen.size(); ++w) {
    for (std::uint64_t left = seen[w]; left != 0; left &= left - 1) {
      const std::size_t b = w * 64 + static_cast<std::size_t>(std::countr_zero(left));
      const double p = static_cast<double>(counts[b]) / n;
      bits -= p * std::log2(p);
    }
  }
  return bits;
}

// A name made of words: parts joined by "-", "_" or "." that are words or
// short ("SYSTEMD-ASK-PASSWORD-CONSOLE", "draft-chown-6man-ipv6-02"), or
// capitalised words run together ("IPv6LinkLocalAddressGenerationMode"),
// whose runs of three or more small letters make most of it. `in_runs` is
// how many letters those runs hold; fewer than two joins make no three parts.
bool made_of_words(std::string_view run, std::size_t joins, std::size_t in_runs) {
  if (joins >= 2) {
    bool words = true;
    for (std::size_t start = 0; start <= run.size() && words;) {
      std::size_t end = run.find_first_of("-_.", start);
      if (end == std::string_view::npos) end = run.size();
      const std::string_view part = run.substr(start, end - start);
      const bool letters = !part.empty() && std::ranges::all_of(part, [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
      const bool one_case = std::ranges::all_of(part, [](char c) { return !(c >= 'a' && c <= 'z'); }) ||
                            std::ranges::all_of(part.substr(part.empty() ? 0 : 1), [](char c) { return !(c >= 'A' && c <= 'Z'); });
      if (!(part.size() <= 4 || (letters && one_case))) words = false;
      start = end + 1;
    }
    if (words) return true;
  }
  return 2 * in_runs >= run.size();
}

// Read in one pass: what kinds of characters the run holds, its joins and
// its runs of small letters; the entropy last, as it costs the most.
bool looks_random(std::string_view run) {
  bool beyond_hex = false;
  bool lower = false;
  bool upper = false;
  bool digit = false;
  std::size_t joins = 0;
  std::size_t in_runs = 0;
  std::size_t small_run = 0;
  for (char c : run) {
    const bool small = c >= 'a' && c <= 'z';
    if (small) {
      lower = true;
      if (c > 'f') beyond_hex = true;
      ++small_run;
      continue;
    }
    if (small_run >= 3) in_runs += small_run;
    small_run = 0;
    if (c >= 'A' && c <= 'Z') {
      upper = true;
      if (c > 'F') beyond_hex = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '-') {
      beyond_hex = true;
    }
    if (c == '-' || c == '_' || c == '.') ++joins;
  }
  if (small_run >= 3) in_runs += small_run;
  if (!beyond_hex) return false;
  if (int(lower) + int(upper) + int(digit) < 2) return false;
  if (made_of_words(run, joins, in_runs)) return false;
  return entropy_bits(run) >= 4.0;
}

// The values a tool wrote encrypted on a line, sops's "ENC[AES256_GCM,
// data:...,iv:...,tag:...,type:str]", each to its "]": ciphertext, whose
// key is not in the text.
std::vector<rx::Span> encrypted_values(std::string_view line) {
  std::vector<rx::Span> spans;
  for (std::size_t at = line.find("ENC["); at != std::string_view::npos; at = line.find("ENC[", at)) {
    std::size_t end = line.find(']', at);
    if (end == std::string_view::npos) end = line.size();
    spans.push_back({at, end});
    at = end;
  }
  return spans;
}

}  // namespace

void run_random_strings(std::string_view text, const SecretPatterns& patterns, const std::vector<Chunk>& chunks,
                        bool keyword_before, bool keyword_after, std::vector<SecretMatch>& out) {
  for (const Chunk& chunk : chunks) {
    const bool has_first = chunk.start == 0 && keyword_before;
    const bool has_last = chunk.end == text.size() && keyword_after;
    const bool named = chunk.present[kSetKeywords] || chunk.present[kSetAwsRow];
    if (!named && !has_first && !has_last) continue;
    for (std::size_t line_start = chunk.start; line_start < chunk.end;) {
      std::size_t line_end = text.find('\n', line_start);
      // A final line feed ends the last line; it does not start an empty one.
      const bool last = line_end == std::string_view::npos || line_end + 1 == text.size();
      if (line_end == std::string_view::npos) line_end = text.size();
      const std::string_view line = text.substr(line_start, line_end - line_start);
      const bool first = line_start == 0;
      if ((first && keyword_before) || (last && keyword_after) ||
          (named && patterns.credential_line.is_match(line))) {
        // URLs never span lines. Runs and URLs both come in ascending order,
        // so one pass over the URLs serves all the runs of the line.
        std::optional<std::vector<rx::Match>> urls;
        std::size_t next_url = 0;
        const std::vector<rx::Span> encrypted = encrypted_values(line);
        std::size_t next_encrypted = 0;
        for (const rx::Match& m : patterns.encoded_run.find_all(line)) {
          if (!looks_random(line.substr(m.start(), m.end() - m.start()))) continue;
          while (next_encrypted < encrypted.size() && encrypted[next_encrypted].end <= m.start()) ++next_encrypted;
          if (next_encrypted < encrypted.size() && encrypted[next_encrypted].start <= m.start()) continue;
          if (!urls) urls = patterns.url_with_path.find_all(line);
          while (next_url < urls->size() && (*urls)[next_url].end() <= m.start()) ++next_url;
          const bool in_url = next_url < urls->size() && (*urls)[next_url].start() < m.end();
          if (in_url) continue;
          out.push_back({line_start + m.start(), line_start + m.end(), kRandomOrder, kSecret, MarkerKind::Secret, false});
        }
      }
      line_start = line_end + 1;
    }
  }
}

}  // namespace secrets
