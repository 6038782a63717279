// Checks per table row and per type: each member runs, is counted and is
// reported alone under its own name, with its row in its failure report, and
// is listed, filtered and sharded as any other check.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "e2e/programs.hpp"
#include "support/source_text.hpp"

namespace tov::testing {
namespace {

const std::string fixture_source = "tests/fixture/family_fixture.cpp";

std::string failure(const std::string& check, const std::string& call, const std::string& body) {
  return "---- " + check + " stdout ----\n\nthread '" + check + "' (<tid>) panicked at " +
         call_location(fixture_source, call) + ":\nassertion `left == right` failed\n" + body;
}

TEST(Families, EachRowAndTypeRunsAndIsReportedAloneWithItsRow) {
  const ChildResult result = run_child(family_fixture, {.arguments = {"--test-threads", "1"}});
  EXPECT_EQ(
      normalised(result.out),
      "\nrunning 27 tests\n"
      "test family::copies_bytewise::int (*)(int, long) ... ok\n"
      "test family::copies_bytewise::int[3] ... ok\n"
      "test family::copies_bytewise::std::array<int, (1 + 1)> ... ok\n"
      "test family::copies_bytewise::std::integral_constant<bool, (1 < 2)> ... ok\n"
      "test family::copies_bytewise::std::integral_constant<int, (2 > 1)> ... ok\n"
      "test family::holds_256_elements::square ... ok\n"
      "test family::holds_256_elements::tall ... FAILED\n"
      "test family::holds_256_elements::wide ... ok\n"
      "test family::holds_300::long double ... ok\n"
      "test family::holds_300::std::int8_t ... FAILED\n"
      "test family::holds_300::unsigned int ... ok\n"
      "test family::squares::00 ... ok\ntest family::squares::01 ... ok\n"
      "test family::squares::02 ... ok\ntest family::squares::03 ... ok\n"
      "test family::squares::04 ... ok\ntest family::squares::05 ... ok\n"
      "test family::squares::06 ... FAILED\n"
      "test family::squares::07 ... ok\ntest family::squares::08 ... ok\n"
      "test family::squares::09 ... ok\ntest family::squares::10 ... ok\n"
      "test family::starts_empty::std::map<int, int> ... ok\n"
      "test family::starts_empty::std::vector<int> ... ok\n"
      "test family::sweeps_slowly::square ... ignored, takes a minute\n"
      "test family::sweeps_slowly::tall ... ignored, takes a minute\n"
      "test family::sweeps_slowly::wide ... ignored, takes a minute\n"
      "\nfailures:\n\n" +
          failure("family::holds_256_elements::tall", "check_equal(row.rows * row.columns",
                  "  left: 512\n right: 256\ncontext: row tall\n") +
          stack_trace_note + "\n" +
          failure("family::holds_300::std::int8_t", "check_equal(static_cast<long double>",
                  "  left: 44\n right: 300\n") +
          "\n" +
          failure("family::squares::06", "expect_equal(row.first",
                  "  left: 36\n right: 37\ncontext: row 06: (6, 37)\ncontext: squaring 6\n") +
          "\n\nfailures:\n"
          "    family::holds_256_elements::tall\n"
          "    family::holds_300::std::int8_t\n"
          "    family::squares::06\n" +
          summary("FAILED", "21 passed; 3 failed; 3 ignored; 0 measured; 0 filtered out"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, failure_status);
}

std::vector<std::string> listed(const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment = {}) {
  std::vector<std::string> command = {"--list", "--format", "terse"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ChildResult result =
      run_child(family_fixture, {.arguments = command, .environment = environment});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> names;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(": test")) names.push_back(line.substr(0, line.size() - 6));
  }
  return names;
}

TEST(Families, ARowOrATypeIsSelectedAsAnyCheckIs) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> selected;
  } cases[] = {
      {{"holds_256_elements::t"}, {"family::holds_256_elements::tall"}},
      {{"--exact", "family::holds_300::unsigned int"}, {"family::holds_300::unsigned int"}},
      {{"std::map<int, int>"}, {"family::starts_empty::std::map<int, int>"}},
      {{"squares::1"}, {"family::squares::10"}},
      {{"--ignored", "sweeps_slowly::w"}, {"family::sweeps_slowly::wide"}},
      {{"starts_empty", "--skip", "vector"}, {"family::starts_empty::std::map<int, int>"}},
      {{"--exact", "family::copies_bytewise::int[3]"}, {"family::copies_bytewise::int[3]"}},
      {{"(2 > 1)"}, {"family::copies_bytewise::std::integral_constant<int, (2 > 1)>"}},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(listed(each.arguments), each.selected) << each.arguments.front();
  }
}

