#pragma once

#include "tov/language_version.hpp"

// Everything a program on the check runner uses, in one include: registering
// checks (one per table row or type too) and running them, raising failures, assertions (on two
// values, on an expression, approximate, on exceptions and on failures, each with an optional
// message) and their keep-going expectations, context for failure reports, guarded arithmetic,
// helper threads and skipping at run time.

#include "tov/assertion_message.hpp"
#include "tov/assertions.hpp"
#include "tov/bench.hpp"
#include "tov/bench_registration.hpp"
#include "tov/check_descriptor.hpp"
#include "tov/check_failure.hpp"
#include "tov/check_registration.hpp"
#include "tov/exception_assertions.hpp"
#include "tov/expectations.hpp"
#include "tov/expression_assertion.hpp"
#include "tov/failure_assertions.hpp"
#include "tov/failure_context.hpp"
#include "tov/float_assertions.hpp"
#include "tov/guarded_arithmetic.hpp"
#include "tov/helper_thread.hpp"
#include "tov/matrix_assertions.hpp"
#include "tov/near_assertion.hpp"
#include "tov/range_assertions.hpp"
#include "tov/run_check_list.hpp"
#include "tov/run_registered_checks.hpp"
#include "tov/runner_tuning.hpp"
#include "tov/skip.hpp"
#include "tov/source_location.hpp"
#include "tov/table_checks.hpp"
#include "tov/typed_checks.hpp"
#include "tov/value_text.hpp"
