#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "blocked_data/block_layout.hpp"
#include "blocked_data/layout_facts.hpp"
#include "tov/guarded_arithmetic.hpp"

namespace blocked_data {

// A guard of the mapping that failed: which, and where its guarded
// expression stands (file, line and column, as a CallSite holds them).
struct GuardBreach {
  tov::GuardFailure guard = tov::GuardFailure::Multiply;
  const char* file = "";
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

// The matrix element an index holds, or the first guard that failed on the
// way to it (the pair is then meaningless). Plain members rather than an
// optional, which would keep the loops that map whole buffers from being
// vectorised.
struct Mapped {
  Coordinates pair;
  bool breached = false;
  GuardBreach breach{};
};

namespace detail {

using u16 = std::uint16_t;

// The walks of the three operands in 16-bit arithmetic, written once for
// both ways a failing guard can end. Recording, it keeps the first failing
// guard and the walk goes on with a harmless value; the caller reads the
// record once, at the end. Raising, it raises the check failure at the
// guard, so that the code after it knows the guard held: a record read after
// the walk would cost a check a third more on a run-time layout. The micro
// dimension and the group width are template arguments so that dividing by
// them costs a shift; their guards stay, and the compiler sees that they
// cannot fire.
template <bool raising>
class Walk {
 public:
  bool breached = false;
  GuardBreach breach{};

  template <u16 inner_micro_dimension>
  Coordinates a_coordinates(u16 rows, u16 linear) {
    const u16 panel_elements = checked_mul(rows, inner_micro_dimension);
    const auto [panel, panel_offset] = split(linear, panel_elements);
    const u16 row = checked_div(panel_offset, inner_micro_dimension);
    const u16 column_in_panel = checked_rem(panel_offset, inner_micro_dimension);
    return {row, checked_add(checked_mul(panel, inner_micro_dimension), column_in_panel)};
  }

  template <u16 inner_micro_dimension, u16 group_columns>
  Coordinates b_coordinates(u16 rows, u16 linear) {
    const u16 panel_elements = checked_mul(inner_micro_dimension, group_columns);
    const auto [panel, panel_offset] = split(linear, panel_elements);
    const u16 inner_groups = checked_div(rows, inner_micro_dimension);
    const u16 column_group = checked_div(panel, inner_groups);
    const u16 inner_group = checked_rem(panel, inner_groups);
    // One load channel per column: the channel's place in the permuted group.
    const u16 load_channel = checked_div(panel_offset, inner_micro_dimension);
    const u16 inner_in_group = checked_rem(panel_offset, inner_micro_dimension);
    const u16 row = checked_add(checked_mul(inner_group, inner_micro_dimension), inner_in_group);
    const u16 column = checked_add(checked_mul(column_group, group_columns),
                                   permuted_column(load_channel));
    return {row, column};
  }

  template <u16 group_columns>
  Coordinates c_coordinates(u16 rows, u16 linear) {
    const u16 panel_elements = checked_mul(rows, group_columns);
    const auto [panel, panel_offset] = split(linear, panel_elements);
    const auto row = static_cast<u16>(panel_offset / group_columns);
    const auto position = static_cast<u16>(panel_offset % group_columns);
    return {row, checked_add(checked_mul(panel, group_columns), permuted_column(position))};
  }

 private:
  // Which `parts`-element part `linear` falls in, and where in it.
  std::pair<u16, u16> split(u16 linear, u16 parts) {
    return {checked_div(linear, parts), checked_rem(linear, parts)};
  }

  // The call site as three values, as tov::detail::raise_guard_failure takes it: passed
  // whole, GCC would load it into registers before a loop of mappings.
  void note(tov::GuardFailure guard, const char* file, std::uint32_t line, std::uint32_t column) {
    if constexpr (raising) {
      tov::detail::raise_guard_failure(guard, file, line, column);
    } else {
      if (!breached) breach = GuardBreach{guard, file, line, column};
      breached = true;
    }
  }

  u16 checked_mul(u16 left, u16 right, tov::CallSite location = TOV_CALL_SITE) {
    u16 product = 0;
    if (__builtin_mul_overflow(left, right, &product)) [[unlikely]] {
      note(tov::GuardFailure::Multiply, location.file(), location.line(), location.column());
    }
    return product;
  }