TEST(Families, ShardsShareTheMembersOutEachOnce) {
  const std::vector<std::string> all = listed({});
  ASSERT_EQ(all.size(), 27u);
  std::map<std::string, int> runs;
  for (int index = 0; index < 3; ++index) {
    for (const std::string& name : listed({}, {{"TEST_SHARD_INDEX", std::to_string(index)},
                                               {"TEST_TOTAL_SHARDS", "3"}})) {
      ++runs[name];
    }
  }
  ASSERT_EQ(runs.size(), all.size());
  for (const std::string& name : all) EXPECT_EQ(runs[name], 1) << name;
}

// A table of 10,000 rows builds, runs and is named as any table's rows; a
// label given twice, past what the compiler compares, is refused before
// anything runs, as two checks of one name are.
TEST(Families, ATableOf10000RowsRunsAndARepeatedLabelIsRefusedAtStart) {
  const ChildResult ran = run_child(TOV_BIG_TABLE_FIXTURE, {});
  EXPECT_EQ(ran.exit_status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  const std::string out = normalised(ran.out);
  EXPECT_TRUE(out.starts_with("\nrunning 11000 tests\n")) << out.substr(0, 200);
  EXPECT_TRUE(out.ends_with(summary("ok", "11000 passed; 0 failed; 0 ignored; 0 measured; "
                                          "0 filtered out")))
      << out.substr(out.size() - std::min<std::size_t>(out.size(), 300));
  for (const std::string line : {"test big::labelled_row::row0 ... ok\n",
                                 "test big::labelled_row::row9999 ... ok\n",
                                 "test big::numbered_row::000 ... ok\n",
                                 "test big::numbered_row::999 ... ok\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
  const TextPosition declared =
      position_in_source("tests/fixture/big_table_fixture.cpp", "labelled_row, ");
  const std::string at = "tests/fixture/big_table_fixture.cpp:" + std::to_string(declared.line) +
                         ":" + std::to_string(declared.column);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--list"}, {"--exact", "big::labelled_row::row0"}}) {
    const ChildResult refused = run_child(TOV_BIG_TABLE_REPEATING_FIXTURE, {.arguments = arguments});
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "error: two checks are named `big::labelled_row::row4711`: " + at + " and " + at + "\n");
    EXPECT_EQ(refused.exit_status, failure_status);
  }
}

// In JUnit a member is a test case of its family's class, named by its row
// or type, whatever "::" or brackets that holds.
TEST(Families, JunitNamesAMemberByItsRowOrTypeInItsFamilysClass) {
  const ChildResult result =
      run_child(family_fixture, {.arguments = {"--experimental", "--format", "junit"},
                                 .environment = {{"TOV_EXPERIMENTAL", "1"}}});
  EXPECT_EQ(result.exit_status, failure_status);
  std::set<std::pair<std::string, std::string>> testcases;  // class and name
  const std::regex testcase("<testcase classname=\"([^\"]*)\" name=\"([^\"]*)\"");
  for (std::sregex_iterator each(result.out.begin(), result.out.end(), testcase), end;
       each != end; ++each) {
    testcases.emplace((*each)[1], (*each)[2]);
  }
  EXPECT_EQ(testcases.size(), 27u) << result.out;
  for (const std::pair<std::string, std::string> expected : {
           std::pair{"family::holds_300", "std::int8_t"},
           std::pair{"family::holds_300", "long double"},
           std::pair{"family::starts_empty", "std::vector&lt;int&gt;"},
           std::pair{"family::starts_empty", "std::map&lt;int, int&gt;"},
           std::pair{"family::copies_bytewise", "std::integral_constant&lt;int, (2 &gt; 1)&gt;"},
           std::pair{"family::copies_bytewise", "int (*)(int, long)"},
           std::pair{"family::holds_256_elements", "tall"},
           std::pair{"family::squares", "06"},
       }) {
    EXPECT_EQ(testcases.count(expected), 1u) << expected.first << " " << expected.second;
  }
}

}  // namespace
}  // namespace tov::testing
