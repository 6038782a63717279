#pragma once

#include <cstdint>
#include <string_view>
#if !defined(__clang__)
#include <source_location>
#endif

namespace tov {

// Where a failure was raised: file as recorded at build time, 1-based line
// and column.
struct SourceLocation {
  constexpr SourceLocation() = default;
  constexpr SourceLocation(std::string_view file_name, std::uint32_t line_number,
                           std::uint32_t column_number)
      : file(file_name), line(line_number), column(column_number) {}
#if !defined(__clang__)
  // Implicit, so that std::source_location::current() can stand as a default
  // argument itself: wrapped in another call, GCC would report the wrapper's
  // location in function templates.
  constexpr SourceLocation(std::source_location location)  // NOLINT(google-explicit-constructor)
      : file(location.file_name()), line(location.line()), column(location.column()) {}
#endif

  std::string_view file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

}  // namespace tov

// The location of the expression it stands in; as a default argument, the
// location of the call. Clang 14 lacks std::source_location but has the
// builtins; GCC 12 lacks __builtin_COLUMN.
#if defined(__clang__)
#define TOV_CURRENT_LOCATION \
  (::tov::SourceLocation(__builtin_FILE(), __builtin_LINE(), __builtin_COLUMN()))
#else
#define TOV_CURRENT_LOCATION (std::source_location::current())
#endif
