#include "runner/run_check_list.hpp"

#include <cstdlib>
#include <span>

#include "check_failure/check_failure.hpp"
#include "check_failure/process_output.hpp"
#include "check_failure/utf8.hpp"
#include "runner/check_run.hpp"
#include "runner/command_line.hpp"
#include "runner/listing.hpp"
#include "runner/output_file.hpp"
#include "runner/process_start.hpp"
#include "runner/runner_error.hpp"

namespace tov {
namespace {

constexpr int failure_status = 101;

std::vector<std::string> command_line_arguments() {
  const auto& all = process_arguments();
  for (std::size_t index = 0; index < all.size(); ++index) {
    if (!is_valid_utf8(all[index])) {
      raise_failure("argument " + std::to_string(index) +
                    " is not valid UTF-8: " + to_utf8_lossy(all[index]));
    }
  }
  return all.empty() ? std::vector<std::string>()
                     : std::vector<std::string>(all.begin() + 1, all.end());
}

// Argument 0, valid UTF-8 by now.
std::string program_name() {
  const auto& all = process_arguments();
  return all.empty() ? "..." : all.front();
}

// Ends the process at once: workers may still be running.
[[noreturn]] void end_with_failure() { std::_Exit(failure_status); }

}  // namespace

void run_check_list(const CheckDescriptor* const* checks, std::size_t length,
                    const RunnerTuning& tuning) {
  const std::span<const CheckDescriptor* const> list(checks, length);
  try {
    const std::vector<std::string> arguments = command_line_arguments();
    const RunnerEnvironment environment = read_runner_environment();
    const CommandLine command_line = parse_command_line(arguments, environment);
    if (command_line.help) {
      OutputFile::standard_output("failed to write to standard output: ")
          .write(usage_text(program_name()));
      return;
    }
    const RunSettings& settings = command_line.settings;
    if (settings.log_file) {
      (void)write_all(standard_error_fd, "warning: `--logfile` is deprecated");
    }
    if (settings.list_only) {
      list_checks(list, settings);
      return;
    }
    if (!run_checks(list, settings, environment, tuning)) std::exit(failure_status);
  } catch (const RunnerError& error) {
    std::lock_guard lock(output_mutex());
    (void)write_all(standard_error_fd, "error: " + std::string(error.what()) + "\n");
    end_with_failure();
  } catch (const CheckFailure&) {
    end_with_failure();  // reported on standard error when it was raised
  }
}

}  // namespace tov
