#include "runner/registered_checks.hpp"

#include <algorithm>
#include <tuple>

// The linker defines these around the section when some object file placed
// something in it; weak, so that a program with no checks links, both null.
// Hidden: the range is this program's, never a shared library's.
extern "C" {
[[gnu::weak, gnu::visibility("hidden")]] extern const tov::CheckDescriptor* const
    __start_tov_checks[];
[[gnu::weak, gnu::visibility("hidden")]] extern const tov::CheckDescriptor* const
    __stop_tov_checks[];
}

namespace tov {

std::vector<const CheckDescriptor*> registered_checks() {
  return checks_in_name_order(
      std::vector<const CheckDescriptor*>(__start_tov_checks, __stop_tov_checks));
}

std::vector<const CheckDescriptor*> checks_in_name_order(
    std::vector<const CheckDescriptor*> checks) {
  const auto by_name = [](const CheckDescriptor* left, const CheckDescriptor* right) {
    return std::tie(left->name, left->source_file, left->start_line, left->start_column) <
           std::tie(right->name, right->source_file, right->start_line, right->start_column);
  };
  std::sort(checks.begin(), checks.end(), by_name);
  // A check written in a header has one descriptor but a section entry per
  // translation unit that includes it.
  checks.erase(std::unique(checks.begin(), checks.end()), checks.end());
  return checks;
}

}  // namespace tov
