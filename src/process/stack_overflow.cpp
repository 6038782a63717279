#include "process/stack_overflow.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <memory>
#include <string_view>

#include "process/raw_output.hpp"
#include "process/sanitizers.hpp"
#include "process/thread_identity.hpp"

namespace tov {
namespace {

// Room for the handler, which only writes and aborts, whatever the
// processor's signal frame needs.
constexpr std::size_t alternate_stack_size = 64 * 1024;
// Faults this far around the stack's low end count as overflowing it: the
// guard pages, and a large frame that jumps past them.
constexpr std::uintptr_t overflow_reach = 64 * 1024;

// The calling thread's overflow region, [low, high); empty when unguarded.
thread_local std::uintptr_t overflow_low = 0;
thread_local std::uintptr_t overflow_high = 0;

void write_raw(std::string_view text) noexcept {
  // The process ends next: a failed write has no one to tell.
  [[maybe_unused]] const auto written = ::write(standard_error_fd, text.data(), text.size());
}

void on_fault(int signal, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // A signal sent with kill, raise or pthread_kill (si_code <= 0) carries no
  // fault address and never comes back by itself once ignored.
  const bool overflowed =
      info->si_code > 0 && address >= overflow_low && address < overflow_high;
  if (!overflowed) {
    // Not ours to explain: the process ends by this signal, as it would have
    // without the handler. It stays blocked until the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  write_raw("\nthread '");
  write_raw(thread_display_name_view());
  write_raw("' has overflowed its stack\nfatal runtime error: stack overflow, aborting\n");
  ::signal(SIGABRT, SIG_DFL);
  std::abort();
}

void install_handler() {
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
}

void set_overflow_region(std::uintptr_t low_end, std::size_t guard, std::uintptr_t high) {
  overflow_low = low_end > guard + overflow_reach ? low_end - guard - overflow_reach : 0;
  overflow_high = high;
}

bool install_alternate_stack(void* memory) {
  stack_t alternate{};
  alternate.ss_sp = memory;
  alternate.ss_size = alternate_stack_size;
  return sigaltstack(&alternate, nullptr) == 0;
}

void install_handler_once() {
  static std::once_flag installed;
  std::call_once(installed, install_handler);
}

}  // namespace

AlternateStack::AlternateStack() : memory_(std::malloc(alternate_stack_size)) {}

AlternateStack::~AlternateStack() { std::free(memory_); }

StackOverflowGuard::StackOverflowGuard()
    : alternate_stack_(std::make_unique<AlternateStack>()) {
  install_handler_once();
  if (alternate_stack_->memory() == nullptr) return;
  if (!install_alternate_stack(alternate_stack_->memory())) return;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* stack = nullptr;
  std::size_t size = 0;
  std::size_t guard = 0;
  pthread_attr_getstack(&attributes, &stack, &size);
  pthread_attr_getguardsize(&attributes, &guard);
  pthread_attr_destroy(&attributes);
  const auto low_end = reinterpret_cast<std::uintptr_t>(stack);
  set_overflow_region(low_end, guard, low_end + guard + 4096);
}

StackOverflowGuard::StackOverflowGuard(const KnownStack& stack, AlternateStack& alternate) {
  install_handler_once();
  if (alternate.memory() == nullptr || !install_alternate_stack(alternate.memory())) return;
  // Everything from the frame that measured the top down to the guard is
  // mapped stack, where no access faults, so the region may run up to it.
  set_overflow_region(stack.low, stack.guard, stack.top);
}

StackOverflowGuard::~StackOverflowGuard() {
  overflow_low = overflow_high = 0;
  // A borrowed alternate stack stays installed: its owner frees it only once
  // this thread is gone. AddressSanitizer unmaps whatever alternate stack a
  // thread has when it ends, as if it were its own, so there it is taken
  // down with the guard.
  if (!alternate_stack_ && !address_sanitizer) return;
  stack_t disabled{};
  disabled.ss_flags = SS_DISABLE;
  sigaltstack(&disabled, nullptr);
}

}  // namespace tov
