#include <exception>

#include "check_failure/check_context.hpp"
#include "tov/check_failure.hpp"
#include "tov/check_registration.hpp"
#include "tov/failure_context.hpp"
#include "tov/skip.hpp"

namespace tov {
namespace {

// Calls one part of a fixture in its context. What it throws that is not a
// check failure, a skip or the thread's exit fails the check as the
// runner's boundary would fail it (at the check's declaration), but from
// inside the context, so that the report says which part threw.
template <typename Part>
auto in_context(const char* context_line, Part part) {
  const FailureContext context(context_line);
  try {
    return part();
  } catch (const CheckFailure&) {
    throw;
  } catch (const CheckSkipped&) {
    throw;
  } catch (...) {
    if (handling_thread_exit()) throw;
    const CheckContextHandle check = current_check_context();
    raise_failure(describe_current_exception(), check ? check->declared_at : SourceLocation());
  }
}

}  // namespace

EntryResult run_fixture_check(void* (*set_up)(), void (*body)(void*), void (*tear_down)(void*)) {
  detail::run_fixture(
      set_up,
      [](void* fixture, const void* with) { (*static_cast<void (*const*)(void*)>(with))(fixture); },
      &body, tear_down);
  return EntryResult::success();
}

void detail::run_fixture(void* (*set_up)(), void (*body)(void* fixture, const void* with),
                         const void* with, void (*tear_down)(void*)) {
  void* const fixture = in_context("fixture set-up", set_up);
  const auto torn_down = [&] { in_context("fixture tear-down", [&] { tear_down(fixture); }); };
  // The body's ending waits until the fixture is gone, so that the tear-down
  // runs as after a return and may report failures of its own.
  std::exception_ptr body_ended;
  try {
    body(fixture, with);
  } catch (...) {
    if (handling_thread_exit()) {
      torn_down();
      throw;  // pthread_exit: the thread must go on ending
    }
    body_ended = std::current_exception();
  }
  torn_down();
  if (body_ended) std::rethrow_exception(body_ended);
}

}  // namespace tov
