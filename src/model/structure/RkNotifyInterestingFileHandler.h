#pragma once
// A hook reader modules may derive from to hear about files worth noting;
// the library holds none and calls none.

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkNotifyInterestingFileHandler {
public:
    RkNotifyInterestingFileHandler() noexcept = default;
    RkNotifyInterestingFileHandler(const RkNotifyInterestingFileHandler&) noexcept = default;
    RkNotifyInterestingFileHandler& operator=(const RkNotifyInterestingFileHandler&) noexcept = default;
    virtual ~RkNotifyInterestingFileHandler();

    // Nothing at this level.
    void Notify() const noexcept {}
};
