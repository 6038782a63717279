// The assertions: each raises its message at its call, showing the values,
// and only when what it asserts does not hold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "check_failure/failure_watch.hpp"
#include "support/expectation_record.hpp"
#include "support/failure_capture.hpp"
#include "support/source_text.hpp"
#include "tov/assertions.hpp"
#include "tov/exception_assertions.hpp"
#include "tov/expectations.hpp"
#include "tov/expression_assertion.hpp"
#include "tov/failure_assertions.hpp"
#include "tov/failure_context.hpp"
#include "tov/guarded_arithmetic.hpp"
#include "tov/near_assertion.hpp"

namespace {

using tov::testing::failure_raised_by;
using tov::testing::recorded_by;
using tov::testing::Recorded;

// Serves both as the path to read and as the file name expected in locations. Calls are looked up
// in this very file by their text, first match first, so a call's text must not stand anywhere
// above the call itself, not even in a comment.
const std::string this_file = "tests/unit/assertions_test.cpp";

// Without a stream operator it can be shown only as its bytes: the value 1 appears as 01 00, the
// low byte first.
struct Unprintable {
  std::int16_t value;
  bool operator==(const Unprintable&) const = default;
};

// Shown by an operator<< that throws for a negative value.
struct Fragile {
  int value;
  bool operator==(const Fragile&) const = default;
  friend std::ostream& operator<<(std::ostream& stream, const Fragile& fragile) {
    // The exception's text turns up in the report in place of the value, which shows that a
    // failing operator<< does not replace the assertion's own failure.
    if (fragile.value < 0) throw std::runtime_error("operator<< threw");
    return stream << "Fragile(" << fragile.value << ")";
  }
};

struct Case {
  std::function<void()> assertion;
  // It may be cut short, as long as its first match in the file is this call; for functions it
  // must reach the opening parenthesis, which call_location looks for.
  std::string call;     // the text of the call, to find its location
  std::string message;  // empty when the assertion holds
};

// Where a failure report names the call: a macro's at its name.
std::string where(const std::string& call) {
  // Function calls go through call_location, whose column depends on the compiler. A macro's
  // failure is expected at the first character of its name under either compiler, so the plain
  // position will do.
  if (!call.starts_with("TOV_CHECK_THAT") && !call.starts_with("TOV_EXPECT_THAT")) {
    return tov::testing::call_location(this_file, call);
  }
  const auto position = tov::testing::position_in_source(this_file, call);
  return this_file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

// Runs each assertion with its report captured and compares the message, the location and the
// report with the case. A case with an empty message must raise nothing.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& each : cases) {
    // All cases fail at the same lines below, so the trace is what tells which one it was.
    SCOPED_TRACE(each.call);
    const auto failure = failure_raised_by(each.assertion);
    if (each.message.empty()) {
      // The text after << is evaluated only when the expectation fails, that is when there is a
      // failure to read from.
      EXPECT_FALSE(failure) << failure->message;
      continue;
    }
    // This leaves the function at once, so the lines below never read an empty optional; the cases
    // after this one are then not run.
    ASSERT_TRUE(failure);
    // The whole message is compared, with its spacing and line breaks, so a change of wording or
    // layout in an assertion has to be made here too.
    EXPECT_EQ(failure->message, each.message);
    EXPECT_EQ(failure->location, where(each.call));
    // The report names the location and holds the message.
    EXPECT_NE(failure->report.find("panicked at " + failure->location + ":\n" + each.message + "\n"),
              std::string::npos)
        << failure->report;
  }
}

