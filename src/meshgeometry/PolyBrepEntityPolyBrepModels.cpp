/*
 * Turns one entity of a poly B-rep into a model that holds nothing else. Each public overload
 * forwards to ModelOf, which clones the point pool, puts new data on the clone, appends a stripped
 * copy of the entity and hands the data to the model factory. Two overload sets, Copied and
 * ArrayOf, carry the differences between entity kinds, so ModelOf itself is written once. The
 * source entity and the source pool are read but not changed.
 */
#include "meshgeometry/PolyBrepEntityPolyBrepModels.h"

#include "base/RkTypeIds.h"
#include "geometry/RkPolyBrepModel.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"

namespace {

// The model reports a faceted surface's source type as a shell.
constexpr std::uint32_t kFacetedSurface = kRkOldFacetedSurfaceType;

// What travels of each kind: the vertices (and one-normal normals) only,
// never the entity's sphere, and for a poly face with normals neither its
// normal nor its triangulation.
RkPolyFace Copied(const RkPolyFace& e) {
    // Starts from a default-constructed face and assigns the loops alone, so a member added to the
    // type later is left out here until it is assigned too.
    RkPolyFace copy;
    copy.Loops = e.Loops;
    return copy;
}
RkPolyFaceNoNormal Copied(const RkPolyFaceNoNormal& e) {
    RkPolyFaceNoNormal copy;
    copy.Loops = e.Loops;
    for (int k = 0; k < 3; ++k) {
        // The loops of this kind hold bare point offsets without normals, so the face normal has
        // to be carried over here or it would be lost.
        copy.Normal[k] = e.Normal[k];
    }
    return copy;
}
// Both triangle kinds are copied whole, since they have nothing that must stay behind.
TriangleIndices Copied(const TriangleIndices& e) { return e; }
TriangleOneNormal Copied(const TriangleOneNormal& e) { return e; }
RkTriangleFan Copied(const RkTriangleFan& e) {
    RkTriangleFan copy;
    copy.Indices = e.Indices;
    return copy;
}
RkTriangleStripe Copied(const RkTriangleStripe& e) {
    RkTriangleStripe copy;
    copy.Indices = e.Indices;
    return copy;
}
RkTriangleFanNoNormal Copied(const RkTriangleFanNoNormal& e) {
    RkTriangleFanNoNormal copy;
    // Points and normals sit in separate arrays in the one-normal fans and strips, so both must be
    // copied for the entity to stay complete.
    copy.PointIndices = e.PointIndices;
    copy.Normals = e.Normals;
    return copy;
}
RkTriangleStripeNoNormal Copied(const RkTriangleStripeNoNormal& e) {
    RkTriangleStripeNoNormal copy;
    copy.PointIndices = e.PointIndices;
    copy.Normals = e.Normals;
    return copy;
}

// The unnamed second parameter serves overload choice alone and its value is not read. The result
// refers into d, so appending to it changes the data itself.
RkgArray<RkPolyFace>& ArrayOf(RkPolyBrepData& d, const RkPolyFace&) { return d.PolyFaces; }
RkgArray<TriangleIndices>& ArrayOf(RkPolyBrepData& d, const TriangleIndices&) { return d.Triangles; }
RkgArray<RkTriangleFan>& ArrayOf(RkPolyBrepData& d, const RkTriangleFan&) { return d.Fans; }
RkgArray<RkTriangleStripe>& ArrayOf(RkPolyBrepData& d, const RkTriangleStripe&) { return d.Strips; }
RkgArray<RkPolyFaceNoNormal>& ArrayOf(RkPolyBrepData& d, const RkPolyFaceNoNormal&) { return d.PolyFacesOneNormal; }
RkgArray<TriangleOneNormal>& ArrayOf(RkPolyBrepData& d, const TriangleOneNormal&) { return d.TrianglesOneNormal; }
RkgArray<RkTriangleFanNoNormal>& ArrayOf(RkPolyBrepData& d, const RkTriangleFanNoNormal&) { return d.FansOneNormal; }
RkgArray<RkTriangleStripeNoNormal>& ArrayOf(RkPolyBrepData& d, const RkTriangleStripeNoNormal&) {
    return d.StripsOneNormal;
}

// Works for a type that has both a Copied and an ArrayOf overload; a new entity kind needs the two
// before it can be used here.
template <class Entity>
std::int32_t ModelOf(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                     RkPolyBrepModel*& out) {
    // Cleared before the pool check, so the caller sees null even when the check below raises.
    out = nullptr;
    if (!points) {
        RaiseStrongAssert();
    }
    // The model's raw tessellation moves its pool's storage into itself;
    // on the shared pool that would leave the source data without points.
    const RkgCountedPtr<RkPoolOfPoints> copy(points->Clone());
    const RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(copy, tolerance));
    // The entity's offsets need no translation, because the clone keeps the pool's order: a corner
    // with offset 7 finds the same point in the copy.
    ArrayOf(*data, entity).Append(Copied(entity));
    // Must follow the append, since before it the data has no entity to take into account.
    data->ComputeUsedEntitiesFlag();
    RkPolyBrepModel* made = nullptr;
    const std::uint32_t status = RkPolyBrepModel::CreateFromPolyBrepData(data.GetPointer(), kFacetedSurface, made);
    if (status != 0) {
        // A failed creation may still have set made. The counted pointer takes it over and frees
        // it on return, while out stays null.
        const RkgCountedPtr<RkPolyBrepModel> discard(made);
        return static_cast<std::int32_t>(status);
    }
    // Handed out as a raw pointer with no reference held, so the caller has to put it in a counted
    // pointer to own it.
    out = made;
    return 0;
}

}  // namespace

// These overloads give callers plain functions to link against, while the template stays private
// to this source file.
std::int32_t CreatePolyBrepModelFromEntity(const RkPolyFace& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           double tolerance, RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
std::int32_t CreatePolyBrepModelFromEntity(const TriangleIndices& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           double tolerance, RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleFan& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           double tolerance, RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleStripe& entity,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                           RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
std::int32_t CreatePolyBrepModelFromEntity(const RkPolyFaceNoNormal& entity,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                           RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
std::int32_t CreatePolyBrepModelFromEntity(const TriangleOneNormal& entity,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                           RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleFanNoNormal& entity,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                           RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleStripeNoNormal& entity,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                           RkPolyBrepModel*& out) {
    return ModelOf(entity, points, tolerance, out);
}
