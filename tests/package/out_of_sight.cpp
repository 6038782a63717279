// Builds only while the headers' own machinery stays out of the namespace
// tov, where programs would find it: each name below is declared here as a
// variable, which the compiler refuses when tov already holds that name as a
// function, template or namespace. The machinery lives in tov::detail, and
// its macros are named TOV_DETAIL_.

#include <tov/check_family.hpp>
#include <tov/runner.hpp>

#if defined(TOV_CONTEXT_NAME) || defined(TOV_CONTEXT_NAME_JOIN) || defined(TOV_TYPE_LIST_ITEMS)
#error "a macro of the headers' own is named as a public one"
#endif

namespace tov {

inline constexpr int check_exception_text = 0;
inline constexpr int check_expression = 0;
inline constexpr int check_failure_message = 0;
inline constexpr int expect_expression = 0;
inline constexpr int expected_failure_message = 0;
inline constexpr int raise_comparison_failure = 0;
inline constexpr int raise_expression_failure = 0;
inline constexpr int raise_guard_failure = 0;
inline constexpr int raise_nothing_thrown = 0;
inline constexpr int raise_other_exception_thrown = 0;
inline constexpr int record_expression_failure = 0;
inline constexpr int record_that_failure = 0;
inline constexpr int went_on_after = 0;

inline constexpr int comparison = 0;
inline constexpr int decoration = 0;
inline constexpr int expression = 0;
inline constexpr int family = 0;
inline constexpr int listing = 0;
inline constexpr int table_rows = 0;
inline constexpr int typed = 0;
inline constexpr int value_kinds = 0;

}  // namespace tov
