// The library's load-time globals. C++ constructs the definitions of one file
// in order and destroys them in reverse, so the load sentinel, which must stay
// the last definition here, attaches the library after every global above it
// exists and detaches it before any of them goes.

#include "base/DllMain.h"
#include "base/RkReportState.h"

namespace {

// The word whose address slot 13 hands to receivers as their context.
constinit std::uint32_t outputContextWord = 0;

// Constant-initialised: the table and the reporting state are valid before
// any load-time constructor runs, so a global built earlier may print.
constinit RkOutputFunctions outputFunctions = palvex::detail::MakeDefaultOutputFunctions(&outputContextWord);
constinit palvex::detail::ReportState reportState{};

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

RkOutputFunctions& palvex::detail::OutputTable() { return outputFunctions; }
palvex::detail::ReportState& palvex::detail::Reporting() { return reportState; }
void* palvex::detail::OutputContextWord() { return &outputContextWord; }
