// Sharing edges and vertices while a 3D tessellation becomes B-rep topology:
// the members of RkTessDataConversionParameter and the attach and detach
// steps that build or take apart topology, defined on this floor because
// they include it.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/prc/RkTessDataConversionParameter.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

using AttachRecord = RkTessDataConversionParameter::AttachRecord;

// The point at a coordinate index, widened; the whole point must lie within
// the parameter's points.
Point3 PointAt(const RkTessDataConversionParameter& parameter, const float* points, std::uint32_t index) {
    if (std::uint64_t{index} + 2 >= std::uint64_t{3} * parameter.pointEdgeLists.size) {
        RaiseStrongAssert();
    }
    return Point3(points[index], points[index + 1], points[index + 2]);
}

// The vertex at the index, made and stored when absent; `made` tells which.
RkgCountedPtr<RkVertex> VertexAt(RkTessDataConversionParameter& parameter, const Point3& point, std::uint32_t index,
                                 bool& made) {
    made = false;
    if (RkUniqueVertex* found = parameter.FindVertex(index)) {
        return RkgCountedPtr<RkVertex>(found);
    }
    RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(point, 0.0));
    parameter.vertexMap[index] = reinterpret_cast<std::uintptr_t>(vertex.GetPointer());
    made = true;
    return vertex;
}

// The journal entry of the coedge, opening a new journal for another loop.
AttachRecord& StartRecord(RkTessDataConversionParameter& parameter, const RkCoEdge* coedge, std::uint32_t number) {
    RkgArray<AttachRecord>& records = parameter.pendingAttaches;
    const RkLoop* loop = coedge->GetLoop();
    if (loop == nullptr || loop != parameter.pendingLoop) {
        records.size = 0;
        parameter.pendingLoop = loop;
    }
    for (std::uint32_t i = 0; i < records.size; ++i) {
        if (records.data[i].coedge == coedge) {
            records.RemoveAt(i);
            break;
        }
    }
    AttachRecord record;
    record.coedge = coedge;
    record.edgeNumber = number;
    const std::uint32_t at = records.Append(record);
    return records.data[at];
}

// Stores the edge's earlier coedge again (a ring member other than the
// detached one), or forgets the edge number when there is none.
void RestoreEdgeEntry(RkTessDataConversionParameter& parameter, std::uint32_t number, const RkCoEdge* coedge) {
    RkCoEdge* earlier = coedge->GetNeighbour();
    if (earlier != nullptr && earlier != coedge) {
        parameter.SetCoEdge(number, earlier);
    } else {
        parameter.edgeMap.RemoveKey(number);
    }
}

}  // namespace

RkUniqueVertex* RkTessDataConversionParameter::FindVertex(std::uint32_t coordinateIndex) const {
    std::uintptr_t value = 0;
    if (!vertexMap.Lookup(coordinateIndex, value) || value == 0) {
        return nullptr;
    }
    RkUniqueVertex* vertex = reinterpret_cast<RkUniqueVertex*>(value);
    return vertex->IsOfType(kRkTopoItemType) ? vertex : nullptr;
}

std::int32_t AttachMeshEdge(RkTessDataConversionParameter& parameter, const float* const* points, RkCoEdge* coedge,
                            std::uint32_t a, std::uint32_t b) {
    if (a == b) {
        return -1;
    }
    if (coedge == nullptr) {
        RaiseStrongAssert();
    }
    const std::uint32_t number = parameter.GetEdgeNumber(a, b);
    if (RkCoEdge* prior = parameter.FindCoEdge(number)) {
        // The pair's edge exists: take it and join the ring of its coedges.
        (void)coedge->SetEdge(prior->Edge());
        coedge->AddNeighbour(prior);
        (void)StartRecord(parameter, coedge, number);
    } else {
        if (points == nullptr || *points == nullptr) {
            RaiseStrongAssert();
        }
        const std::uint32_t lo = a < b ? a : b;
        const std::uint32_t hi = a < b ? b : a;
        const Point3 low = PointAt(parameter, *points, lo);
        const Point3 high = PointAt(parameter, *points, hi);
        // Recorded before the segment can fail, so that detaching a coedge
        // whose segment failed needs no search of the edge map.
        AttachRecord& record = StartRecord(parameter, coedge, number);
        const RkgCountedPtr<RkEdge> edge(new RkEdge);
        (void)coedge->SetEdge(edge);
        RkgCountedPtr<RkgCurve> segment;
        if (MakeLineSegment(low, high, 3, segment) != 0 || !segment) {
            return -1;
        }
        edge->SetCurve(segment.GetPointer());
        bool made = false;
        coedge->SetStartVertex(VertexAt(parameter, low, lo, made));
        record.madeVertices[0] = made ? lo : RkTessDataConversionParameter::kNone;
        coedge->SetEndVertex(VertexAt(parameter, high, hi, made));
        record.madeVertices[1] = made ? hi : RkTessDataConversionParameter::kNone;
    }
    parameter.SetCoEdge(number, coedge);
    coedge->SetOrientationWithLoop(a < b ? 1 : 0);
    return 0;
}

void DetachMeshCoEdge(RkTessDataConversionParameter& parameter, const RkCoEdge* coedge) {
    if (coedge == nullptr) {
        RaiseStrongAssert();
    }
    RkgArray<AttachRecord>& records = parameter.pendingAttaches;
    for (std::uint32_t i = 0; i < records.size; ++i) {
        const AttachRecord record = records.data[i];
        if (record.coedge != coedge) {
            continue;
        }
        records.RemoveAt(i);
        if (parameter.FindCoEdge(record.edgeNumber) == coedge) {
            RestoreEdgeEntry(parameter, record.edgeNumber, coedge);
        }
        for (const std::uint32_t index : record.madeVertices) {
            if (index != RkTessDataConversionParameter::kNone) {
                parameter.vertexMap.RemoveKey(index);
            }
        }
        return;
    }
    // Attached for an earlier loop: its edge entry is found by value.
    RkgArray<std::uintptr_t> keys;
    RkgArray<std::uintptr_t> values;
    parameter.edgeMap.GetKeys(keys);
    parameter.edgeMap.GetValues(values);
    for (std::uint32_t i = values.size; i-- > 0;) {
        if (values.data[i] == reinterpret_cast<std::uintptr_t>(coedge)) {
            RestoreEdgeEntry(parameter, static_cast<std::uint32_t>(keys.data[i]), coedge);
            return;
        }
    }
}

void DetachMeshLoop(RkTessDataConversionParameter& parameter, const RkLoop& loop) {
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge* coedge = coedges.data[i].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        DetachMeshCoEdge(parameter, coedge);
    }
}

void DetachMeshFace(RkTessDataConversionParameter& parameter, const RkFace& face) {
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkLoop* loop = loops.data[i].GetPointer();
        if (loop == nullptr) {
            RaiseStrongAssert();
        }
        DetachMeshLoop(parameter, *loop);
    }
}
