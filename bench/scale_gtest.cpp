// The scale bench's GoogleTest program: SCALE_CHECKS trivial passing tests in
// the suite "scale", registered at run time with testing::RegisterTest.

#include <gtest/gtest.h>

#include <string_view>

#include "scale_checks.hpp"

namespace {

class TrivialTest : public testing::Test {
 public:
  void TestBody() override {}
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const scale::CheckNames names(scale::check_count(), "");
  for (const std::string_view name : names.names()) {
    testing::RegisterTest("scale", name.data(), nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new TrivialTest; });
  }
  return RUN_ALL_TESTS();
}
