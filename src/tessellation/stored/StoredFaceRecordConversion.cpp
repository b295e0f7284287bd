// The face-record tessellation to and from the PRC 3D tessellation: the
// shared arrays go through the surface form, each record through its face.

#include "tessellation/stored/StoredFaceRecordConversion.h"

#include <cmath>
#include <limits>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"

namespace {

using palvex::detail::FaceTessRun;

// One corner of a triangulated entity as its entries hold it.
struct Corner {
    // Holds the entity's shared normal in all corners when the entity has only one.
    std::uint32_t normal = 0;
    // A position in the entry array, not a texture index; the indices themselves are read from
    // there when the triangle is written.
    std::uint32_t firstTexture = 0;
    std::uint32_t point = 0;
    // Running number of the vertex within the face, counted once per stored vertex. It finds the
    // vertex's colour, however many triangles use the corner.
    std::uint32_t occurrence = 0;
};

// One triangle cut from an entity, with the style of that entity; 0xFFFF means none.
struct Triangle {
    Corner corners[3];
    std::uint16_t style = 0xFFFF;
};

// The plain triangle kinds: per-vertex normals, one normal, and their
// textured forms, in layout order.
constexpr std::uint16_t kTriangleKinds[4] = {0x0002, 0x0020, 0x0200, 0x2000};

// With share the source keeps its array, otherwise the array moves out of it.
template <class T>
void Take(RkgArray<T>& from, RkgArray<T>& to, bool share) {
    if (share) {
        palvex::detail::CopyArray(from, to);
    } else {
        palvex::detail::MoveArray(from, to);
    }
}

// The face's entities as triangles in four buckets (see kTriangleKinds). A
// triangle is textured when the face has texture indices and its first
// vertex's first one names a pair; it has one normal when its entity does.
// With styles, each triangle takes its entity's entry (one past the styles
// raises RkStrongAssertFailed); without, 0xFFFF.
void CollectTriangles(const RkAnySolidFaceTessData& record, const RkgArray<std::uint32_t>& entries,
                      std::vector<Triangle> (&buckets)[4], const RkgArray<std::uint16_t>* styles = nullptr,
                      bool strictStyles = true) {
    const std::uint32_t textures = record.textureIndexCount;
    std::uint32_t at = record.startTriangulated;
    std::uint32_t occurrence = 0;
    // Each call moves on by one entry, so the calls below must keep the stored order: a shared
    // normal if there is one, then for each vertex its own normal, its textures and its point.
    const auto next = [&]() { return entries[static_cast<std::int32_t>(at++)]; };
    palvex::detail::WalkFaceTessLayout(record, [&](const FaceTessRun& run) {
        const bool triangles = palvex::detail::IsFaceTessTriangleKind(run.kind);
        const bool textured = palvex::detail::IsFaceTessTexturedKind(run.kind);
        // Triangle kinds tell by the kind itself that they have one normal; for strips and fans
        // the run says so.
        const bool oneNormal = (triangles && palvex::detail::IsFaceTessOneNormalKind(run.kind)) || run.singleNormal;
        // An entity without vertices is passed over entirely, so that no shared normal is read for
        // it.
        for (std::uint32_t e = 0; e < run.entities && run.vertices != 0; ++e) {
            const std::uint64_t entity = run.firstEntity + e;
            std::uint16_t style = 0xFFFF;
            // A strip or fan below three vertices makes no triangle, so a missing style for it
            // does not raise.
            const bool makesTriangles = triangles || run.vertices >= 3;
            if (styles != nullptr && makesTriangles) {
                if (entity < styles->size) {
                    style = styles->data[entity];
                } else if (strictStyles) {
                    RaiseStrongAssert();
                }
            }
            const std::uint32_t shared = oneNormal ? next() : 0;
            std::vector<Corner> corners(run.vertices);
            for (Corner& corner : corners) {
                corner.normal = oneNormal ? shared : next();
                corner.firstTexture = at;
                if (textured) {
                    // The texture entries are stepped over rather than read through next(), so
                    // their range is tested here; the bucket choice below reads the first of them
                    // directly from data.
                    if (std::uint64_t{at} + textures > entries.size) {
                        RaiseStrongAssert();
                    }
                    at += textures;
                }
                corner.point = next();
                // Counted for every stored vertex, also in entities that yield no triangle,
                // because the colour bytes are looked up by this number.
                corner.occurrence = occurrence++;
            }
            const auto add = [&](std::size_t a, std::size_t b, std::size_t c) {
                const bool withTexture =
                    textured && textures != 0 && entries.data[corners[a].firstTexture] != 0xFFFFFFFFu;
                // The index matches kTriangleKinds: 2 for textured plus 1 for one normal. A
                // triangle whose first corner has 0xFFFFFFFF as its first texture goes to bucket 0
                // or 1, even when its entity is of a textured kind.
                buckets[(withTexture ? 2 : 0) + (oneNormal ? 1 : 0)].push_back(
                    Triangle{{corners[a], corners[b], corners[c]}, style});
            };
            if (triangles) {
                add(0, 1, 2);
            } else {
                // Written as t + 2 < size because size - 2 would wrap for a single vertex.
                for (std::size_t t = 0; t + 2 < corners.size(); ++t) {
                    if (palvex::detail::IsFaceTessFanKind(run.kind)) {
                        // Every fan triangle starts at vertex 0: five vertices give (0, 1, 2), (0,
                        // 2, 3), (0, 3, 4).
                        add(0, t + 1, t + 2);
                    } else if (t % 2 == 0) {
                        // Five strip vertices give (0, 1, 2), (2, 1, 3), (2, 3, 4); the middle one
                        // has its first two corners swapped.
                        add(t, t + 1, t + 2);
                    } else {
                        // Every other strip triangle keeps the strip's turn.
                        add(t + 1, t, t + 2);
                    }
                }
            }
        }
        return true;
    });
}

// Steps shared by the triangulating forms: the record's values, then its
// entities appended to the target as triangles of the triangle kinds, the
// colours following their corners. With styles, the face's styles become
// one per triangle, in the triangles' order.
void WriteTriangles(RkFaceTessData& face, const RkAnySolidFaceTessData& record, const RkgArray<std::uint32_t>& entries,
                    Rk3DTessData& target, const RkgArray<std::uint16_t>* styles, bool strictStyles = true) {
    for (int i = 0; i < 3; ++i) {
        face.carriedWords[i] = record.carriedWords[i];
    }
    face.behaviour = record.behaviour;
    // Appended, not assigned, so the face's list has to be empty beforehand for this to be its
    // only style. When styles are given, the list per triangle replaces it at the end.
    face.lineAttributes.Append(record.lineAttributes.size != 0 ? record.lineAttributes.data[0] : 0xFFFF);
    std::vector<Triangle> buckets[4];
    CollectTriangles(record, entries, buckets, styles, strictStyles);
    RkgArray<std::uint32_t>& out = target.triangulatedIndices;
    const std::uint32_t textures = record.textureIndexCount;
    const RkgArray<std::uint8_t>& colours = record.vertexColors;
    // The first byte describes the colours, so an array of fewer than two bytes holds none.
    const bool coloured = colours.size >= 2;
    // Bit 0 of the first byte selects four bytes per colour instead of three.
    const std::uint32_t colourBytes = coloured && (colours.data[0] & 1) != 0 ? 4 : 3;
    // Taken before the first Append: the target's index array is shared by its faces, and this
    // face's triangles start at its present end.
    face.startTriangulated = out.size;
    if (textures != 0) {
        face.textureIndexCount = static_cast<std::uint16_t>(textures);
    }
    RkgArray<std::uint16_t> perTriangle;
    if (coloured) {
        // The describing byte goes over unchanged because the colours keep their width.
        face.vertexColors.Append(colours.data[0]);
    }
    std::uint16_t used = 0;
    // The buckets are written in layout order, so triangles are regrouped by kind and may leave
    // the order of the stored entities. Colours and styles are therefore written in the same pass
    // as the indices.
    for (int b = 0; b < 4; ++b) {
        if (buckets[b].empty()) {
            continue;
        }
        const bool oneNormal = (b & 1) != 0;
        const bool textured = (b & 2) != 0;
        // Each bucket that has triangles adds its kind and one size: buckets 0 and 3 give 0x2002
        // and two sizes.
        used = static_cast<std::uint16_t>(used | kTriangleKinds[b]);
        face.triangulatedSizes.Append(static_cast<std::uint32_t>(buckets[b].size()));
        for (const Triangle& triangle : buckets[b]) {
            // All three corners carry the same normal here, so it is written once, ahead of them.
            if (oneNormal) {
                out.Append(triangle.corners[0].normal);
            }
            for (const Corner& corner : triangle.corners) {
                if (!oneNormal) {
                    out.Append(corner.normal);
                }
                // Follows the bucket, not the stored kind: a triangle sorted as untextured loses
                // its texture entries here.
                for (std::uint32_t t = 0; textured && t < textures; ++t) {
                    out.Append(entries[static_cast<std::int32_t>(corner.firstTexture + t)]);
                }
                out.Append(corner.point);
                if (coloured) {
                    // Skips the describing byte. Occurrence 2 with three bytes per colour reads
                    // bytes 7 to 9.
                    const std::uint64_t first = 1 + std::uint64_t{corner.occurrence} * colourBytes;
                    if (first + colourBytes > colours.size) {
                        RaiseStrongAssert();
                    }
                    for (std::uint32_t k = 0; k < colourBytes; ++k) {
                        face.vertexColors.Append(colours.data[first + k]);
                    }
                }
            }
            perTriangle.Append(triangle.style);
        }
    }
    face.usedEntities = used;
    // Without styles the collected values are all 0xFFFF and are dropped, leaving the single style
    // set above.
    if (styles != nullptr) {
        palvex::detail::MoveArray(perTriangle, face.lineAttributes);
    }
}

// The consuming forms' last steps: the wire sizes' storage moves over, the
// record's sizes, colours and extra wire sizes are released.
void ConsumeStoredFace(RkFaceTessData& face, RkAnySolidFaceTessData& record) {
    face.startWire = record.startWire;
    palvex::detail::MoveArray(record.wireSizes, face.wireSizes);
    record.triangulatedSizes.SetCapacity(0);
    record.vertexColors.SetCapacity(0);
    record.extraWireSizes.SetCapacity(0);
}

// The keeping forms' wire step.
void CopyStoredWires(RkFaceTessData& face, const RkAnySolidFaceTessData& record) {
    face.startWire = record.startWire;
    palvex::detail::CopyArray(record.wireSizes, face.wireSizes);
}

// Copy and move: the record's values and one style; its arrays copied or
// taken over, the indices untouched.
void SetKeptEntities(RkFaceTessData& face, const RkAnySolidFaceTessData& record) {
    for (int i = 0; i < 3; ++i) {
        face.carriedWords[i] = record.carriedWords[i];
    }
    face.behaviour = record.behaviour;
    face.usedEntities = record.usedEntities;
    face.startWire = record.startWire;
    // The entries are not rewritten in this form, so start, kinds and texture count carry over as
    // they are and fit only a target whose index array keeps the stored order.
    face.startTriangulated = record.startTriangulated;
    face.textureIndexCount = record.textureIndexCount;
    face.lineAttributes.SetCapacity(0);
    // Only the first style is taken, even if the record has more; RkStoredSRawTessData::ConvertTo
    // puts the full list back itself.
    face.lineAttributes.Append(record.lineAttributes.size != 0 ? record.lineAttributes.data[0] : 0xFFFF);
}

}  // namespace

