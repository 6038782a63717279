/*
 * Copies what a check recorded into plain values, each failure's file name as a string of its own,
 * and joins them to the entry's ending.
 */
#include "runner/verdict/check_record.hpp"

#include <utility>

namespace tov {

CheckRecord::Failure record_entry(const RecordedFailure& recorded) {
  const SourceLocation& at = recorded.failure.location;
  return {recorded.failure.message, std::string(at.file()), at.line(), at.column(),
          recorded.fate};
}

CheckRecord check_record(EntryEnding entry, const std::vector<RecordedFailure>& failures) {
  // With no process end set, the verdict rests on the entry and the failures.
  CheckRecord record{std::move(entry), {}, std::nullopt, false};
  // Most checks record none: nothing is allocated for them.
  if (!failures.empty()) record.failures.reserve(failures.size());
  for (const RecordedFailure& each : failures) record.failures.push_back(record_entry(each));
  return record;
}

}  // namespace tov
