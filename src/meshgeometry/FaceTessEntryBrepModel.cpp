/*
 * Finds one entity of a stored face record, gathers its point indices and makes each of its
 * triangles a face of a single shell, from which the model is created. The indices are checked
 * while they are gathered, before any topology exists. One conversion parameter lives through the
 * call and carries the maps by which later triangles find the edges and vertices of earlier ones.
 * The output pointer is set last, so it is null after every failure.
 */
#include "meshgeometry/FaceTessEntryBrepModel.h"

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "meshgeometry/SingleShellBrep.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataConversionParameter.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"

namespace {

using palvex::detail::FaceTessEntry;
using palvex::detail::FaceTessRun;

// The same tolerance as the mesh conversion of whole tessellations.
constexpr double kMeshTolerance = 0.0001;

// The point entries (coordinate indices) of entity `entry`, checked against
// the tessellation's arrays; false when the face lacks the entity or an
// entry or point lies outside them.
bool EntityPoints(const RkAnySolidFaceTessData& face, const RkStoredSTessData& tessellation, std::uint32_t entry,
                  FaceTessRun& found, RkgArray<std::uint32_t>& points) {
    bool have = false;
    palvex::detail::WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        // The lower bound is tested first, so the subtraction cannot wrap. A run with firstEntity
        // 4 and 3 entities holds entries 4 to 6.
        if (entry >= run.firstEntity && entry - run.firstEntity < run.entities) {
            found = run;
            have = true;
            return false;
        }
        return true;
    });
    if (!have || found.vertices < 3) {
        return false;
    }
    const std::uint32_t within = static_cast<std::uint32_t>(entry - found.firstEntity);
    // One past the entity's last index, summed in 64 bits so that large counts cannot wrap. With
    // startTriangulated 10, firstEntry 6, 3 entries per entity and the run's second entity (within
    // = 1), end is 10 + 6 + 2 * 3 = 22, so the array needs at least 22 indices.
    const std::uint64_t end = std::uint64_t{face.startTriangulated} + found.firstEntry +
                              (std::uint64_t{within} + 1) * found.entriesPerEntity;
    if (end > tessellation.triangulatedIndices.size) {
        return false;
    }
    bool inside = true;
    palvex::detail::WalkFaceTessRunEntries(
        found, face.textureIndexCount,
        [&](const FaceTessRun&, std::uint32_t e, std::uint32_t, FaceTessEntry what, std::uint64_t offset) {
            // Entities before the wanted one are passed over, and the walk stops at the first one
            // behind it.
            if (e > within) {
                return false;
            }
            if (e == within && what == FaceTessEntry::Point) {
                // With 12 coordinates, four points, 9 is the highest index accepted; 10 is no
                // multiple of 3 and 12 lies past the end.
                const std::uint32_t index = tessellation.triangulatedIndices.data[face.startTriangulated + offset];
                // Index values are three times the point number.
                if (index % 3 != 0 || std::uint64_t{index} + 3 > tessellation.coordinates.size) {
                    inside = false;
                    return false;
                }
                points.Append(index);
            }
            return true;
        });
    return inside && points.size >= 3;
}

}  // namespace

std::int32_t MakeBrepModelFromFaceTessEntry(const RkAnySolidFaceTessData& face, const RkStoredSTessData& tessellation,
                                            std::uint32_t entry, RkBrepModel*& out) {
    out = nullptr;
    FaceTessRun run;
    RkgArray<std::uint32_t> points;
    if (!EntityPoints(face, tessellation, entry, run, points)) {
        return -1;
    }
    const bool fan = palvex::detail::IsFaceTessFanKind(run.kind);
    const bool strip = palvex::detail::IsFaceTessStripKind(run.kind);

    RkgCountedPtr<RkBrepData> brep;
    RkShell& shell = palvex::detail::MakeSingleShellBrep(kMeshTolerance, brep);
    RkTessDataConversionParameter parameter(tessellation.coordinates.size / 3);
    // n points give at most n - 2 triangles; EntityPoints has made sure of three points, so this
    // cannot wrap.
    shell.Allocate(points.size - 2);

    RkgArray<std::uint32_t> corners;
    for (std::uint32_t i = 0; i + 2 < points.size; ++i) {
        std::uint32_t a = i;
        std::uint32_t b = i + 1;
        std::uint32_t c = i + 2;
        // Points 0 to 4 become 0-1-2, 0-2-3, 0-3-4 as a fan and 0-1-2, 3-2-1, 2-3-4 as a strip.
        // Swapping the ends of every odd strip triangle keeps all of them facing the same side.
        if (fan) {
            a = 0;
        } else if (strip && i % 2 == 1) {
            a = i + 2;
            c = i;
        }
        const std::uint32_t pa = points.data[a];
        const std::uint32_t pb = points.data[b];
        const std::uint32_t pc = points.data[c];
        // Only this triangle is dropped. The strip winding follows i and not the number of faces
        // made, so the triangles after a gap still face the right way.
        if (pa == pb || pb == pc || pa == pc) {
            continue;
        }
        corners.size = 0;
        corners.Append(pa);
        corners.Append(pb);
        corners.Append(pc);
        const RkgCountedPtr<RkFace> made(new RkFace);
        std::uint8_t orientation = 1;
        if (Rk3DTessData::AddTriangleFace(tessellation.coordinates, corners, *made, orientation, parameter) != 0) {
            // Only what this face made leaves the maps; shared edges stay.
            RkTessDataConversionParameter::ForgetFace(parameter, *made);
            continue;
        }
        shell.AddFace(made, orientation);
    }
    if (shell.Faces().size == 0) {
        return -1;
    }
    // Done once, after the last face is in the shell.
    shell.ConnectCoEdges();
    RkBrepModel* model = nullptr;
    if (RkBrepModel::CreateFromBrepData(brep.GetPointer(), 0, model) != 0 || model == nullptr) {
        return -1;
    }
    model->DeriveSourceType();
    out = model;
    return 0;
}
