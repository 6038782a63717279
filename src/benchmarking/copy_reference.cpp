/*
 * Measures how fast memory is copied, as a yardstick for a benchmark's throughput, and clears the
 * caches between cold batches. copy_bytes_per_second() prepares pairs of buffers and passes
 * copy_batch to the same measure() that times benchmarks. CacheSweep works separately, by writing
 * through its own buffer.
 */
#include "benchmarking/copy_reference.hpp"

#include "benchmarking/cache_size.hpp"
#include "benchmarking/measurement.hpp"
#include "tov/bench_body.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tov::detail {

namespace {

// The copy is a reference, not the benchmark: a short measurement.
constexpr auto copy_budget = std::chrono::milliseconds(40);
constexpr auto copy_block = std::chrono::milliseconds(2);
constexpr std::size_t copy_blocks = 5;
constexpr std::size_t line_bytes = 64;

struct Copies {
  std::vector<std::vector<unsigned char>> sources;
  std::vector<std::vector<unsigned char>> destinations;
  std::size_t next = 0;
};

void copy_batch(void* context, std::uint64_t iterations) {
  Copies& copies = *static_cast<Copies*>(context);
  for (; iterations != 0; --iterations) {
    std::vector<unsigned char>& destination = copies.destinations[copies.next];
    std::memcpy(destination.data(), copies.sources[copies.next].data(), destination.size());
    keep(destination.front());
    // The position outlasts the batch, so the next batch goes on with the following pair and a
    // pair comes round again after all the others.
    copies.next = (copies.next + 1) % copies.sources.size();
  }
}

}  // namespace

double copy_bytes_per_second(std::uint64_t bytes, bool cold, Clock& clock,
                             const ClockCalibration& calibration) {
  // Also keeps the division by the size below from dividing by zero.
  if (bytes == 0) {
    return 0;
  }
  const std::size_t size = static_cast<std::size_t>(bytes);
  // With a 32 MiB cache and 1 MiB to copy, cold needs 64 / 2 + 1 = 33 pairs, 66 MiB in all. Sizes
  // beyond the cache would give one pair, so the minimum of two keeps a copy from following
  // itself.
  const std::size_t pairs =
      cold ? std::max<std::size_t>(2, 2 * last_level_cache_bytes() / (2 * size) + 1) : 1;
  Copies copies;
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    copies.sources.emplace_back(size, static_cast<unsigned char>(pair + 1));
    copies.destinations.emplace_back(size, 0);
  }
  MeasureSettings settings;
  settings.budget = copy_budget;
  settings.block = copy_block;
  settings.fewest_blocks = copy_blocks;
  const Measurement copy = measure({&copy_batch, &copies}, clock, calibration, settings);
  // 1000000 bytes at a median of 50000 ns are 2e10 bytes per second; a median of zero gives 0,
  // which callers take as no figure.
  return copy.estimate.median <= 0 ? 0 : static_cast<double>(bytes) / (copy.estimate.median * 1e-9);
}

CacheSweep::CacheSweep() : buffer_(2 * last_level_cache_bytes(), 0) {}

void CacheSweep::operator()() {
  ++round_;
  // One write in every 64 bytes is enough to bring each line of that size into the cache, and is
  // much quicker than writing every byte.
  for (std::size_t at = 0; at < buffer_.size(); at += line_bytes) {
    buffer_[at] = static_cast<unsigned char>(buffer_[at] + round_);
  }
  keep(buffer_);
}

}  // namespace tov::detail
