// Failures with messages, and families on fixtures, as a built program
// reports them, on a thread per check and in a child process per check:
// the whole report, byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "e2e/either_isolation.hpp"
#include "e2e/programs.hpp"
#include "support/source_text.hpp"

namespace tov::testing {
namespace {

// Runs a built program whose checks fail with messages and contexts attached, and compares its
// whole report with one assembled here. Source positions are not written down: `report` looks up
// each call's text in the fixture's source, so lines may move there, but rewording a call means
// changing the text here as well. Thread ids and times stand as `<tid>` and `<time>`, as they
// differ between runs.
const std::string fixture_source = "tests/fixture/message_fixture.cpp";

// A report's header and body, raised at `call` (a macro's at its name).
std::string report(const std::string& check, const std::string& call, const std::string& body) {
  std::string at = call_location(fixture_source, call);
  // The prefix decides how the position is found: `TOV_EXPECT_MESSAGE(sum == 8` takes this branch,
  // `check_equal(3, 4` keeps the result of call_location.
  if (call.starts_with("TOV_")) {
    const TextPosition position = position_in_source(fixture_source, call);
    at = fixture_source + ":" + std::to_string(position.line) + ":" +
         std::to_string(position.column);
  }
  // The leading newline gives the blank line before each report, so the body must end in a newline
  // of its own and the heading needs no blank line after it.
  return "\nthread '" + check + "' (<tid>) panicked at " + at + ":\n" + body;
}

// Written once per failed check, however many reports follow it.
std::string section(const std::string& check) { return "---- " + check + " stdout ----\n"; }

TEST(Messages, ShownUnderTheirFailuresAndFamiliesSetUpAndTornDownPerMember) {
  // Members are sorted by name, and the failure sections keep that order. The stack trace note
  // follows only the first report, so a new failing check sorted earlier would take it over.
  // `expectations_with_messages` records three failures but counts as one failed check, hence
  // seven reports for five failures. The ULP distance can be worked out: floats from 2 to 4 are
  // 2^-22 apart, so 2 and 2.5 differ by 0.5 / 2^-22 = 2097152.
  const std::string expected =
      "\nrunning 9 tests\n"
      "test message::counts_from_zero::int ... ok\n"
      "test message::counts_from_zero::long ... ok\n"
      "test message::equal_with_a_message ... FAILED\n"
      "test message::expectations_with_messages ... FAILED\n"
      "test message::fills_a_fresh_buffer::square ... ok\n"
      "test message::fills_a_fresh_buffer::tall ... FAILED\n"
      "test message::leaves_zeros::double ... FAILED\n"
      "test message::leaves_zeros::float ... ok\n"
      "test message::needs_a_device::0 ... FAILED\n"
      "\nfailures:\n\n" +
      section("message::equal_with_a_message") +
      report("message::equal_with_a_message", "check_equal(3, 4, tov::message(",
             "assertion `left == right` failed\n"
             "  left: 3\n"
             " right: 4\n"
             "message: row 7 of AmpA8\n"
             "context: packing AmpA8\n") +
      stack_trace_note + "\n" + section("message::expectations_with_messages") +
      report("message::expectations_with_messages", "expect_elements_equal(found, wanted",
             "assertion `left == right within 4 ULPs` failed for 1 of 3 elements\n"
             "  sizes: left 3, right 3\n"
             "    [1]: left 2, right 2.5 (2097152 ULPs apart)\n"
             " around: [0] 1, [2] 3\n"
             "message: panel 2\n") +
      report("message::expectations_with_messages", "TOV_EXPECT_MESSAGE(sum == 8",
             "assertion failed: sum == 8\n"
             "  left: 7\n"
             " right: 8\n"
             "message: block 3, sum of 3 elements\n") +
      report("message::expectations_with_messages", "record_failure(\"no tail written\"",
             "no tail written\n"
             "message: expected 16 bytes\n") +
      "\n" + section("message::fills_a_fresh_buffer::tall") +
      report("message::fills_a_fresh_buffer::tall", "check_equal(fixture.data.size(), 256u",
             "assertion `left == right` failed\n"
             "  left: 512\n"
             " right: 256\n"
             "message: 64 x 8\n"
             "context: row tall\n") +
      "\n" + section("message::leaves_zeros::double") +
      report("message::leaves_zeros::double", "expect_equal(data[0], T{}",
             "assertion `left == right` failed\n"
             "  left: 1\n"
             " right: 0\n"
             "message: left by the body\n"
             "context: fixture tear-down\n") +
      "\n" + section("message::needs_a_device::0") +
      report("message::needs_a_device::0", "check_equal(devices, 1",
             "assertion `left == right` failed\n"
             "  left: 0\n"
             " right: 1\n"
             "message: no device for the panel\n"
             "context: row 0: 8\n"
             "context: fixture set-up\n") +
      "\n\nfailures:\n"
      "    message::equal_with_a_message\n"
      "    message::expectations_with_messages\n"
      "    message::fills_a_fresh_buffer::tall\n"
      "    message::leaves_zeros::double\n"
      "    message::needs_a_device::0\n" +
      summary("FAILED", "4 passed; 5 failed; 0 ignored; 0 measured; 0 filtered out");
  // One string serves both ways of running the checks, so the two reports must agree in everything
  // but the placeholders.
  expect_failing_report_in_either_isolation(message_fixture, expected);
}

}  // namespace
}  // namespace tov::testing
