#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <string_view>
#include <type_traits>

#include "tov/value_text.hpp"

// Context for failure reports: while a TOV_CONTEXT lives, every failure its
// thread reports, and every failure of a helper thread started meanwhile,
// carries its line under the message, innermost last:
//
//   for (const Shape& shape : shapes) {
//     TOV_CONTEXT("layout ", name, " rows ", shape.rows);
//     tov::expect_equal(mapped(shape), expected(shape));
//   }
//
//   assertion `left == right` failed
//     left: 3
//    right: 4
//   context: layout AmpA8 rows 16
namespace tov {

class FailureContext {
 public:
  explicit FailureContext(std::string line) noexcept;
  ~FailureContext();
  FailureContext(const FailureContext&) = delete;
  FailureContext& operator=(const FailureContext&) = delete;

  const std::string& line() const noexcept { return line_; }
  const FailureContext* outer() const noexcept { return outer_; }

 private:
  std::string line_;
  const FailureContext* outer_;
};

// The parts written one after another: text and characters as they stand,
// any other value as an assertion shows it.
template <typename... Parts>
std::string context_text(const Parts&... parts) {
  std::string text;
  const auto append = [&text](const auto& part) {
    using Part = std::decay_t<decltype(part)>;
    if constexpr (std::is_same_v<Part, char>) {
      text += part;
    } else if constexpr (std::is_convertible_v<const Part&, std::string_view> &&
                         !std::is_same_v<Part, std::nullptr_t>) {
      text += std::string_view(part);
    } else {
      text += value_text(part);
    }
  };
  (append(parts), ...);
  return text;
}

}  // namespace tov

#define TOV_DETAIL_CONTEXT_NAME_JOIN(a, b) a##b
#define TOV_DETAIL_CONTEXT_NAME(line) TOV_DETAIL_CONTEXT_NAME_JOIN(tov_failure_context_, line)
#define TOV_CONTEXT(...) \
  const ::tov::FailureContext TOV_DETAIL_CONTEXT_NAME(__LINE__)(::tov::context_text(__VA_ARGS__))
