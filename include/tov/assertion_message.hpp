#pragma once

#include "tov/language_version.hpp"

#include <string>
#include <tuple>
#include <utility>

#include "tov/detail/message_ref.hpp"
#include "tov/failure_context.hpp"

// A message on one assertion, its last argument before the location:
//
//   tov::check_equal(c[index], expected, tov::message("row ", row, " of ", layout));
//
//   assertion `left == right` failed
//     left: 3
//    right: 4
//   message: row 7 of "AmpA8"
//
// The parts are written as TOV_CONTEXT writes them (text as it stands, other
// values as assertions show them), under the assertion's own lines and
// before the context lines, and only when the assertion fails: one that
// holds formats nothing and allocates nothing. The message holds a
// reference to each part given as an lvalue and a copy of each temporary,
// so a part must outlive the statement only when the message is kept in a
// variable.
namespace tov {

template <typename... Parts>
class Message {
 public:
  constexpr explicit Message(Parts&&... parts) : parts_(std::forward<Parts>(parts)...) {}

  std::string text() const {
    return std::apply([](const auto&... parts) { return context_text(parts...); }, parts_);
  }

  // What every assertion takes.
  operator detail::MessageRef() const noexcept {  // NOLINT(google-explicit-constructor)
    return {this, [](const void* message) { return static_cast<const Message*>(message)->text(); }};
  }

 private:
  std::tuple<Parts...> parts_;
};

template <typename... Parts>
  requires(sizeof...(Parts) > 0)
constexpr Message<Parts...> message(Parts&&... parts) {
  return Message<Parts...>(std::forward<Parts>(parts)...);
}

}  // namespace tov
