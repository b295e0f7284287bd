// Items made from one stored face: its copy, or one entity's, wrapped in a
// poly B-rep model, and planar one-triangle B-rep models for its triangles.
// The stored face record is declared below the items; these members need
// the items and the planar face maker, so they are defined up here.

#include <cstdint>
#include <new>

#include "geometry/RkBrepModel.h"
#include "geometry/RkPolyBrepModel.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgPoint.h"
#include "meshgeometry/PlanesFromPoints.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangle.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

// The source type of the models made here: a faceted surface.
constexpr std::uint32_t kFacetedSurfaceType = 1000030;

// The model over the container, which it then holds; null (the container
// released) when it cannot be made.
RkPolyBrepModel* WrapContainer(RkAnyTessData* container) {
    RkgCountedPtr<RkAnyTessData> held(container);
    RkPolyBrepModel* model = nullptr;
    if (RkPolyBrepModel::CreateFromTessData(container, kFacetedSurfaceType, model) != 0 || model == nullptr) {
        return nullptr;
    }
    return model;
}

Point3 Widen(const float* p) { return Point3(p[0], p[1], p[2]); }

// A point address the coordinates hold whole.
bool HoldsPoint(const RkStoredSTessData& source, const float* p) {
    const float* const first = source.coordinates.data;
    return first != nullptr && p >= first && p + 3 <= first + source.coordinates.size;
}

// MakeTriangleFace over three points; the item (count 0) or null.
RkBrepModel* TriangleItem(const Point3& p0, const Point3& p1, const Point3& p2) {
    RkBrepModel* item = nullptr;
    if (MakeTriangleFace(p0, p1, p2, nullptr, item) != 0) {
        return nullptr;
    }
    return item;
}

}  // namespace

// ---------------------------------------------------------------------------
// Poly B-rep models

RkPolyBrepModel* RkAnySolidFaceTessData::MakeFacePolyBrepModel(const RkStoredSTessData& source, bool raw) const {
    RkStoredSTessData* container = nullptr;
    if (raw) {
        RkStoredSRawTessData* made = nullptr;
        if (MakeRawTessData(source, made) != 0) {
            return nullptr;
        }
        container = made;
    } else {
        RkStoredSCalcTessData* made = nullptr;
        if (MakeCalcTessData(source, made) != 0) {
            return nullptr;
        }
        container = made;
    }
    return WrapContainer(container);
}

RkPolyBrepModel* RkAnySolidFaceTessData::MakeEntityPolyBrepModel(const RkStoredSTessData& source,
                                                                 std::int32_t entity) const {
    RkStoredSRawTessData* made = nullptr;
    if (MakeEntityTessData(source, entity, made) != 0) {
        return nullptr;
    }
    return WrapContainer(made);
}

// ---------------------------------------------------------------------------
// Triangle items

std::int32_t RkAnySolidFaceTessData::MakeTriangleFaces(const RkStoredSTessData& source,
                                                       RkgArray<RkgCountedPtr<RkRepresentationItem>>& out) const {
    // Only a run the indices hold is walked, so only its triangles are
    // reserved for.
    const palvex::detail::FaceTessTotals totals = palvex::detail::CountFaceTessLayout(*this);
    if (std::uint64_t{startTriangulated} + totals.entries <= source.triangulatedIndices.size &&
        std::uint64_t{out.size} + totals.triangles <= 0xFFFFFFFFu) {
        out.Reserve(static_cast<std::uint32_t>(out.size + totals.triangles));
    }
    // Bound to the tessellation, the iterator walks a face whose entries pass
    // the end of the indices as empty.
    RkAnyIteratorTriangle triangles(this, &source);
    const float* corners[3] = {nullptr, nullptr, nullptr};
    while (triangles.GetNext(corners) != RkAnySolidFaceTessDataIterator::kEnd) {
        if (!HoldsPoint(source, corners[0]) || !HoldsPoint(source, corners[1]) || !HoldsPoint(source, corners[2])) {
            continue;
        }
        RkBrepModel* const item = TriangleItem(Widen(corners[0]), Widen(corners[1]), Widen(corners[2]));
        if (item == nullptr) {
            continue;
        }
        RkgCountedPtr<RkBrepModel> held(item);
        RkBrepData* const data = item->GetBrepData();
        RkFace* const face = data != nullptr ? data->GetFace(0) : nullptr;
        if (face == nullptr || face->Loops().size == 0 || face->Loops().data[0].IsNull()) {
            RaiseStrongAssert();
        }
        face->Loops().data[0]->SetOrientationWithSurface(1);
        out.Append(RkgCountedPtr<RkRepresentationItem>(item));
    }
    return out.size == 0 ? -1 : 0;
}

