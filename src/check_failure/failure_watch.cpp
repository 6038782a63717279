/*
 * Routes the check failures of a thread to the record of its innermost watch. note_raised_failure
 * adds an entry as Raised, and note_failure_left_check or went_on_after later settles it, so
 * first_raised looks for entries that neither has settled. record_failure reports and adds its
 * entry as WentOn at once, without throwing. Inside an ExpectingFailure scope, went_on_after and
 * record_failure throw instead and leave the record untouched.
 */
#include "check_failure/failure_watch.hpp"

#include "check_failure/failure_report.hpp"
#include "process/thread_scope.hpp"
#include "tov/check_failure.hpp"
#include "tov/detail/assertion_handler.hpp"
#include "tov/failure_assertions.hpp"

namespace tov {
namespace {

using Watches = ThreadScopes<FailureWatch>;

// The calling thread inside check_raises_failure for the scope's life.
class ExpectingFailure {
 public:
  ExpectingFailure() noexcept : outer_(ThreadScopes<ExpectingFailure>::enter(this)) {}
  ~ExpectingFailure() { ThreadScopes<ExpectingFailure>::leave(outer_); }
  ExpectingFailure(const ExpectingFailure&) = delete;
  ExpectingFailure& operator=(const ExpectingFailure&) = delete;

 private:
  ExpectingFailure* outer_;
};

// `failure` now has `fate` in the thread's record; one thrown by hand,
// never noted as raised, is added so.
void settle(const CheckFailure& failure, FailureFate fate) {
  FailureWatch* const watch = Watches::innermost();
  if (watch == nullptr) return;
  const RaisedFailure raised{failure.message(), failure.location()};
  if (!watch->record().settle(raised, fate)) watch->record().add(raised, fate);
}

std::optional<RaisedFailure> first_of(const FailureRecord& record, FailureFate fate) {
  return first_with(record.failures(), fate);
}

}  // namespace

// own_ is not constructed yet when it is passed on, which is fine because the other constructor
// only stores its address.
FailureWatch::FailureWatch() noexcept : FailureWatch(own_) {}

FailureWatch::FailureWatch(FailureRecord& record) noexcept
    : record_(&record), outer_(Watches::enter(this)) {}

FailureWatch::~FailureWatch() { Watches::leave(outer_); }

std::optional<RaisedFailure> FailureWatch::first_raised() const {
  return first_of(*record_, FailureFate::Raised);
}

std::optional<RaisedFailure> FailureWatch::first_recorded() const {
  return first_of(*record_, FailureFate::WentOn);
}

void note_raised_failure(const std::string& message, const SourceLocation& location) {
  if (FailureWatch* const watch = Watches::innermost()) {
    watch->record().add({message, location}, FailureFate::Raised);
  }
}

void note_failure_left_check(const CheckFailure& failure) { settle(failure, FailureFate::EndedCheck); }

// Must be called from within a catch handler: the bare rethrow needs an exception being handled,
// and without one it ends the program.
void detail::went_on_after(const CheckFailure& failure) {
  // Inside check_raises_failure the failure is that assertion's to judge.
  if (failure_expected()) throw;
  settle(failure, FailureFate::WentOn);
}

void record_failure(std::string message, SourceLocation location) {
  if (failure_expected()) throw CheckFailure(std::move(message), location);
  // The report comes before the message is moved into the record below, since it still reads the
  // text.
  write_failure_report(message, location);
  // A helper's report added it to its check's record already.
  if (FailureWatch* const watch = Watches::innermost()) {
    watch->record().add({std::move(message), location}, FailureFate::WentOn);
  }
}

bool failure_expected() noexcept { return ThreadScopes<ExpectingFailure>::innermost() != nullptr; }

std::optional<std::string> detail::expected_failure_message(void (*call)(void*), void* context) {
  try {
    // Declared inside the try block so that unwinding ends the scope before the handler runs.
    // Exceptions other than CheckFailure pass through to the caller, and the scope ends for them
    // too.
    const ExpectingFailure expecting;
    call(context);
  } catch (const CheckFailure& failure) {
    return failure.message();
  }
  return std::nullopt;
}

}  // namespace tov
