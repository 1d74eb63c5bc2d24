// calendar.json: the working calendar that Velloran keeps in the shared
// folder, as this program reads it. Velloran writes the file; this program
// only reads it, and never creates, moves or deletes it.
//
// Reading is all or nothing: any fault anywhere (bad JSON, a value of the
// wrong form, null where a list or a required member belongs, a repeated
// named key, a date or instant that does not read, a year key that is not a
// 32-bit integer, text after the object) makes the whole file unreadable.
// Keys this program does not name are kept in `otherKeys`, whatever their
// value, first place and last value when repeated. The top level is an
// object only; each part may also be an array of its values in member
// order, which may stop early (the rest are absent or empty) but must hold
// the part's required members.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_types.h"
#include "json/datetime.h"
#include "json/value.h"
#include "platform/files.h"

namespace calendar {

// "w5": a fetched list of holiday dates.
struct W5File {
  std::vector<Date> days;
  std::optional<std::string> name;
  std::optional<Date> fetchedOn;

  friend bool operator==(const W5File&, const W5File&) = default;
};

// "workingTime".
struct WorkingFile {
  std::optional<double> hours;
  std::optional<std::string> from;

  friend bool operator==(const WorkingFile&, const WorkingFile&) = default;
};

// One element of a year's list of public holidays.
struct PublicDay {
  Date date;
  // The regions the day is limited to; none means the whole country.
  std::optional<std::vector<std::string>> counties;

  friend bool operator==(const PublicDay&, const PublicDay&) = default;
};

// "public": one country's public holidays by year.
struct PublicFile {
  std::string country;
  Date fetchedOn;
  bool unsupported = false;
  std::map<std::int32_t, std::vector<PublicDay>> years;

  friend bool operator==(const PublicFile&, const PublicFile&) = default;
};

// One element of "countries".
struct CountryEntry {
  std::string code;
  std::string name;

  friend bool operator==(const CountryEntry&, const CountryEntry&) = default;
};

struct CalendarFile {
  std::optional<std::string> holidays;  // the holiday mode
  std::vector<Date> days;
  std::optional<std::string> source;
  std::optional<W5File> w5;
  std::optional<WorkingFile> workingTime;
  std::optional<std::string> country;
  std::optional<std::string> region;
  std::optional<PublicFile> public_holidays;  // key "public"
  std::optional<std::string> icsUrl;
  std::optional<Date> icsFetchedOn;
  std::vector<CountryEntry> countries;
  std::optional<Date> countriesFetchedOn;
  std::optional<Date> holidaysFailedOn;
  std::optional<json::DateTime> holidaysFailedAt;
  json::Object otherKeys;

  friend bool operator==(const CalendarFile&, const CalendarFile&) = default;
};

}  // namespace calendar

namespace files {

// The record of the whole text of calendar.json, or why it does not read.
// Nobody shows the error text; it is for tests and debugging.
[[nodiscard]] std::expected<calendar::CalendarFile, std::string> parse_calendar_json(std::string_view text);

}  // namespace files

namespace store {

// calendar.json in `shared_folder`: a missing file and a text that does not
// read both give the default record; a file that cannot be read (no access,
// not UTF-8) gives the error.
[[nodiscard]] std::expected<calendar::CalendarFile, platform::FileError> load_calendar(
    const std::filesystem::path& shared_folder);

}  // namespace store
