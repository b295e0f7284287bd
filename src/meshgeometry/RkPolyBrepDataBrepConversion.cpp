// Poly B-rep data as B-rep topology: members of RkPolyBrepData defined on
// this floor because they build topology, and the stored tessellations'
// conversion that goes through them.

#include <cstdint>
#include <memory>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"
#include "meshgeometry/PolyBrepConversionVertices.h"
#include "meshgeometry/PolyBrepFaceBuilders.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "meshgeometry/SingleShellBrep.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

using StyleRecord = std::unique_ptr<RkSpecificBaseData>;

// The faces of one entity go into the shell; each takes its own copy of the
// entity's style record.
void AddFaces(RkShell& shell, const RkFaceList& faces, const RkgArray<std::uint8_t>& orientations,
              const StyleRecord& style) {
    // The two arrays run in parallel: orientation i belongs to face i, so orientations must be at
    // least as long as faces.
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace& face = *faces.data[i];
        // An entity without a style gives a null record, and its faces then get none. The copy is
        // needed because the caller's unique_ptr still owns the record and deletes it once the
        // entity is done.
        if (style) {
            face.SetSpecificBaseData(new RkSpecificBaseData(*style));
        }
        shell.AddFace(faces.data[i], orientations.data[i]);
    }
}

// Turns entities into faces of one shell, one call per entity. Calls must come in entity order,
// because each takes the next style index.
class BrepBuilder {
public:
    // The pool is read here to size the conversion parameter, so data must already have one.
    BrepBuilder(RkPolyBrepData& data, RkShell& shell)
        : data(data), shell(shell), points(data.pool), parameter(PointCount(data)) {}

    // A poly face becomes one face when its points lie in a plane, and otherwise a set of triangle
    // faces that share its style.
    template <class PolyFace>
    void AddPolyFace(PolyFace& entity) {
        StyleRecord style(data.CreateStyleRecord(next++));
        Point3 normal(0, 0, 0);
        // The planarity test is ten times looser than the data's tolerance: 0.001 gives 0.01. A
        // null plane selects the triangle branch.
        const RkgCountedPtr<RkgSurface> plane = IsPlanar(entity, points, 10.0 * data.Tolerance, normal);
        if (plane) {
            const RkgCountedPtr<RkFace> face(new RkFace);
            face->SetSurface(plane);
            std::uint8_t orientation = 1;
            BuildFaceLoops(entity, points, *face, orientation, parameter, normal);
            shell.AddFace(face, orientation);
            // With a single face no copy is needed: release() hands the record, or null, to the
            // face.
            face->SetSpecificBaseData(style.release());
            return;
        }
        (void)BuildTriangleFaces(entity, points, faces, orientations, parameter);
        AddFaces(shell, faces, orientations, style);
    }

    template <class Triangle>
    void AddTriangle(const Triangle& entity) {
        // The index is taken before the build can fail, so later styles do not shift: if the
        // second of three triangles fails, the third still has index 2.
        const std::int32_t index = next++;
        const RkgCountedPtr<RkFace> face(new RkFace);
        std::uint8_t orientation = 1;
        if (BuildTriangleFace(entity, points, *face, orientation, parameter) != 0) {
            parameter.ReleaseFace(*face);
            return;
        }
        face->SetSpecificBaseData(data.CreateStyleRecord(index));
        shell.AddFace(face, orientation);
    }

    // A run takes one style index however many triangles it holds: a fan of four triangles uses
    // one index and yields up to four copies of its record.
    template <class Run>
    void AddRun(const Run& entity) {
        const StyleRecord style(data.CreateStyleRecord(next++));
        (void)BuildTriangleFaces(entity, points, faces, orientations, parameter);
        AddFaces(shell, faces, orientations, style);
    }

private:
    // Coordinates holds three numbers per point, so 12 entries are 4 points.
    static std::uint32_t PointCount(const RkPolyBrepData& data) { return data.pool->Coordinates.size / 3; }

    RkPolyBrepData& data;
    RkShell& shell;
    const RkgCountedPtr<RkPoolOfPoints> points;
    RkPolyBrepDataConversionParameter parameter;
    RkFaceList faces;
    RkgArray<std::uint8_t> orientations;
    std::int32_t next = 0;
};

// An array whose bit is not set in used is skipped even if it has elements, and then uses up no
// style indices.
template <class Array, class Add>
void ForEach(Array& array, std::uint8_t used, std::uint8_t bit, Add add) {
    if ((used & bit) == 0) {
        return;
    }
    for (std::uint32_t i = 0; i < array.size; ++i) {
        add(array.data[i]);
    }
}

}  // namespace

