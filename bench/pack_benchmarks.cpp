// Packing and unpacking a whole matrix, per layout, direction, element type,
// order and size, against the C library's memcpy of the same bytes measured
// in the same benchmark right after it; and each fast path against the
// portable one, in turns within one benchmark. Run pinned to one core:
//
//   taskset -c 2 build-bench/bench/pack_benchmarks --benchmark_filter='^pack/AmpB16x16/'
//
// Names: DIRECTION/LAYOUT/TYPE/SIZE[/column-major], and
// paired/DIRECTION/LAYOUT/TYPE/SIZE for the comparison of paths.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "blocked_data/layout_facts.hpp"
#include "blocked_data/pack.hpp"
#include "layout_benchmarks/packing_workload.hpp"

namespace {

using blocked_data::BlockLayout;
using blocked_data::DenseMatrix;
using blocked_data::KernelPath;
using blocked_data::MatrixOrder;
using Clock = std::chrono::steady_clock;
using layout_benchmarks::matrix_of;

// 64-byte aligned, as a runtime allocates its operands, so that whole
// lines can be streamed past the caches.
template <class T>
struct AlignedArray {
  // std::aligned_alloc wants a size that is a multiple of the alignment, so the byte count is
  // rounded up to whole 64-byte lines: 17 floats are 68 bytes, (68 + 63) / 64 * 64 = 128. size_
  // keeps the count asked for, so the spans below leave the padding out. The elements start
  // uninitialised.
  explicit AlignedArray(std::size_t count)
      : data_(static_cast<T*>(std::aligned_alloc(64, (count * sizeof(T) + 63) / 64 * 64))),
        size_(count) {}
  // The array owns its allocation, and a copy would free it twice. Deleting the copies also leaves
  // no implicit move, so an array stays where it was constructed.
  AlignedArray(const AlignedArray&) = delete;
  AlignedArray& operator=(const AlignedArray&) = delete;
  // Runs no element destructors, so T has to be a type that needs none, as the arithmetic types
  // used here are.
  ~AlignedArray() { std::free(data_); }

  T* data() { return data_; }
  // Lets an array be passed where a span is expected; the span does not own the memory and must
  // not outlive the array.
  operator std::span<T>() { return {data_, size_}; }
  operator std::span<const T>() const { return {data_, size_}; }

 private:
  T* data_;
  std::size_t size_;
};

// Buffers filled once, so that their pages are in place before timing.
template <class T>
struct Buffers {
  // The dense side: the source when packing, the destination when unpacking; `packed` has the
  // opposite role.
  AlignedArray<T> matrix;
  AlignedArray<T> packed;

