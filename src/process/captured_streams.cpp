#include "process/captured_streams.hpp"

#include <algorithm>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <version>

#include "process/capture_buffer.hpp"
#include "process/raw_output.hpp"

#if defined(__GLIBCXX__)
// The standard stream objects, declared as libstdc++'s <iostream> declares
// them but without the static ios_base::Init that header adds to every file
// including it. Constructing the streams, and the locale they need, would be
// a fifth of the runner's start-up instructions and half a megabyte of
// library pages; a program that writes to the streams includes <iostream>
// and so constructs them itself, and this file only looks.
namespace std {
extern ostream cout;
extern ostream cerr;
extern ostream clog;
}  // namespace std
#else
// Other standard libraries construct the streams as they load, and may name
// them otherwise: taken over the portable way.
#include <iostream>
#endif

namespace tov {
namespace {

// Unbuffered, so that what a check printed is in its buffer (line by line)
// or on the terminal at once, in the order it was printed, whichever thread
// printed it and whatever the stream's buffering.
class CapturingStreamBuffer final : public std::streambuf {
 public:
  explicit CapturingStreamBuffer(int fd) : fd_(fd) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::string_view bytes(text, static_cast<std::size_t>(count));
    if (capture_printed(bytes)) return count;
    // The start of the line, when the thread's capture closed under it.
    const std::string held = released_printed_line();
    if (fd_ == standard_output_fd) {
      // After what the thread printed with printf, as it was printed.
      const StandardOutputTurn turn;
      return write_uncaptured(held, bytes) ? count : 0;
    }
    std::lock_guard lock(output_mutex());
    return write_uncaptured(held, bytes) ? count : 0;
  }

  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
      return traits_type::not_eof(character);
    }
    const char byte = traits_type::to_char_type(character);
    return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
  }

  // A flush leaves a captured line unfinished where it is: std::cerr flushes
  // after every write, and a line handed over in pieces could be cut by
  // another thread's. It goes with its line end or the end of the capture.
  int sync() override { return 0; }

 private:
  bool write_uncaptured(std::string_view held, std::string_view bytes) const {
    return (held.empty() || write_all(fd_, held)) && write_all(fd_, bytes);
  }

  int fd_;
};

// Until an ios_base::Init constructs them, libstdc++ keeps the streams'
// storage zeroed. Only bytes are read, since there may be no object yet.
// Elsewhere <iostream> above has constructed them.
bool standard_streams_constructed() {
#if defined(__GLIBCXX__)
  const auto* const bytes = reinterpret_cast<const unsigned char*>(&std::cout);
  return std::any_of(bytes, bytes + sizeof(std::cout),
                     [](unsigned char byte) { return byte != 0; });
#else
  return true;
#endif
}

}  // namespace

void install_capturing_streams() {
  if (!standard_streams_constructed()) return;
  // What was written before, outside any check, leaves first.
  std::cout.flush();
  // Never destroyed: the standard streams flush through them during exit.
  static auto* const output = new CapturingStreamBuffer(standard_output_fd);
  static auto* const error = new CapturingStreamBuffer(standard_error_fd);
  std::cout.rdbuf(output);
  std::cerr.rdbuf(error);
  std::clog.rdbuf(error);
}

}  // namespace tov
