#pragma once

#include "tov/language_version.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tov {

// Whether a check is meant to end by raising a check failure or any other
// exception.
struct ShouldFail {
  enum class Mode : std::uint8_t { No, Yes, YesWithExpectedText };
  Mode mode = Mode::No;
  std::string_view expected_text;  // for YesWithExpectedText
};

// A check's category. The runner prints and decides nothing by it; it is
// the descriptor's for the programs and tools that read descriptors.
enum class CheckKind : std::uint8_t { Unit = 0, Integration = 1, Documentation = 2, Other = 3 };

// What a check's entry function returns: success, or the text of an error.
class EntryResult {
 public:
  static EntryResult success() { return {}; }
  static EntryResult error(std::string text) {
    EntryResult result;
    result.error_ = std::move(text);
    return result;
  }

  bool failed() const { return error_.has_value(); }
  const std::string& error_text() const { return *error_; }

 private:
  std::optional<std::string> error_;
};

// How a check is expected to end. One that returns is the default; one
// expected to exit or die by a signal runs in a child process of its own,
// and passes only when that process ends so, with `output_text`, when set,
// among what it wrote to its standard output and error.
struct ExpectedEnd {
  enum class Mode : std::uint8_t { Returns, Exits, Signalled };
  Mode mode = Mode::Returns;
  int number = 0;  // the exit status, or the signal
  std::string_view output_text;
};

struct CheckEntry {
  enum class Kind : std::uint8_t { Check, Benchmark };
  Kind kind = Kind::Check;
  EntryResult (*function)() = nullptr;
};

// The static record that registers one check with the runner.
struct CheckDescriptor {
  std::string_view name;  // module path and function name joined by "::"
  bool ignore = false;
  std::optional<std::string_view> ignore_message;
  std::string_view source_file;
  std::size_t start_line = 0;  // span of the check function's name
  std::size_t start_column = 0;
  std::size_t end_line = 0;
  std::size_t end_column = 0;
  ShouldFail should_fail;
  bool compile_fail = false;
  bool build_only = false;
  CheckKind kind = CheckKind::Other;
  CheckEntry entry;
  ExpectedEnd expected_end;
  // For a member of a table or a type list, the length of the family's own
  // name ("module::name"), which the member's continues with "::" and its
  // row or type; 0 for a check of its own.
  std::size_t family_name_length = 0;

  constexpr bool is_benchmark() const { return entry.kind == CheckEntry::Kind::Benchmark; }
};

}  // namespace tov
