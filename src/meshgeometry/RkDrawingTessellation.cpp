// Drawing blocks and clip frames into stored 2D tessellations. Defined here,
// above the drawings' own floor, because every curve but a polyline goes
// through the stripe tessellator's sampler.

#include <cmath>
#include <cstdint>

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "meshgeometry/RkDrawingTessContext.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "topology/RkTopoContext.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "base/util/RkWalkDepth.h"
#include "visual/drawing/DrawingTessellation.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwClipFrame.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/drawing/RkDrwPicture.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

// This is also what a status of -1 becomes when it is cast to unsigned, so an empty sample list
// reported by CurvePoints reaches the callers as this same failure.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
// Reported for a null block, curve or surface. It is nonzero, so it stops the walk just as any
// other failure does.
constexpr std::uint32_t kMissing = 200;
// Shares its bits with kFailed but is used only as a parent record number, never as a status: it
// names the top-level record, where the requested block's or clip frame's own entries go.
constexpr std::uint32_t kMainRecord = 0xFFFFFFFFu;
constexpr std::intptr_t kBlockMapAllocation = 10;
constexpr double kRatioFactor = 10.0;
constexpr double kLargestRatio = 10000.0;
constexpr double kAngleDivisor = 2.0;
constexpr double kSmallestAngle = 10.0;
// The first filled-area entry a record holds for the point total.
constexpr std::uint32_t kFilledAreaKind = 2;
// The triangulation mode the poly-face conversions use.
constexpr std::uint8_t kTriangulationMode = 2;
// The estimate only sizes the first block of coordinates: a larger one
// grows as points actually come.
constexpr std::uint32_t kLargestReservedFloats = 1u << 24;

// An entry's value has 20 bits: a count or number past them would spill
// into the kind bits and change what the entry means.
bool FitsEntry(std::uint32_t value) { return value <= RkAnyTessIndexArray::kValueMask; }

// Each flag is consulted for one kind of curve only. With FlattenTo2D alone set, as for a whole
// tessellation, both kinds give two floats; with ExtendTo3D alone set, as for a filled-area loop,
// both give three; with neither set, a curve keeps its own dimension.
bool TakesThreeFloats(const RkgCurve& curve, const RkDrawingTessContext& context) {
    return curve.GetDimension() == 2 ? context.ExtendTo3D != 0 : context.FlattenTo2D == 0;
}

// Nothing in the array marks where a point ends, so whoever reads the floats back has to know
// which stride was used.
void WritePoint(RkgArray<float>& out, const Point3& p, bool three) {
    out.Append(static_cast<float>(p.x));
    out.Append(static_cast<float>(p.y));
    if (three) {
        out.Append(static_cast<float>(p.z));
    }
}

// A polyline's vertices, placed by its own transformation: exact, where a
// sampler might cut a corner.
void PolylineVertices(const RkgCurve& curve, RkgArray<Point3>& points) {
    // AppendCurvePoints passes the same array for one composite member after another, so what the
    // previous member left has to go first.
    points.size = 0;
    const RkgArray<Point3>& vertices = static_cast<const RkgPolyline&>(curve).GetPoints();
    const RkgTransformation* transformation = curve.GetTransformationData();
    points.Reserve(vertices.size);
    for (std::uint32_t k = 0; k < vertices.size; ++k) {
        points.Append(transformation != nullptr ? transformation->TransformPoint(vertices.data[k]) : vertices.data[k]);
    }
}

// 0 with the points of the curve over the interval; the sampler's status,
// or -1 for an empty sample list.
std::int32_t CurvePoints(const RkgCurve& curve, const Interval& interval, RkDrawingTessContext& context,
                         RkgArray<Point3>& points) {
    // Polylines bypass the sampler: the interval, the sampling parameters and the context's sample
    // array play no part, and the result is one point per stored vertex.
    if (curve.IsOfType(RkgTypePolyline)) {
        PolylineVertices(curve, points);
        return points.size != 0 ? 0 : -1;
    }
    points.size = 0;
    // The samples array belongs to the context and is used again for the next curve, so the points
    // are copied out below before anything else is sampled.
    const std::int32_t status = TessellateCurve(&curve, &interval, *context.parameters, context.samples);
    if (status != 0) {
        return status;
    }
    if (context.samples.size == 0) {
        return -1;
    }
    points.Reserve(context.samples.size);
    for (std::uint32_t k = 0; k < context.samples.size; ++k) {
        points.Append(context.samples.data[k].point);
    }
    return 0;
}

