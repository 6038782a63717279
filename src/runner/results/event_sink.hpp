#pragma once

#include "runner/results/run_events.hpp"

namespace tov {

// Where a run's checks report as they start, finish and run long: the
// scheduler reports to it, and the reporter, which writes each event to the
// report and the log file, is one.
class EventSink {
 public:
  virtual ~EventSink() = default;

  virtual void report(const CheckStarted& event) = 0;
  virtual void report(const CheckFinished& event) = 0;
  virtual void report(const CheckRunningLong& event) = 0;

  // Between the two, what the reports say may be held and written at once
  // by `release`: the scheduler brackets results that arrived together.
  virtual void hold() {}
  virtual void release() {}
};

}  // namespace tov
