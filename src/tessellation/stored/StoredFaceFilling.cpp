// Filling one stored face record from the tessellations it is made of.

#include "tessellation/stored/StoredFaceFilling.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

// ---- Poly data ----

namespace {

constexpr std::uint8_t kPolyFaces = kPolyBrepPolyFaces;
constexpr std::uint8_t kPolyFacesOneNormal = kPolyBrepPolyFacesOneNormal;

// Appends the entries of one fill in the PRC layout; normals that entities
// carry as vectors go to the tessellation's normals.
class PolyFaceWriter {
public:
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
        if (faceNormal != nullptr || own.size == 3) {
            Normal(faceNormal != nullptr ? faceNormal : own.data);
            for (std::uint32_t k = 0; k < v; ++k) {
                Point(points.data[k]);
            }
            Word(v | FaceTessSingleNormal);
            return;
        }
        for (std::uint32_t k = 0; k < v; ++k) {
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
    if (present) {
        writer.Word(own.size + merged);
    } else if (merged > 0) {
        writer.Word(merged);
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
        writer.Word(own.size + (merge ? merged : 0));
        for (std::uint32_t i = 0; i < own.size; ++i) {
            pick.Own(writer, own.data[i]);
        }
    }
    if (!merge) {
        return;
    }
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

void palvex::detail::CheckPolyBrepOneNormalArrays(const RkPolyBrepData& source) {
    const std::uint8_t used = source.GetUsedEntitiesFlag();
    if ((used & kPolyBrepFansOneNormal) != 0) {
        CheckOneNormalArrays(source.FansOneNormal);
    }
    if ((used & kPolyBrepStripsOneNormal) != 0) {
        CheckOneNormalArrays(source.StripsOneNormal);
    }
}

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
    CountPolyFaceEntities(source, t1, f1, s1, t16, f16, s16);
    const bool split = splitPolyFaces != 0;
    if (split) {
        usedEntities = static_cast<std::uint16_t>(usedEntities & ~(kPolyFaces | kPolyFacesOneNormal));
    }
    const bool merge = split && (used & kPolyFaces) != 0;
    const bool mergeOneNormal = split && (used & kPolyFacesOneNormal) != 0;
    triangulatedSizes = RkgArray<std::uint32_t>();
    startTriangulated = tessellation.triangulatedIndices.size;
    PolyFaceWriter writer(*this, tessellation, pointBase, normalBase, normalCounter);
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
