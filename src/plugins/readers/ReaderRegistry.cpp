#include "plugins/readers/ReaderRegistry.h"

RkgArray<void*>& ReaderRegistry() { return palvex::detail::ReaderHandlerList(); }

std::int32_t RegisterReaderHandlers() { return 0; }

std::int32_t ReleaseReaderHandlers() {
    // Nothing can be registered before the handler class exists, so freeing
    // the storage is all there is to release.
    ReaderRegistry().SetCapacity(0);
    return 0;
}
