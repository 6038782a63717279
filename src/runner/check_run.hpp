#pragma once

#include <span>

#include "runner/check_descriptor.hpp"
#include "runner/environment.hpp"
#include "runner/run_settings.hpp"

namespace tov {

// Runs the selected checks and writes the report to standard output. True
// when no check failed. Throws RunnerError when the report or the log cannot
// be written; raises a check failure on an invalid TOV_TEST_THREADS.
bool run_checks(std::span<const CheckDescriptor* const> checks, const RunSettings& settings,
                const RunnerEnvironment& environment, const RunnerTuning& tuning);

}  // namespace tov
