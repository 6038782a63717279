/*
 * Counts instructions and cycles per iteration with Linux perf events. The two counters form a
 * group led by the instructions counter, so one call on the leader resets, starts, stops or reads
 * both over the same stretch of code. A failure at any step gives no counts instead of an error.
 */
#include "benchmarking/counters.hpp"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

namespace tov::detail {

namespace {

constexpr int counted_batches = 5;

int open_counter(std::uint64_t what, int group) {
  perf_event_attr attributes{};
  attributes.type = PERF_TYPE_HARDWARE;
  attributes.size = sizeof attributes;
  attributes.config = what;
  // The leader, opened with group -1, starts disabled; the other member is left enabled and counts
  // once its leader is enabled.
  attributes.disabled = group == -1 ? 1 : 0;
  attributes.exclude_kernel = 1;
  attributes.exclude_hv = 1;
  attributes.read_format = PERF_FORMAT_GROUP;
  // Process 0 and processor -1 mean the calling thread, on whichever processor it runs.
  return static_cast<int>(syscall(SYS_perf_event_open, &attributes, 0, -1, group, 0));
}

}  // namespace

PerfCounterSource::PerfCounterSource() {
  instructions_ = open_counter(PERF_COUNT_HW_INSTRUCTIONS, -1);
  // The cycles counter joins the leader's group and so needs its descriptor; without a leader,
  // both stay negative and start() reports false.
  if (instructions_ >= 0) {
    cycles_ = open_counter(PERF_COUNT_HW_CPU_CYCLES, instructions_);
  }
}

PerfCounterSource::~PerfCounterSource() {
  if (cycles_ >= 0) {
    close(cycles_);
  }
  if (instructions_ >= 0) {
    close(instructions_);
  }
}

bool PerfCounterSource::start() {
  if (instructions_ < 0 || cycles_ < 0) {
    return false;
  }
  // Reset comes before enable, so that counts of an earlier use are not carried over.
  return ioctl(instructions_, PERF_EVENT_IOC_RESET, PERF_IOC_FLAG_GROUP) == 0 &&
         ioctl(instructions_, PERF_EVENT_IOC_ENABLE, PERF_IOC_FLAG_GROUP) == 0;
}

std::optional<CounterCounts> PerfCounterSource::stop() {
  if (ioctl(instructions_, PERF_EVENT_IOC_DISABLE, PERF_IOC_FLAG_GROUP) != 0) {
    return std::nullopt;
  }
  // The group's count of events, then each event's value in opening order.
  std::array<std::uint64_t, 3> group{};
  // A full answer is 24 bytes, for example {2, 40000, 10000}: two events, 40000 instructions,
  // 10000 cycles. Anything shorter, or another number of events, is discarded.
  if (read(instructions_, group.data(), sizeof group) != static_cast<ssize_t>(sizeof group) ||
      group[0] != 2) {
    return std::nullopt;
  }
  return CounterCounts{group[1], group[2]};
}

std::optional<BenchCounters> count_per_iteration(Batch batch, std::uint64_t iterations_per_batch,
                                                 CounterSource& source) {
  // When the source cannot start, the batch is not run at all.
  if (iterations_per_batch == 0 || !source.start()) {
    return std::nullopt;
  }
  for (int round = 0; round < counted_batches; ++round) {
    batch.run(batch.context, iterations_per_batch);
  }
  const std::optional<CounterCounts> counts = source.stop();
  if (!counts || counts->instructions == 0 || counts->cycles == 0) {
    return std::nullopt;
  }
  // Five batches of 1000 iterations make 5000, so 40000 instructions are 8 per iteration.
  const double iterations = static_cast<double>(iterations_per_batch) * counted_batches;
  return BenchCounters{static_cast<double>(counts->instructions) / iterations,
                       static_cast<double>(counts->cycles) / iterations};
}

}  // namespace tov::detail
