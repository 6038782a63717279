// The kinds of check beyond the plain one: a fixture, expectations that let
// the check go on with context under each failure, and a check that skips
// itself at run time. The keep-going check fails on purpose.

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

TOV_CHECK(consumer, needs_a_device) { tov::skip("no accelerator here"); }

}  // namespace consumer
