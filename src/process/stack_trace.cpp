/*
 * Renders the calling thread's stack as numbered text: capture_stack_trace has libbacktrace walk
 * the frames and hand them to append_frame, which builds the text in a Trace passed through the
 * data pointer. Errors are dropped, so a failed walk leaves the heading and whatever frames came
 * before it.
 */
#include "process/stack_trace.hpp"

#include <backtrace.h>

#include <cstdint>
#include <string_view>

#include "process/demangle.hpp"

namespace tov {
namespace {

struct Trace {
  std::initializer_list<std::string_view> skipped_prefixes;
  std::string text;
  int frame = 0;
  bool reached_caller = false;
};

bool is_skipped_frame(const Trace& trace, std::string_view function) {
  if (function.starts_with("tov::capture_stack_trace")) return true;
  for (const std::string_view prefix : trace.skipped_prefixes) {
    if (function.starts_with(prefix)) return true;
  }
  return false;
}

void ignore_error(void*, const char*, int) {}

int append_frame(void* data, std::uintptr_t, const char* file, int line, const char* function) {
  auto& trace = *static_cast<Trace*>(data);
  const std::string name = function != nullptr ? demangle(function) : "<unknown>";
  // Skipping ends for good at the first frame kept, so a function further out still shows even if
  // it matches a prefix. Returning 0 tells libbacktrace to go on.
  if (!trace.reached_caller && is_skipped_frame(trace, name)) return 0;
  trace.reached_caller = true;
  const std::string index = std::to_string(trace.frame++);
  // Right-aligns the index in four columns: 7 gets three spaces, 12 gets two. The size test keeps
  // the unsigned subtraction from wrapping at five digits.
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

std::string capture_stack_trace(std::initializer_list<std::string_view> skipped_prefixes) {
  Trace trace{skipped_prefixes, "stack backtrace:\n"};
  if (backtrace_state* state = shared_state()) {
    backtrace_full(state, 1, append_frame, ignore_error, &trace);
  }
  return trace.text;
}

}  // namespace tov
