#include "runner/running/check_strategy.hpp"

#include "runner/running/check_invocation.hpp"

namespace tov {

bool begins_now(const SelectedCheck& check, std::size_t index, bool runs, CheckProgress& progress) {
  progress.began(index, std::chrono::steady_clock::now(), runs);
  progress.write_reports();
  if (!runs) progress.ended(index, ignored_result(check));
  return runs;
}

}  // namespace tov
