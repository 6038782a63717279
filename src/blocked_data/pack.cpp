/*
 * Checks a request to pack a dense matrix into a blocked buffer, or to unpack one, and hands it to
 * the kernel for the chosen instruction set. Both entry points go through run_checked, which takes
 * the matrix buffer and the packed buffer in fixed places and a flag for which of them is the
 * source. The kernel runs after the last check, so a refused call leaves both buffers untouched.
 */
#include "blocked_data/pack.hpp"

#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "blocked_data/pack_job.hpp"
#include "blocked_data/path_setting.hpp"

namespace blocked_data {

namespace {

using Kind = PackError::Kind;

PackResult fail(Kind kind, std::size_t needed = 0, std::size_t given = 0) {
  return tov::Unexpected(PackError{.kind = kind, .needed = needed, .given = given});
}

// Treats the buffers as half-open byte ranges, so touching is allowed: 64 bytes at address 1000
// are apart from a buffer at 1064, but not from one at 1063. An empty range overlaps nothing,
// whatever its address.
bool apart(const void* first, std::size_t first_bytes, const void* second,
           std::size_t second_bytes) {
  // Compared as integers, because the language leaves the order of pointers into unrelated objects
  // unspecified.
  const auto start = reinterpret_cast<std::uintptr_t>(first);
  const auto other = reinterpret_cast<std::uintptr_t>(second);
  return first_bytes == 0 || second_bytes == 0 || start + first_bytes <= other ||
         other + second_bytes <= start;
}

// The last-level cache of the processor this runs on, in bytes, or 0. The
// kernel's own description comes first: under a hypervisor the C library
// may report the host's caches, many times what one processor reaches.
std::size_t last_level_cache() {
  std::ifstream described("/sys/devices/system/cpu/cpu0/cache/index3/size");
  std::size_t kibibytes = 0;
  char unit = 0;
  // The file holds text such as 32768K, which becomes 33554432 bytes. A missing file or another
  // unit falls through to the C library.
  if (described >> kibibytes >> unit && unit == 'K') return kibibytes << 10;
  const long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
  // sysconf may return -1, which the cast would turn into a huge size.
  return cache > 0 ? static_cast<std::size_t>(cache) : 0;
}

// Past three quarters of the last-level cache a destination would only push
// the source out of it: such writes bypass the caches, as the C library's
// memcpy does for copies that large.
std::size_t streaming_threshold() {
  // Worked out on the first call and kept, so later calls don't read the file again.
  static const std::size_t threshold = [] {
    const std::size_t cache = last_level_cache();
    // A 32 MiB cache gives 24 MiB, which is also the value used when the size is unknown.
    return cache > 0 ? cache / 4 * 3 : std::size_t{24} << 20;
  }();
  return threshold;
}

using Kernel = void (*)(const PackJob&);

Kernel kernel_for(KernelPath path, bool packing) {
  switch (path) {
    case KernelPath::Avx512: return packing ? kernels::pack_avx512 : kernels::unpack_avx512;
    case KernelPath::Avx2: return packing ? kernels::pack_avx2 : kernels::unpack_avx2;
    // Leaves the switch for the return below, which also serves values outside the enumeration.
    case KernelPath::Portable: break;
  }
  return packing ? kernels::pack_portable : kernels::unpack_portable;
}

// The checks both directions share, then the kernel. `matrix_side` and
// `packed_side` are the two buffers with the elements they hold.
PackResult run_checked(bool packing, BlockLayout layout, const DenseMatrix& matrix,
                       std::size_t element_size, const void* matrix_side,
                       std::size_t matrix_elements, const void* packed_side,
                       std::size_t packed_elements, std::optional<KernelPath> named) {
  const LayoutFacts* const facts = facts_of(layout);
  if (facts == nullptr) return fail(Kind::InvalidLayout, 0, static_cast<std::size_t>(layout));
  const auto path = path_for_call(named);
  if (!path) return tov::Unexpected(path.error());
  // Lines that start closer together than their own length would share elements.
  if (matrix.leading_dimension < matrix.line_length()) {
    return fail(Kind::LeadingDimensionTooSmall, matrix.line_length(), matrix.leading_dimension);
  }
  const std::size_t matrix_needed = matrix.extent();
  const std::size_t packed_needed = packed_size(layout, matrix.rows, matrix.columns);
  const bool short_matrix = matrix_elements < matrix_needed;
  const bool short_packed = packed_elements < packed_needed;
  // The source is checked first, so when both buffers are short the error names the source.
  if (packing ? short_matrix : short_packed) {
    return packing ? fail(Kind::SourceTooSmall, matrix_needed, matrix_elements)
                   : fail(Kind::SourceTooSmall, packed_needed, packed_elements);
  }
  if (packing ? short_packed : short_matrix) {
    return packing ? fail(Kind::DestinationTooSmall, packed_needed, packed_elements)
                   : fail(Kind::DestinationTooSmall, matrix_needed, matrix_elements);
  }
  // Compares the bytes the job needs, not the sizes given: spare room past them may overlap.
  if (!apart(matrix_side, matrix_needed * element_size, packed_side,
             packed_needed * element_size)) {
    return fail(Kind::Overlap);
  }
  if (packed_needed == 0) return {};
  const std::size_t written = (packing ? packed_needed : matrix_needed) * element_size;
  // The cast restores what the shared signature took away: the side written to reached the entry
  // point as a non-const pointer.
  const PackJob job{.facts = *facts,
                    .matrix = matrix,
                    .element_size = element_size,
                    .from = packing ? matrix_side : packed_side,
                    .to = const_cast<void*>(packing ? packed_side : matrix_side),
                    .streaming = written >= streaming_threshold()};
  kernel_for(*path, packing)(job);
  return {};
}

}  // namespace

PackResult pack_elements(BlockLayout layout, const DenseMatrix& matrix, std::size_t element_size,
                         const void* source, std::size_t source_elements, void* packed,
                         std::size_t packed_elements, std::optional<KernelPath> path) {
  return run_checked(true, layout, matrix, element_size, source, source_elements, packed,
                     packed_elements, path);
}

PackResult unpack_elements(BlockLayout layout, const void* packed, std::size_t packed_elements,
                           const DenseMatrix& matrix, std::size_t element_size, void* destination,
                           std::size_t destination_elements, std::optional<KernelPath> path) {
  // The destination goes in the matrix place, ahead of the packed source.
  return run_checked(false, layout, matrix, element_size, destination, destination_elements,
                     packed, packed_elements, path);
}

}  // namespace blocked_data
