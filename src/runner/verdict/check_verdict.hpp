#pragma once

#include "runner/results/check_result.hpp"
#include "runner/verdict/check_record.hpp"
#include "tov/check_descriptor.hpp"

namespace tov {

// The one judge of a check's result: passed, ignored, or failed with a note
// when no failure report gives the reason, from `record` against what
// `check` expects (its should-fail mode, how its process is to end, the
// text it is to write). A failure an expectation recorded or a helper
// raised fails a check that returned, as one that left it would; one the
// check's own code caught fails it with a note naming it. A check run in a
// child of its own (its record has the process's end) fails when it ran
// out of time, or when its process did not end as expected; one expected
// to end its process fails by any failure recorded before that end. A
// record without the process's end is judged by how the entry came back
// alone, whatever the end expected: a copy the check forked has one.
CheckOutcome check_verdict(const CheckDescriptor& check, const CheckRecord& record);

}  // namespace tov
