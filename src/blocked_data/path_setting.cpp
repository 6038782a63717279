/*
 * Settles which kernel path a call runs. A path the call names wins if it is available; otherwise
 * the process-wide choice, worked out from the environment, applies.
 */
#include "blocked_data/path_setting.hpp"

#include <cstdlib>
#include <string_view>

namespace blocked_data {

tov::Expected<KernelPath, PackError> path_from_setting(const char* setting) {
  if (setting == nullptr || *setting == '\0') return fastest_path();
  for (const KernelPath path : kernel_paths) {
    if (name_of(path) != std::string_view(setting)) continue;
    if (!path_available(path)) {
      return tov::Unexpected(PackError{.kind = PackError::Kind::PathUnavailable, .path = path});
    }
    return path;
  }
  return tov::Unexpected(PackError{.kind = PackError::Kind::UnknownPathSetting});
}

tov::Expected<KernelPath, PackError> chosen_path() {
  // A static local is initialized once, even with threads racing to it, so an error is kept too
  // and comes back on each later call.
  static const tov::Expected<KernelPath, PackError> chosen =
      path_from_setting(std::getenv("TOV_LAYOUT_PATH"));
  return chosen;
}

tov::Expected<KernelPath, PackError> path_for_call(std::optional<KernelPath> named) {
  if (!named) return chosen_path();
  if (!path_available(*named)) {
    return tov::Unexpected(PackError{.kind = PackError::Kind::PathUnavailable, .path = *named});
  }
  return *named;
}

}  // namespace blocked_data
