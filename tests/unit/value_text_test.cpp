// How assertions show values: each kind of value as its text, and what
// cannot be printed as its bytes or a placeholder.

#include "tov/value_text.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/failure_capture.hpp"

namespace {

// Has no operator<<, so its underlying number is shown. With an underlying std::uint8_t, the 7
// must come out as a digit and not as the control character with that code.
enum class Plain : std::uint8_t { seven = 7 };
// Has an operator<<, which takes precedence over the underlying number: the text is Named::red,
// not 0.
enum class Named { red };
std::ostream& operator<<(std::ostream& stream, Named) { return stream << "Named::red"; }

struct Point {
  int x;
  int y;
  friend std::ostream& operator<<(std::ostream& stream, const Point& point) {
    return stream << "Point(" << point.x << ", " << point.y << ")";
  }
};
// An operator<< that fails in each way it can.
struct Unshowable {
  // The text shown is the exception's message if it has one, else the exception's type, or a note
  // that nothing was written. After writes_then_throws the half already written is dropped, and
  // only <unprintable: too long> remains.
  enum Way { throws, throws_int, throws_without_text, writes_then_throws, writes_nothing } way;
  friend std::ostream& operator<<(std::ostream& stream, const Unshowable& value) {
    switch (value.way) {
      case throws:
        throw std::runtime_error("operator<< threw");
      case throws_int:
        throw 7;
      case throws_without_text:
        throw std::runtime_error("");
      case writes_then_throws:
        stream << "half";
        throw std::length_error("too long");
      case writes_nothing:
        break;
    }
    // With writes_nothing the stream comes back without an error state, so the missing output is
    // the only sign that something went wrong.
    return stream;
  }
};
// Trivially copyable and without operator<<, so its bytes are shown. The two 32-bit members leave
// no padding, which keeps all eight bytes predictable. The expected order is that of a
// little-endian machine: 0x0a0b0c0d reads 0d 0c 0b 0a.
struct Bytes {
  std::int32_t low;
  std::int32_t high;
};
// The vector makes this type not trivially copyable, and only its size is shown. The expected text
// uses sizeof because the size of a vector depends on the standard library.
struct Owning {
  std::vector<int> values;
};

TEST(ValueText, EachKindOfValueAsAReaderWouldWriteIt) {
  // A character array is shown up to its first NUL, so c, d and e do not appear.
  const char array_with_nul[6] = {'a', 'b', '\0', 'c', 'd', 'e'};
  // Nothing ends this text but the array bound; reading it as a C string would run past the end.
  const char array_without_nul[3] = {'x', 'y', 'z'};
  const char* null_text = nullptr;
  std::vector<int> forty(40);
  // Each element equals its index, so the expected text shows where the list is cut: 0 to 31 are
  // written, then the full count of 40.
  for (std::size_t index = 0; index < forty.size(); ++index) forty[index] = static_cast<int>(index);
  // Every text is made while this table is initialised, before the first comparison. An exception
  // that escapes value_text therefore ends the test with no row compared.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {tov::value_text(true), "true"},
      {tov::value_text('a'), "'a'"},
      {tov::value_text('\n'), "'\\n'"},
      {tov::value_text('\''), "'\\''"},
      {tov::value_text('"'), "'\"'"},
      {tov::value_text('\x01'), "'\\x01'"},
      {tov::value_text(static_cast<char>(0xff)), "'\\xff'"},
      {tov::value_text(-7), "-7"},
      {tov::value_text(static_cast<signed char>(-3)), "-3"},
      {tov::value_text(static_cast<unsigned char>(200)), "200"},
      {tov::value_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {tov::value_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {tov::value_text(0.1 + 0.2), "0.30000000000000004"},
      {tov::value_text(0.3), "0.3"},
      {tov::value_text(1e100), "1e+100"},
      {tov::value_text(0.1f), "0.1"},
      {tov::value_text(0.1L), "0.1"},
      {tov::value_text(300.0L), "300"},
      {tov::value_text(0.001L), "0.001"},
      {tov::value_text(1e20L), "1e+20"},
      {tov::value_text(-1.5e-7L), "-1.5e-07"},
      {tov::value_text(-0.0), "-0"},
      {tov::value_text(std::numeric_limits<double>::infinity()), "inf"},
      {tov::value_text(std::string("a\"b\\c\n\t\r\0\x7f", 10)), "\"a\\\"b\\\\c\\n\\t\\r\\0\\x7f\""},
      {tov::value_text(std::string_view("caf\xc3\xa9 \xff\xc3")), "\"caf\xc3\xa9 \\xff\\xc3\""},
      {tov::value_text("it's"), "\"it's\""},
      {tov::value_text(array_with_nul), "\"ab\""},
      {tov::value_text(array_without_nul), "\"xyz\""},
      {tov::value_text(null_text), "nullptr"},
      {tov::value_text(nullptr), "nullptr"},
      {tov::value_text(static_cast<int*>(nullptr)), "nullptr"},
      {tov::value_text(Plain::seven), "7"},
      {tov::value_text(Named::red), "Named::red"},
      {tov::value_text(Point{1, -2}), "Point(1, -2)"},
      {tov::value_text(Bytes{1, 0x0a0b0c0d}), "{8-byte object <01 00 00 00 0d 0c 0b 0a>}"},
      {tov::value_text(Owning{}), "{" + std::to_string(sizeof(Owning)) + "-byte object}"},
      {tov::value_text(std::vector<int>{1, 2, 3}), "[1, 2, 3]"},
      {tov::value_text(std::vector<std::string>{"a", "b"}), "[\"a\", \"b\"]"},
      {tov::value_text(std::vector<int>{}), "[]"},
      {tov::value_text(forty),
       "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
       "24, 25, 26, 27, 28, 29, 30, 31, ... (40 elements)]"},
      {tov::value_text(std::pair<int, std::string>{1, "x"}), "(1, \"x\")"},
      {tov::value_text(std::optional<int>{}), "nullopt"},
      {tov::value_text(std::optional<double>{2.5}), "2.5"},
      {tov::value_text(Unshowable{Unshowable::throws}), "<unprintable: operator<< threw>"},
      {tov::value_text(Unshowable{Unshowable::throws_int}),
       "<unprintable: an exception of type int>"},
      {tov::value_text(Unshowable{Unshowable::throws_without_text}),
       "<unprintable: an exception of type std::runtime_error>"},
      {tov::value_text(Unshowable{Unshowable::writes_then_throws}), "<unprintable: too long>"},
      {tov::value_text(Unshowable{Unshowable::writes_nothing}),
       "<unprintable: operator<< wrote nothing>"},
      {tov::value_text(std::pair<Point, Unshowable>{{1, 2}, {Unshowable::throws}}),
       "(Point(1, 2), <unprintable: operator<< threw>)"},
  };
  for (const auto& each : cases) EXPECT_EQ(each.text, each.expected);
}

TEST(ValueText, PointersAsAddressesAndFloatsReadBackExactly) {
  const int value = 0;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(tov::value_text(&value).rfind("0x", 0), 0u);
  EXPECT_EQ(std::stoull(tov::value_text(&value), nullptr, 16),
            reinterpret_cast<std::uintptr_t>(&value));
  // These include the smallest subnormal and the largest finite double. The comparison is exact on
  // purpose: a text with too few digits would read back as a neighbouring number.
  for (const double number : {0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, 1.7976931348623157e308}) {
    EXPECT_EQ(std::strtod(tov::value_text(number).c_str(), nullptr), number);
  }
  // NaN equals nothing, itself included, so it cannot join the loop above. Looking for a part of
  // the text leaves room for a sign.
  EXPECT_EQ(tov::value_text(std::nan("")).find("nan") != std::string::npos, true);
}

// Neither the check's own failure nor a thread's exit is a value that cannot
// be shown: both go on through value_text.
struct RaisesFailure {
  friend std::ostream& operator<<(std::ostream&, const RaisesFailure&) {
    tov::raise_failure("raised while shown");
  }
};
// Its address, not its value, marks the exit. It has static storage, so the pointer is still valid
// when the joining thread compares it.
int thread_exit_value = 0;
// On glibc pthread_exit unwinds the stack like an exception, and a catch-all handler that swallows
// it aborts the process. value_text has to let this unwinding pass, unlike the exceptions it turns
// into text.
struct ExitsThread {
  friend std::ostream& operator<<(std::ostream&, const ExitsThread&) {
    ::pthread_exit(&thread_exit_value);
  }
};

TEST(ValueText, ACheckFailureOrAThreadExitInOperatorShiftGoesOn) {
  const auto failure = tov::testing::failure_raised_by([] { tov::value_text(RaisesFailure{}); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "raised while shown");

  // Lives on this test's stack while the other thread writes to it, so the join must come before
  // the test returns.
  struct Outcome {
    bool returned = false;
  } outcome;
  pthread_t thread{};
  ASSERT_EQ(::pthread_create(
                &thread, nullptr,
                [](void* argument) -> void* {
                  // The lambda has no captures because pthread_create takes a plain function
                  // pointer; the outcome travels through the argument instead.
                  tov::value_text(ExitsThread{});
                  // Reached only if value_text comes back normally, which would mean that the exit
                  // had been swallowed.
                  static_cast<Outcome*>(argument)->returned = true;
                  return nullptr;
                },
                &outcome),
            0);
  void* exit_value = nullptr;
  ASSERT_EQ(::pthread_join(thread, &exit_value), 0);
  EXPECT_EQ(exit_value, &thread_exit_value);  // the thread ended in operator<<
  // Read after the join, which orders it after anything the thread wrote, so a plain bool is
  // enough.
  EXPECT_FALSE(outcome.returned);
}

}  // namespace
