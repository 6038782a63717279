// The runner's cost per check: runs of 1,000 and 10,000 trivial checks at
// thread counts 1 and 2, on a thread per check and on reused workers, next
// to the floor of creating and joining one thread per check, and the heap
// bytes each check costs; and an assertion that holds beside the
// expectation of the same kind.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "process/named_thread.hpp"
#include "runner/reporting/pretty_format.hpp"
#include "runner/reporting/reporter.hpp"
#include "runner/running/running_checks.hpp"
#include "runner/running/scheduler.hpp"
#include "runner/selection/selection.hpp"
#include "runner/settings/run_plan.hpp"
#include "tov/assertions.hpp"
#include "tov/expectations.hpp"

namespace {

std::atomic<std::size_t> allocated_bytes{0};

}  // namespace

// Out of line, so that GCC does not pair an inlined free with this new.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocated_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* memory = std::malloc(size)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

tov::EntryResult trivial_check() { return tov::EntryResult::success(); }

// `count` generated checks, named like a real program's.
struct GeneratedChecks {
  explicit GeneratedChecks(std::size_t count) {
    names.reserve(count);
    descriptors.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
      names.push_back("generated::check_" + std::to_string(index));
    }
    for (const auto& name : names) {
      descriptors.push_back({.name = name, .entry = {tov::CheckEntry::Kind::Check, trivial_check}});
    }
    for (const auto& descriptor : descriptors) selected.push_back({&descriptor, false});
  }

  std::vector<std::string> names;
  std::vector<tov::CheckDescriptor> descriptors;
  std::vector<tov::SelectedCheck> selected;
};

void run_generated_checks(benchmark::State& state) {
  const GeneratedChecks checks(static_cast<std::size_t>(state.range(0)));
  tov::RunPlan plan;
  plan.thread_count = static_cast<std::size_t>(state.range(1));
  plan.reuse_worker_threads = state.range(2) != 0;
  plan.stack_size = tov::worker_stack_size(std::nullopt, false);
  tov::RunSettings settings;
  std::size_t bytes = 0;
  for (auto _ : state) {
    tov::Reporter reporter;
    reporter.add(std::make_unique<tov::PrettyFormat>(tov::Palette(), false),
                 tov::OutputFile::create("/dev/null", "/dev/null: "));
    tov::RunTally tally(checks.selected.size());
    const std::size_t before = allocated_bytes.load();
    tov::schedule_checks(checks.selected, plan, reporter, tally);
    bytes = allocated_bytes.load() - before;
    // Where the runner would write its summary: the run is over, and the
    // benchmark's own exit no longer ends one.
    tov::end_exit_guard();
    if (tally.passed != checks.selected.size()) state.SkipWithError("a check did not pass");
  }
  const auto count = static_cast<double>(checks.selected.size());
  state.counters["per_check"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                    benchmark::Counter::kInvert);
  state.counters["heap_bytes_per_check"] = static_cast<double>(bytes) / count;
}
BENCHMARK(run_generated_checks)
    ->ArgsProduct({{1000, 10000}, {1, 2}, {0, 1}})
    ->ArgNames({"checks", "threads", "reused"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: one thread created and joined per check, with the workers' stack.
void create_and_join_threads(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::size_t stack = tov::worker_stack_size(std::nullopt, false);
  for (auto _ : state) {
    for (std::size_t index = 0; index < count; ++index) {
      auto started = tov::NamedThread::start("generated::check", stack, [] {});
      started->join();
    }
  }
  state.counters["per_check"] = benchmark::Counter(
      static_cast<double>(count),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(create_and_join_threads)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("checks")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A holding check_equal and expect_equal on a value the compiler cannot see
// through: an expectation that holds must cost what the check does.
void holding_check_equal(benchmark::State& state) {
  int value = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    tov::check_equal(value, 7);
  }
}
BENCHMARK(holding_check_equal);

void holding_expect_equal(benchmark::State& state) {
  int value = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    tov::expect_equal(value, 7);
  }
}
BENCHMARK(holding_expect_equal);

void holding_check_near(benchmark::State& state) {
  double value = 0.1 + 0.2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    tov::check_near(value, 0.3, {.relative = 1e-9});
  }
}
BENCHMARK(holding_check_near);

void holding_expect_near(benchmark::State& state) {
  double value = 0.1 + 0.2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    tov::expect_near(value, 0.3, {.relative = 1e-9});
  }
}
BENCHMARK(holding_expect_near);

}  // namespace

BENCHMARK_MAIN();
