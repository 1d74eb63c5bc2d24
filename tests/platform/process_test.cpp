#include "platform/process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <limits>

#include "support/process.h"

namespace {

// Only a process the system no longer knows is gone; whatever cannot be
// told apart from a running one is not.
TEST(ProcessGone, OnlyAnEndedAndReapedProcess) {
  const long ended = testing_support::ended_process_id();
  ASSERT_GT(ended, 0);
  // Ended but not reaped: the system still holds its id.
  const auto unreaped = testing_support::fork_children(1, [](int) { return 0; });
  ASSERT_EQ(unreaped.size(), 1u);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(unreaped[0]), &info, WEXITED | WNOWAIT), 0);

  struct Case {
    const char* what;
    long pid;
    bool gone;
  };
  const Case cases[] = {
      {"this process", platform::process_id(), false},
      {"an ended, reaped child", ended, true},
      {"an ended child not yet reaped", unreaped[0], false},
      {"the first process, maybe another user's", 1, false},
      {"no process id: zero, a process group", 0, false},
      {"no process id: negative", -1, false},
      {"beyond any process id", static_cast<long>(std::numeric_limits<int>::max()) + 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::process_gone(c.pid), c.gone) << c.what;
  testing_support::expect_clean_exits(unreaped, "the child left unreaped");
}

}  // namespace
