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

// Whether the system says that no process with the id `pid` runs now:
// kill(pid, 0) fails with ESRCH. A process of another user (EPERM) runs,
// and so does an ended child not yet reaped. Any other answer, and an id
// that no process can have (0 or below, or beyond pid_t), is not taken as
// gone, so that a caller that removes what a gone process left never
// removes what a live one still uses. An id given again to a new process
// reads as running until that one ends too.
[[nodiscard]] bool process_gone(long pid);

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
