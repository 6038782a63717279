#include "runner/unique_names.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "runner/runner_error.hpp"

namespace tov {
namespace {

std::string declared_at(const CheckDescriptor& check) {
  return std::string(check.source_file) + ":" + std::to_string(check.start_line) + ":" +
         std::to_string(check.start_column);
}

}  // namespace

void refuse_duplicate_names(std::span<const CheckDescriptor* const> checks) {
  // Names in strictly rising order, as registration sorts them, are unique:
  // one pass instead of a sort of a copy.
  const auto strictly_rising = std::adjacent_find(
      checks.begin(), checks.end(), [](const CheckDescriptor* left, const CheckDescriptor* right) {
        return !(left->name < right->name);
      }) == checks.end();
  if (strictly_rising) return;
  std::vector<const CheckDescriptor*> sorted(checks.begin(), checks.end());
  // Stable, so that the pair named keeps the order in which they came.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CheckDescriptor* left, const CheckDescriptor* right) {
                     return left->name < right->name;
                   });
  const auto same = std::adjacent_find(
      sorted.begin(), sorted.end(), [](const CheckDescriptor* left, const CheckDescriptor* right) {
        return left->name == right->name;
      });
  if (same == sorted.end()) return;
  throw RunnerError("two checks are named `" + std::string((*same)->name) +
                    "`: " + declared_at(**same) + " and " + declared_at(**std::next(same)));
}

}  // namespace tov
