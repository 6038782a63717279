#pragma once

#include "tov/language_version.hpp"

#include <string_view>

#include "tov/bench.hpp"
#include "tov/check_family.hpp"
#include "tov/check_registration.hpp"
#include "tov/table_checks.hpp"
#include "tov/typed_checks.hpp"

// Registering a benchmark in one line, beside the checks:
//
//   TOV_BENCH(pack, panels_of_16) {
//     const std::vector<float> matrix = sample(1024 * 1024);  // set-up, not timed
//     std::vector<float> packed(matrix.size());
//     bench.bytes(matrix.size() * sizeof(float)).run([&] { pack(matrix, packed); });
//   }
//
// declares the benchmark's body and a descriptor for it, named
// "<module>::<name>", listed as "<name>: benchmark" and selected by filters,
// --exact and --skip as a check is. With --bench it is measured, alone; in a
// run of checks it runs once as a check, each run() and compare() calling
// its bodies once, so that a failing assertion in it fails it. The body
// reaches its tov::Bench as `bench`. Decorations follow the name as a
// check's do.
#define TOV_BENCH(module, name, ...)                                                        \
  void name(::tov::Bench& bench);                                                           \
  inline constexpr ::tov::CheckDescriptor name##_check =                                    \
      ::tov::detail::as_benchmark(::tov::registered_check(                                  \
          #module "::" #name, __FILE__, __LINE__, sizeof("TOV_BENCH(" #module ", "),        \
          sizeof(#name) - 1, &::tov::detail::bench_entry<name> __VA_OPT__(, ) __VA_ARGS__)); \
  TOV_REGISTER_DESCRIPTOR(name##_check)                                                     \
  void name([[maybe_unused]] ::tov::Bench& bench)

// A benchmark per row of a table, and per type of a list, named and
// decorated as TOV_CHECK_TABLE and TOV_CHECK_TYPES name theirs: the body
// reaches `bench` and its `row`, or `bench` and its type `BenchType`.
#define TOV_BENCH_TABLE(module, name, table, ...)                                           \
  void name(::tov::Bench& bench, const ::tov::detail::table_rows::RowOf<decltype(table)>& row); \
  inline void name##_row(const ::tov::detail::table_rows::RowOf<decltype(table)>& row) {    \
    name(::tov::detail::current_bench(), row);                                              \
  }                                                                                         \
  inline constexpr ::tov::CheckDescriptor name##_family =                                   \
      ::tov::detail::as_benchmark(::tov::registered_check(                                  \
          #module "::" #name, __FILE__, __LINE__, sizeof("TOV_BENCH_TABLE(" #module ", "),  \
          sizeof(#name) - 1, nullptr __VA_OPT__(, ) __VA_ARGS__));                          \
  inline constexpr auto name##_checks =                                                     \
      ::tov::detail::table_rows::row_checks<name##_family, table, &name##_row>();           \
  TOV_REGISTER_DESCRIPTORS(name##_checks)                                                   \
  void name([[maybe_unused]] ::tov::Bench& bench,                                           \
            [[maybe_unused]] const ::tov::detail::table_rows::RowOf<decltype(table)>& row)

#define TOV_BENCH_TYPES(module, name, types, ...)                                             \
  template <typename BenchType>                                                               \
  void name(::tov::Bench& bench);                                                             \
  inline constexpr ::tov::CheckDescriptor name##_family =                                     \
      ::tov::detail::as_benchmark(::tov::registered_check(                                    \
          #module "::" #name, __FILE__, __LINE__, sizeof("TOV_BENCH_TYPES(" #module ", "),    \
          sizeof(#name) - 1, nullptr __VA_OPT__(, ) __VA_ARGS__));                            \
  inline constexpr std::string_view name##_type_names = #types;                               \
  struct name##_typed_body {                                                                  \
    template <typename BenchType>                                                             \
    static void run() {                                                                       \
      name<BenchType>(::tov::detail::current_bench());                                        \
    }                                                                                         \
  };                                                                                          \
  inline constexpr auto name##_checks =                                                       \
      ::tov::detail::typed::type_checks<name##_family, name##_type_names, name##_typed_body,  \
                                        TOV_DETAIL_TYPE_LIST_ITEMS types>();                  \
  TOV_REGISTER_DESCRIPTORS(name##_checks)                                                     \
  template <typename BenchType>                                                               \
  void name([[maybe_unused]] ::tov::Bench& bench)

namespace tov::detail {

// The Bench of the benchmark running on this thread, made by the runner as
// it starts the benchmark: measuring when the run measures it.
Bench& current_bench();

template <void (*Body)(Bench&)>
EntryResult bench_entry() {
  Body(current_bench());
  return EntryResult::success();
}

consteval CheckDescriptor as_benchmark(CheckDescriptor descriptor) {
  descriptor.entry.kind = CheckEntry::Kind::Benchmark;
  return descriptor;
}

}  // namespace tov::detail
