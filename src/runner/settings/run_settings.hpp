#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/settings/report_formats.hpp"

namespace tov {

enum class IgnoredMode { Normal, IncludeIgnored, OnlyIgnored };
enum class ColourMode { Auto, Always, Never };

// What the command line asks of one process.
struct RunSettings {
  std::vector<std::string> filters;
  std::vector<std::string> skip_patterns;
  bool exact = false;
  bool list_only = false;
  IgnoredMode ignored_mode = IgnoredMode::Normal;
  bool run_checks = true;
  bool run_benchmarks = false;  // measured; otherwise each runs once as a check
  // False with --no-capture; otherwise settled from the environment for a run.
  std::optional<bool> capture;
  // From --test-threads; otherwise settled from the environment for a run.
  std::optional<std::size_t> thread_count;
  ColourMode colour = ColourMode::Auto;
  OutputFormat format = OutputFormat::Pretty;
  bool show_output = false;
  std::optional<std::string> log_file;
  // Experimental, behind --experimental.
  bool report_time = false;
  bool shuffle = false;                       // start checks in a shuffled order
  std::optional<std::uint64_t> shuffle_seed;  // given; otherwise one from the clock
};

}  // namespace tov
