#include "process/thread_stack.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "process/sanitizers.hpp"

namespace tov {

namespace {

std::size_t page_size() {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// ThreadSanitizer keeps its large state per thread in the static TLS that
// the thread library carves out of the top of the thread's stack. It
// enlarges a stack the library maps to make room for that, but not a stack
// mapped for the thread, so that room is added here.
constexpr std::size_t sanitizer_room = thread_sanitizer ? std::size_t{1} << 20 : 0;

}  // namespace

std::size_t ThreadStack::rounded(std::size_t size) {
  constexpr auto largest = static_cast<std::size_t>(-1);
  const std::size_t page = page_size();
  // A size within pages of the address space's end cannot be mapped anyway.
  if (size > largest - sanitizer_room - page) return largest;
  return (size + sanitizer_room + page - 1) / page * page;
}

Expected<std::unique_ptr<ThreadStack>, std::error_code> ThreadStack::map(std::size_t size) {
  // Refused as the thread library refuses a stack size, before any room
  // for a sanitizer could make it large enough.
  if (size < static_cast<std::size_t>(PTHREAD_STACK_MIN)) {
    return Unexpected(std::error_code(EINVAL, std::system_category()));
  }
  const std::size_t page = page_size();
  size = rounded(size);
  if (size > static_cast<std::size_t>(-1) - page) {
    return Unexpected(std::error_code(EAGAIN, std::system_category()));
  }
  // Reserved without access, then opened above the guard: only the opened
  // part counts against the system's commit limit.
  void* const mapping =
      mmap(nullptr, size + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return Unexpected(std::error_code(EAGAIN, std::system_category()));
  auto* const low = static_cast<char*>(mapping) + page;
  if (mprotect(low, size, PROT_READ | PROT_WRITE) != 0) {
    munmap(mapping, size + page);
    return Unexpected(std::error_code(EAGAIN, std::system_category()));
  }
  return std::unique_ptr<ThreadStack>(new ThreadStack(low, size, page));
}

ThreadStack::ThreadStack(void* low, std::size_t size, std::size_t guard)
    : low_(low), size_(size), guard_(guard) {}

ThreadStack::~ThreadStack() { munmap(static_cast<char*>(low_) - guard_, size_ + guard_); }

}  // namespace tov
