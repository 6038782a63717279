#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "check_failure/failure_record.hpp"
#include "check_failure/failure_watch.hpp"
#include "process/capture_buffer.hpp"

namespace tov::testing {

// What an expectation left behind: the failure it recorded, the report it
// wrote, and whether the code after it ran.
struct Recorded {
  std::optional<tov::RaisedFailure> failure;
  std::string report;
  bool went_on = false;
};

inline Recorded recorded_by(const std::function<void()>& expectation) {
  const auto buffer = std::make_shared<tov::CaptureBuffer>();
  const tov::CaptureScope scope(buffer);
  const tov::FailureWatch watch;
  Recorded recorded;
  expectation();
  recorded.went_on = true;
  recorded.failure = watch.first_recorded();
  EXPECT_FALSE(watch.first_raised()) << "an expectation's failure is no caught failure";
  recorded.report = buffer->take();
  return recorded;
}

}  // namespace tov::testing
