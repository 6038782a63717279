// The runtime's benchmark program: the layout library's benchmarks on the
// runner. `--bench` measures them, each alone; a plain run runs each once
// as a check.

#include "tov/run_registered_checks.hpp"

int main() { tov::run_registered_checks(); }