TEST(Assertions, TwoValuesComparedAndShownWhenTheComparisonFails) {
  // The array is longer than its text: as arrays its 8 characters and the 4 of the literal "abc"
  // would differ, while as C strings they are equal.
  const char buffer[8] = "abc";
  const char* null_text = nullptr;
  // The sum of 0.1 and 0.2 needs 17 digits to be told from 0.3, so it is shown with them. The
  // built-in == would convert -1 to 4294967295 and find it equal to the largest unsigned value;
  // here that comparison must fail. The 16-bit 65535 and the int 65535 are the same number and
  // must pass.
  expect_cases({
      {[] { tov::check_equal(1, 2); }, "tov::check_equal(1, 2)",
       "assertion `left == right` failed\n  left: 1\n right: 2"},
      {[] { tov::check_equal(std::string("ab\n"), "ab"); }, "tov::check_equal(std::string(",
       "assertion `left == right` failed\n  left: \"ab\\n\"\n right: \"ab\""},
      {[] { tov::check_equal(0.1 + 0.2, 0.3); }, "tov::check_equal(0.1 + 0.2, 0.3)",
       "assertion `left == right` failed\n  left: 0.30000000000000004\n right: 0.3"},
      {[] { tov::check_equal('a', 'b'); }, "tov::check_equal('a', 'b')",
       "assertion `left == right` failed\n  left: 'a'\n right: 'b'"},
      {[] { tov::check_equal(Unprintable{1}, Unprintable{2}); }, "tov::check_equal(Unprintable",
       "assertion `left == right` failed\n  left: {2-byte object <01 00>}\n right: {2-byte object "
       "<02 00>}"},
      // A value that cannot be shown leaves the assertion's report as it is.
      {[] { tov::check_equal(Fragile{-1}, Fragile{2}); }, "tov::check_equal(Fragile{-1}",
       "assertion `left == right` failed\n  left: <unprintable: operator<< threw>\n right: "
       "Fragile(2)"},
      {[] { tov::check_equal(std::vector<int>{1, 2}, std::vector<int>{1, 3}); },
       "tov::check_equal(std::vector<int>{1, 2}",
       "assertion `left == right` failed\n  left: [1, 2]\n right: [1, 3]"},
      {[] { tov::check_not_equal(3, 3); }, "tov::check_not_equal(3, 3)",
       "assertion `left != right` failed\n  left: 3\n right: 3"},
      {[] { tov::check_less(2, 1); }, "tov::check_less(2, 1)",
       "assertion `left < right` failed\n  left: 2\n right: 1"},
      {[] { tov::check_less_equal(2, 1); }, "tov::check_less_equal(2, 1)",
       "assertion `left <= right` failed\n  left: 2\n right: 1"},
      {[] { tov::check_greater(1, 1); }, "tov::check_greater(1, 1)",
       "assertion `left > right` failed\n  left: 1\n right: 1"},
      {[] { tov::check_greater_equal(1, 2); }, "tov::check_greater_equal(1, 2)",
       "assertion `left >= right` failed\n  left: 1\n right: 2"},
      // NaN is in no order, so each ordering fails.
      {[] { tov::check_less_equal(std::nan(""), 1.0); }, "tov::check_less_equal(std::nan",
       "assertion `left <= right` failed\n  left: nan\n right: 1"},
      // Integers compare by value, whatever their signedness.
      {[] { tov::check_less(-1, 1u); }, "tov::check_less(-1, 1u)", ""},
      {[] { tov::check_equal(-1, std::numeric_limits<unsigned>::max()); },
       "tov::check_equal(-1, std", "assertion `left == right` failed\n  left: -1\n right: 4294967295"},
      {[] { tov::check_equal(std::uint16_t{65535}, 65535); }, "tov::check_equal(std::uint16_t", ""},
      // Two C strings by their text; a null one equals only another.
      {[&] { tov::check_equal(buffer, "abc"); }, "tov::check_equal(buffer, \"abc\")", ""},
      {[&] { tov::check_less(buffer, "abd"); }, "tov::check_less(buffer, \"abd\")", ""},
      {[&] { tov::check_equal(null_text, "abc"); }, "tov::check_equal(null_text",
       "assertion `left == right` failed\n  left: nullptr\n right: \"abc\""},
  });
}

