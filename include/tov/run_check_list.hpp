#pragma once

#include "tov/language_version.hpp"

#include <cstddef>
#include <span>
#include <string>

#include "tov/check_descriptor.hpp"
#include "tov/runner_tuning.hpp"

namespace tov {

// Reads the process's arguments and environment, then prints the usage text,
// lists the checks, or runs them and reports, in the list's order. Two
// checks of one name are refused before anything runs, with an "error: "
// line naming both. Returns only when that succeeded; otherwise ends the
// process with status 101. tov::run_registered_checks needs no list.
void run_check_list(const CheckDescriptor* const* checks, std::size_t length,
                    const RunnerTuning& tuning = {});

// The same for a list made by check_list.
inline void run_check_list(std::span<const CheckDescriptor* const> checks,
                           const RunnerTuning& tuning = {}) {
  run_check_list(checks.data(), checks.size(), tuning);
}

// The same with a command line of the program's instead of the process's,
// argument 0 first (see run_registered_checks).
void run_check_list(std::span<const CheckDescriptor* const> checks,
                    std::span<const std::string> command_line, const RunnerTuning& tuning = {});

}  // namespace tov
