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
// mode leaves it.
struct SelectedCheck {
  const CheckDescriptor* descriptor = nullptr;
  bool ignore = false;
};

// Filters, then skip patterns, then the ignored mode, then the shard: the
// checks left whose place among them, in the list's order (that of their
// names), is the shard's index modulo the shard count. The order is kept.
std::vector<SelectedCheck> select_checks(std::span<const CheckDescriptor* const> checks,
                                         const RunSettings& settings,
                                         const std::optional<Shard>& shard = std::nullopt);

}  // namespace tov
