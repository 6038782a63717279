#include <gtest/gtest.h>

#include "check_failure/failure_report.hpp"
#include "check_failure/process_output.hpp"
#include "check_failure/utf8.hpp"
#include "runner/thread_count.hpp"
#include "runner/worker_thread.hpp"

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
    EXPECT_EQ(tov::is_valid_utf8(input), input == expected);
  }
}

TEST(ParseCount, ReadsDecimalWithOptionalPlus) {
  using Parsed = std::variant<std::size_t, tov::CountParseError>;
  const auto reason = [](const Parsed& parsed) {
    return std::holds_alternative<tov::CountParseError>(parsed)
               ? std::get<tov::CountParseError>(parsed).reason
               : std::to_string(std::get<std::size_t>(parsed));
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
  EXPECT_EQ(reason(tov::parse_count("99999999999999999999x")),
            "number too large to fit in target type");
}

TEST(WorkerStackSize, DefaultsToTwoMebibytesAndHonoursTheVariable) {
  EXPECT_EQ(tov::worker_stack_size(std::nullopt), 2u * 1024 * 1024);
  EXPECT_EQ(tov::worker_stack_size("lots"), 2u * 1024 * 1024);
  EXPECT_EQ(tov::worker_stack_size("8388608"), 8u * 1024 * 1024);
  EXPECT_GE(tov::worker_stack_size("1"), static_cast<std::size_t>(PTHREAD_STACK_MIN));
}

TEST(FailureReport, HeaderNamesThreadIdAndLocationThenTheMessage) {
  const auto pieces =
      tov::failure_report_header("main", 42, {"src/x.cpp", 7, 9}, "first\nsecond");
  std::string header;
  for (const auto& piece : pieces) header += piece;
  EXPECT_EQ(header, "\nthread 'main' (42) panicked at src/x.cpp:7:9:\nfirst\nsecond\n");
  EXPECT_EQ(tov::describe_system_error({32, std::system_category()}),
            "Broken pipe (os error 32)");
}

}  // namespace
