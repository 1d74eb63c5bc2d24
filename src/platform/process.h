// The running process: its program file, its id, its environment, and what
// it leaves for the system to take back at its end.
//
// Nothing here changes the process; every call asks the system afresh.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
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

// Leaves what `owned` holds to the end of the process, which is about to
// come: the system takes the memory back whole, while destroying a large
// loaded record frees it block by block. The sanitized build destroys it,
// so that its leak check still sees every block the program lost.
template <class T>
void leave_to_exit(std::unique_ptr<T> owned) {
#if defined(__SANITIZE_ADDRESS__)
  owned.reset();
#else
  static_cast<void>(owned.release());
#endif
}

}  // namespace platform
