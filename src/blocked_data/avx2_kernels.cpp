// The avx2 path: the kernels built for its instruction set (see
// CMakeLists.txt for the flags).
#include "blocked_data/kernel_body.hpp"

namespace blocked_data::kernels {

void pack_avx2(const PackJob& job) { run<true>(job); }
void unpack_avx2(const PackJob& job) { run<false>(job); }

}  // namespace blocked_data::kernels
