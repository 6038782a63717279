#pragma once

#include "tov/language_version.hpp"

#include <cstdint>
#include <memory>

namespace tov {

// Keeps a value from being optimised away: the compiler must produce it,
// in memory, and may assume any memory read or written here.
template <class T>
inline void keep(const T& value) {
  asm volatile("" : : "m"(value) : "memory");
}
// The same for a variable the compiler must also assume changed here, so
// that work on it is not hoisted out of the loop around the body.
template <class T>
inline void keep(T& value) {
  asm volatile("" : "+m"(value) : : "memory");
}

namespace detail {

// A timed batch: runs the body `iterations` times.
struct Batch {
  void (*run)(void* context, std::uint64_t iterations) = nullptr;
  void* context = nullptr;
};

// The body inlined into a loop of its own, compiled once per body: the
// loop's cost per iteration is the body's alone.
template <class T>
[[gnu::noinline]] void run_inlined(void* context, std::uint64_t iterations) {
  T& body = *static_cast<T*>(context);
  for (; iterations != 0; --iterations) {
    body();
  }
}

// A body called through a pointer, so that every variant of a comparison
// runs in one loop, compiled once: code placement cannot favour either.
struct Body {
  void (*call)(void* context) = nullptr;
  void* context = nullptr;
};
template <class T>
void call_body(void* context) {
  (*static_cast<T*>(context))();
}
void run_through_one_loop(void* body, std::uint64_t iterations);

template <class F>
void* context_of(F& body) {
  return const_cast<void*>(static_cast<const void*>(std::addressof(body)));
}

}  // namespace detail

}  // namespace tov
