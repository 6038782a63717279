#pragma once

// Every public header includes this one first, so that a program built below
// C++20 is told so before anything else fails to compile.
#if !defined(__cplusplus) || __cplusplus < 202002L
#error "the tov runner's headers need C++20 (-std=c++20 or later)"
#endif
