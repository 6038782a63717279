#pragma once

#include <cstdint>

namespace tov::detail {

// Where times come from: the steady clock when measuring, a fake one in
// tests so that no result depends on the machine's speed.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ns() = 0;
};

class SteadyClock final : public Clock {
 public:
  std::int64_t now_ns() override;
};

// The clock's smallest step and the cost of one reading, both in ns.
struct ClockCalibration {
  double resolution_ns = 0;
  double cost_ns = 0;
  // The shortest batch the clock times well: far above both.
  double shortest_batch_ns() const;
};

ClockCalibration calibrate_clock(Clock& clock);

}  // namespace tov::detail
