#include "check_failure/stack_trace.hpp"

#include <backtrace.h>
#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tov {
namespace {

std::string demangle(const char* symbol) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(symbol);
}

struct Trace {
  std::string text;
  int frame = 0;
};

void ignore_error(void*, const char*, int) {}

int append_frame(void* data, std::uintptr_t, const char* file, int line, const char* function) {
  auto& trace = *static_cast<Trace*>(data);
  const std::string index = std::to_string(trace.frame++);
  trace.text.append(index.size() < 4 ? 4 - index.size() : 0, ' ');
  trace.text += index + ": " + (function != nullptr ? demangle(function) : "<unknown>") + "\n";
  if (file != nullptr) {
    trace.text += "             at " + std::string(file) + ":" + std::to_string(line) + "\n";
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
  Trace trace{"stack backtrace:\n", 0};
  if (backtrace_state* state = shared_state()) {
    backtrace_full(state, 1, append_frame, ignore_error, &trace);
  }
  return trace.text;
}

}  // namespace tov
