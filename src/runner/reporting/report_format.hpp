#pragma once

#include <string>

#include "runner/results/run_events.hpp"

namespace tov {

// Turns events into text for one destination; an event a format has nothing
// to say about yields no text.
class ReportFormat {
 public:
  virtual ~ReportFormat() = default;

  virtual std::string on(const RunStarted&) { return {}; }
  virtual std::string on(const CheckStarted&) { return {}; }
  virtual std::string on(const CheckFinished&) { return {}; }
  virtual std::string on(const CheckRunningLong&) { return {}; }
  virtual std::string on(const RunFinished&) { return {}; }
  virtual std::string on(const CheckListed&) { return {}; }
  virtual std::string on(const ListingFinished&) { return {}; }
};

}  // namespace tov
