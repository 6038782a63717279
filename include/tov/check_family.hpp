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
