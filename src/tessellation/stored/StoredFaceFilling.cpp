// Stored face records filled from the per-face results of the tessellators
// and from poly data.

#include "tessellation/stored/StoredFaceFilling.h"

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

// ---------------------------------------------------------------------------
// From a B-rep face's tessellation (RkSolidFaceTessData)
// ---------------------------------------------------------------------------

namespace {

// The most points one size word counts: the first run keeps its flags in the
// two top bits. The second run's words carry no flags, but face removal reads
// them through the same mask, so they keep to the same limit.
constexpr std::uint32_t kFirstRunLimit = FaceTessWireSizeMask;
constexpr std::uint32_t kSecondRunLimit = FaceTessWireSizeMask;

// Only the first run looks at the kind: a stripe of this kind puts FaceTessWireNotDrawn on every
// wire cut from it. Stripes of the second run are written without looking at it.
constexpr std::uint8_t kNotDrawnStripeKind = 2;

// Source point and normal indices as the stored tessellation numbers them.
class IndexTranslation {
public:
    // The map is held by reference, so it has to outlive this object. An empty map selects the
    // plain shift by pointBase.
    IndexTranslation(std::uint32_t pointBase, std::uint32_t normalBase, const RkgArray<std::uint32_t>& pointMap)
        : pointBase(pointBase), normalBase(normalBase), pointMap(pointMap) {}

    // q is an offset into the coordinate floats, three to a point. Without a map it is shifted: q
    // = 12 with pointBase 30 gives 42. With a map, pointBase is not added, so the map must already
    // hold final point numbers: q = 12 is point 4, and pointMap[4] = 7 gives 21.
    std::uint32_t Point(std::uint32_t q) const {
        if (pointMap.size == 0) {
            return pointBase + q;
        }
        const std::uint32_t vertex = q / 3;
        if (vertex >= pointMap.size) {
            RaiseStrongAssert();
        }
        const std::uint32_t mapped = pointMap.data[vertex];
        // A dropped point would become 0xFFFFFFFD, an index of nothing.
        if (mapped >= 0x55555555u) {
            RaiseStrongAssert();
        }
        // The largest number that passes the check, 0x55555554, gives 0xFFFFFFFC, so the product
        // cannot wrap.
        return 3 * mapped;
    }

    // Normals are only shifted; the point map has no bearing on them.
    std::uint32_t Normal(std::uint32_t n) const { return normalBase + n; }

private:
    std::uint32_t pointBase;
    std::uint32_t normalBase;
    const RkgArray<std::uint32_t>& pointMap;
};

// A loop may hold an empty stripe pointer; that raises instead of being skipped, because a skipped
// last stripe would leave its loop without a closing wire. The reference stays valid only while
// the loop holds the stripe.
const RkStripe& StripeAt(const RkArrayOfStripes& loop, std::uint32_t j) {
    const RkStripe* stripe = loop.stripes[static_cast<std::int32_t>(j)].GetPointer();
    if (stripe == nullptr) {
        RaiseStrongAssert();
    }
    return *stripe;
}

// Used for reserving only. It is the least number of size words, since a stripe longer than the
// limit is cut into several wires; the arrays then grow past the reserve by appending.
std::uint32_t CountStripes(const RkgArray<RkArrayOfStripes>& loops) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        count += loops.data[i].stripes.size;
    }
    return count;
}

// Appends the stripe's points as wires of at most `limit` points, each
// after the first starting again at the previous one's last point; calls
// word(count, last) once per wire.
template <class Word>
void AppendStripeWires(const RkStripe& stripe, std::uint32_t limit, const IndexTranslation& to,
                       RkgArray<std::uint32_t>& wires, Word&& word) {
    const RkgArray<std::uint32_t>& points = stripe.pointIndices;
    const std::uint32_t c = points.size;
    // An empty stripe also goes this way: it writes a size word of 0 and no points. It still
    // reports itself as last, so a loop ending in an empty stripe gets its closing flag.
    if (c <= limit) {
        word(c, true);
        for (std::uint32_t k = 0; k < c; ++k) {
            wires.Append(to.Point(points.data[k]));
        }
        return;
    }
    std::uint32_t first = 0;
    // With 10 points and a limit of 4, the wires cover points 0 to 3, 3 to 6 and 6 to 9: three
    // words of 4 and 12 entries. After the final wire, first is c - 1 and the loop ends. The limit
    // must be at least 2, or first would never advance.
    while (first + 1 < c) {
        // Comparing the remaining length, not first + limit, with the bound keeps the sum from
        // wrapping for very long stripes.
        const std::uint32_t end = (c - first > limit) ? first + limit : c;
        word(end - first, end == c);
        for (std::uint32_t k = first; k < end; ++k) {
            wires.Append(to.Point(points.data[k]));
        }
        // Stepping back one point repeats the joint, so no segment is lost between two wires.
        // Since the loop needs first + 1 < c, each further wire has at least 2 points.
        first = end - 1;
    }
}

}  // namespace

