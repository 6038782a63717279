/*
 * Turns a buffer map into one SVG document held in a string. draw_svg asks structure_of for the
 * block and run sizes, fixes the coordinates from the top down, then appends background, title,
 * headings, matrix grid, buffer strip and legend in that order. A colour depends on the buffer
 * index and the structure alone, so a matrix cell and the strip piece of the same index match. The
 * helpers share no state and return finished text; the sizes they divide by must not be zero.
 */
#include "layout_tool/svg_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocked_data/layout_facts.hpp"
#include "layout_tool/text_views.hpp"
#include "text/xml_text.hpp"

namespace layout_tool {
namespace {

constexpr double margin = 24;
constexpr double title_height = 40;
constexpr double strip_height = 10;
constexpr std::size_t strip_per_line = 256;

// "#rrggbb" for a hue in degrees and a lightness from 0 to 1, at a fixed
// saturation.
std::string colour(double hue, double lightness) {
  const double saturation = 0.65;
  // Chroma is the spread between the strongest and the weakest channel, and the offset below lifts
  // all three to the wanted lightness. Hue 0 at lightness 0.32 gives chroma 0.416, second 0 and
  // offset 0.112, so red is 0.528 and the others 0.112: "#871d1d".
  const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
  const double sector = std::fmod(hue, 360.0) / 60.0;
  const double second = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
  double red = 0;
  double green = 0;
  double blue = 0;
  // The remainder keeps sector below 6, so the default case is sector 5. The hue must not be
  // negative.
  switch (static_cast<int>(sector)) {
    case 0: red = chroma; green = second; break;
    case 1: red = second; green = chroma; break;
    case 2: green = chroma; blue = second; break;
    case 3: green = second; blue = chroma; break;
    case 4: red = second; blue = chroma; break;
    default: red = chroma; blue = second; break;
  }
  const double offset = lightness - chroma / 2;
  // Room for "#", six hex digits and the terminating zero, so each channel has to stay within 255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x",
                static_cast<unsigned>(std::lround((red + offset) * 255)),
                static_cast<unsigned>(std::lround((green + offset) * 255)),
                static_cast<unsigned>(std::lround((blue + offset) * 255)));
  return text;
}

double lightness_of_index(std::size_t index, const BufferStructure& structure) {
  const std::size_t place = index % structure.run_elements;
  // Runs from 0.32 at the start of a run to just under 0.82, which stays clear of black and white.
  // In a run of 16, place 0 gives 0.32 and place 15 about 0.79.
  return 0.32 + 0.5 * static_cast<double>(place) / static_cast<double>(structure.run_elements);
}

// Neighbouring blocks get hues far apart.
std::string colour_of_index(std::size_t index, const BufferStructure& structure) {
  const std::size_t block = index / structure.block_elements;
  // Blocks 0, 1, 2 and 3 get 0, 137.508, 275.016 and 412.524 degrees; colour() wraps the last to
  // 52.524.
  return colour(static_cast<double>(block) * 137.508, lightness_of_index(index, structure));
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  // The two decimals guarantee a point, which stops the trimming before it reaches whole digits:
  // "100.00" becomes "100" and "12.50" becomes "12.5".
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result;
}

// Only the text is escaped. Anchor and fill go into the attributes as they are, so they must hold
// no quotes or markup.
std::string label(double x, double y, double size, const std::string& text,
                  const std::string& anchor = "start", const std::string& fill = "#000000") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) +
         "\" text-anchor=\"" + anchor + "\" fill=\"" + fill + "\">" + tov::xml_text(text) + "</text>\n";
}

std::string rectangle(double x, double y, double width, double height, const std::string& fill) {
  return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
         "\" height=\"" + number(height) + "\" fill=\"" + fill + "\"/>\n";
}

}  // namespace

BufferStructure structure_of(const Shape& shape) {
  const blocked_data::LayoutFacts* const facts = blocked_data::facts_of(shape.layout);
  if (facts == nullptr || facts->panels()) {
    const std::size_t width = facts != nullptr ? facts->block_columns : 16;
    // A panel spans all rows of the matrix: 4 rows at width 16 make blocks of 64 indices in runs
    // of 16. A layout without facts is treated as panels 16 wide. The lower bound of 1 keeps the
    // block size usable as a divisor.
    return {std::max<std::size_t>(shape.rows * width, 1), width, "panel", "row of the panel"};
  }
  return {std::size_t{facts->block_rows} * facts->block_columns, facts->micro, "block",
          "load channel"};
}