// Appends the styles in the order of the entities and does not regroup them by kind as
// WriteTriangles does. A triangle with style 7 and then a strip of five vertices with style 9 give
// 7, 9, 9, 9.
void ExpandEntityStylesToTriangles(const RkAnySolidFaceTessData& face, const RkgArray<std::uint16_t>& styles,
                                   RkgArray<std::uint16_t>& out) {
    palvex::detail::WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        const std::uint64_t each = palvex::detail::IsFaceTessTriangleKind(run.kind) ? 1
                                   : run.vertices >= 3                              ? run.vertices - 2
                                                                                    : 0;
        // Entities too short for a triangle need no style, so a list that does not reach them is
        // accepted.
        if (each == 0) {
            return true;
        }
        for (std::uint32_t e = 0; e < run.entities; ++e) {
            const std::uint64_t entity = run.firstEntity + e;
            if (entity >= styles.size) {
                RaiseStrongAssert();
            }
            for (std::uint64_t t = 0; t < each; ++t) {
                out.Append(styles.data[entity]);
            }
        }
        return true;
    });
}

std::int32_t RkFaceTessData::SetTrianglesFromStoredFace(const RkStoredSTessData& stored,
                                                        const RkAnySolidFaceTessData& face, Rk3DTessData& target) {
    WriteTriangles(*this, face, stored.triangulatedIndices, target, nullptr);
    CopyStoredWires(*this, face);
    return 0;
}