// Only a comparison at the top of the expression has two sides to show. Operators that bind
// tighter, such as * and <<, are worked out first and appear as their result.
TEST(Assertions, AnExpressionShowsItsTextAndTheSidesOfAComparison) {
  const int rows = 4;
  const int columns = 9;
  // A lone bool has no sides, so its failure consists of the expression's text alone.
  const bool done = false;
  const std::string name = "m::a";
  // With 4 rows both the product and the shift give 8 on the left, against 9 columns. The
  // expression with && has parentheses of its own, which make it one bool, so neither of its parts
  // is shown. The last two cases hold, one of them comparing a negative int with an unsigned
  // value.
  expect_cases({
      {[&] { TOV_CHECK_THAT(rows * 2 == columns); }, "TOV_CHECK_THAT(rows * 2 == columns)",
       "assertion failed: rows * 2 == columns\n  left: 8\n right: 9"},
      {[&] { TOV_CHECK_THAT(rows << 1 >= columns); }, "TOV_CHECK_THAT(rows << 1",
       "assertion failed: rows << 1 >= columns\n  left: 8\n right: 9"},
      {[&] { TOV_CHECK_THAT(name != "m::a"); }, "TOV_CHECK_THAT(name",
       "assertion failed: name != \"m::a\"\n  left: \"m::a\"\n right: \"m::a\""},
      {[&] { TOV_CHECK_THAT(done); }, "TOV_CHECK_THAT(done)", "assertion failed: done"},
      {[&] { TOV_CHECK_THAT((rows > 1 && done)); }, "TOV_CHECK_THAT((rows",
       "assertion failed: (rows > 1 && done)"},
      {[&] { TOV_CHECK_THAT(rows < columns); }, "TOV_CHECK_THAT(rows < columns)", ""},
      {[&] { TOV_CHECK_THAT(-1 < 1u); }, "TOV_CHECK_THAT(-1 < 1u)", ""},
  });
}

TEST(Assertions, ApproximateComparisonByAbsoluteOrRelativeTolerance) {
  // Infinity minus infinity is NaN, which is within no tolerance, so two equal infinities pass
  // only if equality counts by itself.
  const double infinity = std::numeric_limits<double>::infinity();
  // The tolerance is the larger of the absolute one and the relative one times the larger
  // magnitude. For 2 and 1 with relative 0.5 that is 1, just the difference, and the case passes.
  // For 1 and 1.5 the relative part is 0.1 * 1.5 = 0.15, so the absolute 0.25 applies and a
  // difference of 0.5 fails. For 0.31 with relative 0.001 it is 0.00031. NaN fails even against
  // itself.
  expect_cases({
      {[] { tov::check_near(0.1 + 0.2, 0.3, {.absolute = 1e-15}); }, "tov::check_near(0.1 + 0.2, 0.3", ""},
      {[] { tov::check_near(1e9, 1e9 + 1, {.relative = 1e-8}); }, "tov::check_near(1e9, 1e9 + 1", ""},
      {[&] { tov::check_near(infinity, infinity, {}); }, "tov::check_near(infinity, infinity", ""},
      // A difference of exactly the tolerance passes (both exact in binary).
      {[] { tov::check_near(1.5, 1.0, {.absolute = 0.5}); }, "tov::check_near(1.5, 1.0", ""},
      {[] { tov::check_near(2.0, 1.0, {.relative = 0.5}); }, "tov::check_near(2.0, 1.0", ""},
      {[] { tov::check_near(0.1 + 0.2, 0.31, {.relative = 1e-3}); }, "tov::check_near(0.1 + 0.2, 0.31",
       "assertion `|left - right| <= tolerance` failed\n      left: 0.30000000000000004\n     "
       "right: 0.31\ndifference: 0.009999999999999953\n tolerance: 0.00031 (absolute 0, "
       "relative 0.001)"},
      {[] { tov::check_near(1.0, 1.5, {.absolute = 0.25, .relative = 0.1}); },
       "tov::check_near(1.0, 1.5",
       "assertion `|left - right| <= tolerance` failed\n      left: 1\n     right: 1.5\ndifference: "
       "0.5\n tolerance: 0.25 (absolute 0.25, relative 0.1)"},
      {[] { tov::check_near(std::nan(""), std::nan(""), {.absolute = 1}); },
       "tov::check_near(std::nan", "assertion `|left - right| <= tolerance` failed\n      left: "
       "nan\n     right: nan\ndifference: nan\n tolerance: 1 (absolute 1, relative 0)"},
  });
}

