#include "process/named_thread.hpp"

#include <memory>
#include <utility>

#include "process/stack_overflow.hpp"
#include "process/thread_identity.hpp"
#include "text/utf8.hpp"

namespace tov {
namespace {

// The OS keeps 15 bytes of a thread's name.
constexpr std::size_t os_thread_name_limit = 15;

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* run_named(void* argument) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  const std::string os_name(utf8_prefix(start->name, os_thread_name_limit));
  pthread_setname_np(pthread_self(), os_name.c_str());
  set_thread_name(start->name);
  const StackOverflowGuard guard;
  start->body();
  return nullptr;
}

}  // namespace

std::variant<NamedThread, std::error_code> NamedThread::start(std::string name,
                                                              std::size_t stack_size,
                                                              std::function<void()> body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(body)});
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, run_named, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::error_code(error, std::system_category());
  start.release();  // the thread owns it now
  return NamedThread(thread);
}

NamedThread::NamedThread(NamedThread&& other) noexcept
    : thread_(std::exchange(other.thread_, std::nullopt)) {}

NamedThread::~NamedThread() {
  if (thread_) pthread_detach(*thread_);
}

void NamedThread::join() { pthread_join(*std::exchange(thread_, std::nullopt), nullptr); }

}  // namespace tov
