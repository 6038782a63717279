#pragma once

#include "tov/language_version.hpp"

#include <string>

#include "tov/source_location.hpp"

// How an assertion's message (tov::message, assertion_message.hpp) reaches
// the one handler: its parts' address and the function that writes them,
// called only once the assertion has failed.
namespace tov::detail {

class MessageRef {
 public:
  constexpr MessageRef(const void* parts, std::string (*write)(const void*)) noexcept
      : parts_(parts), write_(write) {}

  bool empty() const noexcept { return write_ == nullptr; }
  std::string text() const { return write_(parts_); }

 private:
  const void* parts_;
  std::string (*write_)(const void*);
};

// Where an assertion failed and the message it carries, if any: what its
// cold function hands the handler. Implicit from a location, so that an
// assertion without a message passes its location as it stands.
struct FailureSite {
  constexpr FailureSite(SourceLocation at) noexcept  // NOLINT(google-explicit-constructor)
      : location(at) {}
  template <LocationLike Location>
  constexpr FailureSite(const Location& at) noexcept  // NOLINT(google-explicit-constructor)
      : location(at) {}
  constexpr FailureSite(SourceLocation at, MessageRef with) noexcept
      : location(at), message(with) {}

  SourceLocation location;
  MessageRef message{nullptr, nullptr};
};

// `text` with the message's line under it: "\nmessage: PARTS".
std::string with_message(std::string text, MessageRef message);

}  // namespace tov::detail
