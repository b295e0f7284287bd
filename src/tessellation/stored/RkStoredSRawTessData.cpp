/*
 * Keeps a tessellation as a single face record over point, normal, texture and index arrays of the
 * object, and adds a deferred form that holds poly B-rep data until the record is needed.
 * SetFromPolyBrepData takes over the pool's floats, has the record write its indices, and then
 * lets ExpandFaceRanges turn style ranges into one style per entity. Boxes, spheres and counts are
 * found by walking the layout the record describes. The deferred form answers from its source
 * until MakePolyFaces triangulates it and ConvertSource runs that same fill; afterwards it behaves
 * as the raw form.
 */
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/StoredFaceArrayChecks.h"

#include <cmath>

#include "base/runtime/RkFileMapMgr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/StoredArrayMoves.h"
#include "tessellation/stored/StoredFaceFilling.h"

namespace {

constexpr std::uint32_t kRawType = 1000217;
constexpr std::uint32_t kPolyFaceType = 1000223;
constexpr std::uint16_t kRawFlags = 0x410;
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

// Saturates rather than wraps: 0x100000005 becomes 0xFFFFFFFF, not 5.
std::uint32_t Clamped(std::uint64_t value) {
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

Point3 PointAt(const RkgArray<float>& coordinates, std::uint32_t at) {
    // The position counts floats, not points, and the sum is 64-bit so that a huge position cannot
    // wrap past the test. With 9 floats, 6 is the last position accepted and 7 raises.
    if (std::uint64_t{at} + 3 > coordinates.size) {
        RaiseStrongAssert();
    }
    return Point3(coordinates.data[at], coordinates.data[at + 1], coordinates.data[at + 2]);
}

// visit(entity, point float index) for every point entry of the record, in
// layout order. An entry past the array raises RkStrongAssertFailed.
template <class Visit>
void ForEachEntityPoint(const RkAnySolidFaceTessData& record, const RkgArray<std::uint32_t>& entries,
                        Visit&& visit) {
    const std::uint32_t textures = record.textureIndexCount;
    palvex::detail::WalkFaceTessLayout(record, [&](const palvex::detail::FaceTessRun& run) {
        return palvex::detail::WalkFaceTessRunEntries(
            run, textures,
            [&](const palvex::detail::FaceTessRun&, std::uint32_t entity, std::uint32_t,
                palvex::detail::FaceTessEntry what, std::uint64_t entry) {
                // Other entries, such as normals, are no point offsets and are passed over.
                if (what != palvex::detail::FaceTessEntry::Point) {
                    return true;
                }
                // The walk counts entries from the start of the record; startTriangulated moves
                // that to its place in the shared index array.
                const std::uint64_t at = record.startTriangulated + entry;
                if (at >= entries.size) {
                    RaiseStrongAssert();
                }
                // The walk numbers entities within a run, the visitor gets the number within the
                // record: entity 2 of a run whose first entity is 4 is visited as 6.
                visit(run.firstEntity + entity, entries.data[at]);
                return true;
            });
    });
}

// The point is a by-value copy, so placing it leaves the stored coordinates alone.
void AddPlaced(Box3& box, Point3 point, const RkMatrix* matrix) {
    if (matrix != nullptr) {
        palvex::detail::PlaceTessPoint(*matrix, point);
    }
    (void)Box3AddPoint(box, point, true);
}

// Sorted, disjoint ranges of entities below `entities`.
bool RangesHold(const RkPolyBrepData& source, std::uint32_t entities) {
    // Lowest entity the next range may start at. It is 64-bit because last + 1 would overflow for
    // the largest 32-bit value.
    std::int64_t next = 0;
    for (std::uint32_t i = 0; i < source.StyleRanges.size; ++i) {
        const PolyBrepStyleRange& range = source.StyleRanges.data[i];
        // Gaps are allowed, while overlaps, negative starts and empty ranges are not. For 6
        // entities, 0 to 1 and 3 to 5 hold; 0 to 2 and 2 to 4 fail, since 2 is below the expected
        // 3.
        if (range.first < next || range.last < range.first || range.last >= static_cast<std::int64_t>(entities)) {
            return false;
        }
        next = std::int64_t{range.last} + 1;
    }
    return true;
}

// Takes the pool array when the object has none, else appends a copy.
void TakeOrAppend(RkgArray<float>& pool, RkgArray<float>& own) {
    if (pool.size == 0) {
        return;
    }
    if (own.size == 0) {
        // Takes the floats over without copying them, so from here on they are to be read from the
        // object's array, not from the pool.
        palvex::detail::MoveArray(pool, own);
        return;
    }
    own.AppendArray(pool);
}

}  // namespace

RkStoredSRawTessData::RkStoredSRawTessData() noexcept { SetFlags(kRawFlags); }

RkStoredSRawTessData::~RkStoredSRawTessData() = default;

RKG_DEFINE_KIND(RkStoredSRawTessData, kRawType)

RkAnySolidFaceTessData* RkStoredSRawTessData::GetFace(std::uint32_t /*index*/) { return &face; }

const RkAnySolidFaceTessData* RkStoredSRawTessData::GetFaces(std::uint32_t /*index*/, std::uint32_t& count) const {
    // This is the number of style entries, not of records. There is one record whatever the index,
    // so the count must not be used to step the returned pointer; GetFaceRecords gives the record
    // count.
    count = face.lineAttributes.size;
    return &face;
}

// ---- Raw form: fills, queries and copies ----

bool RkStoredSRawTessData::HoldsData() const noexcept {
    // Spheres do not count as data, so an object that merely has a bounding sphere can still be
    // filled.
    return coordinates.size != 0 || normals.size != 0 || wireIndices.size != 0 || triangulatedIndices.size != 0 ||
           textureCoordinates.size != 0 || face.lineAttributes.size != 0 || face.triangulatedSizes.size != 0 ||
           face.wireSizes.size != 0 || face.extraWireSizes.size != 0 || face.usedEntities != 0;
}

std::uint32_t RkStoredSRawTessData::SetFromPolyBrepData(std::uint16_t styleIndex, RkPolyBrepData& source,
                                                        std::uint8_t dropPolyFaceKinds) {
    // A second source would leave the first one's points unreferenced and
    // its record lost: one fill per object.
    if (!OwnsArrays() || HoldsData() || !RangesHold(source, source.GetNumberOfEntities())) {
        return kFailed;
    }
    const RkgCountedPtr<RkPoolOfPoints> pool = source.pool;
    if (!pool) {
        RaiseStrongAssert();
    }
    // Runs before the pool is touched, so that a source it rejects still has its floats.
    palvex::detail::CheckPolyBrepOneNormalArrays(source);
    // Sizes before the pool's floats arrive, passed on as the bases for the source's offsets.
    // HoldsData has already refused an object with points or normals, so both are 0 here.
    const std::uint32_t c0 = coordinates.size;
    const std::uint32_t n0 = normals.size;
    // Only the normalized pool type has normals, and the type test is what permits the cast.
    if (pool->IsOfType(kRkNormalizedPoolOfPointsType)) {
        TakeOrAppend(static_cast<RkNormalizedPoolOfPoints&>(*pool).NormalCoordinates, normals);
    }
    TakeOrAppend(pool->Coordinates, coordinates);
    wireIndices = RkgArray<std::uint32_t>();
    triangulatedIndices = RkgArray<std::uint32_t>();
    // New normals go behind those taken: base + counter is the normal count.
    std::uint32_t counter = normals.size - n0;
    const std::uint32_t zeros[3] = {0, 0, 0};
    (void)face.SetFromPolyBrepData(*this, source, styleIndex, 1, zeros, c0, n0, counter, dropPolyFaceKinds);
    // Has to come after the fill, because ExpandFaceRanges looks at the entity kinds the fill left
    // in the record.
    if (source.StyleRanges.size != 0) {
        (void)ExpandFaceRanges(source, styleIndex);
    }
    return 0;
}

// Works in two steps: the ranges become one style per source entity, then the list is brought into
// the order of the record, which differs once poly faces are replaced by their triangulations. The
// fallback style covers entities outside the ranges.
std::uint32_t RkStoredSRawTessData::ExpandFaceRanges(const RkPolyBrepData& source, std::uint16_t styleIndex) {
    const std::uint32_t entities = source.GetNumberOfEntities();
    if (!RangesHold(source, entities)) {
        return kFailed;
    }
    // One style per source entity, kinds in bit order.
    RkgArray<std::uint16_t> styles;
    styles.SetCapacity(entities);
    // Next entity without a style. With 6 entities, fallback 4 and one range 2 to 3 of style 9,
    // the three kinds of loop below give 4 4 9 9 4 4. RangesHold has ruled out negative bounds,
    // which the casts could not stand.
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < source.StyleRanges.size; ++i) {
        const PolyBrepStyleRange& range = source.StyleRanges.data[i];
        for (; next < static_cast<std::uint32_t>(range.first); ++next) {
            styles.Append(styleIndex);
        }
        for (; next <= static_cast<std::uint32_t>(range.last); ++next) {
            styles.Append(range.styleIndex);
        }
    }
    for (; next < entities; ++next) {
        styles.Append(styleIndex);
    }
    const std::uint8_t used = source.GetUsedEntitiesFlag();
    // True when no poly-face bit is left in the record, so poly faces of the source can be there
    // only as triangles, fans and strips.
    const bool split = (face.usedEntities & (kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal)) == 0;
    if ((used & (kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal)) == 0 || !split) {
        // Unsplit poly faces are not entities of the record: their styles go.
        if ((used & (kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal)) != 0) {
            RkgArray<std::uint16_t> kept;
            // Position in the source numbering. It also moves over the entities that are dropped,
            // which keeps it in step with styles: for 2 poly faces and 3 triangles, entries 0 and
            // 1 go and 2 to 4 stay. Kinds 0 and 4 are the two poly-face forms.
            std::uint32_t p = 0;
            const std::uint32_t sizes[8] = {source.PolyFaces.size,          source.Triangles.size,
                                            source.Fans.size,               source.Strips.size,
                                            source.PolyFacesOneNormal.size, source.TrianglesOneNormal.size,
                                            source.FansOneNormal.size,      source.StripsOneNormal.size};
            for (int kind = 0; kind < 8; ++kind) {
                for (std::uint32_t i = 0; i < sizes[kind]; ++i, ++p) {
                    if ((used & (1u << kind)) != 0 && kind != 0 && kind != 4) {
                        kept.Append(styles.data[p]);
                    }
                }
            }
            palvex::detail::MoveArray(kept, styles);
        }
        palvex::detail::MoveArray(styles, face.lineAttributes);
        return 0;
    }
    // Into the record's order: within each kind the source's own entities,
    // then those of the poly faces' triangulations (each its face's style).
    RkgArray<std::uint16_t> ordered;
    // Just a starting size: one poly face may turn into several entities, or into none.
    ordered.SetCapacity(entities);
    // Shared by both calls of group below through the reference capture, so the calls must follow
    // the source numbering.
    std::uint32_t p = 0;
    // Handles one of the two normal forms. The parameters are generic because the one-normal
    // arrays have other element types.
    const auto group = [&](const auto& faces, std::uint8_t faceBit, const auto& triangles, std::uint8_t triangleBit,
                           const auto& fans, std::uint8_t fanBit, const auto& strips, std::uint8_t stripBit) {
        RkgArray<std::uint16_t> ownStyles[3];
        RkgArray<std::uint16_t> merged[3];
        for (std::uint32_t i = 0; i < faces.size; ++i, ++p) {
            const auto& triangulation = faces.data[i].Triangulation;
            // A face without a triangulation has no entity in the record and gives no style, yet
            // the loop still advances p past it.
            if ((used & faceBit) == 0 || !triangulation) {
                continue;
            }
            const std::uint16_t v = styles.data[p];
            // The face's style is repeated for each piece of its triangulation: a face of style 5
            // made of 2 triangles and 1 fan adds 5 5 to the triangles and 5 to the fans.
            const std::uint32_t counts[3] = {triangulation->Triangles.size, triangulation->Fans.size,
                                             triangulation->Strips.size};
            for (int k = 0; k < 3; ++k) {
                for (std::uint32_t n = 0; n < counts[k]; ++n) {
                    merged[k].Append(v);
                }
            }
        }
        const std::uint32_t sizes[3] = {triangles.size, fans.size, strips.size};
        const std::uint8_t bits[3] = {triangleBit, fanBit, stripBit};
        for (int k = 0; k < 3; ++k) {
            for (std::uint32_t i = 0; i < sizes[k]; ++i, ++p) {
                if ((used & bits[k]) != 0) {
                    ownStyles[k].Append(styles.data[p]);
                }
            }
        }
        // A triangle of style 8 beside a poly face of style 5 split into two triangles gives 8 5
        // 5. The faces come first in the source but had to be collected until now.
        for (int k = 0; k < 3; ++k) {
            ordered.AppendArray(ownStyles[k]);
            ordered.AppendArray(merged[k]);
        }
    };
    // The source's entity numbering runs through the arrays in bit order:
    // poly faces, triangles, fans, strips, then the one-normal four.
    group(source.PolyFaces, kPolyBrepPolyFaces, source.Triangles, kPolyBrepTriangles, source.Fans, kPolyBrepFans,
          source.Strips, kPolyBrepStrips);
    group(source.PolyFacesOneNormal, kPolyBrepPolyFacesOneNormal, source.TrianglesOneNormal,
          kPolyBrepTrianglesOneNormal, source.FansOneNormal, kPolyBrepFansOneNormal, source.StripsOneNormal,
          kPolyBrepStripsOneNormal);
    palvex::detail::MoveArray(ordered, face.lineAttributes);
    return 0;
}

