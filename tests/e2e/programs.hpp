#pragma once

#include <string>

#include "support/child_process.hpp"

namespace tov::testing {

inline const std::string self_check = TOV_SELF_CHECK;
inline const std::string fixture = TOV_FIXTURE;
inline const std::string stress_fixture = TOV_STRESS_FIXTURE;
inline const std::string layout_tool_program = TOV_LAYOUT_TOOL;
inline const std::string hostile_fixture = TOV_HOSTILE_FIXTURE;
inline const std::string registered_fixture = TOV_REGISTERED_FIXTURE;
inline const std::string family_fixture = TOV_FAMILY_FIXTURE;
inline const std::string comparison_fixture = TOV_COMPARISON_FIXTURE;
inline const std::string bench_fixture = TOV_BENCH_FIXTURE;
inline const std::string message_fixture = TOV_MESSAGE_FIXTURE;
inline const std::string gemm_bench = TOV_GEMM_BENCH;
inline const std::string duplicate_name_fixture = TOV_DUPLICATE_NAME_FIXTURE;

inline constexpr int failure_status = 101;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve terabytes of address space, report stack
// overflows themselves and must come before any preloaded library.
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's exit in a forked child waits for good on a thread the
// child does not have.
inline constexpr bool thread_sanitized = true;
#else
inline constexpr bool thread_sanitized = false;
#endif

inline const std::string passing_report =
    "\nrunning 1 test\n"
    "test tests::amp_block_layouts_are_bijections ... ok\n"
    "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in <time>s\n\n";

inline const std::string stack_trace_note =
    "note: run with `TOV_BACKTRACE=1` environment variable to display a stack trace\n";

// A summary line's counts, with the time normalised.
inline std::string summary(const std::string& verdict, const std::string& counts) {
  return "\ntest result: " + verdict + ". " + counts + "; finished in <time>s\n\n";
}

// What CTest's output says of the test `name`: "passed", "failed", or
// "missing" when it names no such test.
inline std::string ctest_verdict(const std::string& ctest_output, const std::string& name) {
  const std::size_t at = ctest_output.find(" " + name + " ");
  if (at == std::string::npos) return "missing";
  const std::string line = ctest_output.substr(at, ctest_output.find('\n', at) - at);
  if (line.find("   Passed") != std::string::npos) return "passed";
  return line.find("***Skipped") != std::string::npos ? "skipped" : "failed";
}

}  // namespace tov::testing
