/*
 * Checks text helpers at their edges: repairing and cutting UTF-8, reading a decimal count, and
 * laying out a failure report. Non-ASCII text is written as byte escapes, so that lengths and cuts
 * can be followed byte by byte. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "check_failure/failure_report.hpp"
#include "process/raw_output.hpp"
#include "text/decimal_count.hpp"
#include "text/utf8.hpp"

namespace {

TEST(Utf8, ReplacesEachMaximalInvalidSubsequence) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xff", fffd},
      {"a\xe2\x82", "a" + fffd},          // truncated three-byte sequence: one replacement
      {"\xe2\x82(", fffd + "("},           // the breaking byte starts afresh
      {"\xc0\xaf", fffd + fffd},           // overlong lead: each byte on its own
      {"\xed\xa0\x80", fffd + fffd + fffd},  // surrogate
      {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(tov::to_utf8_lossy(input), expected);
    // No input contains the replacement character itself, so a string is valid exactly when the
    // repair leaves it unchanged.
    EXPECT_EQ(tov::is_valid_utf8(input), input == expected);
  }
}

TEST(ParseCount, ReadsDecimalWithOptionalPlus) {
  // Folds value and error into one string, so a wrong success and a wrong error text both show up
  // in the same comparison.
  const auto reason = [](const tov::Expected<std::size_t, std::string>& parsed) {
    return parsed ? std::to_string(*parsed) : parsed.error();
  };
  EXPECT_EQ(reason(tov::parse_count("4")), "4");
  EXPECT_EQ(reason(tov::parse_count("+2")), "2");
  EXPECT_EQ(reason(tov::parse_count("0")), "0");
  EXPECT_EQ(reason(tov::parse_count("18446744073709551615")), "18446744073709551615");
  EXPECT_EQ(reason(tov::parse_count("")), "cannot parse integer from empty string");
  for (const char* invalid : {"+", "-1", "++1", " 1", "1 ", "1e3", "abc"}) {
    EXPECT_EQ(reason(tov::parse_count(invalid)), "invalid digit found in string") << invalid;
  }
  EXPECT_EQ(reason(tov::parse_count("18446744073709551616")),
            "number too large to fit in target type");
  // Nineteen nines still fit in 64 bits and the twentieth overflows, so the size error is met
  // before the trailing x.
  EXPECT_EQ(reason(tov::parse_count("99999999999999999999x")),
            "number too large to fit in target type");
}

TEST(Utf8, PrefixEndsOnACharacterBoundary) {
  const std::string name = "tests::caf\xC3\xA9_\xF0\x9F\x98\x80";  // 10 + 2 + 1 + 4 bytes
  EXPECT_EQ(tov::utf8_prefix(name, 100), name);
  EXPECT_EQ(tov::utf8_prefix(name, 12), "tests::caf\xC3\xA9");
  // Byte 11 would split \xC3 from \xA9, so the cut moves back to 10. In the same way 15 falls
  // inside the four-byte character starting at 13, and 13 bytes remain.
  EXPECT_EQ(tov::utf8_prefix(name, 11), "tests::caf");
  EXPECT_EQ(tov::utf8_prefix(name, 15), "tests::caf\xC3\xA9_");
  EXPECT_EQ(tov::utf8_prefix(name, 17), name);
  EXPECT_EQ(tov::utf8_character_length('a'), 1u);
  // The length follows from the lead byte alone; no continuation bytes are passed.
  EXPECT_EQ(tov::utf8_character_length('\xC3'), 2u);
  EXPECT_EQ(tov::utf8_character_length('\xE0'), 3u);
  EXPECT_EQ(tov::utf8_character_length('\xF0'), 4u);
}

TEST(FailureReport, HeaderNamesThreadIdAndLocationThenTheMessage) {
  const auto pieces =
      tov::failure_report_header("main", 42, {"src/x.cpp", 7, 9}, "first\nsecond");
  std::string header;
  for (const auto& piece : pieces) header += piece;
  EXPECT_EQ(header, "\nthread 'main' (42) panicked at src/x.cpp:7:9:\nfirst\nsecond\n");
  // 32 is EPIPE on Linux, and the wording before the parenthesis is the system's own.
  EXPECT_EQ(tov::describe_system_error({32, std::system_category()}),
            "Broken pipe (os error 32)");
}

}  // namespace
