#include "privacy/secrets/phone_plan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/regex.h"

namespace secrets {

namespace {

struct LineKind {
  std::string_view pattern;  // empty: the region has no number of the kind
  std::uint32_t lengths;     // bit n: n digits; none set: any length
};

struct Region {
  std::string_view id;
  int country_code;
  bool main_for_code;
  std::string_view national_prefix;
  std::string_view leading_digits;
  LineKind general;
  LineKind kinds[10];
};

constexpr Region kRegions[] = {
#include "privacy/phone_plan.inc"
};
constexpr std::size_t kRegionCount = std::size(kRegions);

struct Compiled {
  std::optional<rx::Regex> leading;  // anchored at the start
  std::optional<rx::Regex> general;  // whole number
  std::array<std::optional<rx::Regex>, 10> kinds;
};

std::optional<rx::Regex> whole(std::string_view pattern) {
  if (pattern.empty()) return std::nullopt;
  return rx::Regex("^(?:" + std::string(pattern) + ")$");
}

const Compiled& compiled(std::size_t index) {
  static std::array<std::once_flag, kRegionCount> once;
  static std::array<std::unique_ptr<Compiled>, kRegionCount> regions;
  std::call_once(once[index], [index] {
    const Region& r = kRegions[index];
    auto c = std::make_unique<Compiled>();
    if (!r.leading_digits.empty()) c->leading = rx::Regex("^(?:" + std::string(r.leading_digits) + ")");
    c->general = whole(r.general.pattern);
    for (std::size_t k = 0; k < std::size(r.kinds); ++k) c->kinds[k] = whole(r.kinds[k].pattern);
    regions[index] = std::move(c);
  });
  return *regions[index];
}

// The regions of each calling code, the main one first.
const std::unordered_map<int, std::vector<std::size_t>>& regions_by_code() {
  static const std::unordered_map<int, std::vector<std::size_t>> map = [] {
    std::unordered_map<int, std::vector<std::size_t>> m;
    for (std::size_t i = 0; i < kRegionCount; ++i) {
      std::vector<std::size_t>& list = m[kRegions[i].country_code];
      if (kRegions[i].main_for_code) {
        list.insert(list.begin(), i);
      } else {
        list.push_back(i);
      }
    }
    return m;
  }();
  return map;
}

bool length_fits(const LineKind& kind, std::size_t length) {
  return kind.lengths == 0 || (length < 32 && (kind.lengths >> length) & 1U);
}

bool matches(const LineKind& kind, const std::optional<rx::Regex>& re, std::string_view national) {
  return re && length_fits(kind, national.size()) && re->is_match(national);
}

constexpr std::size_t kMobile = 1;  // the kinds in the table's order: fixed line, mobile, ...

// Some kind of line of the region matches the number.
bool of_region(std::size_t index, std::string_view national, LineKinds kinds = LineKinds::Any) {
  const Region& r = kRegions[index];
  const Compiled& c = compiled(index);
  if (!matches(r.general, c.general, national)) return false;
  if (kinds == LineKinds::Mobile) return matches(r.kinds[kMobile], c.kinds[kMobile], national);
  for (std::size_t k = 0; k < std::size(r.kinds); ++k)
    if (matches(r.kinds[k], c.kinds[k], national)) return true;
  return false;
}

}  // namespace

bool valid_phone(int country_code, std::string_view national, LineKinds kinds) {
  if (national.empty() || national.size() > 17) return false;
  const auto& by_code = regions_by_code();
  const auto it = by_code.find(country_code);
  if (it == by_code.end()) return false;
  if (it->second.size() == 1) return of_region(it->second.front(), national, kinds);
  // Regions that share a code: the first that claims the number by its
  // leading digits, else the first whose kinds of line match it.
  for (std::size_t index : it->second) {
    const Compiled& c = compiled(index);
    if (c.leading) {
      if (c.leading->is_match(national)) return of_region(index, national, kinds);
    } else if (of_region(index, national, kinds)) {
      return true;
    }
  }
  return false;
}

bool possible_phone(int country_code, std::string_view national) {
  if (national.empty() || national.size() > 17) return false;
  const auto& by_code = regions_by_code();
  const auto it = by_code.find(country_code);
  if (it == by_code.end()) return false;
  return std::ranges::any_of(it->second, [&](std::size_t index) {
    return matches(kRegions[index].general, compiled(index).general, national);
  });
}

std::size_t country_code_length(std::string_view digits) {
  if (digits.empty() || digits[0] == '0') return 0;
  const auto& by_code = regions_by_code();
  int code = 0;
  for (std::size_t n = 1; n <= 3 && n <= digits.size(); ++n) {
    if (digits[n - 1] < '0' || digits[n - 1] > '9') return 0;
    code = code * 10 + (digits[n - 1] - '0');
    if (by_code.contains(code)) return n;
  }
  return 0;
}

void compile_phone_plans() {
  for (std::size_t i = 0; i < kRegionCount; ++i) (void)compiled(i);
}

}  // namespace secrets
