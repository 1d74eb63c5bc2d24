/*
 * Binds the calendar.json record types to the json::Record reader and loads the file from the
 * shared folder. Each Record specialization lists a type's keys in member order, the order an
 * array form of the part follows, and marks each key as required, defaulted or optional;
 * CalendarFile sends every key it does not name to otherKeys through json::rest.
 * parse_calendar_json reads a whole text into a CalendarFile and keeps only the message of a
 * failure. store::load_calendar reads the bytes, checks them as UTF-8 and then parses, so a
 * missing file and unreadable JSON both give a default-constructed record, while an access or
 * encoding failure comes back as a FileError.
 */
#include "calendar/calendar_file.h"

#include <cerrno>
#include <tuple>
#include <utility>

#include "json/record.h"
#include "text/unicode.h"

// The parts keep their optional members as defaulted rather than optional:
// an array that stops early leaves them absent instead of failing.
template <>
struct json::Record<calendar::W5File> {
  static constexpr std::string_view name = "W5File";
  static constexpr auto fields = std::tuple{
      json::defaulted("days", &calendar::W5File::days),
      json::defaulted("name", &calendar::W5File::name),
      json::defaulted("fetchedOn", &calendar::W5File::fetchedOn),
  };
};

template <>
struct json::Record<calendar::WorkingFile> {
  static constexpr std::string_view name = "WorkingFile";
  // Both members are defaulted, so a "workingTime" given as an empty object or an empty array
  // leaves neither hours nor from set.
  static constexpr auto fields = std::tuple{
      json::defaulted("hours", &calendar::WorkingFile::hours),
      json::defaulted("from", &calendar::WorkingFile::from),
  };
};

template <>
struct json::Record<calendar::PublicDay> {
  static constexpr std::string_view name = "PublicDay";
  // The date is required, so an element without it, including an empty array, makes the whole file
  // unreadable; counties left out means the day holds for the whole country.
  static constexpr auto fields = std::tuple{
      json::required("date", &calendar::PublicDay::date),
      json::defaulted("counties", &calendar::PublicDay::counties),
  };
};

template <>
struct json::Record<calendar::PublicFile> {
  static constexpr std::string_view name = "PublicFile";
  // The country and fetchedOn are required, so a "public" part missing either fails the whole file
  // rather than being dropped alone.
  static constexpr auto fields = std::tuple{
      json::required("country", &calendar::PublicFile::country),
      json::required("fetchedOn", &calendar::PublicFile::fetchedOn),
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
  // At the top level only "days" and "countries" are defaulted to empty lists; every other named
  // key stays unset when absent.
  static constexpr auto fields = std::tuple{
      json::optional("holidays", &F::holidays),
      json::defaulted("days", &F::days),
      json::optional("source", &F::source),
      json::optional("w5", &F::w5),
      json::optional("workingTime", &F::workingTime),
      json::optional("country", &F::country),
      json::optional("region", &F::region),
      json::optional("public", &F::public_holidays),
      json::optional("icsUrl", &F::icsUrl),
      json::optional("icsFetchedOn", &F::icsFetchedOn),
      json::defaulted("countries", &F::countries),
      json::optional("countriesFetchedOn", &F::countriesFetchedOn),
      json::optional("holidaysFailedOn", &F::holidaysFailedOn),
      json::optional("holidaysFailedAt", &F::holidaysFailedAt),
      json::rest(&F::otherKeys),
  };
};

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
  // Bad UTF-8 is caught before parsing, so it is reported as EILSEQ instead of falling to the
  // default record.
  if (!unicode::is_valid_utf8(*bytes)) return std::unexpected(platform::FileError{EILSEQ, std::string(unicode::kInvalidUtf8Text)});
  // Text that does not read stands for the default record; nobody sees why.
  auto file = files::parse_calendar_json(*bytes);
  // A parse failure of any kind gives the same default record as a missing file.
  if (!file) return calendar::CalendarFile{};
  return std::move(*file);
}

}  // namespace store
