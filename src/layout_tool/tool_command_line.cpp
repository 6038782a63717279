/*
 * Turns the program's arguments into a ToolCommand, or into the one line that says why they are
 * not a command. The first argument names the command; one pass over the rest sets the options and
 * gathers the other words, and only then are the words counted and read for that command. Helpers
 * for a layout, a count, the rounds and a whole shape hand back a value or an error line, and the
 * first error met ends the parse. Nothing is printed here: both the error line and the usage text
 * go back to the caller as strings.
 */
#include "layout_tool/tool_command_line.hpp"

#include "blocked_data/layout_facts.hpp"
#include "text/decimal_count.hpp"

namespace layout_tool {
namespace {

// Carries only the error, so functions that return Parsed of different types can all return it as
// it is.
tov::Unexpected<std::string> usage_error(std::string line) {
  return tov::Unexpected<std::string>(std::move(line));
}

// The buffer index is 16 bits wide: a buffer holds at most 65536 elements.
constexpr std::size_t largest_buffer = 65536;

// `what` is the argument's name as the error line shows it.
Parsed<std::uint16_t> count_argument(const std::string& what, const std::string& text) {
  // No sign, and no more digits than 65535 has (leading zeros included).
  const bool plain_digits = !text.starts_with('+') && text.size() <= 5;
  const auto value = tov::parse_count(text);
  // The digit limit alone would let 70000 through and the range alone would let 000012 through, so
  // both are tested. The range check also makes the narrowing below lossless.
  if (!plain_digits || !value || *value < 1 || *value > 65535) {
    return usage_error(what + " must be a decimal number from 1 to 65535 (was `" + text + "`)");
  }
  return static_cast<std::uint16_t>(*value);
}

// "AmpA8, AmpA16, ...".
std::string layout_names() {
  // Read from the layout table, so the error line and the usage text list whatever layouts it
  // holds.
  std::string names;
  for (const auto& facts : blocked_data::layout_facts) {
    names.append(names.empty() ? "" : ", ").append(facts.name);
  }
  return names;
}

// Unlike a row or column count, the text has no digit limit, so leading zeros do not count against
// it; zero rounds are refused.
Parsed<std::uint64_t> rounds_argument(const std::string& text) {
  const auto value = tov::parse_count(text);
  if (text.starts_with('+') || !value || *value < 1) {
    return usage_error("--rounds must be a decimal number from 1 to 18446744073709551615 (was `" +
                       text + "`)");
  }
  return *value;
}

Parsed<blocked_data::BlockLayout> layout_argument(const std::string& word) {
  const auto* const facts = blocked_data::facts_named(word);
  if (facts == nullptr) {
    return usage_error("unknown layout `" + word + "`; the layouts are " + layout_names());
  }
  return facts->layout;
}

// Reads words[0] to words[2] unchecked: the caller must have made sure there are three. They are
// read in order, so with several bad words the leftmost is reported.
Parsed<Shape> shape_argument(const std::vector<std::string>& words) {
  const auto layout = layout_argument(words[0]);
  if (!layout) return usage_error(layout.error());
  const auto rows = count_argument("ROWS", words[1]);
  if (!rows) return usage_error(rows.error());
  const auto columns = count_argument("COLUMNS", words[2]);
  if (!columns) return usage_error(columns.error());
  const Shape shape{*layout, *rows, *columns};
  // Each count can be in range while the product is not: 256 x 256 = 65536 still fits, 257 x 256 =
  // 65792 does not.
  if (shape.elements() > largest_buffer) {
    return usage_error(std::to_string(shape.rows) + " x " + std::to_string(shape.columns) +
                       " = " + std::to_string(shape.elements()) +
                       " elements do not fit the 16-bit buffer index (at most 65536)");
  }
  return shape;
}

}  // namespace

Parsed<ToolCommand> parse_tool_command(const std::vector<std::string>& arguments,
                                       const std::vector<Shape>& verified_by_default) {
  // Everything below reads arguments[0], so an empty list has to leave here.
  if (arguments.empty()) return usage_error("a command is missing: show, draw, verify or shapes");
  ToolCommand command;
  std::vector<std::string> words;
  bool output_given = false;
  bool rounds_given = false;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // Each option is matched together with its command, so --by-index after draw falls through to
    // the unknown option error.
    if (argument == "--by-index" && arguments[0] == "show") {
      if (command.by_index) return usage_error("--by-index given more than once");
      command.by_index = true;
    } else if (argument == "-o" && arguments[0] == "draw") {
      if (output_given) return usage_error("-o given more than once");
      // Steps onto the option's value, so the loop never looks at it as an option: this is how `-o
      // -` gets through.
      if (++index == arguments.size()) return usage_error("-o needs the SVG file to write");
      command.output = arguments[index];
      output_given = true;
    } else if (argument == "--rounds" && arguments[0] == "shapes") {
      if (rounds_given) return usage_error("--rounds given more than once");
      if (++index == arguments.size()) return usage_error("--rounds needs the number of rounds");
      const auto rounds = rounds_argument(arguments[index]);
      if (!rounds) return usage_error(rounds.error());
      command.rounds = *rounds;
      rounds_given = true;
    } else if (argument.starts_with("-") && argument.size() > 1) {
      // A lone "-" is not an option here and is kept as a word.
      return usage_error("unknown option `" + argument + "` for " + arguments[0]);
    } else {
      words.push_back(argument);
    }
  }
  const std::string& name = arguments[0];
  // The kind is still Help from its default. Words after --help are ignored, but an option after
  // it has already been refused in the loop.
  if (name == "-h" || name == "--help") return command;
  // Leaves shapes_given false, which tells the default shapes from one that was typed.
  if (name == "verify" && words.empty()) {
    command.kind = ToolCommand::Kind::Verify;
    command.shapes = verified_by_default;
    return command;
  }
  if (name == "shapes") {
    if (words.size() > 1) {
      return usage_error("shapes takes at most one LAYOUT (" + std::to_string(words.size()) +
                       " given)");
    }
    command.kind = ToolCommand::Kind::Shapes;
    if (words.empty()) {
      for (const auto& facts : blocked_data::layout_facts) command.layouts.push_back(facts.layout);
    } else {
      const auto layout = layout_argument(words.front());
      if (!layout) return usage_error(layout.error());
      command.layouts.push_back(*layout);
    }
    return command;
  }
  // Tested before the words are counted, so a mistyped command is reported as such and not as a
  // wrong number of words.
  if (name != "show" && name != "draw" && name != "verify") {
    return usage_error("unknown command `" + name + "`: show, draw, verify or shapes");
  }
  // Guarantees the three words shape_argument indexes; verify gets here only when it was given at
  // least one.
  if (words.size() != 3) {
    return usage_error(name + " takes LAYOUT ROWS COLUMNS (" + std::to_string(words.size()) +
                     " given)");
  }
  command.kind = name == "show"   ? ToolCommand::Kind::Show
                 : name == "draw" ? ToolCommand::Kind::Draw
                                  : ToolCommand::Kind::Verify;
  // A missing -o and an empty file name are told apart by output_given, since the output string is
  // empty in both cases.
  if (command.kind == ToolCommand::Kind::Draw && !output_given) {
    return usage_error("draw needs -o FILE.svg");
  }
  if (output_given && command.output.empty()) return usage_error("-o needs the SVG file to write");
  const auto shape = shape_argument(words);
  if (!shape) return usage_error(shape.error());
  command.shapes.push_back(*shape);
  command.shapes_given = true;
  return command;
}

