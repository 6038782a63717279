#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tov/source_location.hpp"

namespace tov {

// The report's opening: a line end, the "thread '<name>' (<id>) panicked at
// <file>:<line>:<column>:" line, the message and a line end, as pieces that
// concatenate to the text.
std::vector<std::string> failure_report_header(std::string_view thread_name,
                                               std::uint64_t thread_id,
                                               const SourceLocation& location,
                                               std::string_view message);

// Whether a stack trace follows every report; otherwise the process's first
// report carries a note on how to get one. Off until the runner settles it.
void enable_stack_traces(bool enabled) noexcept;

// What follows the header: a stack trace when they are enabled, otherwise
// the note on how to get one, on the process's first report only.
std::string failure_report_trailer();

// From now on, whether a report was written yet, and so whether the next
// carries the note, is known to this process and to every process forked
// from it since, as soon as any of them writes one: a check run in a child
// process notes its report for the checks after it, and for the runner.
void share_failure_report_note_with_forks() noexcept;

inline constexpr std::string_view stack_trace_note =
    "note: run with `TOV_BACKTRACE=1` environment variable to display a stack trace\n";

// Writes the calling thread's report for a failure raised at `location`: into
// its capture buffer while it has one, otherwise to standard error. On a
// helper thread the failure fails the helper's check while it runs; once
// the check has ended it is a failure outside any check, reported on
// standard error.
void write_failure_report(std::string_view message, const SourceLocation& location);

// How many failures were reported outside any check so far (a helper's,
// after its check ended): each fails the run it is heard in, whatever its
// checks' results.
std::size_t failures_reported_outside_checks() noexcept;

// Counts a failure outside any check that another process reported: the
// child process of a check that returned while its helpers went on.
void note_failure_outside_checks() noexcept;

// From now on `tell(context)` is called as each failure outside any check
// is reported, before its report is written; set by a check's own child
// process before its check starts, while it has one thread.
void listen_for_failures_outside_checks(void (*tell)(void*), void* context) noexcept;

// Writes a report to standard error whatever the capture; the caller holds
// the report lock.
void write_failure_report_to_standard_error(std::string_view message,
                                            const SourceLocation& location);

// Held while a report is written, so concurrent reports never interleave.
std::recursive_mutex& report_mutex() noexcept;

}  // namespace tov
