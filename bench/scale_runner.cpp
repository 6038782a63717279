// The scale bench's program on this runner: SCALE_CHECKS passing checks,
// trivial or busy for SCALE_CHECK_MICROSECONDS each, registered at run time
// so that any count builds once. With
// SCALE_REUSE_WORKERS=1 it asks the runner to reuse its worker threads.

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "scale_checks.hpp"
#include "tov/runner.hpp"

namespace {

std::chrono::microseconds work;

tov::EntryResult passing_check() {
  scale::work_for(work);
  return tov::EntryResult::success();
}

}  // namespace

int main() {
  const std::size_t count = scale::check_count();
  work = scale::check_work();
  static const scale::CheckNames names(count, "scale::");
  static std::vector<tov::CheckDescriptor> descriptors;
  static std::vector<const tov::CheckDescriptor*> checks;
  descriptors.reserve(count);
  checks.reserve(count);
  for (const std::string_view name : names.names()) {
    descriptors.push_back({.name = name,
                           .source_file = __FILE__,
                           .kind = tov::CheckKind::Unit,
                           .entry = {tov::CheckEntry::Kind::Check, passing_check}});
    checks.push_back(&descriptors.back());
  }
  tov::RunnerTuning tuning;
  const char* const reuse = std::getenv("SCALE_REUSE_WORKERS");
  tuning.reuse_worker_threads = reuse != nullptr && std::string_view(reuse) == "1";
  tov::run_check_list(checks.data(), checks.size(), tuning);
}
