#pragma once

#include <gtest/gtest.h>

#include <string>

#include "e2e/programs.hpp"

namespace tov::testing {

// Runs `program` on one thread, a thread per check and then a child process
// per check, and holds each run to the same failing report, byte for byte,
// with nothing on standard error.
inline void expect_failing_report_in_either_isolation(const std::string& program,
                                                      const std::string& expected) {
  for (const std::string isolation : {"thread", "process"}) {
    SCOPED_TRACE(isolation);
    const ChildResult result = run_child(
        program,
        {.arguments = {"--test-threads", "1"}, .environment = {{"TOV_TEST_ISOLATION", isolation}}});
    EXPECT_EQ(normalised(result.out), expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, failure_status);
  }
}

}  // namespace tov::testing
