// tov-layout as a user runs it: its commands, its usage errors, the SVG files
// it writes, and the pictures in docs/ that it draws.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "e2e/programs.hpp"
#include "support/temporary_directory.hpp"

namespace tov::testing {
namespace {

// Runs the built layout tool as a child process and holds its output, exit status and written
// files against exact expectations. Tests that need no more than arguments go through `tool`;
// those that set an environment variable, a working directory, a time limit or a resource limit
// call run_child themselves. Both pass `tov-layout` as argument 0, the name the usage line is
// expected to show. Across the tests, status 2 means a bad command line and status 1 a command
// that was understood but failed. GoogleTest builds a new fixture object for each test, and files
// are written under its `directory_`.
ChildResult tool(std::vector<std::string> arguments) {
  return run_child(layout_tool_program, {.arguments = std::move(arguments), .argument0 = "tov-layout"});
}

using LayoutTool = TemporaryDirectory;

TEST_F(LayoutTool, BadCommandLinesAreOneErrorLineAndStatus2) {
  // The unknown-layout messages list the names in exactly this order, so a layout added to the
  // tool or moved in its list must change here too.
  const std::string layouts = "AmpA8, AmpA16, AmpB8x16, AmpB16x16, AmpC16, AmpC16F16";
  // Each case pairs the arguments with the text expected between `error: ` and the newline. The
  // numbers sit on the edges: 0 and 65536 are one step outside 1 to 65535, while 257 and 256 each
  // pass alone and only their product, 65792, is over 65536. `000004` is refused although its
  // value is 4, so the spelling counts as well as the value. 18446744073709551616 is 2^64, which
  // would wrap to 0 in 64 bits; the message must still quote it as typed.
  std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{}, "a command is missing: show, draw, verify or shapes"},
      {{"list"}, "unknown command `list`: show, draw, verify or shapes"},
      {{"show", "AmpD4", "4", "4"}, "unknown layout `AmpD4`; the layouts are " + layouts},
      {{"show", "ampa8", "4", "4"}, "unknown layout `ampa8`; the layouts are " + layouts},
      {{"show", "AmpA8", "0", "4"}, "ROWS must be a decimal number from 1 to 65535 (was `0`)"},
      {{"show", "AmpA8", "4", "65536"},
       "COLUMNS must be a decimal number from 1 to 65535 (was `65536`)"},
      {{"show", "AmpA8", "+4", "4"}, "ROWS must be a decimal number from 1 to 65535 (was `+4`)"},
      {{"show", "AmpA8", "4", "x"}, "COLUMNS must be a decimal number from 1 to 65535 (was `x`)"},
      {{"show", "AmpA8", "", "4"}, "ROWS must be a decimal number from 1 to 65535 (was ``)"},
      {{"show", "AmpA8", "000004", "4"},
       "ROWS must be a decimal number from 1 to 65535 (was `000004`)"},
      {{"show", "AmpA8", "4", "18446744073709551616"},
       "COLUMNS must be a decimal number from 1 to 65535 (was `18446744073709551616`)"},
      {{"show", "AmpA8", "257", "256"},
       "257 x 256 = 65792 elements do not fit the 16-bit buffer index (at most 65536)"},
      {{"show", "AmpA8", "4"}, "show takes LAYOUT ROWS COLUMNS (2 given)"},
      {{"verify", "AmpA8"}, "verify takes LAYOUT ROWS COLUMNS (1 given)"},
      {{"show", "AmpA8", "4", "4", "--wide"}, "unknown option `--wide` for show"},
      {{"verify", "--by-index"}, "unknown option `--by-index` for verify"},
      {{"draw", "AmpA8", "4", "4"}, "draw needs -o FILE.svg"},
      {{"draw", "AmpA8", "4", "4", "-o"}, "-o needs the SVG file to write"},
      {{"draw", "AmpA8", "4", "4", "-o", ""}, "-o needs the SVG file to write"},
      {{"draw", "AmpA8", "4", "4", "-o", "a.svg", "-o", "b.svg"}, "-o given more than once"},
      {{"show", "AmpA8", "4", "4", "--by-index", "--by-index"}, "--by-index given more than once"},
      {{"shapes", "AmpA8", "AmpA16"}, "shapes takes at most one LAYOUT (2 given)"},
      {{"shapes", "AmpD4"}, "unknown layout `AmpD4`; the layouts are " + layouts},
      {{"shapes", "--rounds"}, "--rounds needs the number of rounds"},
      {{"shapes", "--rounds", "2", "--rounds", "2"}, "--rounds given more than once"},
      {{"show", "AmpA8", "4", "4", "--rounds", "2"}, "unknown option `--rounds` for show"},
  };
  // The last value is one more than the largest count allowed, 2^64 - 1, and `1x` shows that a
  // valid leading digit is not enough. The loop variable is a std::string because the list holds
  // plain literals, and the message below is built by concatenation.
  for (const std::string rounds : {"0", "+1", "", "-1", "x", "1x", "18446744073709551616"}) {
    cases.push_back({{"shapes", "AmpA8", "--rounds", rounds},
                     "--rounds must be a decimal number from 1 to 18446744073709551615 (was `" +
                         rounds + "`)"});
  }
  for (const auto& [arguments, message] : cases) {
    const ChildResult result = tool(arguments);
    // Names the argument list in a failure, since all cases share the same three expectations.
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_EQ(result.out, "");
    // Comparing the whole of stderr also rules out a second line, such as a usage text after the
    // error.
    EXPECT_EQ(result.err, "error: " + message + "\n");
    EXPECT_EQ(result.exit_status, 2);
  }
  const ChildResult help = tool({"--help"});
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test;
  // the rest of the help may change freely.
  EXPECT_EQ(help.out.rfind("Usage: tov-layout COMMAND [ARGUMENTS]\n", 0), 0u);
  EXPECT_EQ(help.exit_status, 0);
}

