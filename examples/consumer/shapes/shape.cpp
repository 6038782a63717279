/*
 * Multiplies a shape's sides under a 16-bit guard, so 256 x 256 fails rather than wrapping to 0.
 */
#include "shapes/shape.hpp"

#include <ostream>
#include <tov/guarded_arithmetic.hpp>

namespace shapes {

std::uint16_t element_count(Shape shape) { return tov::checked_mul(shape.rows, shape.columns); }

std::ostream& operator<<(std::ostream& stream, Shape shape) {
  return stream << shape.rows << " x " << shape.columns;
}

}  // namespace shapes
