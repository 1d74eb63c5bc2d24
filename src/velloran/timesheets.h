// The weeks of the user's time entries that Velloran saved
// (`timesheets.json` in the data folder): a list of `offline::Saved`, each
// holding one week as a `files::Timesheet`.
//
// This program only reads the file (files::read_timesheets); the offline
// time data (velloran/offline.h) finds a week in it and applies the time queue
// to a copy.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "velloran/ticket_record.h"

namespace files {

// One time entry of a week. Entries added for queued additions carry the
// queued change's id negated, so ids may be below zero.
struct Entry {
  std::int64_t id = 0;
  std::optional<std::uint64_t> issueId;
  std::string projectName;
  std::uint64_t activityId = 0;
  std::string activityName;
  double hours = 0;
  std::string spentOn;  // "%Y-%m-%d", unparsed
  std::string comments;
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct Activity {
  std::uint64_t id = 0;
  std::string name;
  friend bool operator==(const Activity&, const Activity&) = default;
};

// Subject and project name of a ticket.
struct TicketName {
  std::string subject;
  std::string project;
  friend bool operator==(const TicketName&, const TicketName&) = default;
};

// What a waiting time change does.
enum class PendingKind { Add, Set, Delete };

struct Pending {
  std::string key;
  PendingKind kind = PendingKind::Add;
  std::uint64_t id = 0;
  friend bool operator==(const Pending&, const Pending&) = default;
};

struct Failed {
  std::string key;
  std::string message;
  std::uint64_t id = 0;
  bool gone = false;
  friend bool operator==(const Failed&, const Failed&) = default;
};

// One saved week.
struct Timesheet {
  std::string monday;  // "%Y-%m-%d"; weeks are found by comparing this text
  std::vector<std::string> days;
  std::vector<Entry> entries;
  std::map<std::uint64_t, TicketName> tickets;
  std::vector<Ticket> recent;
  std::uint64_t defaultActivityId = 0;
  std::map<std::uint64_t, Activity> activities;
  std::optional<double> usualDay;
  bool offline = false;
  std::optional<std::string> asOf;
  std::vector<Pending> pending;
  std::vector<Failed> failed;
  bool queueUnreadable = false;
  bool queueSaveFailed = false;
  friend bool operator==(const Timesheet&, const Timesheet&) = default;
};

}  // namespace files

namespace offline {

// One entry of `timesheets.json`: a week and when Velloran saved it.
struct Saved {
  files::Timesheet sheet;
  std::string savedAt;  // as Velloran wrote it, unparsed
  friend bool operator==(const Saved&, const Saved&) = default;
};

}  // namespace offline

template <>
struct json::Record<files::Entry> {
  static constexpr std::string_view name = "Entry";
  static constexpr auto fields = std::tuple{
      json::required("id", &files::Entry::id),
      json::optional("issueId", &files::Entry::issueId),
      json::required("projectName", &files::Entry::projectName),
      json::required("activityId", &files::Entry::activityId),
      json::required("activityName", &files::Entry::activityName),
      json::required("hours", &files::Entry::hours),
      json::required("spentOn", &files::Entry::spentOn),
      json::required("comments", &files::Entry::comments),
  };
};

template <>
struct json::Record<files::Activity> {
  static constexpr std::string_view name = "Activity";
  static constexpr auto fields = std::tuple{
      json::required("id", &files::Activity::id),
      json::required("name", &files::Activity::name),
  };
};

template <>
struct json::Record<files::TicketName> {
  static constexpr std::string_view name = "TicketName";
  static constexpr auto fields = std::tuple{
      json::required("subject", &files::TicketName::subject),
      json::required("project", &files::TicketName::project),
  };
};

template <>
struct json::Words<files::PendingKind> {
  static constexpr std::array<std::string_view, 3> words{"add", "set", "delete"};
};

template <>
struct json::Record<files::Pending> {
  static constexpr std::string_view name = "Pending";
  static constexpr auto fields = std::tuple{
      json::required("key", &files::Pending::key),
      json::required("kind", &files::Pending::kind),
      json::required("id", &files::Pending::id),
  };
};

template <>
struct json::Record<files::Failed> {
  static constexpr std::string_view name = "Failed";
  static constexpr auto fields = std::tuple{
      json::required("key", &files::Failed::key),
      json::required("message", &files::Failed::message),
      json::required("id", &files::Failed::id),
      json::required("gone", &files::Failed::gone),
  };
};

template <>
struct json::Record<files::Timesheet> {
  static constexpr std::string_view name = "Timesheet";
  static constexpr auto fields = std::tuple{
      json::required("monday", &files::Timesheet::monday),
      json::required("days", &files::Timesheet::days),
      json::required("entries", &files::Timesheet::entries),
      json::required("tickets", &files::Timesheet::tickets),
      json::required("recent", &files::Timesheet::recent),
      json::required("defaultActivityId", &files::Timesheet::defaultActivityId),
      json::defaulted("activities", &files::Timesheet::activities),
      json::optional("usualDay", &files::Timesheet::usualDay),
      json::defaulted("offline", &files::Timesheet::offline),
      // Defaulted rather than optional: the positional form may stop before it.
      json::defaulted("asOf", &files::Timesheet::asOf),
      json::defaulted("pending", &files::Timesheet::pending),
      json::defaulted("failed", &files::Timesheet::failed),
      json::defaulted("queueUnreadable", &files::Timesheet::queueUnreadable),
      json::defaulted("queueSaveFailed", &files::Timesheet::queueSaveFailed),
  };
};

template <>
struct json::Record<offline::Saved> {
  static constexpr std::string_view name = "Saved";
  static constexpr auto fields = std::tuple{
      json::required("sheet", &offline::Saved::sheet),
      json::required("savedAt", &offline::Saved::savedAt),
  };
};
