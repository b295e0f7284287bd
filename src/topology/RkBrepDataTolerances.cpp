// The tolerance update of B-rep data: the spread of the item tolerances that
// differ from the body's, and bringing them to what the geometry needs.

#include <algorithm>

#include "base/RkTypeIds.h"
#include "topology/RkBrepData.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkVertex.h"

namespace {

void Gather(RkToleranceStatistics& statistics, double value, double body) {
    // 0 means "the body's": it is no tolerance of the item's own.
    if (value == 0.0 || value == body) {
        return;
    }
    if (statistics.count == 0) {
        statistics.minimum = statistics.maximum = value;
    } else {
        statistics.minimum = std::min(statistics.minimum, value);
        statistics.maximum = std::max(statistics.maximum, value);
    }
    statistics.sum += value;
    ++statistics.count;
}

}  // namespace

std::int32_t RkBrepData::UpdateTolerances(bool apply, RkToleranceStatistics* statistics) {
    const double body = GetTolerance();
    RkToleranceStatistics gathered;
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    std::int32_t status = GetEdges(edges);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        if (const RkEdge* edge = edges.data[i].GetPointer()) {
            Gather(gathered, edge->GetTolerance(), body);
        }
    }
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    status = GetVertices(vertices);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < vertices.size; ++i) {
        // A multiple vertex has no stored tolerance: its spread is measured.
        const RkVertex* vertex = vertices.data[i].GetPointer();
        if (vertex != nullptr && vertex->IsOfType(kRkUniqueVertexType)) {
            Gather(gathered, vertex->Tolerance(), body);
        }
    }
    FaceList faces;
    status = GetFaces(faces, nullptr);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        if (const RkFace* face = faces.data[i].GetPointer()) {
            Gather(gathered, face->GetTolerance(), body);
        }
    }
    if (statistics != nullptr) {
        *statistics = gathered;
    }
    if (!apply) {
        return 0;
    }
    PrepareChange();
    // Every later comparison floors at the body tolerance: it must be one.
    if (!(body > 0.0) && gathered.count != 0 && gathered.minimum > 0.0) {
        status = SetTolerance(gathered.minimum);
        if (status != 0) {
            return status;
        }
    }
    (void)AdjustCoEdgeTolerances();
    status = ResetSmallTolerances();
    return status == 7 ? 0 : status;
}
