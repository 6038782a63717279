#pragma once

#include "tov/language_version.hpp"

#include <chrono>

namespace tov {

// Settings a program may tune but the command line never exposes.
struct RunnerTuning {
  std::chrono::seconds long_running_after{60};  // when a check is warned about
};

}  // namespace tov
