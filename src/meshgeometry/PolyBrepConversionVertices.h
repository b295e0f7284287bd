#pragma once
// The vertex map of a conversion of poly B-rep data to topology: one vertex
// per pool point offset, so that faces meeting at a point share its vertex.
// The map in use is process-wide (one conversion at a time) and is set only
// for the life of a ConversionVertexScope.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkUniqueVertex;

// The vertex the map in use holds for the offset when it passes the kind
// test of topology items, else null (also outside a conversion).
PALVEX_API RkUniqueVertex* FindConversionVertex(std::uint32_t offset);

namespace palvex::detail {

// Installs its map as the one in use and restores the previous one on every
// exit, exceptions included. The map holds a reference on each vertex it
// hands out, released when the scope ends: a vertex of a face that was
// discarded is never handed out dangling.
class PALVEX_API ConversionVertexScope {
public:
    ConversionVertexScope();
    ConversionVertexScope(const ConversionVertexScope&) = delete;
    ConversionVertexScope& operator=(const ConversionVertexScope&) = delete;
    ~ConversionVertexScope();

    // The map in use, or null outside every scope.
    static ConversionVertexScope* Current() noexcept;

    RkUniqueVertex* Find(std::uint32_t offset) const;
    // Stored under the offset with a reference held; replaces nothing.
    void Add(std::uint32_t offset, RkUniqueVertex* vertex);
    std::uintptr_t GetCount() const noexcept { return map.GetCount(); }

private:
    RkMapPtrToPtr map{10};
    RkgArray<RkgCountedPtr<RkUniqueVertex>> held;
    ConversionVertexScope* previous;
};

}  // namespace palvex::detail
