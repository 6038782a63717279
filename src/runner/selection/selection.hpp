#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "runner/settings/run_settings.hpp"
#include "runner/settings/test_engine.hpp"
#include "tov/check_descriptor.hpp"

namespace tov {

// A check chosen for a run or a listing, with its ignore flag as the ignored
// mode and the run's choice of checks and benchmarks leave it.
struct SelectedCheck {
  const CheckDescriptor* descriptor = nullptr;
  bool ignore = false;
  bool measure = false;  // a benchmark that is measured, not run once as a check
};

// Filters, then skip patterns, then the ignored mode, then the shard: the
// checks left whose place among them, in the list's order (that of their
// names), is the shard's index modulo the shard count. The order is kept.
// A check is ignored when only benchmarks run; a benchmark runs once as a
// check when only checks run, and is measured when benchmarks run.
std::vector<SelectedCheck> select_checks(std::span<const CheckDescriptor* const> checks,
                                         const RunSettings& settings,
                                         const std::optional<Shard>& shard = std::nullopt);

}  // namespace tov