TEST(Assertions, ThrowsTheExceptionAskedForWithItsText) {
  // Named once and shared, so that the calls below differ only in the type and text they ask for.
  const auto throws_runtime_error = [] { throw std::runtime_error("disk on fire"); };
  // Asking for a base class accepts a derived exception. A thrown int has no text, so its report
  // ends with the type. In the last case the location expected is that of the inner comparison,
  // not of the assertion around it: its failure passes through although any std::exception was
  // asked for.
  expect_cases({
      {[&] { tov::check_throws<std::runtime_error>(throws_runtime_error); },
       "tov::check_throws<std::runtime_error>(throws_runtime_error)", ""},
      {[&] { tov::check_throws<std::exception>(throws_runtime_error, "on fire"); },
       "tov::check_throws<std::exception>(throws_runtime_error, \"on fire\")", ""},
      {[] { tov::check_throws<std::out_of_range>([] {}); }, "tov::check_throws<std::out_of_range>([] {})",
       "assertion failed: expected an exception of type std::out_of_range, none was thrown"},
      {[&] { tov::check_throws<std::out_of_range>(throws_runtime_error); },
       "tov::check_throws<std::out_of_range>(throws_runtime_error)",
       "assertion failed: expected an exception of type std::out_of_range\n  thrown: "
       "std::runtime_error\n message: \"disk on fire\""},
      {[] { tov::check_throws<std::out_of_range>([] { throw 7; }); },
       "tov::check_throws<std::out_of_range>([] { throw 7; })",
       "assertion failed: expected an exception of type std::out_of_range\n  thrown: int"},
      {[&] { tov::check_throws<std::runtime_error>(throws_runtime_error, "flood"); },
       "tov::check_throws<std::runtime_error>(throws_runtime_error, \"flood\")",
       "assertion failed: expected an exception whose message contains \"flood\"\n  thrown: "
       "std::runtime_error\n message: \"disk on fire\""},
      // A failure raised inside stays the check's failure.
      {[] { tov::check_throws<std::exception>([] { tov::check_equal(1, 4); }); },
       "tov::check_equal(1, 4)", "assertion `left == right` failed\n  left: 1\n right: 4"},
  });
}

TEST(Assertions, RaisesACheckFailureWithItsText) {
  // In the second case a failure is raised, but it says 2 where the text asks for 3. The message
  // found is then quoted as a string value, so its line breaks appear as \n. Both failures are
  // located at the outer call.
  expect_cases({
      {[] { tov::check_raises_failure([] {}); }, "tov::check_raises_failure([] {})",
       "assertion failed: expected a check failure, none was raised"},
      {[] { tov::check_raises_failure([] { tov::check_equal(1, 2); }, "right: 3"); },
       "tov::check_raises_failure([] { tov::check_equal(1, 2); }, \"right: 3\")",
       "assertion failed: expected a check failure whose message contains \"right: 3\"\n message: "
       "\"assertion `left == right` failed\\n  left: 1\\n right: 2\""},
  });
  // The failure expected is returned and neither reported nor left for the
  // check to answer for.
  std::string message;
  // The action returns nothing, so the message is carried out through the captured variable.
  const auto failure = failure_raised_by([&] {
    message = tov::check_raises_failure(
        [] { (void)tov::checked_add(std::uint8_t{200}, std::uint8_t{100}); }, "add with overflow");
  });
  // The inner failure was expected and caught, so nothing may reach failure_raised_by.
  EXPECT_FALSE(failure);
  // The text asked for was only a part; what comes back is the complete message.
  EXPECT_EQ(message, "attempt to add with overflow");
}

}  // namespace

