#include "core/calendar_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <utility>

#include "core/calendar.h"
#include "json/reader.h"

namespace calendar {
namespace {

// Every UTF-8 rule: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n >= s.size() - i) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

// Reads calendar.json straight off the pull reader: the file keeps the keys
// it does not name and lets the members of its parts end early in the array
// form, which the general record rules do not.
class Reader {
 public:
  explicit Reader(std::string_view text) : r_(text) {}

  std::expected<CalendarFile, std::string> read() {
    CalendarFile file;
    if (!top(file) || !r_.end()) return std::unexpected(r_.take_error().message());
    return file;
  }

 private:
  bool fail(std::string text) { return r_.fail_here(std::move(text)); }

  bool null(bool& was_null) {
    was_null = r_.peek() == 'n';
    if (!was_null) return true;
    r_.bump();
    return r_.ident("ull");
  }

  bool text(std::string& out) {
    if (r_.peek() != '"') return r_.fail_invalid_type("a string");
    r_.bump();
    std::string_view v;
    if (!r_.string_after_quote(v)) return false;
    out.assign(v);
    return true;
  }

  bool date(Date& out) {
    std::string s;
    if (!text(s)) return false;
    const auto d = parse_ymd(s);
    if (!d) return fail(fmt_invalid(s, "a date written %Y-%m-%d"));
    out = *d;
    return true;
  }

  bool instant(Timestamp& out) {
    std::string s;
    if (!text(s)) return false;
    const auto t = parse_date(s);
    if (!t) return fail(fmt_invalid(s, "an RFC 3339 formatted date and time string"));
    out = *t;
    return true;
  }

  bool number(double& out) {
    const int c = r_.peek();
    if (c != '-' && (c < '0' || c > '9')) return r_.fail_invalid_type("f64");
    json::Number n;
    if (!r_.number(n)) return false;
    switch (n.kind) {
      case json::Number::Kind::UInt: out = static_cast<double>(n.u); break;
      case json::Number::Kind::Int: out = static_cast<double>(n.i); break;
      case json::Number::Kind::Float: out = n.f; break;
    }
    return true;
  }

  bool flag(bool& out) {
    const int c = r_.peek();
    if (c != 't' && c != 'f') return r_.fail_invalid_type("a boolean");
    r_.bump();
    out = c == 't';
    return r_.ident(c == 't' ? "rue" : "alse");
  }