std::int32_t RkFaceTessData::TakeTrianglesFromStoredFace(const RkStoredSTessData& stored, RkAnySolidFaceTessData& face,
                                                         Rk3DTessData& target) {
    // WriteTriangles does not touch the face's colours when the record has none, so whatever the
    // face held before is dropped here.
    if (face.vertexColors.size < 2) {
        vertexColors.size = 0;
    }
    WriteTriangles(*this, face, stored.triangulatedIndices, target, nullptr);
    ConsumeStoredFace(*this, face);
    return 0;
}

std::int32_t RkFaceTessData::SetTrianglesWithStylesFromStoredFace(const RkStoredSTessData& stored,
                                                                  const RkAnySolidFaceTessData& face,
                                                                  const RkgArray<std::uint16_t>& styles,
                                                                  Rk3DTessData& target) {
    // Styles are strict in this form: an entity that makes triangles but lies past the end of the
    // list raises RkStrongAssertFailed.
    WriteTriangles(*this, face, stored.triangulatedIndices, target, &styles);
    CopyStoredWires(*this, face);
    return 0;
}

std::int32_t RkFaceTessData::TakeTrianglesWithStylesFromStoredFace(const RkStoredSTessData& stored,
                                                                   RkAnySolidFaceTessData& face,
                                                                   const RkgArray<std::uint16_t>& styles,
                                                                   Rk3DTessData& target) {
    if (face.vertexColors.size < 2) {
        vertexColors.size = 0;
    }
    WriteTriangles(*this, face, stored.triangulatedIndices, target, &styles);
    ConsumeStoredFace(*this, face);
    return 0;
}

