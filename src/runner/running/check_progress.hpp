#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "runner/results/check_result.hpp"
#include "runner/results/event_sink.hpp"
#include "runner/results/run_tally.hpp"
#include "runner/selection/selection.hpp"

namespace tov {

// What the way of running checks tells the scheduler, on the scheduler's
// thread, in list order of the starts: a check began, a check ended. Each
// start and result is reported to the events as it is told, and each
// result recorded in the tally; what the reports say is held until
// write_reports, so that results told together go out in one write.
class CheckProgress {
 public:
  using Clock = std::chrono::steady_clock;

  // A check that began and has no result yet.
  struct Running {
    std::size_t index;  // the check's place among the selected
    Clock::time_point at;
    bool warned = false;
    bool ended = false;  // for running out of time
  };

  // `one_at_a_time`: each start is announced as such, its result to follow
  // before the next check starts. Holds what the reports say from here.
  CheckProgress(const std::vector<SelectedCheck>& selected, bool one_at_a_time,
                EventSink& events, RunTally& tally);

  // The `index`-th selected check began at `at` (an ignored one, `runs`
  // false, only passes through). Its time limits count from here.
  void began(std::size_t index, Clock::time_point at, bool runs);
  // Its result, told after its start.
  void ended(std::size_t index, CompletedCheck&& completed);
  // Writes what the reports hold: before a start the check's own output may
  // follow, and before the calling thread blocks for more than a moment.
  void write_reports();
  // Writes what the reports hold, and holds no more.
  void release();

  // The checks with a result so far.
  std::size_t results() const { return results_; }
  // The starts and results told so far.
  std::size_t told() const { return told_; }
  // In the order they began, which warnings keep; at most the thread count,
  // so a search is short.
  std::vector<Running>& running() { return running_; }
  const std::vector<Running>& running() const { return running_; }
  // Warns that `check` has run longer than `after`.
  void warn_running_long(const Running& check, std::chrono::seconds after);

 private:
  const std::vector<SelectedCheck>& selected_;
  const bool one_at_a_time_;
  EventSink& events_;
  RunTally& tally_;
  std::vector<Running> running_;
  std::size_t results_ = 0;
  std::size_t told_ = 0;
};

}  // namespace tov
