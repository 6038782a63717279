// A program on the installed runner whose checks only a child process of
// their own can judge, run with TOV_TEST_ISOLATION=process: a crash and an
// _Exit(0) fail their checks alone, output written with printf is
// captured, and a check expected to exit passes by exiting.

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <tov/runner.hpp>

TOV_CHECK(isolated, crashes) { std::raise(SIGSEGV); }

TOV_CHECK(isolated, ends_the_process) { std::_Exit(0); }

TOV_CHECK(isolated, ends_with_3, tov::exits_with(3)) { std::exit(3); }

TOV_CHECK(isolated, passes) {}

TOV_CHECK(isolated, prints_then_fails) {
  std::printf("printed with printf\n");
  tov::check_equal(2 + 2, 5);
}

TOV_CHECK(isolated, returns) {}

int main() { tov::run_registered_checks(); }