std::uint32_t RkStoredSRawTessData::EvaluateBox(Box3* box, const RkMatrix* matrix) {
    if (box == nullptr || coordinates.data == nullptr) {
        return kFailed;
    }
    Box3 result;
    // Triangulated entities decide the box when there are any; wires are looked at only for a
    // record without them.
    const palvex::detail::FaceTessTotals totals = palvex::detail::CountFaceTessLayout(face);
    if (totals.entities != 0) {
        if (triangulatedIndices.data == nullptr) {
            return kFailed;
        }
        ForEachEntityPoint(face, triangulatedIndices,
                           [&](std::uint64_t, std::uint32_t p) { AddPlaced(result, PointAt(coordinates, p), matrix); });
    } else {
        // Walks wires stored back to back: from start 10, sizes 3 and 2 read entries 10 to 14. The
        // mask keeps the vertex count of a size word and leaves its other bits out of the loop
        // bound.
        const auto wires = [&](std::uint32_t start, const RkgArray<std::uint16_t>& sizes) {
            std::uint64_t at = start;
            for (std::uint32_t w = 0; w < sizes.size; ++w) {
                for (std::uint32_t k = 0; k < (sizes.data[w] & FaceTessWireSizeMask); ++k, ++at) {
                    if (at >= wireIndices.size) {
                        RaiseStrongAssert();
                    }
                    AddPlaced(result, PointAt(coordinates, wireIndices.data[at]), matrix);
                }
            }
        };
        // A missing index array is an error only if there are wires to read. A record with neither
        // entities nor wires succeeds with a box to which no point was added.
        if (face.wireSizes.size + face.extraWireSizes.size != 0 && wireIndices.data == nullptr) {
            return kFailed;
        }
        wires(face.startWire, face.wireSizes);
        wires(face.startExtraWire, face.extraWireSizes);
    }
    *box = result;
    return 0;
}

