// The user's own jottings in the data folder: notes on tickets
// (`notes.json`), notes that belong to no ticket (`free-notes.json`) and the
// stash of tickets put aside (`stash.json`).
//
// Velloran writes these files; this program only reads them, through the
// readers of velloran/readers.h, and never writes them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.h"

namespace files {

// The private note on one ticket; `notes.json` maps ticket ids to these.
struct Note {
  std::string text;
  std::string updatedAt;  // as Velloran writes it, never parsed
  friend bool operator==(const Note&, const Note&) = default;
};

// A note on no ticket; `free-notes.json` maps note ids to these.
struct FreeNote {
  std::string text;
  std::string createdAt;
  std::string updatedAt;  // the newest-first order compares these texts bytewise
  friend bool operator==(const FreeNote&, const FreeNote&) = default;
};

// A ticket put aside, with what it looked like then.
struct StashEntry {
  std::uint64_t issueId = 0;
  std::string addedAt;
  std::string subject;
  std::string project;
  std::string status;
  std::optional<std::string> assignee;
  bool unavailable = false;
  friend bool operator==(const StashEntry&, const StashEntry&) = default;
};

}  // namespace files

template <>
struct json::Record<files::Note> {
  static constexpr std::string_view name = "Note";
  static constexpr auto fields = std::tuple{
      json::required("text", &files::Note::text),
      json::required("updatedAt", &files::Note::updatedAt),
  };
};

template <>
struct json::Record<files::FreeNote> {
  static constexpr std::string_view name = "FreeNote";
  static constexpr auto fields = std::tuple{
      json::required("text", &files::FreeNote::text),
      json::required("createdAt", &files::FreeNote::createdAt),
      json::required("updatedAt", &files::FreeNote::updatedAt),
  };
};

template <>
struct json::Record<files::StashEntry> {
  static constexpr std::string_view name = "StashEntry";
  static constexpr auto fields = std::tuple{
      json::required("issueId", &files::StashEntry::issueId),
      json::required("addedAt", &files::StashEntry::addedAt),
      json::required("subject", &files::StashEntry::subject),
      json::required("project", &files::StashEntry::project),
      json::required("status", &files::StashEntry::status),
      json::optional("assignee", &files::StashEntry::assignee),
      json::required("unavailable", &files::StashEntry::unavailable),
  };
};
