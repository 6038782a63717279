// What a test engine (Bazel, a CI matrix) asks through the environment:
// shards, the results file, the premature-exit and shard-status files, and a
// filter of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "e2e/programs.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

using Environment = std::map<std::string, std::string>;

// The index counts from zero, so shard(1, 2) is the second of two. Nothing is checked here: the
// tests also build impossible pairs such as shard(4, 4) to see them refused.
Environment shard(int index, int total) {
  return {{"TEST_SHARD_INDEX", std::to_string(index)},
          {"TEST_TOTAL_SHARDS", std::to_string(total)}};
}

// Newlines are dropped, a last line without one still counts, blank lines stay as empty strings,
// and empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) all.push_back(line);
  return all;
}

// Taken by value because the listing flags are put in front of the caller's filters. A failed
// listing is recorded without stopping the test, so the caller still gets whatever lines were
// printed.
std::vector<std::string> listed(std::vector<std::string> arguments, const Environment& environment) {
  arguments.insert(arguments.begin(), {"--list", "--format", "terse"});
  const ChildResult result =
      run_child(fixture, {.arguments = std::move(arguments), .environment = environment});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  return lines(result.out);
}

// Times vary from run to run; everything else of a JUnit document does not.
std::string without_times(const std::string& document) {
  // The leading space and the `="` right after the name limit the match to an attribute called
  // exactly `time`: ` time="0.012"` becomes ` time="<t>"`, while ` timestamp="..."` is left alone.
  return std::regex_replace(document, std::regex(" time=\"[0-9.]+\""), " time=\"<t>\"");
}

// xmllint gives its verdict on standard error even when the document is valid, so the whole of
// that stream must be the one "validates" line; a schema error would add to it or change it.
void expect_valid_junit(const std::filesystem::path& document) {
  const ChildResult validation = run_child(
      "/usr/bin/xmllint",
      {.arguments = {"--noout", "--schema", std::string(TOV_SOURCE_DIR) + "/tests/data/junit.xsd",
                     document.string()}});
  EXPECT_EQ(validation.err, document.string() + " validates\n");
}

TEST(Shards, EachShardTakesEveryNthCheckOfTheSelectionInNameOrder) {
  for (const std::vector<std::string>& selection :
       {std::vector<std::string>{}, std::vector<std::string>{"fixture::", "--skip", "passes"},
        std::vector<std::string>{"--ignored"}}) {
    SCOPED_TRACE(::testing::PrintToString(selection));
    const std::vector<std::string> all = listed(selection, {});
    // At least five checks means no shard of four is empty and the first one has to wrap round:
    // with exactly five, shard 0 takes places 0 and 4.
    ASSERT_GT(all.size(), 4u);
    for (const int total : {2, 4}) {
      for (int index = 0; index < total; ++index) {
        std::vector<std::string> expected;
        // Shard 1 of 4, for instance, expects places 1, 5, 9 and so on. The places are counted in
        // the filtered list, so this also pins that the selection is made before it is dealt out
        // to shards.
        for (std::size_t place = static_cast<std::size_t>(index); place < all.size();
             place += static_cast<std::size_t>(total)) {
          expected.push_back(all[place]);
        }
        EXPECT_EQ(listed(selection, shard(index, total)), expected) << index << " of " << total;
      }
    }
  }
}