// The owner is not needed, because the record's offsets stay as they are and no index is read or
// written.
std::int32_t RkFaceTessData::CopyFromStoredFace(const RkStoredSTessData& /*stored*/,
                                                const RkAnySolidFaceTessData& face) {
    SetKeptEntities(*this, face);
    palvex::detail::CopyArray(face.triangulatedSizes, triangulatedSizes);
    palvex::detail::CopyArray(face.wireSizes, wireSizes);
    palvex::detail::CopyArray(face.vertexColors, vertexColors);
    return 0;
}

std::int32_t RkFaceTessData::TakeFromStoredFace(const RkStoredSTessData& /*stored*/, RkAnySolidFaceTessData& face) {
    SetKeptEntities(*this, face);
    palvex::detail::MoveArray(face.triangulatedSizes, triangulatedSizes);
    palvex::detail::MoveArray(face.wireSizes, wireSizes);
    palvex::detail::MoveArray(face.vertexColors, vertexColors);
    return 0;
}

namespace palvex::detail {

// Fills one face from one record. The perTriangle flag chooses between rewriting the entities as
// triangles in the target and keeping them as stored; share chooses whether the record keeps its
// arrays or gives them up.
std::uint32_t SetFromFaceRecord(RkFaceTessData& face, const RkStoredSTessData& owner, RkAnySolidFaceTessData& record,
                                Rk3DTessData& target, bool share, bool perTriangle) {
    // The writers below append to some of these arrays, so leftovers in the face would end up in
    // front of the new values.
    face.lineAttributes.SetCapacity(0);
    face.vertexColors.SetCapacity(0);
    face.triangulatedSizes.SetCapacity(0);
    face.wireSizes.SetCapacity(0);
    if (!perTriangle) {
        if (share) {
            (void)face.CopyFromStoredFace(owner, record);
        } else {
            (void)face.TakeFromStoredFace(owner, record);
            // TakeFromStoredFace reads the styles but does not release them.
            record.lineAttributes.SetCapacity(0);
        }
        return 0;
    }
    if (record.lineAttributes.size > 1) {
        // Several styles: one per triangle. Entities the styles do not reach
        // get none (0xFFFF) rather than failing the conversion.
        if (!share && record.vertexColors.size < 2) {
            face.vertexColors.size = 0;
        }
        WriteTriangles(face, record, owner.triangulatedIndices, target, &record.lineAttributes, false);
        if (share) {
            CopyStoredWires(face, record);
        } else {
            ConsumeStoredFace(face, record);
        }
    } else if (share) {
        (void)face.SetTrianglesFromStoredFace(owner, record, target);
    } else {
        (void)face.TakeTrianglesFromStoredFace(owner, record, target);
    }
    // Released last, since the branch for several styles reads this very array while it writes the
    // triangles.
    if (!share) {
        record.lineAttributes.SetCapacity(0);
    }
    return 0;
}

// The numbers to change lie in the owner's shared entry array, passed as entries; the record
// itself is const and stays as it is.
void RenumberRecordIndices(const RkAnySolidFaceTessData& record, RkgArray<std::uint32_t>& entries,
                           const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap) {
    record.RemapIndices(pointMap, normalMap, entries);
}

// The cast turns a result of -1 into 0xFFFFFFFF, the failure value of the unsigned methods here.
std::uint32_t SetFromFaceTessData(RkAnySolidFaceTessData& record, RkFaceTessData& source) {
    return static_cast<std::uint32_t>(record.TakeFromFaceTessData(source));
}

}  // namespace palvex::detail

