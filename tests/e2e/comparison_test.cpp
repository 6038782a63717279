// Element-by-element and floating-point comparisons as a built program
// reports them, on a thread per check and in a child process per check:
// the whole report, byte for byte.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/either_isolation.hpp"
#include "e2e/programs.hpp"
#include "support/source_text.hpp"

namespace tov::testing {
namespace {

// Runs the comparison fixture and holds its failure report to an exact text, the same for both
// isolation modes. The expected report is put together from fixed lines and one section per
// failing check, with each panic location worked out from the fixture's source path and the text
// of the failing call.
const std::string fixture_source = "tests/fixture/comparison_fixture.cpp";

// The body must bring its own final newline, and the blank line between sections is left to the
// caller, because the stack trace note follows only the first failure.
std::string failure(const std::string& check, const std::string& call, const std::string& body) {
  return "---- " + check + " stdout ----\n\nthread '" + check + "' (<tid>) panicked at " +
         call_location(fixture_source, call) + ":\n" + body;
}

TEST(Comparisons, FailuresNameTheDifferingElementsInEitherIsolation) {
  // The left matrix holds row * 64 + column, so (2, 7) is 135 and (63, 0) is 4032. Distances count
  // float steps: near 4032 a step is 2^-12, and six of them give 4031.9985. Across zero the
  // distances of both sides add up, hence the huge count for 2024 against -1. The range failure
  // shows three neighbours on each side of element 1000.
  const std::string expected =
      "\nrunning 4 tests\n"
      "test comparison::every_form_holds ... ok\n"
      "test comparison::float_too_many_ulps_away ... FAILED\n"
      "test comparison::matrix_has_three_differences ... FAILED\n"
      "test comparison::range_differs_at_1000 ... FAILED\n"
      "\nfailures:\n\n" +
      failure("comparison::float_too_many_ulps_away", "check_ulp(sum * (1.0f + 1e-6f), 0.3f)",
              "assertion `left == right within 4 ULPs` failed\n"
              "  left: 0.3000003\n"
              " right: 0.3\n"
              " apart: 10 ULPs\n") +
      stack_trace_note + "\n" +
      failure("comparison::matrix_has_three_differences",
              "check_matrix_equal(tov::row_major(product.data(), 64, 64)",
              "assertion `left == right within 4 ULPs` failed for 3 of 4096 elements\n"
              "     left: 64 x 64, row-major, leading dimension 64\n"
              "    right: 64 x 64, row-major, leading dimension 64\n"
              "   (2, 7): left 135, right 0 (1124532224 ULPs apart)\n"
              " (31, 40): left 2024, right -1 (2222784512 ULPs apart)\n"
              "  (63, 0): left 4032, right 4031.9985 (6 ULPs apart)\n") +
      "\n" +
      failure("comparison::range_differs_at_1000", "check_elements_equal(found, expected)",
              "assertion `left == right` failed for 1 of 2304 elements\n"
              "  sizes: left 2304, right 2304\n"
              " [1000]: left 1000, right 1000.5\n"
              " around: [997] 997, [998] 998, [999] 999, [1001] 1001, [1002] 1002, "
              "[1003] 1003\n") +
      "\n\nfailures:\n"
      "    comparison::float_too_many_ulps_away\n"
      "    comparison::matrix_has_three_differences\n"
      "    comparison::range_differs_at_1000\n" +
      summary("FAILED", "1 passed; 3 failed; 0 ignored; 0 measured; 0 filtered out");
  expect_failing_report_in_either_isolation(comparison_fixture, expected);
}

}  // namespace
}  // namespace tov::testing