// Appends the face's wires and triangulation to the index arrays shared by the whole tessellation
// and notes in the record where each run starts. Only lineAttributes is emptied first: the size
// word and edge number arrays are appended to, so they must be empty on entry for the words to
// line up with the runs. The result is 0 whenever the call returns; a bad stripe or point raises,
// leaving what was already appended in place.
std::int32_t RkAnySolidFaceTessData::SetFromSolidFaceTessData(RkStoredSTessData& tessellation,
                                                              RkSolidFaceTessData& source, std::uint32_t pointBase,
                                                              std::uint32_t normalBase,
                                                              const RkgArray<std::uint32_t>& pointMap) {
    const IndexTranslation to(pointBase, normalBase, pointMap);
    RkgArray<std::uint32_t>& wires = tessellation.wireIndices;
    RkgArray<std::uint32_t>& entries = tessellation.triangulatedIndices;

    // The bits are set under the same conditions that later write the size words. A reader takes a
    // kind's words only when its bit is set, so the two tests must change together.
    usedEntities = 0;
    if (source.triangles.size > 0) {
        usedEntities = static_cast<std::uint16_t>(usedEntities | FaceTessTriangle);
    }
    if (source.triangleStrips.size > 0) {
        usedEntities = static_cast<std::uint16_t>(usedEntities | FaceTessStrip);
    }
    lineAttributes = RkgArray<std::uint16_t>();
    lineAttributes.Append(source.styleIndex);
    behaviour = source.behaviour;
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = source.identifiers[i];
    }
    boundingSphere = source.boundingSphere;

    // This writes to the caller's source: a face without alternative loops keeps a copy of its
    // ordinary ones there after the call. The first run below then has a single list to read.
    if (source.loopStripesAlt.size == 0) {
        source.loopStripesAlt = source.loopStripes;
    }

    // Taken before anything is appended, since the array already holds the wires of earlier faces.
    // The start is a position in the shared array, not in this face's part.
    startWire = wires.size;
    const std::uint32_t firstRunStripes = CountStripes(source.loopStripesAlt);
    wireSizes.Reserve(firstRunStripes);
    wireEdgeNumbers.Reserve(firstRunStripes);
    for (std::uint32_t l = 0; l < source.loopStripesAlt.size; ++l) {
        const RkArrayOfStripes& loop = source.loopStripesAlt.data[l];
        for (std::uint32_t j = 0; j < loop.stripes.size; ++j) {
            const RkStripe& stripe = StripeAt(loop, j);
            // Only the last wire of the loop's last stripe closes it. If that stripe is cut into
            // three wires, the first two words stay without the flag and the third one gets it.
            const bool closesLoop = j + 1 == loop.stripes.size;
            std::uint16_t flags = 0;
            if (stripe.kind == kNotDrawnStripeKind) {
                flags = static_cast<std::uint16_t>(flags | FaceTessWireNotDrawn);
            }
            const auto edge = static_cast<std::uint32_t>(stripe.edgeIndex);
            AppendStripeWires(stripe, kFirstRunLimit, to, wires, [&](std::uint32_t count, bool last) {
                // The count is at most kFirstRunLimit, so it leaves the flag bits free and the OR
                // cannot alter it.
                std::uint16_t size = static_cast<std::uint16_t>(count | flags);
                if (last && closesLoop) {
                    size = static_cast<std::uint16_t>(size | FaceTessWireClosing);
                }
                wireSizes.Append(size);
                // One edge number goes with each size word, so a stripe cut into three wires
                // repeats its edge three times and both arrays keep the same length.
                wireEdgeNumbers.Append(edge);
            });
        }
    }

    // The second run follows the first directly in the same array, so this also marks the end of
    // the first run.
    startExtraWire = wires.size;
    extraWireSizes.Reserve(CountStripes(source.auxStripes2) + CountStripes(source.fillStripes));
    // Both lists form one run in this order, with nothing stored to tell where one ends and the
    // other begins. The run gets no edge numbers, drawing flags or closing flags.
    for (const RkgArray<RkArrayOfStripes>* list : {&source.auxStripes2, &source.fillStripes}) {
        for (std::uint32_t l = 0; l < list->size; ++l) {
            const RkArrayOfStripes& loop = list->data[l];
            for (std::uint32_t j = 0; j < loop.stripes.size; ++j) {
                AppendStripeWires(StripeAt(loop, j), kSecondRunLimit, to, wires, [&](std::uint32_t count, bool) {
                    extraWireSizes.Append(static_cast<std::uint16_t>(count));
                });
            }
        }
    }

    // Like the wire starts, a position in the shared array, so it must be read before the first
    // triangle entry is appended.
    startTriangulated = entries.size;
    if (source.triangles.size > 0) {
        for (std::uint32_t t = 0; t < source.triangles.size; ++t) {
            const TriangleIndices& triangle = source.triangles.data[t];
            // Each corner gives its normal first and then its point, so a triangle takes 6
            // entries.
            for (const PointNormalIndex& corner : triangle.corners) {
                entries.Append(to.Normal(corner.normal));
                entries.Append(to.Point(corner.point));
            }
        }
        // Triangles need one word for all of them, strips a count followed by one word each. With
        // 4 triangles and strips of 5 and 7 vertices the words are 4, 2, 5, 7, and the entries
        // number 24 + 10 + 14 = 48.
        triangulatedSizes.Append(source.triangles.size);
    }
    if (source.triangleStrips.size > 0) {
        // The count has to precede the vertex counts, because a reader learns from it how many of
        // the following words belong to strips.
        triangulatedSizes.Append(source.triangleStrips.size);
        for (std::uint32_t s = 0; s < source.triangleStrips.size; ++s) {
            const RkgArray<PointNormalIndex>& strip = source.triangleStrips.data[s].Indices;
            for (std::uint32_t v = 0; v < strip.size; ++v) {
                entries.Append(to.Normal(strip.data[v].normal));
                entries.Append(to.Point(strip.data[v].point));
            }
            triangulatedSizes.Append(strip.size);
        }
    }
    return 0;
}