std::uint32_t RkStoredSCalcTessData::ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) {
    const bool share = request.KeepStoredTessellation != 0;
    const bool perTriangle = request.Flag != 0;
    if (perTriangle) {
        // The faces' triangles are written afresh.
        out.triangulatedIndices = RkgArray<std::uint32_t>();
    }
    // The shared arrays go first; if that fails, the face records of out have not been touched
    // yet.
    if (RkStoredSTessData::ConvertTo(request, out) != 0) {
        return 0xFFFFFFFF;
    }
    out.faceRecords = RkgArray<RkFaceTessData>();
    out.faceRecords.SetCapacity(faces.size);
    // An empty record is appended first and then filled in place, so no filled record has to be
    // copied into the array.
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        out.faceRecords.Append(RkFaceTessData());
        (void)palvex::detail::SetFromFaceRecord(out.faceRecords.data[i], *this, faces.data[i], out, share, perTriangle);
    }
    std::uint8_t flags = out.GetFlags();
    // The two stored flags have the opposite sense of the target's: a set 0x400 clears kHasFaces,
    // a set 0x800 clears kHasLoops.
    flags = static_cast<std::uint8_t>(GetFlag0x400() ? flags & ~RkBaseTessData::kHasFaces
                                                     : flags | RkBaseTessData::kHasFaces);
    flags = static_cast<std::uint8_t>(IsFlag0x800() ? flags & ~RkBaseTessData::kHasLoops
                                                    : flags | RkBaseTessData::kHasLoops);
    out.SetFlags(flags);
    return 0;
}

// Despite the name, data flows from the given tessellation into this object. The source's face
// records are handed over for taking, so they should not be relied on afterwards.
std::int32_t RkStoredSCalcTessData::CopyInto(Rk3DTessData& tessellation) {
    if (RkStoredSTessData::CopyInto(tessellation) != 0) {
        return -1;
    }
    faces = RkgArray<RkAnySolidFaceTessData>();
    faces.SetCapacity(tessellation.faceRecords.size);
    for (std::uint32_t i = 0; i < tessellation.faceRecords.size; ++i) {
        faces.Append(RkAnySolidFaceTessData());
        (void)palvex::detail::SetFromFaceTessData(faces.data[i], tessellation.faceRecords.data[i]);
    }
    // Comes last because the flags are worked out from the colours of the finished faces.
    return static_cast<std::int32_t>(UpdateFlags());
}

std::uint32_t RkStoredSCalcTessData::UpdateFlags() {
    std::uint32_t coloured = 0;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        if (faces.data[i].vertexColors.size >= 2) {
            ++coloured;
        }
    }
    // The two bits exclude each other: of three faces, three coloured set kCalculatedEx, one or
    // two set kCalculated, none sets neither. Without any faces 0 equals 0, so kCalculatedEx is
    // set.
    SetFlagBit(kCalculatedEx, coloured == faces.size);
    SetFlagBit(kCalculated, coloured != 0 && coloured < faces.size);
    return 0;
}

std::uint32_t RkStoredSRawTessData::ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) {
    const bool share = request.KeepStoredTessellation != 0;
    const bool perTriangle = request.Flag != 0;
    if (perTriangle) {
        out.triangulatedIndices = RkgArray<std::uint32_t>();
    }
    if (RkStoredSTessData::ConvertTo(request, out) != 0) {
        return 0xFFFFFFFF;
    }
    // Read before the conversion, which empties this list when the record is not shared.
    const bool severalStyles = face.lineAttributes.size > 1;
    out.faceRecords = RkgArray<RkFaceTessData>();
    out.faceRecords.Append(RkFaceTessData());
    RkFaceTessData& target = out.faceRecords.data[0];
    RkgArray<std::uint16_t> styles;
    if (severalStyles && !perTriangle) {
        // The styles are put aside because SetFromFaceRecord would carry over only the first one;
        // they replace that one afterwards.
        Take(face.lineAttributes, styles, share);
    }
    (void)palvex::detail::SetFromFaceRecord(target, *this, face, out, share, perTriangle);
    if (severalStyles && !perTriangle) {
        palvex::detail::MoveArray(styles, target.lineAttributes);
    }
    out.SetFlags(static_cast<std::uint8_t>(out.GetFlags() & ~(RkBaseTessData::kHasFaces | RkBaseTessData::kHasLoops)));
    return 0;
}

