#include "process/capture_buffer.hpp"

#include <numeric>
#include <utility>

namespace tov {
namespace {
thread_local CaptureHandle thread_capture;
thread_local std::string unfinished_line;
}  // namespace

void CaptureBuffer::append(std::string_view bytes) {
  // Allocated before the lock: nothing that can throw runs under it, so a
  // thread that fails for want of memory never leaves it locked.
  std::list<std::string> piece(1, std::string(bytes));
  std::lock_guard lock(mutex_);
  pieces_.splice(pieces_.end(), piece);
}

std::list<std::string> CaptureBuffer::take_pieces() noexcept {
  std::list<std::string> taken;
  std::lock_guard lock(mutex_);
  taken.splice(taken.end(), pieces_);
  return taken;
}

std::string CaptureBuffer::take() {
  const std::list<std::string> pieces = take_pieces();
  return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

CaptureHandle current_capture() noexcept { return thread_capture; }

CaptureHandle exchange_current_capture(CaptureHandle capture) noexcept {
  flush_printed_line();
  return std::exchange(thread_capture, std::move(capture));
}

bool capture_printed(std::string_view bytes) {
  if (!thread_capture) return false;
  const std::size_t last_line_end = bytes.rfind('\n');
  if (last_line_end == std::string_view::npos) {
    unfinished_line.append(bytes);
    return true;
  }
  unfinished_line.append(bytes.substr(0, last_line_end + 1));
  thread_capture->append(unfinished_line);
  unfinished_line.assign(bytes.substr(last_line_end + 1));
  return true;
}

void flush_printed_line() {
  if (!thread_capture || unfinished_line.empty()) return;
  thread_capture->append(unfinished_line);
  unfinished_line.clear();
}

std::string_view unfinished_printed_line() noexcept { return unfinished_line; }

}  // namespace tov
