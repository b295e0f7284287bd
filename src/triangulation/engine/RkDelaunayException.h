#pragma once
// The one exception of the Delaunay engine: thrown by value, caught by
// reference by the face drivers, which report it once and answer -1.

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkDelaunayException {
public:
    // Copies `text`; null means "Problem in face triangulation\n".
    explicit RkDelaunayException(const RkWChar* text = nullptr);
    RkDelaunayException(const RkDelaunayException& other);
    RkDelaunayException& operator=(const RkDelaunayException&) = delete;
    virtual ~RkDelaunayException();

    // Prints the text through the print callback, as an argument of a fixed
    // format so that a '%' in a catalogue text prints as itself.
    virtual void Report() const;

    const RkWChar* Text() const noexcept { return text; }

private:
    RkWChar* text;
};

// "Memory allocation problem\n", or its catalogue text (key "STEP:100").
PALVEX_API RkDelaunayException MemoryProblemException();

// "Too many points for one triangulation\n": a pool's range is full, so its
// 32-bit slots cannot name another record.
PALVEX_API RkDelaunayException PoolLimitException();
