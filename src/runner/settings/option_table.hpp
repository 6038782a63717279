/*
 * Holds one constant table of command-line options, from which the usage text is printed. Each row
 * ties an id to its spelling, argument hint, repeatability, visibility and help. Lookup by id is
 * plain indexing, so the enumeration and the rows have to stay in the same order, which a
 * compile-time check enforces. Everything is constexpr and the views point at string literals, so
 * the table needs no set-up and its rows can be referred to for the whole run.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tov {

// The values count up from 0 without gaps and serve as row numbers: Help is 5 and its row is the
// sixth. A new enumerator needs a row at the same position and a larger array size.
enum class OptionId : std::uint8_t {
  IncludeIgnored,
  Ignored,
  Test,
  Bench,
  List,
  Help,
  Logfile,
  NoCapture,
  NoCaptureDeprecated,
  TestThreads,
  Skip,
  Quiet,
  Exact,
  Color,
  Format,
  ShowOutput,
  Experimental,
  ReportTime,
  Shuffle,
  ShuffleSeed,
};

// In the usage text, Never leaves the row out altogether, while AsExperimental prints it with
// "(experimental) " before its help.
enum class OptionShown : std::uint8_t { Always, Never, AsExperimental };

struct OptionDefinition {
  OptionId id;
  std::string_view long_name;  // without dashes
  char letter;                 // '\0' when the option has no one-letter form
  std::string_view hint;       // the argument's hint; empty for an option without one
  // Skip is the one row that sets this; the others may be given once.
  bool repeatable;
  OptionShown shown;
  // Continuation lines carry no indentation of their own, because the usage text indents them to
  // its help column.
  std::string_view help;  // lines separated by '\n'
};

// Every option, in the order of the usage text; the given-twice test walks it
// in this order too.
inline constexpr std::array<OptionDefinition, 20> option_table{{
    {OptionId::IncludeIgnored, "include-ignored", '\0', "", false, OptionShown::Always,
     "Run ignored and not ignored tests"},
    {OptionId::Ignored, "ignored", '\0', "", false, OptionShown::Always, "Run only ignored tests"},
    {OptionId::Test, "test", '\0', "", false, OptionShown::Always, "Run tests and not benchmarks"},
    {OptionId::Bench, "bench", '\0', "", false, OptionShown::Always,
     "Run benchmarks instead of tests"},
    {OptionId::List, "list", '\0', "", false, OptionShown::Always,
     "List all tests and benchmarks"},
    {OptionId::Help, "help", 'h', "", false, OptionShown::Always, "Display this message"},
    {OptionId::Logfile, "logfile", '\0', "PATH", false, OptionShown::Always,
     "Write logs to the specified file (deprecated)"},
    {OptionId::NoCapture, "no-capture", '\0', "", false, OptionShown::Always,
     "don't capture stdout/stderr of each task, allow printing directly"},
    {OptionId::NoCaptureDeprecated, "nocapture", '\0', "", false, OptionShown::Never,
     "Deprecated, use `--no-capture`"},
    {OptionId::TestThreads, "test-threads", '\0', "n_threads", false, OptionShown::Always,
     "Number of threads used for running tests in parallel"},
    {OptionId::Skip, "skip", '\0', "FILTER", true, OptionShown::Always,
     "Skip tests whose names contain FILTER (this flag can be used multiple times)"},
    {OptionId::Quiet, "quiet", 'q', "", false, OptionShown::Always,
     "Display one character per test instead of one line. Alias to --format=terse"},
    {OptionId::Exact, "exact", '\0', "", false, OptionShown::Always,
     "Exactly match filters rather than by substring"},
    {OptionId::Color, "color", '\0', "auto|always|never", false, OptionShown::Always,
     "Configure coloring of output:\n"
     "auto = colour the result words when standard output is a terminal,\n"
     "output is captured and NO_COLOR is unset or empty (default);\n"
     "always = colour them whenever the terminal type allows;\n"
     "never = never colour them"},
    {OptionId::Format, "format", '\0', "pretty|terse|json|junit", false, OptionShown::Always,
     "Configure formatting of output:\n"
     "pretty = one line per test (default);\n"
     "terse = one character per test;\n"
     "json = one JSON object per line for each event (experimental);\n"
     "junit = one JUnit XML document after the run (experimental)"},
    {OptionId::ShowOutput, "show-output", '\0', "", false, OptionShown::Always,
     "Show captured stdout of successful tests"},
    {OptionId::Experimental, "experimental", '\0', "", false, OptionShown::AsExperimental,
     "Enable experimental features; accepted only while TOV_EXPERIMENTAL=1 is set"},
    {OptionId::ReportTime, "report-time", '\0', "", false, OptionShown::AsExperimental,
     "Show the execution time of each test"},
    {OptionId::Shuffle, "shuffle", '\0', "", false, OptionShown::AsExperimental,
     "Start tests in an order drawn from a seed that is printed"},
    {OptionId::ShuffleSeed, "shuffle-seed", '\0', "SEED", false, OptionShown::AsExperimental,
     "Start tests in the order SEED (a number) gives"},
}};

// The table is indexed by OptionId: its order must follow the enumeration's.
static_assert([] {
  // The walk covers rows, not enumerators. A row left out while the size stays 20 is still caught:
  // the last element is then value-initialised with id 0, which differs from index 19.
  for (std::size_t index = 0; index < option_table.size(); ++index) {
    if (static_cast<std::size_t>(option_table[index].id) != index) return false;
  }
  return true;
}());

// The index is not checked, so `id` must be a named enumerator that has a row. The reference is to
// static storage and never dangles.
constexpr const OptionDefinition& option_definition(OptionId id) {
  return option_table[static_cast<std::size_t>(id)];
}

}  // namespace tov