// Counts a poly face as one and a run as its triangles: 2 poly faces, 3 triangles and a fan of 5
// give 10. The conversion may add more faces, when a poly face is not planar, or fewer, when a
// triangle fails.
std::int32_t RkPolyBrepData::GetNumberOfBrepFaces() const {
    const std::uint8_t used = UsedEntities;
    std::uint64_t count = 0;
    auto runs = [&count](const auto& array) {
        for (std::uint32_t i = 0; i < array.size; ++i) {
            count += array.data[i].GetNumberOfTriangles();
        }
    };
    if ((used & kPolyBrepPolyFaces) != 0) count += PolyFaces.size;
    if ((used & kPolyBrepTriangles) != 0) count += Triangles.size;
    if ((used & kPolyBrepFans) != 0) runs(Fans);
    if ((used & kPolyBrepStrips) != 0) runs(Strips);
    if ((used & kPolyBrepPolyFacesOneNormal) != 0) count += PolyFacesOneNormal.size;
    if ((used & kPolyBrepTrianglesOneNormal) != 0) count += TrianglesOneNormal.size;
    if ((used & kPolyBrepFansOneNormal) != 0) runs(FansOneNormal);
    if ((used & kPolyBrepStripsOneNormal) != 0) runs(StripsOneNormal);
    // The sum is kept in 64 bits and capped here, so the result is never negative and its cast to
    // unsigned in ConvertToBrepData keeps its value.
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(count);
}

// Both ends of a range are inclusive and the first range that holds the index decides. The caller
// owns the new record; null means no style.
RkSpecificBaseData* RkPolyBrepData::CreateStyleRecord(std::int32_t index) const {
    for (std::uint32_t i = 0; i < StyleRanges.size; ++i) {
        const PolyBrepStyleRange& range = StyleRanges.data[i];
        if (range.first <= index && index <= range.last) {
            // This value ends the search with no style, even if a later range also covers the
            // index.
            if (range.styleIndex == 0xFFFF) {
                return nullptr;
            }
            // Only the name's text is taken: one empty name serves all.
            static const RkString noName;
            return new RkSpecificBaseData(0, noName, 0, range.styleIndex);
        }
    }
    return nullptr;
}

std::uint32_t RkPolyBrepData::ConvertToBrepData(RkBrepData*& result) {
    result = nullptr;
    // Declared before any topology is made, so that the objects created below are cut from it.
    const palvex::detail::ConversionArena arena;
    RkgCountedPtr<RkBrepData> brep;
    RkShell* const shell = &palvex::detail::MakeSingleShellBrep(Tolerance, brep);
    shell->Allocate(static_cast<std::uint32_t>(GetNumberOfBrepFaces()));
    {
        // Both live for the conversion only, whatever way it ends.
        palvex::detail::ConversionVertexScope vertices;
        BrepBuilder builder(*this, *shell);
        const std::uint8_t used = UsedEntities;
        auto polyFace = [&](auto& e) { builder.AddPolyFace(e); };
        auto triangle = [&](const auto& e) { builder.AddTriangle(e); };
        auto run = [&](const auto& e) { builder.AddRun(e); };
        // The order of these calls defines the style index: with 2 poly faces and 3 triangles in
        // use, the first fan has index 5. Reordering them would give entities the wrong styles.
        ForEach(PolyFaces, used, kPolyBrepPolyFaces, polyFace);
        ForEach(Triangles, used, kPolyBrepTriangles, triangle);
        ForEach(Fans, used, kPolyBrepFans, run);
        ForEach(Strips, used, kPolyBrepStrips, run);
        ForEach(PolyFacesOneNormal, used, kPolyBrepPolyFacesOneNormal, polyFace);
        ForEach(TrianglesOneNormal, used, kPolyBrepTrianglesOneNormal, triangle);
        ForEach(FansOneNormal, used, kPolyBrepFansOneNormal, run);
        ForEach(StripsOneNormal, used, kPolyBrepStripsOneNormal, run);
        // Runs after the last entity, when the shell holds its full set of faces to connect.
        shell->ConnectCoEdges();
    }
    result = brep.Detach();
    return 0;
}

std::uint32_t RkStoredSTessData::ConvertToBrepData(RkgCountedPtr<RkBrepData>& out) {
    RkPolyBrepData* made = nullptr;
    (void)CreatePolyBrepData(0.001, made);
    const RkgCountedPtr<RkPolyBrepData> data(made);
    // The pointer, not the status of CreatePolyBrepData, decides failure; out is left as it was.
    if (!data) {
        return 0xFFFFFFFF;
    }
    RkBrepData* brep = nullptr;
    const std::uint32_t status = data->ConvertToBrepData(brep);
    out = brep;
    return status;
}
