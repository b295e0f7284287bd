#pragma once
// Models, poly B-rep data and toolkit B-reps for the face-map tests: the
// unit cube as a B-rep model (with or without a scaling coordinate system),
// poly B-rep data with one entity of each kind the maps read, small
// toolkit B-reps to stand in a face's cache, and what a toolkit B-rep's
// vertices say.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "brepservices/models/RkConversionParameters.h"
#include "brepservices/models/RkCurveSurfaceTypesHolder.h"
#include "brepservices/models/RkIwBrepPointer.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "iw/core/IwContext.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/PolyBrepTestEntities.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "topology/RkFace.h"

namespace palvex::test {

// A session around each test (models made on the way read its
// granularity), with the session's toolkit context at hand.
class MapSession : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        kit = IwRkGetKitContext();
        ASSERT_NE(kit, nullptr);
    }
    IwRkContext* kit = nullptr;
};

// A B-rep model over a topology fixture, with the coordinate system (kept
// alive here, since the model does not count it) when one is asked for.
struct MappedModel {
    SolidFixture fixture;
    RkgCountedPtr<RkBrepModel> model;
    RkgCountedPtr<RkCoordinateSystem> system;
};

inline RkgCountedPtr<RkTransformation3d> ScaledTransformation(double scale, const Point3& origin = Point3(0, 0, 0),
                                                            bool mirror = false) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return RkgCountedPtr<RkTransformation3d>(new RkCartesianTransformation3d(placement, mirror, scale));
}

inline MappedModel ModelOver(SolidFixture fixture, RkTransformation3d* transformation = nullptr) {
    MappedModel m;
    m.fixture = std::move(fixture);
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(m.fixture.data.GetPointer(), 0, made), 0u);
    m.model = made;
    if (transformation != nullptr) {
        m.system = new RkCoordinateSystem(transformation);
        m.model->SetCoordinateSystem(m.system.GetPointer());
    }
    return m;
}

// A toolkit B-rep of a few vertices, standing for a face's conversion.
inline IwBrep* VertexBrep(IwContext* context, const std::vector<IwVector3d>& points) {
    IwBrep* brep = IwBrep::Create(context, 1e-4);
    if (brep != nullptr) {
        for (const IwVector3d& p : points) {
            brep->MakeVertex(p, 1e-4);
        }
    }
    return brep;
}

// The vertices of a toolkit B-rep, sorted by x, y, z.
inline std::vector<IwVector3d> VerticesOf(const IwBrep& brep) {
    std::vector<IwVector3d> out;
    const auto& vertices = brep.GetVertices();
    for (std::uint32_t i = 0; i < vertices.GetSize(); ++i) {
        out.push_back(vertices[i]->GetPoint());
    }
    std::sort(out.begin(), out.end(), [](const IwVector3d& a, const IwVector3d& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    return out;
}

// Attaches a cache record (owning the B-rep) to the face as the face map's
// lookup would find it, and answers it.
inline RkIwBrepPointer* SeedFaceCache(RkFace& face, IwBrep* brep, const RkConversionParameters& parameters) {
    const RkgCountedPtr<RkCurveSurfaceTypesHolder> holder(new RkCurveSurfaceTypesHolder(parameters));
    auto* record = new RkIwBrepPointer(brep, parameters, holder);
    face.AddAdditionalData(record);
    return record;
}

// The face's key-10100 entry as a cache record, null when it has none.
inline RkIwBrepPointer* FaceCache(const RkFace& face) {
    const RkgCountedPtr<RkgAdditionalData> entry = face.GetAdditionalData(kRkIwBrepPointerKey);
    return dynamic_cast<RkIwBrepPointer*>(entry.GetPointer());
}

// Points p0 (0,0), p1 (1,0), p2 (1,1), p3 (0,1), p4 (2,0) of z = 0 and, in
// entity order: 0 a poly face p0 p1 p2 p3; 1 a triangle p1 p4 p2; 2 a fan
// p0 p1 p2 p3; 3 a one-normal triangle p0 p1 p2; 4 a one-normal fan p0 p1
// p2 p3.
inline RkgCountedPtr<RkPolyBrepData> EveryKindPolyBrep() {
    const RkgCountedPtr<RkPoolOfPoints> pool = UpNormalPool({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
    const auto pair = [](std::uint32_t p) {
        PointNormalIndex index;
        index.point = 3 * p;
        index.normal = 3 * p;
        return index;
    };
    RkPolyFace square;
    RkgArray<PointNormalIndex> loop;
    for (std::uint32_t p : {0u, 1u, 2u, 3u}) {
        loop.Append(pair(p));
    }
    square.Loops.Append(loop);
    square.Normal[2] = 1.0f;
    data->PolyFaces.Append(square);
    data->Triangles.Append(PairTriangle(1, 4, 2));
    RkTriangleFan fan;
    for (std::uint32_t p : {0u, 1u, 2u, 3u}) {
        fan.Indices.Append(pair(p));
    }
    data->Fans.Append(fan);
    TriangleOneNormal one;
    one.SetPoints(0, 3, 6);
    data->TrianglesOneNormal.Append(one);
    data->FansOneNormal.Append(JunkNormalRun<RkTriangleFanNoNormal>({0, 1, 2, 3}));
    data->ComputeUsedEntitiesFlag();
    return data;
}

}  // namespace palvex::test
