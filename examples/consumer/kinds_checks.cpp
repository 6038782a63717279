// The kinds of check beyond the plain one: a fixture, a check per table row
// and per type, expectations that let the check go on with context under
// each failure, and a check that skips itself at run time. The keep-going
// check and the table's `tall` row fail on purpose.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <tov/runner.hpp>

namespace consumer {

// Buffers made before each check that names them, and freed after it.
struct Buffers {
  std::vector<int> values = std::vector<int>(16, 1);
};

TOV_CHECK_F(consumer, fixture_buffers_start_filled, Buffers) {
  tov::check_equal(fixture.values.size(), 16u);
}

// Every wrong element is reported, each with the layout it was found in.
TOV_CHECK(consumer, keeps_going_on_wrong_elements) {
  const std::vector<int> found{1, 2, 3, 5, 8};
  const std::vector<int> wanted{1, 2, 4, 5, 9};
  TOV_CONTEXT("layout ", std::string_view("AmpA8"));
  for (std::size_t index = 0; index < found.size(); ++index) {
    tov::expect_equal(found[index], wanted[index]);
  }
}

// A check per row, named after the row's label: `tall` holds 32.
struct Panel {
  std::string_view label;
  int rows;
  int columns;
};
inline constexpr std::array panels{Panel{"square", 4, 4}, Panel{"tall", 8, 4},
                                   Panel{"wide", 2, 8}};

TOV_CHECK_TABLE(consumer, panel_holds_16_elements, panels) {
  tov::check_equal(row.rows * row.columns, 16);
}

// A check per type, named after the type as the list writes it.
TOV_CHECK_TYPES(consumer, zero_is_false, (int, float, std::int8_t)) {
  tov::check_that(!CheckType{}, "a zero of the type converts to false");
}

TOV_CHECK(consumer, needs_a_device) { tov::skip("no accelerator here"); }

}  // namespace consumer
