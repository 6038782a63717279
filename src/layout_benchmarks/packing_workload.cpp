#include "layout_benchmarks/packing_workload.hpp"

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "blocked_data/kernel_path.hpp"
#include "blocked_data/pack.hpp"
#include "tov/check_failure.hpp"

namespace layout_benchmarks {

namespace {

using blocked_data::BlockLayout;
using blocked_data::DenseMatrix;
using blocked_data::KernelPath;
using blocked_data::MatrixOrder;

// 64-byte aligned, as a runtime allocates its operands, so that whole lines
// can be written past the caches.
template <class T>
class AlignedBuffer {
 public:
  explicit AlignedBuffer(std::size_t count)
      : data_(static_cast<T*>(std::aligned_alloc(64, (count * sizeof(T) + 63) / 64 * 64))),
        size_(count) {}

  std::span<T> span() { return {data_.get(), size_}; }

 private:
  struct Free {
    void operator()(T* data) const { std::free(data); }
  };
  std::unique_ptr<T, Free> data_;
  std::size_t size_;
};

// A matrix and its packed buffer, every page written before timing, the
// buffer packed once so that unpacking reads a real one.
template <class T>
struct Workload {
  BlockLayout layout;
  DenseMatrix matrix;
  AlignedBuffer<T> dense;
  AlignedBuffer<T> packed;

  Workload(BlockLayout layout_, std::size_t bytes, MatrixOrder order)
      : layout(layout_),
        matrix(matrix_of<T>(bytes, order)),
        dense(matrix.extent()),
        packed(blocked_data::packed_size(layout, matrix.rows, matrix.columns)) {
    // Any values will do, packing copies bits: these fill at the speed of
    // memory, which a division per element does not.
    const std::span<T> values = dense.span();
    for (std::size_t index = 0; index < values.size(); ++index) {
      values[index] = static_cast<T>(index % 256);
    }
    move(Direction::Pack, std::nullopt);
  }

  std::size_t bytes() const { return matrix.extent() * sizeof(T); }

  void move(Direction direction, std::optional<KernelPath> path) {
    const blocked_data::PackResult done =
        direction == Direction::Pack
            ? blocked_data::pack<T>(layout, matrix, dense.span(), packed.span(), path)
            : blocked_data::unpack<T>(layout, packed.span(), matrix, dense.span(), path);
    if (!done) tov::raise_failure(blocked_data::describe(done.error()));
    tov::keep(*this);
  }
};

template <class T>
void measure_element(tov::Bench& bench, Direction direction, BlockLayout layout,
                     const PackingRow& row) {
  Workload<T> work(layout, row.bytes, row.order);
  bench.bytes(work.bytes()).run([&] { work.move(direction, std::nullopt); });
}

}  // namespace

void measure_packing(tov::Bench& bench, Direction direction, BlockLayout layout,
                     const PackingRow& row) {
  switch (row.element) {
    case Element::Int8: return measure_element<std::int8_t>(bench, direction, layout, row);
    case Element::F16: return measure_element<std::uint16_t>(bench, direction, layout, row);
    case Element::Float: return measure_element<float>(bench, direction, layout, row);
    case Element::Double: return measure_element<double>(bench, direction, layout, row);
  }
}

void compare_paths(tov::Bench& bench, Direction direction, BlockLayout layout) {
  Workload<float> work(layout, 4 * mebibyte, MatrixOrder::RowMajor);
  const KernelPath fast = blocked_data::fastest_path();
  bench.compare(
      blocked_data::name_of(KernelPath::Portable),
      [&] { work.move(direction, KernelPath::Portable); }, blocked_data::name_of(fast),
      [&] { work.move(direction, fast); });
}

}  // namespace layout_benchmarks
