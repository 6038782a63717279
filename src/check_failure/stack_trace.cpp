#include "check_failure/stack_trace.hpp"

#include <backtrace.h>

#include <cstdint>
#include <string_view>

#include "check_failure/demangle.hpp"

namespace tov {
namespace {

struct Trace {
  std::string text;
  int frame = 0;
  bool reached_caller = false;
};

// The trace starts where the failure was raised, not inside the reporting.
bool is_reporting_frame(std::string_view function) {
  for (const std::string_view reporting :
       {"tov::capture_stack_trace", "tov::failure_report_trailer", "tov::write_failure_report",
        "tov::raise_failure"}) {
    if (function.starts_with(reporting)) return true;
  }
  return false;
}

void ignore_error(void*, const char*, int) {}

int append_frame(void* data, std::uintptr_t, const char* file, int line, const char* function) {
  auto& trace = *static_cast<Trace*>(data);
  const std::string name = function != nullptr ? demangle(function) : "<unknown>";
  if (!trace.reached_caller && is_reporting_frame(name)) return 0;
  trace.reached_caller = true;
  const std::string index = std::to_string(trace.frame++);
  trace.text.append(index.size() < 4 ? 4 - index.size() : 0, ' ');
  trace.text += index + ": " + name + "\n";
  if (file != nullptr) {
    // Sources are recorded relative to the project root; some compilers
    // spell that "./src/..." where others say "src/...".
    std::string_view path = file;
    if (path.starts_with("./")) path.remove_prefix(2);
    trace.text += "             at " + std::string(path) + ":" + std::to_string(line) + "\n";
  }
  return 0;
}

backtrace_state* shared_state() {
  // libbacktrace's state is built once per process and is safe to share.
  static backtrace_state* const state = backtrace_create_state(nullptr, 1, ignore_error, nullptr);
  return state;
}

}  // namespace

std::string capture_stack_trace() {
  Trace trace{"stack backtrace:\n"};
  if (backtrace_state* state = shared_state()) {
    backtrace_full(state, 1, append_frame, ignore_error, &trace);
  }
  return trace.text;
}

}  // namespace tov
