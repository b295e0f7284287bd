#pragma once
// The process globals a session sets: its own pointer and the services it
// starts. All null outside a session; the session constructor sets them and
// its destructor clears them.

#include "rkgeom/core/RkgDefs.h"

class RkReadParameters;
class RkStepSession;
class RkTessAlloc;

namespace palvex::detail {

// Placeholders whose construction starts a service of another subsystem and
// whose destruction stops it (defined with the session).
class ReaderRegistryService;
class FeatureHandlerService;
class StandardDashPatternService;
class DelaunaySessionService;

struct SessionGlobals {
    RkStepSession* session = nullptr;
    ReaderRegistryService* readerRegistry = nullptr;
    FeatureHandlerService* featureHandlers = nullptr;
    StandardDashPatternService* dashPatterns = nullptr;
    RkTessAlloc* scratchPool = nullptr;
    DelaunaySessionService* delaunay = nullptr;
    RkReadParameters* readParameters = nullptr;
};

// Defined among the load-time globals.
PALVEX_API SessionGlobals& SessionState() noexcept;

// The session's default read parameters; null outside a session.
PALVEX_API RkReadParameters* DefaultReadParameters() noexcept;

}  // namespace palvex::detail
