#include "process/child_groups.hpp"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace tov {
namespace {

// One slot per child at once; a run has as many at once as its thread
// count. A child beyond the table still dies with the runner (its parent
// death signal), only what it started may not.
constexpr std::size_t slot_count = 1024;

// The table, once made; read by a signal handler, which must not make it.
std::atomic<std::atomic<pid_t>*> published{nullptr};

// In memory of its own that a fork gives the child empty, not shared: the
// runner writes the table for every child it starts, and each such write to
// a page the last fork shared would copy it. A child has none of its
// parent's children anyway. Null when the system refuses the memory.
std::atomic<pid_t>* table() noexcept {
  static std::atomic<pid_t>* const slots = [] {
    constexpr std::size_t bytes = slot_count * sizeof(std::atomic<pid_t>);
    void* const memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return static_cast<std::atomic<pid_t>*>(nullptr);
    // Before Linux 4.14 the table is shared as any memory is: slower, not wrong.
    ::madvise(memory, bytes, MADV_WIPEONFORK);
    auto* const made = new (memory) std::atomic<pid_t>[slot_count]();
    published.store(made);
    return made;
  }();
  return slots;
}

}  // namespace

ChildGroup::ChildGroup(pid_t leader) noexcept : slot_(-1) {
  std::atomic<pid_t>* const slots = table();
  if (slots == nullptr) return;
  for (std::size_t at = 0; at < slot_count; ++at) {
    pid_t empty = 0;
    if (slots[at].compare_exchange_strong(empty, leader)) {
      slot_ = static_cast<int>(at);
      return;
    }
  }
}

ChildGroup::~ChildGroup() {
  if (slot_ >= 0) table()[static_cast<std::size_t>(slot_)].store(0);
}

void kill_child_groups() noexcept {
  const std::atomic<pid_t>* const slots = published.load();
  if (slots == nullptr) return;
  for (std::size_t at = 0; at < slot_count; ++at) {
    if (const pid_t leader = slots[at].load(); leader > 0) ::kill(-leader, SIGKILL);
  }
}

}  // namespace tov