// ---- Poly data ----

namespace {

constexpr std::uint8_t kPolyFaces = kPolyBrepPolyFaces;
constexpr std::uint8_t kPolyFacesOneNormal = kPolyBrepPolyFacesOneNormal;

// Appends the entries of one fill in the PRC layout; normals that entities
// carry as vectors go to the tessellation's normals.
class PolyFaceWriter {
public:
    // The arrays and the counter are held by reference: what is written lands in the record and
    // the tessellation directly, and the caller sees the counter advance.
    PolyFaceWriter(RkAnySolidFaceTessData& record, RkStoredSTessData& tessellation, std::uint32_t pointBase,
                   std::uint32_t normalBase, std::uint32_t& counter)
        : record(record), entries(tessellation.triangulatedIndices), normals(tessellation.normals),
          pointBase(pointBase), normalBase(normalBase), counter(counter) {}

    void Word(std::uint32_t word) { record.triangulatedSizes.Append(word); }
    void Pair(const PointNormalIndex& corner) {
        entries.Append(normalBase + corner.normal);
        entries.Append(pointBase + corner.point);
    }
    void Point(std::uint32_t point) { entries.Append(pointBase + point); }
    // The normal at floats[0..2] appended and referenced.
    void Normal(const float* floats) {
        // The entry is formed before the floats go in, so it names the first of them: normalBase
        // 30 and counter 6 give 36, and the counter moves to 9. The entry matches their place only
        // if normalBase + counter equals the size of the normals array when a fill begins.
        entries.Append(normalBase + counter);
        normals.Append(floats[0]);
        normals.Append(floats[1]);
        normals.Append(floats[2]);
        counter += 3;
    }

