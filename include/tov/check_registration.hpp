#pragma once

#include "tov/language_version.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "tov/check_descriptor.hpp"

// Registering a check in one line:
//
//   TOV_CHECK(tests, amp_block_layouts_are_bijections) { ... }
//   TOV_CHECK(fixture, runs_long, tov::ignored("slow")) { ... }
//
// declares the check function `amp_block_layouts_are_bijections` in the
// enclosing namespace and a descriptor for it, `<name>_check`, named
// "<module>::<name>", with its file and the span of its name. The span is
// counted from the convention that the macro opens its line, written as
// above ("TOV_CHECK(" + module + ", " + name); a test holds every registered
// check to it. Decorations follow the name: tov::ignored(), tov::ignored(
// reason), tov::should_fail(), tov::should_fail(expected text),
// tov::build_only(), tov::compile_fail(). TOV_CHECK_RESULT declares a check
// that returns a tov::EntryResult instead of void, TOV_CHECK_F one with a
// fixture (below).
//
// The macro also registers the check: a pointer to its descriptor goes into
// the linker section `tov_checks`, which tov::run_registered_checks reads, so
// a check runs wherever it is written, with no list and nothing run at
// start-up. A check in a static library registers only when the linker takes
// its object file: link such a library whole (tov_link_check_libraries in
// the CMake package). A program may instead list its checks with
// tov::check_list, in the order of their names, which the compiler holds it
// to, and run them with tov::run_check_list.
#define TOV_CHECK(module, name, ...)                                                       \
  void name();                                                                             \
  inline constexpr ::tov::CheckDescriptor name##_check = ::tov::registered_check(          \
      #module "::" #name, __FILE__, __LINE__, sizeof("TOV_CHECK(" #module ", "),            \
      sizeof(#name) - 1, &::tov::void_check_entry<name> __VA_OPT__(, ) __VA_ARGS__);        \
  TOV_REGISTER_DESCRIPTOR(name##_check)                                                    \
  void name()

// A check with a fixture: an object of type `Fixture`, made on the check's
// thread before the body (its constructor is the set-up) and destroyed after
// it, also when the body fails (its destructor is the tear-down). The body
// reaches it as `fixture`:
//
//   struct Buffers { std::vector<float> a = std::vector<float>(256); };
//   TOV_CHECK_F(tests, fills_a, Buffers) { tov::check_equal(fixture.a.size(), 256u); }
//
// A failure in the set-up or the tear-down fails the check, its report
// saying where ("context: fixture set-up", "context: fixture tear-down"). A
// destructor cannot let a failure out: report one there with an expect_
// form.
#define TOV_CHECK_F(module, name, Fixture, ...)                                            \
  void name(Fixture& fixture);                                                             \
  inline constexpr ::tov::CheckDescriptor name##_check = ::tov::registered_check(          \
      #module "::" #name, __FILE__, __LINE__, sizeof("TOV_CHECK_F(" #module ", "),          \
      sizeof(#name) - 1,                                                                   \
      &::tov::fixture_check_entry<Fixture, name> __VA_OPT__(, ) __VA_ARGS__);              \
  TOV_REGISTER_DESCRIPTOR(name##_check)                                                    \
  void name([[maybe_unused]] Fixture& fixture)

#define TOV_CHECK_RESULT(module, name, ...)                                                \
  ::tov::EntryResult name();                                                               \
  inline constexpr ::tov::CheckDescriptor name##_check = ::tov::registered_check(          \
      #module "::" #name, __FILE__, __LINE__, sizeof("TOV_CHECK_RESULT(" #module ", "),     \
      sizeof(#name) - 1, &name __VA_OPT__(, ) __VA_ARGS__);                                 \
  TOV_REGISTER_DESCRIPTOR(name##_check)                                                    \
  ::tov::EntryResult name()

// A constant pointer in the section: the loader relocates it with the rest
// of the program's data, and `used` and `retain` keep the compiler and the
// linker's garbage collection from dropping what nothing names. Written in a
// header, a check has one descriptor but a pointer per translation unit; the
// runner counts a descriptor once.
#define TOV_REGISTER_DESCRIPTOR(descriptor)                                            \
  [[gnu::used, gnu::retain, gnu::section("tov_checks")]] static constexpr const            \
      ::tov::CheckDescriptor* descriptor##_registration = &descriptor;

namespace tov {

// What a decoration sets on a check's descriptor.
struct CheckDecoration {
  enum class Kind { Ignored, ShouldFail, BuildOnly, CompileFail, ExitsWith, KilledBy };
  Kind kind;
  std::optional<std::string_view> text;  // the reason ignored, the expected failure or output text
  int number = 0;                        // the expected exit status or signal
};

// Not run unless asked for, with the reason the report gives.
constexpr CheckDecoration ignored() { return {CheckDecoration::Kind::Ignored, std::nullopt}; }
constexpr CheckDecoration ignored(std::string_view reason) {
  return {CheckDecoration::Kind::Ignored, reason};
}
// Passes only by ending with a check failure or any other exception (whose
// message, or "uncaught exception of type T: what()", holds `expected`).
constexpr CheckDecoration should_fail() {
  return {CheckDecoration::Kind::ShouldFail, std::nullopt};
}
constexpr CheckDecoration should_fail(std::string_view expected) {
  return {CheckDecoration::Kind::ShouldFail, expected};
}
// Passes only by ending its process with exit status `status` (exit(),
// quick_exit() or _Exit()), having written `output` when given; it runs in
// a child process of its own. A process's status is 0 to 255: the compiler
// refuses any other, which no check could ever end with.
namespace detail {
constexpr int exit_status(int status) {
  if (status < 0 || status > 255) throw "exits_with: an exit status is 0 to 255";
  return status;
}
}  // namespace detail
constexpr CheckDecoration exits_with(int status) {
  return {CheckDecoration::Kind::ExitsWith, std::nullopt, detail::exit_status(status)};
}
constexpr CheckDecoration exits_with(int status, std::string_view output) {
  return {CheckDecoration::Kind::ExitsWith, output, detail::exit_status(status)};
}
// Passes only by dying of `signal` (SIGABRT, SIGSEGV...), having written
// `output` when given; it runs in a child process of its own. Linux numbers
// its signals 1 to 64: the compiler refuses any other.
namespace detail {
constexpr int signal_number(int signal) {
  if (signal < 1 || signal > 64) throw "killed_by: a signal is numbered 1 to 64";
  return signal;
}
}  // namespace detail
constexpr CheckDecoration killed_by(int signal) {
  return {CheckDecoration::Kind::KilledBy, std::nullopt, detail::signal_number(signal)};
}
constexpr CheckDecoration killed_by(int signal, std::string_view output) {
  return {CheckDecoration::Kind::KilledBy, output, detail::signal_number(signal)};
}
constexpr CheckDecoration build_only() { return {CheckDecoration::Kind::BuildOnly, std::nullopt}; }
constexpr CheckDecoration compile_fail() {
  return {CheckDecoration::Kind::CompileFail, std::nullopt};
}

template <void (*Check)()>
EntryResult void_check_entry() {
  Check();
  return EntryResult::success();
}

// Makes a fixture with `set_up`, calls `body` with it and destroys it with
// `tear_down` once the body has ended, however it ended (never while a
// failure unwinds), each failure's report saying which part raised it.
EntryResult run_fixture_check(void* (*set_up)(), void (*body)(void*), void (*tear_down)(void*));

namespace detail {

// run_fixture_check with one more thing the body is handed beside the
// fixture: a table's row.
void run_fixture(void* (*set_up)(), void (*body)(void* fixture, const void* with), const void* with,
                 void (*tear_down)(void*));

template <typename Fixture>
void* made_fixture() {
  return new Fixture();
}

template <typename Fixture>
void destroyed_fixture(void* fixture) {
  delete static_cast<Fixture*>(fixture);
}

}  // namespace detail

template <typename Fixture, void (*Check)(Fixture&)>
EntryResult fixture_check_entry() {
  return run_fixture_check(
      &detail::made_fixture<Fixture>, [](void* fixture) { Check(*static_cast<Fixture*>(fixture)); },
      &detail::destroyed_fixture<Fixture>);
}

template <std::same_as<CheckDecoration>... Decorations>
consteval CheckDescriptor registered_check(std::string_view name, std::string_view file,
                                           std::size_t line, std::size_t name_column,
                                           std::size_t name_length, EntryResult (*entry)(),
                                           Decorations... decorations) {
  // Assigned member by member rather than designated, which GCC's
  // -Wmissing-field-initializers would report in every program's build.
  CheckDescriptor descriptor;
  descriptor.name = name;
  descriptor.source_file = file;
  descriptor.start_line = line;
  descriptor.start_column = name_column;
  descriptor.end_line = line;
  descriptor.end_column = name_column + name_length;
  descriptor.entry = {CheckEntry::Kind::Check, entry};
  (
      [&](const CheckDecoration& decoration) {
        switch (decoration.kind) {
          case CheckDecoration::Kind::Ignored:
            descriptor.ignore = true;
            descriptor.ignore_message = decoration.text;
            break;
          case CheckDecoration::Kind::ShouldFail:
            descriptor.should_fail = {decoration.text ? ShouldFail::Mode::YesWithExpectedText
                                                      : ShouldFail::Mode::Yes,
                                      decoration.text.value_or(std::string_view())};
            break;
          case CheckDecoration::Kind::BuildOnly:
            descriptor.build_only = true;
            break;
          case CheckDecoration::Kind::CompileFail:
            descriptor.compile_fail = true;
            break;
          case CheckDecoration::Kind::ExitsWith:
          case CheckDecoration::Kind::KilledBy:
            if (descriptor.expected_end.mode != ExpectedEnd::Mode::Returns) {
              throw "a check ends its process one way: one exits_with or killed_by at most";
            }
            descriptor.expected_end = {decoration.kind == CheckDecoration::Kind::ExitsWith
                                           ? ExpectedEnd::Mode::Exits
                                           : ExpectedEnd::Mode::Signalled,
                                       decoration.number,
                                       decoration.text.value_or(std::string_view())};
            break;
        }
      }(decorations),
      ...);
  // Never run, such a check could never end as expected.
  if (descriptor.expected_end.mode != ExpectedEnd::Mode::Returns &&
      (descriptor.build_only || descriptor.compile_fail)) {
    throw "exits_with and killed_by expect a check that runs: not with build_only() or "
          "compile_fail()";
  }
  return descriptor;
}

namespace detail::listing {

// A check's descriptor, or the descriptors of a table's rows or a type
// list's types (`name_checks`).
template <typename T>
concept Listed = std::same_as<T, CheckDescriptor> ||
                 std::same_as<T, std::array<const CheckDescriptor*, std::tuple_size_v<T>>>;

template <typename T>
consteval std::size_t count() {
  if constexpr (std::same_as<T, CheckDescriptor>) {
    return 1;
  } else {
    return std::tuple_size_v<T>;
  }
}

}  // namespace detail::listing

// The checks a program runs, as run_check_list takes them: descriptors
// (`name_check`) and the rows or types of a family (`name_checks`). The
// compiler refuses a list whose names are not in strictly increasing order.
template <detail::listing::Listed... Checks>
consteval auto check_list(const Checks&... checks) {
  std::array<const CheckDescriptor*, (detail::listing::count<Checks>() + ... + 0)> list{};
  std::size_t at = 0;
  (
      [&](const auto& check) {
        if constexpr (std::same_as<std::remove_cvref_t<decltype(check)>, CheckDescriptor>) {
          list[at++] = &check;
        } else {
          for (const CheckDescriptor* member : check) list[at++] = member;
        }
      }(checks),
      ...);
  for (std::size_t index = 1; index < list.size(); ++index) {
    if (!(list[index - 1]->name < list[index]->name)) {
      throw "checks must be listed once each, in the order of their names";
    }
  }
  return list;
}

}  // namespace tov
