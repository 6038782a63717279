#pragma once

#include <optional>

#include "check_failure/failure_record.hpp"
#include "tov/check_failure.hpp"
#include "tov/source_location.hpp"

namespace tov {

// Watches the calling thread for the check failures raised on it while the
// watch lives, adding each to a record: the check's, or the watch's own.
class FailureWatch {
 public:
  FailureWatch() noexcept;
  explicit FailureWatch(FailureRecord& record) noexcept;
  ~FailureWatch();
  FailureWatch(const FailureWatch&) = delete;
  FailureWatch& operator=(const FailureWatch&) = delete;

  FailureRecord& record() const noexcept { return *record_; }
  // The first failure raised that the check's own code caught.
  std::optional<RaisedFailure> first_raised() const;
  // The first failure an expectation recorded: the check went on, and fails
  // when it ends.
  std::optional<RaisedFailure> first_recorded() const;

 private:
  FailureRecord own_;
  FailureRecord* record_;
  FailureWatch* outer_;
};

// Tells the thread's watch, if any, of a failure being raised.
void note_raised_failure(const std::string& message, const SourceLocation& location);

// Tells the thread's watch, if any, that `failure` left the check's entry
// function.
void note_failure_left_check(const CheckFailure& failure);

// Whether the thread is inside tov::check_raises_failure, which expects the
// failure: it is neither reported nor noted, only thrown to the assertion.
bool failure_expected() noexcept;

}  // namespace tov