    void Triangle(const TriangleIndices& triangle) {
        for (const PointNormalIndex& corner : triangle.corners) {
            Pair(corner);
        }
    }
    // One normal followed by three points, 4 entries instead of the 6 of a triangle with a normal
    // per corner.
    void Triangle(const TriangleOneNormal& triangle) {
        Normal(triangle.normal);
        for (const std::uint32_t point : triangle.points) {
            Point(point);
        }
    }
    // A fan or strip with a normal per vertex, then its size word.
    void Run(const RkgArray<PointNormalIndex>& vertices) {
        for (std::uint32_t k = 0; k < vertices.size; ++k) {
            Pair(vertices.data[k]);
        }
        Word(vertices.size);
    }
    // A one-normal fan or strip: one normal (the poly face's when given)
    // before the points, or one per vertex.
    void Run(const RkgArray<std::uint32_t>& points, const RkgArray<float>& own, const float* faceNormal) {
        const std::uint32_t v = points.size;
        // A poly face's normal takes precedence over whatever the run holds itself. A run of one
        // vertex with three floats also comes here, where both readings would give the same
        // entries.
        if (faceNormal != nullptr || own.size == 3) {
            Normal(faceNormal != nullptr ? faceNormal : own.data);
            for (std::uint32_t k = 0; k < v; ++k) {
                Point(points.data[k]);
            }
            // The flag tells readers that a single normal leads the run. Five points take 6
            // entries here and 10 in the form below; without the flag the points would be read as
            // normal and point pairs.
            Word(v | FaceTessSingleNormal);
            return;
        }
        for (std::uint32_t k = 0; k < v; ++k) {
            // Reads three floats per point, so the run must hold 3 * v of them.
            Normal(own.data + 3 * k);
            Point(points.data[k]);
        }
        Word(v);
    }

private:
    RkAnySolidFaceTessData& record;
    RkgArray<std::uint32_t>& entries;
    RkgArray<float>& normals;
    std::uint32_t pointBase;
    std::uint32_t normalBase;
    std::uint32_t& counter;
};

// Counting and writing both go through this loop, so they skip the same faces and the counts
// written ahead match the runs that follow.
template <class Face, class Visit>
void ForEachTriangulation(const RkgArray<Face>& faces, Visit&& visit) {
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        if (faces.data[i].Triangulation) {
            visit(faces.data[i], *faces.data[i].Triangulation);
        }
    }
}

// One kind of triangles: the source's own, then (merged) those of the poly
// faces' triangulations, under one count word.
template <class Triangle, class Face>
void WriteTriangles(PolyFaceWriter& writer, std::uint16_t& kinds, std::uint16_t bit, const RkgArray<Triangle>& own,
                    bool merge, const RkgArray<Face>& faces, std::uint32_t merged) {
    const bool present = (kinds & bit) != 0;
    if (present) {
        for (std::uint32_t i = 0; i < own.size; ++i) {
            writer.Triangle(own.data[i]);
        }
    }
    // A kind whose bit is set writes its word even when the count is 0, since readers expect a
    // word for every bit.
    if (!merge) {
        if (present) {
            writer.Word(own.size);
        }
        return;
    }
    ForEachTriangulation(faces, [&](const Face&, const auto& triangulation) {
        for (std::uint32_t i = 0; i < triangulation.Triangles.size; ++i) {
            writer.Triangle(triangulation.Triangles.data[i]);
        }
    });
    // Own and merged triangles share one word: 10 of the source and 6 from poly faces give 16. The
    // entries are already in the other array, so only the order among words matters here.
    if (present) {
        writer.Word(own.size + merged);
    } else if (merged > 0) {
        writer.Word(merged);
        // The kind exists only through the merge, so its bit is set together with its word. With
        // nothing merged neither is written.
        kinds = static_cast<std::uint16_t>(kinds | bit);
    }
}

// One kind of fans or strips: the count word, the source's own, then
// (merged) those of the triangulations, each followed by its size word.
template <class Entity, class Face, class Pick>
void WriteRuns(PolyFaceWriter& writer, std::uint16_t& kinds, std::uint16_t bit, const RkgArray<Entity>& own,
               bool merge, const RkgArray<Face>& faces, std::uint32_t merged, Pick&& pick) {
    const bool present = (kinds & bit) != 0;
    if (present) {
        // The total stands before the individual sizes, which is why the merged count must be
        // known in advance. Two own fans of 5 and 6 vertices and a merged one of 4 give the words
        // 3, 5, 6, 4.
        writer.Word(own.size + (merge ? merged : 0));
        for (std::uint32_t i = 0; i < own.size; ++i) {
            pick.Own(writer, own.data[i]);
        }
    }
    if (!merge) {
        return;
    }
    // The source has no runs of this kind, so the count word is still missing; it must go in
    // before the first merged run adds its size.
    if (!present && merged > 0) {
        writer.Word(merged);
        kinds = static_cast<std::uint16_t>(kinds | bit);
    }
    ForEachTriangulation(faces, [&](const Face& face, const auto& triangulation) {
        const auto& runs = pick.Of(triangulation);
        for (std::uint32_t i = 0; i < runs.size; ++i) {
            pick.Merged(writer, face, runs.data[i]);
        }
    });
}