std::int32_t RkAnySolidFaceTessData::MakeTriangleFaceAt(const RkStoredSTessData& source, std::int32_t triangle,
                                                        RkBrepModel*& out) const {
    out = nullptr;
    if (triangle < 0) {
        return -1;
    }
    // The locator trusts the run: it must lie inside the indices.
    const palvex::detail::FaceTessTotals totals = palvex::detail::CountFaceTessLayout(*this);
    if (std::uint64_t{startTriangulated} + totals.entries > source.triangulatedIndices.size ||
        source.coordinates.data == nullptr) {
        return -1;
    }
    const float* points[3] = {nullptr, nullptr, nullptr};
    if (GetFaceTessTriangleCoordinates(*this, source.coordinates.data,
                                       const_cast<std::uint32_t*>(source.triangulatedIndices.data),
                                       static_cast<std::uint32_t>(triangle), points) != 0) {
        return -1;
    }
    if (!HoldsPoint(source, points[0]) || !HoldsPoint(source, points[1]) || !HoldsPoint(source, points[2])) {
        return -1;
    }
    out = TriangleItem(Widen(points[0]), Widen(points[1]), Widen(points[2]));
    return out != nullptr ? 0 : -1;
}

std::int32_t RkAnySolidFaceTessData::MakeEntityTriangleFaces(
    const RkStoredSTessData& source, std::int32_t entity, RkgArray<RkgCountedPtr<RkRepresentationItem>>& out) const {
    std::uint32_t* start = nullptr;
    std::uint32_t n = 0;
    std::uint8_t single = 0;
    std::uint16_t kind = 0;
    // The locator only reads through the base it is given.
    (void)LocateFaceTessEntity(*this, const_cast<std::uint32_t*>(source.triangulatedIndices.data), entity, start, n,
                               single, kind);
    // Textured entities, and entities the face lacks, make nothing.
    if (kind == 0 || palvex::detail::IsFaceTessTexturedKind(kind)) {
        return 0;
    }
    const bool strip = palvex::detail::IsFaceTessStripKind(kind);
    const bool triangleKind = palvex::detail::IsFaceTessTriangleKind(kind);
    if (triangleKind) {
        n = 3;
    }
    if (n < 3) {
        return strip ? -1 : 0;
    }
    if (start == nullptr) {
        return -1;
    }
    const std::uint64_t first = static_cast<std::uint64_t>(start - source.triangulatedIndices.data);
    if (first + palvex::detail::FaceTessEntityEntries(kind, single != 0, 0, n) > source.triangulatedIndices.size) {
        return -1;
    }
    const bool one = single != 0;
    auto point = [&](std::uint32_t k, Point3& p) {
        const std::uint32_t index = start[one ? k + 1 : 2 * k + 1];
        const float* const at = source.coordinates.data + index;
        if (source.coordinates.data == nullptr || std::uint64_t{index} + 3 > source.coordinates.size) {
            return false;
        }
        p = Widen(at);
        return true;
    };
    for (std::uint32_t i = 0; i + 2 < n; ++i) {
        std::uint32_t a = i;
        std::uint32_t b = i + 1;
        std::uint32_t c = i + 2;
        if (palvex::detail::IsFaceTessFanKind(kind)) {
            a = 0;
        } else if (strip && i % 2 == 1) {
            a = i + 2;
            c = i;
        }
        Point3 p0;
        Point3 p1;
        Point3 p2;
        if (!point(a, p0) || !point(b, p1) || !point(c, p2)) {
            continue;
        }
        RkBrepModel* const item = TriangleItem(p0, p1, p2);
        if (item != nullptr) {
            out.Append(RkgCountedPtr<RkRepresentationItem>(item));
        }
    }
    return 0;
}
