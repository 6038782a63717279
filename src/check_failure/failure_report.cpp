#include "check_failure/failure_report.hpp"

#include <sys/mman.h>

#include <atomic>
#include <new>
#include <numeric>

#include "check_failure/check_context.hpp"
#include "check_failure/context_lines.hpp"
#include "process/capture_buffer.hpp"
#include "process/forked_child.hpp"
#include "process/raw_output.hpp"
#include "process/stack_trace.hpp"
#include "process/thread_identity.hpp"

namespace tov {
namespace {

// Header and message travel to standard error in one write when they fit.
constexpr std::size_t single_write_limit = 512;

// Whether a report was written yet: by this process, or, once shared, by
// any process that shares the flag's page.
std::atomic<bool> first_report_written_here{false};
std::atomic<std::atomic<bool>*> first_report_written{&first_report_written_here};
// forks_behind() where the flag was shared: the runner's, whose checks'
// processes are one fork further.
std::atomic<unsigned> shared_at_forks{0};
// Lock-free, and so free of the address it is at in each process.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> stack_traces{false};
// Counted, so that a run repeated can tell which repetition heard of one.
std::atomic<std::size_t> failures_outside_checks{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);
// In a check's own child process: told of each failure outside any check.
void (*outside_listener)(void*) = nullptr;
void* outside_listener_context = nullptr;

std::string concatenate(const std::vector<std::string>& pieces) {
  return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

}  // namespace

void enable_stack_traces(bool enabled) noexcept { stack_traces = enabled; }

std::recursive_mutex& report_mutex() noexcept {
  static std::recursive_mutex mutex;
  // A forked child has its own, as it has its own output lock.
  static std::recursive_mutex forked_childs;
  return in_forked_child() ? forked_childs : mutex;
}

std::vector<std::string> failure_report_header(std::string_view thread_name,
                                               std::uint64_t thread_id,
                                               const SourceLocation& location,
                                               std::string_view message) {
  // Appended rather than prefixed with "literal" + string, which GCC 12's
  // -Wrestrict misreads at -O3.
  return {"\nthread '",
          std::string(thread_name),
          std::string("' (").append(std::to_string(thread_id)).append(") panicked at "),
          std::string(location.file()),
          std::string(":")
              .append(std::to_string(location.line()))
              .append(":")
              .append(std::to_string(location.column()))
              .append(":\n"),
          std::string(message),
          "\n"};
}

namespace {
// The flag this process's report notes itself in. A copy a check forked
// notes its own: its reports are not the run's.
std::atomic<bool>& first_report_flag() noexcept {
  if (forks_behind() > shared_at_forks.load() + 1) return first_report_written_here;
  return *first_report_written.load();
}
}  // namespace

std::string failure_report_trailer() {
  const bool first = !first_report_flag().exchange(true);
  // The trace starts where the failure was raised, not inside the reporting.
  if (stack_traces) {
    return capture_stack_trace(
        {"tov::failure_report_trailer", "tov::write_failure_report", "tov::raise_failure"});
  }
  return first ? std::string(stack_trace_note) : std::string();
}

void write_failure_report_to_standard_error(std::string_view message,
                                            const SourceLocation& location) {
  const auto header =
      failure_report_header(thread_display_name(), os_thread_id(), location, message);
  const std::string trailer = failure_report_trailer();
  std::lock_guard output(output_mutex());
  // Standard error is where a report goes when nothing else can take it, so
  // a failed write has nowhere left to be reported.
  const std::string joined = concatenate(header);
  if (joined.size() <= single_write_limit) {
    write_best_effort(standard_error_fd, joined);
  } else {
    for (const auto& piece : header) write_best_effort(standard_error_fd, piece);
  }
  if (!trailer.empty()) write_best_effort(standard_error_fd, trailer);
}


std::size_t failures_reported_outside_checks() noexcept { return failures_outside_checks; }

void note_failure_outside_checks() noexcept { ++failures_outside_checks; }

void listen_for_failures_outside_checks(void (*tell)(void*), void* context) noexcept {
  outside_listener = tell;
  outside_listener_context = context;
}

void share_failure_report_note_with_forks() noexcept {
  std::atomic<bool>* const here = first_report_written.load();
  if (here != &first_report_written_here) return;
  void* const page = ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  // Without the page each process notes its own first report.
  if (page == MAP_FAILED) return;
  shared_at_forks.store(forks_behind());
  first_report_written.store(new (page) std::atomic<bool>(here->load()));
}

namespace {
// The message with the context lines under it.
std::string with_context(std::string_view message) {
  std::string text(message);
  for (const std::string& line : context_lines()) text.append("\ncontext: ").append(line);
  return text;
}
}  // namespace

void write_failure_report(std::string_view raised, const SourceLocation& location) {
  const bool in_context = has_context();
  const std::string context_text = in_context ? with_context(raised) : std::string();
  const std::string_view message = in_context ? std::string_view(context_text) : raised;
  std::lock_guard lock(report_mutex());
  // A helper's report and its check's end never cross: the report lands in
  // the check's output, or comes after the check's end as one of its own.
  std::unique_lock<std::mutex> check_lock;
  // In a child forked since the check began the failure is the child's
  // own, and the check's lock may be held by a thread the child does not
  // have; a check run in a child of its own has its context made there.
  CheckContextHandle check = helper_check_context();
  if (check && check->made_after_forks != forks_behind()) check = nullptr;
  if (check) {
    check_lock = std::unique_lock(check->mutex);
    if (check->ended) {
      ++failures_outside_checks;
      if (outside_listener != nullptr) outside_listener(outside_listener_context);
      write_failure_report_to_standard_error(message, location);
      return;
    }
    check->record.add({std::string(raised), location}, FailureFate::OnHelper);
  }
  if (const CaptureHandle capture = current_capture()) {
    flush_printed_line();  // what the thread printed before comes first
    const auto header =
        failure_report_header(thread_display_name(), os_thread_id(), location, message);
    if (capture->append(concatenate(header) + failure_report_trailer())) return;
  }
  write_failure_report_to_standard_error(message, location);
}

}  // namespace tov
