// Checks of text and of exceptions.

#include <stdexcept>
#include <string>
#include <tov/runner.hpp>
#include <vector>

namespace consumer::text {

TOV_CHECK(consumer, joins_names) {
  const std::vector<std::string> names{"rows", "columns"};
  tov::check_equal(names.front() + "," + names.back(), "rows,columns");
  TOV_CHECK_THAT(names.size() == 2u);
  // Strings compare character by character, and 'c' comes before 'r'.
  tov::check_less(names.back(), names.front());
}

TOV_CHECK(consumer, rejects_a_bad_index) {
  const std::vector<int> values{1, 2, 3};
  // Three values have indexes 0 to 2, so 3 is the first that at() rejects.
  tov::check_throws<std::out_of_range>([&] { (void)values.at(3); });
  // No digits lead the text, so stoi has nothing to convert.
  tov::check_throws<std::invalid_argument>([] { (void)std::stoi("twelve"); }, "stoi");
}

}  // namespace consumer::text