  u16 checked_add(u16 left, u16 right, tov::CallSite location = TOV_CALL_SITE) {
    u16 sum = 0;
    if (__builtin_add_overflow(left, right, &sum)) [[unlikely]] {
      note(tov::GuardFailure::Add, location.file(), location.line(), location.column());
    }
    return sum;
  }

  u16 checked_div(u16 dividend, u16 divisor, tov::CallSite location = TOV_CALL_SITE) {
    if (divisor == 0) [[unlikely]] {
      note(tov::GuardFailure::Divide, location.file(), location.line(), location.column());
      return 0;
    }
    return static_cast<u16>(dividend / divisor);
  }

  u16 checked_rem(u16 dividend, u16 divisor, tov::CallSite location = TOV_CALL_SITE) {
    if (divisor == 0) [[unlikely]] {
      note(tov::GuardFailure::Remainder, location.file(), location.line(), location.column());
      return 0;
    }
    return static_cast<u16>(dividend % divisor);
  }
};

}  // namespace detail

// The mapping of the layout at `layout_facts[index]`, read from its facts.
// Raising: a failing guard raises its check failure instead.
template <std::size_t index, bool raising = false>
[[gnu::always_inline]] inline Mapped map_layout(std::uint16_t rows, std::uint16_t linear) {
  constexpr LayoutFacts facts = layout_facts[index];
  static_assert(!facts.permuted_columns || facts.block_columns == permuted_group_columns);
  detail::Walk<raising> walk;
  Coordinates pair;
  if constexpr (facts.matrix == Operand::A) {
    static_assert(facts.panels() && facts.block_columns == facts.micro);
    pair = walk.template a_coordinates<facts.micro>(rows, linear);
  } else if constexpr (facts.matrix == Operand::B) {
    static_assert(!facts.panels() && facts.block_rows == facts.micro);
    pair = walk.template b_coordinates<facts.micro, facts.block_columns>(rows, linear);
  } else {
    static_assert(facts.panels() && facts.block_columns == facts.micro);
    pair = walk.template c_coordinates<facts.block_columns>(rows, linear);
  }
  return {pair, walk.breached, walk.breach};
}

namespace detail {

// A switch, which the compiler makes a jump table, where a chain of tests
// would cost a compare per layout passed.
template <bool raising>
[[gnu::always_inline]] inline std::optional<Mapped> map_any(BlockLayout layout, std::uint16_t rows,
                                                           std::uint16_t linear) {
  static_assert(layout_facts.size() == 6, "a case for each layout");
  switch (static_cast<std::size_t>(layout)) {
    case 0: return map_layout<0, raising>(rows, linear);
    case 1: return map_layout<1, raising>(rows, linear);
    case 2: return map_layout<2, raising>(rows, linear);
    case 3: return map_layout<3, raising>(rows, linear);
    case 4: return map_layout<4, raising>(rows, linear);
    case 5: return map_layout<5, raising>(rows, linear);
    default: return std::nullopt;
  }
}

}  // namespace detail

// The matrix element held at index `linear` of a blocked buffer of a
// `rows`-row matrix in `layout`, or the guard that failed when an
// intermediate value overflows 16 bits or a divisor is zero; nullopt for a
// value outside the enumeration. Indices past the matrix are mapped, not
// refused. Defined here so that callers mapping whole buffers can inline it.
[[nodiscard, gnu::always_inline]] inline std::optional<Mapped> map_index(BlockLayout layout,
                                                                        std::uint16_t rows,
                                                                        std::uint16_t linear) {
  return detail::map_any<false>(layout, rows, linear);
}

namespace detail {

// Out of line and cold, so that building the message leaves the mapping
// small enough to inline.
[[noreturn, gnu::cold, gnu::noinline]] inline void raise_invalid_layout(BlockLayout layout) {
  tov::raise_failure("invalid block layout " + std::to_string(static_cast<int>(layout)));
}

}  // namespace detail

// The mapping as a check calls it: a failing guard raises a check failure
// that names the guarded expression. The column count is part of the
// signature only.
inline Coordinates block_coordinates(BlockLayout layout, std::uint16_t rows,
                                     std::uint16_t /*columns*/, std::uint16_t linear) {
  const std::optional<Mapped> mapped = detail::map_any<true>(layout, rows, linear);
  // A value outside the enumeration can only come from a cast gone wrong.
  if (!mapped) detail::raise_invalid_layout(layout);
  return mapped->pair;
}

}  // namespace blocked_data
