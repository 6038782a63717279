#pragma once

#include <string>
#include <vector>

#include "runner/settings/environment.hpp"
#include "runner/settings/run_settings.hpp"

namespace tov {

struct CommandLine {
  bool help = false;  // print the usage text and nothing else
  RunSettings settings;
};

// Turns the arguments after argument 0 into settings. Throws RunnerError with
// the exact message of the first problem: a scan error, an option given
// twice, an experimental option without its switch, then a bad setting.
// Reads from `environment` only whether experimental features may be asked
// for and a test engine's filter (TESTBRIDGE_TEST_ONLY, Bazel's
// --test_filter), the filter when the arguments give none; what else the
// environment decides is settled for a run alone.
CommandLine parse_command_line(const std::vector<std::string>& arguments,
                               const RunnerEnvironment& environment);

// The usage text for argument 0 `program` ("..." when the process has none).
std::string usage_text(std::string_view program);

}  // namespace tov
