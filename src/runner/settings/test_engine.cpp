/*
 * Turns the sharding variables and file names a test engine sets into one value for the run. The
 * file names are copied through unchanged; only the shard is validated, and the first problem
 * throws.
 */
#include "runner/settings/test_engine.hpp"

#include "runner/runner_error.hpp"
#include "text/decimal_count.hpp"

namespace tov {
namespace {

std::size_t shard_number(std::string_view variable, const std::string& value) {
  const auto parsed = parse_count(value);
  if (!parsed) {
    throw RunnerError(std::string(variable) + " is `" + value + "`, should be a number (" +
                      parsed.error() + ")");
  }
  return *parsed;
}

std::optional<Shard> settle_shard(const RunnerEnvironment& environment) {
  if (!environment.total_shards && !environment.shard_index) return std::nullopt;
  if (!environment.total_shards) {
    throw RunnerError("TEST_SHARD_INDEX is set without TEST_TOTAL_SHARDS");
  }
  if (!environment.shard_index) {
    throw RunnerError("TEST_TOTAL_SHARDS is set without TEST_SHARD_INDEX");
  }
  // Braced initialisers are evaluated left to right, so when both values are malformed the index
  // is the one reported.
  const Shard shard{shard_number("TEST_SHARD_INDEX", *environment.shard_index),
                    shard_number("TEST_TOTAL_SHARDS", *environment.total_shards)};
  // This also refuses a total of 0, since no index is below it.
  if (shard.index >= shard.total) {
    throw RunnerError("TEST_SHARD_INDEX is " + std::to_string(shard.index) +
                      ", should be below TEST_TOTAL_SHARDS, " + std::to_string(shard.total));
  }
  // One shard holds every check, so it counts as no sharding, but only after its index has been
  // validated as 0.
  if (shard.total == 1) return std::nullopt;
  return shard;
}

}  // namespace

TestEngine settle_test_engine(const RunnerEnvironment& environment) {
  return {.shard = settle_shard(environment),
          .shard_status_file = environment.shard_status_file,
          .results_file = environment.results_file,
          .premature_exit_file = environment.premature_exit_file};
}

}  // namespace tov