  template <class T, class F>
  bool optional(std::optional<T>& out, F&& read_value) {
    bool was_null = false;
    if (!null(was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    T v{};
    if (!read_value(v)) return false;
    out = std::move(v);
    return true;
  }

  template <class T, class F>
  bool list(std::vector<T>& out, F&& read_value) {
    if (r_.peek() != '[') return r_.fail_invalid_type("a sequence");
    if (!r_.enter()) return false;
    r_.bump();
    out.clear();
    bool first = true;
    bool done = false;
    while (true) {
      if (!r_.next_element(first, done)) return false;
      if (done) break;
      T v{};
      if (!read_value(v)) return false;
      out.push_back(std::move(v));
    }
    r_.bump();
    r_.leave();
    return true;
  }

  // A part in its object or array form. `member(i)` reads the value of
  // member i at the cursor; members that did not occur are reported in
  // `seen` for the caller's absent rules.
  template <std::size_t N, class F>
  bool part(std::string_view name, const std::array<std::string_view, N>& keys, std::array<bool, N>& seen,
            F&& member) {
    const int c = r_.peek();
    if (c == '{') {
      if (!r_.enter()) return false;
      r_.bump();
      bool first = true;
      bool done = false;
      while (true) {
        std::string_view key_view;
        if (!r_.next_key(first, done, key_view)) return false;
        if (done) break;
        const std::string key(key_view);
        if (!r_.colon()) return false;
        const auto at = std::ranges::find(keys, key);
        if (at == keys.end()) {
          if (!r_.skip_value()) return false;
          continue;
        }
        const auto i = static_cast<std::size_t>(at - keys.begin());
        if (seen[i]) return fail(fmt_duplicate(key));
        seen[i] = true;
        if (!member(i)) return false;
      }
      r_.bump();
      r_.leave();
      return true;
    }
    if (c == '[') {
      if (!r_.enter()) return false;
      r_.bump();
      bool first = true;
      bool done = false;
      for (std::size_t i = 0; i < N; ++i) {
        if (!r_.next_element(first, done)) return false;
        if (done) {
          r_.bump();
          r_.leave();
          return true;
        }
        seen[i] = true;
        if (!member(i)) return false;
      }
      if (!r_.end_array()) return false;
      r_.leave();
      return true;
    }
    return r_.fail_invalid_type(std::string("struct ") + std::string(name));
  }

  bool w5(W5File& out) {
    static constexpr std::array<std::string_view, 3> keys{"days", "name", "fetchedOn"};
    std::array<bool, 3> seen{};
    return part("W5File", keys, seen, [&](std::size_t i) {
      switch (i) {
        case 0: return list(out.days, [&](Date& d) { return date(d); });
        case 1: return optional(out.name, [&](std::string& s) { return text(s); });
        default: return optional(out.fetched_on, [&](Date& d) { return date(d); });
      }
    });
  }

  bool working(WorkingFile& out) {
    static constexpr std::array<std::string_view, 2> keys{"hours", "from"};
    std::array<bool, 2> seen{};
    return part("WorkingFile", keys, seen, [&](std::size_t i) {
      if (i == 0) return optional(out.hours, [&](double& d) { return number(d); });
      return optional(out.from, [&](std::string& s) { return text(s); });
    });
  }

  bool public_day(PublicDay& out) {
    static constexpr std::array<std::string_view, 2> keys{"date", "counties"};
    std::array<bool, 2> seen{};
    const bool ok = part("PublicDay", keys, seen, [&](std::size_t i) {
      if (i == 0) return date(out.date);
      return optional(out.counties,
                      [&](std::vector<std::string>& v) { return list(v, [&](std::string& s) { return text(s); }); });
    });
    if (!ok) return false;
    if (!seen[0]) return fail(fmt_missing("date"));
    return true;
  }

  bool year_key(std::string_view key, std::int32_t& out) {
    if (key.empty() || (key[0] != '-' && (key[0] < '0' || key[0] > '9'))) {
      return fail("invalid value: expected key to be a number in quotes");
    }
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), out);
    if (error != std::errc{} || end != key.data() + key.size()) return fail("expected `\"`");
    return true;
  }

  bool years(std::map<std::int32_t, std::vector<PublicDay>>& out) {
    if (r_.peek() != '{') return r_.fail_invalid_type("a map");
    if (!r_.enter()) return false;
    r_.bump();
    bool first = true;
    bool done = false;
    while (true) {
      std::string_view key_view;
      if (!r_.next_key(first, done, key_view)) return false;
      if (done) break;
      std::int32_t year = 0;
      if (!year_key(key_view, year)) return false;
      if (!r_.colon()) return false;
      std::vector<PublicDay> days;
      if (!list(days, [&](PublicDay& d) { return public_day(d); })) return false;
      out[year] = std::move(days);
    }
    r_.bump();
    r_.leave();
    return true;
  }

  bool public_file(PublicFile& out) {
    static constexpr std::array<std::string_view, 4> keys{"country", "fetchedOn", "unsupported", "years"};
    std::array<bool, 4> seen{};
    const bool ok = part("PublicFile", keys, seen, [&](std::size_t i) {
      switch (i) {
        case 0: return text(out.country);
        case 1: return date(out.fetched_on);
        case 2: return flag(out.unsupported);
        default: return years(out.years);
      }
    });
    if (!ok) return false;
    if (!seen[0]) return fail(fmt_missing("country"));
    if (!seen[1]) return fail(fmt_missing("fetchedOn"));
    return true;
  }

  bool country_entry(CountryEntry& out) {
    static constexpr std::array<std::string_view, 2> keys{"code", "name"};
    std::array<bool, 2> seen{};
    const bool ok = part("CountryEntry", keys, seen, [&](std::size_t i) {
      if (i == 0) return text(out.code);
      return text(out.name);
    });
    if (!ok) return false;
    if (!seen[0]) return fail(fmt_missing("code"));
    if (!seen[1]) return fail(fmt_missing("name"));
    return true;
  }

