// The B-rep data steps the model conversion runs between its passes. They
// stand here, above topology, because the UV-curve creation is RkTopoTools'.

#include <cmath>
#include <cstdint>

#include "RkEvaluators/uvtools/RkTopoTools.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkEdge.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using palvex::detail::NonNull;
constexpr std::uint32_t kUniqueVertexType = 1000004;
}  // namespace

std::int32_t RkBrepData::CreateUVCurves() {
    return RkTopoTools::CreateUVCurves(NonNull(TopoContext().GetPointer()), this);
}

// A tolerance no larger than the context's adds nothing, so it is reset to 0.0. With 0.01 in the
// context, an edge at 0.005 or exactly 0.01 becomes 0.0, while one at 0.02 keeps its value. The
// statuses of the two collecting calls are dropped, and the answer is 0 in every case.
std::int32_t RkBrepData::ClearRedundantTolerances() {
    const double bodyTolerance = NonNull(TopoContext().GetPointer()).GetTolerance();
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    (void)GetEdges(edges);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        RkEdge& edge = NonNull(edges.data[i].GetPointer());
        if (edge.GetTolerance() <= bodyTolerance) edge.SetTolerance(0.0);
    }
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    (void)GetVertices(vertices);
    for (std::uint32_t i = 0; i < vertices.size; ++i) {
        RkVertex& vertex = NonNull(vertices.data[i].GetPointer());
        // A multiple vertex has no stored tolerance: its spread is measured.
        if (!vertex.IsOfType(kUniqueVertexType)) continue;
        // The type test just above is what makes this downcast valid.
        auto& unique = static_cast<RkUniqueVertex&>(vertex);
        if (unique.Tolerance() <= bodyTolerance) unique.SetTolerance(0.0);
    }
    return 0;
}

std::uint32_t RkBrepData::TessellateFaces() {
    const RkTopoContext& context = NonNull(TopoContext().GetPointer());
    RkGraphicParameters parameters;
    parameters.Options = RkGraphicParameters::kFirstPass;
    parameters.ChordHeight = context.GetGranularity();
    // The negated comparison also sends a NaN granularity into the fallback.
    if (!(parameters.ChordHeight > 0.0)) {
        // Without a granularity the chord height follows the data's size.
        Box3 box;
        // A box whose min.x exceeds its max.x counts as empty: there is no size to derive a chord
        // height from.
        if (ComputeBoundingBox(box, 0) != 0 || box.min.x > box.max.x) return 0xFFFFFFFFu;
        const double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
        // The space diagonal stands for the size: a box of 3 by 4 by 12 has diagonal 13, which is
        // then divided by the ratio.
        parameters.ChordHeight = std::sqrt(dx * dx + dy * dy + dz * dz) / parameters.SizeToChordRatio;
        // A box shrunk to a single point has diagonal 0 and ends here.
        if (!(parameters.ChordHeight > 0.0)) return 0xFFFFFFFFu;
    }
    RkgCountedPtr<RkArrayOfTessData> result(new RkArrayOfTessData);
    return GetTessellation(parameters, result);
}
