#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Where a thread's output goes while it is captured: a buffer per check,
// shared by the check's thread and the threads it starts.
namespace tov {

// Appends from several threads are serialised. Nothing that allocates runs
// under the lock, so a thread that runs out of memory while appending cannot
// leave it locked for the abort that follows.
class CaptureBuffer {
 public:
  void append(std::string_view bytes);
  // What was appended so far, in order, and the buffer empty again.
  std::string take();
  // The same in the pieces appended, without allocating: for the abort path.
  std::list<std::string> take_pieces() noexcept;

 private:
  std::mutex mutex_;
  std::list<std::string> pieces_;
};

using CaptureHandle = std::shared_ptr<CaptureBuffer>;

CaptureHandle current_capture() noexcept;

// Captures what the calling thread prints, when it has a capture buffer
// (false when it has none). Whole lines reach the buffer at once, so the
// lines of threads printing at the same moment are never cut into each
// other; an unfinished line waits for its end, a failure report, or the end
// of the thread's capture (a stream's flush leaves it waiting).
bool capture_printed(std::string_view bytes);
// Hands the calling thread's unfinished line to its capture buffer.
void flush_printed_line();
// The calling thread's unfinished line, left where it is.
std::string_view unfinished_printed_line() noexcept;

// Directs this thread's captured output into `capture` (or nowhere) for the
// scope's life, the thread's unfinished line handed to the capture it had
// before. The scope holds the capture and the line, so the thread keeps
// only a pointer to it, which needs no clean-up when the thread ends.
class CaptureScope {
 public:
  explicit CaptureScope(CaptureHandle capture) noexcept;
  ~CaptureScope();
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

 private:
  friend CaptureHandle current_capture() noexcept;
  friend bool capture_printed(std::string_view bytes);
  friend void flush_printed_line();
  friend std::string_view unfinished_printed_line() noexcept;

  CaptureHandle capture_;
  CaptureScope* previous_;
  std::string unfinished_line_;
};

}  // namespace tov
