#pragma once

#include <cstdint>
#include <string_view>

namespace blocked_data {

// The code that packs and unpacks: the baseline x86-64 one, or one built
// for a wider instruction set. Every path fills the same buffers.
enum class KernelPath : std::uint8_t { Portable, Avx2, Avx512 };

inline constexpr KernelPath kernel_paths[] = {KernelPath::Portable, KernelPath::Avx2,
                                              KernelPath::Avx512};

constexpr std::string_view name_of(KernelPath path) {
  switch (path) {
    case KernelPath::Portable: return "portable";
    case KernelPath::Avx2: return "avx2";
    case KernelPath::Avx512: return "avx512";
  }
  return "?";
}

// Whether this processor runs `path`.
bool path_available(KernelPath path);

// The widest path this processor runs.
KernelPath fastest_path();

}  // namespace blocked_data
