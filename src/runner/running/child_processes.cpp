#include "runner/running/child_processes.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "check_failure/failure_report.hpp"
#include "process/raw_output.hpp"
#include "runner/runner_error.hpp"
#include "runner/running/check_in_child.hpp"
#include "runner/running/check_invocation.hpp"

namespace tov {
namespace {

// How many checks end between two reapings of the processes they left that
// came back to the runner and ended: zombies that would otherwise wait for
// the run's end, each holding a process id.
constexpr std::size_t reaped_every = 64;

ChildReports open_reports() {
  auto reports = ChildReports::open();
  if (!reports) {
    throw RunnerError("could not start processes to run tests: " +
                      describe_system_error(reports.error()));
  }
  return std::move(*reports);
}

}  // namespace

ChildProcesses::ChildProcesses(const RunPlan& plan, std::shared_ptr<ResultChannel> channel)
    : thread_count_(plan.thread_count),
      capture_(plan.capture),
      time_limit_(plan.time_limit),
      channel_(std::move(channel)),
      reports_(open_reports()) {
  share_failure_report_note_with_forks();
}

std::optional<CompletedCheck> ChildProcesses::hand_over(const SelectedCheck& check,
                                                        std::size_t index, bool runs) {
  if (!runs) return ignored_result(check);
  children_.emplace_back(check, index, capture_, reports_);
  return std::nullopt;
}

bool ChildProcesses::wait_for_results(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  watched_.clear();
  for (Child& child : children_) watched_.push_back(&child.process);
  if (!watched_.empty()) wait_for_children(watched_, reports_, fds_, deadline);
  for (auto child = children_.begin(); child != children_.end();) {
    if (!child->process.ended()) {
      ++child;
      continue;
    }
    channel_->note(
        {child->index, judge_child(child->check, child->process.finish(), time_limit_)});
    child = children_.erase(child);
    if (++ended_ % reaped_every == 0) reap_adopted_ends();
  }
  return true;
}

void ChildProcesses::reap_adopted_ends() const {
  adoption_.reap_ended([this](pid_t pid) {
    return std::any_of(children_.begin(), children_.end(),
                       [pid](const Child& child) { return child.process.pid() == pid; });
  });
}

void ChildProcesses::end(std::size_t index) {
  const auto child = std::find_if(children_.begin(), children_.end(),
                                  [index](const Child& each) { return each.index == index; });
  if (child != children_.end()) child->process.kill_for_time();
}

}  // namespace tov
