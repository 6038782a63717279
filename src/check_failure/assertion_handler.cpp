// The one handler every assertion fails through: its stop-or-go-on setting
// is the only difference between a check_ form and its expect_ form.

#include "tov/detail/assertion_handler.hpp"

#include <utility>

namespace tov {

void detail::assertion_failed(OnFailure on_failure, std::string message, FailureSite site) {
  message = with_message(std::move(message), site.message);
  if (on_failure == OnFailure::Stop) raise_failure(std::move(message), site.location);
  record_failure(std::move(message), site.location);
}

std::string detail::with_message(std::string text, MessageRef message) {
  if (message.empty()) return text;
  return text.append("\nmessage: ").append(message.text());
}

void raise_failure(std::string message, detail::MessageRef with, SourceLocation location) {
  raise_failure(detail::with_message(std::move(message), with), location);
}

void record_failure(std::string message, detail::MessageRef with, SourceLocation location) {
  record_failure(detail::with_message(std::move(message), with), location);
}

void detail::failure_passed_through(OnFailure on_failure, const CheckFailure& failure) {
  if (on_failure == OnFailure::Stop) throw;
  went_on_after(failure);
}

}  // namespace tov