TEST(Shards, AShardRunsItsChecksAloneAndCountsTheRestFilteredOut) {
  // In name order the three selected checks stand at places 0, 1 and 2, so shard 1 of 2 gets only
  // the middle one. The 22 filtered out are the two left to the other shard plus the 20 that the
  // names did not select; adding a check to the fixture changes that number.
  const ChildResult second = run_child(
      fixture, {.arguments = {"--exact", "fixture::passes", "fixture::prints_then_passes",
                              "fixture::returns_error_text"},
                .environment = shard(1, 2)});
  EXPECT_EQ(second.exit_status, 0) << second.err;
  EXPECT_EQ(normalised(second.out),
            "\nrunning 1 test\ntest fixture::prints_then_passes ... ok\n" +
                summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out"));
  // One shard of one, and an empty shard, both pass.
  EXPECT_EQ(normalised(run_child(self_check, {.environment = shard(0, 1)}).out), passing_report);
  // This program has a single check, at place 0, so shard 1 of 2 has nothing to run, and that has
  // to count as success.
  const ChildResult empty = run_child(self_check, {.environment = shard(1, 2)});
  EXPECT_EQ(empty.exit_status, 0);
  EXPECT_EQ(normalised(empty.out),
            "\nrunning 0 tests\n" +
                summary("ok", "0 passed; 0 failed; 0 ignored; 0 measured; 1 filtered out"));
}

TEST(Shards, VariablesThatDoNotDescribeAShardAreAnErrorForRunsAndListings) {
  // Each half of the pair is refused without the other, and a variable set to the empty string
  // counts as set but malformed, not as absent. With a total of 0 no index can be in range, so
  // even shard 0 is refused.
  const std::vector<std::pair<Environment, std::string>> cases{
      {{{"TEST_SHARD_INDEX", "0"}}, "TEST_SHARD_INDEX is set without TEST_TOTAL_SHARDS"},
      {{{"TEST_TOTAL_SHARDS", "4"}}, "TEST_TOTAL_SHARDS is set without TEST_SHARD_INDEX"},
      {shard(4, 4), "TEST_SHARD_INDEX is 4, should be below TEST_TOTAL_SHARDS, 4"},
      {shard(0, 0), "TEST_SHARD_INDEX is 0, should be below TEST_TOTAL_SHARDS, 0"},
      {{{"TEST_SHARD_INDEX", "-1"}, {"TEST_TOTAL_SHARDS", "4"}},
       "TEST_SHARD_INDEX is `-1`, should be a number (invalid digit found in string)"},
      {{{"TEST_SHARD_INDEX", "0"}, {"TEST_TOTAL_SHARDS", ""}},
       "TEST_TOTAL_SHARDS is ``, should be a number (cannot parse integer from empty string)"},
  };
  for (const auto& [environment, message] : cases) {
    // A listing must fail exactly as a run does, with nothing on standard output, or a caller
    // could take an empty list for a valid shard.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      std::vector<std::string>{"--list"}}) {
      const ChildResult result =
          run_child(self_check, {.arguments = arguments, .environment = environment});
      SCOPED_TRACE(message + (arguments.empty() ? "" : " --list"));
      EXPECT_EQ(result.err, "error: " + message + "\n");
      EXPECT_EQ(result.exit_status, failure_status);
      EXPECT_EQ(result.out, "");
    }
  }
}

TEST(EngineFilter, StandsInForFiltersTheCommandLineDoesNotGive) {
  const Environment bridge{{"TESTBRIDGE_TEST_ONLY", "bijections"}};
  EXPECT_EQ(listed({}, bridge), std::vector<std::string>{"tests::amp_block_layouts_are_bijections: test"});
  // The command line wins outright. If a check had to satisfy both filters the list would be
  // empty, as this name does not contain "bijections".
  EXPECT_EQ(listed({"--exact", "fixture::passes"}, bridge),
            std::vector<std::string>{"fixture::passes: test"});
  EXPECT_EQ(normalised(run_child(self_check, {.environment = bridge}).out), passing_report);
}

// Gives the suite its name; path() and directory_, used by the tests below, come from the base
// class.
class ResultsFile : public TemporaryDirectory {};

TEST_F(ResultsFile, HoldsTheShardsJunitDocumentWhileStandardOutputKeepsTheReport) {
  // One thread keeps the order of the report fixed, so that the separate runs below can be
  // compared as text.
  const std::vector<std::string> arguments{"--test-threads", "1", "--include-ignored",
                                           "--skip", "never", "--skip", "sleeps",
                                           "--skip", "unwind", "--skip", "overflows",
                                           "--skip", "runs_long"};
  Environment environment = shard(1, 3);
  // The baseline has the same shard and arguments but no results file, so any difference in the
  // next run comes from the variable alone.
  const ChildResult plain = run_child(fixture, {.arguments = arguments, .environment = environment});
  environment["XML_OUTPUT_FILE"] = path("results.xml");
  const ChildResult with_file =
      run_child(fixture, {.arguments = arguments, .environment = environment});
  EXPECT_EQ(with_file.exit_status, failure_status);
  EXPECT_EQ(normalised(with_file.out), normalised(plain.out));
  EXPECT_EQ(with_file.err, plain.err);

  // The same document --format junit writes, for this shard's checks alone.
  std::vector<std::string> junit{"--experimental", "--format", "junit"};
  junit.insert(junit.end(), arguments.begin(), arguments.end());
  // Taken out so that this run does not write results.xml again: the file read below must be the
  // one left by the run with the ordinary report.
  environment.erase("XML_OUTPUT_FILE");
  environment["TOV_EXPERIMENTAL"] = "1";
  const ChildResult on_output = run_child(fixture, {.arguments = junit, .environment = environment});
  const std::string document = file_contents(path("results.xml"));
  EXPECT_EQ(without_times(normalised(document)), without_times(normalised(on_output.out)));
  // Shard 1 of 3 takes places 1, 4, 7, 10, 13 and 16, so six checks means that the arguments
  // select between 17 and 19 in total.
  EXPECT_NE(document.find("tests=\"6\""), std::string::npos) << document;
  expect_valid_junit(path("results.xml"));
  // Nothing but the document is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_), {}), 1);
}

