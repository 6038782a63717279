#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tov/check_failure.hpp"
#include "tov/source_location.hpp"

namespace tov {

// A check failure raised on a thread while a watch was open there.
struct RaisedFailure {
  std::string message;
  SourceLocation location;
};

// Watches the calling thread for the check failures it raises while the
// watch lives, keeping the first. When the check's entry function returns
// after one was raised, the check caught it, and it still fails the check.
class FailureWatch {
 public:
  FailureWatch() noexcept;
  ~FailureWatch();
  FailureWatch(const FailureWatch&) = delete;
  FailureWatch& operator=(const FailureWatch&) = delete;

  const std::optional<RaisedFailure>& first_raised() const noexcept { return first_; }
  // The first failure an expectation recorded: the check went on, and fails
  // when it ends.
  const std::optional<RaisedFailure>& first_recorded() const noexcept { return first_recorded_; }

 private:
  friend void note_raised_failure(const std::string& message, const SourceLocation& location);

  friend void went_on_after(const CheckFailure& failure);

  std::optional<RaisedFailure> first_;
  std::optional<RaisedFailure> first_recorded_;
  std::size_t noted_ = 0;  // failures raised here and not gone on after
  FailureWatch* outer_;
};

// Tells the thread's open watch, if any, of a failure being raised.
void note_raised_failure(const std::string& message, const SourceLocation& location);

// Whether the thread is inside tov::check_raises_failure, which expects the
// failure: it is neither reported nor noted, only thrown to the assertion.
bool failure_expected() noexcept;

}  // namespace tov
