// The process-wide server kind: Redmine or Easy8.
//
// One flag, false (Easy8) until the first store. The message handler stores
// it once per request from the instance record (velloran/instance.h), before
// any reader runs, on the one server thread; texts that name the ticket
// server read it (core/texts.h).
#pragma once

namespace instance {

void set_redmine_flag(bool redmine);
[[nodiscard]] bool is_redmine_server();

}  // namespace instance
