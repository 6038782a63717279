/*
 * Replaces a SIGCHLD disposition that would discard children's statuses for as long as the object
 * lives; the destructor reinstates the saved one.
 */
#include "process/child_ends.hpp"

namespace tov {

KeptChildEnds::KeptChildEnds() noexcept {
  if (::sigaction(SIGCHLD, nullptr, &left_) != 0) return;
  const bool reaped_by_the_system =
      left_.sa_handler == SIG_IGN || (left_.sa_flags & SA_NOCLDWAIT) != 0;
  if (!reaped_by_the_system) return;
  struct sigaction kept = left_;
  if (kept.sa_handler == SIG_IGN) kept.sa_handler = SIG_DFL;
  kept.sa_flags &= ~SA_NOCLDWAIT;
  // Stays false if this call fails, so the destructor then restores nothing.
  changed_ = ::sigaction(SIGCHLD, &kept, nullptr) == 0;
}

KeptChildEnds::~KeptChildEnds() {
  if (changed_) ::sigaction(SIGCHLD, &left_, nullptr);
}

}  // namespace tov
