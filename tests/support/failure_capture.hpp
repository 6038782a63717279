#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "process/capture_buffer.hpp"
#include "tov/check_failure.hpp"

namespace tov::testing {

struct RaisedFailure {
  std::string message;
  std::string location;  // "<file>:<line>:<column>"
  std::string report;    // what was written into the capture buffer
};

// Runs `action` with a capture buffer, so a failure's report is kept instead
// of reaching standard error; returns the failure it raised, if any.
inline std::optional<RaisedFailure> failure_raised_by(const std::function<void()>& action) {
  const auto buffer = std::make_shared<CaptureBuffer>();
  const CaptureScope scope(buffer);
  try {
    action();
  } catch (const CheckFailure& failure) {
    const auto& where = failure.location();
    return RaisedFailure{failure.message(),
                         std::string(where.file()) + ":" + std::to_string(where.line()) + ":" +
                             std::to_string(where.column()),
                         buffer->take()};
  }
  return std::nullopt;
}

}  // namespace tov::testing
