#pragma once

#include <cstdint>
#include <iosfwd>

namespace shapes {

// A matrix shape, as the program's library keeps it.
struct Shape {
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;

  bool operator==(const Shape&) const = default;
};

// The element count; a check failure when it does not fit 16 bits.
std::uint16_t element_count(Shape shape);

// Shows a shape in a failed assertion as "8 x 16".
std::ostream& operator<<(std::ostream& stream, Shape shape);

}  // namespace shapes