// The six values are the minimum x, y, z followed by the maximum x, y, z. A box of zero extent
// passes, while a NaN in any place fails its comparison and makes the box invalid.
bool BoxIsValid(const double box[6]) { return box[3] >= box[0] && box[4] >= box[1] && box[5] >= box[2]; }

// A box from (0, 0, 0) to (3, 4, 0) gives 5. The callers divide this by the size-to-chord ratio to
// get a chord height.
double Diagonal(const double box[6]) {
    const double dx = box[3] - box[0];
    const double dy = box[4] - box[1];
    const double dz = box[5] - box[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The setters take no context or parameters, so these values are not part of the request. Both
// entry points therefore call this before their first curve is sampled.
void SetSamplerTolerances() {
    SetTessSmallestThickness(palvex::detail::SessionSmallestFaceThickness());
    SetTessGranularity(palvex::detail::SessionGranularity());
}

// Declared ahead because WriteBlockContent and WriteDrawingSubBlock call each other: that mutual
// recursion is the walk down the block tree.
std::uint32_t WriteDrawingSubBlock(RkDrawingBlock* block, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                                   std::uint32_t parent, std::uint32_t depth);
std::uint32_t WriteDrawingEntity(RkDrwEntity& entity, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                                 std::uint32_t parent);

// Nested blocks, then entities, into the record; the first failure as is.
std::uint32_t WriteBlockContent(const RkDrawingBlock& block, RkDrawingTessContext& context,
                                RkStoredW2DTessData& stored, std::uint32_t record, std::uint32_t depth) {
    // The order fixes the layout: points and entries of nested blocks come before those of the
    // block's own entities. Null blocks and entities are passed over without an entry.
    for (std::uint32_t i = 0; i < block.GetBlockCount(); ++i) {
        if (RkDrawingBlock* nested = block.GetBlock(i)) {
            if (const std::uint32_t status = WriteDrawingSubBlock(nested, context, stored, record, depth + 1);
                status != 0) {
                return status;
            }
        }
    }
    for (std::uint32_t i = 0; i < block.GetEntityCount(); ++i) {
        if (RkDrwEntity* entity = block.GetEntity(i)) {
            if (const std::uint32_t status = WriteDrawingEntity(*entity, context, stored, record); status != 0) {
                return status;
            }
        }
    }
    return 0;
}

// A new record for the block the first time a request meets it; a detached
// reference to that record every later time.
std::uint32_t WriteDrawingSubBlock(RkDrawingBlock* block, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                                   std::uint32_t parent, std::uint32_t depth) {
    // The depth is 0 for the requested block and grows by one per nesting level, so a direct child
    // arrives here with 1.
    palvex::detail::CheckWalkDepth(depth);
    if (block == nullptr) {
        return kMissing;
    }
    std::uintptr_t written = 0;
    // The key is the block's address. On a hit the parent only gains an entry naming the existing
    // record, and none of the block's points are written a second time.
    if (context.blockRecords.Lookup(reinterpret_cast<std::uintptr_t>(block), written)) {
        return stored.GetIndexArray(parent)->AppendDetachedNested(static_cast<std::uint32_t>(written));
    }
    // Tested before the record is added, because its number has to fit the 20 bits of an entry:
    // 1048575 is the largest that does.
    if (!FitsEntry(stored.GetNumberOfIndexArrays())) {
        return kFailed;
    }
    std::uint32_t record = 0;
    if (const std::uint32_t status = stored.AddNestedIndexArray(parent, record, RkAnyTessIndexArray::kNested);
        status != 0) {
        return status;
    }
    // Entered before the content is written, so a block met again inside its own content finds
    // this record and becomes a reference instead of being walked again.
    context.blockRecords[reinterpret_cast<std::uintptr_t>(block)] = record;
    // The placement is stored as a matrix ahead of the block's content and is not applied to the
    // points, which stay in the block's own coordinates.
    if (const RkCoordinateSystem* system = block->GetCoordinateSystem()) {
        RkMatrix matrix;
        (void)system->GetMatrix(matrix);
        if (const std::uint32_t status = stored.GetIndexArray(record)->AppendMatrix(stored, matrix); status != 0) {
            return status;
        }
    }
    return WriteBlockContent(*block, context, stored, record, depth);
}

// The entry holds a count and no start position. The run's points are the ones just appended to
// the coordinates, so runs have to be added in the same order as their points.
std::uint32_t AppendRun(RkStoredW2DTessData& stored, std::uint32_t parent, std::uint32_t count) {
    if (!FitsEntry(count)) {
        return kFailed;
    }
    (void)stored.GetIndexArray(parent)->AppendEntry(count);
    return 0;
}

std::uint32_t WriteCurve(const RkDrwCurve& entity, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                         std::uint32_t parent) {
    // The curve is sampled over the entity's interval, which may differ from the curve's own.
    // Failures from the sampler keep their bits when cast to the unsigned status.
    const RkgCurve* curve = entity.GetCurve();
    if (curve == nullptr) {
        return kMissing;
    }
    Interval interval;
    entity.GetInterval(interval);
    std::uint32_t count = 0;
    if (const std::int32_t status = AppendCurvePoints(*curve, interval, context, count); status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    return AppendRun(stored, parent, count);
}

// The curve sampled in space, each point written as its (u, v) on the
// surface it is shown through.
std::uint32_t WriteCurve3D(const RkDrwCurve3D& entity, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                           std::uint32_t parent) {
    // This does not go through AppendCurvePoints because the points are needed in space, in double
    // precision, for the projection. Two floats per point are written directly, whatever the
    // context's flags say.
    const RkgCurve* curve = entity.GetCurve();
    const RkgSurface* surface = entity.GetPlane();
    if (curve == nullptr || surface == nullptr) {
        return kMissing;
    }
    Interval interval;
    entity.GetInterval(interval);
    RkgArray<Point3> points;
    if (const std::int32_t status = CurvePoints(*curve, interval, context, points); status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    RkgArray<float>& out = *context.coordinates;
    for (std::uint32_t k = 0; k < points.size; ++k) {
        Point2 uv;
        // A single point that cannot be projected fails the whole request. The floats already
        // appended stay in the array, which is dropped with the unfinished tessellation.
        if (const std::int32_t status = surface->ProjectPoint(points.data[k], uv, 1); status != 0) {
            return static_cast<std::uint32_t>(status);
        }
        out.Append(static_cast<float>(uv.x));
        out.Append(static_cast<float>(uv.y));
    }
    return AppendRun(stored, parent, points.size);
}

std::uint32_t WriteVertices(const RkDrwVertices& entity, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                            std::uint32_t parent) {
    const std::uint32_t count = entity.GetPointCount();
    // Without points no entry is written at all, so the record never holds an empty point set.
    if (count == 0) {
        return 0;
    }
    if (!FitsEntry(count)) {
        return kFailed;
    }
    // A curve's run is also appended as a bare count, so the entry has to be marked as a point set
    // right away, through the index AppendEntry returns, for the two to be told apart.
    RkAnyTessIndexArray& record = *stored.GetIndexArray(parent);
    (void)record.SetPointSet(static_cast<std::int32_t>(record.AppendEntry(count)));
    RkgArray<float>& out = *context.coordinates;
    for (std::uint32_t i = 0; i < count; ++i) {
        Point2 point;
        (void)entity.GetPoint(i, point);
        out.Append(static_cast<float>(point.x));
        out.Append(static_cast<float>(point.y));
    }
    return 0;
}

// A picture adds no coordinates, which is why no context is passed. Its record gets the number
// under which the object was added, marked as an object reference so that it is not read as a
// point count.
std::uint32_t WritePicture(RkDrwPicture& entity, RkStoredW2DTessData& stored, std::uint32_t parent) {
    if (!FitsEntry(stored.GetNumberOfObjects())) {
        return kFailed;
    }
    std::uint32_t number = 0;
    (void)stored.AddObject(RkgCountedPtr<RkgCountedObject>(&entity), number);
    RkAnyTessIndexArray& record = *stored.GetIndexArray(parent);
    (void)record.SetObjectReference(static_cast<std::int32_t>(record.AppendEntry(number)));
    return 0;
}

// One loop: its points (x, y) after the area's earlier loops, its triangles'
// corners as float offsets from the area's first point.
std::uint32_t WriteLoop(const RkgCurve& loop, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                        std::uint32_t record, std::uint32_t& total, Box2& box) {
    // The loop is built in a pool of its own because the triangulation here works on three floats
    // per point, while the stored coordinates take two. The second context shares the sampling
    // parameters but has its own sample array.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkDrawingTessContext loopContext(*context.parameters, pool->Coordinates);
    // FlattenTo2D stays 0 in this context, so every loop curve, 2D or not, writes three floats.
    // The factor 3 in the indices and divisions below depends on that.
    loopContext.ExtendTo3D = 1;
    std::uint32_t count = 0;
    if (const std::int32_t status = AppendCurvePoints(loop, loop.GetInterval(), loopContext, count); status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    RkPolyFaceNoNormal face;
    RkgArray<std::uint32_t> indices(count);
    // The face refers to points by the position of their first float: four points give 0, 3, 6, 9.
    for (std::uint32_t k = 0; k < count; ++k) {
        indices.data[k] = 3 * k;
    }
    face.Loops.Append(indices);
    RkgArray<TriangleOneNormal> triangles;
    // A loop the triangulation refuses carries its outline only.
    if (Triangulate(face, pool, kTriangulationMode, 1, triangles) != 0) {
        triangles.size = 0;
    }
    const RkgArray<float>& points = pool->Coordinates;
    // Taken from the pool after the triangulation rather than from count, so the points copied out
    // are the ones the triangle corners index into.
    const std::uint32_t pointCount = points.size / 3;
    RkgArray<float>& out = *context.coordinates;
    for (std::uint32_t k = 0; k < pointCount; ++k) {
        const float x = points.data[3 * k];
        const float y = points.data[3 * k + 1];
        out.Append(x);
        out.Append(y);
        box.min.x = std::fmin(box.min.x, x);
        box.min.y = std::fmin(box.min.y, y);
        box.max.x = std::fmax(box.max.x, x);
        box.max.y = std::fmax(box.max.y, y);
    }
    // Each loop adds its triangle count, then the corners of those triangles. A count of 0 is a
    // valid group with no corners after it.
    RkAnyTessIndexArray& area = *stored.GetIndexArray(record);
    (void)area.AppendEntry(triangles.size);
    const std::uint64_t base = 2 * std::uint64_t{total};
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        for (const std::uint32_t corner : triangles.data[t].points) {
            // Turns a position in the pool, three floats per point, into one in the stored
            // coordinates, two per point. With 4 points from earlier loops the base is 8; corner 6
            // is point 2 of this loop, so the offset is 8 + 4 = 12.
            const std::uint64_t offset = base + std::uint64_t{corner / 3} * 2;
            if (offset > 0xFFFFFFFFu) {
                return kFailed;
            }
            (void)area.AppendEntry(static_cast<std::uint32_t>(offset));
        }
    }
    if (std::uint64_t{total} + pointCount > 0xFFFFFFFFu) {
        return kFailed;
    }
    // Raised only after the corners are written, since their base has to count the earlier loops
    // and not this one.
    total += pointCount;
    return 0;
}

// The area gets a record of its own: mode, pattern index, flag, kind, point total and loop count,
// then one group per loop. In the coordinates its four box floats come first and the loops' points
// follow.
std::uint32_t WriteFilledArea(const RkDrwFilledArea& entity, RkDrawingTessContext& context,
                              RkStoredW2DTessData& stored, std::uint32_t parent) {
    if (!FitsEntry(stored.GetNumberOfIndexArrays())) {
        return kFailed;
    }
    std::uint32_t record = 0;
    if (const std::uint32_t status = stored.AddNestedIndexArray(parent, record, RkAnyTessIndexArray::kReference);
        status != 0) {
        return status;
    }
    const RkgArray<RkgCountedPtr<RkgCurve>>& loops = entity.GetCurves();
    std::uint32_t totalAt = 0;
    {
        RkAnyTessIndexArray& area = *stored.GetIndexArray(record);
        (void)area.AppendEntry(entity.GetAreaMode());
        (void)area.AppendEntry(entity.GetPatternIndex());
        (void)area.AppendEntry(entity.GetFlag() != 0 ? 1 : 0);
        (void)area.AppendEntry(kFilledAreaKind);
        // The total is known only once all loops are written, so a zero holds the place and its
        // index is kept for SetEntry at the end.
        totalAt = area.AppendEntry(0);
        (void)area.AppendEntry(loops.size);
    }
    RkgArray<float>& out = *context.coordinates;
    // Kept as an index and not as a pointer, because the array can move in memory while the loops
    // append to it.
    const std::uint32_t boxAt = out.size;
    for (int k = 0; k < 4; ++k) {
        out.Append(0.0f);
    }
    // Starts inverted, so the first point sets all four limits without a special case.
    Box2 box(Point2(HUGE_VAL, HUGE_VAL), Point2(-HUGE_VAL, -HUGE_VAL));
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkgCurve* loop = loops.data[i].GetPointer();
        // A null loop still gets a triangle count of 0, so the number of groups matches the loop
        // count written above. A loop whose curve cannot be sampled fails the area instead.
        if (loop == nullptr) {
            (void)stored.GetIndexArray(record)->AppendEntry(0);
            continue;
        }
        if (const std::uint32_t status = WriteLoop(*loop, context, stored, record, total, box); status != 0) {
            return status;
        }
    }
    // With no points the box still holds its infinite starting values, so the four zeros are left
    // in place.
    if (total != 0) {
        out.data[boxAt] = static_cast<float>(box.min.x);
        out.data[boxAt + 1] = static_cast<float>(box.min.y);
        out.data[boxAt + 2] = static_cast<float>(box.max.x);
        out.data[boxAt + 3] = static_cast<float>(box.max.y);
    }
    return stored.GetIndexArray(record)->SetEntry(static_cast<std::int32_t>(totalAt), total);
}

std::uint32_t WriteDrawingEntity(RkDrwEntity& entity, RkDrawingTessContext& context, RkStoredW2DTessData& stored,
                                 std::uint32_t parent) {
    // The type code alone decides the static casts, so each code must belong to exactly the class
    // it is cast to. An entity of another type writes nothing and counts as success.
    switch (entity.GetType()) {
        case kRkDrwCurveType:
            return WriteCurve(static_cast<const RkDrwCurve&>(entity), context, stored, parent);
        case kRkDrwVerticesType:
            return WriteVertices(static_cast<const RkDrwVertices&>(entity), context, stored, parent);
        case kRkDrwPictureType:
            return WritePicture(static_cast<RkDrwPicture&>(entity), stored, parent);
        case kRkDrwFilledAreaType:
            return WriteFilledArea(static_cast<const RkDrwFilledArea&>(entity), context, stored, parent);
        case kRkDrwCurve3DType:
            return WriteCurve3D(static_cast<const RkDrwCurve3D&>(entity), context, stored, parent);
        default:
            return 0;
    }
}

}  // namespace

// Only pointers to the parameters and the array are kept, so both have to outlive the context.
RkDrawingTessContext::RkDrawingTessContext(RkGraphicParameters& requestParameters, RkgArray<float>& points)
    : parameters(&requestParameters), coordinates(&points), blockRecords(kBlockMapAllocation) {}

RkDrawingTessContext::~RkDrawingTessContext() { blockRecords.RemoveAll(); }

std::int32_t AppendCurvePoints(const RkgCurve& curve, const Interval& interval, RkDrawingTessContext& context,
                               std::uint32_t& count) {
    // The count is in points, not floats, and covers this call only: what the coordinates held
    // before stays in front. It is 0 whenever a failure is returned.
    count = 0;
    // Decided once from the outer curve, so members of a composite follow it even where their own
    // dimension differs, and the whole run keeps one stride.
    const bool three = TakesThreeFloats(curve, context);
    RkgArray<float>& out = *context.coordinates;
    RkgArray<Point3> points;
    if (!curve.IsOfType(RkgTypeCompositeCurve)) {
        if (const std::int32_t status = CurvePoints(curve, interval, context, points); status != 0) {
            return status;
        }
        for (std::uint32_t k = 0; k < points.size; ++k) {
            WritePoint(out, points.data[k], three);
        }
        count = points.size;
        return 0;
    }
    const auto& composite = static_cast<const RkgCompositeCurve&>(curve);
    const RkgArray<RkgCountedPtr<RkgCurve>>& members = composite.GetSubCurves();
    const RkgArray<std::uint8_t>& senses = composite.GetSenses();
    // Members are sampled in their own space: the composite's placement
    // moves their points.
    const RkgTransformation* transformation = composite.GetTransformationData();
    for (std::uint32_t i = 0; i < members.size; ++i) {
        const RkgCurve* member = members.data[i].GetPointer();
        // A member that fails or gives nothing leaves a gap, not a failure.
        if (member == nullptr || CurvePoints(*member, member->GetInterval(), context, points) != 0) {
            continue;
        }
        // A member without an entry in the senses counts as forward.
        const bool forward = i >= senses.size || senses.data[i] != 0;
        for (std::uint32_t k = 0; k < points.size; ++k) {
            // Three points of a reversed member are written as 2, 1, 0, so that it runs on in the
            // composite's direction. Joints are not merged: where two members meet, the shared
            // point is written by both.
            const Point3& p = points.data[forward ? k : points.size - 1 - k];
            WritePoint(out, transformation != nullptr ? transformation->TransformPoint(p) : p, three);
        }
        count += points.size;
    }
    // A composite succeeds even when no member gave a point, with a count of 0, whereas a single
    // curve without points returns -1.
    return 0;
}

namespace palvex::detail {

// A ratio of 50 becomes 500, and 2000 stops at 10000 instead of 20000. An angle of 30 becomes 15,
// and 12 is held at 10 instead of 6. Everything else is carried over by the assignment.
void MakeDrawingSamplerParameters(const RkGraphicParameters& caller, RkGraphicParameters& copy) {
    copy = caller;
    copy.SizeToChordRatio = std::fmin(caller.SizeToChordRatio * kRatioFactor, kLargestRatio);
    copy.Angle = std::fmax(caller.Angle / kAngleDivisor, kSmallestAngle);
}

}  // namespace palvex::detail

std::uint32_t RkDrawingBlock::GetTessellation(RkGraphicParameters& parameters) {
    // An empty block succeeds with an empty tessellation whatever the parameters are, since this
    // comes before they are checked.
    if (IsEmptyBlock()) {
        SetStoredTessellation(new RkStoredW2DTessData);
        return 0;
    }
    // A ratio that is no positive number would divide the box into nothing.
    if (parameters.ChordHeight == 0.0 && !(parameters.SizeToChordRatio > 0.0)) {
        return kFailed;
    }
    RkGraphicParameters::ResetResults(parameters);
    // Sampling works on this copy, so the caller's ratio, angle and chord height stay as given. It
    // is taken after the reset, so it starts from the reset state too.
    RkGraphicParameters copy(parameters);
    palvex::detail::MakeDrawingSamplerParameters(parameters, copy);
    if (copy.ChordHeight == 0.0) {
        double box[6];
        if (ComputeBoundingBox(box, 0) != 0) {
            return kFailed;
        }
        if (BoxIsValid(box)) {
            // The ratio is the copy's, already multiplied: a diagonal of 5 with a caller's ratio
            // of 50 gives 5 / 500 = 0.01.
            copy.ChordHeight = Diagonal(box) / copy.SizeToChordRatio;
            copy.ModelBox = Box3(Point3(box[0], box[1], box[2]), Point3(box[3], box[4], box[5]));
        }
    }
    SetSamplerTolerances();

    RkgCountedPtr<RkStoredW2DTessData> stored(new RkStoredW2DTessData);
    const std::uint32_t estimate = EstimatePointCount(copy);
    if (estimate > 0) {
        // Two floats are reserved per estimated point. Comparing with half the limit keeps the
        // doubling from overflowing: 1000 points reserve 2000 floats, 10000000 reserve the limit
        // of 16777216.
        stored->coordinates.Reserve(estimate < kLargestReservedFloats / 2 ? 2 * estimate : kLargestReservedFloats);
    }
    RkDrawingTessContext context(copy, stored->coordinates);
    // Points written for the whole tessellation are 2D, whatever curve
    // gives them: the runs count two slots per point.
    context.FlattenTo2D = 1;
    // Whatever status stopped the walk, the caller sees kFailed. The block's stored tessellation
    // is replaced only further down, so a failure here leaves the earlier one in place.
    if (WriteBlockContent(*this, context, *stored, kMainRecord, 0) != 0) {
        return kFailed;
    }
    // Has to follow the walk, when all entries and points are in place.
    if (const std::uint32_t status = stored->ComputeCounts(); status != 0) {
        return status;
    }
    SetStoredTessellation(stored.GetPointer());
    // Only these results go back to the caller; the adjusted sampling values are dropped with the
    // copy.
    parameters.Auxiliary = copy.Auxiliary;
    parameters.FacesSkipped = copy.FacesSkipped;
    parameters.ModelBox = copy.ModelBox;
    return 0;
}

std::uint32_t TessellateClipFrame(RkDrwClipFrame& frame, RkGraphicParameters& parameters) {
    const RkgCurve* curve = frame.GetCurve().GetPointer();
    if (curve == nullptr) {
        // A frame without a curve is not an error: it gets an empty tessellation, so nothing from
        // an earlier curve remains.
        frame.SetStoredTessellation(RkgCountedPtr<RkStoredW2DTessData>(new RkStoredW2DTessData));
        return 0;
    }
    if (parameters.ChordHeight == 0.0 && !(parameters.SizeToChordRatio > 0.0)) {
        return kFailed;
    }
    RkGraphicParameters::ResetResults(parameters);
    const Interval interval = curve->GetInterval();
    if (parameters.ChordHeight == 0.0) {
        Box3 bounds;
        if (const std::int32_t status = curve->ComputeBox(interval, bounds); status != 0) {
            return static_cast<std::uint32_t>(status);
        }
        const double box[6] = {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z};
        // Unlike a block, a frame samples with the caller's parameters directly, without the
        // tenfold ratio or the halved angle, and the derived height stays in them. A diagonal of 5
        // with a ratio of 50 gives 0.1.
        parameters.ChordHeight = Diagonal(box) / parameters.SizeToChordRatio;
        parameters.ModelBox = bounds;
    }
    SetSamplerTolerances();
    RkgCountedPtr<RkStoredW2DTessData> stored(new RkStoredW2DTessData);
    RkDrawingTessContext context(parameters, stored->coordinates);
    context.FlattenTo2D = 1;
    std::uint32_t count = 0;
    if (const std::int32_t status = AppendCurvePoints(*curve, interval, context, count); status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    // The whole outline is one run in the main record, even for a composite curve, with two floats
    // per point because FlattenTo2D is set.
    if (const std::uint32_t status = AppendRun(*stored, kMainRecord, count); status != 0) {
        return status;
    }
    if (const std::uint32_t status = stored->ComputeCounts(); status != 0) {
        return status;
    }
    // Reached only when every step succeeded; until then the frame keeps the tessellation it had.
    frame.SetStoredTessellation(stored);
    return 0;
}
