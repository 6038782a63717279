/*
 * Checks how a fixed list of three checks is narrowed down to the ones to run. Each row of a table
 * fills in run settings, passes them with the list to the selection, and turns the result into
 * names. The names are compared in order, so a row fails on a wrong order as well as on a wrong
 * set.
 */
#include "runner/selection/selection.hpp"

#include <gtest/gtest.h>

namespace {

constexpr tov::CheckDescriptor layouts{.name = "tests::amp_block_layouts_are_bijections"};
constexpr tov::CheckDescriptor alpha{.name = "a::alpha"};
// The name extends a::alpha, so the two ways of matching part here: an exact skip of a::alpha
// leaves this check in, while the substring filter alpha takes both.
constexpr tov::CheckDescriptor skipped{.name = "a::alpha_slow", .ignore = true};
constexpr std::array<const tov::CheckDescriptor*, 3> checks{&alpha, &skipped, &layouts};

struct SelectionCase {
  std::vector<std::string> filters;
  std::vector<std::string> skip;
  bool exact;
  tov::IgnoredMode mode;
  std::vector<std::string> expected;  // names, "!" after an ignored one
};

TEST(Selection, FiltersThenSkipsThenIgnoredModeKeepingListOrder) {
  using tov::IgnoredMode;
  // An empty string is part of every name, so as a filter it keeps all three checks and as a skip
  // pattern it drops them; with exact set it equals no name and selects nothing.
  const std::vector<SelectionCase> cases{
      {{}, {}, false, IgnoredMode::Normal, {"a::alpha", "a::alpha_slow!", "tests::amp_block_layouts_are_bijections"}},
      {{"bijections"}, {}, false, IgnoredMode::Normal, {"tests::amp_block_layouts_are_bijections"}},
      {{"bijections"}, {}, true, IgnoredMode::Normal, {}},
      {{"tests::amp_block_layouts_are_bijections"}, {}, true, IgnoredMode::Normal, {"tests::amp_block_layouts_are_bijections"}},
      {{"nomatch", "alpha"}, {}, false, IgnoredMode::Normal, {"a::alpha", "a::alpha_slow!"}},
      {{"Alpha"}, {}, false, IgnoredMode::Normal, {}},
      {{""}, {}, false, IgnoredMode::Normal, {"a::alpha", "a::alpha_slow!", "tests::amp_block_layouts_are_bijections"}},
      {{""}, {}, true, IgnoredMode::Normal, {}},
      {{"bijections"}, {"layouts"}, false, IgnoredMode::Normal, {}},
      {{}, {""}, false, IgnoredMode::Normal, {}},
      {{}, {"a::alpha"}, true, IgnoredMode::Normal, {"a::alpha_slow!", "tests::amp_block_layouts_are_bijections"}},
      {{}, {}, false, IgnoredMode::IncludeIgnored, {"a::alpha", "a::alpha_slow", "tests::amp_block_layouts_are_bijections"}},
      {{}, {}, false, IgnoredMode::OnlyIgnored, {"a::alpha_slow"}},
      {{"bijections"}, {}, false, IgnoredMode::OnlyIgnored, {}},
  };
  for (const auto& [filters, skip, exact, mode, expected] : cases) {
    tov::RunSettings settings;
    settings.filters = filters;
    settings.skip_patterns = skip;
    settings.exact = exact;
    settings.ignored_mode = mode;
    std::vector<std::string> names;
    for (const auto& check : tov::select_checks(checks, settings)) {
      // The flag is read from the selected check, not from its descriptor: IncludeIgnored and
      // OnlyIgnored return a::alpha_slow with it cleared, while the descriptor still says ignore.
      names.push_back(std::string(check.descriptor->name) + (check.ignore ? "!" : ""));
    }
    EXPECT_EQ(names, expected) << testing::PrintToString(filters) << " skip "
                               << testing::PrintToString(skip) << " exact " << exact;
  }
}

}  // namespace