namespace {

// Every keep-going form records the message its check_ form raises, at its
// own call, writes the report, and returns; one that holds records nothing.
TEST(Expectations, EachFormRecordsWhatItsCheckWouldRaiseAndGoesOn) {
  // Unlike Case above, it marks an expectation that holds by an empty call, not by an empty
  // message.
  struct ExpectationCase {
    std::function<void()> expectation;
    std::string call;
    std::string message;
  };
  // A case without a call holds.
  const std::vector<ExpectationCase> cases{
      {[] { tov::expect_equal(1, 2); }, "tov::expect_equal(1, 2)",
       "assertion `left == right` failed\n  left: 1\n right: 2"},
      {[] { tov::expect_not_equal(1, 1); }, "tov::expect_not_equal(1, 1)",
       "assertion `left != right` failed\n  left: 1\n right: 1"},
      {[] { tov::expect_less(2, 1); }, "tov::expect_less(2, 1)",
       "assertion `left < right` failed\n  left: 2\n right: 1"},
      {[] { tov::expect_less_equal(2, 1); }, "tov::expect_less_equal(2, 1)",
       "assertion `left <= right` failed\n  left: 2\n right: 1"},
      {[] { tov::expect_greater(1, 2); }, "tov::expect_greater(1, 2)",
       "assertion `left > right` failed\n  left: 1\n right: 2"},
      {[] { tov::expect_greater_equal(1, 2); }, "tov::expect_greater_equal(1, 2)",
       "assertion `left >= right` failed\n  left: 1\n right: 2"},
      {[] { tov::expect_equal(-1, 1u); }, "tov::expect_equal(-1, 1u)",
       "assertion `left == right` failed\n  left: -1\n right: 1"},
      {[] { tov::expect_that(false, "ready"); }, "tov::expect_that(false",
       "assertion failed: ready"},
      {[] { tov::expect_near(1.0, 2.0, {.absolute = 0.5}); }, "tov::expect_near(1.0, 2.0",
       "assertion `|left - right| <= tolerance` failed\n      left: 1\n     right: 2\n"
       "difference: 1\n tolerance: 0.5 (absolute 0.5, relative 0)"},
      {[] { tov::expect_throws<std::out_of_range>([] {}); },
       "tov::expect_throws<std::out_of_range>([] {})",
       "assertion failed: expected an exception of type std::out_of_range, none was thrown"},
      {[] { tov::expect_raises_failure([] {}); }, "tov::expect_raises_failure([] {})",
       "assertion failed: expected a check failure, none was raised"},
      {[] { tov::expect_throws<std::out_of_range>([] { throw 5; }); },
       "tov::expect_throws<std::out_of_range>([] { throw 5; })",
       "assertion failed: expected an exception of type std::out_of_range\n  thrown: int"},
      {[] { tov::expect_throws<std::out_of_range>([] { throw std::out_of_range("x"); }, "y"); },
       "tov::expect_throws<std::out_of_range>([] { throw std::out_of_range(\"x\"); }, \"y\")",
       "assertion failed: expected an exception whose message contains \"y\"\n"
       "  thrown: std::out_of_range\n message: \"x\""},
      {[] { tov::expect_raises_failure([] { tov::raise_failure("x"); }, "y"); },
       "tov::expect_raises_failure([] { tov::raise_failure(\"x\"); }, \"y\")",
       "assertion failed: expected a check failure whose message contains \"y\"\n"
       " message: \"x\""},
      // A failure the call raises is the check's, and the check goes on.
      {[] { tov::expect_throws<std::out_of_range>([] { tov::check_equal(3, 4); }); },
       "tov::check_equal(3, 4)", "assertion `left == right` failed\n  left: 3\n right: 4"},
      {[] {
         // The macro reports the expression as it is written, so a named variable gives the text
         // "ready" where a literal would give "false".
         const bool ready = false;
         TOV_EXPECT_THAT(ready);
       },
       "TOV_EXPECT_THAT(ready)", "assertion failed: ready"},
      {[] { tov::expect_equal(2, 2); }, "", ""},
      {[] {
         const bool done = true;
         TOV_EXPECT_THAT(done);
       },
       "", ""},
      {[] { tov::expect_near(1.0, 1.5, {.absolute = 0.5}); }, "", ""},
      {[] { tov::expect_throws<std::out_of_range>([] { throw std::out_of_range("x"); }); }, "",
       ""},
  };
  for (const ExpectationCase& each : cases) {
    SCOPED_TRACE(each.call);
    // Every case gets a capture buffer and a failure watch of its own, so nothing recorded by one
    // case can show up in the next.
    const Recorded recorded = recorded_by(each.expectation);
    // The flag is set after the expectation returns. One that threw would leave recorded_by with
    // the exception and end the test before this line.
    EXPECT_TRUE(recorded.went_on);
    if (each.call.empty()) {
      EXPECT_FALSE(recorded.failure) << recorded.failure->message;
      // An expectation that holds must also be silent: no failure recorded and not a byte written.
      EXPECT_EQ(recorded.report, "");
      continue;
    }
    // Needed before the reads below, which would otherwise look into an empty optional.
    ASSERT_TRUE(recorded.failure);
    EXPECT_EQ(recorded.failure->message, each.message);
    const tov::SourceLocation& at = recorded.failure->location;
    // The parts are joined into the same "file:line:column" form that `where` returns, so one
    // comparison covers all three.
    EXPECT_EQ(std::string(at.file()) + ":" + std::to_string(at.line()) + ":" +
                  std::to_string(at.column()),
              where(each.call));
    // The report is only searched for the message; the rest of its text is left open here.
    EXPECT_NE(recorded.report.find(recorded.failure->message), std::string::npos)
        << recorded.report;
  }
}

// Each check_ form raises exactly what its expect_ form records: the two
// are fronts of one assertion.
TEST(Expectations, EachFormAndItsCheckFormFailAlike) {
  // Both halves must be given the same arguments, since the test compares their messages with each
  // other and not with a fixed text.
  struct Pair {
    std::function<void()> check;
    std::function<void()> expect;
  };
  // With 6 the macro pair compares 7 with 12. The pair in extra parentheses has a single bool to
  // judge and so no sides to show.
  const int six = 6;
  // Every pair has to fail, as the loop below insists on a failure from both halves. The pair with
  // relative 0.1 does so because 0.1 * 2 = 0.2 is less than the difference of 1.
  const std::vector<Pair> pairs{
      {[] { tov::check_equal(1, 2); }, [] { tov::expect_equal(1, 2); }},
      {[] { tov::check_not_equal("a", "a"); }, [] { tov::expect_not_equal("a", "a"); }},
      {[] { tov::check_less(2, 1u); }, [] { tov::expect_less(2, 1u); }},
      {[] { tov::check_less_equal(2.5, 1.0); }, [] { tov::expect_less_equal(2.5, 1.0); }},
      {[] { tov::check_greater(std::string("a"), std::string("b")); },
       [] { tov::expect_greater(std::string("a"), std::string("b")); }},
      {[] { tov::check_greater_equal(Fragile{1}.value, 2); },
       [] { tov::expect_greater_equal(Fragile{1}.value, 2); }},
      {[] { tov::check_that(false, "ready"); }, [] { tov::expect_that(false, "ready"); }},
      {[&] { TOV_CHECK_THAT(six + 1 == 2 * six); }, [&] { TOV_EXPECT_THAT(six + 1 == 2 * six); }},
      {[&] { TOV_CHECK_THAT((six == 0)); },
       [&] { TOV_EXPECT_THAT((six == 0)); }},
      {[] { tov::check_near(1.0, 2.0, {.relative = 0.1}); },
       [] { tov::expect_near(1.0, 2.0, {.relative = 0.1}); }},
      {[] { tov::check_throws<std::out_of_range>([] {}); },
       [] { tov::expect_throws<std::out_of_range>([] {}); }},
      {[] { tov::check_throws<std::out_of_range>([] { throw std::logic_error("x"); }); },
       [] { tov::expect_throws<std::out_of_range>([] { throw std::logic_error("x"); }); }},
      {[] { tov::check_throws<std::logic_error>([] { throw std::logic_error("x"); }, "y"); },
       [] { tov::expect_throws<std::logic_error>([] { throw std::logic_error("x"); }, "y"); }},
      {[] { (void)tov::check_raises_failure([] {}); }, [] { tov::expect_raises_failure([] {}); }},
      {[] { (void)tov::check_raises_failure([] { tov::check_equal(1, 2); }, "3"); },
       [] { tov::expect_raises_failure([] { tov::check_equal(1, 2); }, "3"); }},
  };
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    // The pairs carry no text of their own, so the index has to tell them apart.
    SCOPED_TRACE("pair " + std::to_string(index));
    // The check form throws its failure, which is caught here; the expect form only records its
    // own, which the failure watch in recorded_by picks up.
    const auto raised = failure_raised_by(pairs[index].check);
    const Recorded recorded = recorded_by(pairs[index].expect);
    ASSERT_TRUE(raised);
    ASSERT_TRUE(recorded.failure);
    // Locations are not compared: the two calls of a pair stand at different places in this file.
    EXPECT_EQ(recorded.failure->message, raised->message);
    EXPECT_TRUE(recorded.went_on);
  }
}

