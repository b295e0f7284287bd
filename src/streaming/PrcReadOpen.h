#pragma once
// Every file the PRC read opens (the fast check, the load, each referenced
// file) is opened here, so that which paths a file can make the read open
// is seen in one place and can be watched.

#include <cstdio>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// Told each path before it is opened; null: nobody watches.
using PrcOpenObserver = void (*)(const char* path);
// Answers the observer it replaces. Not thread-safe: set it around a read.
PALVEX_API PrcOpenObserver SetPrcOpenObserver(PrcOpenObserver observer);

// fopen(path, "rb") after telling the observer.
std::FILE* OpenPrcFileForRead(const char* path);
// open(path, flags) after telling the observer.
int OpenPrcFileDescriptor(const char* path, int flags);
// The file `relative` below `folder`, read-only, after telling the observer
// the joined path: the folder is opened as named, each component of
// `relative` from its parent's descriptor, none through a link, so no link
// put in place after a check leads the open elsewhere. -1 when any
// component is a link, no folder, or missing, or the last is a link.
int OpenPrcFileBelow(const char* folder, const char* relative);

}  // namespace palvex::detail
