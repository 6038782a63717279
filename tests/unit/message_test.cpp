// A message on an assertion: the same failure with "message: PARTS" under
// it, for every assertion and its keep-going form, raised at the call; and
// nothing formatted when the assertion holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/expectation_record.hpp"
#include "support/failure_capture.hpp"
#include "support/source_text.hpp"
#include "tov/assertion_message.hpp"
#include "tov/assertions.hpp"
#include "tov/exception_assertions.hpp"
#include "tov/expectations.hpp"
#include "tov/expression_assertion.hpp"
#include "tov/failure_assertions.hpp"
#include "tov/failure_context.hpp"
#include "tov/float_assertions.hpp"
#include "tov/matrix_assertions.hpp"
#include "tov/near_assertion.hpp"
#include "tov/range_assertions.hpp"

namespace {

using tov::testing::failure_raised_by;
using tov::testing::recorded_by;

const std::string this_file = "tests/unit/message_test.cpp";
// This is what the parts given by m() below come to: "row ", 3, a space and the layout. The
// leading line break lets it be appended straight to the plain failure's message.
const std::string note = "\nmessage: row 3 AmpA8";

// Counts how often it is shown: the cost of a message is its formatting.
struct Counted {
  // A pointer, so that a const Counted can still raise the count and copies share one total.
  int* shown;
  friend std::ostream& operator<<(std::ostream& stream, const Counted& counted) {
    ++*counted.shown;
    return stream << "counted";
  }
};

// Gives the expected location of a call from its text, which is looked up in this source file. The
// text must therefore be spelled as the code spells it, though it may stop early, as the macro
// entries do. Macro calls take the position of the text itself as file:line:column; function calls
// go through call_location.
std::string where(const std::string& call) {
  if (!call.starts_with("TOV_")) return tov::testing::call_location(this_file, call);
  const auto position = tov::testing::position_in_source(this_file, call);
  return this_file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

// One assertion in three forms. The plain form supplies the expected message, so no failure text
// has to be written out for each assertion. The closures capture the test's locals by reference
// and must run while those are alive.
struct Case {
  std::function<void()> plain;     // the check_ form without a message
  std::function<void()> checked;   // the check_ form with the message
  std::function<void()> expected;  // the expect_ form with the message
  std::string call;                // the text of `checked`
};

TEST(Messages, EveryAssertionShowsItsMessageUnderItsOwnFailure) {
  const std::string layout = "AmpA8";
  // Builds a fresh message inside each call. The message refers to layout instead of copying it,
  // so layout has to be the test's own variable; a local of this lambda would be gone by the time
  // the text is made.
  const auto m = [&layout] { return tov::message("row ", 3, ' ', layout); };
  // The two lists differ only in the last element, 4 against 5, which as 2 x 2 matrices is row 1,
  // column 1. The float lists below differ at index 1, where 2 and 3 lie 4194304 ULPs apart, far
  // past the limit of 1.
  const std::vector<int> four{1, 2, 3, 4};
  const std::vector<int> other{1, 2, 3, 5};
  const std::vector<float> floats{1.0f, 2.0f};
  const std::vector<float> far{1.0f, 3.0f};
  const int rows = 4;
  const auto a = tov::row_major(four.data(), 2, 2);
  const auto b = tov::row_major(other.data(), 2, 2);
  // These make the exception and failure assertions fail in different ways: none raises nothing
  // where something is wanted, while the other two carry "x" where the cases ask for "y". A
  // further case throws an int where out_of_range is expected.
  const auto none = [] {};
  const auto raises = [] { tov::raise_failure("x"); };
  const auto throws = [] { throw std::out_of_range("x"); };
  // Each entry must fail in all three forms, so the operands are chosen to miss their limits. For
  // example, 1.0 and 2.0 differ by 1, more than the 0.5 allowed, and 0x3c00 and 0x3c02 are two
  // steps apart where one is allowed. The last entry has no condition: raise_failure stands as the
  // check form and record_failure as the one that goes on.
  const std::vector<Case> cases{
      {[] { tov::check_equal(1, 2); }, [&] { tov::check_equal(1, 2, m()); },
       [&] { tov::expect_equal(1, 2, m()); }, "tov::check_equal(1, 2, m())"},
      {[] { tov::check_not_equal(1, 1); }, [&] { tov::check_not_equal(1, 1, m()); },
       [&] { tov::expect_not_equal(1, 1, m()); }, "tov::check_not_equal(1, 1, m())"},
      {[] { tov::check_less(2, 1); }, [&] { tov::check_less(2, 1, m()); },
       [&] { tov::expect_less(2, 1, m()); }, "tov::check_less(2, 1, m())"},
      {[] { tov::check_less_equal(2, 1); }, [&] { tov::check_less_equal(2, 1, m()); },
       [&] { tov::expect_less_equal(2, 1, m()); }, "tov::check_less_equal(2, 1, m())"},
      {[] { tov::check_greater(1, 2); }, [&] { tov::check_greater(1, 2, m()); },
       [&] { tov::expect_greater(1, 2, m()); }, "tov::check_greater(1, 2, m())"},
      {[] { tov::check_greater_equal(1, 2); }, [&] { tov::check_greater_equal(1, 2, m()); },
       [&] { tov::expect_greater_equal(1, 2, m()); }, "tov::check_greater_equal(1, 2, m())"},
      {[] { tov::check_that(false, "ready"); }, [&] { tov::check_that(false, "ready", m()); },
       [&] { tov::expect_that(false, "ready", m()); }, "tov::check_that(false, \"ready\", m())"},
      {[&] { TOV_CHECK_THAT(rows == 5); },
       [&] { TOV_CHECK_MESSAGE(rows == 5, "row ", 3, ' ', layout); },
       [&] { TOV_EXPECT_MESSAGE(rows == 5, "row ", 3, ' ', layout); },
       "TOV_CHECK_MESSAGE(rows == 5"},
      {[&] { TOV_CHECK_THAT(rows > 5); },
       [&] { TOV_CHECK_MESSAGE(rows > 5, "row ", 3, ' ', layout); },
       [&] { TOV_EXPECT_MESSAGE(rows > 5, "row ", 3, ' ', layout); }, "TOV_CHECK_MESSAGE(rows > 5"},
      {[] { tov::check_near(1.0, 2.0, {.absolute = 0.5}); },
       [&] { tov::check_near(1.0, 2.0, {.absolute = 0.5}, m()); },
       [&] { tov::expect_near(1.0, 2.0, {.absolute = 0.5}, m()); },
       "tov::check_near(1.0, 2.0, {.absolute = 0.5}, m())"},
      {[&] { tov::check_elements_equal(four, other); },
       [&] { tov::check_elements_equal(four, other, m()); },
       [&] { tov::expect_elements_equal(four, other, m()); },
       "tov::check_elements_equal(four, other, m())"},
      {[&] { tov::check_elements_equal(floats, far, tov::Ulps{1}); },
       [&] { tov::check_elements_equal(floats, far, tov::Ulps{1}, m()); },
       [&] { tov::expect_elements_equal(floats, far, tov::Ulps{1}, m()); },
       "tov::check_elements_equal(floats, far, tov::Ulps{1}, m())"},
      {[&] { tov::check_elements_equal(four.data(), other.data(), 4); },
       [&] { tov::check_elements_equal(four.data(), other.data(), 4, m()); },
       [&] { tov::expect_elements_equal(four.data(), other.data(), 4, m()); },
       "tov::check_elements_equal(four.data(), other.data(), 4, m())"},
      {[&] { tov::check_elements_equal(four.data(), other.data(), 4, tov::Exact{}); },
       [&] { tov::check_elements_equal(four.data(), other.data(), 4, tov::Exact{}, m()); },
       [&] { tov::expect_elements_equal(four.data(), other.data(), 4, tov::Exact{}, m()); },
       "tov::check_elements_equal(four.data(), other.data(), 4, tov::Exact{}, m())"},
      {[&] { tov::check_matrix_equal(a, b); }, [&] { tov::check_matrix_equal(a, b, m()); },
       [&] { tov::expect_matrix_equal(a, b, m()); }, "tov::check_matrix_equal(a, b, m())"},
      {[&] { tov::check_matrix_equal(a, b, tov::Exact{}); },
       [&] { tov::check_matrix_equal(a, b, tov::Exact{}, m()); },
       [&] { tov::expect_matrix_equal(a, b, tov::Exact{}, m()); },
       "tov::check_matrix_equal(a, b, tov::Exact{}, m())"},
      {[] { tov::check_ulp(1.0f, 2.0f); }, [&] { tov::check_ulp(1.0f, 2.0f, m()); },
       [&] { tov::expect_ulp(1.0f, 2.0f, m()); }, "tov::check_ulp(1.0f, 2.0f, m())"},
      {[] { tov::check_ulp(1.0, 2.0, 1); }, [&] { tov::check_ulp(1.0, 2.0, 1, m()); },
       [&] { tov::expect_ulp(1.0, 2.0, 1, m()); }, "tov::check_ulp(1.0, 2.0, 1, m())"},
      {[] { tov::check_half_ulp(0x3c00, 0x4000); },
       [&] { tov::check_half_ulp(0x3c00, 0x4000, m()); },
       [&] { tov::expect_half_ulp(0x3c00, 0x4000, m()); },
       "tov::check_half_ulp(0x3c00, 0x4000, m())"},
      {[] { tov::check_half_ulp(0x3c00, 0x3c02, 1); },
       [&] { tov::check_half_ulp(0x3c00, 0x3c02, 1, m()); },
       [&] { tov::expect_half_ulp(0x3c00, 0x3c02, 1, m()); },
       "tov::check_half_ulp(0x3c00, 0x3c02, 1, m())"},
      {[] { tov::check_bfloat16_ulp(0x3f80, 0x4000); },
       [&] { tov::check_bfloat16_ulp(0x3f80, 0x4000, m()); },
       [&] { tov::expect_bfloat16_ulp(0x3f80, 0x4000, m()); },
       "tov::check_bfloat16_ulp(0x3f80, 0x4000, m())"},
      {[] { tov::check_bfloat16_ulp(0x3f80, 0x3f82, 1); },
       [&] { tov::check_bfloat16_ulp(0x3f80, 0x3f82, 1, m()); },
       [&] { tov::expect_bfloat16_ulp(0x3f80, 0x3f82, 1, m()); },
       "tov::check_bfloat16_ulp(0x3f80, 0x3f82, 1, m())"},
      {[] { tov::check_relative(1.0, 2.0, 0.1); }, [&] { tov::check_relative(1.0, 2.0, 0.1, m()); },
       [&] { tov::expect_relative(1.0, 2.0, 0.1, m()); },
       "tov::check_relative(1.0, 2.0, 0.1, m())"},
      {[&] { tov::check_throws<std::out_of_range>(none); },
       [&] { tov::check_throws<std::out_of_range>(none, m()); },
       [&] { tov::expect_throws<std::out_of_range>(none, m()); },
       "tov::check_throws<std::out_of_range>(none, m())"},
      {[&] { tov::check_throws<std::out_of_range>(throws, "y"); },
       [&] { tov::check_throws<std::out_of_range>(throws, "y", m()); },
       [&] { tov::expect_throws<std::out_of_range>(throws, "y", m()); },
       "tov::check_throws<std::out_of_range>(throws, \"y\", m())"},
      {[&] { tov::check_throws<std::out_of_range>([] { throw 5; }); },
       [&] { tov::check_throws<std::out_of_range>([] { throw 5; }, m()); },
       [&] { tov::expect_throws<std::out_of_range>([] { throw 5; }, m()); },
       "tov::check_throws<std::out_of_range>([] { throw 5; }, m())"},
      {[&] { tov::check_raises_failure(none); }, [&] { tov::check_raises_failure(none, m()); },
       [&] { tov::expect_raises_failure(none, m()); }, "tov::check_raises_failure(none, m())"},
      {[&] { tov::check_raises_failure(raises, "y"); },
       [&] { tov::check_raises_failure(raises, "y", m()); },
       [&] { tov::expect_raises_failure(raises, "y", m()); },
       "tov::check_raises_failure(raises, \"y\", m())"},
      {[] { tov::raise_failure("no rows"); }, [&] { tov::raise_failure("no rows", m()); },
       [&] { tov::record_failure("no rows", m()); }, "tov::raise_failure(\"no rows\", m())"},
  };
  for (const Case& each : cases) {
    // Names the failing entry in the output, since all entries share the same expectations. A
    // failed ASSERT below ends the whole test, so later entries are then not tried.
    SCOPED_TRACE(each.call);
    const auto plain = failure_raised_by(each.plain);
    ASSERT_TRUE(plain);
    const auto checked = failure_raised_by(each.checked);
    ASSERT_TRUE(checked);
    // The message may add its own line and change nothing else. For the first entry the plain text
    // ends in " right: 2", and the checked text must be that same text followed by "\nmessage: row
    // 3 AmpA8".
    EXPECT_EQ(checked->message, plain->message + note);
    EXPECT_EQ(checked->location, where(each.call));
    // In the report the whole message, its added line included, must start right after a line
    // ending in a colon and be followed by a line break.
    EXPECT_NE(checked->report.find(":\n" + checked->message + "\n"), std::string::npos)
        << checked->report;
    const tov::testing::Recorded recorded = recorded_by(each.expected);
    // The keep-going form must let the code after it run and still leave a failure with the same
    // text as the check form.
    EXPECT_TRUE(recorded.went_on);
    ASSERT_TRUE(recorded.failure);
    EXPECT_EQ(recorded.failure->message, plain->message + note);
  }
}

// An assertion that holds formats no part; one that fails formats each once.
TEST(Messages, APartIsFormattedOnlyWhenItsAssertionFails) {
  int shown = 0;
  const Counted counted{&shown};
  const std::vector<int> four{1, 2, 3, 4};
  const auto matrix = tov::row_major(four.data(), 2, 2);
  // Each assertion here holds, some only just: 0x3c00 and 0x3c01 are one step apart with one
  // allowed, and a relative limit of 0.0 passes because the values are equal. The message objects
  // are still built at each call, so a count of zero shows that building one does not format its
  // parts. The last assertion holds because the check inside it fails, and that check has no
  // message.
  const auto holds = [&] {
    tov::check_equal(1, 1, tov::message(counted));
    tov::expect_less(1, 2, tov::message(counted));
    tov::check_that(true, "ready", tov::message(counted));
    TOV_CHECK_MESSAGE(four.size() == 4u, counted);
    TOV_EXPECT_MESSAGE(four[0] == 1, counted);
    tov::check_near(1.0, 1.25, {.absolute = 0.5}, tov::message(counted));
    tov::check_elements_equal(four, four, tov::message(counted));
    tov::expect_elements_equal(four.data(), four.data(), 4, tov::Exact{}, tov::message(counted));
    tov::check_matrix_equal(matrix, matrix, tov::message(counted));
    tov::check_ulp(1.0, 1.0, tov::message(counted));
    tov::expect_half_ulp(0x3c00, 0x3c01, 1, tov::message(counted));
    tov::check_bfloat16_ulp(0x3f80, 0x3f80, tov::message(counted));
    tov::check_relative(1.0, 1.0, 0.0, tov::message(counted));
    tov::check_throws<std::out_of_range>([] { throw std::out_of_range("x"); },
                                         tov::message(counted));
    tov::expect_raises_failure([] { tov::check_equal(1, 2); }, tov::message(counted));
  };
  EXPECT_FALSE(failure_raised_by(holds));
  EXPECT_EQ(shown, 0);
  // The failure inside check_raises_failure's call is expected: its own
  // message is made, the holding assertion's is not.
  EXPECT_FALSE(failure_raised_by(
      [&] { tov::check_raises_failure([&] { tov::check_equal(1, 2, tov::message(counted)); }); }));
  EXPECT_EQ(shown, 1);
  // The count runs on from the 1 above, so one more failure must bring it to exactly 2, even
  // though the text is also read from the captured failure.
  const auto failure = failure_raised_by([&] { tov::check_equal(1, 2, tov::message(counted)); });
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->message.ends_with("\nmessage: counted"));
  EXPECT_EQ(shown, 2);
}

TEST(Messages, PartsAreWrittenAsContextLinesAreAndComeBeforeThem) {
  std::string layout = "AmpA8";
  int row = 3;
  // An lvalue part is referred to, a temporary kept.
  const auto message = tov::message("row ", row, ", layout ", layout, ", ", std::string("x"), ' ',
                                    0.5, ' ', std::string_view("AmpB"));
  // Changed after the message was made and before its text is asked for. The text must show 4 and
  // AmpC16, which proves that the parts are read late; the string "x" was a temporary and must
  // still be there.
  row = 4;
  layout = "AmpC16";
  EXPECT_EQ(message.text(), "row 4, layout AmpC16, x 0.5 AmpB");
  // The same message object is used again here, after text() was already called on it. The context
  // is set inside the lambda, so it covers this one assertion.
  const auto failure = failure_raised_by([&] {
    TOV_CONTEXT("packing ", layout);
    tov::check_equal(row, 5, message);
  });
  ASSERT_TRUE(failure);
  // The failure's message holds the assertion and the message line but no context. The context
  // appears only in the report, directly under the message line.
  EXPECT_EQ(failure->message,
            "assertion `left == right` failed\n  left: 4\n right: 5\n"
            "message: row 4, layout AmpC16, x 0.5 AmpB");
  EXPECT_NE(failure->report.find("message: row 4, layout AmpC16, x 0.5 AmpB\n"
                                 "context: packing AmpC16\n"),
            std::string::npos)
      << failure->report;
}

// The message form is a separate overload: every call written without one
// means what it meant, an explicit location included.
TEST(Messages, CallsWithoutAMessageKeepTheirMeaning) {
  // The location is given as file, line and column and printed in the form file:line:column.
  const tov::SourceLocation at("elsewhere.cpp", 7, 9);
  // The location stands in the place where a message could also stand, so this call shows that the
  // overloads tell the two apart by type.
  const auto failure = failure_raised_by([&] { tov::check_equal(1, 2, at); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->location, "elsewhere.cpp:7:9");
  // With everything given, the order is limit, message, location. The 3 must still be read as the
  // ULP limit, which the text "within 3 ULPs" confirms below.
  const auto with_message =
      failure_raised_by([&] { tov::check_ulp(1.0f, 2.0f, 3, tov::message("m"), at); });
  ASSERT_TRUE(with_message);
  EXPECT_EQ(with_message->location, "elsewhere.cpp:7:9");
  EXPECT_TRUE(with_message->message.starts_with("assertion `left == right within 3 ULPs` failed"));
  EXPECT_TRUE(with_message->message.ends_with("\nmessage: m")) << with_message->message;
}

}  // namespace
