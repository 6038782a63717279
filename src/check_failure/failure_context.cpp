#include "tov/failure_context.hpp"

#include <utility>

#include "check_failure/context_lines.hpp"

namespace tov {
namespace {
// The innermost context on this thread, and the lines a helper inherited
// from the thread that started it.
thread_local const FailureContext* innermost = nullptr;
thread_local const std::vector<std::string>* inherited = nullptr;

void append_chain(std::vector<std::string>& lines, const FailureContext* context) {
  if (context == nullptr) return;
  append_chain(lines, context->outer());
  lines.push_back(context->line());
}
}  // namespace

FailureContext::FailureContext(std::string line) noexcept
    : line_(std::move(line)), outer_(std::exchange(innermost, this)) {}

FailureContext::~FailureContext() { innermost = outer_; }

std::vector<std::string> context_lines() {
  std::vector<std::string> lines;
  if (inherited != nullptr) lines = *inherited;
  append_chain(lines, innermost);
  return lines;
}

bool has_context() noexcept { return innermost != nullptr || inherited != nullptr; }

InheritedContext::InheritedContext(std::vector<std::string> lines) noexcept
    : lines_(std::move(lines)), previous_(std::exchange(inherited, &lines_)) {}

InheritedContext::~InheritedContext() { inherited = previous_; }

}  // namespace tov
