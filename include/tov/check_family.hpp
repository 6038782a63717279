#pragma once

#include "tov/language_version.hpp"

#include "tov/check_descriptor.hpp"
#include "tov/detail/family.hpp"

// One pointer per member in the section TOV_CHECK's pointers go to; an array
// of pointers there reads as that many pointers. Aligned as one pointer:
// left to itself, GCC aligns an array to 32 bytes and the gap before it
// would read as null entries.
#define TOV_REGISTER_DESCRIPTORS(descriptors)                                           \
  [[gnu::used, gnu::retain, gnu::section("tov_checks")]] alignas(                         \
      const ::tov::CheckDescriptor*) static constexpr const auto descriptors##_registration = \
      descriptors;

// A family's base descriptor, `name_family`: its name, its place (the name's
// column counted from `opening`, the macro's own "TOV_CHECK_TABLE(" and
// kin) and its decorations.
#define TOV_DETAIL_FAMILY_BASE(module, name, opening, ...)                                     \
  inline constexpr ::tov::CheckDescriptor name##_family = ::tov::registered_check(             \
      #module "::" #name, __FILE__, __LINE__, sizeof(opening #module ", "), sizeof(#name) - 1, \
      nullptr __VA_OPT__(, ) __VA_ARGS__);
