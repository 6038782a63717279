// The house's rules: the runner's folders read in the order of a run (a file
// includes runner headers only from its own folder and the folders before
// it, so a change to a later step never reaches back into an earlier one),
// no source depends on one that depends on it, and programs built on the
// runner use only its public headers.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/source_text.hpp"

namespace {

// The folders of src/runner in the order of a run; files at its top level
// come first (the runner's error) except the one that joins every step,
// which comes last.
const std::vector<std::string> run_order{"",        "terminal", "settings", "selection", "results",
                                         "verdict", "running",  "reporting"};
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

// A source's unit: its folder and name without extension, so that a header
// and its source are one; a public header (tov/NAME.hpp) is one with the
// source of its name under src/, when there is one.
using Units = std::map<std::string, std::set<std::string>>;  // a unit -> the units it includes

std::string unit_of(const std::string& path, const std::map<std::string, std::string>& public_homes) {
  const std::filesystem::path file(path);
  const std::string unit = (file.parent_path() / file.stem()).string();
  if (file.parent_path() == "tov") {
    const auto home = public_homes.find(file.stem().string());
    return home != public_homes.end() ? home->second : unit;
  }
  return unit;
}

// The path of the first cycle among `units`, empty when there is none.
std::vector<std::string> first_cycle(const Units& units) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
    if (state[unit] == 2) return false;
    path.push_back(unit);
    if (state[unit] == 1) return true;
    state[unit] = 1;
    if (const auto edges = units.find(unit); edges != units.end()) {
      for (const std::string& next : edges->second) {
        if (visit(next)) return true;
      }
    }
    state[unit] = 2;
    path.pop_back();
    return false;
  };
  for (const auto& [unit, edges] : units) {
    if (visit(unit)) return {std::find(path.begin(), path.end(), path.back()), path.end()};
  }
  return {};
}

Units units_of_sources() {
  const std::filesystem::path root(TOV_SOURCE_DIR);
  std::map<std::string, std::string> public_homes;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
    const auto extension = entry.path().extension();
    if (extension != ".hpp" && extension != ".cpp") continue;
    const auto relative = std::filesystem::relative(entry.path(), root / "src");
    files.push_back(relative);
    if (extension == ".cpp") public_homes[relative.stem().string()] = (relative.parent_path() / relative.stem()).string();
  }
  for (const auto& entry : std::filesystem::directory_iterator(root / "include" / "tov")) {
    files.push_back(std::filesystem::relative(entry.path(), root / "include"));
  }
  const std::regex include(R"(#include "([^"]+)\")");
  Units units;
  for (const auto& file : files) {
    const std::string from = unit_of(file.string(), public_homes);
    const std::string text = tov::testing::source_text(
        (file.begin()->string() == "tov" ? "include/" : "src/") + file.string());
    units[from];
    for (std::sregex_iterator each(text.begin(), text.end(), include), end; each != end; ++each) {
      const std::string to = unit_of((*each)[1].str(), public_homes);
      if (to != from) units[from].insert(to);
    }
  }
  return units;
}

TEST(SourceFiles, NoneDependsOnOneThatDependsOnIt) {
  const Units units = units_of_sources();
  EXPECT_GT(units.size(), 100u);  // the walk found the sources
  const std::vector<std::string> cycle = first_cycle(units);
  std::string shown;
  for (const std::string& unit : cycle) shown += unit + " -> ";
  EXPECT_TRUE(cycle.empty()) << shown;
}

TEST(SourceFiles, ACycleIsFoundAndShown) {
  EXPECT_EQ(first_cycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}),
            (std::vector<std::string>{"a", "b", "c", "a"}));
  EXPECT_EQ(first_cycle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}), std::vector<std::string>{});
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
