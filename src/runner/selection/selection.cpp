/*
 * Narrows the registered checks in one pass, where names are matched first and the ignored mode
 * then drops a check or settles its flag. A second pass adjusts the flags of those kept, and the
 * shard is cut last from the finished list. No step reorders anything.
 */
#include "runner/selection/selection.hpp"

#include <algorithm>
#include <string_view>

namespace tov {
namespace {

bool matches_any(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    // In substring mode an empty pattern matches every name.
    return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
  });
}

}  // namespace

std::vector<SelectedCheck> select_checks(std::span<const CheckDescriptor* const> checks,
                                         const RunSettings& settings,
                                         const std::optional<Shard>& shard) {
  std::vector<SelectedCheck> selected;
  for (const CheckDescriptor* check : checks) {
    if (!settings.filters.empty() && !matches_any(check->name, settings.filters, settings.exact)) {
      continue;
    }
    if (matches_any(check->name, settings.skip_patterns, settings.exact)) continue;
    switch (settings.ignored_mode) {
      case IgnoredMode::Normal:
        selected.push_back({check, check->ignore});
        break;
      case IgnoredMode::IncludeIgnored:
        selected.push_back({check, false});
        break;
      case IgnoredMode::OnlyIgnored:
        if (check->ignore) selected.push_back({check, false});
        break;
    }
  }
  // This pass changes flags and removes nothing, so a check keeps its shard whether or not
  // benchmarks run.
  for (SelectedCheck& each : selected) {
    if (each.descriptor->is_benchmark()) {
      each.measure = settings.run_benchmarks;
    } else if (!settings.run_checks) {
      each.ignore = true;
    }
  }
  if (!shard) return selected;
  std::vector<SelectedCheck> in_shard;
  // Index 1 of total 3 over eight checks takes places 1, 4 and 7; an index past the end gives an
  // empty shard.
  for (std::size_t place = shard->index; place < selected.size(); place += shard->total) {
    in_shard.push_back(selected[place]);
  }
  return in_shard;
}

}  // namespace tov