// The pickers tell WriteRuns which array of a triangulation to read and how to write a run. Here
// every vertex brings its own normal, so own and merged fans are written alike and the poly face
// is ignored.
struct PerVertexFans {
    void Own(PolyFaceWriter& w, const RkTriangleFan& fan) const { w.Run(fan.Indices); }
    const RkgArray<RkTriangleFan>& Of(const RkTessDataTriangulated& t) const { return t.Fans; }
    void Merged(PolyFaceWriter& w, const RkPolyFace&, const RkTriangleFan& fan) const { w.Run(fan.Indices); }
};
struct PerVertexStrips {
    void Own(PolyFaceWriter& w, const RkTriangleStripe& strip) const { w.Run(strip.Indices); }
    const RkgArray<RkTriangleStripe>& Of(const RkTessDataTriangulated& t) const { return t.Strips; }
    void Merged(PolyFaceWriter& w, const RkPolyFace&, const RkTriangleStripe& strip) const { w.Run(strip.Indices); }
};
// Own fans pass no face normal, so their Normals array decides between one normal and one per
// vertex. Merged fans pass the poly face's normal, which makes them single-normal runs.
struct OneNormalFans {
    void Own(PolyFaceWriter& w, const RkTriangleFanNoNormal& fan) const {
        w.Run(fan.PointIndices, fan.Normals, nullptr);
    }
    const RkgArray<RkTriangleFanNoNormal>& Of(const RkTessDataTriangulatedNoNormal& t) const { return t.Fans; }
    void Merged(PolyFaceWriter& w, const RkPolyFaceNoNormal& face, const RkTriangleFanNoNormal& fan) const {
        w.Run(fan.PointIndices, fan.Normals, face.Normal);
    }
};
struct OneNormalStrips {
    void Own(PolyFaceWriter& w, const RkTriangleStripeNoNormal& strip) const {
        w.Run(strip.PointIndices, strip.Normals, nullptr);
    }
    const RkgArray<RkTriangleStripeNoNormal>& Of(const RkTessDataTriangulatedNoNormal& t) const {
        return t.Strips;
    }
    void Merged(PolyFaceWriter& w, const RkPolyFaceNoNormal& face, const RkTriangleStripeNoNormal& strip) const {
        w.Run(strip.PointIndices, strip.Normals, face.Normal);
    }
};

// A run of 4 points may hold 3 or 12 floats. The product is formed in 64 bits, since in 32 bits
// 0x55555556 points would wrap to 2. An empty run with no floats passes.
template <class Entity>
void CheckOneNormalArrays(const RkgArray<Entity>& entities) {
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        const std::uint64_t floats = entities.data[i].Normals.size;
        if (floats != 3 && floats != 3 * std::uint64_t{entities.data[i].PointIndices.size}) {
            RaiseStrongAssert();
        }
    }
}

}  // namespace

void CountPolyFaceEntities(const RkPolyBrepData& source, std::uint32_t& t1, std::uint32_t& f1, std::uint32_t& s1,
                           std::uint32_t& t16, std::uint32_t& f16, std::uint32_t& s16) {
    t1 = f1 = s1 = t16 = f16 = s16 = 0;
    // The bits decide, not the arrays: poly faces whose bit is clear count as 0 even if their
    // array is filled, in step with the merge conditions of SetFromPolyBrepData.
    const std::uint8_t used = source.GetUsedEntitiesFlag();
    const auto add = [](const auto& faces, std::uint32_t& t, std::uint32_t& f, std::uint32_t& s) {
        ForEachTriangulation(faces, [&](const auto&, const auto& triangulation) {
            t += triangulation.Triangles.size;
            f += triangulation.Fans.size;
            s += triangulation.Strips.size;
        });
    };
    if ((used & kPolyFaces) != 0) {
        add(source.PolyFaces, t1, f1, s1);
    }
    if ((used & kPolyFacesOneNormal) != 0) {
        add(source.PolyFacesOneNormal, t16, f16, s16);
    }
}

