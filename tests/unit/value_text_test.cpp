// How assertions show values: each kind of value as its text, and what
// cannot be printed as its bytes or a placeholder.

#include "tov/value_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

enum class Plain : std::uint8_t { seven = 7 };
enum class Named { red };
std::ostream& operator<<(std::ostream& stream, Named) { return stream << "Named::red"; }

struct Point {
  int x;
  int y;
  friend std::ostream& operator<<(std::ostream& stream, const Point& point) {
    return stream << "Point(" << point.x << ", " << point.y << ")";
  }
};
struct Bytes {
  std::int32_t low;
  std::int32_t high;
};
struct Owning {
  std::vector<int> values;
};

TEST(ValueText, EachKindOfValueAsAReaderWouldWriteIt) {
  const char array_with_nul[6] = {'a', 'b', '\0', 'c', 'd', 'e'};
  const char array_without_nul[3] = {'x', 'y', 'z'};
  const char* null_text = nullptr;
  std::vector<int> forty(40);
  for (std::size_t index = 0; index < forty.size(); ++index) forty[index] = static_cast<int>(index);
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
  };
  for (const auto& each : cases) EXPECT_EQ(each.text, each.expected);
}

TEST(ValueText, PointersAsAddressesAndFloatsReadBackExactly) {
  const int value = 0;
  EXPECT_EQ(tov::value_text(&value).rfind("0x", 0), 0u);
  EXPECT_EQ(std::stoull(tov::value_text(&value), nullptr, 16),
            reinterpret_cast<std::uintptr_t>(&value));
  for (const double number : {0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, 1.7976931348623157e308}) {
    EXPECT_EQ(std::strtod(tov::value_text(number).c_str(), nullptr), number);
  }
  EXPECT_EQ(tov::value_text(std::nan("")).find("nan") != std::string::npos, true);
}

}  // namespace
