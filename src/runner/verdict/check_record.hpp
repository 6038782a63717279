#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "benchmarking/measured_text.hpp"
#include "check_failure/failure_record.hpp"
#include "process/child_process.hpp"

namespace tov {

// How a check's entry function came back, or why it did not.
struct EntryEnding {
  enum class Kind : std::uint8_t {
    Returned,       // success
    ReturnedError,  // an error text
    Failed,         // left by a failure, the record's EndedCheck
    Skipped,        // tov::skip: the text is why
    ThreadExited,   // pthread_exit ended the check's thread
    NotReturned,    // its process ended first
    NotRun,         // the run does not run it
    BuiltOnly,      // built, which is all it asks: its body is never run
  };
  Kind kind = Kind::Returned;
  std::string text;
};

// How the process of a check run in a child of its own ended.
struct ProcessEnd {
  ChildEnding ending;
  std::chrono::nanoseconds limit{0};  // the time it ran out of, when it did
};

// Everything a check's verdict is judged on: how its entry function ended,
// every failure its record holds, its own process's end when it ran in one,
// and whether it wrote the text it was expected to. A failure's place is
// held as text, the record being one that another process may have sent.
struct CheckRecord {
  struct Failure {
    std::string message;
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    FailureFate fate = FailureFate::Raised;
  };

  EntryEnding entry;
  std::vector<Failure> failures;
  std::optional<ProcessEnd> process;
  bool wrote_expected_text = false;
  // A benchmark that was measured: its figures.
  std::optional<detail::Measured> measured;
};

CheckRecord::Failure record_entry(const RecordedFailure& recorded);

// The record of a check whose entry function ended as `entry`, with
// `failures` recorded.
CheckRecord check_record(EntryEnding entry, const std::vector<RecordedFailure>& failures);

}  // namespace tov
