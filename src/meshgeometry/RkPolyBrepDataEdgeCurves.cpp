// The edge curves of poly B-rep data: a member of RkPolyBrepData defined on
// this floor because it builds curve items and a geometric set.

#include <cstdint>

#include "geometry/RkCurve.h"
#include "model/RkGeometricSet.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"
#include "meshgeometry/PolyBrepEdgeCurves.h"
#include "tessellation/polybrep/PolyBrepOutlineEdges.h"

namespace {

// Each entity's new sides go into the set as soon as they are made, so the
// scratch list never holds more than one entity's.
class EdgeCollector {
public:
    EdgeCollector(const RkPolyBrepData& data, const RkgArray<std::uint32_t>& remap, RkGeometricSet& set)
        : data(data), remap(remap), set(set), parameter(data.pool->Coordinates.size / 3) {}

    template <class Entity>
    void Add(const RkgArray<Entity>& entities, std::uint8_t bit) {
        if ((data.UsedEntities & bit) == 0) {
            return;
        }
        for (std::uint32_t i = 0; i < entities.size; ++i) {
            (void)AddOutlineEdges(entities.data[i], data.pool, remap, scratch, parameter);
            (void)AddCurvesToGeometricSet(set, scratch);
        }
    }

private:
    const RkPolyBrepData& data;
    const RkgArray<std::uint32_t>& remap;
    RkGeometricSet& set;
    RkPolyBrepDataConversionParameter parameter;
    RkCurveList scratch;
};

}  // namespace

std::int32_t AddCurvesToGeometricSet(RkGeometricSet& set, const RkgArray<RkgCountedPtr<RkgCurve>>& curves) {
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        const RkgCountedPtr<RkRepresentationItem> item(new RkCurve(curves.data[i].GetPointer()));
        set.AddRepresentationItem(item, false);
    }
    return 0;
}

RkGeometricSet* RkPolyBrepData::CreateEdgeCurves() const {
    // A missing pool raises here, before anything is made.
    const RkPoolOfPoints& points = *pool;
    RkgArray<std::uint32_t> remap;
    (void)points.FindCoincidentPoints(static_cast<float>(Tolerance), remap);
    for (std::uint32_t i = 0; i < remap.size; ++i) {
        remap.data[i] *= 3;
    }
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
    {
        EdgeCollector collector(*this, remap, *set);
        collector.Add(PolyFaces, kPolyBrepPolyFaces);
        collector.Add(PolyFacesOneNormal, kPolyBrepPolyFacesOneNormal);
        collector.Add(Triangles, kPolyBrepTriangles);
        collector.Add(TrianglesOneNormal, kPolyBrepTrianglesOneNormal);
        collector.Add(Fans, kPolyBrepFans);
        collector.Add(FansOneNormal, kPolyBrepFansOneNormal);
        collector.Add(Strips, kPolyBrepStrips);
        collector.Add(StripsOneNormal, kPolyBrepStripsOneNormal);
    }
    if (set->EntityCount() < 1) {
        return nullptr;
    }
    return set.Detach();
}
