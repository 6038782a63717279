// The program's entry: it runs every check registered in the program, in
// whichever file or library it is written. It takes one flag of its own,
// `--title TEXT`, printed before the report, and hands the runner the rest
// of its command line.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <tov/run_registered_checks.hpp>

int main(int argc, char** argv) {
  std::vector<std::string> rest;
  for (int index = 0; index < argc; ++index) {
    if (std::string_view(argv[index]) == "--title" && index + 1 < argc) {
      std::cout << argv[++index] << '\n';
    } else {
      rest.emplace_back(argv[index]);
    }
  }
  tov::run_registered_checks(rest);
}
