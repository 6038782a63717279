#include "process/capture_buffer.hpp"

#include <utility>

namespace tov {
namespace {
thread_local CaptureHandle thread_capture;
}  // namespace

void CaptureBuffer::append(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  bytes_.append(bytes);
}

std::string CaptureBuffer::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(bytes_, {});
}

CaptureHandle current_capture() noexcept { return thread_capture; }

CaptureHandle exchange_current_capture(CaptureHandle capture) noexcept {
  return std::exchange(thread_capture, std::move(capture));
}

}  // namespace tov
