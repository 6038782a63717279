#pragma once

#include "tov/language_version.hpp"

// Everything a program on the check runner uses, in one include: registering
// checks and running them, raising failures, assertions, guarded arithmetic
// and helper threads.

#include "tov/assertions.hpp"
#include "tov/check_descriptor.hpp"
#include "tov/check_failure.hpp"
#include "tov/check_registration.hpp"
#include "tov/guarded_arithmetic.hpp"
#include "tov/helper_thread.hpp"
#include "tov/run_check_list.hpp"
#include "tov/runner_tuning.hpp"
#include "tov/source_location.hpp"
