#include "process/child_groups.hpp"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace tov {
namespace {

// One slot per child at once; a run has as many at once as its thread
// count. A child beyond the table still dies with the runner (its parent
// death signal), only what it started may not.
std::array<std::atomic<pid_t>, 1024> groups{};

}  // namespace

ChildGroup::ChildGroup(pid_t leader) noexcept : slot_(-1) {
  for (std::size_t at = 0; at < groups.size(); ++at) {
    pid_t empty = 0;
    if (groups[at].compare_exchange_strong(empty, leader)) {
      slot_ = static_cast<int>(at);
      return;
    }
  }
}

ChildGroup::~ChildGroup() {
  if (slot_ >= 0) groups[static_cast<std::size_t>(slot_)].store(0);
}

void kill_child_groups() noexcept {
  for (const std::atomic<pid_t>& group : groups) {
    if (const pid_t leader = group.load(); leader > 0) ::kill(-leader, SIGKILL);
  }
}

}  // namespace tov
