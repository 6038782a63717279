// Arbitrary command lines and environments through the parser, the settling
// of a run and the scheduling of one ignored check in each way of running
// checks (their starters are made for the settled thread count): every
// input ends in a run, the usage text or one of the runner's own error
// messages, never in a crash, a hang or a leak.
//
// Input: NUL-separated fields. The first is the TOV_TEST_THREADS value (or
// unset when it is "-"), the second TOV_TEST_NOCAPTURE likewise; the rest are
// the arguments after argument 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "process/capture_buffer.hpp"
#include "runner/results/event_sink.hpp"
#include "runner/runner_error.hpp"
#include "runner/running/scheduler.hpp"
#include "runner/settings/command_line.hpp"
#include "runner/settings/run_plan.hpp"
#include "tov/check_failure.hpp"

namespace {

std::vector<std::string> split(std::string_view input) {
  std::vector<std::string> fields;
  for (std::size_t end; (end = input.find('\0')) != std::string_view::npos;) {
    fields.emplace_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  fields.emplace_back(input);
  return fields;
}

std::optional<std::string> variable(const std::string& field) {
  if (field == "-") return std::nullopt;
  return field;
}

bool is_runner_message(std::string_view message) {
  for (const std::string_view start :
       {"Unrecognized option: '", "Argument to option '", "Option '",
        "the options --include-ignored and --ignored are mutually exclusive",
        "argument for --test-threads must ", "argument for --color must be auto, always, or never",
        "argument for --shuffle-seed must be a decimal number",
        "argument for --format must be pretty, terse, json or junit", "the option `--",
        "the format `"}) {
    if (message.starts_with(start)) return true;
  }
  return false;
}

class NoReport final : public tov::EventSink {
 public:
  void report(const tov::CheckStarted&) override {}
  void report(const tov::CheckFinished&) override {}
  void report(const tov::CheckRunningLong&) override {}
};

// The plan's thread count through a thread per check, reused workers and
// child processes, with nothing run: an ignored check starts no thread and
// no process.
void schedule_ignored_check(tov::RunPlan plan) {
  static constexpr tov::CheckDescriptor ignored{.name = "fuzz::ignored", .ignore = true};
  const std::vector<tov::SelectedCheck> selected{{&ignored, true}};
  for (const auto& [reuse, isolate] : {std::pair{false, false}, {true, false}, {false, true}}) {
    plan.reuse_worker_threads = reuse;
    plan.isolate_checks = isolate;
    NoReport events;
    tov::RunTally tally(selected.size());
    tov::schedule_checks(selected, plan, events, tally);
    if (tally.ignored != 1) __builtin_trap();
  }
}

std::optional<tov::TerminalDescription> no_terminal(const std::optional<std::string>&,
                                                    const std::optional<std::string>&) {
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields =
      split(std::string_view(reinterpret_cast<const char*>(data), size));
  tov::RunnerEnvironment environment;
  environment.test_threads = variable(fields.front());
  fields.erase(fields.begin());
  if (!fields.empty()) {
    environment.no_capture = variable(fields.front());
    fields.erase(fields.begin());
  }
  environment.experimental = "1";
  // A failure report goes into a buffer, not to the fuzzer's output.
  const tov::CaptureScope capture(std::make_shared<tov::CaptureBuffer>());
  try {
    const tov::CommandLine command_line = tov::parse_command_line(fields, environment);
    if (command_line.help) {
      (void)tov::usage_text("fuzz");
      return 0;
    }
    schedule_ignored_check(
        tov::settle_run(command_line.settings, environment, true, 0, {}, no_terminal));
  } catch (const tov::RunnerError& error) {
    if (!is_runner_message(error.what())) __builtin_trap();
  } catch (const tov::CheckFailure& failure) {
    if (!failure.message().starts_with("TOV_TEST_THREADS is `")) __builtin_trap();
  }
  return 0;
}
