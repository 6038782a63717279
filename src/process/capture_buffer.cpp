#include "process/capture_buffer.hpp"

#include <numeric>
#include <utility>

namespace tov {
namespace {
// The innermost scope on this thread, or none.
thread_local CaptureScope* current_scope = nullptr;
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

CaptureScope::CaptureScope(CaptureHandle capture) noexcept
    : capture_(std::move(capture)), previous_(current_scope) {
  flush_printed_line();
  current_scope = this;
}

CaptureScope::~CaptureScope() {
  flush_printed_line();
  current_scope = previous_;
}

CaptureHandle current_capture() noexcept {
  return current_scope ? current_scope->capture_ : nullptr;
}

bool capture_printed(std::string_view bytes) {
  if (!current_scope || !current_scope->capture_) return false;
  std::string& unfinished_line = current_scope->unfinished_line_;
  const std::size_t last_line_end = bytes.rfind('\n');
  if (last_line_end == std::string_view::npos) {
    unfinished_line.append(bytes);
    return true;
  }
  unfinished_line.append(bytes.substr(0, last_line_end + 1));
  current_scope->capture_->append(unfinished_line);
  unfinished_line.assign(bytes.substr(last_line_end + 1));
  return true;
}

void flush_printed_line() {
  if (!current_scope || !current_scope->capture_ || current_scope->unfinished_line_.empty()) {
    return;
  }
  current_scope->capture_->append(current_scope->unfinished_line_);
  current_scope->unfinished_line_.clear();
}

std::string_view unfinished_printed_line() noexcept {
  return current_scope ? std::string_view(current_scope->unfinished_line_) : std::string_view();
}

}  // namespace tov
