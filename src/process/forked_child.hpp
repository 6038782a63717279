#pragma once

// Whether the calling process is a child that a thread of the runner's
// process forked: such a child inherits the run's state (capture buffers,
// locks held by threads it does not have) but not the run itself, so what
// it prints and raises is its own.
namespace tov {

// Starts telling forked children apart; called once the run begins (again
// is harmless). Children forked before that are not told.
void watch_for_forks();

// True in a child forked after watch_for_forks, and in its own children. A
// load of one flag, cheap enough for every write of a captured stream.
bool in_forked_child() noexcept;

// How many forks stand between the first process and this one: state made
// at one count and read at another was copied by a fork.
unsigned forks_behind() noexcept;

}  // namespace tov