// An expectation in a destructor that runs while a failure unwinds records
// its failure and lets the unwinding go on, whatever its kind.
TEST(Expectations, EveryFormGoesOnWhileAFailureUnwinds) {
  struct ExpectsWhenDestroyed {
    std::function<void()> expectation;
    // A destructor is noexcept unless declared otherwise, so an expectation that threw here would
    // end the whole test program through std::terminate.
    ~ExpectsWhenDestroyed() { expectation(); }
  };
  // Each of these fails: the empty tolerance allows no difference at all, and the two empty
  // actions neither throw nor raise anything.
  const std::vector<std::function<void()>> expectations{
      [] { tov::expect_equal(1, 2); },
      [] { tov::expect_that(false, "ready"); },
      [] { tov::expect_near(1.0, 2.0, {}); },
      [] { tov::expect_throws<std::out_of_range>([] {}); },
      [] { tov::expect_raises_failure([] {}); },
  };
  for (std::size_t index = 0; index < expectations.size(); ++index) {
    SCOPED_TRACE("expectation " + std::to_string(index));
    const Recorded recorded = recorded_by([&] {
      try {
        // It must be made before the throw, so that leaving the block by the exception destroys it
        // and runs the expectation during the unwinding.
        const ExpectsWhenDestroyed expects{expectations[index]};
        throw std::runtime_error("unwinding");
      } catch (const std::runtime_error&) {
        // The destructor ran during the unwinding.
      }
    });
    // Holds only if the exception travelled on to its handler after the destructor had run, and
    // the action then returned normally.
    EXPECT_TRUE(recorded.went_on);
    // The failure recorded during the unwinding must still be there afterwards.
    EXPECT_TRUE(recorded.failure);
  }
}