std::uint32_t RkStoredSRawTessData::EvaluateBoxes(Box3* totalOut, RkgArray<Box3>* boxesOut, const RkMatrix* matrix) {
    Box3 whole;
    RkgArray<Box3> scratch;
    // Null outputs are replaced by locals, so the walk below needs no null tests.
    Box3& total = totalOut != nullptr ? *totalOut : whole;
    RkgArray<Box3>& boxes = boxesOut != nullptr ? *boxesOut : scratch;
    total = Box3();
    // The new boxes go behind those the caller's array already holds, so entity e is found at
    // first + e.
    const std::uint32_t first = boxes.size;
    const std::uint32_t entities = GetNumberOfTriangulatedEntries();
    if (entities == 0) {
        return 0;
    }
    boxes.Reserve(first + entities);
    for (std::uint32_t e = 0; e < entities; ++e) {
        boxes.Append(Box3());
    }
    ForEachEntityPoint(face, triangulatedIndices, [&](std::uint64_t entity, std::uint32_t p) {
        AddPlaced(boxes.data[first + entity], PointAt(coordinates, p), matrix);
    });
    // Stops at first, so boxes that were in the array before do not enter the total.
    for (std::uint32_t e = boxes.size; e > first; --e) {
        (void)Box3Union(total, boxes.data[e - 1]);
    }
    return 0;
}