  explicit Buffers(std::size_t elements) : matrix(elements), packed(elements) {
    for (std::size_t index = 0; index < elements; ++index) {
      // The remainder stays within 0 to 96, so it fits std::int8_t as well as the wider types.
      matrix.data()[index] = static_cast<T>(index % 97);
      packed.data()[index] = T{};
    }
  }
};

// One run in the chosen direction, shared by both benchmarks so that they time the same call. A
// failed run ends the process, so no rate is reported for work that was not done.
template <class T>
void pack_or_unpack(bool packing, BlockLayout layout, const DenseMatrix& matrix, Buffers<T>& buffers,
                    std::optional<KernelPath> path) {
  const auto done = packing
                        ? blocked_data::pack<T>(layout, matrix, buffers.matrix, buffers.packed, path)
                        : blocked_data::unpack<T>(layout, buffers.packed, matrix, buffers.matrix,
                                                  path);
  if (!done) std::abort();
  benchmark::DoNotOptimize(buffers.packed.data());
  benchmark::ClobberMemory();
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The memcpy of the same bytes between two buffers of that size, as many
// times as the benchmark ran, in bytes per second.
double memcpy_rate(std::size_t bytes, benchmark::IterationCount iterations) {
  AlignedArray<char> from(bytes);
  AlignedArray<char> to(bytes);
  // Writing both buffers before the clock starts keeps the first-touch page faults out of the
  // copy's time.
  std::memset(from.data(), 1, bytes);
  std::memcpy(to.data(), from.data(), bytes);
  const Clock::time_point start = Clock::now();
  for (benchmark::IterationCount run = 0; run < iterations; ++run) {
    std::memcpy(to.data(), from.data(), bytes);
    // Without this the compiler could drop copies that repeat the one before.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return static_cast<double>(bytes) * static_cast<double>(iterations) / seconds_since(start);
}

// Times the whole loop with its own clock, then has memcpy_rate repeat as many copies of the same
// size, so that both rates rest on equal byte counts.
template <class T>
void pack_benchmark(benchmark::State& state, bool packing, BlockLayout layout, std::size_t bytes,
                    MatrixOrder order) {
  const DenseMatrix matrix = matrix_of<T>(bytes, order);
  Buffers<T> buffers(matrix.extent());
  // Packs even when unpacking is measured, so that the timed loop then reads a really packed
  // matrix.
  pack_or_unpack(true, layout, matrix, buffers, std::nullopt);
  const Clock::time_point start = Clock::now();
  for (auto _ : state) pack_or_unpack(packing, layout, matrix, buffers, std::nullopt);
  const double rate =
      static_cast<double>(bytes) * static_cast<double>(state.iterations()) / seconds_since(start);
  // Runs after the loop has ended, when the library's timer has stopped, so the copies do not
  // count in the reported time.
  const double copy = memcpy_rate(bytes, state.iterations());
  // Decimal gigabytes over binary sizes: 1,000 runs of 4 MiB in 0.5 s give 8.39. For of_memcpy, 1
  // means as fast as the plain copy and 0.5 half as fast.
  state.counters["GB/s"] = rate / 1e9;
  state.counters["memcpy_GB/s"] = copy / 1e9;
  state.counters["of_memcpy"] = rate / copy;
  state.SetLabel(std::string(name_of(blocked_data::fastest_path())) + " " +
                 std::to_string(matrix.rows) + "x" + std::to_string(matrix.columns));
}

// The fast path and the portable one in turns, each timed alone.
template <class T>
void paired_benchmark(benchmark::State& state, bool packing, BlockLayout layout,
                      std::size_t bytes) {
  const DenseMatrix matrix = matrix_of<T>(bytes, MatrixOrder::RowMajor);
  Buffers<T> buffers(matrix.extent());
  // If this is the portable path itself, both turns run the same code and the speedup comes out
  // near 1.
  const KernelPath fast = blocked_data::fastest_path();
  double fast_seconds = 0;
  double portable_seconds = 0;
  for (auto _ : state) {
    // The clock restarts for each path. The library's own time per iteration covers both turns
    // together, so only the counters tell them apart.
    Clock::time_point start = Clock::now();
    pack_or_unpack(packing, layout, matrix, buffers, fast);
    fast_seconds += seconds_since(start);
    start = Clock::now();
    pack_or_unpack(packing, layout, matrix, buffers, KernelPath::Portable);
    portable_seconds += seconds_since(start);
  }
  const double moved = static_cast<double>(bytes) * static_cast<double>(state.iterations());
  state.counters["fast_GB/s"] = moved / fast_seconds / 1e9;
  state.counters["portable_GB/s"] = moved / portable_seconds / 1e9;
  // Both paths move the same bytes, so the ratio of times is enough: 0.2 s portable against 0.05 s
  // fast is 4.
  state.counters["speedup"] = portable_seconds / fast_seconds;
  state.SetLabel(std::string(name_of(fast)) + " against portable");
}

// Plain function pointers hide the element type, so that main can loop over template
// instantiations at run time.
struct TypeRow {
  const char* name;
  void (*measure)(benchmark::State&, bool, BlockLayout, std::size_t, MatrixOrder);
  void (*pair)(benchmark::State&, bool, BlockLayout, std::size_t);
};

// Each row adds twelve benchmarks per layout: two directions, two sizes, and for each the two
// orders and the paired run.
const TypeRow type_rows[] = {
    {"float", pack_benchmark<float>, paired_benchmark<float>},
    {"int8", pack_benchmark<std::int8_t>, paired_benchmark<std::int8_t>},
    {"f16", pack_benchmark<std::uint16_t>, paired_benchmark<std::uint16_t>},
    {"double", pack_benchmark<double>, paired_benchmark<double>},
};

const struct {
  const char* name;
  std::size_t bytes;
} size_rows[] = {{"4MiB", std::size_t{4} << 20}, {"64MiB", std::size_t{64} << 20}};

}  // namespace

// Registers every combination first, since the library can filter and run only what is registered
// by then.
int main(int argc, char** argv) {
  for (const bool packing : {true, false}) {
    const std::string direction = packing ? "pack/" : "unpack/";
    for (const auto& facts : blocked_data::layout_facts) {
      for (const TypeRow& type : type_rows) {
        for (const auto& size : size_rows) {
          const std::string name =
              direction + std::string(facts.name) + "/" + type.name + "/" + size.name;
          // The registered functions run after these loops have ended, so they capture copies; a
          // captured reference to a loop variable would dangle.
          const BlockLayout layout = facts.layout;
          const auto bytes = size.bytes;
          const auto measure = type.measure;
          benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
            measure(state, packing, layout, bytes, MatrixOrder::RowMajor);
          })->Unit(benchmark::kMicrosecond);
          benchmark::RegisterBenchmark((name + "/column-major").c_str(),
                                       [=](benchmark::State& state) {
                                         measure(state, packing, layout, bytes,
                                                 MatrixOrder::ColumnMajor);
                                       })
              ->Unit(benchmark::kMicrosecond)
              ;
          // Takes no order: the paths are compared on row-major matrices alone.
          const auto pair = type.pair;
          benchmark::RegisterBenchmark(("paired/" + name).c_str(), [=](benchmark::State& state) {
            pair(state, packing, layout, bytes);
          })->Unit(benchmark::kMicrosecond);
        }
      }
    }
  }
  // Takes the library's own flags out of argv; whatever is left is reported as unrecognised and
  // stops the program before anything is measured.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
