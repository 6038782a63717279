/*
 * Builds the usage text from three parts: a line naming the program, a list of options generated
 * from option_table, and a fixed explanation. append_option lays out one table row in two columns,
 * with the option on the left and its help on the right. The list therefore follows the table in
 * content and order, while the explanation is prose that has to be edited by hand when the
 * behaviour it describes changes.
 */
#include <string>
#include <string_view>

#include "runner/settings/command_line.hpp"
#include "runner/settings/option_table.hpp"

namespace tov {
namespace {

// Width of the left column, and the indent of each further line of help.
constexpr std::size_t help_column = 24;

// The raw string starts with a line break, which leaves a blank line after the last option.
// Everything else is printed as written, with no wrapping, so line lengths are kept here.
constexpr std::string_view explanations = R"(
Filters select tests by name: a test is selected when its name contains at
least one FILTER, or equals one with --exact. Without filters every test is
selected. Skip patterns (--skip) then remove the tests they match, matched
the same way.

Tests run in parallel, up to the number of processors available at once:
each on a thread of its own in this process, or with TOV_TEST_ISOLATION=process
each in a child process of its own, whose crash, exit or hang fails that test
alone (TOV_TEST_TIMEOUT=SECONDS kills one that runs longer). --test-threads,
or the TOV_TEST_THREADS environment variable when the option is absent, sets
that number; with 1 the tests run one after another.

Tests start in the order in which the program lists them. With more than one
thread, results are reported in the order in which the tests finish.

What a test writes to standard output and standard error is captured and
shown only when it fails, or with --show-output: on a thread, what it writes
through std::cout, std::cerr and std::clog; in a child process, everything
written to its standard output and error, printf, write(2) and the programs
it starts included. --no-capture, or setting TOV_TEST_NOCAPTURE to any value
other than "0", lets tests print directly.
Setting TOV_BACKTRACE=1 adds a stack trace to every failure report.

Experimental features need --experimental, which is accepted only while
TOV_EXPERIMENTAL=1 is set. --format json writes one JSON object per line for
each event (suite and test starts, results, timeouts, the suite's end);
--format junit writes one JUnit XML document after the run. --report-time
ends each pretty result line with the test's duration ("ok <0.004s>") and
adds it to the JSON results. --shuffle starts the tests in an order drawn
from a seed, printed as "shuffle seed: S"; --shuffle-seed S replays it.

Markers a test can carry:
    ignored       not run unless --ignored or --include-ignored is given;
                  a reason, when it has one, is shown with its result
    should panic  passes only when it ends with a failure
    compile fail  expected not to build, which a build test proves; never
                  run, counted as passed; shown as "compile fail"
    compile       only built, never run, counted as passed; shown as
                  "compile"
)";

void append_option(std::string& text, const OptionDefinition& option) {
  // Both forms are ten characters wide, so long names line up whether or not an option has a
  // letter.
  std::string left = option.letter != '\0' ? std::string("    -") + option.letter + ", --"
                                           : std::string("        --");
  left += option.long_name;
  if (!option.hint.empty()) left.append(" ").append(option.hint);
  text += left;
  // Strictly less, so at least one space separates the columns. A long name of 10 characters
  // without a hint makes 20 and gets 4 spaces; at 24 or more the help moves to a line of its own.
  if (left.size() < help_column) {
    text.append(help_column - left.size(), ' ');
  } else {
    text += "\n" + std::string(help_column, ' ');
  }
  std::string_view help = option.help;
  // Takes 15 characters of the first help line, which is not wrapped again to make room for it.
  if (option.shown == OptionShown::AsExperimental) text += "(experimental) ";
  // The help text carries its own line breaks; each piece before one is written out, and the next
  // line is indented to the help column.
  for (std::size_t end; (end = help.find('\n')) != std::string_view::npos;) {
    text += std::string(help.substr(0, end)) + "\n" + std::string(help_column, ' ');
    help.remove_prefix(end + 1);
  }
  // The piece after the last break, or the whole help when it has none; it also ends the row when
  // the help is empty.
  text += std::string(help) + "\n";
}

}  // namespace

std::string usage_text(std::string_view program) {
  std::string text = "Usage: " + std::string(program) + " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  for (const auto& option : option_table) {
    // An option marked Never is left out of the list but remains in the table.
    if (option.shown != OptionShown::Never) append_option(text, option);
  }
  text += explanations;
  return text;
}

}  // namespace tov
