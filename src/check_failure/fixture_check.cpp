#include <exception>

#include "check_failure/check_context.hpp"
#include "tov/check_registration.hpp"
#include "tov/failure_context.hpp"

namespace tov {

EntryResult run_fixture_check(void* (*set_up)(), void (*body)(void*), void (*tear_down)(void*)) {
  void* fixture = nullptr;
  {
    const FailureContext in_set_up("fixture set-up");
    fixture = set_up();
  }
  const auto torn_down = [&] {
    const FailureContext in_tear_down("fixture tear-down");
    tear_down(fixture);
  };
  // The body's ending waits until the fixture is gone, so that the tear-down
  // runs as after a return and may report failures of its own.
  std::exception_ptr body_ended;
  try {
    body(fixture);
  } catch (...) {
    if (handling_thread_exit()) {
      torn_down();
      throw;  // pthread_exit: the thread must go on ending
    }
    body_ended = std::current_exception();
  }
  torn_down();
  if (body_ended) std::rethrow_exception(body_ended);
  return EntryResult::success();
}

}  // namespace tov
