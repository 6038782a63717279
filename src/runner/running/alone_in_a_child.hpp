#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "runner/running/check_strategy.hpp"
#include "runner/settings/run_plan.hpp"

namespace tov {

// Checks that run in the runner's process, the way `others` runs them,
// except each check expected to end its process: that one runs in a child
// of its own, forked by the runner's thread once no other check runs, and
// is waited for there. A fork copies only the forking thread, and a lock
// another check's thread held then would be held in the child for good.
class AloneInAChild final : public CheckStrategy {
 public:
  AloneInAChild(const RunPlan& plan, std::unique_ptr<CheckStrategy> others);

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
  const bool capture_;
  // Of the child alone: the others' checks cannot be ended.
  const std::optional<std::chrono::nanoseconds> time_limit_;
  const std::unique_ptr<CheckStrategy> others_;
};

}  // namespace tov
