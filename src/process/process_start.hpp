#pragma once

#include <string>
#include <vector>

namespace tov {

// The process's arguments, argument 0 first, as the process received them.
const std::vector<std::string>& process_arguments();

}  // namespace tov
