// The self-check build of the end-to-end matrix-multiply program: its entry
// runs the registered checks and nothing else.

#include "tov/run_registered_checks.hpp"

int main() { tov::run_registered_checks(); }
