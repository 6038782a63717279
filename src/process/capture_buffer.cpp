#include "process/capture_buffer.hpp"

#include <numeric>
#include <utility>

#include "process/forked_child.hpp"
#include "process/raw_output.hpp"
#include "process/thread_scope.hpp"

namespace tov {
namespace {
using Scopes = ThreadScopes<CaptureScope>;
}  // namespace

bool CaptureBuffer::append(std::string_view bytes) {
  // Allocated before the lock: nothing that can throw runs under it, so a
  // thread that fails for want of memory never leaves it locked.
  std::list<std::string> piece(1, std::string(bytes));
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  pieces_.splice(pieces_.end(), piece);
  return true;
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

std::string CaptureBuffer::close() {
  std::list<std::string> taken;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    taken.splice(taken.end(), pieces_);
  }
  return std::accumulate(taken.begin(), taken.end(), std::string());
}

CaptureScope::CaptureScope(CaptureHandle capture) noexcept : capture_(std::move(capture)) {
  flush_printed_line();  // the scope it hides keeps what it held
  previous_ = Scopes::enter(this);
}

CaptureScope::~CaptureScope() {
  flush_printed_line();
  Scopes::leave(previous_);
}

// A forked child's copies of the buffers are read by nobody.
CaptureScope* CaptureScope::capturing() noexcept {
  CaptureScope* const scope = Scopes::innermost();
  if (!scope || !scope->capture_ || in_forked_child()) return nullptr;
  return scope;
}

CaptureHandle current_capture() noexcept {
  const CaptureScope* scope = CaptureScope::capturing();
  return scope ? scope->capture_ : nullptr;
}

bool capture_printed(std::string_view bytes) {
  CaptureScope* scope = CaptureScope::capturing();
  if (!scope) return false;
  std::string& unfinished_line = scope->unfinished_line_;
  const std::size_t last_line_end = bytes.rfind('\n');
  if (last_line_end == std::string_view::npos) {
    unfinished_line.append(bytes);
    return true;
  }
  const std::size_t held = unfinished_line.size();
  unfinished_line.append(bytes.substr(0, last_line_end + 1));
  if (!scope->capture_->append(unfinished_line)) {
    // Closed: the caller writes the bytes, after the line they continue.
    unfinished_line.resize(held);
    return false;
  }
  unfinished_line.assign(bytes.substr(last_line_end + 1));
  return true;
}

void flush_printed_line() {
  CaptureScope* scope = CaptureScope::capturing();
  if (!scope || scope->unfinished_line_.empty()) return;
  if (!scope->capture_->append(scope->unfinished_line_)) {
    // Its check has ended: the line is written, not dropped.
    const StandardOutputTurn turn;
    write_best_effort(standard_output_fd, scope->unfinished_line_);
  }
  scope->unfinished_line_.clear();
}

std::string_view unfinished_printed_line() noexcept {
  const CaptureScope* const scope = Scopes::innermost();
  return scope ? std::string_view(scope->unfinished_line_) : std::string_view();
}

std::string released_printed_line() {
  CaptureScope* const scope = Scopes::innermost();
  if (!scope || scope->unfinished_line_.empty()) return {};
  // In a forked child the line was printed before the fork, and is the
  // parent's to write.
  if (in_forked_child()) {
    scope->unfinished_line_.clear();
    return {};
  }
  return std::exchange(scope->unfinished_line_, {});
}

}  // namespace tov
