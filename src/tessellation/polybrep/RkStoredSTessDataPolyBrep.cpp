// Poly B-rep data from a stored 3D tessellation: each triangle, fan and strip
// of each face record becomes one entity, the pool keeps every offset of the
// triangulated indices, and runs of faces of one line style become style
// ranges over the entity index. A member of RkStoredSTessData.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

// Stands both for a face with no line attributes and for a face whose first attribute is this very
// value; neither gets a style range.
constexpr std::uint16_t kNoStyle = 0xFFFF;

// The six converted kinds, in the order of their arrays in the entity index.
enum Slot : int { kTriangles, kFans, kStrips, kTrianglesOne, kFansOne, kStripsOne, kSlots };
// Indexed by Slot, so both lists must keep the same order. These are the six untextured kinds of
// the face layout; an entity of a textured kind matches none of them.
constexpr std::uint16_t kSlotKinds[kSlots] = {2, 4, 8, 32, 64, 128};

// Writes from element 0 and sets the size to count, so earlier contents would be overwritten
// rather than extended. Both calls pass arrays of a pool that was just constructed.
void AppendFloats(RkgArray<float>& target, const float* values, std::uint32_t count) {
    if (values == nullptr || count == 0) {
        return;
    }
    target.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        target.data[i] = values[i];
    }
    target.size = count;
}

// One located entity: its index values, checked against the index array.
class EntityValues {
public:
    // The sum is taken in 64 bits, so a huge vertex count cannot wrap past the check. With 10
    // indices, an entity at position 4 needing 6 passes (4 + 6 = 10), while one at position 5
    // raises. The subscript operator checks nothing, so needed must cover the highest k that the
    // caller reads.
    EntityValues(const RkgArray<std::uint32_t>& indices, const std::uint32_t* start, std::uint64_t needed)
        : values(start) {
        const std::uint64_t at = start == nullptr ? ~std::uint64_t{0} : static_cast<std::uint64_t>(start - indices.data);
        if (start == nullptr || start < indices.data || at + needed > indices.size) {
            RaiseStrongAssert();
        }
    }

    std::uint32_t operator[](std::uint32_t k) const { return values[k]; }

private:
    const std::uint32_t* values;
};

// The offset counts floats, not normals: offset 6 reads floats 6, 7 and 8 and needs a size of at
// least 9.
void ReadNormal(const RkgArray<float>& normals, std::uint32_t offset, float out[3]) {
    if (std::uint64_t{offset} + 3 > normals.size) {
        RaiseStrongAssert();
    }
    for (int c = 0; c < 3; ++c) {
        out[c] = normals.data[offset + c];
    }
}

// Vertices given as (normal, point) pairs.
template <class Entity>
void FillPairs(Entity& entity, const EntityValues& values, std::uint32_t n) {
    // The caller refills one fan or strip object for entity after entity, so the vertices of the
    // previous one must be dropped first.
    entity.Indices.size = 0;
    entity.Indices.Reserve(n);
    for (std::uint32_t v = 0; v < n; ++v) {
        PointNormalIndex vertex;
        vertex.normal = values[2 * v];
        vertex.point = values[2 * v + 1];
        entity.Indices.Append(vertex);
    }
}

// One normal, then the n points; the normal repeated for every vertex.
template <class Entity>
void FillOneNormal(Entity& entity, const EntityValues& values, std::uint32_t n, const RkgArray<float>& normals) {
    float normal[3];
    // Entry 0 is the normal's offset and the points start at entry 1, which is why callers check n
    // + 1 entries. A fan of 4 points reads 5 entries and ends up with 4 point indices and 12
    // normal floats.
    ReadNormal(normals, values[0], normal);
    entity.PointIndices.size = 0;
    entity.PointIndices.Reserve(n);
    entity.Normals.size = 0;
    entity.Normals.Reserve(3 * n);
    for (std::uint32_t v = 0; v < n; ++v) {
        entity.PointIndices.Append(values[v + 1]);
        for (const float c : normal) {
            entity.Normals.Append(c);
        }
    }
}