TEST(Expectations, TheExpressionFormShowsBothSidesAtTheMacro) {
  // With 3 rows the sides are 3 + 1 = 4 and 2 * 3 = 6, so both values differ from every number
  // written in the expression.
  const int rows = 3;
  const Recorded recorded = recorded_by([&] { TOV_EXPECT_THAT(rows + 1 == 2 * rows); });
  ASSERT_TRUE(recorded.failure);
  EXPECT_EQ(recorded.failure->message, "assertion failed: rows + 1 == 2 * rows\n  left: 4\n right: 6");
  // The start of the macro call is enough to find it, and its first match is the line above. Line
  // and column are compared one by one, as the location holds them as numbers.
  const auto position = tov::testing::position_in_source(this_file, "TOV_EXPECT_THAT(rows + 1");
  EXPECT_EQ(recorded.failure->location.line(), position.line);
  EXPECT_EQ(recorded.failure->location.column(), position.column);
}

// Inside an assertion's message a string is shown in quotes and a character too; in a context they
// are part of a sentence and appear bare.
TEST(Context, TextAndCharactersStandAsTheyAreAndValuesAsAssertionsShowThem) {
  const std::string name = "AmpA8";
  // Nothing is put between the parts, so every space in the result comes from an argument. The
  // numbers, the bool and the pair are written as values, the pair as "(1, 2)".
  EXPECT_EQ(tov::context_text("layout ", name, ' ', std::string_view("rows"), '=', 16, " at ",
                              0.5, ' ', true, ' ', std::pair(1, 2)),
            "layout AmpA8 rows=16 at 0.5 true (1, 2)");
}

}  // namespace
