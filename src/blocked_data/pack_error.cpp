/*
 * Turns a PackError into one line of text by switching on its kind. Each case reads only the
 * fields that mean something for that kind, so whoever builds an error may leave the others at
 * their defaults.
 */
#include "blocked_data/pack_error.hpp"

namespace blocked_data {

namespace {

// Only a count of 1 takes the singular: 0 gives "0 elements".
std::string elements(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " element" : " elements");
}

}  // namespace

std::string describe(const PackError& error) {
  using Kind = PackError::Kind;
  switch (error.kind) {
    case Kind::InvalidLayout: return "invalid block layout " + std::to_string(error.given);
    case Kind::LeadingDimensionTooSmall:
      return "leading dimension " + std::to_string(error.given) +
             " is below the length of a line, " + std::to_string(error.needed);
    case Kind::SourceTooSmall:
      return "the source holds " + elements(error.given) + ", " + std::to_string(error.needed) +
             " needed";
    case Kind::DestinationTooSmall:
      return "the destination holds " + elements(error.given) + ", " +
             std::to_string(error.needed) + " needed";
    case Kind::Overlap: return "the source and the destination overlap";
    case Kind::PathUnavailable:
      return "this processor does not run the " + std::string(name_of(error.path)) + " path";
    case Kind::UnknownPathSetting:
      return "TOV_LAYOUT_PATH names no path: portable, avx2 or avx512";
  }
  // Reached only when `kind` holds a value outside the enumeration, since each enumerator returns
  // above.
  return "unknown pack error";
}

}  // namespace blocked_data
