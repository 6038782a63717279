// Registration: every registered check's descriptor names its own source
// file, and its span covers exactly the check's name where TOV_CHECK (or a
// family's macro) declares it; the macro's decorations set what they say.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "fixture/c_stdio_checks.hpp"
#include "fixture/fault_checks.hpp"
#include "fixture/hostile_checks.hpp"
#include "fixture/runner_fixture_checks.hpp"
#include "runner/registered_checks.hpp"
#include "tov/assertions.hpp"
#include "support/source_text.hpp"
#include "tov/check_registration.hpp"
#include "tov/table_checks.hpp"
#include "tov/typed_checks.hpp"

namespace {

std::string source_line(std::string_view file, std::size_t number) {
  std::istringstream lines(tov::testing::source_text(file));
  std::string line;
  for (std::size_t at = 0; at < number && std::getline(lines, line); ++at) {
  }
  return line;
}

// Every check linked into these tests registered itself: the self-check's,
// the fixtures' and this file's.
TOV_CHECK(registration, registered_in_a_test_file) {}

inline constexpr int widths[] = {8, 16};
TOV_CHECK_TABLE(registration, per_width, widths, tov::should_fail("on purpose")) {
  tov::check_equal(row, 0);
}
TOV_CHECK_TYPES(registration, per_type, (int, std::pair<int, char>)) {}
// The most and the fewest rows whose indices take one digit.
inline constexpr int nine_rows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr int ten_rows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
TOV_CHECK_TABLE(registration, of_nine_rows, nine_rows) {}
TOV_CHECK_TABLE(registration, of_ten_rows, ten_rows) {}

TEST(Registration, EveryCheckLinkedInIsRegisteredOnceInTheOrderOfNames) {
  const std::vector<const tov::CheckDescriptor*> registered = tov::registered_checks();
  std::set<const tov::CheckDescriptor*> listed;
  for (const auto& list : {fixture::checks, hostile::checks, faults::checks, c_stdio::checks}) {
    listed.insert(list.begin(), list.end());
  }
  listed.insert(&registered_in_a_test_file_check);
  listed.insert(per_width_checks.begin(), per_width_checks.end());
  listed.insert(per_type_checks.begin(), per_type_checks.end());
  listed.insert(of_nine_rows_checks.begin(), of_nine_rows_checks.end());
  listed.insert(of_ten_rows_checks.begin(), of_ten_rows_checks.end());
  for (const tov::CheckDescriptor* check : listed) {
    EXPECT_EQ(std::count(registered.begin(), registered.end(), check), 1) << check->name;
  }
  // The fixture's copy of the self-check's check and the self-check's own.
  EXPECT_EQ(registered.size(), listed.size() + 1);
  EXPECT_EQ(std::count_if(registered.begin(), registered.end(),
                          [](const tov::CheckDescriptor* check) {
                            return check->name == "tests::amp_block_layouts_are_bijections";
                          }),
            2);
  EXPECT_TRUE(std::is_sorted(registered.begin(), registered.end(),
                             [](const tov::CheckDescriptor* left, const tov::CheckDescriptor* right) {
                               return left->name < right->name;
                             }));
}

TEST(Registration, TheSectionsEntriesAreListedOnceEachInTheOrderOfNames) {
  const auto b = tov::registered_check("m::b", "f.cpp", 1, 1, 1, nullptr);
  const auto a_late = tov::registered_check("m::a", "f.cpp", 9, 1, 1, nullptr);
  const auto a_early = tov::registered_check("m::a", "f.cpp", 2, 1, 1, nullptr);
  const auto a_elsewhere = tov::registered_check("m::a", "e.cpp", 30, 1, 1, nullptr);
  const struct {
    std::vector<const tov::CheckDescriptor*> entries;
    std::vector<const tov::CheckDescriptor*> listed;
  } cases[] = {
      {{}, {}},
      {{&b, &a_late, &a_early, &a_elsewhere}, {&a_elsewhere, &a_early, &a_late, &b}},
      // A check written in a header has an entry per translation unit that
      // includes it, all pointing at its one descriptor.
      {{&b, &a_late, &b}, {&a_late, &b}},
      {{&a_late, &b, &a_early, &a_late, &b, &a_late}, {&a_early, &a_late, &b}},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(tov::checks_in_name_order(each.entries), each.listed) << each.entries.size();
  }
}

TEST(Registration, EveryChecksSpanCoversItsNameInItsSource) {
  for (const tov::CheckDescriptor* check : tov::registered_checks()) {
      SCOPED_TRACE(std::string(check->name));
      ASSERT_EQ(check->start_line, check->end_line);
      ASSERT_GE(check->start_column, 1u);
      const std::string line = source_line(check->source_file, check->start_line);
      // The name's second part: a row's or a type's follows it.
      const std::string_view after_module = check->name.substr(check->name.find("::") + 2);
      const std::string_view name = after_module.substr(0, after_module.find("::"));
      EXPECT_EQ(line.substr(check->start_column - 1, check->end_column - check->start_column),
                name)
          << check->source_file << ":" << check->start_line << ": " << line;
      // The span ends where the name does, not inside a longer one.
      EXPECT_TRUE(line.substr(check->end_column - 1).starts_with(")") ||
                  line.substr(check->end_column - 1).starts_with(","))
          << line;
  }
}

// A family's members are checks of their own: each named after its row or
// type, with the family's place and decorations and an entry of its own,
// and listed in place by check_list.
TEST(Registration, AFamilysMembersCarryItsPlaceAndDecorationsUnderNamesOfTheirOwn) {
  constexpr auto list = tov::check_list(per_type_checks, per_width_checks,
                                        registered_in_a_test_file_check);
  std::vector<std::string_view> names;
  for (const tov::CheckDescriptor* check : list) names.push_back(check->name);
  EXPECT_EQ(names, (std::vector<std::string_view>{
                       "registration::per_type::int", "registration::per_type::std::pair<int, char>",
                       "registration::per_width::0", "registration::per_width::1",
                       "registration::registered_in_a_test_file"}));
  for (const tov::CheckDescriptor* row : per_width_checks) {
    EXPECT_EQ(row->start_line, per_width_family.start_line);
    EXPECT_EQ(row->start_column, per_width_family.start_column);
    EXPECT_EQ(row->source_file, per_width_family.source_file);
    EXPECT_EQ(row->should_fail.expected_text, "on purpose");
  }
  EXPECT_NE(per_width_checks[0]->entry.function, per_width_checks[1]->entry.function);
  EXPECT_EQ(per_width_family.entry.function, nullptr);
  // Where the family's name, "registration::NAME", ends, for JUnit's
  // class: a type may hold "::".
  for (const auto& family : {per_type_checks, per_width_checks}) {
    for (const tov::CheckDescriptor* member : family) {
      EXPECT_EQ(member->family_name_length, member->name.find("::", 14)) << member->name;
    }
  }
  EXPECT_EQ(registered_in_a_test_file_check.family_name_length, 0u);
}

TEST(Registration, UnlabelledRowsAreNumberedInTheDigitsTheirLastIndexTakes) {
  const auto names = [](const auto& members) {
    std::vector<std::string_view> listed;
    for (const tov::CheckDescriptor* member : members) listed.push_back(member->name);
    return listed;
  };
  const std::vector<std::string> digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::vector<std::string> expected_nine;
  std::vector<std::string> expected_ten;
  for (const std::string& digit : digits) {
    if (digit != "9") expected_nine.push_back("registration::of_nine_rows::" + digit);
    expected_ten.push_back("registration::of_ten_rows::" + digit);
  }
  EXPECT_EQ(names(of_nine_rows_checks),
            std::vector<std::string_view>(expected_nine.begin(), expected_nine.end()));
  EXPECT_EQ(names(of_ten_rows_checks),
            std::vector<std::string_view>(expected_ten.begin(), expected_ten.end()));
}

TEST(Registration, DecorationsSetTheDescriptorAndNothingElse) {
  constexpr auto plain = tov::registered_check("m::plain", "f.cpp", 3, 11, 5, nullptr);
  EXPECT_FALSE(plain.ignore);
  EXPECT_EQ(plain.should_fail.mode, tov::ShouldFail::Mode::No);
  EXPECT_FALSE(plain.build_only || plain.compile_fail);
  EXPECT_EQ(plain.end_column, 16u);

  constexpr auto decorated = tov::registered_check("m::d", "f.cpp", 1, 1, 1, nullptr,
                                                   tov::ignored("slow"), tov::should_fail("boom"),
                                                   tov::build_only(), tov::compile_fail());
  EXPECT_TRUE(decorated.ignore);
  EXPECT_EQ(decorated.ignore_message, "slow");
  EXPECT_EQ(decorated.should_fail.mode, tov::ShouldFail::Mode::YesWithExpectedText);
  EXPECT_EQ(decorated.should_fail.expected_text, "boom");
  EXPECT_TRUE(decorated.build_only && decorated.compile_fail);

  constexpr auto bare = tov::registered_check("m::b", "f.cpp", 1, 1, 1, nullptr, tov::ignored(),
                                              tov::should_fail());
  EXPECT_TRUE(bare.ignore);
  EXPECT_EQ(bare.ignore_message, std::nullopt);
  EXPECT_EQ(bare.should_fail.mode, tov::ShouldFail::Mode::Yes);
}

}  // namespace
