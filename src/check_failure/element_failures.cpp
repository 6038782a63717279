// The failures of the element-by-element assertions, composed out of line
// from the texts the templates made.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "check_failure/labelled_lines.hpp"
#include "tov/detail/element_differences.hpp"
#include "tov/matrix_assertions.hpp"

namespace tov::detail {

// With 3 differing of 10 compared, the first line ends in "for 3 of 10 elements". If `mismatch` is
// set, say to "sizes", it ends in ": the sizes differ" instead, and the count moves to a line of
// its own.
std::string elements_message(const ElementsFailure& failure) {
  std::string message = "assertion `" + failure.relation + "` failed";
  std::vector<std::pair<std::string, std::string>> lines = failure.sides;
  const std::string counted = std::to_string(failure.differing) + " of ";
  if (failure.mismatch.empty()) {
    message += " for " + counted + std::to_string(failure.compared) + " elements";
  } else {
    message += ": the " + std::string(failure.mismatch) + " differ";
    // With no differing element, the mismatch is the whole failure and a count of 0 would only
    // distract.
    if (failure.differing > 0) {
      lines.emplace_back("differ",
                         counted + "the first " + std::to_string(failure.compared) + " elements");
    }
  }
  for (const ElementsFailure::Shown& shown : failure.shown) {
    lines.emplace_back(shown.where, shown.text);
  }
  // The test also keeps the unsigned subtraction from wrapping. With 12 differing and 10 shown,
  // the line says 2 are not shown; with equal counts there is no line.
  if (failure.differing > failure.shown.size()) {
    lines.emplace_back("more", std::to_string(failure.differing - failure.shown.size()) +
                                   " differences not shown");
  }
  if (!failure.around.empty()) lines.emplace_back("around", failure.around);
  return message + labelled_lines(lines);
}

void elements_failed(OnFailure on_failure, const ElementsFailure& failure, FailureSite site) {
  assertion_failed(on_failure, elements_message(failure), site);
}

// Gives, for example, "2 x 3, row-major, leading dimension 4".
std::string matrix_text(std::size_t rows, std::size_t columns, MatrixOrder order,
                        std::size_t leading_dimension) {
  return std::to_string(rows) + " x " + std::to_string(columns) + ", " +
         (order == MatrixOrder::RowMajor ? "row-major" : "column-major") +
         ", leading dimension " + std::to_string(leading_dimension);
}

// The row comes first whatever order the matrix is stored in.
std::string position_text(std::size_t row, std::size_t column) {
  return "(" + std::to_string(row) + ", " + std::to_string(column) + ")";
}

}  // namespace tov::detail
