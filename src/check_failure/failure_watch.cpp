#include "check_failure/failure_watch.hpp"

#include "tov/check_failure.hpp"
#include "tov/failure_assertions.hpp"

namespace tov {
namespace {

thread_local FailureWatch* open_watch = nullptr;
thread_local unsigned expecting_failure = 0;

}  // namespace

FailureWatch::FailureWatch() noexcept : outer_(open_watch) { open_watch = this; }

FailureWatch::~FailureWatch() { open_watch = outer_; }

void note_raised_failure(const std::string& message, const SourceLocation& location) {
  if (open_watch != nullptr && !open_watch->first_) open_watch->first_ = {message, location};
}

bool failure_expected() noexcept { return expecting_failure > 0; }

std::optional<std::string> expected_failure_message(void (*call)(void*), void* context) {
  struct Expecting {
    Expecting() noexcept { ++expecting_failure; }
    ~Expecting() { --expecting_failure; }
    Expecting(const Expecting&) = delete;
    Expecting& operator=(const Expecting&) = delete;
  };
  try {
    const Expecting expecting;
    call(context);
  } catch (const CheckFailure& failure) {
    return failure.message();
  }
  return std::nullopt;
}

}  // namespace tov
