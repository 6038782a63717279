#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "runner/running/check_strategy.hpp"

namespace tov {

// Checks run the way `others` runs them, except that a benchmark being
// measured runs alone: it starts once every check before it has ended, and
// nothing starts beside it, so that what it measures is its own.
class MeasuredAlone final : public CheckStrategy {
 public:
  explicit MeasuredAlone(std::unique_ptr<CheckStrategy> others) : others_(std::move(others)) {}

  std::size_t at_once() const override { return others_->at_once(); }
  bool takes(const SelectedCheck& check, std::size_t in_flight) override;
  void start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) override;
  void wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) override {
    others_->wait(deadline, progress);
  }
  std::optional<std::chrono::nanoseconds> time_limit() const override {
    return others_->time_limit();
  }
  void end(std::size_t index) override { others_->end(index); }
  void close() override { others_->close(); }

 private:
  const std::unique_ptr<CheckStrategy> others_;
  bool measuring_ = false;  // a benchmark started, which may not have ended
};

}  // namespace tov
