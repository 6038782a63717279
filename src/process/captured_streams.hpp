#pragma once

namespace tov {

// Points std::cout, std::cerr and std::clog at buffers that send each write to
// the writing thread's capture buffer when it has one, and straight to
// standard output or standard error when it has none. With libstdc++, does
// nothing in a program that never constructed the streams (none of its files
// includes <iostream>): nothing in it can write to them. Called once static
// initialisation is over, when every file that would construct them has.
void install_capturing_streams();

}  // namespace tov
