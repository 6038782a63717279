/*
 * Runs each check in a process started as the check is taken, and turns how that process ends into
 * the check's result. Both wait and close go through watch, which waits on the children, kills
 * lingering ones past their time limit, then walks the list to tell results and drop the children
 * that ended. A child whose check returned but left helpers has its result told early and stays on
 * the list, lingering, until its process ends.
 */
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

ChildProcesses::ChildProcesses(const RunPlan& plan)
    : thread_count_(plan.thread_count),
      capture_(plan.capture),
      time_limit_(plan.time_limit),
      reports_(open_reports()),
      lingering_children_(reports_.report_to(), capture_) {
  share_failure_report_note_with_forks();
}

bool ChildProcesses::takes(const SelectedCheck&, std::size_t in_flight) {
  return in_flight < thread_count_;
}

void ChildProcesses::start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) {
  if (!begins_now(check, index, progress)) return;
  children_.emplace_back(check, index, capture_, reports_, lingering_children_);
}

void ChildProcesses::wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) {
  watch(deadline, &progress);
}

void ChildProcesses::watch(std::optional<Clock::time_point> deadline, CheckProgress* progress) {
  watched_.clear();
  for (Child& child : children_) watched_.push_back(&child.process);
  // A lingering child's limit may come before the caller's deadline, and the earlier one bounds
  // the wait: with 10 s from the caller and 7 s from the child, it is 7 s.
  if (const auto due = lingering_due(); due && (!deadline || *due < *deadline)) deadline = due;
  if (!watched_.empty()) wait_for_children(watched_, reports_, fds_, deadline);
  end_lingering_out_of_time();
  for (auto child = children_.begin(); child != children_.end();) {
    if (!child->lingers) {
      // Its result goes as its check returns; the child is waited for still.
      if (auto run = child->process.returned_leaving_helpers()) {
        progress->ended(child->index, judge_child(child->check, std::move(*run), time_limit_));
        child->lingers = true;
        ++lingering_;
      }
    }
    // Asked also of a child that began to linger just above: if it has ended by now, it goes in
    // this same pass, its result already told.
    if (!child->process.ended()) {
      ++child;
      continue;
    }
    if (child->lingers) {
      // The result was told when the check returned, so `progress`, null when close calls, is not
      // touched on this path.
      judge_helpers_left(child->check, child->process.finish(), time_limit_);
      --lingering_;
    } else {
      progress->ended(child->index,
                      judge_child(child->check, child->process.finish(), time_limit_));
    }
    child = children_.erase(child);
    if (++ended_ % reaped_every == 0) reap_adopted_ends();
  }
}

// Gives no deadline, but watch still wakes for a lingering child's time limit; in a run without
// one, this lasts until the children end by themselves.
void ChildProcesses::close() {
  // Every check has its result: only lingering children are left.
  while (!children_.empty()) watch(std::nullopt, nullptr);
}

std::optional<ChildProcesses::Clock::time_point> ChildProcesses::lingering_due() const {
  if (lingering_ == 0 || !time_limit_) return std::nullopt;
  std::optional<Clock::time_point> due;
  for (const Child& child : children_) {
    // A killed child no longer counts: its limit has passed, and would leave the waits until its
    // end is seen no time to wait.
    if (!child.lingers || child.killed) continue;
    const auto at = child.began + std::chrono::duration_cast<Clock::duration>(*time_limit_);
    if (!due || at < *due) due = at;
  }
  return due;
}

void ChildProcesses::end_lingering_out_of_time() {
  if (lingering_ == 0 || !time_limit_) return;
  const auto now = Clock::now();
  for (Child& child : children_) {
    if (!child.lingers || child.killed || child.began + *time_limit_ > now) continue;
    child.killed = true;
    child.process.kill_for_time();
  }
}

void ChildProcesses::reap_adopted_ends() const {
  // Tells reap_ended which pids belong to children still on the list, whose ends are read through
  // their own ChildProcess for the checks' results.
  adoption_.reap_ended([this](pid_t pid) {
    return std::any_of(children_.begin(), children_.end(),
                       [pid](const Child& child) { return child.process.pid() == pid; });
  });
}

void ChildProcesses::end(std::size_t index) {
  const auto child = std::find_if(children_.begin(), children_.end(),
                                  [index](const Child& each) { return each.index == index; });
  // Only kills: the child stays on the list until a later watch sees its end and tells the result.
  // An index no longer on the list does nothing.
  if (child != children_.end()) child->process.kill_for_time();
}

}  // namespace tov
