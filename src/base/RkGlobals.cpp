// The library's load-time globals. C++ constructs the definitions of one file
// in order and destroys them in reverse, so the load sentinel, which must stay
// the last definition here, attaches the library after every global above it
// exists and detaches it before any of them goes.

#include "base/DllMain.h"

namespace {

// Stands in for the system loader's calls of the entry. No reason uses the
// module handle.
class LibraryLoadSentinel {
public:
    LibraryLoadSentinel() { DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr); }
    ~LibraryLoadSentinel() { DllMain(nullptr, DLL_PROCESS_DETACH, nullptr); }
    LibraryLoadSentinel(const LibraryLoadSentinel&) = delete;
    LibraryLoadSentinel& operator=(const LibraryLoadSentinel&) = delete;
};

const LibraryLoadSentinel loadSentinel;

}  // namespace
