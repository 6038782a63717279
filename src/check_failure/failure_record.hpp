#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tov/source_location.hpp"

namespace tov {

// A check failure: its message and where it was raised.
struct RaisedFailure {
  std::string message;
  SourceLocation location;
};

// What became of a failure a check's record holds.
enum class FailureFate : std::uint8_t {
  Raised,      // thrown on the check's thread and not seen since: caught by the check's own code
  EndedCheck,  // left the check's entry function, or ended its thread
  WentOn,      // recorded by an expectation, the check going on
  OnHelper,    // raised on a helper thread while the check ran
};

struct RecordedFailure {
  RaisedFailure failure;
  FailureFate fate;
};

// Every failure of one check in the order raised, its own thread's and its
// helpers', each with what became of it: the check's verdict is read from
// here. Raising adds a failure, as does an expectation that does not hold.
class FailureRecord {
 public:
  // Told every failure of the record, under its lock, each time one is
  // added or settled.
  using Listener = void (*)(void* context, const std::vector<RecordedFailure>& failures);

  void add(RaisedFailure failure, FailureFate fate);
  // The failure being handled, the last one raised and not seen since, now
  // has `fate`; false when that is not `failure` (it was thrown by hand, or
  // expected by check_raises_failure), which is then not in the record.
  bool settle(const RaisedFailure& failure, FailureFate fate);
  std::vector<RecordedFailure> failures() const;
  // From now on `listener` is told with `context`; none with nullptr.
  void listen(Listener listener, void* context);

 private:
  void tell() const;

  mutable std::mutex mutex_;  // helpers add beside the check's thread
  std::vector<RecordedFailure> failures_;
  Listener listener_ = nullptr;
  void* listener_context_ = nullptr;
};

// The first of `failures` with `fate`.
std::optional<RaisedFailure> first_with(const std::vector<RecordedFailure>& failures,
                                        FailureFate fate);

}  // namespace tov