TEST_F(ResultsFile, ThatCannotBeWrittenIsAnErrorBeforeAnyReport) {
  // The parent folders do not exist, so creating the file fails with error 2, the one quoted in
  // the message below.
  const std::string missing = path("no/such/folder.xml");
  // Each variable is paired with the words the message uses for it: the results file is described,
  // the other two are named by their variable.
  for (const auto& [variable, named] :
       std::vector<std::pair<std::string, std::string>>{
           {"XML_OUTPUT_FILE", "the results file"},
           {"TEST_PREMATURE_EXIT_FILE", "TEST_PREMATURE_EXIT_FILE"},
           {"TEST_SHARD_STATUS_FILE", "TEST_SHARD_STATUS_FILE"}}) {
    SCOPED_TRACE(variable);
    const ChildResult result = run_child(self_check, {.environment = {{variable, missing}}});
    EXPECT_EQ(result.err, "error: cannot write " + named + " `" + missing +
                              "`: No such file or directory (os error 2)\n");
    EXPECT_EQ(result.exit_status, failure_status);
    EXPECT_EQ(result.out, "");
  }
}

// Compared byte for byte, without normalising, since it holds no times. It counts one test and one
// error, so a reader of the file alone sees a broken run and not an empty one.
const std::string unfinished_document =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<testsuites name=\"hostile_fixture\" tests=\"1\" failures=\"0\" errors=\"1\">\n"
    "  <testsuite name=\"hostile_fixture\" tests=\"1\" failures=\"0\" errors=\"1\">\n"
    "    <testcase classname=\"hostile_fixture\" name=\"run\">\n"
    "      <error message=\"the run did not finish: the process ended before its summary\" "
    "type=\"unfinished\"/>\n"
    "    </testcase>\n"
    "  </testsuite>\n"
    "</testsuites>\n";

TEST_F(ResultsFile, AnUnfinishedRunLeavesThePrematureExitFileAndAnUnfinishedDocument) {
  // `check` is both the name after "hostile::" and the stem of the three files, so the cases share
  // one folder without finding each other's files.
  struct Case {
    std::string check;
    int status;
    bool finished;
  };
  // The first case exits with status 0, so the status alone looks like success and only the files
  // tell it apart. The last one shows that a failed run is still a finished one.
  for (const Case& test : {Case{"exits_silently", 0, false}, Case{"passes", 0, true},
                           Case{"fails", failure_status, true}}) {
    SCOPED_TRACE(test.check);
    const Environment environment{{"XML_OUTPUT_FILE", path(test.check + ".xml")},
                                  {"TEST_PREMATURE_EXIT_FILE", path(test.check + ".exited")},
                                  {"TEST_SHARD_STATUS_FILE", path(test.check + ".shard")}};
    const ChildResult result = run_child(
        hostile_fixture, {.arguments = {"--exact", "hostile::" + test.check},
                          .environment = environment});
    EXPECT_EQ(result.exit_status, test.status);
    // The file has to be gone after any run that reached its end, passed or failed, and still
    // there after one that did not.
    EXPECT_EQ(std::filesystem::exists(path(test.check + ".exited")), !test.finished);
    EXPECT_TRUE(std::filesystem::exists(path(test.check + ".shard")));
    const std::string document = file_contents(path(test.check + ".xml"));
    if (test.finished) {
      EXPECT_NE(document.find("<testcase classname=\"hostile\" name=\"" + test.check + "\""),
                std::string::npos)
          << document;
    } else {
      EXPECT_EQ(document, unfinished_document);
    }
    expect_valid_junit(path(test.check + ".xml"));
  }
}

