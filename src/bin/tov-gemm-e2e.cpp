// The self-check build of the end-to-end matrix-multiply program: its entry
// runs the registered checks and nothing else.

#include "runner/run_check_list.hpp"
#include "self_check/checks.hpp"

int main() { tov::run_check_list(tests::checks); }
