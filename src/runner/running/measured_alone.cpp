/*
 * Wraps another strategy and holds checks back around a measured benchmark.
 */
#include "runner/running/measured_alone.hpp"

namespace tov {
namespace {

bool measured(const SelectedCheck& check) { return check.measure && !check.ignore; }

}  // namespace

bool MeasuredAlone::takes(const SelectedCheck& check, std::size_t in_flight) {
  // The flag is cleared only here, so after a benchmark nothing is taken until this is asked with
  // nothing in flight.
  if (in_flight == 0) measuring_ = false;
  if (measuring_) return false;
  if (measured(check) && in_flight > 0) return false;
  return others_->takes(check, in_flight);
}

void MeasuredAlone::start(const SelectedCheck& check, std::size_t index, CheckProgress& progress) {
  if (measured(check)) measuring_ = true;
  others_->start(check, index, progress);
}

}  // namespace tov
