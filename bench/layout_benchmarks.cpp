// Cost of one mapping per layout, of the whole bijection check and of each
// of its cases, and of proving each layout's one-to-one rule on every shape.

#include <benchmark/benchmark.h>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/layout_facts.hpp"
#include "layout_tool/shape_sweep.hpp"
#include "process/processors.hpp"
#include "self_check/layout_bijection.hpp"
#include "self_check/layout_shapes.hpp"

namespace {

using blocked_data::BlockLayout;

// Every index of the layout's self-check shape in turn, guards included. The
// shape is read through DoNotOptimize so the mapping cannot be specialised
// for it, as a caller with a run-time shape would see it. The whole shape
// goes through it, not its one-byte layout alone: GCC then reused the
// register's stale upper bytes as the layout.
void block_coordinates_per_index(benchmark::State& state) {
  const auto index = static_cast<std::size_t>(state.range(0));
  blocked_data::Shape shape = self_check::layout_shapes[index];
  benchmark::DoNotOptimize(shape);
  const auto [layout, rows, columns] = shape;
  const auto elements = static_cast<std::uint16_t>(rows * columns);
  std::uint16_t linear = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(blocked_data::block_coordinates(layout, rows, columns, linear));
    linear = static_cast<std::uint16_t>(linear + 1 == elements ? 0 : linear + 1);
  }
  state.SetLabel(std::string(blocked_data::name_of(shape.layout)) + " " + std::to_string(rows) + "x" +
                 std::to_string(columns));
}

void whole_bijection_check(benchmark::State& state) {
  for (auto _ : state) {
    self_check::check_layouts_are_bijections(self_check::runtime_mapping);
  }
  state.SetItemsProcessed(state.iterations() * 28672);
}
BENCHMARK(whole_bijection_check)->Unit(benchmark::kMicrosecond);

// One case of the check alone, so that each layout's share shows.
template <std::size_t Index>
void bijection_check_case(benchmark::State& state) {
  constexpr blocked_data::Shape shape = self_check::layout_shapes[Index];
  for (auto _ : state) self_check::check_layout_case<shape>(self_check::runtime_mapping);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shape.elements()));
}

// Every shape a 16-bit index addresses, on every processor, as
// `tov-layout shapes LAYOUT` proves it; the counters set the mapping calls
// made against those a walk per shape would make.
void shape_rule_proof(benchmark::State& state) {
  const auto layout = static_cast<BlockLayout>(state.range(0));
  layout_tool::RuleProof proof;
  for (auto _ : state) {
    proof = layout_tool::prove_rule(layout, layout_tool::index_space,
                                    static_cast<unsigned>(tov::available_processors()));
  }
  state.counters["mapping_calls"] = static_cast<double>(proof.mapping_calls);
  state.counters["naive_calls"] = static_cast<double>(proof.naive_mapping_calls);
  state.SetLabel(proof.disagreement ? "the rule does not hold" : "the rule holds");
}

}  // namespace

int main(int argc, char** argv) {
  // One row per layout, named by it.
  for (std::size_t index = 0; index < self_check::layout_shapes.size(); ++index) {
    benchmark::RegisterBenchmark(
        (std::string("block_coordinates_per_index/") +
         std::string(blocked_data::name_of(self_check::layout_shapes[index].layout)))
            .c_str(),
        block_coordinates_per_index)
        ->Arg(static_cast<long>(index));
  }
  [&]<std::size_t... index>(std::index_sequence<index...>) {
    (benchmark::RegisterBenchmark(
         (std::string("bijection_check_case/") +
          std::string(blocked_data::name_of(self_check::layout_shapes[index].layout)))
             .c_str(),
         bijection_check_case<index>)
         ->Unit(benchmark::kMicrosecond),
     ...);
  }(std::make_index_sequence<self_check::layout_shapes.size()>());
  for (const auto& facts : blocked_data::layout_facts) {
    benchmark::RegisterBenchmark((std::string("shape_rule_proof/") + std::string(facts.name)).c_str(),
                                 shape_rule_proof)
        ->Arg(static_cast<long>(facts.layout))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
