// Writes the C++ snippets of Markdown pages (their ```cpp blocks) as one
// program on the runner, so that the pages' snippets are built and their
// checks run like any other:
//
//   snippet_program OUTPUT ROOT PAGE...
//
// Each PAGE is a path below ROOT, and is named so in reports. Each snippet
// stands in a namespace of its own, with `#line` pointing at its page, so
// that a snippet that stops building or fails is reported at its line of
// its page. Their includes are gathered at the top, each once. A page
// without a snippet adds nothing; pages without any are an error.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Snippet {
  std::string page;
  std::size_t first_line = 0;  // 1-based, in the page
  std::vector<std::string> lines;
};

void add_snippets_of(std::istream& page, const std::string& name, std::vector<Snippet>& snippets) {
  bool inside = false;
  std::size_t number = 0;
  for (std::string line; std::getline(page, line);) {
    ++number;
    if (!inside && line == "```cpp") {
      inside = true;
      snippets.push_back({name, number + 1, {}});
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      snippets.back().lines.push_back(line);
    }
  }
}

std::string program_of(const std::vector<Snippet>& snippets) {
  std::set<std::string> seen;
  std::string includes = "#include <tov/run_registered_checks.hpp>\n";
  std::string bodies;
  for (std::size_t index = 0; index < snippets.size(); ++index) {
    bodies += "namespace snippet_" + std::to_string(index) + " {\n#line " +
              std::to_string(snippets[index].first_line) + " \"" + snippets[index].page + "\"\n";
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
  if (argc < 4) {
    std::cerr << "usage: snippet_program OUTPUT ROOT PAGE...\n";
    return 2;
  }
  const std::string root = argv[2];
  std::vector<Snippet> snippets;
  for (int index = 3; index < argc; ++index) {
    const std::string path = root + "/" + argv[index];
    std::ifstream page(path);
    if (!page) {
      std::cerr << "error: cannot read " << path << "\n";
      return 1;
    }
    add_snippets_of(page, argv[index], snippets);
  }
  if (snippets.empty()) {
    std::cerr << "error: no page has a ```cpp snippet\n";
    return 1;
  }
  std::ofstream output(argv[1]);
  output << program_of(snippets);
  output.close();
  if (!output) {
    std::cerr << "error: cannot write " << argv[1] << "\n";
    return 1;
  }
}
