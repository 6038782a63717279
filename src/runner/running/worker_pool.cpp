#include "runner/running/worker_pool.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>

#include "runner/running/check_invocation.hpp"
#include "runner/running/check_thread.hpp"

namespace tov {
namespace {

constexpr std::size_t queued_per_worker = 64;


// Starts a worker that runs the checks it claims until the queue closes. A
// check that ends its worker's thread (pthread_exit) has the worker
// replaced before its result is sent, so the checks still waiting are run.
Expected<NamedThread, std::error_code> start_worker(const std::shared_ptr<WorkerPool::Shared>& shared,
                                                    std::string_view name) {
  return NamedThread::start(name, shared->stack_size, [shared] {
    while (const auto claimed = shared->queue.claim()) {
      NamedThread::rename_current(claimed->check.descriptor->name);
      const auto send = [&](CompletedCheck completed) {
        shared->channel->send({claimed->index, std::move(completed)});
      };
      send(invoke_check(claimed->check, claimed->setting, [&](CompletedCheck completed) {
        if (auto replacement = start_worker(shared, claimed->check.descriptor->name)) {
          shared->replacements.add(std::move(*replacement));
        }
        send(std::move(completed));
      }));
    }
  });
}

}  // namespace

WorkerPool::WorkerPool(const RunPlan& plan, std::size_t selected)
    : thread_count_(plan.thread_count),
      worker_count_(std::min(plan.thread_count, selected)),
      window_(plan.thread_count == 1                             ? 1
              : plan.thread_count > SIZE_MAX / queued_per_worker ? SIZE_MAX
                                                                 : plan.thread_count * queued_per_worker),
      capture_(plan.capture),
      inbox_(ResultInbox::room_for(plan.thread_count, selected)),
      shared_(std::make_shared<Shared>(plan.stack_size, inbox_.channel(), !one_at_a_time())) {
  workers_.reserve(worker_count_);
}

WorkerPool::~WorkerPool() { shared_->queue.close(); }

bool WorkerPool::takes(const SelectedCheck&, std::size_t in_flight) {
  return in_flight < window_;
}

void WorkerPool::start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) {
  // One at a time, its start is told before a worker can take it.
  if (one_at_a_time() && !begins_now(check, index, progress)) return;
  // An ignored check starts a worker too, which passes it on in its turn.
  if (workers_.size() < worker_count_) {
    // Workers share the queue and the channel, so one still running when a
    // run ends early on an error has somewhere to send its result.
    auto started = start_worker(shared_, check.descriptor->name);
    if (started) {
      workers_.push_back(std::move(*started));
    } else if (workers_.empty()) {
      if (started.error().value() != EAGAIN) raise_start_failure(started.error());
      // Nothing is queued before it, so its result may come at once.
      if (!one_at_a_time() && !begins_now(check, index, progress)) return;
      return progress.ended(index, run_for_want_of_a_thread(check, capture_, true,
                                                            [&](CompletedCheck completed) {
                                                              shared_->channel->send(
                                                                  {index, std::move(completed)});
                                                            }));
    }  // else those running take it
  }
  // Prepared here, so that a worker never allocates for a check's setting.
  const bool runs = !check.ignore;
  shared_->queue.add({check, index, runs ? prepare_check(check, capture_) : CheckSetting{}}, runs);
}

void WorkerPool::wait(std::optional<Clock::time_point> deadline, CheckProgress& progress) {
  inbox_.receive(deadline, progress);
}

void WorkerPool::close() {
  shared_->queue.close();
  for (NamedThread& worker : workers_) worker.join();
  workers_.clear();
  shared_->replacements.join_all();
}

}  // namespace tov