TEST_F(LayoutTool, VerifiesTheSelfChecksShapesAndShowsGridsAndIndexLists) {
  const ChildResult verified = tool({"verify"});
  // With no shape given, each layout is checked on one shape of its own. The counts are rows times
  // columns, for example 128 x 32 = 4096.
  EXPECT_EQ(verified.out,
            "AmpA8, 128 rows x 32 columns: a bijection, 4096 indices onto 4096 elements\n"
            "AmpA16, 128 rows x 32 columns: a bijection, 4096 indices onto 4096 elements\n"
            "AmpB8x16, 32 rows x 64 columns: a bijection, 2048 indices onto 2048 elements\n"
            "AmpB16x16, 32 rows x 64 columns: a bijection, 2048 indices onto 2048 elements\n"
            "AmpC16, 128 rows x 64 columns: a bijection, 8192 indices onto 8192 elements\n"
            "AmpC16F16, 128 rows x 64 columns: a bijection, 8192 indices onto 8192 elements\n");
  EXPECT_EQ(verified.exit_status, 0);

  // A B layout with fewer rows than its micro dimension divides by zero.
  const ChildResult broken = tool({"verify", "AmpB16x16", "8", "16"});
  // Only the first line is compared here; the packing line for this same shape is checked in the
  // next test. Without a newline, npos + 1 wraps to 0 and the empty substring fails the comparison
  // instead of throwing.
  EXPECT_EQ(broken.out.substr(0, broken.out.find('\n') + 1),
            "AmpB16x16, 8 rows x 16 columns: not a bijection: the mapping fails at "
            "index 0: attempt to divide by zero\n");
  // A mapping that is no bijection is a result, reported on stdout with status 1, so stderr has to
  // stay empty.
  EXPECT_EQ(broken.err, "");
  EXPECT_EQ(broken.exit_status, 1);

  const ChildResult wide = tool({"show", "AmpA8", "8", "64"});
  EXPECT_EQ(wide.exit_status, 0);
  std::istringstream lines(wide.out);
  for (std::string line; std::getline(lines, line);) {
    // The title and the note about hidden columns are exempt from the 80-character limit; the
    // other lines, which hold the grid, are not.
    if (!line.starts_with("AmpA8") && !line.starts_with("(columns")) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
  // Columns count from 0, so of the 64 columns the grid shows 19, numbered 0 to 18.
  EXPECT_NE(wide.out.find("\n(columns 19 to 63 not shown: the grid is wider than 80 characters)\n"),
            std::string::npos)
      << wide.out;
  const ChildResult listed = tool({"show", "AmpC16", "1", "16", "--by-index"});
  // The pairs are (row, column) in index order: index 1 is column 1, index 2 jumps to column 8,
  // and index 4 returns to column 2.
  EXPECT_NE(listed.out.find(" 0: (0, 0) (0, 1) (0, 8) (0, 9) (0, 2)"), std::string::npos);
}

// A shape given to verify is packed and unpacked too, on the path the
// environment names, and held to the mapping; one that the mapping refuses
// is still packed, on the padded rows the mapping takes.
TEST_F(LayoutTool, VerifyPacksTheShapeItIsGivenAndBack) {
  // The shape is taken by value because the command name is inserted in front of it before the
  // run.
  const auto verify_on = [](const std::string& path, std::vector<std::string> shape) {
    shape.insert(shape.begin(), "verify");
    return run_child(layout_tool_program, {.arguments = std::move(shape),
                                           .environment = {{"TOV_LAYOUT_PATH", path}},
                                           .argument0 = "tov-layout"});
  };
  const ChildResult portable = verify_on("portable", {"AmpC16F16", "1", "17"});
  // The mapping line counts the 17 real elements, the packing line the padded buffer of 32, so 15
  // places are padding.
  EXPECT_EQ(portable.out,
            "AmpC16F16, 1 row x 17 columns: a bijection, 17 indices onto 17 elements\n"
            "AmpC16F16, 1 row x 17 columns: packs into 32 elements as block_coordinates says "
            "and back, from either order, on the portable path\n");
  EXPECT_EQ(portable.exit_status, 0);

  const ChildResult refused = verify_on("portable", {"AmpB16x16", "8", "16"});
  // 8 x 16 is 128 elements, but the 8 rows are padded to 16, which gives 256. The leading newline
  // in the search text requires the packing line to start a line of its own, after the mapping's
  // failure.
  EXPECT_NE(refused.out.find("\nAmpB16x16, 8 rows x 16 columns: packs into 256 elements as "
                             "block_coordinates says and back, from either order, on the "
                             "portable path\n"),
            std::string::npos)
      << refused.out;
  // Packing succeeded, yet the refused mapping alone still makes the status 1.
  EXPECT_EQ(refused.exit_status, 1);

  const ChildResult beyond = verify_on("", {"AmpA16", "4096", "16"});
  // 4096 x 16 is exactly 65536 elements, the most the 16-bit index can hold. The two searches
  // leave out the path's name between them, so the test does not depend on which path was taken.
  EXPECT_NE(beyond.out.find(": packs into 65536 elements and back, from either order, on the "),
            std::string::npos)
      << beyond.out;
  EXPECT_NE(beyond.out.find(" path (beyond the mapping's guards: not compared)\n"),
            std::string::npos);

  const ChildResult unknown = verify_on("sse9", {"AmpA8", "1", "8"});
  // The mapping does not depend on the path, so its line still comes first and only the packing
  // fails.
  EXPECT_EQ(unknown.out,
            "AmpA8, 1 row x 8 columns: a bijection, 8 indices onto 8 elements\n"
            "AmpA8, 1 row x 8 columns: pack fails: TOV_LAYOUT_PATH names no path: portable, "
            "avx2 or avx512\n");
  EXPECT_EQ(unknown.exit_status, 1);
}

TEST_F(LayoutTool, DrawsWellFormedSvgWholeOrNotAtAll) {
  const std::filesystem::path picture = directory_ / "c16.svg";
  const ChildResult drawn = tool({"draw", "AmpC16", "16", "32", "-o", picture.string()});
  EXPECT_EQ(drawn.exit_status, 0) << drawn.err;
  EXPECT_EQ(drawn.out, "");
  // xmllint parses the file and, with --noout, does not print it back; a file that is not
  // well-formed gives a non-zero status. The program must be installed at this location for the
  // test to pass.
  const ChildResult checked = run_child("/usr/bin/xmllint", {.arguments = {"--noout", picture.string()}});
  EXPECT_EQ(checked.exit_status, 0) << checked.err;
  EXPECT_NE(file_contents(picture).find(">AmpC16, 16 rows x 32 columns</text>"), std::string::npos);

  const std::filesystem::path nowhere = directory_ / "missing" / "c16.svg";
  const ChildResult failed = tool({"draw", "AmpC16", "16", "32", "-o", nowhere.string()});
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_EQ(failed.err, "error: cannot write `" + nowhere.string() +
                            "`: No such file or directory (os error 2)\n");
  // The tool must not create the missing parent folder to make the write succeed.
  EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));
  // Nothing but the finished picture is left behind.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory_)) ++files;
  // The one entry is c16.svg from the first draw; a temporary file left by either draw would raise
  // the count.
  EXPECT_EQ(files, 1u);
}

