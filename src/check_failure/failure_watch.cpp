#include "check_failure/failure_watch.hpp"

#include "tov/check_failure.hpp"
#include "tov/expectations.hpp"
#include "tov/failure_assertions.hpp"

namespace tov {
namespace {

thread_local FailureWatch* open_watch = nullptr;
thread_local unsigned expecting_failure = 0;

// The calling thread counted into a section (expecting a failure) for the
// scope's life.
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
  ++open_watch->noted_;
  if (!open_watch->first_) open_watch->first_ = RaisedFailure{message, location};
}

void went_on_after(const CheckFailure& failure) {
  // Inside check_raises_failure the failure is that assertion's to judge.
  if (failure_expected()) throw;
  FailureWatch* watch = open_watch;
  if (watch == nullptr || watch->noted_ == 0) return;
  // The failure being handled is the last one noted: when it is the only
  // one, it is also the first, which it must no longer stand for.
  if (!watch->first_recorded_) watch->first_recorded_ = RaisedFailure{failure.message(), failure.location()};
  if (--watch->noted_ == 0) watch->first_.reset();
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
