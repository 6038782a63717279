/*
 * Feeds argument vectors to tov::parse_command_line and compares the outcome with an exact error
 * text or with single settings, then checks the layout and wording of tov::usage_text. Refused
 * command lines go through error_of, which turns the thrown RunnerError into a string; accepted
 * ones mostly go through settings_of, which also checks that help was not asked for. What the
 * parser knows of the environment is handed over as a RunnerEnvironment value, so the cases need
 * no process variables and do not depend on the order in which they run.
 */
#include "runner/settings/command_line.hpp"

#include <gtest/gtest.h>

#include "runner/runner_error.hpp"
#include "runner/settings/option_table.hpp"

namespace {

using tov::CommandLine;
using tov::RunnerEnvironment;

// An exception of another type than RunnerError is not caught here and fails the calling test. The
// arguments leave out the program name.
std::string error_of(const std::vector<std::string>& arguments,
                     const RunnerEnvironment& environment = {}) {
  try {
    (void)tov::parse_command_line(arguments, environment);
  } catch (const tov::RunnerError& error) {
    // The text is copied into the returned string while the exception still exists; the pointer
    // from what() would not outlive the handler.
    return error.what();
  }
  // Stands for an accepted command line, so a row that wrongly parses shows up as a plain text
  // mismatch. The marked `-q` case further down expects exactly this string.
  return "(no error)";
}

// One refused command line and its message, compared whole and not by a fragment.
struct ErrorCase {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(CommandLine, RejectsEachBadCommandLineWithItsExactMessage) {
  // Ends inside the open bracket: the rows that use it add the reason and the closing bracket. A
  // zero count has a message of its own and does not use this prefix.
  const std::string threads = "argument for --test-threads must be a number > 0 (error: ";
  // In the `-q...` groups q itself is accepted, so the message names what follows it; in the row
  // ending in `h` the name stops after three bytes and leaves the h out. 18446744073709551616 is
  // 2^64, one more than 64 bits hold. "-1" fails on its minus sign as an invalid digit, and a lone
  // "+" has no digit at all, while "+0" parses and is then refused as zero.
  const std::vector<ErrorCase> cases{
      {{"--frobnicate"}, "Unrecognized option: 'frobnicate'"},
      {{"--frobnicate=1"}, "Unrecognized option: 'frobnicate'"},
      {{"-qx"}, "Unrecognized option: 'x'"},
      {{"-q=1"}, "Unrecognized option: '='"},
      // A character of several bytes in a group is named whole.
      {{"-q\xC3\xA9"}, "Unrecognized option: '\xC3\xA9'"},
      {{"-q\xE0\xA4\x85h"}, "Unrecognized option: '\xE0\xA4\x85'"},
      {{"-q\xF0\x9F\x98\x80"}, "Unrecognized option: '\xF0\x9F\x98\x80'"},
      {{"--q=1"}, "Option 'q' does not take an argument"},
      {{"--exact=yes"}, "Option 'exact' does not take an argument"},
      {{"--help="}, "Option 'help' does not take an argument"},
      {{"--exa"}, "Unrecognized option: 'exa'"},
      {{"--test-threads"}, "Argument to option 'test-threads' missing"},
      {{"--skip"}, "Argument to option 'skip' missing"},
      {{"--exact", "--exact"}, "Option 'exact' given more than once"},
      {{"-q", "--quiet"}, "Option 'quiet' given more than once"},
      {{"-h", "-h"}, "Option 'help' given more than once"},
      {{"--logfile", "a", "--logfile=b"}, "Option 'logfile' given more than once"},
      // The scan finishes before repeats are looked for; repeats go by table order.
      {{"--exact", "--exact", "--frobnicate"}, "Unrecognized option: 'frobnicate'"},
      {{"--exact", "--exact", "-q", "-q"}, "Option 'quiet' given more than once"},
      {{"-h", "--frobnicate"}, "Unrecognized option: 'frobnicate'"},
      {{"--ignored", "--include-ignored"},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--test-threads", "0"}, "argument for --test-threads must not be 0"},
      {{"--test-threads=+0"}, "argument for --test-threads must not be 0"},
      {{"--test-threads="}, threads + "cannot parse integer from empty string)"},
      {{"--test-threads", "abc"}, threads + "invalid digit found in string)"},
      {{"--test-threads", "-1"}, threads + "invalid digit found in string)"},
      {{"--test-threads", "+"}, threads + "invalid digit found in string)"},
      {{"--test-threads", "18446744073709551616"}, threads + "number too large to fit in target type)"},
      {{"--color", "ALWAYS"}, "argument for --color must be auto, always, or never (was ALWAYS)"},
      {{"--color=sometimes"}, "argument for --color must be auto, always, or never (was sometimes)"},
      {{"--format", "Pretty"},
       "argument for --format must be pretty, terse, json or junit (was Pretty)"},
      // Settings are checked in order: ignored mode, threads, colour, format.
      {{"--format", "x", "--color", "x", "--test-threads", "0", "--ignored", "--include-ignored"},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--format", "x", "--color", "x", "--test-threads", "0"},
       "argument for --test-threads must not be 0"},
      {{"--format", "x", "--color", "x"},
       "argument for --color must be auto, always, or never (was x)"},
      {{"--format", "json"}, "the format `json` is experimental and needs `--experimental`"},
      {{"--format=junit"}, "the format `junit` is experimental and needs `--experimental`"},
      {{"--report-time"}, "the option `--report-time` is experimental and needs `--experimental`"},
      {{"--shuffle-seed", "7"},
       "the option `--shuffle-seed` is experimental and needs `--experimental`"},
      {{"--experimental"},
       "the option `--experimental` is only accepted while TOV_EXPERIMENTAL=1 is set"},
      // Experimental options are refused before any setting is checked.
      {{"--shuffle", "--color", "x"},
       "the option `--shuffle` is experimental and needs `--experimental`"},
  };
  for (const auto& [arguments, message] : cases) {
    // Several rows expect the same message, so the printed arguments are what tells a failing row
    // from the others.
    EXPECT_EQ(error_of(arguments), message) << testing::PrintToString(arguments);
  }
}

TEST(CommandLine, ExperimentalSwitchNeedsTheMarkerAndOpensTheExperimentalFeatures) {
  RunnerEnvironment marked;
  // The marker alone enables nothing: with it set, the experimental options below are still
  // refused unless `--experimental` is given too.
  marked.experimental = "1";
  const auto settings = tov::parse_command_line(
      {"--experimental", "--format", "junit", "--report-time", "--shuffle"}, marked).settings;
  EXPECT_EQ(settings.format, tov::OutputFormat::Junit);
  EXPECT_TRUE(settings.report_time);
  EXPECT_TRUE(settings.shuffle);
  // Shuffling without a seed leaves the seed unset; the parser does not choose one.
  EXPECT_FALSE(settings.shuffle_seed);
  // 18446744073709551615 is 2^64 - 1, the top of the accepted range, and must come through without
  // loss.
  const auto seeded =
      tov::parse_command_line({"--experimental", "--shuffle-seed=18446744073709551615"}, marked)
          .settings;
  EXPECT_TRUE(seeded.shuffle);  // a seed implies shuffling
  EXPECT_EQ(seeded.shuffle_seed, 18446744073709551615u);
  EXPECT_EQ(tov::parse_command_line({"--experimental", "--format=json"}, marked).settings.format,
            tov::OutputFormat::Json);
  EXPECT_EQ(error_of({"--experimental", "-q"}, marked), "(no error)");
  // Like the threads prefix, this is completed in the loop: the bad value and a closing bracket
  // follow, so an empty value reads "(was )".
  const std::string seed = "argument for --shuffle-seed must be a decimal number from 0 to "
                           "18446744073709551615 (was ";
  // Malformed and too large values share one message here, unlike `--test-threads`, and a leading
  // plus is refused: "+5" fails although "+2" is a valid thread count. The empty string is a given
  // argument, not a missing one.
  for (const std::string bad : {"abc", "-1", "+5", "", "18446744073709551616", "1e3"}) {
    EXPECT_EQ(error_of({"--experimental", "--shuffle-seed", bad}, marked), seed + bad + ")");
  }
  // Without the switch every experimental option and format is refused:
  // every option the table marks, a new one included.
  EXPECT_EQ(error_of({"--shuffle-seed", "abc"}, marked),
            "the option `--shuffle-seed` is experimental and needs `--experimental`");
  for (const auto& option : tov::option_table) {
    // `--experimental` is marked experimental itself but is governed by the marker, not by the
    // switch, so its refusal has another text.
    if (option.shown != tov::OptionShown::AsExperimental || option.id == tov::OptionId::Experimental) {
      continue;
    }
    const std::string name = "--" + std::string(option.long_name);
    std::vector<std::string> arguments{name};
    // A hint marks an option that takes an argument. Without one the scan would stop at "Argument
    // to option ... missing" before the experimental check. The value need not suit the option, as
    // that is looked at later.
    if (!option.hint.empty()) arguments.push_back("1");
    EXPECT_EQ(error_of(arguments, marked),
              "the option `" + name + "` is experimental and needs `--experimental`");
  }
  // A marker that is set but is not "1" gives the same refusal as an absent one.
  marked.experimental = "yes";
  EXPECT_EQ(error_of({"--experimental"}, marked),
            "the option `--experimental` is only accepted while TOV_EXPERIMENTAL=1 is set");
}

// For command lines that must parse: a RunnerError is left to escape and fails the calling test.
tov::RunSettings settings_of(const std::vector<std::string>& arguments,
                             const RunnerEnvironment& environment = {}) {
  const CommandLine command_line = tov::parse_command_line(arguments, environment);
  EXPECT_FALSE(command_line.help);
  return command_line.settings;
}

TEST(CommandLine, DefaultsSelectEverythingPrettyWithCapture) {
  const auto settings = settings_of({});
  EXPECT_TRUE(settings.filters.empty());
  EXPECT_TRUE(settings.skip_patterns.empty());
  EXPECT_FALSE(settings.exact);
  EXPECT_FALSE(settings.list_only);
  EXPECT_EQ(settings.ignored_mode, tov::IgnoredMode::Normal);
  EXPECT_TRUE(settings.run_checks);
  // Tests for an empty optional, not for the value false: an optional holding false would fail
  // here. Empty means that the command line said nothing about capture.
  EXPECT_FALSE(settings.capture);
  EXPECT_FALSE(settings.thread_count);
  EXPECT_EQ(settings.colour, tov::ColourMode::Auto);
  EXPECT_EQ(settings.format, tov::OutputFormat::Pretty);
  EXPECT_FALSE(settings.show_output);
  EXPECT_FALSE(settings.log_file);
}

TEST(CommandLine, ArgumentsThatAreNotOptionsAreFilters) {
  using Strings = std::vector<std::string>;
  // Options may stand between filters, and the filters keep their order.
  EXPECT_EQ(settings_of({"a", "--exact", "b"}).filters, (Strings{"a", "b"}));
  // The first `--` ends the options and is itself dropped; what follows is taken literally, even
  // if it looks like an option.
  EXPECT_EQ(settings_of({"--", "--exact", "-q"}).filters, (Strings{"--exact", "-q"}));
  EXPECT_FALSE(settings_of({"--", "--exact"}).exact);
  // A lone dash and an empty argument are kept as filters, not refused or skipped.
  EXPECT_EQ(settings_of({"-"}).filters, (Strings{"-"}));
  EXPECT_EQ(settings_of({""}).filters, (Strings{""}));
  // An option's argument is the next argument, whatever it looks like.
  EXPECT_EQ(settings_of({"--skip", "--exact"}).skip_patterns, (Strings{"--exact"}));
  // The word used up as the argument of `--skip` must not also act as an option.
  EXPECT_FALSE(settings_of({"--skip", "--exact"}).exact);
  // `--skip` may be repeated, unlike `--exact`. The split is at the first equals sign, so
  // `--skip=b=c` gives "b=c" and `--skip=` gives an empty pattern.
  EXPECT_EQ(settings_of({"--skip=", "--skip", "a", "--skip=b=c"}).skip_patterns,
            (Strings{"", "a", "b=c"}));
  EXPECT_EQ(settings_of({"--logfile", "--list"}).log_file, "--list");
}

TEST(CommandLine, OptionsSetTheirSettings) {
  // A leading plus is accepted for the thread count.
  EXPECT_EQ(settings_of({"--test-threads", "+2"}).thread_count, 2u);
  EXPECT_EQ(settings_of({"--test-threads=16"}).thread_count, 16u);
  EXPECT_EQ(settings_of({"--include-ignored"}).ignored_mode, tov::IgnoredMode::IncludeIgnored);
  EXPECT_EQ(settings_of({"--ignored"}).ignored_mode, tov::IgnoredMode::OnlyIgnored);
  EXPECT_EQ(settings_of({"--color", "never"}).colour, tov::ColourMode::Never);
  EXPECT_EQ(settings_of({"--color=always"}).colour, tov::ColourMode::Always);
  EXPECT_TRUE(settings_of({"--list"}).list_only);
  EXPECT_TRUE(settings_of({"--exact"}).exact);
  EXPECT_TRUE(settings_of({"--show-output"}).show_output);
  // `--bench` alone turns the checks off; `--test` beside it keeps them on.
  EXPECT_FALSE(settings_of({"--bench"}).run_checks);
  EXPECT_TRUE(settings_of({"--bench", "--test"}).run_checks);
  EXPECT_TRUE(settings_of({"--test"}).run_checks);
}

TEST(CommandLine, QuietMeansTerseUnlessAFormatIsGiven) {
  EXPECT_EQ(settings_of({"-q"}).format, tov::OutputFormat::Terse);
  // The short name also works behind two dashes.
  EXPECT_EQ(settings_of({"--q"}).format, tov::OutputFormat::Terse);
  EXPECT_EQ(settings_of({"--quiet"}).format, tov::OutputFormat::Terse);
  // An explicit format wins over `-q`, even when it names the default one.
  EXPECT_EQ(settings_of({"--format", "pretty", "-q"}).format, tov::OutputFormat::Pretty);
  EXPECT_EQ(settings_of({"--format", "terse"}).format, tov::OutputFormat::Terse);
}

TEST(CommandLine, CaptureOptionsTurnCaptureOffAndLeaveTheRestToTheEnvironment) {
  EXPECT_EQ(settings_of({"--no-capture"}).capture, false);
  EXPECT_EQ(settings_of({"--nocapture"}).capture, false);
  // The two spellings count as separate options, so giving both is no repeat, whereas `-q --quiet`
  // is refused as one.
  EXPECT_EQ(settings_of({"--nocapture", "--no-capture"}).capture, false);
  RunnerEnvironment environment;
  environment.no_capture = "1";
  // The variable is set, yet the parser does not resolve it: the setting stays empty, which keeps
  // "not given" apart from an explicit false.
  EXPECT_EQ(settings_of({}, environment).capture, std::nullopt);
}

TEST(UsageText, StartsWithTheUsageLineAndShowsEveryOptionButTheDeprecatedOne) {
  const std::string text = tov::usage_text("./tov-gemm-e2e");
  // With a start position of 0, rfind can match only at the very beginning, so this is a test for
  // a prefix.
  EXPECT_EQ(text.rfind("Usage: ./tov-gemm-e2e [OPTIONS] [FILTERS...]\n\nOptions:\n", 0), 0u);
  // The spaces are part of the check: descriptions start at column 24. `--show-output` ends at 8 +
  // 13 = 21 and is padded by 3, while `--include-ignored` ends at 8 + 17 = 25, so its line breaks
  // and the description moves to the next one.
  for (const char* shown :
       {"        --include-ignored\n", "    -h, --help          Display this message\n",
        "        --logfile PATH  Write logs to the specified file (deprecated)\n",
        "        --test-threads n_threads\n", "        --skip FILTER   ",
        "    -q, --quiet         ", "        --color auto|always|never\n"
                                    "                        Configure coloring of output:\n",
        "        --format pretty|terse|json|junit\n"
        "                        Configure formatting of output:\n",
        "        --show-output   Show captured stdout of successful tests\n",
        "        --shuffle       (experimental) "}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
  // The hyphen in `--no-capture` keeps that option from matching here.
  EXPECT_EQ(text.find("nocapture"), std::string::npos);
  // Both ways of running tests, and what each captures.
  for (const char* explained :
       {"each on a thread of its own in this process, or with TOV_TEST_ISOLATION=process\n"
        "each in a child process of its own,",
        "on a thread, what it writes\nthrough std::cout, std::cerr and std::clog; in a child "
        "process, everything\nwritten to its standard output and error, printf, write(2) and "
        "the programs\nit starts included."}) {
    EXPECT_NE(text.find(explained), std::string::npos) << explained;
  }
  // Compares the places of first mention, which pins the order of the ordinary options before the
  // experimental switch.
  EXPECT_LT(text.find("--include-ignored"), text.find("--show-output"));
  EXPECT_LT(text.find("--show-output"), text.find("--experimental"));
}

}  // namespace
