#pragma once
// The check a read poly B-rep data must pass before anything walks its
// entities: the conversions and the counts take the offsets as their
// caller's promise.

#include <cstdint>

#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"

namespace palvex::detail {

// Whether every offset the data hold names three floats of their pool
// (normal offsets of the normalized pool's normals) and every one-normal fan
// and strip carries one normal or one per vertex. The conversion takes these
// as its caller's promise and raises otherwise, so a file must not reach it
// without them. Poly faces are checked by their loops: their triangulations
// do not travel.
class PolyBrepPoolFit {
public:
    explicit PolyBrepPoolFit(const RkPolyBrepData& data) {
        if (data.pool) {
            points = data.pool->Coordinates.size;
            if (data.pool->IsOfType(kRkNormalizedPoolOfPointsType)) {
                normals = static_cast<const RkNormalizedPoolOfPoints&>(*data.pool).NormalCoordinates.size;
            }
        }
    }

    bool Holds(const RkPolyBrepData& data) const {
        const std::uint8_t used = data.GetUsedEntitiesFlag();
        return ((used & kPolyBrepTriangles) == 0 || Triangles(data.Triangles)) &&
               ((used & kPolyBrepFans) == 0 || Runs(data.Fans)) &&
               ((used & kPolyBrepStrips) == 0 || Runs(data.Strips)) &&
               ((used & kPolyBrepPolyFaces) == 0 || Faces(data.PolyFaces)) &&
               ((used & kPolyBrepTrianglesOneNormal) == 0 || Triangles(data.TrianglesOneNormal)) &&
               ((used & kPolyBrepFansOneNormal) == 0 || OneNormalRuns(data.FansOneNormal)) &&
               ((used & kPolyBrepStripsOneNormal) == 0 || OneNormalRuns(data.StripsOneNormal)) &&
               ((used & kPolyBrepPolyFacesOneNormal) == 0 || Faces(data.PolyFacesOneNormal));
    }

private:
    static bool Fits(std::uint32_t offset, std::uint32_t floats) { return std::uint64_t{offset} + 3 <= floats; }
    bool Vertex(std::uint32_t v) const { return Fits(v, points); }
    bool Vertex(const PointNormalIndex& v) const { return Fits(v.point, points) && Fits(v.normal, normals); }

    template <class Vertices>
    bool All(const Vertices& vertices) const {
        for (std::uint32_t i = 0; i < vertices.size; ++i) {
            if (!Vertex(vertices.data[i])) {
                return false;
            }
        }
        return true;
    }
    bool Triangles(const RkgArray<TriangleIndices>& list) const {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            for (const PointNormalIndex& v : list.data[i].corners) {
                if (!Vertex(v)) {
                    return false;
                }
            }
        }
        return true;
    }
    bool Triangles(const RkgArray<TriangleOneNormal>& list) const {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            for (const std::uint32_t v : list.data[i].points) {
                if (!Vertex(v)) {
                    return false;
                }
            }
        }
        return true;
    }
    template <class Run>
    bool Runs(const RkgArray<Run>& list) const {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            if (!All(list.data[i].Indices)) {
                return false;
            }
        }
        return true;
    }
    template <class Run>
    bool OneNormalRuns(const RkgArray<Run>& list) const {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            const std::uint64_t floats = list.data[i].Normals.size;
            if (!All(list.data[i].PointIndices) ||
                (floats != 3 && floats != 3 * std::uint64_t{list.data[i].PointIndices.size})) {
                return false;
            }
        }
        return true;
    }
    template <class Face>
    bool Faces(const RkgArray<Face>& list) const {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            for (std::uint32_t k = 0; k < list.data[i].Loops.size; ++k) {
                if (!All(list.data[i].Loops.data[k])) {
                    return false;
                }
            }
        }
        return true;
    }

    std::uint32_t points = 0;
    std::uint32_t normals = 0;
};

}  // namespace palvex::detail
