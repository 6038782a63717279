#include "layout_tool/shape_sweep.hpp"

#include <algorithm>
#include <thread>
#include <utility>

#include "blocked_data/block_coordinates.hpp"
#include "blocked_data/layout_facts.hpp"
#include "blocked_data/one_to_one.hpp"

namespace layout_tool {
namespace {

using blocked_data::BlockLayout;

// Marks of the pairs one walk has seen: a slot holds the row count of the
// walk that last saw its pair, so no walk has to clear what another left.
using Seen = std::vector<std::uint16_t>;

// Decides every column count of `rows` with one walk of the buffer of the
// layout at layout_facts[fact]; returns how many indices it mapped.
template <std::size_t fact>
std::uint32_t sweep_row_count(std::uint16_t rows, std::size_t bound, Seen& seen,
                              std::vector<bool>& one_to_one) {
  const std::uint16_t columns = largest_column_count(rows, bound);
  one_to_one.assign(columns, false);
  const std::uint32_t end = std::uint32_t{rows} * columns;
  std::uint32_t next_shape_end = rows;  // rows x (c + 1) for the next column count c
  std::uint16_t column_count = 0;
  std::uint16_t widest = 0;
  std::uint32_t index = 0;
  for (; index < end; ++index) {
    const blocked_data::Mapped mapped =
        blocked_data::map_layout<fact>(rows, static_cast<std::uint16_t>(index));
    if (mapped.breached) return index + 1;
    const blocked_data::Coordinates pair = mapped.pair;
    if (pair.row >= rows || pair.column >= columns) break;
    std::uint16_t& mark = seen[std::size_t{pair.row} * columns + pair.column];
    if (mark == rows) break;
    mark = rows;
    widest = std::max(widest, pair.column);
    if (index + 1 == next_shape_end) {
      one_to_one[column_count] = widest <= column_count;
      ++column_count;
      next_shape_end += rows;
    }
  }
  return std::min(index + 1, end);
}

template <std::size_t fact>
ShapeSweep sweep(std::size_t bound, unsigned threads) {
  const std::size_t row_counts = std::min<std::size_t>(bound - 1, 65535);
  ShapeSweep result{std::vector<std::vector<bool>>(row_counts), 0};
  threads = std::max(1u, threads);
  std::vector<std::uint64_t> calls(threads, 0);
  std::vector<std::thread> workers;
  for (unsigned worker = 0; worker < threads; ++worker) {
    workers.emplace_back([&result, &calls, bound, threads, row_counts, worker] {
      Seen seen(bound, 0);
      // Interleaved, since short and long walks cluster by row count.
      for (std::size_t rows = worker + 1; rows <= row_counts; rows += threads) {
        calls[worker] += sweep_row_count<fact>(static_cast<std::uint16_t>(rows), bound, seen,
                                               result.one_to_one[rows - 1]);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  for (const std::uint64_t count : calls) result.mapping_calls += count;
  return result;
}

}  // namespace

std::uint16_t largest_column_count(std::uint16_t rows, std::size_t bound) {
  return static_cast<std::uint16_t>(std::min<std::size_t>({bound / rows, bound - 1, 65535}));
}

ShapeSweep sweep_shapes(BlockLayout layout, std::size_t bound, unsigned threads) {
  // One instantiation per layout, so that the inlined mapping reads its
  // layout's facts as constants and not at every index.
  ShapeSweep result;
  [&]<std::size_t... fact>(std::index_sequence<fact...>) {
    ((blocked_data::layout_facts[fact].layout == layout ? void(result = sweep<fact>(bound, threads))
                                                        : void()),
     ...);
  }(std::make_index_sequence<blocked_data::layout_facts.size()>());
  return result;
}

RuleProof prove_rule(BlockLayout layout, std::size_t bound, unsigned threads) {
  const ShapeSweep sweep = sweep_shapes(layout, bound, threads);
  RuleProof proof;
  proof.mapping_calls = sweep.mapping_calls;
  const auto& table = sweep.one_to_one;
  for (std::size_t row_index = 0; row_index < table.size(); ++row_index) {
    const auto rows = static_cast<std::uint16_t>(row_index + 1);
    for (std::size_t column_index = 0; column_index < table[row_index].size(); ++column_index) {
      const auto columns = static_cast<std::uint16_t>(column_index + 1);
      const bool stored = table[row_index][column_index];
      ++proof.examined;
      proof.naive_mapping_calls += std::uint64_t{rows} * columns;
      proof.one_to_one += stored ? 1 : 0;
      if (!proof.disagreement && stored != blocked_data::stores_one_to_one(layout, rows, columns)) {
        proof.disagreement = Shape{layout, rows, columns};
        proof.mapping_one_to_one = stored;
      }
    }
  }
  return proof;
}

}  // namespace layout_tool
