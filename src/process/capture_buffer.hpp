#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Where a thread's output goes while it is captured: a buffer per check,
// shared by the check's thread and the threads it starts.
namespace tov {

// Appends from several threads are serialised.
class CaptureBuffer {
 public:
  void append(std::string_view bytes);
  std::string take();

 private:
  std::mutex mutex_;
  std::string bytes_;
};

using CaptureHandle = std::shared_ptr<CaptureBuffer>;

CaptureHandle current_capture() noexcept;
// Installs `capture` (or none) on this thread and returns what was there.
CaptureHandle exchange_current_capture(CaptureHandle capture) noexcept;

// Directs this thread's captured output into `capture` for the scope's life.
class CaptureScope {
 public:
  explicit CaptureScope(CaptureHandle capture) noexcept
      : previous_(exchange_current_capture(std::move(capture))) {}
  ~CaptureScope() { exchange_current_capture(std::move(previous_)); }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

 private:
  CaptureHandle previous_;
};

}  // namespace tov
