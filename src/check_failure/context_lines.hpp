#pragma once

#include <string>
#include <vector>

// The lines TOV_CONTEXT gives the calling thread's failure reports, and
// their passing to the helper threads it starts.
namespace tov {

// Outermost first: those the thread inherited, then its own.
std::vector<std::string> context_lines();
// Whether there is any, without allocating.
bool has_context() noexcept;

// Gives the calling thread `lines`, inherited from the thread that started
// it, for the scope's life.
class InheritedContext {
 public:
  explicit InheritedContext(std::vector<std::string> lines) noexcept;
  ~InheritedContext();
  InheritedContext(const InheritedContext&) = delete;
  InheritedContext& operator=(const InheritedContext&) = delete;

  const std::vector<std::string>& lines() const noexcept { return lines_; }

 private:
  std::vector<std::string> lines_;
  const InheritedContext* outer_;
};

}  // namespace tov
