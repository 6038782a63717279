#include "blocked_data/kernel_path.hpp"

namespace blocked_data {

// AVX-512 as Skylake servers and later have it: the foundation with byte
// and word, double and quadword, and 128- and 256-bit forms.
bool path_available(KernelPath path) {
  switch (path) {
    case KernelPath::Portable: return true;
    case KernelPath::Avx2: return __builtin_cpu_supports("avx2");
    case KernelPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  }
  return false;
}

KernelPath fastest_path() {
  if (path_available(KernelPath::Avx512)) return KernelPath::Avx512;
  if (path_available(KernelPath::Avx2)) return KernelPath::Avx2;
  return KernelPath::Portable;
}

}  // namespace blocked_data
