// The program's entry: it runs every check registered in the program, in
// whichever file or library it is written.

#include <tov/run_registered_checks.hpp>

int main() { tov::run_registered_checks(); }
