#pragma once

#include "benchmarking/clock.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tov::detail {

// What the machine's memory does for a working set of `bytes`: a plain
// copy of that many bytes from one buffer to another, in bytes copied per
// second. Cold, the copy rotates through buffers twice the last-level cache
// in all, so that each copy starts from memory.
double copy_bytes_per_second(std::uint64_t bytes, bool cold, Clock& clock,
                             const ClockCalibration& calibration);

// Empties the caches of what a benchmark left: writes over a buffer twice
// the last-level cache.
class CacheSweep {
 public:
  CacheSweep();
  void operator()();

 private:
  std::vector<unsigned char> buffer_;
  unsigned char round_ = 0;
};

}  // namespace tov::detail