// Which style record each appended entity belongs to, per array, and the
// records themselves; a record is only its style until the ranges are built.
struct StyleTracking {
    // Entry i of a list is the record of entity i in the entity array of the same slot, or -1 for
    // an entity without style.
    RkgArray<std::int32_t> lists[kSlots];
    RkgArray<std::uint16_t> records;
    std::uint16_t current = kNoStyle;
    std::int32_t currentRecord = -1;

    // Only a change from the previous face opens a record. Faces with styles 5, 5, 7, 5 get
    // records 0, 0, 1, 2: a style that returns after a break starts anew, also when the break was
    // a face without style.
    void EnterFace(std::uint16_t style) {
        if (style == current) {
            return;
        }
        current = style;
        if (style == kNoStyle) {
            currentRecord = -1;
            return;
        }
        currentRecord = static_cast<std::int32_t>(records.size);
        records.Append(style);
    }

    // Belongs after each append to the entity array of this slot; a missed or extra call would
    // shift the ranges of all entities that follow.
    void Mark(int slot) { lists[slot].Append(currentRecord); }
};

// Runs of consecutive entity indices sharing one record, in ascending order.
void BuildStyleRanges(const StyleTracking& tracking, RkgArray<PolyBrepStyleRange>& ranges) {
    // Counts on across the six lists, so a run may span two arrays: triangles with records 0, 0, 1
    // and one fan with record 1 give the ranges 0 to 1 and 2 to 3. One record may also give
    // several ranges, because the entities of a face are spread over the arrays by kind.
    std::int32_t entity = 0;
    std::int32_t openRecord = -1;
    PolyBrepStyleRange open;
    for (const RkgArray<std::int32_t>& list : tracking.lists) {
        for (std::uint32_t i = 0; i < list.size; ++i, ++entity) {
            const std::int32_t record = list.data[i];
            if (record == openRecord && record != -1) {
                open.last = entity;
                continue;
            }
            if (openRecord != -1) {
                ranges.Append(open);
            }
            openRecord = record;
            if (record != -1) {
                open.first = entity;
                open.last = entity;
                open.styleIndex = tracking.records.data[record];
            }
        }
    }
    // The loop closes a run only when the record changes, so the last one is still open here.
    if (openRecord != -1) {
        ranges.Append(open);
    }
}

}  // namespace

