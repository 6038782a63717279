#include "benchmarking/bench_support.hpp"

namespace tov::detail {
namespace {

// Set as the program starts, by the measuring core, when it is there.
const BenchSupport* installed = nullptr;

}  // namespace

const BenchSupport* bench_support() noexcept { return installed; }

void install_bench_support(const BenchSupport& support) noexcept { installed = &support; }

}  // namespace tov::detail