std::uint32_t RkStoredSRawTessData::ComputeEntitySpheres() {
    // Four floats per entity: centre x, y, z and radius. The cache counts as current when it has
    // one sphere per entity, so the values are not compared; emptying entitySpheres forces a new
    // computation.
    const std::uint32_t cached = entitySpheres.size / 4;
    const std::uint32_t entities = GetNumberOfTriangulatedEntries();
    if (cached == entities) {
        return 0;
    }
    entitySpheres = RkgArray<float>();
    // The call is qualified with the class name, so it uses the walk above even if a derived class
    // overrides EvaluateBoxes.
    Box3 total;
    RkgArray<Box3> boxes;
    (void)RkStoredSRawTessData::EvaluateBoxes(&total, &boxes, nullptr);
    entitySpheres.SetCapacity(4 * boxes.size);
    for (std::uint32_t b = 0; b < boxes.size; ++b) {
        const Box3& box = boxes.data[b];
        const Point3 centre((box.min.x + box.max.x) * 0.5, (box.min.y + box.max.y) * 0.5,
                            (box.min.z + box.max.z) * 0.5);
        // Half the box's extents, so the radius is half its diagonal and the sphere encloses the
        // box. For a box from 0 0 0 to 2 4 4 the centre is 1 2 2 and the radius 3.
        const double dx = box.max.x - centre.x;
        const double dy = box.max.y - centre.y;
        const double dz = box.max.z - centre.z;
        entitySpheres.Append(static_cast<float>(centre.x));
        entitySpheres.Append(static_cast<float>(centre.y));
        entitySpheres.Append(static_cast<float>(centre.z));
        entitySpheres.Append(static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    }
    return 0;
}

std::uint32_t RkStoredSRawTessData::ComputeBoundingSphere(Box3* boxOut, bool force) {
    Box3 scratch;
    Box3& box = boxOut != nullptr ? *boxOut : scratch;
    // With a sphere at hand and no force, boxOut is left as it was.
    if (!force && boundingSphere.radius > 0.0) {
        return 0;
    }
    // The record has a sphere of its own, and a negative radius marks it as not computed. If it is
    // there already, it is copied up and again boxOut is not written.
    if (force || face.boundingSphere.radius < 0.0) {
        Box3 computed;
        if (EvaluateBox(&computed, nullptr) != 0) {
            return kFailed;
        }
        RkBoundingSphere sphere;
        if (sphere.SetFromBox(computed) != 0) {
            return kFailed;
        }
        // Written only after both steps above have succeeded, so a failure keeps the old box and
        // spheres.
        box = computed;
        face.boundingSphere = sphere;
    }
    boundingSphere = face.boundingSphere;
    return 0;
}

std::uint32_t RkStoredSRawTessData::GetNumberOfTriangles() const {
    return Clamped(palvex::detail::CountFaceTessLayout(face).triangles);
}

std::uint32_t RkStoredSRawTessData::GetNumberOfTriangulatedEntries() const {
    return Clamped(palvex::detail::CountFaceTessLayout(face).entities);
}

// Each triangulated entity counts as a face, although there is one record.
std::uint32_t RkStoredSRawTessData::GetNumberOfFaces() const { return GetNumberOfTriangulatedEntries(); }

bool RkStoredSRawTessData::IsFaceValid(std::uint32_t /*face*/, std::uint8_t& state) const {
    // No state is kept per face, so the answer is the same for every index.
    state = 255;
    return false;
}

// Judged by style entries, so a record with a single style counts as one face however many
// entities it has.
bool RkStoredSRawTessData::HasSeveralFaces() const { return face.lineAttributes.size > 1; }

bool RkStoredSRawTessData::HasNoFace() const { return face.lineAttributes.size == 0; }

const RkAnySolidFaceTessData* RkStoredSRawTessData::GetFaceRecords(std::uint32_t& count) const {
    count = 1;
    return &face;
}

bool RkStoredSRawTessData::GetEntityPoints(std::int32_t faceIndex, std::int32_t entity, std::int32_t part,
                                           RkgArray<float>& out) {
    // Either index at -1 asks for the whole coordinate array instead of one entity; false then
    // means that there were no points to copy.
    if (faceIndex == -1 || entity == -1) {
        palvex::detail::CopyArray(coordinates, out);
        return out.data != nullptr;
    }
    // The record's starts and sizes are checked against the arrays first, because the call below
    // gets bare pointers without lengths.
    if (!palvex::detail::StoredFaceFitsArrays(face, *this)) {
        return false;
    }
    return face.GetEntityBoundaryPoints(coordinates.data, triangulatedIndices.data, entity, part, out);
}

std::uint32_t RkStoredSRawTessData::GetPlacementAtPoint(const Point3& point, std::int32_t /*face*/,
                                                        RkgAxis2Placement& out) {
    if (!palvex::detail::StoredFaceFitsArrays(face, *this)) {
        return kFailed;
    }
    return face.GetPlacementAtPoint(*this, point, out);
}

std::uint32_t RkStoredSRawTessData::Duplicate(RkgCountedPtr<RkAnyTessData>& out) const {
    RkgCountedPtr<RkAnyTessData> copy;
    if (face.CloneAsRaw(*this, copy) != 0 || !copy) {
        // Unlike in the deferred form's own copy, a failure here clears the caller's pointer.
        out = RkgCountedPtr<RkAnyTessData>();
        return kFailed;
    }
    // The cast holds because CloneAsRaw creates exactly this type. A converted deferred object is
    // therefore copied as a plain raw one.
    auto& raw = static_cast<RkStoredSRawTessData&>(*copy);
    // Both belong to the object rather than to the record, and CloneAsRaw does not carry them
    // over.
    raw.boundingSphere = boundingSphere;
    raw.entitySpheres = entitySpheres;
    out = copy;
    return 0;
}

std::uint32_t RkStoredSRawTessData::CreateWireEdges() {
    // Arrays the object does not own, such as mapped ones, cannot take new wires.
    if (!OwnsArrays()) {
        return kFailed;
    }
    if ((GetFlags() & kFlag0x20) != 0) {
        // Needed for the call only and dropped on return. The flag selects wires found by the
        // angle limit of 30.0; without it they come from the edges of the entities.
        RkgArray<RkFaceEdgePair> pairs;
        return face.ComputeWireEdges(*this, coordinates.data, 30.0, 0, pairs);
    }
    return face.BuildEntityEdgeWires(*this);
}

std::uint32_t RkAnySolidFaceTessData::CloneAsRaw(const RkStoredSTessData& owner,
                                                 RkgCountedPtr<RkAnyTessData>& out) const {
    RkgCountedPtr<RkStoredSRawTessData> copy(new RkStoredSRawTessData);
    // The arrays are copied whole, not just the part this record uses, so its start positions stay
    // valid in the copy.
    palvex::detail::CopyArray(owner.coordinates, copy->coordinates);
    palvex::detail::CopyArray(owner.normals, copy->normals);
    palvex::detail::CopyArray(owner.textureCoordinates, copy->textureCoordinates);
    palvex::detail::CopyArray(owner.wireIndices, copy->wireIndices);
    palvex::detail::CopyArray(owner.triangulatedIndices, copy->triangulatedIndices);
    (void)copy->SetFlags(owner.GetFlags());
    copy->SetMustRecalculateNormals(owner.MustRecalculateNormals() ? 1 : 0);
    copy->SetNormalsRecalculationFlags(owner.GetNormalsRecalculationFlags());
    copy->SetCreaseAngle(owner.GetCreaseAngle());
    copy->SetCompressedFlag(owner.IsCompressed() ? 1 : 0);
    // Copied as it stands, which works because its offsets refer to the full arrays above.
    copy->face = *this;
    out = copy.GetPointer();
    return 0;
}

// ---- Deferred poly-face form ----

RkStoredSRawTessDataPolyFace::~RkStoredSRawTessDataPolyFace() = default;

RKG_DEFINE_KIND(RkStoredSRawTessDataPolyFace, kPolyFaceType)

std::int32_t RkStoredSRawTessDataPolyFace::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    return IsConverted() ? RkStoredSRawTessData::RecordFileOffset(file, total) : 0;
}

