/*
 * Calls a body through its function pointer as often as asked, in one loop that is never inlined;
 * zero iterations call nothing.
 */
#include "tov/bench_body.hpp"

namespace tov::detail {

[[gnu::noinline]] void run_through_one_loop(void* body, std::uint64_t iterations) {
  const Body& called = *static_cast<const Body*>(body);
  for (; iterations != 0; --iterations) {
    called.call(called.context);
  }
}

}  // namespace tov::detail
