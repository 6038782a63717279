#include "runner/running/running_checks.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "process/raw_output.hpp"
#include "runner/runner_error.hpp"

namespace tov {
namespace {

struct Running {
  std::mutex mutex;
  std::vector<std::string_view> names;  // in the order the checks started
};

// Never destroyed: exit handlers read it after static destructors may have run.
Running& running() {
  static auto* const state = new Running;
  return *state;
}

void on_exit_while_running() {
  std::string line;
  {
    std::lock_guard lock(running().mutex);
    if (running().names.empty()) return;
    line = "error: the process exited while tests were running: ";
    const char* separator = "";
    for (const std::string_view name : running().names) {
      line.append(std::exchange(separator, ", ")).append(name);
    }
  }
  std::lock_guard output(output_mutex());
  (void)write_all(standard_error_fd, line + "\n");
  std::_Exit(failure_status);
}

void guard_exit_while_checks_run() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit(on_exit_while_running);
    std::at_quick_exit(on_exit_while_running);
  });
}

}  // namespace

RunningCheck::RunningCheck(std::string_view name) : name_(name) {
  guard_exit_while_checks_run();
  std::lock_guard lock(running().mutex);
  running().names.push_back(name_);
}

RunningCheck::~RunningCheck() {
  std::lock_guard lock(running().mutex);
  auto& names = running().names;
  names.erase(std::find(names.begin(), names.end(), name_));
}

}  // namespace tov