TEST_F(LayoutTool, ThePicturesInDocsAreWhatTheToolDrawsToday) {
  // The shapes are part of the pictures: docs/ must be redrawn with these same rows and columns or
  // the comparison fails.
  for (const auto& [layout, rows, columns] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"AmpA8", "16", "16"}, {"AmpA16", "16", "32"}, {"AmpB8x16", "16", "32"},
           {"AmpB16x16", "32", "32"}, {"AmpC16", "16", "32"}, {"AmpC16F16", "16", "32"}}) {
    const std::filesystem::path picture = directory_ / (layout + ".svg");
    ASSERT_EQ(tool({"draw", layout, rows, columns, "-o", picture.string()}).exit_status, 0);
    // The comparison is byte for byte, so even a change in the SVG text that looks the same on
    // screen calls for new files in docs/.
    EXPECT_EQ(file_contents(picture),
              file_contents(std::filesystem::path(TOV_SOURCE_DIR) / "docs" / (layout + ".svg")))
        << layout << ": redraw docs/ with tov-layout";
  }
}

// Where -o points decides how the picture is written: files and links to
// them are replaced whole, devices and FIFOs are written in place and never
// replaced, and nothing is left behind by a failure.
TEST_F(LayoutTool, WritesThePictureToWhatThePathIsAndLeavesNothingBehind) {
  const std::vector<std::string> draw{"draw", "AmpA8", "1", "8", "-o"};
  // In the test's own folder, so that a `-` taken for a file name is seen
  // here and lands nowhere else.
  const std::string picture =
      run_child(layout_tool_program, {.arguments = {"draw", "AmpA8", "1", "8", "-o", "-"},
                                      .argument0 = "tov-layout",
                                      .working_directory = directory_.string()})
          .out;
  // This output is the reference for the later comparisons, so the test stops here if it is not a
  // picture; an empty reference would match empty files.
  ASSERT_TRUE(picture.starts_with("<?xml")) << picture;
  EXPECT_TRUE(std::filesystem::is_empty(directory_)) << "-o - wrote a file";
  const auto drawn_to = [&](const std::string& target, ChildRun run = {}) {
    run.arguments = draw;
    run.arguments.push_back(target);
    run.argument0 = "tov-layout";
    // Writing to a FIFO can block for good, so a run without a limit of its own is killed after
    // ten seconds instead of hanging the test.
    if (!run.kill_after) run.kill_after = std::chrono::seconds(10);
    return run_child(layout_tool_program, run);
  };
  const auto is = [](const std::string& path, std::filesystem::file_type type) {
    // symlink_status looks at the link itself; status would follow it and miss a link that had
    // been replaced by a regular file.
    return std::filesystem::symlink_status(path).type() == type;
  };
  using Type = std::filesystem::file_type;

  // A regular file and a link to one: the file is replaced, keeping its
  // mode, and the link kept.
  std::ofstream(path("old.svg")) << "old";
  const auto mode = std::filesystem::perms(0640);
  std::filesystem::permissions(path("old.svg"), mode);
  // The target is relative, and the system resolves it against the link's folder, not against the
  // working directory of the tool.
  std::filesystem::create_symlink("old.svg", path("link.svg"));
  EXPECT_EQ(drawn_to(path("link.svg")).exit_status, 0);
  EXPECT_TRUE(is(path("link.svg"), Type::symlink));
  EXPECT_EQ(file_contents(path("old.svg")), picture);
  EXPECT_EQ(std::filesystem::status(path("old.svg")).permissions(), mode);
  // A link to nothing yet: its target is created.
  std::filesystem::create_symlink("new.svg", path("dangling.svg"));
  EXPECT_EQ(drawn_to(path("dangling.svg")).exit_status, 0);
  EXPECT_EQ(file_contents(path("new.svg")), picture);
  // A name at the system's limit of 255 bytes.
  const std::string longest = path(std::string(251, 'n') + ".svg");
  // 251 + 4 bytes reach the limit exactly, so a temporary name made by lengthening this one would
  // be refused by the system.
  EXPECT_EQ(drawn_to(longest).exit_status, 0);
  EXPECT_EQ(file_contents(longest), picture);
  // Standard output through a link to it.
  std::filesystem::create_symlink("/proc/self/fd/1", path("stdout.svg"));
  // /proc/self means the process that opens it, so the child reaches its own captured stdout, not
  // the test's.
  EXPECT_EQ(drawn_to(path("stdout.svg")).out, picture);

  // Devices, made beside the test (as root) so no system device is at stake.
  if (::mknod(path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 &&
      ::mknod(path("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
    const ChildResult to_null = drawn_to(path("null"));
    EXPECT_EQ(to_null.exit_status, 0) << to_null.err;
    const ChildResult to_full = drawn_to(path("full"));
    // /dev/full's device number accepts an open but fails each write with ENOSPC, so the error has
    // to come from the write itself.
    EXPECT_EQ(to_full.exit_status, 1);
    EXPECT_EQ(to_full.err, "error: cannot write `" + path("full") +
                               "`: No space left on device (os error 28)\n");
    // Renaming a finished file over the path would have left a regular file here.
    EXPECT_TRUE(is(path("null"), Type::character));
    EXPECT_TRUE(is(path("full"), Type::character));
  }

  // A FIFO with a reader gets the picture; one without is an error at once.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  // The reader must be open before the tool starts. O_NONBLOCK lets this open return without a
  // writer; a blocking one would wait for a tool that this same thread has yet to start.
  const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(drawn_to(path("fifo")).exit_status, 0);
  // One byte more than the picture, so that extra output shows up as a difference. The FIFO is
  // read only after the tool has exited, so the picture must fit in its buffer.
  std::string received(picture.size() + 1, '\0');
  const ssize_t count = ::read(reader, received.data(), received.size());
  ::close(reader);
  // A failed read returns -1; clamped to 0 it leaves an empty string that fails the comparison,
  // not a huge size.
  received.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  EXPECT_EQ(received, picture);
  const ChildResult unread = drawn_to(path("fifo"));
  EXPECT_EQ(unread.exit_status, 1);
  // The reader is closed by now. ENXIO is what a non-blocking open for writing gives on a FIFO
  // without a reader; a blocking open would wait until the kill.
  EXPECT_EQ(unread.err, "error: cannot write `" + path("fifo") +
                            "`: No such device or address (os error 6)\n");
  EXPECT_TRUE(is(path("fifo"), Type::fifo));

  // Past the file-size limit: reported, and the file left as it was.
  const ChildResult limited = drawn_to(path("old.svg"), {.limits = {{RLIMIT_FSIZE, 100}}});
  // By default the signal SIGXFSZ ends a process that writes past this limit, so a normal exit
  // with a message shows that the tool outlives the signal.
  EXPECT_EQ(limited.exit_status, 1);
  EXPECT_EQ(limited.err,
            "error: cannot write `" + path("old.svg") + "`: File too large (os error 27)\n");
  EXPECT_EQ(file_contents(path("old.svg")), picture);

  std::set<std::string> expected{"old.svg", "link.svg", "new.svg", "dangling.svg",
                                  std::filesystem::path(longest).filename(), "stdout.svg", "fifo"};
  // Without the right to make devices the block above is skipped, and the two names are then not
  // expected either.
  if (std::filesystem::exists(path("null"))) expected.insert({"null", "full"});
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
    left.insert(entry.path().filename().string());
  }
  EXPECT_EQ(left, expected);  // no temporary file survived
}

// The whole domain of one layout, mapped and held against its rule, in two
// rounds.
TEST_F(LayoutTool, ProvesALayoutsRuleOnEveryShape) {
  const ChildResult proven = tool({"shapes", "AmpB16x16", "--rounds", "2"});
  EXPECT_EQ(proven.exit_status, 0) << proven.err;
  const std::string line =
      "AmpB16x16: 2490 of 736972 shapes one-to-one: a multiple of 16 rows and a multiple of 16 "
      "columns, or 16 rows and 16k + 1, 16k + 2, 16k + 14 or 16k + 15 columns\n";
  // Each round prints the same line, so two rounds give it twice in a row.
  EXPECT_EQ(proven.out.substr(0, 2 * line.size()), line + line);
  const std::string last_line = proven.out.substr(2 * line.size());
  // Only the time between these two ends varies from run to run, so it is the one part not
  // compared.
  EXPECT_TRUE(last_line.starts_with("every shape mapped and held against its rule in ") &&
              last_line.ends_with("s\n"))
      << last_line;
}

}  // namespace
}  // namespace tov::testing
