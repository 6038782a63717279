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
  // False, with nothing appended, once the buffer is closed.
  bool append(std::string_view bytes);
  // What was appended so far, in order, and the buffer empty again.
  std::string take();
  // The same, and the buffer closed: its check has ended, and what a thread
  // it started prints or reports later is written where it would be without
  // a capture, never dropped.
  std::string close();
  // The same in the pieces appended, without allocating: for the abort path.
  std::list<std::string> take_pieces() noexcept;

 private:
  std::mutex mutex_;
  std::list<std::string> pieces_;
  bool closed_ = false;
};

using CaptureHandle = std::shared_ptr<CaptureBuffer>;

// The calling thread's capture buffer; none in a forked child, whose output
// is its own.
CaptureHandle current_capture() noexcept;

// Captures what the calling thread prints, when it has a capture buffer
// that is open (false when it has none, or it is closed, or in a forked
// child: the caller then writes the bytes, after released_printed_line()). Whole lines reach the buffer at once, so the
// lines of threads printing at the same moment are never cut into each
// other; an unfinished line waits for its end, a failure report, or the end
// of the thread's capture (a stream's flush leaves it waiting).
bool capture_printed(std::string_view bytes);
// Hands the calling thread's unfinished line to its capture buffer.
void flush_printed_line();
// The calling thread's unfinished line, left where it is.
std::string_view unfinished_printed_line() noexcept;
// The calling thread's unfinished line, taken out for the caller to write
// when its capture buffer has closed under it (empty otherwise).
std::string released_printed_line();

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
  friend std::string released_printed_line();

  // The calling thread's scope whose buffer takes what it prints, if any.
  static CaptureScope* capturing() noexcept;

  CaptureHandle capture_;
  CaptureScope* previous_ = nullptr;
  std::string unfinished_line_;
};

}  // namespace tov
