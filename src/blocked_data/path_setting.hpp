#pragma once

#include <optional>

#include "blocked_data/kernel_path.hpp"
#include "blocked_data/pack_error.hpp"
#include "text/expected.hpp"

namespace blocked_data {

// The path a call that names none takes, or why there is none: the one
// TOV_LAYOUT_PATH names (portable, avx2 or avx512), which must be one this
// processor runs, or the fastest when it is unset or empty.
tov::Expected<KernelPath, PackError> path_from_setting(const char* setting);

// The same for this process's environment, read once, when first asked.
tov::Expected<KernelPath, PackError> chosen_path();

// The path a call takes: `named` when given and available, else the chosen
// one.
tov::Expected<KernelPath, PackError> path_for_call(std::optional<KernelPath> named);

}  // namespace blocked_data
