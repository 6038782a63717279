/*
 * Collects the context lines for the calling thread's failure reports from two per-thread chains,
 * its own live contexts and the lines it inherited. Objects link themselves in when constructed
 * and restore the outer one when destroyed, so they must end in reverse order.
 */
#include "tov/failure_context.hpp"

#include <utility>

#include "check_failure/context_lines.hpp"
#include "process/thread_scope.hpp"

namespace tov {
namespace {
// The innermost context on this thread, and the lines a helper inherited
// from the thread that started it.
using Contexts = ThreadScopes<const FailureContext>;
using Inherited = ThreadScopes<const InheritedContext>;

// The chain links inner to outer, so recursing before adding reverses it: B opened inside A gives
// A, then B.
void append_chain(std::vector<std::string>& lines, const FailureContext* context) {
  if (context == nullptr) return;
  append_chain(lines, context->outer());
  lines.push_back(context->line());
}
}  // namespace

FailureContext::FailureContext(std::string line) noexcept
    : line_(std::move(line)), outer_(Contexts::enter(this)) {}

FailureContext::~FailureContext() { Contexts::leave(outer_); }

std::vector<std::string> context_lines() {
  std::vector<std::string> lines;
  if (const InheritedContext* const inherited = Inherited::innermost()) lines = inherited->lines();
  append_chain(lines, Contexts::innermost());
  return lines;
}

bool has_context() noexcept {
  return Contexts::innermost() != nullptr || Inherited::innermost() != nullptr;
}

InheritedContext::InheritedContext(std::vector<std::string> lines) noexcept
    : lines_(std::move(lines)), outer_(Inherited::enter(this)) {}

InheritedContext::~InheritedContext() { Inherited::leave(outer_); }

}  // namespace tov
