#pragma once
// The conversion of B-rep data under approximation parameters: every
// surface and 3D curve replaced by its converted form, the topology rebuilt
// item by item around it, each shared source item converted once.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkBrepData.h"

class RkgApproximationParameters;

// What one conversion knows of the items it has made. The maps are keyed by
// source objects; the context holds a reference to every copy and converted
// geometry it records, released when it ends.
class PALVEX_API RkBrepConversionContext {
public:
    // Surface flag bits.
    static constexpr std::uintptr_t kPreserved = 1;
    static constexpr std::uintptr_t kHasUV = 2;
    static constexpr std::uintptr_t kSwapped = 4;

    RkBrepConversionContext(const RkTopoContext* sourceContext, const RkgApproximationParameters& parameters);
    RkBrepConversionContext(const RkBrepConversionContext&) = delete;
    RkBrepConversionContext& operator=(const RkBrepConversionContext&) = delete;
    ~RkBrepConversionContext();

    // Records the copy of a source coedge or vertex (one reference held).
    void SetItemCopy(const void* source, RkTopoItem* copy);
    RkTopoItem* GetItemCopy(const void* source) const;
    // Records a converted surface or curve (one reference held).
    void SetGeometry(const void* source, RkgGeometry* converted);
    RkgGeometry* GetGeometry(const void* source) const;

    RkMapPtrToPtr itemMap{10};
    RkMapPtrToPtr geometryMap{10};
    RkMapPtrToPtr surfaceFlags{10};
    RkMapPtrToPtr firstCoEdges{10};
    // Source curves whose converted form kept no parameters, with the
    // deviation of their conversion.
    RkMapPtrToPtr reparametrized{10};
    RkgArray<double> deviations;
    const RkMapPtrToPtr* edgeIndices = nullptr;
    std::uint8_t referenceFlag = 0;
    const RkTopoContext* sourceContext;
    const RkgApproximationParameters* parameters;

private:
    RkgArray<RkgCountedPtr<RkTopoItem>> heldItems;
    RkgArray<RkgCountedPtr<RkgGeometry>> heldGeometry;
};

// The converted face (out set on success only) and its orientation in the
// new shell. 200 without surface, 10 when the surface cannot be converted,
// else the first failing loop's status.
PALVEX_API std::int32_t ConvertFace(RkBrepConversionContext& context, const RkFace& face, std::uint8_t orientation,
                                    RkgCountedPtr<RkFace>& out, std::uint8_t& newOrientation);
PALVEX_API std::int32_t ConvertLoop(RkBrepConversionContext& context, const RkLoop& loop, const RkgSurface& surface,
                                    RkgCountedPtr<RkLoop>& out);
// 3 without edge, 11 when a UV curve can neither be kept nor rebuilt.
PALVEX_API std::int32_t ConvertCoEdge(RkBrepConversionContext& context, const RkCoEdge& coedge,
                                      const RkgSurface& surface, RkgCountedPtr<RkCoEdge>& out);
// 12 when the 3D curve fails to convert in both attempts.
PALVEX_API std::int32_t ConvertEdge(RkBrepConversionContext& context, const RkEdge& edge, RkgCountedPtr<RkEdge>& out);

// A kind list: (largest id - base) + 1 bytes, 1 at every listed id; empty for
// an empty list. An id below the base raises RkStrongAssertFailed.
PALVEX_API void BuildSurfaceTypeFlags(const RkgArray<std::uint32_t>& ids, RkgArray<std::uint8_t>& out);
// The same for curve kinds; the number of listed ids.
PALVEX_API std::uint32_t BuildCurveTypeFlags(const RkgArray<std::uint32_t>& ids, RkgArray<std::uint8_t>& out);
