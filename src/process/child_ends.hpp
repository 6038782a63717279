#pragma once

#include <signal.h>

namespace tov {

// For its life, the end of each child of the process is kept for it to
// read: with SIGCHLD ignored, or handled with SA_NOCLDWAIT, the system
// reaps children itself and their status is lost. Such a disposition is
// set back to the default (a handler is kept, without the flag) and put
// back as it was at the end; any other is left alone.
class KeptChildEnds {
 public:
  KeptChildEnds() noexcept;
  ~KeptChildEnds();
  KeptChildEnds(const KeptChildEnds&) = delete;
  KeptChildEnds& operator=(const KeptChildEnds&) = delete;

 private:
  struct sigaction left_ {};
  bool changed_ = false;
};

}  // namespace tov
