// The driver of the benchmark of the benchmarks: the measuring core on the
// panel-packing kernel, one figure per line as JSON for
// bench/bench_honesty.py.
//
//   bench_honesty_driver measure       the kernel's median and interval
//   bench_honesty_driver calibrate N   the true slowdown of N extra rows, timed
//                                      plainly, apart from the measuring core
//   bench_honesty_driver compare N M   N extra rows at a threshold of 1 % and
//                                      M at 0.5 %, A/A, an empty body and k
//                                      copies of one body
//   bench_honesty_driver load          copies memory until killed

#include <tov/bench.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "panel_pack_kernel.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A comparison gets at most this much measuring.
constexpr auto comparison_budget = 250ms;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* verdict_name(tov::BenchVerdict verdict) {
  switch (verdict) {
    case tov::BenchVerdict::same:
      return "same";
    case tov::BenchVerdict::faster:
      return "faster";
    case tov::BenchVerdict::slower:
      return "slower";
    case tov::BenchVerdict::inconclusive:
      break;
  }
  return "inconclusive";
}

void print_run(const char* kind, const tov::BenchResult& result, double wall_seconds) {
  std::printf(
      "{\"kind\":\"%s\",\"median_ns\":%.4f,\"low_ns\":%.4f,\"high_ns\":%.4f,\"stable\":%s,"
      "\"samples\":%llu,\"batch\":%llu,\"measuring_s\":%.4f,\"overhead_s\":%.4f,\"wall_s\":%.4f",
      kind, result.median_ns, result.interval_ns.low, result.interval_ns.high,
      result.stable ? "true" : "false", static_cast<unsigned long long>(result.samples),
      static_cast<unsigned long long>(result.iterations_per_sample), result.measuring_seconds,
      result.overhead_seconds, wall_seconds);
  if (result.throughput && result.throughput->copy_share) {
    std::printf(",\"bytes_per_s\":%.6g,\"copy_bytes_per_s\":%.6g,\"copy_share\":%.4f",
                result.throughput->bytes_per_second, *result.throughput->copy_bytes_per_second,
                *result.throughput->copy_share);
  }
  std::printf(",\"counters\":%s}\n", result.counters ? "true" : "false");
}

void measure_kernel() {
  panel_pack::Matrices matrices(0);
  tov::Bench bench("pack", {});
  bench.bytes(panel_pack::matrix_bytes);
  const auto start = Clock::now();
  bench.run([&] {
    panel_pack::pack_matrix(matrices, false);
    tov::keep(matrices.panels);
  });
  print_run("measure", bench.results().back(), seconds_since(start));
}

// The kernel against itself packing `extra` more rows, through one
// non-inlined function.
void compare_kernel(const char* kind, std::size_t extra, double threshold) {
  panel_pack::Matrices matrices(extra);
  tov::Bench bench("pack", {});
  bench.budget(comparison_budget);
  const auto pack = [&matrices](bool slowed) {
    return [&matrices, slowed] {
      panel_pack::pack_matrix(matrices, slowed);
      tov::keep(matrices.panels);
    };
  };
  const auto start = Clock::now();
  bench.compare("base", pack(false), "slowed", pack(extra != 0),
                threshold);
  const double wall = seconds_since(start);
  const tov::BenchResult& result = bench.results().back();
  const tov::BenchComparison& comparison = *result.comparison;
  std::printf(
      "{\"kind\":\"%s\",\"extra\":%.0f,\"threshold\":%.4f,\"verdict\":\"%s\",\"ratio\":%.5f,"
      "\"low\":%.5f,\"high\":%.5f,\"self_bias\":%.5f,\"rounds\":%llu,\"measuring_s\":%.4f,"
      "\"overhead_s\":%.4f,\"wall_s\":%.4f}\n",
      kind, static_cast<double>(extra), threshold,
      verdict_name(comparison.verdict), comparison.ratio, comparison.ratio_interval.low,
      comparison.ratio_interval.high, comparison.self_bias,
      static_cast<unsigned long long>(comparison.rounds), result.measuring_seconds,
      result.overhead_seconds, wall);
}

void measure_empty() {
  tov::Bench bench("empty", {});
  const auto start = Clock::now();
  bench.run([] {});
  print_run("empty", bench.results().back(), seconds_since(start));
}

// One step of a dependent chain the compiler may neither fold nor drop.
inline void step(std::uint64_t& value) {
  value = value * 6364136223846793005ULL + 1442695040888963407ULL;
  tov::keep(value);
}

template <int Copies>
void measure_copies() {
  std::uint64_t value = 1;
  tov::Bench bench("copies", {});
  const auto start = Clock::now();
  bench.run([&value] {
    for (int copy = 0; copy < Copies; ++copy) {
      step(value);
    }
  });
  const tov::BenchResult& result = bench.results().back();
  std::printf("{\"kind\":\"copies\",\"copies\":%d,\"median_ns\":%.5f,\"low_ns\":%.5f,"
              "\"high_ns\":%.5f,\"wall_s\":%.4f}\n",
              Copies, result.median_ns, result.interval_ns.low, result.interval_ns.high,
              seconds_since(start));
}

[[noreturn]] void copy_memory() {
  constexpr std::size_t bytes = std::size_t{64} << 20;
  std::vector<unsigned char> from(bytes, 1);
  std::vector<unsigned char> to(bytes, 0);
  for (;;) {
    std::memcpy(to.data(), from.data(), bytes);
    tov::keep(to);
    std::memcpy(from.data(), to.data(), bytes);
    tov::keep(from);
  }
}

// The slowdown `extra` rows inject, timed with the clock alone: the
// kernel with and without them in turns for 1.5 s, the ratio of their
// medians.
void calibrate(std::size_t extra) {
  panel_pack::Matrices matrices(extra);
  std::vector<double> plain;
  std::vector<double> slowed;
  const auto time = [&](bool slow) {
    const auto start = Clock::now();
    panel_pack::pack_matrix(matrices, slow);
    tov::keep(matrices.panels);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  const auto start = Clock::now();
  while (seconds_since(start) < 1.5) {
    plain.push_back(time(false));
    slowed.push_back(time(true));
    slowed.push_back(time(true));
    plain.push_back(time(false));
  }
  const auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
  };
  std::printf("{\"kind\":\"calibrate\",\"extra\":%zu,\"ratio\":%.5f}\n", extra,
              median(slowed) / median(plain));
}

int usage() {
  std::fprintf(stderr, "usage: bench_honesty_driver measure|calibrate N|compare N M|load\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "measure") {
    measure_kernel();
  } else if (mode == "compare") {
    if (argc != 4) {
      return usage();
    }
    compare_kernel("slowdown", std::stoul(argv[2]), 0.01);
    compare_kernel("slowdown", std::stoul(argv[3]), 0.005);
    compare_kernel("same", 0, 0.01);
    measure_empty();
    measure_copies<1>();
    measure_copies<2>();
    measure_copies<4>();
    measure_copies<8>();
  } else if (mode == "calibrate" && argc == 3) {
    calibrate(std::stoul(argv[2]));
  } else if (mode == "load") {
    copy_memory();
  } else {
    return usage();
  }
  return 0;
}
