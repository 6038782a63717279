#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "runner/settings/run_settings.hpp"
#include "tov/check_descriptor.hpp"

namespace tov {

// A check chosen for a run or a listing, with its ignore flag as the ignored
// mode leaves it.
struct SelectedCheck {
  const CheckDescriptor* descriptor = nullptr;
  bool ignore = false;
};

// Filters, then skip patterns, then the ignored mode; the list's order is kept.
std::vector<SelectedCheck> select_checks(std::span<const CheckDescriptor* const> checks,
                                         const RunSettings& settings);

}  // namespace tov
