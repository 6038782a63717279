// A product checked against a reference as a matrix: the kernel under test
// is wrong at two elements on purpose, and the failure names them by (row,
// column) in the product's own order, column by column.

#include <cstddef>
#include <vector>

#include <tov/runner.hpp>

namespace consumer {

TOV_CHECK(consumer, product_matches_reference) {
  constexpr std::size_t size = 8;
  std::vector<float> reference(size * size);  // row-major
  std::vector<float> product(size * size);    // column-major, as the kernel writes it
  for (std::size_t row = 0; row < size; ++row) {
    for (std::size_t column = 0; column < size; ++column) {
      const auto value = static_cast<float>(2 * (row + column));
      reference[row * size + column] = value;
      product[column * size + row] = value;
    }
  }
  product[5 * size + 3] += 0.5f;
  product[1 * size + 6] += 0.5f;
  tov::check_matrix_equal(tov::column_major(product.data(), size, size),
                          tov::row_major(reference.data(), size, size), tov::Ulps{});
}

}  // namespace consumer
