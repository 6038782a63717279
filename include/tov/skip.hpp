#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <utility>

#include "tov/source_location.hpp"

namespace tov {

// How a check that does not apply here ends: thrown by tov::skip and caught
// at the check's boundary. Deliberately not a std::exception, as a check
// failure is not, so that a check's `catch (const std::exception&)` cannot
// swallow it.
class CheckSkipped {
 public:
  explicit CheckSkipped(std::string reason) : reason_(std::move(reason)) {}
  CheckSkipped(std::string reason, SourceLocation location)
      : reason_(std::move(reason)), location_(location) {}

  const std::string& reason() const noexcept { return reason_; }
  // Where tov::skip was called: where a skip that cannot end its check (one
  // on a helper thread) is reported.
  const SourceLocation& location() const noexcept { return location_; }

 private:
  std::string reason_;
  SourceLocation location_;
};

// Ends the calling check as ignored, decided while it runs ("no AVX-512
// here"): reported "ignored, REASON" ("ignored" without one), counted
// ignored, skipped in JUnit and JSON, and skipped under CTest. Call it on
// the check's own thread. A failure raised before still fails the check.
[[noreturn]] inline void skip(std::string reason = {},
                              SourceLocation location = TOV_CURRENT_LOCATION) {
  throw CheckSkipped(std::move(reason), location);
}

}  // namespace tov
