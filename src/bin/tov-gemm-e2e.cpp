// The self-check build of the end-to-end matrix-multiply program: its entry
// runs the registered checks and nothing else.

#include "self_check/checks.hpp"
#include "tov/run_check_list.hpp"

int main() { tov::run_check_list(tests::checks); }
