#pragma once
// Definitions shared by the three libraries (rkgeom, rkfontmgr, palvex).

#include <cstdint>

// Every installed header is C++20; an older mode would fail deep inside them.
#if __cplusplus < 202002L
#error "Palvex's headers need C++20 or newer (-std=c++20)"
#endif

// Every class and free function that plug-ins, hosts and tests call is exported
// by name; everything else stays hidden (the libraries build with hidden visibility).
#define PALVEX_API __attribute__((visibility("default")))

// Wide text is UTF-16 code units on every platform (wchar_t is 32-bit on Linux).
typedef char16_t RkWChar;