std::int32_t RkStoredSTessData::CreatePolyBrepData(double tolerance, RkPolyBrepData*& result) const {
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    AppendFloats(pool->Coordinates, GetCoordinates(), GetNumberOfCoordinates());
    AppendFloats(pool->NormalCoordinates, GetNormals(), GetNumberOfNormals());
    // The indices hold offsets into these floats, so the one-normal entities can be read only
    // after the pool has been filled.
    const RkgArray<float>& normals = pool->NormalCoordinates;

    std::uint32_t faceCount = 0;
    const RkAnySolidFaceTessData* faces = GetFaceRecords(faceCount);
    if (faces == nullptr) {
        faceCount = 0;
    }
    std::uint32_t counts[kSlots] = {};
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        for (int slot = 0; slot < kSlots; ++slot) {
            // These counts only size the reservations. A fan of kind 64 with a normal per vertex
            // is counted under kFansOne but stored in Fans, and strips of kind 128 behave alike,
            // so an array may end up shorter or longer than its count.
            counts[slot] += faces[f].GetNumberOfEntitiesOfKinds(kSlotKinds[slot]);
        }
    }

    // Held here until the end, so that a raise on a bad index leaks nothing.
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), tolerance));
    data->StyleRanges.Reserve(faceCount);
    data->Triangles.Reserve(counts[kTriangles]);
    data->Fans.Reserve(counts[kFans]);
    data->Strips.Reserve(counts[kStrips]);
    data->TrianglesOneNormal.Reserve(counts[kTrianglesOne]);
    data->FansOneNormal.Reserve(counts[kFansOne]);
    data->StripsOneNormal.Reserve(counts[kStripsOne]);
    StyleTracking tracking;
    for (int slot = 0; slot < kSlots; ++slot) {
        tracking.lists[slot].Reserve(counts[slot]);
    }

    static const RkgArray<std::uint32_t> kNoIndices;
    const RkgArray<std::uint32_t>* found = GetTriangulatedIndices();
    const RkgArray<std::uint32_t>& indices = found != nullptr ? *found : kNoIndices;
    // The locator only reads through the base it is given.
    std::uint32_t* base = const_cast<std::uint32_t*>(indices.data);

    TriangleIndices triangle;
    RkTriangleFan fan;
    RkTriangleStripe strip;
    TriangleOneNormal oneTriangle;
    RkTriangleFanNoNormal oneFan;
    RkTriangleStripeNoNormal oneStrip;
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const RkAnySolidFaceTessData& face = faces[f];
        tracking.EnterFace(face.lineAttributes.size == 0 ? kNoStyle : face.lineAttributes.data[0]);
        // The mask takes in the textured kinds too; those entities are located but match no branch
        // below, so they are neither appended nor marked.
        const std::uint32_t entities = face.GetNumberOfEntitiesOfKinds(0xFFFE);
        for (std::uint32_t j = 0; j < entities; ++j) {
            std::uint32_t* start = nullptr;
            std::uint32_t n = 0;
            std::uint8_t single = 0;
            std::uint16_t kind = 0;
            LocateFaceTessEntity(face, base, static_cast<std::int32_t>(j), start, n, single, kind);
            if ((kind & 2) != 0) {
                const EntityValues values(indices, start, 6);
                for (int c = 0; c < 3; ++c) {
                    triangle.corners[c].normal = values[2 * c];
                    triangle.corners[c].point = values[2 * c + 1];
                }
                data->Triangles.Append(triangle);
                tracking.Mark(kTriangles);
            } else if ((kind & 4) != 0) {
                FillPairs(fan, EntityValues(indices, start, 2 * std::uint64_t{n}), n);
                data->Fans.Append(fan);
                tracking.Mark(kFans);
            } else if ((kind & 8) != 0) {
                FillPairs(strip, EntityValues(indices, start, 2 * std::uint64_t{n}), n);
                data->Strips.Append(strip);
                tracking.Mark(kStrips);
            } else if ((kind & 32) != 0) {
                const EntityValues values(indices, start, 4);
                oneTriangle.SetPoints(values[1], values[2], values[3]);
                ReadNormal(normals, values[0], oneTriangle.normal);
                data->TrianglesOneNormal.Append(oneTriangle);
                tracking.Mark(kTrianglesOne);
            } else if ((kind & 64) != 0 && single != 0) {
                // Kind 64 alone does not settle the layout: with the single flag set, a fan of 5
                // vertices takes 6 entries, without it 10 entries as (normal, point) pairs, and
                // then it goes to Fans.
                FillOneNormal(oneFan, EntityValues(indices, start, std::uint64_t{n} + 1), n, normals);
                data->FansOneNormal.Append(oneFan);
                tracking.Mark(kFansOne);
            } else if ((kind & 64) != 0) {
                FillPairs(fan, EntityValues(indices, start, 2 * std::uint64_t{n}), n);
                data->Fans.Append(fan);
                tracking.Mark(kFans);
            } else if ((kind & 128) != 0 && single != 0) {
                FillOneNormal(oneStrip, EntityValues(indices, start, std::uint64_t{n} + 1), n, normals);
                data->StripsOneNormal.Append(oneStrip);
                tracking.Mark(kStripsOne);
            } else if ((kind & 128) != 0) {
                FillPairs(strip, EntityValues(indices, start, 2 * std::uint64_t{n}), n);
                data->Strips.Append(strip);
                tracking.Mark(kStrips);
            }
        }
    }
    data->ComputeUsedEntitiesFlag();
    if (tracking.records.size != 0) {
        BuildStyleRanges(tracking, data->StyleRanges);
    }
    data->StyleRanges.SetCapacity(data->StyleRanges.size);
    // The result is written nowhere else, so after a raise the caller's pointer still has its old
    // value.
    result = data.Detach();
    return 0;
}
