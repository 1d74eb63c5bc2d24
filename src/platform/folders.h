// Where this program keeps its folders by default.
//
// The roaming application-data folder is the user's per-user data folder:
// `$XDG_DATA_HOME`, or `$HOME/.local/share` when that is unset, empty or
// not an absolute path.
// Nothing here creates a folder.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The user's roaming application-data folder, or none when neither
// `XDG_DATA_HOME` nor `HOME` gives one.
[[nodiscard]] std::optional<std::filesystem::path> roaming_app_data_folder();

}  // namespace platform
