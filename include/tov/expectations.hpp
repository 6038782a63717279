#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <utility>

#include "tov/assertions.hpp"
#include "tov/detail/assertion_handler.hpp"
#include "tov/exception_assertions.hpp"
#include "tov/expression_assertion.hpp"
#include "tov/failure_assertions.hpp"
#include "tov/near_assertion.hpp"

// Keep-going forms of every assertion: tov::expect_equal beside
// tov::check_equal, and so on, each written beside its check_ form over the
// same code. One that does not hold writes the report
// its check_ form would, and the check goes on; the check fails when it
// ends, its failure section holding every report in order. One that holds
// costs no more than the check_ form: the report is made in a cold function.
//
//   for (const auto& [index, want] : expected) {
//     tov::expect_equal(buffer[index], want);  // every wrong element reported
//   }
namespace tov {

// Runs `call` (an assertion of a program's own) so that a check failure it
// raises is reported and recorded instead of ending the check.
template <std::invocable Call>
[[gnu::always_inline]] inline void keep_going(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const CheckFailure& failure) {
    detail::went_on_after(failure);
  }
}

}  // namespace tov
