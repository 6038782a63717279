#pragma once

#include <string>
#include <vector>

#include "check_failure/failure_record.hpp"
#include "runner/results/check_result.hpp"
#include "tov/check_descriptor.hpp"

namespace tov {

// How a check's entry function came back, beside what its failure record
// holds.
struct EntryEnding {
  enum class Kind {
    Returned,       // success
    ReturnedError,  // an error text
    Failed,         // left by a failure, the record's EndedCheck
    Skipped,        // tov::skip: the text is why
    ThreadExited,   // pthread_exit ended the check's thread
  };
  Kind kind = Kind::Returned;
  std::string text;
};

// The check's result, by its should-fail mode, from how its entry function
// ended and every failure of its record: passed, ignored, or failed with a
// note when no failure report gives the reason. A failure an expectation
// recorded or a helper raised fails a check that returned, as one that left
// it would; one the check's own code caught fails it with a note naming it.
CheckOutcome check_verdict(const ShouldFail& should_fail, const EntryEnding& ending,
                           const std::vector<RecordedFailure>& failures);

}  // namespace tov
