// The user's hours of the current week as Velloran's My time screen saved
// them (`my_week.json` in the data folder).
//
// The file holds JSON null (no week saved) or one `MyWeek`. It is read
// afresh each time the hours tools need it and never written here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"

namespace files {

inline constexpr std::string_view kMyWeekFile = "my_week.json";

// One day of the week with the hours logged on it.
struct LoggedDay {
  std::string day;  // matched bytewise against a "%Y-%m-%d" date
  double logged = 0;
  friend bool operator==(const LoggedDay&, const LoggedDay&) = default;
};

struct MyWeek {
  std::string monday;     // as Velloran writes it, only quoted
  std::string updatedAt;  // RFC 3339 text, parsed by the hours tools
  std::optional<double> usualDay;
  std::vector<LoggedDay> days;
  friend bool operator==(const MyWeek&, const MyWeek&) = default;
};

// The saved week; none when the file is missing, unreadable, malformed or
// holds null. Nothing tells these apart.
[[nodiscard]] std::optional<MyWeek> read_my_week(const std::filesystem::path& path);

}  // namespace files

template <>
struct json::Record<files::LoggedDay> {
  static constexpr std::string_view name = "LoggedDay";
  static constexpr auto fields = std::tuple{
      json::required("day", &files::LoggedDay::day),
      json::required("logged", &files::LoggedDay::logged),
  };
};

template <>
struct json::Record<files::MyWeek> {
  static constexpr std::string_view name = "MyWeek";
  static constexpr auto fields = std::tuple{
      json::required("monday", &files::MyWeek::monday),
      json::required("updatedAt", &files::MyWeek::updatedAt),
      json::optional("usualDay", &files::MyWeek::usualDay),
      json::required("days", &files::MyWeek::days),
  };
};
