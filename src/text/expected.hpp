#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tov {

// The error side of an Expected, as in `return Unexpected(error);`.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E error) noexcept(std::is_nothrow_move_constructible_v<E>)
      : error_(std::move(error)) {}
  E&& error() && noexcept { return std::move(error_); }

 private:
  E error_;
};

// A value, or the error that kept it from being made: the part of C++23's
// std::expected this code uses, for C++20. What can fail without ending
// anything returns one of these, and its caller decides what the error
// becomes (see runner/runner_error.hpp for the two endings). Never silently
// dropped: the type itself is [[nodiscard]].
template <class T, class E>
class [[nodiscard]] Expected {
 public:
  Expected(T value) noexcept(std::is_nothrow_move_constructible_v<T>)
      : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Unexpected<E> error) noexcept(std::is_nothrow_move_constructible_v<E>)
      : state_(std::in_place_index<1>, std::move(error).error()) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& operator*() & noexcept { return *std::get_if<0>(&state_); }
  const T& operator*() const& noexcept { return *std::get_if<0>(&state_); }
  T* operator->() noexcept { return std::get_if<0>(&state_); }
  const T* operator->() const noexcept { return std::get_if<0>(&state_); }
  const E& error() const noexcept { return *std::get_if<1>(&state_); }

 private:
  std::variant<T, E> state_;
};

// Success with nothing to return, or the error.
template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() noexcept = default;
  Expected(Unexpected<E> error) noexcept(std::is_nothrow_move_constructible_v<E>)
      : error_(std::move(error).error()) {}

  bool has_value() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return has_value(); }
  const E& error() const noexcept { return *error_; }

 private:
  std::optional<E> error_;
};

}  // namespace tov
