// The deep copy of poly B-rep data onto a chosen pool and its bounding
// sphere; members of RkPolyBrepData.

#include "rkgeom/core/RkgBox.h"
#include "tessellation/containers/RkPolyBrepData.h"

namespace {

// target gets exactly source.size slots, each filled by copy(target, source).
template <class T, class Copy>
void CopyArray(RkgArray<T>& target, const RkgArray<T>& source, Copy copy) {
    // Target and source must be different arrays, as this would empty the source too. The size
    // stays 0 until every slot is filled, so a copy that raises midway leaves the target reading
    // as empty.
    target.size = 0;
    target.SetCapacity(source.size);
    for (std::uint32_t i = 0; i < source.size; ++i) {
        // The slots are written through data while still beyond size, so T must be assignable
        // there.
        copy(target.data[i], source.data[i]);
    }
    target.size = source.size;
}

// The entity copies keep the not-computed sphere of a new entity.
void CopyStrip(RkTriangleStripe& target, const RkTriangleStripe& source) {
    target = RkTriangleStripe();
    target.Indices = source.Indices;
}

void CopyFan(RkTriangleFan& target, const RkTriangleFan& source) {
    target = RkTriangleFan();
    target.Indices = source.Indices;
}

template <class Entity>
void CopyOneNormalEntity(Entity& target, const Entity& source) {
    target = Entity();
    target.PointIndices = source.PointIndices;
    // The normals of a one-normal strip or fan belong to it, also inside a
    // face's triangulation: without them the copy would lose its shading.
    target.Normals = source.Normals;
}

void CopyFace(RkPolyFace& target, const RkPolyFace& source) {
    // Also clears any triangulation held by the slot, so the early return below leaves the copy
    // without one.
    target = RkPolyFace();
    target.Loops = source.Loops;
    for (int i = 0; i < 3; ++i) {
        target.Normal[i] = source.Normal[i];
    }
    if (!source.Triangulation) {
        return;
    }
    const RkTessDataTriangulated& from = *source.Triangulation;
    // A new object rather than a shared counted pointer: source and copy can then change their
    // triangulations independently.
    RkgCountedPtr<RkTessDataTriangulated> to(new RkTessDataTriangulated);
    CopyArray(to->Triangles, from.Triangles, [](TriangleIndices& t, const TriangleIndices& s) { t = s; });
    CopyArray(to->Strips, from.Strips, CopyStrip);
    CopyArray(to->Fans, from.Fans, CopyFan);
    target.Triangulation = to;
}

void CopyFace(RkPolyFaceNoNormal& target, const RkPolyFaceNoNormal& source) {
    target = RkPolyFaceNoNormal();
    target.Loops = source.Loops;
    for (int i = 0; i < 3; ++i) {
        target.Normal[i] = source.Normal[i];
    }
    if (!source.Triangulation) {
        return;
    }
    const RkTessDataTriangulatedNoNormal& from = *source.Triangulation;
    RkgCountedPtr<RkTessDataTriangulatedNoNormal> to(new RkTessDataTriangulatedNoNormal);
    CopyArray(to->Triangles, from.Triangles, [](TriangleOneNormal& t, const TriangleOneNormal& s) { t = s; });
    // The template argument is spelled out because a function template's name alone gives
    // CopyArray nothing to deduce its Copy type from.
    CopyArray(to->Strips, from.Strips, CopyOneNormalEntity<RkTriangleStripeNoNormal>);
    CopyArray(to->Fans, from.Fans, CopyOneNormalEntity<RkTriangleFanNoNormal>);
    target.Triangulation = to;
}

template <class T>
void Assign(T& target, const T& source) {
    target = source;
}

// The box is min x, y, z followed by max x, y, z. A flat box or a single point passes, since
// equality is allowed; a NaN fails its comparison and makes the box invalid.
bool IsValid(const double box[6]) { return box[3] >= box[0] && box[4] >= box[1] && box[5] >= box[2]; }

}  // namespace

// Arrays whose bit is not in the mask are left as they are in the target, not emptied. Indices are
// copied unchanged, so the target's pool must hold the same points and normals at the same
// offsets.
void RkPolyBrepData::CopyEntitiesInto(RkPolyBrepData& target, std::uint8_t mask) const {
    const auto selected = [mask](std::uint8_t bit) { return (mask & bit) != 0; };
    if (selected(kPolyBrepPolyFaces)) {
        // The lambda picks the CopyFace overload; the overloaded name itself could not be passed
        // as a template argument.
        CopyArray(target.PolyFaces, PolyFaces, [](RkPolyFace& t, const RkPolyFace& s) { CopyFace(t, s); });
    }
    if (selected(kPolyBrepPolyFacesOneNormal)) {
        CopyArray(target.PolyFacesOneNormal, PolyFacesOneNormal,
                  [](RkPolyFaceNoNormal& t, const RkPolyFaceNoNormal& s) { CopyFace(t, s); });
    }
    if (selected(kPolyBrepTriangles)) {
        CopyArray(target.Triangles, Triangles, Assign<TriangleIndices>);
    }
    if (selected(kPolyBrepFans)) {
        CopyArray(target.Fans, Fans, CopyFan);
    }
    if (selected(kPolyBrepFansOneNormal)) {
        CopyArray(target.FansOneNormal, FansOneNormal, CopyOneNormalEntity<RkTriangleFanNoNormal>);
    }
    if (selected(kPolyBrepTrianglesOneNormal)) {
        CopyArray(target.TrianglesOneNormal, TrianglesOneNormal, Assign<TriangleOneNormal>);
    }
    if (selected(kPolyBrepStrips)) {
        CopyArray(target.Strips, Strips, CopyStrip);
    }
    if (selected(kPolyBrepStripsOneNormal)) {
        CopyArray(target.StripsOneNormal, StripsOneNormal, CopyOneNormalEntity<RkTriangleStripeNoNormal>);
    }
}

// The caller takes over the reference handed out in result; a pointer it held before is
// overwritten without being released. If copying raises, result is still untouched.
std::uint32_t RkPolyBrepData::CopyWithPool(RkPolyBrepData*& result, const RkgCountedPtr<RkPoolOfPoints>& points) const {
    RkgCountedPtr<RkPolyBrepData> copy(new RkPolyBrepData(points, Tolerance));
    // Carried over, not recomputed from the new pool.
    copy->BoundingSphere = BoundingSphere;
    copy->UsedEntities = UsedEntities;
    CopyArray(copy->StyleRanges, StyleRanges, Assign<PolyBrepStyleRange>);
    // UsedEntities doubles as the mask, so it must be current: entities in an array whose bit is
    // clear would be missing from the copy.
    CopyEntitiesInto(*copy, UsedEntities);
    result = copy.Detach();
    return 0;
}

// The box is input and output. An inverted one, such as min 1 and max -1 on some axis, asks for
// the box to be computed, and the caller gets it back. A valid one is used as given, without
// comparing it with the entities.
std::uint32_t RkPolyBrepData::ComputeBoundingSphere(double box[6]) {
    if (!IsValid(box)) {
        Box3 computed;
        const std::uint32_t status = ComputeBoundingBox(computed, nullptr);
        if (status != 0) {
            // On failure both the caller's box and the stored sphere keep their values.
            return status;
        }
        const double values[6] = {computed.min.x, computed.min.y, computed.min.z,
                                  computed.max.x, computed.max.y, computed.max.z};
        for (int i = 0; i < 6; ++i) {
            box[i] = values[i];
        }
    }
    const Box3 used(Point3(box[0], box[1], box[2]), Point3(box[3], box[4], box[5]));
    return BoundingSphere.SetFromBox(used);
}