// Arrays whose bit is clear are not looked at, as WriteRuns does not write them either.
void palvex::detail::CheckPolyBrepOneNormalArrays(const RkPolyBrepData& source) {
    const std::uint8_t used = source.GetUsedEntitiesFlag();
    if ((used & kPolyBrepFansOneNormal) != 0) {
        CheckOneNormalArrays(source.FansOneNormal);
    }
    if ((used & kPolyBrepStripsOneNormal) != 0) {
        CheckOneNormalArrays(source.StripsOneNormal);
    }
}

// Fills the record from poly data, appending entries to the shared triangulated indices and any
// vector normals to the shared normals. With splitPolyFaces the triangulations of poly faces are
// merged into the six plain kinds; otherwise the poly face bits stay set and those faces add no
// words or entries here. normalCounter moves on by 3 for each normal appended, so the caller can
// pass it to the next fill.
std::int32_t RkAnySolidFaceTessData::SetFromPolyBrepData(RkStoredSTessData& tessellation,
                                                         const RkPolyBrepData& source, std::uint16_t style,
                                                         std::uint8_t behaviourByte,
                                                         const std::uint32_t identifiers[3], std::uint32_t pointBase,
                                                         std::uint32_t normalBase, std::uint32_t& normalCounter,
                                                         std::uint8_t splitPolyFaces) {
    // Checked first: an entity outside the two normal forms would be read
    // past its array.
    palvex::detail::CheckPolyBrepOneNormalArrays(source);
    lineAttributes = RkgArray<std::uint16_t>();
    lineAttributes.Append(style);
    behaviour = behaviourByte;
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = identifiers != nullptr ? identifiers[i] : 0;
    }
    boundingSphere = source.BoundingSphere;
    const std::uint8_t used = source.GetUsedEntitiesFlag();
    usedEntities = used;
    std::uint32_t t1 = 0, f1 = 0, s1 = 0, t16 = 0, f16 = 0, s16 = 0;
    // Must run before the writer, because each kind of fans or strips starts with its total.
    CountPolyFaceEntities(source, t1, f1, s1, t16, f16, s16);
    const bool split = splitPolyFaces != 0;
    if (split) {
        // Once merged, the poly faces are no longer entities of their own, so their bits must go.
        // The original bits remain in used for the merge tests below.
        usedEntities = static_cast<std::uint16_t>(usedEntities & ~(kPolyFaces | kPolyFacesOneNormal));
    }
    const bool merge = split && (used & kPolyFaces) != 0;
    const bool mergeOneNormal = split && (used & kPolyFacesOneNormal) != 0;
    // The size words belong to this record and start afresh, while the index array is shared and
    // only grows.
    triangulatedSizes = RkgArray<std::uint32_t>();
    startTriangulated = tessellation.triangulatedIndices.size;
    PolyFaceWriter writer(*this, tessellation, pointBase, normalBase, normalCounter);
    // The six calls fix the order of words and entries: triangles, fans, strips, then the same
    // three with one normal. Each call may also set its bit in usedEntities, so the bits are final
    // only after the last one.
    WriteTriangles(writer, usedEntities, kPolyBrepTriangles, source.Triangles, merge, source.PolyFaces, t1);
    WriteRuns(writer, usedEntities, kPolyBrepFans, source.Fans, merge, source.PolyFaces, f1, PerVertexFans{});
    WriteRuns(writer, usedEntities, kPolyBrepStrips, source.Strips, merge, source.PolyFaces, s1, PerVertexStrips{});
    WriteTriangles(writer, usedEntities, kPolyBrepTrianglesOneNormal, source.TrianglesOneNormal, mergeOneNormal,
                   source.PolyFacesOneNormal, t16);
    WriteRuns(writer, usedEntities, kPolyBrepFansOneNormal, source.FansOneNormal, mergeOneNormal,
              source.PolyFacesOneNormal, f16, OneNormalFans{});
    WriteRuns(writer, usedEntities, kPolyBrepStripsOneNormal, source.StripsOneNormal, mergeOneNormal,
              source.PolyFacesOneNormal, s16, OneNormalStrips{});
    return 0;
}
