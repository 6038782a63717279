/*
 * Keeps each thread's name and capture handle in thread-local storage, while the buffer behind a
 * handle may be shared by several threads and so locks its own mutex.
 */
#include "check_failure/thread_context.hpp"

#include <unistd.h>

#include <utility>

namespace tov {
namespace {
thread_local std::optional<std::string> thread_name;
thread_local CaptureHandle thread_capture;
}  // namespace

void CaptureBuffer::append(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  bytes_.append(bytes);
}

std::string CaptureBuffer::take() {
  std::lock_guard lock(mutex_);
  // The bytes are moved out and an empty string left under one lock, so no append falls between.
  return std::exchange(bytes_, {});
}

void set_thread_name(std::optional<std::string> name) { thread_name = std::move(name); }

std::string thread_display_name() { return thread_name.value_or("<unnamed>"); }

CaptureHandle current_capture() noexcept { return thread_capture; }

CaptureHandle exchange_current_capture(CaptureHandle capture) noexcept {
  return std::exchange(thread_capture, std::move(capture));
}

std::uint64_t os_thread_id() noexcept { return static_cast<std::uint64_t>(gettid()); }

}  // namespace tov
