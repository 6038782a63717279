#pragma once

#include <optional>
#include <span>

#include "runner/settings/run_settings.hpp"
#include "runner/settings/test_engine.hpp"
#include "tov/check_descriptor.hpp"

namespace tov {

// Writes "<name>: test" (or ": benchmark") for every selected check of the
// shard, when there is one, and in the pretty format a count line; the log
// file, when asked for, gets "test <name>" lines. Throws RunnerError("io error when listing tests: ...") on failure.
void list_checks(std::span<const CheckDescriptor* const> checks, const RunSettings& settings,
                 const std::optional<Shard>& shard);

}  // namespace tov
