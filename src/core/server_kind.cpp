/*
 * Holds the server kind in one atomic flag, false until stored, with relaxed loads and stores.
 */
#include "core/server_kind.h"

#include <atomic>

namespace instance {
namespace {

std::atomic<bool> redmine_flag{false};

}  // namespace

void set_redmine_flag(bool redmine) { redmine_flag.store(redmine, std::memory_order_relaxed); }

bool is_redmine_server() { return redmine_flag.load(std::memory_order_relaxed); }

}  // namespace instance