// The runner removes only a premature-exit file it created: whatever was at
// the path before the run stays as it was, untouched, and the run goes on as
// if no file had been asked for.
TEST_F(ResultsFile, APrematureExitPathThatAlreadyExistsIsLeftAlone) {
  namespace fs = std::filesystem;
  // A day back, so that any write during the test gives a clearly different time. It is taken from
  // the file clock because that is the type last_write_time accepts.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  struct Case {
    std::string kind;
    fs::file_type type;
  };
  for (const Case& test : {Case{"regular", fs::file_type::regular},
                           Case{"fifo", fs::file_type::fifo},
                           Case{"dangling", fs::file_type::symlink}}) {
    for (const std::string check : {"passes", "fails"}) {
      SCOPED_TRACE(test.kind + " " + check);
      const std::string marker = path(test.kind + "-" + check);
      const std::string link_target = path("nowhere-" + check);
      int reader = -1;  // the FIFO's, so that opening it for writing would succeed
      if (test.kind == "regular") {
        std::ofstream(marker) << "keep";
      } else if (test.kind == "fifo") {
        ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
        // Without O_NONBLOCK this open would wait for a writer and hang the test; O_CLOEXEC keeps
        // the reading end out of the programs started below.
        reader = ::open(marker.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
      } else {
        fs::create_symlink(link_target, marker);
      }
      // A touch would show in the time; a link's is its target's, which is missing.
      std::optional<fs::file_time_type> before;
      // Setting the time follows links, so on the dangling one it would throw.
      if (test.type != fs::file_type::symlink) {
        fs::last_write_time(marker, long_ago);
        // Read back instead of reusing long_ago, as the file system may store times more coarsely
        // than the clock gives them.
        before = fs::last_write_time(marker);
      }

      const std::vector<std::string> arguments{"--exact", "hostile::" + check};
      const ChildResult plain = run_child(hostile_fixture, {.arguments = arguments});
      const ChildResult result = run_child(
          hostile_fixture, {.arguments = arguments,
                            .environment = {{"TEST_PREMATURE_EXIT_FILE", marker}},
                            .kill_after = std::chrono::seconds(20)});
      EXPECT_EQ(result.exit_status, check == "passes" ? 0 : failure_status);
      EXPECT_EQ(normalised(result.out), normalised(plain.out));
      EXPECT_EQ(normalised(result.err), normalised(plain.err));

      // Error codes rather than exceptions, so that every case runs.
      std::error_code missing;
      // symlink_status looks at the path itself; following the dangling link would report a
      // missing file.
      EXPECT_EQ(fs::symlink_status(marker).type(), test.type);
      if (test.kind == "regular") {
        EXPECT_EQ(file_contents(marker), "keep");
      } else if (test.kind == "fifo") {
        char byte = 0;
        // Zero is end of file: no writer holds the FIFO and no byte is waiting. A waiting byte
        // would give 1, and a writer still holding it open would give -1.
        EXPECT_EQ(::read(reader, &byte, 1), 0);  // no writer came, nothing written
        ::close(reader);
      } else {
        EXPECT_EQ(fs::read_symlink(marker, missing), link_target);
        EXPECT_FALSE(fs::exists(fs::symlink_status(link_target)));  // not created through it
      }
      if (before) {
        // If the file had been removed, this overload would return the smallest file time instead
        // of throwing, and the comparison would fail.
        EXPECT_EQ(fs::last_write_time(marker, missing), *before);
      }
    }
  }
}

// A check that puts its own file where the runner made the premature-exit
// file (removing the runner's, so that its own may take the same inode
// number) keeps it: the runner removes only the file it made, in the
// runner's process and with the check in a child alike.
TEST_F(ResultsFile, AFileACheckPutInThePlaceOfThePrematureExitFileIsKept) {
  for (const std::string isolation : {"thread", "process"}) {
    SCOPED_TRACE(isolation);
    // Each mode needs a path of its own: the first run leaves the check's file behind, and a path
    // that already exists is one the runner does not take over.
    const std::string marker = path("premature-" + isolation);
    const std::vector<std::string> arguments{"--exact", "hostile::replaces_its_premature_exit_file"};
    const ChildResult result = run_child(
        hostile_fixture, {.arguments = arguments,
                          .environment = {{"TEST_PREMATURE_EXIT_FILE", marker},
                                          {"TOV_TEST_ISOLATION", isolation}},
                          .kill_after = std::chrono::seconds(60)});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    // One check run and 10 filtered out make 11 in the hostile fixture, so a check added there
    // changes this line.
    EXPECT_EQ(normalised(result.out),
              "\nrunning 1 test\ntest hostile::replaces_its_premature_exit_file ... ok\n" +
                  summary("ok", "1 passed; 0 failed; 0 ignored; 0 measured; 10 filtered out"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(file_contents(marker), "the check's own");
  }
}

TEST_F(ResultsFile, TheShardStatusFileIsTouchedAndKeepsItsContents) {
  // The temporary stream is closed at the end of this statement, so its text is on file before the
  // time is set back; a later flush would move the time forward again.
  std::ofstream(path("status")) << "kept";
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(path("status"), long_ago);
  const ChildResult result =
      run_child(self_check, {.environment = {{"TEST_SHARD_STATUS_FILE", path("status")}}});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(file_contents(path("status")), "kept");
  // Only a newer time shows the touch, since the contents must stay the same.
  EXPECT_GT(std::filesystem::last_write_time(path("status")), long_ago);
}

}  // namespace
}  // namespace tov::testing
