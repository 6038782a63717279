// Writes the C++ snippets of a Markdown page (its ```cpp blocks) as one
// program on the runner, so that a page's snippets are built and their
// checks run like any other:
//
//   snippet_program PAGE NAME OUTPUT
//
// Each snippet stands in a namespace of its own, with `#line` pointing at
// the page (named NAME in reports), so that a snippet that stops building
// or fails is reported at its line of the page. Its includes are gathered
// at the top, each once.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Snippet {
  std::size_t first_line = 0;  // 1-based, in the page
  std::vector<std::string> lines;
};

std::vector<Snippet> snippets_of(std::istream& page) {
  std::vector<Snippet> snippets;
  bool inside = false;
  std::size_t number = 0;
  for (std::string line; std::getline(page, line);) {
    ++number;
    if (!inside && line == "```cpp") {
      inside = true;
      snippets.push_back({number + 1, {}});
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      snippets.back().lines.push_back(line);
    }
  }
  return snippets;
}

std::string program_of(const std::vector<Snippet>& snippets, const std::string& name) {
  std::set<std::string> seen;
  std::string includes = "#include <tov/run_registered_checks.hpp>\n";
  std::string bodies;
  for (std::size_t index = 0; index < snippets.size(); ++index) {
    bodies += "namespace snippet_" + std::to_string(index) + " {\n#line " +
              std::to_string(snippets[index].first_line) + " \"" + name + "\"\n";
    for (const std::string& line : snippets[index].lines) {
      const bool include = line.starts_with("#include ");
      if (include && seen.insert(line).second) includes += line + "\n";
      bodies += (include ? "" : line) + "\n";
    }
    bodies += "}\n";
  }
  return includes + bodies + "\nint main(int argc, char** argv) { tov::run_registered_checks(argc, argv); }\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: snippet_program PAGE NAME OUTPUT\n";
    return 2;
  }
  std::ifstream page(argv[1]);
  if (!page) {
    std::cerr << "error: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::vector<Snippet> snippets = snippets_of(page);
  if (snippets.empty()) {
    std::cerr << "error: " << argv[1] << " has no ```cpp snippet\n";
    return 1;
  }
  std::ofstream output(argv[3]);
  output << program_of(snippets, argv[2]);
  output.close();
  if (!output) {
    std::cerr << "error: cannot write " << argv[3] << "\n";
    return 1;
  }
}
