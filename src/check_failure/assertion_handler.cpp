// The one handler every assertion fails through: its stop-or-go-on setting
// is the only difference between a check_ form and its expect_ form.

#include "tov/detail/assertion_handler.hpp"

#include <utility>

namespace tov {

void detail::assertion_failed(OnFailure on_failure, std::string message,
                              SourceLocation location) {
  if (on_failure == OnFailure::Stop) raise_failure(std::move(message), location);
  record_failure(std::move(message), location);
}

void detail::failure_passed_through(OnFailure on_failure, const CheckFailure& failure) {
  if (on_failure == OnFailure::Stop) throw;
  went_on_after(failure);
}

}  // namespace tov
