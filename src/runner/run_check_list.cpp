#include "tov/run_check_list.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "check_failure/failure_report.hpp"
#include "check_failure/non_unwinding.hpp"
#include "process/captured_streams.hpp"
#include "process/forked_child.hpp"
#include "process/process_start.hpp"
#include "process/raw_output.hpp"
#include "runner/reporting/listing.hpp"
#include "runner/registered_checks.hpp"
#include "runner/reporting/marker_file.hpp"
#include "runner/reporting/reporter.hpp"
#include "runner/runner_error.hpp"
#include "runner/running/measuring.hpp"
#include "runner/running/running_checks.hpp"
#include "runner/running/scheduler.hpp"
#include "runner/selection/selection.hpp"
#include "runner/selection/shuffle.hpp"
#include "runner/settings/bench_plan.hpp"
#include "runner/settings/command_line.hpp"
#include "runner/settings/run_plan.hpp"
#include "runner/settings/test_engine.hpp"
#include "runner/unique_names.hpp"
#include "text/utf8.hpp"
#include "tov/check_failure.hpp"
#include "tov/run_registered_checks.hpp"

namespace tov {
namespace {

// The options of `command_line` (argument 0 first), each checked to be
// valid UTF-8, argument 0 too.
std::vector<std::string> options_of(std::span<const std::string> command_line) {
  for (std::size_t index = 0; index < command_line.size(); ++index) {
    if (!is_valid_utf8(command_line[index])) {
      raise_failure("argument " + std::to_string(index) +
                    " is not valid UTF-8: " + to_utf8_lossy(command_line[index]));
    }
  }
  return command_line.empty() ? std::vector<std::string>()
                              : std::vector<std::string>(command_line.begin() + 1,
                                                         command_line.end());
}

// Argument 0, valid UTF-8 by now.
std::string program_name(std::span<const std::string> command_line) {
  return command_line.empty() ? "..." : command_line.front();
}

// The program's file name, which names its JUnit suite.
std::string file_name(const std::string& program) {
  return program.substr(program.rfind('/') + 1);
}

std::string marker_error(std::string_view variable, const std::string& path) {
  return "cannot write " + std::string(variable) + " `" + path + "`: ";
}

struct RepetitionEnd {
  RunTally tally;
  bool stopped;  // a failure stopped it, and with it the repetitions
};

// Runs `selected` once, as repetition `repetition` (from 0) of the plan's,
// and reports it whole from its start to its summary.
// A run that measures benchmarks saves their figures, where asked, as each
// repetition ends: the last one's stand.
RepetitionEnd run_repetition(const std::vector<SelectedCheck>& selected, std::size_t filtered_out,
                             const RunPlan& plan, std::size_t repetition, Reporter& reporter,
                             const MeasuringRun* measuring) {
  const auto started = std::chrono::steady_clock::now();
  std::optional<std::uint64_t> seed;
  std::vector<SelectedCheck> reordered;
  if (plan.shuffle_seed) {
    seed = repetition_seed(*plan.shuffle_seed, repetition);
    reordered = shuffled(selected, *seed);
  }
  const std::vector<SelectedCheck>& order = seed ? reordered : selected;
  RunTally tally(order.size(), filtered_out);
  // A failure outside the checks fails the repetition it is heard in.
  tally.outside_failures_before = failures_reported_outside_checks();
  reporter.report(RunStarted{order.size(), seed,
                             plan.repetitions > 1 ? std::make_optional(repetition + 1)
                                                  : std::nullopt});
  schedule_checks(order, plan, reporter, tally);
  if (measuring != nullptr) measuring->save(tally);
  const bool stopped = tally.left_out_by_stop.has_value();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  reporter.report(RunFinished{tally, elapsed, !stopped && repetition + 1 < plan.repetitions});
  return {std::move(tally), stopped};
}

// Settles the run, opens its destinations, selects, runs and reports, as
// many times as the plan repeats it or until a failure stops it. True when
// no check failed. The premature-exit file, when the engine names one, is
// there from the start until the last summary has been written.
bool run(std::span<const CheckDescriptor* const> checks, const std::string& program,
         const RunSettings& settings,
         const RunnerEnvironment& environment, const TestEngine& engine,
         const RunnerTuning& tuning) {
  const auto clock_seed = static_cast<std::uint64_t>(
      std::chrono::system_clock::now().time_since_epoch().count());
  const RunPlan plan =
      settle_run(settings, environment, isatty(standard_output_fd) == 1, clock_seed, tuning);
  Reporter reporter =
      open_run_reporter(settings, plan.palette, file_name(program), engine.results_file);
  if (engine.shard_status_file) {
    touch_marker(*engine.shard_status_file,
                 marker_error("TEST_SHARD_STATUS_FILE", *engine.shard_status_file));
  }
  PrematureExitMarker premature_exit;
  if (engine.premature_exit_file) {
    premature_exit = PrematureExitMarker::create(
        *engine.premature_exit_file,
        marker_error("TEST_PREMATURE_EXIT_FILE", *engine.premature_exit_file));
  }
  const TerminationNotice termination_notice;
  const std::vector<SelectedCheck> selected = select_checks(checks, settings, engine.shard);
  // Read whether or not benchmarks run, so that a bad value is refused alike.
  const BenchPlan bench_plan = settle_bench_plan(environment);
  std::optional<MeasuringRun> measuring;
  if (settings.run_benchmarks) measuring.emplace(bench_plan);
  bool succeeded = true;
  std::optional<RunTally> last;
  for (std::size_t repetition = 0; repetition < plan.repetitions; ++repetition) {
    RepetitionEnd end =
        run_repetition(selected, checks.size() - selected.size(), plan, repetition, reporter,
                       measuring ? &*measuring : nullptr);
    succeeded = succeeded && run_succeeded(end.tally);
    last = std::move(end.tally);
    if (end.stopped) break;
  }
  reporter.close();
  premature_exit.remove();
  // Asked again: a helper's failure after the last summary still fails the run.
  succeeded = succeeded && (!last || run_succeeded(*last));
  end_exit_guard();
  return succeeded;
}

// Prints the usage text, lists `list` or runs it, as `command_line` (argument
// 0 first) says.
void run_checks(std::span<const CheckDescriptor* const> list,
                std::span<const std::string> command_line, const RunnerTuning& tuning) {
  // What the program printed with C stdio before the run comes before it.
  std::fflush(stdout);
  install_terminate_handler();
  install_capturing_streams();
  watch_for_forks();
  // Every error leaves through one of the two handlers below, which end the
  // process at once: workers still running are neither waited for nor joined.
  try {
    refuse_duplicate_names(list);
    const RunnerEnvironment environment = read_runner_environment();
    enable_stack_traces(stack_traces_wanted(environment));
    const std::vector<std::string> options = options_of(command_line);
    const std::string program = program_name(command_line);
    const CommandLine parsed = parse_command_line(options, environment);
    if (parsed.help) {
      OutputFile::standard_output(standard_output_error).write(usage_text(program));
      return;
    }
    const RunSettings& settings = parsed.settings;
    const TestEngine engine = settle_test_engine(environment);
    if (settings.log_file) {
      // No line end, on purpose: an error that follows (a log file that
      // cannot be opened) continues this line, as scripts expect.
      write_best_effort(standard_error_fd, "warning: `--logfile` is deprecated");
    }
    if (settings.list_only) {
      list_checks(list, settings, engine.shard);
      return;
    }
    if (!run(list, program, settings, environment, engine, tuning)) std::exit(failure_status);
  } catch (const RunnerError& error) {
    std::fflush(stdout);  // _Exit would drop what the checks printed with C stdio
    std::lock_guard lock(output_mutex());
    write_best_effort(standard_error_fd, "error: " + std::string(error.what()) + "\n");
    std::_Exit(failure_status);
  } catch (const CheckFailure&) {
    std::fflush(stdout);
    std::_Exit(failure_status);  // reported on standard error when it was raised
  }
}

}  // namespace

void run_check_list(const CheckDescriptor* const* checks, std::size_t length,
                    const RunnerTuning& tuning) {
  run_checks({checks, length}, process_arguments(), tuning);
}

void run_check_list(std::span<const CheckDescriptor* const> checks,
                    std::span<const std::string> command_line, const RunnerTuning& tuning) {
  run_checks(checks, command_line, tuning);
}

void run_registered_checks(const RunnerTuning& tuning) {
  run_registered_checks(process_arguments(), tuning);
}

void run_registered_checks(std::span<const std::string> command_line,
                           const RunnerTuning& tuning) {
  const std::vector<const CheckDescriptor*> checks = registered_checks();
  run_checks(checks, command_line, tuning);
}

}  // namespace tov
