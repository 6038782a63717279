// The reference page names every public name: each macro a public header
// defines, and each type, concept and function declared in the namespace
// tov itself. The headers' own machinery is no public name: the private
// headers under tov/detail, the namespace tov::detail and the macros named
// TOV_DETAIL_.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/source_text.hpp"

namespace {

// The names a header declares: macros anywhere but the private ones, and
// what starts a line in the namespace tov itself (members are indented,
// nested namespaces left out).
std::set<std::string> public_names(const std::string& header) {
  static const std::regex macro(R"(^#define (TOV_(?!DETAIL_)\w+))");
  static const std::regex type(R"(^(?:class|struct|enum class|concept) (\w+))");
  static const std::regex function(R"(^(?![ \t]|template|namespace|using|//|\}|#)[^(=]*?\b(\w+)\()");
  std::set<std::string> names;
  std::vector<std::string> namespaces;
  std::istringstream lines(header);
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("namespace ") && line.ends_with(" {")) {
      namespaces.push_back(line.substr(10, line.size() - 12));
    } else if (line.starts_with("}  // namespace") && !namespaces.empty()) {
      namespaces.pop_back();
    } else if (std::regex_search(line, match, macro)) {
      names.insert(match[1]);
    } else if (namespaces == std::vector<std::string>{"tov"} &&
               (std::regex_search(line, match, type) || std::regex_search(line, match, function))) {
      names.insert(match[1]);
    }
  }
  return names;
}

// Every word inside a `code span` of the page's text (snippets left out: a
// name is documented in words, not only used).
std::set<std::string> words_in_code(std::string page) {
  static const std::regex fenced("```cpp\n[\\s\\S]*?\n```\n");
  static const std::regex span("`([^`]+)`");
  page = std::regex_replace(page, fenced, "");
  static const std::regex word(R"(\w+)");
  std::set<std::string> words;
  for (std::sregex_iterator each(page.begin(), page.end(), span), end; each != end; ++each) {
    const std::string code = (*each)[1];
    for (std::sregex_iterator one(code.begin(), code.end(), word); one != end; ++one) {
      words.insert(one->str());
    }
  }
  return words;
}

TEST(Reference, NamesEveryPublicName) {
  const std::set<std::string> documented = words_in_code(tov::testing::source_text("docs/reference.md"));
  std::size_t found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TOV_SOURCE_DIR "/include/tov")) {
    if (!entry.is_regular_file()) continue;  // tov/detail, the private headers
    const std::string header = "include/tov/" + entry.path().filename().string();
    for (const std::string& name : public_names(tov::testing::source_text(header))) {
      ++found;
      EXPECT_TRUE(documented.contains(name)) << name << " (" << header << ")";
    }
  }
  // The parse found what the headers hold, not nothing.
  EXPECT_GT(found, 70u);
}

TEST(Reference, TheParseFindsEachKindOfDeclaration) {
  EXPECT_EQ(public_names("#define TOV_A(x) x\n"
                         "namespace tov {\n"
                         "class Alpha {\n"
                         " public:\n"
                         "  void member();\n"
                         "};\n"
                         "template <typename T>\n"
                         "concept Beta = true;\n"
                         "[[noreturn]] void gamma(int a,\n"
                         "                        int b);\n"
                         "constexpr CheckDecoration delta() { return {}; }\n"
                         "namespace inner {\n"
                         "void hidden();\n"
                         "}  // namespace inner\n"
                         "namespace detail::listing {\n"
                         "struct Hidden {};\n"
                         "}  // namespace detail::listing\n"
                         "#define TOV_DETAIL_JOIN(a, b) a##b\n"
                         "enum class Epsilon { One };\n"
                         "}  // namespace tov\n"
                         "void outside();\n"),
            (std::set<std::string>{"TOV_A", "Alpha", "Beta", "gamma", "delta", "Epsilon"}));
}

}  // namespace
