#pragma once

#include <cstddef>
#include <memory>
#include <system_error>
#include <vector>

#include "process/named_thread.hpp"
#include "runner/running/result_channel.hpp"
#include "runner/selection/selection.hpp"
#include "text/expected.hpp"

namespace tov {

// Runs the selected checks each on a thread of its own, started by launcher
// threads: each launcher holds a processor of its own, takes the next check
// in the list, starts the check's thread beside itself and waits for it to
// end before it takes the next. So the checks start in list order, as many
// at once as there are launchers, and each begins on a processor whose
// thread only waits for it: no other processor has to be woken for its start
// or its end, and on a busy machine the OS cannot queue it behind another
// program elsewhere. The check's thread takes all the runner's processors
// back as it first runs. A launcher notes each start in the channel, where
// the check's thread sends its result; an ignored check gets its result
// there without a thread. The launchers share out the checks as they come,
// so one on a slower processor takes fewer.
class CheckLaunchers {
 public:
  CheckLaunchers(const std::vector<SelectedCheck>& selected, bool run_checks,
                 std::size_t stack_size, bool capture, std::shared_ptr<ResultChannel> channel);
  // Launchers still running are let go without a wait (a run that ends early
  // on an error must not wait for a check that may never return), and take
  // no further check.
  ~CheckLaunchers();
  CheckLaunchers(const CheckLaunchers&) = delete;
  CheckLaunchers& operator=(const CheckLaunchers&) = delete;

  // Starts up to `count` launchers; returns the system's error when none
  // could be started.
  Expected<void, std::error_code> start(std::size_t count);
  // Waits for the launchers, once every check has its result.
  void join();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::vector<NamedThread> launchers_;
};

}  // namespace tov
