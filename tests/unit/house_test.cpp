// The house's rules: the runner's folders read in the order of a run (a file
// includes runner headers only from its own folder and the folders before
// it, so a change to a later step never reaches back into an earlier one),
// and programs built on the runner use only its public headers.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/source_text.hpp"

namespace {

// The folders of src/runner in the order of a run; files at its top level
// come first (the runner's error) except the one that joins every step,
// which comes last.
const std::vector<std::string> run_order{"",         "terminal", "settings", "selection",
                                         "results",  "running",  "reporting"};
const std::string joining_file = "run_check_list";

std::size_t place_of(const std::filesystem::path& relative) {
  const auto parts = std::distance(relative.begin(), relative.end());
  if (parts == 1) return relative.stem() == joining_file ? run_order.size() : 0;
  const auto folder = std::find(run_order.begin(), run_order.end(), relative.begin()->string());
  EXPECT_NE(folder, run_order.end()) << "a runner folder not in the run order: " << relative;
  return static_cast<std::size_t>(folder - run_order.begin());
}

TEST(RunnerFolders, NoIncludeRunsBackAgainstTheOrderOfARun) {
  const std::filesystem::path runner = std::filesystem::path(TOV_SOURCE_DIR) / "src" / "runner";
  const std::regex runner_include(R"(#include "runner/([^"]+)\")");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(runner)) {
    const auto extension = entry.path().extension();
    if (extension != ".hpp" && extension != ".cpp") continue;
    ++files;
    const auto relative = std::filesystem::relative(entry.path(), runner);
    const std::size_t place = place_of(relative);
    std::istringstream lines(tov::testing::source_text("src/runner/" + relative.string()));
    for (std::string line; std::getline(lines, line);) {
      std::smatch included;
      if (!std::regex_match(line, included, runner_include)) continue;
      EXPECT_LE(place_of(std::filesystem::path(included[1].str())), place)
          << relative << " includes " << included[1] << ", which comes later in a run";
    }
  }
  EXPECT_GT(files, 40u);  // the walk found the runner's sources
}

// What a program on the runner may include of the runner: tov/ alone.
TEST(PublicHeaders, ProgramsOnTheRunnerIncludeOnlyThePublicOnes) {
  const std::regex private_include(R"(#include ["<](runner|process|check_failure|text)/)");
  std::size_t files = 0;
  for (const std::string folder : {"src/self_check", "tests/fixture", "examples/consumer"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TOV_SOURCE_DIR) / folder)) {
      const auto extension = entry.path().extension();
      if (extension != ".hpp" && extension != ".cpp") continue;
      ++files;
      const std::string relative = folder + "/" + entry.path().filename().string();
      std::istringstream lines(tov::testing::source_text(relative));
      for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(std::regex_search(line, private_include)) << relative << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 10u);
  EXPECT_FALSE(std::regex_search(tov::testing::source_text("src/bin/tov-gemm-e2e.cpp"),
                                 private_include));
}

}  // namespace
