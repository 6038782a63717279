#pragma once

#include <vector>

#include "tov/check_descriptor.hpp"

namespace tov {

// The checks TOV_CHECK placed in the program's `tov_checks` section, each
// descriptor once, in the order of their names (by file and line where two
// share a name). Empty in a program without checks.
std::vector<const CheckDescriptor*> registered_checks();

// `checks`, the section's entries, as registered_checks() lists them:
// sorted, and a descriptor that appears more than once kept once.
std::vector<const CheckDescriptor*> checks_in_name_order(
    std::vector<const CheckDescriptor*> checks);

}  // namespace tov
