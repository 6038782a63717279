#include "process/named_thread.hpp"

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "process/thread_identity.hpp"
#include "process/thread_stack.hpp"
#include "text/utf8.hpp"

namespace tov {

namespace {

// The OS keeps 15 bytes of a thread's name.
constexpr std::size_t os_thread_name_limit = 15;

// The name the OS has for this thread, as last set here, and its length.
thread_local char os_name[os_thread_name_limit + 1] = {};
thread_local std::size_t os_name_length = 0;

// A worker renamed check after check mostly keeps the same prefix, which
// the OS need not be told again. Told through syscall(2), as a forked
// check's child makes its other calls: a fork copies none of the parent's
// page-table entries for code, so each further libc function the child
// calls costs it a page fault.
void set_os_name(std::string_view name) {
  const std::string_view prefix = utf8_prefix(name, os_thread_name_limit);
  if (prefix == std::string_view(os_name, os_name_length) && !prefix.empty()) return;
  prefix.copy(os_name, prefix.size());
  os_name[prefix.size()] = '\0';
  os_name_length = prefix.size();
  ::syscall(SYS_prctl, PR_SET_NAME, os_name, 0, 0, 0);
}

// Stacks of joined threads, handed to the next threads started. The pages a
// thread touched stay with its stack, so no more are kept than the thread
// library keeps of its own (but always one, however large).
class SpareStacks {
 public:
  Expected<std::unique_ptr<ThreadStack>, std::error_code> take(std::size_t size) {
    const std::size_t wanted = ThreadStack::rounded(size);
    {
      std::lock_guard lock(mutex_);
      const auto found = std::find_if(spare_.begin(), spare_.end(),
                                      [&](const auto& stack) { return stack->size() == wanted; });
      if (found != spare_.end()) {
        auto taken = std::move(*found);
        spare_.erase(found);
        kept_ -= taken->size();
        return taken;
      }
    }
    return ThreadStack::map(size);
  }

  void give_back(std::unique_ptr<ThreadStack> stack) {
    std::lock_guard lock(mutex_);
    if (kept_ != 0 && kept_ + stack->size() > kept_limit) return;
    kept_ += stack->size();
    spare_.push_back(std::move(stack));
  }

 private:
  static constexpr std::size_t kept_limit = std::size_t{40} << 20;
  std::mutex mutex_;
  std::vector<std::unique_ptr<ThreadStack>> spare_;
  std::size_t kept_ = 0;
};

SpareStacks& spare_stacks() {
  static SpareStacks spare;
  return spare;
}

// What threads never joined may still use, kept for the process's life. Held
// where a leak checker finds it, so that it is not reported lost.
class LeftRunning {
 public:
  void keep(std::unique_ptr<ThreadStack> stack, std::unique_ptr<NamedThread::Start> start) noexcept {
    try {
      std::lock_guard lock(mutex_);
      kept_.emplace_back(std::move(stack), std::move(start));
    } catch (...) {
      // No room to note them: they are left unnoted instead.
      (void)stack.release();
      (void)start.release();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::unique_ptr<ThreadStack>, std::unique_ptr<NamedThread::Start>>> kept_;
};

// Never destroyed: its threads may outlive every destructor.
LeftRunning& left_running() {
  static auto* const left = new LeftRunning;
  return *left;
}

void* run_named(void* argument) {
  // Close to the top of the stack, which its creator mapped.
  const char top = 0;
  auto* const start = static_cast<NamedThread::Start*>(argument);
  if (const auto& processors = start->creators_processors) {
    pthread_setaffinity_np(pthread_self(), sizeof *processors, &*processors);
  }
  NamedThread::rename_current(start->name);
  {
    ThreadStack& stack = *start->stack;
    const StackOverflowGuard guard({reinterpret_cast<std::uintptr_t>(stack.low()),
                                    reinterpret_cast<std::uintptr_t>(&top), stack.guard()},
                                   stack.alternate());
    start->run();
  }
  clear_thread_name();  // its text may not outlive the thread
  return nullptr;
}

}  // namespace

Expected<NamedThread, std::error_code> NamedThread::launch(std::unique_ptr<Start> start,
                                                           const ProcessorHold* beside) {
  auto stack = spare_stacks().take(start->stack_size);
  if (!stack) return Unexpected(stack.error());
  start->stack = stack->get();
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstack(&attributes, start->stack->low(), start->stack->size());
  if (beside != nullptr && beside->held()) start->creators_processors = beside->processors();
  pthread_t thread{};
  if (error == 0) {
    error = pthread_create(&thread, &attributes, run_named, start.get());
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    spare_stacks().give_back(std::move(*stack));
    return Unexpected(std::error_code(error, std::system_category()));
  }
  return NamedThread(thread, std::move(*stack), std::move(start));
}

void NamedThread::rename_current(std::string_view name) {
  set_os_name(name);
  set_thread_name(name);
}

NamedThread::NamedThread(pthread_t thread, std::unique_ptr<ThreadStack> stack,
                         std::unique_ptr<Start> start)
    : thread_(thread), stack_(std::move(stack)), start_(std::move(start)) {}

NamedThread::NamedThread(NamedThread&& other) noexcept
    : thread_(std::exchange(other.thread_, std::nullopt)),
      stack_(std::move(other.stack_)),
      start_(std::move(other.start_)) {}

NamedThread& NamedThread::operator=(NamedThread&& other) noexcept {
  if (this == &other) return *this;
  detach();
  thread_ = std::exchange(other.thread_, std::nullopt);
  stack_ = std::move(other.stack_);
  start_ = std::move(other.start_);
  return *this;
}

NamedThread::~NamedThread() { detach(); }

void NamedThread::detach() noexcept {
  if (!thread_) return;
  pthread_detach(*std::exchange(thread_, std::nullopt));
  left_running().keep(std::move(stack_), std::move(start_));
}

void NamedThread::join() {
  pthread_join(*thread_, nullptr);
  joined();
}

bool NamedThread::try_join() {
  if (pthread_tryjoin_np(*thread_, nullptr) != 0) return false;
  joined();
  return true;
}

void NamedThread::joined() {
  thread_.reset();
  spare_stacks().give_back(std::move(stack_));
  start_.reset();
}

}  // namespace tov
