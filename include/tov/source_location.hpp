#pragma once

#include "tov/language_version.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#if !defined(__clang__)
#include <source_location>
#endif

namespace tov {

// Something with a file name, a line and a column, as std::source_location
// has them. The types below take it as a template rather than naming
// std::source_location, so that they read the same to every compiler,
// including one without std::source_location.
template <typename Location>
concept LocationLike = requires(const Location& location) {
  { location.file_name() } -> std::convertible_to<const char*>;
  { location.line() } -> std::convertible_to<std::uint32_t>;
  { location.column() } -> std::convertible_to<std::uint32_t>;
};

// Where a failure was raised: file as recorded at build time, 1-based line
// and column. Every guarded operation builds one as a default argument, so it
// is built without measuring the file name: the length is found only when a
// failure report needs it.
class SourceLocation {
 public:
  constexpr SourceLocation() = default;
  // `file_name` must end with a NUL character.
  constexpr SourceLocation(const char* file_name, std::uint32_t line_number,
                           std::uint32_t column_number)
      : file_(file_name), line_(line_number), column_(column_number) {}
  constexpr SourceLocation(std::string_view file_name, std::uint32_t line_number,
                           std::uint32_t column_number)
      : file_(file_name.data()), file_length_(file_name.size()), line_(line_number),
        column_(column_number) {}
  // Implicit, so that std::source_location::current() can stand as a default
  // argument itself: wrapped in another call, GCC would report the wrapper's
  // location in function templates.
  template <LocationLike Location>
  constexpr SourceLocation(const Location& location)  // NOLINT(google-explicit-constructor)
      : SourceLocation(location.file_name(), static_cast<std::uint32_t>(location.line()),
                       static_cast<std::uint32_t>(location.column())) {}

  constexpr std::string_view file() const {
    return file_length_ == unmeasured ? std::string_view(file_) : std::string_view(file_, file_length_);
  }
  constexpr std::uint32_t line() const { return line_; }
  constexpr std::uint32_t column() const { return column_; }

 private:
  static constexpr std::size_t unmeasured = static_cast<std::size_t>(-1);

  const char* file_ = "";
  std::size_t file_length_ = unmeasured;
  std::uint32_t line_ = 0;
  std::uint32_t column_ = 0;
};

// The location a guard records at every call: three constants, which a call
// that does not fail never materialises, since only the cold failure path
// reads them. One type for every compiler, so that a program's guards mean
// the same whoever compiled it.
class CallSite {
 public:
  // `file_name` must end with a NUL character.
  constexpr CallSite(const char* file_name, std::uint32_t line_number,
                     std::uint32_t column_number)
      : file_(file_name), line_(line_number), column_(column_number) {}
  // Implicit for the same reason as SourceLocation's; consteval, so that the
  // three values are constants the optimiser can keep off the path that
  // does not fail, not loads from the location's static record.
  template <LocationLike Location>
  consteval CallSite(const Location& location)  // NOLINT(google-explicit-constructor)
      : CallSite(location.file_name(), static_cast<std::uint32_t>(location.line()),
                 static_cast<std::uint32_t>(location.column())) {}

  constexpr const char* file() const { return file_; }
  constexpr std::uint32_t line() const { return line_; }
  constexpr std::uint32_t column() const { return column_; }

 private:
  const char* file_;
  std::uint32_t line_;
  std::uint32_t column_;
};

}  // namespace tov

// The location of the expression it stands in; as a default argument, the
// location of the call. Clang 14 lacks std::source_location but has the
// builtins; GCC 12 lacks __builtin_COLUMN.
#if defined(__clang__)
#define TOV_CURRENT_LOCATION \
  (::tov::SourceLocation(__builtin_FILE(), __builtin_LINE(), __builtin_COLUMN()))
#define TOV_CALL_SITE (::tov::CallSite(__builtin_FILE(), __builtin_LINE(), __builtin_COLUMN()))
#else
#define TOV_CURRENT_LOCATION (std::source_location::current())
#define TOV_CALL_SITE (std::source_location::current())
#endif