std::int32_t RkStoredSRawTessData::CopyInto(Rk3DTessData& tessellation) {
    if (RkStoredSTessData::CopyInto(tessellation) != 0) {
        return -1;
    }
    // This form holds one face, so any other number of records leaves the face as it is.
    if (tessellation.faceRecords.size == 1) {
        (void)palvex::detail::SetFromFaceTessData(face, tessellation.faceRecords.data[0]);
    }
    return static_cast<std::int32_t>(UpdateFlags());
}

// With a single face there is no partly coloured state, so kCalculated is always cleared.
std::uint32_t RkStoredSRawTessData::UpdateFlags() {
    SetFlagBit(kCalculatedEx, face.vertexColors.size >= 2);
    SetFlagBit(kCalculated, false);
    return 0;
}

std::uint32_t RkStoredSCalcTessData::RenumberIndices(const RkgArray<std::uint32_t>& pointMap,
                                                     const RkgArray<std::uint32_t>& normalMap) {
    if (RkStoredSTessData::RenumberIndices(pointMap, normalMap) != 0) {
        return 0xFFFFFFFF;
    }
    // Reached only when the base class has renumbered its part; each face then has its own entries
    // in the shared array renumbered.
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        palvex::detail::RenumberRecordIndices(faces.data[i], triangulatedIndices, pointMap, normalMap);
    }
    return 0;
}

std::uint32_t RkStoredSRawTessData::RenumberIndices(const RkgArray<std::uint32_t>& pointMap,
                                                    const RkgArray<std::uint32_t>& normalMap) {
    if (RkStoredSTessData::RenumberIndices(pointMap, normalMap) != 0) {
        return 0xFFFFFFFF;
    }
    palvex::detail::RenumberRecordIndices(face, triangulatedIndices, pointMap, normalMap);
    return 0;
}

// Measures the three sides of every triangle the entities break into, so the inner edges of strips
// and fans count as well. When no usable edge is found the result is false and length is not
// written.
bool RkStoredSCalcTessData::GetMinimumEdgeLength(double& length, std::uint8_t& degenerate) {
    degenerate = 0;
    double best = std::numeric_limits<double>::max();
    const auto point = [&](std::uint32_t at) {
        // The point index is the offset of x, and the 64-bit sum keeps a huge index from wrapping
        // past the test.
        if (std::uint64_t{at} + 3 > coordinates.size) {
            RaiseStrongAssert();
        }
        return Point3(coordinates.data[at], coordinates.data[at + 1], coordinates.data[at + 2]);
    };
    const auto squared = [](const Point3& a, const Point3& b) {
        return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z);
    };
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        std::vector<Triangle> buckets[4];
        // Only the corners' points matter here, so no styles are passed and the split into buckets
        // has no effect on the result.
        CollectTriangles(faces.data[f], triangulatedIndices, buckets);
        for (const std::vector<Triangle>& bucket : buckets) {
            for (const Triangle& triangle : bucket) {
                const Point3 a = point(triangle.corners[0].point);
                const Point3 b = point(triangle.corners[1].point);
                const Point3 c = point(triangle.corners[2].point);
                for (const double s : {squared(a, b), squared(b, c), squared(a, c)}) {
                    // The values are squared, so the limit is a length of 1e-6. Shorter edges set
                    // degenerate and are kept out of the minimum.
                    if (s < 1e-12) {
                        degenerate = 1;
                    } else if (s < best) {
                        best = s;
                    }
                }
            }
        }
    }
    // Still at its starting value, so there were no triangles or none of their edges could serve
    // as the minimum.
    if (!(best < std::numeric_limits<double>::max())) {
        return false;
    }
    // Comparing squares keeps the order of the lengths, so one root at the end is enough.
    length = std::sqrt(best);
    return true;
}
