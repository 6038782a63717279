// The portable path: the kernels built for the baseline x86-64 (SSE2), which
// every processor the package runs on has.
#include "blocked_data/kernel_body.hpp"

namespace blocked_data::kernels {

void pack_portable(const PackJob& job) { run<true>(job); }
void unpack_portable(const PackJob& job) { run<false>(job); }

}  // namespace blocked_data::kernels
