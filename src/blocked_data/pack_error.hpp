#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "blocked_data/kernel_path.hpp"

namespace blocked_data {

// Why a pack or unpack wrote nothing. The sizes count elements; `needed`
// and `given` say what the call needed and what it gave.
struct PackError {
  enum class Kind : std::uint8_t {
    InvalidLayout,             // `given` is the layout's value
    LeadingDimensionTooSmall,  // needed: the row's or column's length
    SourceTooSmall,
    DestinationTooSmall,
    Overlap,                   // the source and destination share memory
    PathUnavailable,           // `path` is not run by this processor
    UnknownPathSetting,        // TOV_LAYOUT_PATH names no path
  };
  Kind kind = Kind::InvalidLayout;
  std::size_t needed = 0;
  std::size_t given = 0;
  KernelPath path = KernelPath::Portable;

  friend bool operator==(const PackError&, const PackError&) = default;
};

// One line for a person: what was wrong, what was needed and what given.
std::string describe(const PackError& error);

}  // namespace blocked_data
