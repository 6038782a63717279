#include "runner/running/worker_pool.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "runner/running/check_invocation.hpp"
#include "runner/running/replacement_threads.hpp"

namespace tov {

struct WorkerPool::Queue {
  struct Waiting {
    SelectedCheck check;
    std::size_t index;
    CheckSetting setting;
  };

  explicit Queue(std::size_t checks) : started(checks) {}

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Waiting> waiting;
  bool stopping = false;
  ReplacementThreads replacements;
  // Clock ticks when each check was taken, 0 until then.
  std::vector<std::atomic<std::chrono::steady_clock::rep>> started;

  // The next check, or nothing once stopping with none left.
  std::optional<Waiting> next() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !waiting.empty() || stopping; });
    if (waiting.empty()) return std::nullopt;
    Waiting taken = std::move(waiting.front());
    waiting.pop_front();
    started[taken.index].store(std::chrono::steady_clock::now().time_since_epoch().count(),
                               std::memory_order_relaxed);
    return taken;
  }
};

namespace {

// Starts a worker that takes checks from `queue` until it stops. A check
// that ends its worker's thread (pthread_exit) has the worker replaced
// before its result is sent, so the checks still waiting are run.
Expected<NamedThread, std::error_code> start_worker(
    const std::shared_ptr<WorkerPool::Queue>& queue,
    const std::shared_ptr<ResultChannel>& channel, std::size_t stack_size, std::string_view name) {
  return NamedThread::start(name, stack_size, [queue, channel, stack_size] {
    while (const auto taken = queue->next()) {
      NamedThread::rename_current(taken->check.descriptor->name);
      const auto send = [&](CompletedCheck completed) {
        channel->send({taken->index, std::move(completed)});
      };
      const auto replace_then_send = [&](CompletedCheck completed) {
        auto replacement =
            start_worker(queue, channel, stack_size, taken->check.descriptor->name);
        if (replacement) queue->replacements.add(std::move(*replacement));
        send(std::move(completed));
      };
      send(invoke_check(taken->check, taken->setting, replace_then_send));
    }
  });
}

}  // namespace

WorkerPool::WorkerPool(std::shared_ptr<ResultChannel> channel, std::size_t checks,
                       std::size_t stack_size, bool capture)
    : queue_(std::make_shared<Queue>(checks)),
      channel_(std::move(channel)),
      stack_size_(stack_size),
      capture_(capture) {}

WorkerPool::~WorkerPool() {
  std::lock_guard lock(queue_->mutex);
  queue_->stopping = true;
  queue_->changed.notify_all();
}

Expected<void, std::error_code> WorkerPool::run(const SelectedCheck& check, std::size_t index,
                                                std::size_t workers) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->waiting.push_back({check, index, prepare_check(check, capture_)});
  }
  queue_->changed.notify_one();
  if (workers_.size() >= workers) return {};
  // Workers share the queue and the channel, so one still running when a
  // run ends early on an error has somewhere to send its result.
  auto started = start_worker(queue_, channel_, stack_size_, check.descriptor->name);
  if (!started) {
    if (!workers_.empty()) return {};  // those running take it
    std::lock_guard lock(queue_->mutex);
    queue_->waiting.pop_back();
    return Unexpected(started.error());
  }
  workers_.push_back(std::move(*started));
  return {};
}

std::optional<std::chrono::steady_clock::time_point> WorkerPool::started_at(
    std::size_t index) const {
  const auto ticks = queue_->started[index].load(std::memory_order_relaxed);
  if (ticks == 0) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

void WorkerPool::stop() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
  }
  queue_->changed.notify_all();
  for (NamedThread& worker : workers_) worker.join();
  workers_.clear();
  queue_->replacements.join_all();
}

}  // namespace tov
