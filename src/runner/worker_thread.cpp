/*
 * Runs a check's body on its own pthread and reports whether a CheckFailure ended it. spawn hands
 * a heap-allocated ThreadStart to run_worker, whose return value carries the ending back to join.
 * A WorkerThread holds its handle until join or a move takes it, and the destructor waits for a
 * thread still held.
 */
#include "runner/worker_thread.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <utility>
#include <variant>

#include "check_failure/check_failure.hpp"
#include "check_failure/process_output.hpp"
#include "check_failure/thread_context.hpp"
#include "runner/thread_count.hpp"

namespace tov {
namespace {

// The OS keeps 15 bytes of a thread's name; cut on a character boundary.
std::string os_thread_name(const std::string& name) {
  constexpr std::size_t limit = 15;
  if (name.size() <= limit) return name;
  // For 14 ASCII bytes and a two-byte character, byte 15 is a continuation byte, so the cut moves
  // back to 14.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

// Returned by a worker that ended by a check failure.
char ended_by_failure;

void* run_worker(void* argument) {
  // Takes ownership first, so the name and body are freed on either ending.
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  pthread_setname_np(pthread_self(), os_thread_name(start->name).c_str());
  set_thread_name(start->name);
  try {
    start->body();
  } catch (const CheckFailure&) {
    return &ended_by_failure;
  }
  return nullptr;
}

}  // namespace

std::size_t worker_stack_size(const std::optional<std::string>& min_stack) {
  std::size_t size = default_worker_stack;
  if (min_stack) {
    const auto parsed = parse_count(*min_stack);
    if (const auto* bytes = std::get_if<std::size_t>(&parsed)) size = *bytes;
  }
  size = std::max(size, static_cast<std::size_t>(PTHREAD_STACK_MIN));
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, 20000 becomes 20480.
  return page > 0 && size % page != 0 ? size + (page - size % page) : size;
}

std::optional<WorkerThread> WorkerThread::spawn(std::string name, std::size_t stack_size,
                                                std::function<void()> body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(body)});
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, run_worker, start.get());
  pthread_attr_destroy(&attributes);
  if (error == EAGAIN) return std::nullopt;
  if (error != 0) {
    raise_failure("failed to spawn thread to run test: " +
                  describe_system_error({error, std::system_category()}));
  }
  // Until creation succeeds, start still owns the data and frees it on the error paths.
  start.release();  // the thread owns it now
  return WorkerThread(thread);
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept
    : thread_(std::exchange(other.thread_, std::nullopt)) {}

WorkerThread::~WorkerThread() {
  if (thread_) pthread_join(*thread_, nullptr);
}

bool WorkerThread::join() {
  void* ending = nullptr;
  // Emptying thread_ keeps the destructor from joining again. The handle must be present, so join
  // may be called only once.
  pthread_join(*std::exchange(thread_, std::nullopt), &ending);
  return ending == &ended_by_failure;
}

}  // namespace tov
