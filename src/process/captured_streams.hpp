#pragma once

namespace tov {

// Points std::cout, std::cerr and std::clog at buffers that send each write to
// the writing thread's capture buffer when it has one, and straight to
// standard output or standard error when it has none.
void install_capturing_streams();

}  // namespace tov
