/*
 * Binds the calendar.json record types to json::Record and loads the file from the shared folder.
 * Each specialization maps the file's camelCase keys to the records' snake_case members, marked
 * required, defaulted or optional, and CalendarFile keeps the keys it does not name in other_keys
 * through json::rest. A local is_utf8 checks the raw bytes before parse_calendar_json reads them.
 * store::load_calendar returns a default record for a missing file or unreadable JSON, and a
 * FileError for a read failure or invalid UTF-8.
 */
#include "core/calendar_file.h"

#include <cerrno>
#include <tuple>
#include <utility>

#include "json/record.h"

// The parts keep their optional members as defaulted rather than optional:
// an array that stops early leaves them absent instead of failing.
template <>
struct json::Record<calendar::W5File> {
  static constexpr std::string_view name = "W5File";
  static constexpr auto fields = std::tuple{
      json::defaulted("days", &calendar::W5File::days),
      json::defaulted("name", &calendar::W5File::name),
      json::defaulted("fetchedOn", &calendar::W5File::fetched_on),
  };
};

template <>
struct json::Record<calendar::WorkingFile> {
  static constexpr std::string_view name = "WorkingFile";
  static constexpr auto fields = std::tuple{
      json::defaulted("hours", &calendar::WorkingFile::hours),
      json::defaulted("from", &calendar::WorkingFile::from),
  };
};

template <>
struct json::Record<calendar::PublicDay> {
  static constexpr std::string_view name = "PublicDay";
  static constexpr auto fields = std::tuple{
      json::required("date", &calendar::PublicDay::date),
      json::defaulted("counties", &calendar::PublicDay::counties),
  };
};

template <>
struct json::Record<calendar::PublicFile> {
  static constexpr std::string_view name = "PublicFile";
  static constexpr auto fields = std::tuple{
      json::required("country", &calendar::PublicFile::country),
      json::required("fetchedOn", &calendar::PublicFile::fetched_on),
      json::defaulted("unsupported", &calendar::PublicFile::unsupported),
      json::defaulted("years", &calendar::PublicFile::years),
  };
};

template <>
struct json::Record<calendar::CountryEntry> {
  static constexpr std::string_view name = "CountryEntry";
  static constexpr auto fields = std::tuple{
      json::required("code", &calendar::CountryEntry::code),
      json::required("name", &calendar::CountryEntry::name),
  };
};

template <>
struct json::Record<calendar::CalendarFile> {
  using F = calendar::CalendarFile;
  static constexpr std::string_view name = "CalendarFile";
  // The "public" key maps to public_holidays because public is a C++ keyword.
  static constexpr auto fields = std::tuple{
      json::optional("holidays", &F::holidays),
      json::defaulted("days", &F::days),
      json::optional("source", &F::source),
      json::optional("w5", &F::w5),
      json::optional("workingTime", &F::working_time),
      json::optional("country", &F::country),
      json::optional("region", &F::region),
      json::optional("public", &F::public_holidays),
      json::optional("icsUrl", &F::ics_url),
      json::optional("icsFetchedOn", &F::ics_fetched_on),
      json::defaulted("countries", &F::countries),
      json::optional("countriesFetchedOn", &F::countries_fetched_on),
      json::optional("holidaysFailedOn", &F::holidays_failed_on),
      json::optional("holidaysFailedAt", &F::holidays_failed_at),
      json::rest(&F::other_keys),
  };
};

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
    // n counts the continuation bytes after the lead; lo and hi bound only the first of them and
    // are narrowed for E0, ED, F0 and F4.
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 are left out since they only begin overlong two-byte forms; leads 80 to BF and F5
    // to FF fall to the final else and fail.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      // E0 needs A0 or more to rule out overlong three-byte forms; ED stops at 9F to rule out the
      // surrogates D800 to DFFF.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      // F0 needs 90 or more to rule out overlong four-byte forms; F4 stops at 8F so nothing passes
      // U+10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // s.size() - i counts the lead byte too, so the sequence fits only when n is below it; a lone
    // C3 at the end gives n = 1 against 1 and fails.
    if (n >= s.size() - i) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return false;
    }
    // Skips the lead and its n continuation bytes.
    i += n + 1;
  }
  return true;
}

}  // namespace

namespace files {

std::expected<calendar::CalendarFile, std::string> parse_calendar_json(std::string_view text) {
  auto file = json::read<calendar::CalendarFile>(text);
  // Only the message text survives; load_calendar below discards it.
  if (!file) return std::unexpected(file.error().message());
  return std::move(*file);
}

}  // namespace files

namespace store {

std::expected<calendar::CalendarFile, platform::FileError> load_calendar(const std::filesystem::path& shared_folder) {
  auto bytes = platform::read_file(shared_folder / "calendar.json");
  if (!bytes) {
    // A missing file is not an error: it stands for the default record.
    if (bytes.error().not_found()) return calendar::CalendarFile{};
    return std::unexpected(std::move(bytes.error()));
  }
  // Bad UTF-8 is caught before parsing, so it is reported as EILSEQ rather than read as the
  // default record.
  if (!is_utf8(*bytes)) return std::unexpected(platform::FileError{EILSEQ, "stream did not contain valid UTF-8"});
  // Text that does not read stands for the default record; nobody sees why.
  auto file = files::parse_calendar_json(*bytes);
  // A parse failure of any kind gives the same default record as a missing file.
  if (!file) return calendar::CalendarFile{};
  return std::move(*file);
}

}  // namespace store
