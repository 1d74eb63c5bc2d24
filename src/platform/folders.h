// Where this program keeps its folders by default.
//
// The roaming application-data folder is the user's per-user data folder:
// `$XDG_DATA_HOME`, or `$HOME/.local/share` when that is unset, empty or
// not an absolute path.
// Nothing here creates a folder.
//
// `folder_problem` tells what keeps a folder from being read, for the one
// line start-up prints when a folder given to it is wrong: a typo in a
// client's settings should not look like an unconnected Velloran.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The user's roaming application-data folder, or none when neither
// `XDG_DATA_HOME` nor `HOME` gives one.
[[nodiscard]] std::optional<std::filesystem::path> roaming_app_data_folder();

// What is wrong with a folder this program reads from.
struct FolderProblem {
  enum class Kind {
    Missing,     // nothing at that path, or a file where one of its parents belongs
    NotAFolder,  // a file (or another non-folder) at that path
    Unreadable,  // its entries or its files cannot be reached
  };
  Kind kind = Kind::Missing;
  std::string error;  // for Unreadable: the system's text, "<strerror> (os error <n>)"

  friend bool operator==(const FolderProblem&, const FolderProblem&) = default;
};

// None when `folder` (links followed) is a folder whose entries can be
// listed and opened by this process.
[[nodiscard]] std::optional<FolderProblem> folder_problem(const std::filesystem::path& folder);

}  // namespace platform
