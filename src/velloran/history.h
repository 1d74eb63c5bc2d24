// What Velloran saved about the user's team: the closed tickets
// (`history.json`), the daily loads per person (`loads.json`) and the days
// each person is away (`absence.json`), all in the data folder.
//
// This program only reads them, through the readers of velloran/readers.h; one
// faulty value anywhere gives the whole file's default.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "calendar/calendar_types.h"
#include "calendar/date_map.h"
#include "json/record.h"

namespace files {

// Person id to a count, for one day.
using DayCounts = std::map<std::uint64_t, std::uint32_t>;
using CountsByDay = std::map<calendar::Date, DayCounts>;

// One closed ticket of the team.
struct Closed {
  std::uint64_t id = 0;
  std::uint64_t assignee = 0;  // person id
  std::uint64_t project = 0;
  calendar::Date created;
  calendar::Date closed;
  std::optional<double> estimate;
  std::optional<double> points;
  friend bool operator==(const Closed&, const Closed&) = default;
};

struct HistoryFile {
  std::uint32_t version = 1;
  std::optional<calendar::Date> fetched_on;  // none: Velloran has not read the closed tickets yet
  std::set<std::uint64_t> people;
  std::vector<Closed> closed;
  friend bool operator==(const HistoryFile&, const HistoryFile&) = default;
};

struct LoadFile {
  std::uint32_t version = 1;
  CountsByDay days;
  CountsByDay active;
  json::Object other;  // every other key of the file, kept as read
  // Not in the file: filled by the history computation for one call.
  CountsByDay estimated;
  friend bool operator==(const LoadFile&, const LoadFile&) = default;
};

struct AbsenceFile {
  std::uint32_t version = 1;
  std::optional<calendar::Date> fetchedOn;
  std::map<std::uint64_t, std::vector<calendar::Date>> people;  // days away, in file order
  friend bool operator==(const AbsenceFile&, const AbsenceFile&) = default;
};

}  // namespace files

template <>
struct json::Record<files::Closed> {
  static constexpr std::string_view name = "Closed";
  static constexpr auto fields = std::tuple{
      json::required("id", &files::Closed::id),
      json::required("assignee", &files::Closed::assignee),
      json::required("project", &files::Closed::project),
      json::required("created", &files::Closed::created),
      json::required("closed", &files::Closed::closed),
      // Defaulted rather than optional: the positional form may stop before them.
      json::defaulted("estimate", &files::Closed::estimate),
      json::defaulted("points", &files::Closed::points),
  };
};

template <>
struct json::Record<files::HistoryFile> {
  static constexpr std::string_view name = "HistoryFile";
  static constexpr auto fields = std::tuple{
      json::required("version", &files::HistoryFile::version),
      json::defaulted("fetched_on", &files::HistoryFile::fetched_on),
      json::defaulted("people", &files::HistoryFile::people),
      json::defaulted("closed", &files::HistoryFile::closed),
  };
};

template <>
struct json::Record<files::LoadFile> {
  static constexpr std::string_view name = "LoadFile";
  static constexpr auto fields = std::tuple{
      json::required("version", &files::LoadFile::version),
      json::defaulted("days", &files::LoadFile::days),
      json::defaulted("active", &files::LoadFile::active),
      json::rest(&files::LoadFile::other),
  };
};

template <>
struct json::Record<files::AbsenceFile> {
  static constexpr std::string_view name = "AbsenceFile";
  static constexpr auto fields = std::tuple{
      json::required("version", &files::AbsenceFile::version),
      json::defaulted("fetchedOn", &files::AbsenceFile::fetchedOn),
      json::defaulted("people", &files::AbsenceFile::people),
  };
};
