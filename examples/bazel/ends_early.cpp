// A check that ends the whole process with status 0, which nothing inside the
// process can see: the premature-exit file and the unfinished-run test.xml
// are left behind.

#include <cstdlib>
#include <tov/runner.hpp>

namespace early {

TOV_CHECK(early, ends_the_process) { std::_Exit(0); }

constexpr auto checks = tov::check_list(ends_the_process_check);

}  // namespace early

int main() { tov::run_check_list(early::checks); }
