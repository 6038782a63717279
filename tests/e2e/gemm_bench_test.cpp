// The runtime's benchmark program, run as a child process: what it holds,
// each benchmark run once as a check, and measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/programs.hpp"

namespace tov::testing {
namespace {

// Every benchmark the program must hold, written out here rather than read
// from its tables, so that one lost or renamed fails.
std::vector<std::string> expected_benchmarks() {
  const std::vector<std::string> layouts{"AmpA8",     "AmpA16", "AmpB8x16",
                                         "AmpB16x16", "AmpC16", "AmpC16F16"};
  const std::vector<std::string> packing{"int8::4MiB",   "int8::64MiB",   "f16::4MiB",
                                         "f16::64MiB",   "float::4MiB",   "float::4MiB::column-major",
                                         "float::64MiB", "double::4MiB",  "double::64MiB"};
  std::vector<std::string> names{"bijection::whole_check"};
  for (const std::string& layout : layouts) {
    for (const char* family : {"block_coordinates::per_index::", "bijection::each_case::",
                               "shape_rule::proof::", "paths::pack::", "paths::unpack::"}) {
      names.push_back(family + layout);
    }
    for (const std::string& row : packing) {
      names.push_back("pack::" + layout + "::" + row);
      names.push_back("unpack::" + layout + "::" + row);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(GemmBench, ListsEveryLayoutBenchmarkAsABenchmark) {
  const ChildResult result = run_child(gemm_bench, {.arguments = {"--list"}});
  std::vector<std::string> listed = lines_of(result.out);
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed.back(), "0 tests, 139 benchmarks");
  EXPECT_EQ(listed[listed.size() - 2], "");
  listed.resize(listed.size() - 2);
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected;
  for (const std::string& name : expected_benchmarks()) expected.push_back(name + ": benchmark");
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

// Four at a time: a 64 MiB benchmark holds 128 MiB while it runs.
TEST(GemmBench, RunsEveryBenchmarkOnceAsACheck) {
  const ChildResult result = run_child(gemm_bench, {.arguments = {"--test-threads", "4"}});
  const std::string report = normalised(result.out);
  for (const std::string& name : expected_benchmarks()) {
    EXPECT_NE(report.find("\ntest " + name + " ... ok\n"), std::string::npos) << name;
  }
  EXPECT_NE(report.find(summary(
                "ok", "139 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out")),
            std::string::npos)
      << report;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

// Measured, a packing benchmark gives its throughput against a copy of as
// many bytes, and a comparison of paths its two medians, ratio and verdict.
TEST(GemmBench, MeasuresPackingAgainstACopyAndPathsPaired) {
  const ChildResult result =
      run_child(gemm_bench, {.arguments = {"--bench", "--exact", "pack::AmpB16x16::float::4MiB",
                                           "paths::unpack::AmpC16"},
                             .environment = {{"TOV_BENCH_BUDGET", "0.05"}}});
  const std::vector<std::string> lines = lines_of(normalised(result.out));
  ASSERT_EQ(lines.size(), 7u) << result.out;
  EXPECT_EQ(lines[1], "running 2 tests");
  EXPECT_TRUE(lines[2].starts_with("test pack::AmpB16x16::float::4MiB ... bench: ")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with(" of a copy")) << lines[2];
  // A throughput in whatever unit the build's speed gives it.
  EXPECT_TRUE(std::regex_search(lines[2], std::regex(" [0-9.]+ [kMGT]?B/s, "))) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("test paths::unpack::AmpC16 ... bench: portable ")) << lines[3];
  EXPECT_NE(lines[3].find(" (A/A "), std::string::npos) << lines[3];
  EXPECT_EQ(lines[5], "test result: ok. 0 passed; 0 failed; 0 ignored; 2 measured; 137 filtered "
                      "out; finished in <time>s");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

// A program without a benchmark links none of the measuring core, whose
// needs of the C++ library every start would otherwise bind: the self-check
// holds none of the core's text, the program of benchmarks does.
TEST(GemmBench, OnlyAProgramWithBenchmarksLinksTheMeasuringCore) {
  const std::string core_text = "unknown processor";  // the baseline's machine, unread
  const auto holds = [&](const std::string& program) {
    std::ifstream file(program, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << program;
    return bytes.find(core_text) != std::string::npos;
  };
  EXPECT_TRUE(holds(gemm_bench));
  EXPECT_FALSE(holds(self_check));
}

}  // namespace
}  // namespace tov::testing