std::int32_t RkStoredSRawTessDataPolyFace::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    if (IsConverted()) {
        return RkStoredSRawTessData::AttachOwner(manager, value);
    }
    // Nothing is mapped before conversion, so the reference is let go at once and value is not
    // written.
    manager = RkgCountedPtr<RkFileMapMgr>();
    return 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::EvaluateBox(Box3* box, const RkMatrix* matrix) {
    if (IsConverted()) {
        return RkStoredSRawTessData::EvaluateBox(box, matrix);
    }
    // Without a source or a box this reports success and writes nothing, so 0 alone does not prove
    // that the box was filled.
    if (!source || box == nullptr) {
        return 0;
    }
    return source->ComputeBoundingBox(*box, matrix);
}

std::uint32_t RkStoredSRawTessDataPolyFace::ComputeBoundingSphere(Box3* boxOut, bool force) {
    if (IsConverted()) {
        return RkStoredSRawTessData::ComputeBoundingSphere(boxOut, force);
    }
    if (!source) {
        return 0;
    }
    Box3 scratch;
    const Box3& box = boxOut != nullptr ? *boxOut : scratch;
    // Written as a negation so that a NaN radius is recomputed too, along with zero and negative
    // ones.
    if (force || !(source->BoundingSphere.radius > 0.0)) {
        double corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        (void)source->ComputeBoundingSphere(corners);
    }
    // Taken over in either case, so the object's sphere follows the source even when nothing was
    // recomputed.
    boundingSphere = source->BoundingSphere;
    return 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::GetNumberOfTriangles() const {
    if (IsConverted()) {
        return RkStoredSRawTessData::GetNumberOfTriangles();
    }
    return source ? source->GetNumberOfTriangles() : 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::GetNumberOfTriangulatedEntries() const {
    if (IsConverted()) {
        return RkStoredSRawTessData::GetNumberOfTriangulatedEntries();
    }
    return source ? source->GetNumberOfEntities() : 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::MakePolyFaces() {
    if (IsConverted()) {
        return 0;
    }
    // Must fail here, since ConvertSource returns 0 without a source and converts nothing.
    if (!source) {
        return kFailed;
    }
    (void)source->TriangulatePolyFaces(source->pool);
    // Both tests count: a 0 from ConvertSource does not by itself mean that the record was made.
    if (ConvertSource() != 0 || !IsConverted()) {
        return kFailed;
    }
    return 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::Transform(const RkMatrix& matrix) {
    if (IsConverted()) {
        return RkStoredSRawTessData::Transform(matrix);
    }
    // A move with nothing to move raises, while the box, sphere and count queries above quietly
    // accept a missing source.
    if (!source) {
        RaiseStrongAssert();
    }
    return source->Transform(matrix);
}

std::uint32_t RkStoredSRawTessDataPolyFace::Scale(double sx, double sy, double sz) {
    if (IsConverted()) {
        return RkStoredSRawTessData::Scale(sx, sy, sz);
    }
    if (!source) {
        RaiseStrongAssert();
    }
    const double factors[3] = {sx, sy, sz};
    (void)source->Scale(factors);
    return 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::TransformByPlacement(const RkgAxis2Placement& placement, double scale) {
    if (IsConverted()) {
        return RkStoredSRawTessData::TransformByPlacement(placement, scale);
    }
    if (!source) {
        RaiseStrongAssert();
    }
    (void)source->TransformByPlacement(placement, scale);
    return 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) {
    if (MakePolyFaces() != 0) {
        return kFailed;
    }
    return RkStoredSRawTessData::ConvertTo(request, out);
}

std::uint32_t RkStoredSRawTessDataPolyFace::Duplicate(RkgCountedPtr<RkAnyTessData>& out) const {
    if (IsConverted()) {
        return RkStoredSRawTessData::Duplicate(out);
    }
    // Succeeds without a copy and leaves out untouched, so callers have to look at the pointer as
    // well as the status.
    if (!source) {
        return 0;
    }
    RkPolyBrepData* copied = nullptr;
    if (source->DeepCopy(copied) != 0 || copied == nullptr) {
        // Takes ownership of whatever a failed copy may have left behind, so that it is released
        // on return.
        const RkgCountedPtr<RkPolyBrepData> discard(copied);
        return kFailed;
    }
    RkgCountedPtr<RkStoredSRawTessDataPolyFace> copy(new RkStoredSRawTessDataPolyFace);
    copy->source = copied;
    // The style the deferred fill will use travels with the copy.
    copy->styleIndex = styleIndex;
    copy->boundingSphere = boundingSphere;
    out = copy.GetPointer();
    return 0;
}

std::uint32_t RkStoredSRawTessDataPolyFace::ConvertSource() {
    if (!source) {
        return 0;
    }
    // The fill refuses before it takes the pool's floats, so after a refusal the source is still
    // complete and the object goes on answering from it.
    if (SetFromPolyBrepData(styleIndex, *source, 1) != 0) {
        return kFailed;
    }
    // Released only now that the record holds the data; from here on the overrides use the raw
    // form.
    source = RkgCountedPtr<RkPolyBrepData>();
    converted = 1;
    return 0;
}

std::uint32_t RkStoredSRawTessData::GenerateTextureCoordinates(std::uint32_t mode) {
    // The one record is passed as an array of length 1.
    return palvex::detail::GenerateTexturedFaces(*this, &face, 1, mode);
}
