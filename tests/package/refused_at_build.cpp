// Checks the compiler must refuse, one per case, each chosen by defining
// REFUSED_<CASE> and followed by the message its errors must hold; with none
// defined the file must build, so that each refusal is its case's own.

#include <string_view>
#include <type_traits>

#include "tov/check_registration.hpp"
#include "tov/table_checks.hpp"
#include "tov/typed_checks.hpp"

namespace refused {

struct Labelled {
  std::string_view label;
};
inline constexpr Labelled distinct_labels[] = {{"a"}, {"b"}, {"c"}};
inline constexpr Labelled repeated_labels[] = {{"a"}, {"b"}, {"a"}};
inline constexpr Labelled padded_labels[] = {{"a"}, {" b"}};
inline constexpr int limit = 2;

TOV_CHECK(refused, builds, tov::exits_with(255, "text")) {}
TOV_CHECK(refused, builds_killed, tov::killed_by(64, "text")) {}
TOV_CHECK_TABLE(refused, distinct_rows, distinct_labels) {}
TOV_CHECK_TYPES(refused, distinct_types, (int, std::integral_constant<int, (limit > 1)>)) {}

#if defined(REFUSED_EXIT_STATUS_256)  // exits_with: an exit status is 0 to 255
TOV_CHECK(refused, check, tov::exits_with(256)) {}
#elif defined(REFUSED_EXIT_STATUS_NEGATIVE)  // exits_with: an exit status is 0 to 255
TOV_CHECK(refused, check, tov::exits_with(-1, "text")) {}
#elif defined(REFUSED_SIGNAL_0)  // killed_by: a signal is numbered 1 to 64
TOV_CHECK(refused, check, tov::killed_by(0)) {}
#elif defined(REFUSED_SIGNAL_65)  // killed_by: a signal is numbered 1 to 64
TOV_CHECK(refused, check, tov::killed_by(65, "text")) {}
#elif defined(REFUSED_EXITS_WITH_BUILD_ONLY)  // exits_with and killed_by expect a check that runs
TOV_CHECK(refused, check, tov::exits_with(3), tov::build_only()) {}
#elif defined(REFUSED_COMPILE_FAIL_KILLED_BY)  // exits_with and killed_by expect a check that runs
TOV_CHECK(refused, check, tov::compile_fail(), tov::killed_by(6)) {}
#elif defined(REFUSED_TWO_ENDS)  // a check ends its process one way
TOV_CHECK(refused, check, tov::exits_with(1), tov::killed_by(6)) {}
#elif defined(REFUSED_REPEATED_LABEL)  // two rows or types of one check give one name
TOV_CHECK_TABLE(refused, check, repeated_labels) {}
#elif defined(REFUSED_REPEATED_TYPE)  // two rows or types of one check give one name
TOV_CHECK_TYPES(refused, check, (int, float, int)) {}
#elif defined(REFUSED_PADDED_LABEL)  // a row label or type name is empty, starts or ends with a blank
TOV_CHECK_TABLE(refused, check, padded_labels) {}
#elif defined(REFUSED_UNSPLIT_TYPES)  // a type list's text does not split into its types
TOV_CHECK_TYPES(refused, check, (std::integral_constant<bool, limit < 3>, int)) {}
#endif

}  // namespace refused
