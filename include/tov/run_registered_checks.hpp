#pragma once

#include "tov/language_version.hpp"

#include "tov/runner_tuning.hpp"

namespace tov {

// Runs every check TOV_CHECK registered in the program, in the order of
// their names, as run_check_list runs a list: reads the process's arguments
// and environment, then prints the usage text, lists the checks, or runs
// them and reports. Two checks of one name are refused before anything
// runs, with an "error: " line naming both. Returns only when that
// succeeded; otherwise ends the process with status 101.
void run_registered_checks(const RunnerTuning& tuning = {});

}  // namespace tov