  bool top(CalendarFile& file) {
    static constexpr std::array<std::string_view, 14> keys{
        "holidays", "days",    "source",     "w5",           "workingTime",        "country",          "region",
        "public",   "icsUrl", "icsFetchedOn", "countries", "countriesFetchedOn", "holidaysFailedOn", "holidaysFailedAt",
    };
    const int c = r_.peek();
    if (c != '{') return r_.fail_invalid_type("struct CalendarFile");
    if (!r_.enter()) return false;
    r_.bump();
    std::array<bool, 14> seen{};
    bool first = true;
    bool done = false;
    const auto opt_text = [&](std::optional<std::string>& out) {
      return optional(out, [&](std::string& s) { return text(s); });
    };
    const auto opt_date = [&](std::optional<Date>& out) {
      return optional(out, [&](Date& d) { return date(d); });
    };
    while (true) {
      std::string_view key_view;
      if (!r_.next_key(first, done, key_view)) return false;
      if (done) break;
      std::string key(key_view);
      if (!r_.colon()) return false;
      const auto at = std::ranges::find(keys, key);
      if (at == keys.end()) {
        json::Value value;
        if (!r_.value(value)) return false;
        file.other_keys.set(std::move(key), std::move(value));
        continue;
      }
      const auto i = static_cast<std::size_t>(at - keys.begin());
      if (seen[i]) return fail(fmt_duplicate(key));
      seen[i] = true;
      bool ok = false;
      switch (i) {
        case 0: ok = opt_text(file.holidays); break;
        case 1: ok = list(file.days, [&](Date& d) { return date(d); }); break;
        case 2: ok = opt_text(file.source); break;
        case 3: ok = optional(file.w5, [&](W5File& w) { return w5(w); }); break;
        case 4: ok = optional(file.working_time, [&](WorkingFile& w) { return working(w); }); break;
        case 5: ok = opt_text(file.country); break;
        case 6: ok = opt_text(file.region); break;
        case 7: ok = optional(file.public_holidays, [&](PublicFile& p) { return public_file(p); }); break;
        case 8: ok = opt_text(file.ics_url); break;
        case 9: ok = opt_date(file.ics_fetched_on); break;
        case 10: ok = list(file.countries, [&](CountryEntry& e) { return country_entry(e); }); break;
        case 11: ok = opt_date(file.countries_fetched_on); break;
        case 12: ok = opt_date(file.holidays_failed_on); break;
        default: ok = optional(file.holidays_failed_at, [&](Timestamp& t) { return instant(t); }); break;
      }
      if (!ok) return false;
    }
    r_.bump();
    r_.leave();
    return true;
  }

  static std::string fmt_duplicate(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }
  static std::string fmt_missing(std::string_view key) { return "missing field `" + std::string(key) + "`"; }
  static std::string fmt_invalid(std::string_view found, std::string_view expected) {
    return "invalid value: string \"" + std::string(found) + "\", expected " + std::string(expected);
  }

  json::PullReader r_;
};

}  // namespace
}  // namespace calendar

namespace files {

std::expected<calendar::CalendarFile, std::string> parse_calendar_json(std::string_view text) {
  return calendar::Reader(text).read();
}

}  // namespace files

namespace store {

std::expected<calendar::CalendarFile, platform::FileError> load_calendar(const std::filesystem::path& shared_folder) {
  auto bytes = platform::read_file_detailed(shared_folder / "calendar.json");
  if (!bytes) {
    if (bytes.error().not_found()) return calendar::CalendarFile{};
    return std::unexpected(std::move(bytes.error()));
  }
  if (!calendar::is_utf8(*bytes)) {
    return std::unexpected(platform::FileError{EILSEQ, "stream did not contain valid UTF-8"});
  }
  auto file = files::parse_calendar_json(*bytes);
  if (!file) return calendar::CalendarFile{};
  return std::move(*file);
}

}  // namespace store
