/*
 * Writes the plain-text results of the layout tool: a map as a grid by element or a list by index,
 * the bijection verdict, and the outcome of the rule proofs. The map views read the same BufferMap
 * from two sides, its pairs in index order and the inverse from index_of_element, and verify needs
 * both to tell collisions from gaps. Each function builds and returns a string and keeps no state
 * between calls. The views take the last element number as elements() - 1, so a shape must not be
 * empty.
 */
#include "layout_tool/text_views.hpp"

#include <algorithm>
#include <map>

#include "blocked_data/one_to_one.hpp"
#include "blocked_data/layout_facts.hpp"
#include "text/counted.hpp"

namespace layout_tool {
namespace {

// How many of each finding a verdict lists before summing up the rest.
constexpr std::size_t listed = 5;

// Pads on the left. Text already wider than the column is returned uncut, and the test keeps the
// unsigned subtraction from wrapping.
std::string right(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::size_t digits(std::size_t value) { return std::to_string(value).size(); }

// Appended rather than built from "literal" + string, which GCC 12's
// -Wrestrict misreads at -O3.
std::string pair_text(blocked_data::Coordinates pair) {
  return std::string("(")
      .append(std::to_string(pair.row))
      .append(", ")
      .append(std::to_string(pair.column))
      .append(")");
}

// "  and 12 more" when a list was cut.
std::string more(std::size_t total) {
  // The subtraction is reached only when the total exceeds the limit, so it cannot wrap: 17
  // findings leave 12.
  return total > listed ? "    and " + std::to_string(total - listed) + " more\n" : "";
}

}  // namespace

std::string shape_title(const Shape& shape) {
  return std::string(blocked_data::name_of(shape.layout)) + ", " + tov::counted(shape.rows, "row") + " x " +
         tov::counted(shape.columns, "column");
}

std::string grid_text(const BufferMap& map, std::size_t width) {
  const Shape& shape = map.shape;
  const auto indices = map.index_of_element();
  const std::size_t heading = digits(shape.rows - 1u);
  // One width serves both the indices and the column headings, so the columns line up.
  const std::size_t cell = std::max(digits(shape.elements() - 1), digits(shape.columns - 1u));
  // Each column costs its cell and the space before it. For 4 x 64 at width 80 the row heading
  // takes 1 and a cell 3, so 79 / 4 = 19 columns fit.
  const std::size_t fitting = width > heading ? (width - heading) / (cell + 1) : 0;
  // At least one column is shown even when the width is too small for it, so a line can then
  // exceed the width.
  const std::size_t shown = std::min<std::size_t>(shape.columns, std::max<std::size_t>(fitting, 1));
  std::string text = shape_title(shape) + ": the buffer index each element holds\n\n";
  text += std::string(heading, ' ');
  for (std::size_t column = 0; column < shown; ++column) {
    text.append(" ").append(right(std::to_string(column), cell));
  }
  text += "\n";
  for (std::size_t row = 0; row < shape.rows; ++row) {
    text += right(std::to_string(row), heading);
    for (std::size_t column = 0; column < shown; ++column) {
      // The inverse map is row by row, so the full column count is the stride even when fewer
      // columns are shown.
      const auto& index = indices[row * shape.columns + column];
      text.append(" ").append(right(index ? std::to_string(*index) : ".", cell));
    }
    text += "\n";
  }
  if (shown < shape.columns) {
    text += "\n(columns " + std::to_string(shown) + " to " + std::to_string(shape.columns - 1u) +
            " not shown: the grid is wider than " + std::to_string(width) + " characters)\n";
  }
  if (map.failure) {
    text += "\n(the mapping fails at index " + std::to_string(map.failed_index) + ": " +
            *map.failure + ")\n";
  }
  return text;
}

std::string index_list_text(const BufferMap& map) {
  const Shape& shape = map.shape;
  const std::size_t number = digits(shape.elements() - 1);
  std::string text = shape_title(shape) + ": the element each buffer index holds\n\n";
  bool any_outside = false;
  for (std::size_t index = 0; index < map.pairs.size(); ++index) {
    const auto pair = map.pairs[index];
    // The coordinates are unsigned, so the upper bounds are the whole test.
    const bool outside = pair.row >= shape.rows || pair.column >= shape.columns;
    any_outside = any_outside || outside;
    if (index % 16 == 0) text += right(std::to_string(index), number) + ":";
    text.append(" ").append(pair_text(pair)).append(outside ? "*" : "");
    // Ends a line after its sixteenth pair or after the last one. With 20 pairs that is after
    // indices 15 and 19, so the failure line below starts on a line of its own.
    if (index % 16 == 15 || index + 1 == map.pairs.size()) text += "\n";
  }
  if (map.failure) {
    text += right(std::to_string(map.failed_index), number) + ": the mapping fails: " +
            *map.failure + "\n";
  }
  if (any_outside) text += "\n* outside the matrix\n";
  return text;
}

Verdict verify(const BufferMap& map) {
  const Shape& shape = map.shape;
  const std::string title = shape_title(shape);
  // A failed mapping settles the verdict at once, before any counting of collisions or gaps.
  if (map.failure) {
    return {false, title + ": not a bijection: the mapping fails at index " +
                       std::to_string(map.failed_index) + ": " + *map.failure + "\n"};
  }
  // Remembers the first index to reach each element. If indices 3, 7 and 9 share one, the
  // collisions read "3 and 7" and "3 and 9".
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::size_t> first_index;
  std::vector<std::string> collisions;
  std::vector<std::string> outside;
  std::size_t distinct_inside = 0;
  for (std::size_t index = 0; index < map.pairs.size(); ++index) {
    const auto pair = map.pairs[index];
    // Pairs outside are set aside before the lookup, so they count neither as distinct elements
    // nor as collisions.
    if (pair.row >= shape.rows || pair.column >= shape.columns) {
      outside.push_back("index " + std::to_string(index) + " holds " + pair_text(pair));
      continue;
    }
    const auto [found, inserted] = first_index.try_emplace({pair.row, pair.column}, index);
    if (inserted) {
      ++distinct_inside;
    } else {
      collisions.push_back("indices " + std::to_string(found->second) + " and " +
                           std::to_string(index) + " both hold " + pair_text(pair));
    }
  }
  // When the map has one pair per element, a collision leaves distinct_inside short of the total,
  // so collisions need no test of their own.
  if (distinct_inside == shape.elements() && outside.empty()) {
    const std::string count = std::to_string(shape.elements());
    return {true, title + ": a bijection, " + count + (shape.elements() == 1 ? " index" : " indices") +
                      " onto " + tov::counted(shape.elements(), "element") + "\n"};
  }
  std::vector<std::string> missing;
  const auto indices = map.index_of_element();
  for (std::size_t element = 0; element < indices.size(); ++element) {
    if (!indices[element]) {
      // Turns the row-by-row element number back into coordinates: with 16 columns, element 37 is
      // (2, 5). Both values are below the shape's 16-bit sides, so the casts lose nothing.
      missing.push_back(pair_text({static_cast<std::uint16_t>(element / shape.columns),
                                   static_cast<std::uint16_t>(element % shape.columns)}));
    }
  }
  std::string text = title + ": not a bijection\n  " + std::to_string(distinct_inside) +
                     " distinct elements of " + std::to_string(shape.elements()) + " hit\n";
  // Appends to the text above through the reference capture. An empty list leaves no heading, and
  // a long one is cut to the limit with a count of the rest.
  const auto section = [&](const std::string& heading, const std::vector<std::string>& items) {
    if (items.empty()) return;
    text += "  " + heading + ":\n";
    for (std::size_t item = 0; item < std::min(listed, items.size()); ++item) {
      text += "    " + items[item] + "\n";
    }
    text += more(items.size());
  };
  section("collisions", collisions);
  section("never stored", missing);
  section("outside the matrix", outside);
  return {false, text};
}

std::string rule_proof_text(blocked_data::BlockLayout layout, const RuleProof& proof) {
  const std::string name(blocked_data::name_of(layout));
  std::string text = name + ": " + std::to_string(proof.one_to_one) + " of " +
                     std::to_string(proof.examined) + " shapes one-to-one: " +
                     blocked_data::one_to_one_rule(layout) + "\n";
  // Only the mapping's answer is read. The rule's must be the opposite, since the two disagree on
  // this shape.
  if (const auto& shape = proof.disagreement) {
    text += name + ": the rule is wrong for " + std::to_string(shape->rows) + " x " +
            std::to_string(shape->columns) + ": the mapping stores it " +
            (proof.mapping_one_to_one ? "one-to-one" : "otherwise") + ", the rule says " +
            (proof.mapping_one_to_one ? "otherwise" : "one-to-one") + "\n";
  }
  return text;
}

std::string proof_time_text(std::chrono::steady_clock::duration elapsed) {
  // Adding 5 before dividing rounds to the nearest hundredth: 2414 ms gives 241 and 2415 ms gives
  // 242.
  const auto hundredths = (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() + 5) / 10;
  const std::string fraction = std::to_string(hundredths % 100);
  // A fraction below ten needs its zero back: 205 hundredths print as "2.05", not "2.5".
  return "every shape mapped and held against its rule in " + std::to_string(hundredths / 100) +
         "." + (fraction.size() == 1 ? "0" : "") + fraction + "s\n";
}

}  // namespace layout_tool
