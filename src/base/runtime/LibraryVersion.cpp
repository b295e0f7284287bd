/*
 * Answers the version text that the build defines as PALVEX_VERSION_STRING.
 */
#include "base/runtime/LibraryVersion.h"

namespace palvex {
const char* LibraryVersion() { return PALVEX_VERSION_STRING; }
}  // namespace palvex
