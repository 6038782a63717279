#pragma once

#include <chrono>
#include <string>

#include "runner/results/run_events.hpp"
#include "runner/terminal/palette.hpp"

// Text the pretty and terse formats share.
namespace tov {

// "\nrunning <n> test(s)\n", then "shuffle seed: <seed>\n" when shuffling.
std::string run_start_text(const RunStarted& event);

// "test <name> has been running for over <n> seconds\n"
std::string long_running_text(const CheckRunningLong& event);

// Appends the result word, coloured: "ok", "FAILED", "ignored" or
// "ignored, <reason>".
void append_result_word(std::string& text, const CompletedCheck& completed,
                        const Palette& palette);

// The successes section when `show_output`, the failures section when a check
// failed, then the summary line, and "stopped at the first failure: <n>
// test(s) left out" when a failure stopped the run.
std::string run_end_text(const RunFinished& event, const Palette& palette, bool show_output);

// "<name>: test" or "<name>: benchmark".
std::string listed_line(const CheckListed& event);

}  // namespace tov
