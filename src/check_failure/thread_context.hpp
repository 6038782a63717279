#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Per-thread state that failure reports and captured streams consult: the
// thread's name and the capture buffer its output goes to.
namespace tov {

// Shared by a check's worker and the threads the check starts, so appends
// from several threads are serialised.
class CaptureBuffer {
 public:
  void append(std::string_view bytes);
  std::string take();

 private:
  std::mutex mutex_;
  std::string bytes_;
};

using CaptureHandle = std::shared_ptr<CaptureBuffer>;

void set_thread_name(std::optional<std::string> name);
// "<unnamed>" for a thread that was never given a name.
std::string thread_display_name();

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

// The operating system's numeric id of the calling thread.
std::uint64_t os_thread_id() noexcept;

}  // namespace tov
