#pragma once

#include "tov/bench_body.hpp"
#include "tov/bench_result.hpp"

#include <cstdint>
#include <optional>

namespace tov::detail {

struct CounterCounts {
  std::uint64_t instructions = 0;
  std::uint64_t cycles = 0;
};

// Counts what runs between start() and stop() on the calling thread. A
// source that cannot count says so: start() is false, or stop() gives
// nothing.
class CounterSource {
 public:
  virtual ~CounterSource() = default;
  virtual bool start() = 0;
  virtual std::optional<CounterCounts> stop() = 0;
};

// The processor's counters through perf_event_open, user space only; none
// on a machine or virtual machine without them, or where the kernel
// forbids them.
class PerfCounterSource final : public CounterSource {
 public:
  PerfCounterSource();
  ~PerfCounterSource() override;
  PerfCounterSource(const PerfCounterSource&) = delete;
  PerfCounterSource& operator=(const PerfCounterSource&) = delete;
  bool start() override;
  std::optional<CounterCounts> stop() override;

 private:
  int instructions_ = -1;
  int cycles_ = -1;
};

// The counts per iteration over a few batches of `iterations_per_batch`;
// none when the source counts nothing (a body runs at least one
// instruction, so a zero is a counter that does not count, never a count).
std::optional<BenchCounters> count_per_iteration(Batch batch, std::uint64_t iterations_per_batch,
                                                 CounterSource& source);

}  // namespace tov::detail
