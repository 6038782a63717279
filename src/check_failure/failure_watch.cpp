#include "check_failure/failure_watch.hpp"

#include "tov/check_failure.hpp"
#include "tov/expectations.hpp"
#include "tov/failure_assertions.hpp"

namespace tov {
namespace {

thread_local FailureWatch* open_watch = nullptr;
thread_local unsigned expecting_failure = 0;
thread_local unsigned keeping_going = 0;

// The calling thread counted into a section (expecting a failure, keeping
// going) for the scope's life.
class Inside {
 public:
  explicit Inside(unsigned& depth) noexcept : depth_(depth) { ++depth_; }
  ~Inside() { --depth_; }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  unsigned& depth_;
};

}  // namespace

FailureWatch::FailureWatch() noexcept : outer_(open_watch) { open_watch = this; }

FailureWatch::~FailureWatch() { open_watch = outer_; }

void note_raised_failure(const std::string& message, const SourceLocation& location) {
  if (open_watch == nullptr) return;
  std::optional<RaisedFailure>& first =
      keeping_going > 0 ? open_watch->first_recorded_ : open_watch->first_;
  if (!first) first = RaisedFailure{message, location};
}

void keep_going_through(void (*call)(void*), void* context) {
  try {
    const Inside keeping(keeping_going);
    call(context);
  } catch (const CheckFailure&) {
    // Inside check_raises_failure the failure is that assertion's to judge.
    if (failure_expected()) throw;
  }
}

bool failure_expected() noexcept { return expecting_failure > 0; }

std::optional<std::string> expected_failure_message(void (*call)(void*), void* context) {
  try {
    const Inside expecting(expecting_failure);
    call(context);
  } catch (const CheckFailure& failure) {
    return failure.message();
  }
  return std::nullopt;
}

}  // namespace tov
