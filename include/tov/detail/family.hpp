#pragma once

#include "tov/language_version.hpp"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "tov/check_descriptor.hpp"

// What a table's and a type list's checks share: one declaration written
// once (the family's base descriptor, with the file, span and decorations)
// and a member check per row or type, named "BASE::SUFFIX", each with its own
// descriptor and entry, all made by the compiler, so that nothing runs
// before main. A member is a type with
//
//   static constexpr std::string_view suffix;   // in static storage
//   static EntryResult entry();
//
// TOV_CHECK_TABLE and TOV_CHECK_TYPES are its two users.
namespace tov::detail::family {

// Whether `suffix` can end a check's name: not empty, no blank at either
// end, and no control character, which would split the name in a listing
// ("unsigned int" is a name). The compiler refuses a member whose suffix is
// not.
consteval bool valid_suffix(std::string_view suffix) {
  const char* const text = suffix.data();
  const std::size_t length = suffix.size();
  if (length == 0 || text[0] == ' ' || text[length - 1] == ' ') return false;
  for (std::size_t at = 0; at < length; ++at) {
    if (static_cast<unsigned char>(text[at]) < ' ' || text[at] == '\x7f') return false;
  }
  return true;
}

// "BASE::SUFFIX". Written through plain pointers: both compilers take far
// longer over std::array's and std::string_view's operators, and a table of
// thousands of rows pays that for every character.
template <std::size_t Length>
consteval std::array<char, Length> joined_name(std::string_view base, std::string_view suffix) {
  if (!valid_suffix(suffix)) {
    throw "a row label or type name is empty, starts or ends with a blank or holds a control "
          "character";
  }
  std::array<char, Length> name{};
  char* const out = name.data();
  const char* const base_text = base.data();
  const char* const suffix_text = suffix.data();
  const std::size_t base_length = base.size();
  const std::size_t suffix_length = suffix.size();
  for (std::size_t at = 0; at < base_length; ++at) out[at] = base_text[at];
  out[base_length] = ':';
  out[base_length + 1] = ':';
  for (std::size_t at = 0; at < suffix_length; ++at) out[base_length + 2 + at] = suffix_text[at];
  return name;
}

template <const CheckDescriptor& Base, typename Member>
inline constexpr auto member_name =
    joined_name<Base.name.size() + 2 + Member::suffix.size()>(Base.name, Member::suffix);

// One function for every member, not one instantiated per member.
consteval CheckDescriptor member_descriptor(const CheckDescriptor& base, std::string_view name,
                                            EntryResult (*entry)()) {
  CheckDescriptor member = base;
  member.name = name;
  member.family_name_length = base.name.size();
  member.entry = {base.entry.kind, entry};
  return member;
}

template <const CheckDescriptor& Base, typename Member>
inline constexpr CheckDescriptor member = member_descriptor(
    Base, std::string_view(member_name<Base, Member>.data(), member_name<Base, Member>.size()),
    &Member::entry);

template <std::size_t Count>
consteval bool distinct(const std::array<std::string_view, Count>& suffixes) {
  for (std::size_t one = 0; one < Count; ++one) {
    for (std::size_t other = one + 1; other < Count; ++other) {
      if (suffixes[one] == suffixes[other]) return false;
    }
  }
  return true;
}

// The largest family whose names the compiler compares pair by pair: past
// it the comparisons would outrun the compilers' limits on constant
// evaluation (and their time), and the runner refuses a name two members
// share before anything runs, as it refuses two checks of one name.
inline constexpr std::size_t compared_at_build_time = 64;

// The members' descriptors, in the family's order: what the program's
// section registers and what tov::check_list takes.
template <const CheckDescriptor& Base, typename... Members>
consteval std::array<const CheckDescriptor*, sizeof...(Members)> members() {
  // An empty array would put a byte, not a pointer, into the section.
  static_assert(sizeof...(Members) > 0, "a table or type list of checks needs an entry");
  if constexpr (sizeof...(Members) <= compared_at_build_time) {
    static_assert(distinct(std::array<std::string_view, sizeof...(Members)>{Members::suffix...}),
                  "two rows or types of one check give one name");
  }
  return {&member<Base, Members>...};
}

}  // namespace tov::detail::family
