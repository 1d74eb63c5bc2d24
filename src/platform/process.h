// The running process: its program file, its id and its environment.
//
// Nothing here changes the process; every call asks the system afresh.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The path of the running program file as the system gives it
// (/proc/self/exe); the error is the system's text.
[[nodiscard]] std::expected<std::filesystem::path, std::string> executable_path();

// This process's id.
[[nodiscard]] long process_id();

// The value of an environment variable, an empty one included; none when unset.
[[nodiscard]] std::optional<std::string> environment_variable(const char* name);

}  // namespace platform
