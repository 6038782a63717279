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
namespace tov::family {

// Whether `suffix` can end a check's name: not empty, no blank at either
// end, and no control character, which would split the name in a listing
// ("unsigned int" is a name).
consteval bool valid_suffix(std::string_view suffix) {
  if (suffix.empty() || suffix.front() == ' ' || suffix.back() == ' ') return false;
  for (const char each : suffix) {
    if (static_cast<unsigned char>(each) < ' ' || each == '\x7f') return false;
  }
  return true;
}

template <std::size_t Length>
consteval std::array<char, Length> joined_name(std::string_view base, std::string_view suffix) {
  std::array<char, Length> name{};
  std::size_t at = 0;
  for (const char each : base) name[at++] = each;
  name[at++] = ':';
  name[at++] = ':';
  for (const char each : suffix) name[at++] = each;
  return name;
}

template <const CheckDescriptor& Base, typename Member>
inline constexpr auto member_name =
    joined_name<Base.name.size() + 2 + Member::suffix.size()>(Base.name, Member::suffix);

template <const CheckDescriptor& Base, typename Member>
consteval CheckDescriptor member_descriptor() {
  static_assert(valid_suffix(Member::suffix),
                "a row label or type name is empty, starts or ends with a blank or holds a control character");
  CheckDescriptor member = Base;
  member.name = std::string_view(member_name<Base, Member>.data(),
                                 member_name<Base, Member>.size());
  member.entry = {CheckEntry::Kind::Check, &Member::entry};
  return member;
}

template <const CheckDescriptor& Base, typename Member>
inline constexpr CheckDescriptor member = member_descriptor<Base, Member>();

// The members' descriptors, in the family's order: what the program's
// section registers and what tov::check_list takes.
template <std::size_t Count>
consteval bool distinct(const std::array<std::string_view, Count>& suffixes) {
  for (std::size_t one = 0; one < Count; ++one) {
    for (std::size_t other = one + 1; other < Count; ++other) {
      if (suffixes[one] == suffixes[other]) return false;
    }
  }
  return true;
}

template <const CheckDescriptor& Base, typename... Members>
consteval std::array<const CheckDescriptor*, sizeof...(Members)> members() {
  // An empty array would put a byte, not a pointer, into the section.
  static_assert(sizeof...(Members) > 0, "a table or type list of checks needs an entry");
  static_assert(distinct(std::array<std::string_view, sizeof...(Members)>{Members::suffix...}),
                "two rows or types of one check give one name");
  return {&member<Base, Members>...};
}

}  // namespace tov::family

// One pointer per member in the section TOV_CHECK's pointers go to; an array
// of pointers there reads as that many pointers. Aligned as one pointer:
// left to itself, GCC aligns an array to 32 bytes and the gap before it
// would read as null entries.
#define TOV_REGISTER_DESCRIPTORS(descriptors)                                           \
  [[gnu::used, gnu::retain, gnu::section("tov_checks")]] alignas(                         \
      const ::tov::CheckDescriptor*) static constexpr const auto descriptors##_registration = \
      descriptors;