// Only the program name and the layout names are filled in; the limits and the word "six" are
// fixed text, to be changed by hand along with the checks above and the layout table.
std::string tool_usage(const std::string& program) {
  return "Usage: " + program + " COMMAND [ARGUMENTS]\n\n"
         "See how a blocked layout stores a matrix, and whether it stores every\n"
         "element exactly once.\n\n"
         "Commands:\n"
         "    show LAYOUT ROWS COLUMNS [--by-index]\n"
         "                    the matrix as a grid of the buffer index each element\n"
         "                    holds; --by-index: the buffer in order, 16 indices to a\n"
         "                    line, with the (row, column) each holds (* when\n"
         "                    outside the matrix)\n"
         "    draw LAYOUT ROWS COLUMNS -o FILE.svg\n"
         "                    an SVG picture of the matrix and the buffer, coloured\n"
         "                    by the block or panel that holds each element; -o -\n"
         "                    writes it to standard output\n"
         "    verify [LAYOUT ROWS COLUMNS]\n"
         "                    whether the layout is a bijection onto the matrix, and\n"
         "                    where not, why, and whether pack and unpack agree with\n"
         "                    the mapping on it; without arguments, the self-check's\n"
         "                    six shapes. Status 0 when all hold, 1 when one does not\n"
         "    shapes [LAYOUT] [--rounds N]\n"
         "                    how many of the shapes a 16-bit index can address the\n"
         "                    layout stores one-to-one, and the rule that says which,\n"
         "                    proven against the mapping on every shape; without a\n"
         "                    LAYOUT, all six. Status 0 when every rule holds, 1 when\n"
         "                    one does not. --rounds: the proofs N times over, a line\n"
         "                    each time (to time them, or to load a machine)\n\n"
         "LAYOUT is one of " + layout_names() + ";\n"
         "ROWS and COLUMNS are numbers from 1 to 65535 whose product is at most\n"
         "65536. A bad command line is one error line and status 2.\n";
}

}  // namespace layout_tool