std::string draw_svg(const BufferMap& map) {
  const Shape& shape = map.shape;
  const BufferStructure structure = structure_of(shape);
  // Whole units per cell, sized by the longer side: 64 columns give 11, 16 give the cap of 28.
  // Beyond 180 the floor of 4 applies and the picture grows past 720.
  const double cell = std::clamp(std::floor(720.0 / std::max(shape.columns, shape.rows)), 4.0, 28.0);
  const double grid_width = cell * shape.columns;
  const double grid_height = cell * shape.rows;
  const double heading = 20;  // room for the headings left of and above the grid
  const double grid_x = margin + heading;
  const double grid_y = margin + title_height + heading;
  // A small matrix fills its strip line exactly. The shape must have at least one element, since
  // this count is a divisor below.
  const std::size_t per_line = std::min(strip_per_line, shape.elements());
  // Rounded up so that a partly filled last line gets its height: 600 pairs at 256 to a line take
  // 3 lines.
  const std::size_t strip_lines = (map.pairs.size() + per_line - 1) / per_line;
  // With at most 256 indices to a line, this minimum keeps each strip piece at least one unit
  // wide.
  const double strip_width = std::max(grid_width, 256.0);
  const double piece = strip_width / static_cast<double>(per_line);
  const double strip_y = grid_y + grid_height + 44;
  const double legend_y = strip_y + static_cast<double>(strip_lines) * (strip_height + 2) + 24;
  const double width = grid_x + std::max(grid_width, strip_width) + margin;
  // Leaves room for three legend lines, at offsets 0, 16 and 32; the third is used only when the
  // mapping failed.
  const double height = legend_y + 40;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
                    "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
                    number(height) + "\" font-family=\"sans-serif\">\n";
  // SVG paints in document order, so the background has to come first.
  svg += rectangle(0, 0, width, height, "#ffffff");
  svg += label(margin, margin + 16, 18, shape_title(shape));
  svg += label(margin, margin + 34, 12,
               "each matrix element coloured like the buffer " + structure.block_word +
                   " that holds it");

  // Headings every eighth row and column.
  for (std::size_t column = 0; column < shape.columns; column += 8) {
    svg += label(grid_x + (static_cast<double>(column) + 0.5) * cell, grid_y - 6, 10,
                 std::to_string(column), "middle");
  }
  for (std::size_t row = 0; row < shape.rows; row += 8) {
    svg += label(grid_x - 4, grid_y + (static_cast<double>(row) + 0.75) * cell, 10,
                 std::to_string(row), "end");
  }

  const auto indices = map.index_of_element();
  // Indices are written where the widest fits its cell.
  const double font = cell * 0.36;
  const auto widest = static_cast<double>(std::to_string(shape.elements() - 1).size());
  // Takes a digit as 0.6 of the font size wide. At cell 16 the font is 5.76, and four digits need
  // 13.82 of the 14 units allowed.
  const bool numbered = cell >= 16 && widest * 0.6 * font <= cell - 2;
  for (std::size_t row = 0; row < shape.rows; ++row) {
    for (std::size_t column = 0; column < shape.columns; ++column) {
      const double x = grid_x + static_cast<double>(column) * cell;
      const double y = grid_y + static_cast<double>(row) * cell;
      const auto& index = indices[row * shape.columns + column];
      // The square is one unit smaller than its cell, which leaves the white background showing as
      // grid lines. Grey marks an element that no index holds.
      svg += rectangle(x, y, cell - 1, cell - 1,
                       index ? colour_of_index(*index, structure) : "#dddddd");
      if (index && numbered) {
        // Light text on the darker cells.
        const bool dark = lightness_of_index(*index, structure) < 0.55;
        // The half unit taken off centres the number on the drawn square, not on the full cell.
        svg += label(x + cell / 2 - 0.5, y + cell * 0.65, font, std::to_string(*index), "middle",
                     dark ? "#ffffff" : "#000000");
      }
    }
  }

  svg += label(grid_x, strip_y - 8, 12,
               "the buffer in index order, " + std::to_string(per_line) + " indices to a line");
  // Goes by the pairs in the map rather than by the elements of the matrix, so indices whose pair
  // lies outside the matrix are drawn here too.
  for (std::size_t index = 0; index < map.pairs.size(); ++index) {
    const double x = grid_x + static_cast<double>(index % per_line) * piece;
    const double y = strip_y + static_cast<double>(index / per_line) * (strip_height + 2);
    svg += rectangle(x, y, piece, strip_height, colour_of_index(index, structure));
  }

  svg += label(margin, legend_y, 12,
               "hue: the " + structure.block_word + " of the buffer (" +
                   std::to_string(structure.block_elements) + " indices each)");
  svg += label(margin, legend_y + 16, 12,
               "lightness: the place in its " + structure.run_word + " (" +
                   std::to_string(structure.run_elements) + " indices), darkest first");
  if (map.failure) {
    svg += label(margin, legend_y + 32, 12,
                 "the mapping fails at index " + std::to_string(map.failed_index) + ": " +
                     *map.failure);
  }
  return svg + "</svg>\n";
}

}  // namespace layout_tool
