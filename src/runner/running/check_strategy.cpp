/*
 * Tells and writes out the start, and for an ignored check tells the end as well, leaving the
 * caller nothing to run.
 */
#include "runner/running/check_strategy.hpp"

#include "runner/running/check_invocation.hpp"

namespace tov {

bool begins_now(const SelectedCheck& check, std::size_t index, CheckProgress& progress) {
  progress.began(index, std::chrono::steady_clock::now(), !check.ignore);
  progress.write_reports();
  if (check.ignore) progress.ended(index, ignored_result(check));
  return !check.ignore;
}

}  // namespace tov
