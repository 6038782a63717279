/*
 * Keeps failures in a vector guarded by one mutex and changes a fate in place once the outcome is
 * known. Adding and settling both call the listener before the lock is released, so it sees each
 * state in turn. Readers get a copy from failures(), which first_with can search without the lock.
 */
#include "check_failure/failure_record.hpp"

#include <algorithm>
#include <utility>

namespace tov {
namespace {

bool same_failure(const RaisedFailure& one, const RaisedFailure& other) {
  return one.message == other.message && one.location.file() == other.location.file() &&
         one.location.line() == other.location.line() &&
         one.location.column() == other.location.column();
}

}  // namespace

void FailureRecord::add(RaisedFailure failure, FailureFate fate) {
  RecordedFailure recorded{std::move(failure), fate};
  std::lock_guard lock(mutex_);
  failures_.push_back(std::move(recorded));
  tell();
}

bool FailureRecord::settle(const RaisedFailure& failure, FailureFate fate) {
  std::lock_guard lock(mutex_);
  // Searching backwards stops at the newest entry still Raised, and only that one is compared:
  // with A then B both Raised, settling A returns false and changes nothing.
  const auto last = std::find_if(failures_.rbegin(), failures_.rend(), [](const auto& each) {
    return each.fate == FailureFate::Raised;
  });
  if (last == failures_.rend() || !same_failure(last->failure, failure)) return false;
  last->fate = fate;
  tell();
  return true;
}

std::vector<RecordedFailure> FailureRecord::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

void FailureRecord::listen(Listener listener, void* context) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
  listener_context_ = context;
}

void FailureRecord::tell() const {
  // The caller holds mutex_, which is not recursive, so a listener that calls back into this
  // record would deadlock.
  if (listener_ != nullptr) listener_(listener_context_, failures_);
}

std::optional<RaisedFailure> first_with(const std::vector<RecordedFailure>& failures,
                                        FailureFate fate) {
  const auto first = std::find_if(failures.begin(), failures.end(),
                                  [fate](const auto& each) { return each.fate == fate; });
  if (first == failures.end()) return std::nullopt;
  return first->failure;
}

}  // namespace tov
