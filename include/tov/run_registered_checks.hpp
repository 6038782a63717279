#pragma once

#include "tov/language_version.hpp"

#include <span>
#include <string>
#include <vector>

#include "tov/runner_tuning.hpp"

namespace tov {

// Runs every check TOV_CHECK registered in the program, in the order of
// their names, as run_check_list runs a list: reads the process's arguments
// and environment, then prints the usage text, lists the checks, or runs
// them and reports. Two checks of one name are refused before anything
// runs, with an "error: " line naming both. Returns only when that
// succeeded; otherwise ends the process with status 101.
void run_registered_checks(const RunnerTuning& tuning = {});

// The same with a command line of the program's instead of the process's:
// argument 0 (the program's name) first, then the runner's options. A main
// that takes flags of its own hands the runner the rest:
//
//   int main(int argc, char** argv) {
//     std::vector<std::string> rest = take_my_own_flags(argc, argv);
//     tov::run_registered_checks(rest);
//   }
void run_registered_checks(std::span<const std::string> command_line,
                           const RunnerTuning& tuning = {});

// The same with main's own argc and argv.
inline void run_registered_checks(int argc, const char* const* argv,
                                  const RunnerTuning& tuning = {}) {
  const std::vector<std::string> command_line(argv, argv + (argc > 0 ? argc : 0));
  run_registered_checks(command_line, tuning);
}

}  // namespace tov
