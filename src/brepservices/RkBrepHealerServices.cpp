/*
 * Forwards two calls to RkBrepHealer, turning the byte flags into bool and the counted coedges
 * into plain pointers.
 */
#include "brepservices/RkBrepHealerServices.h"

#include "brepservices/healer/RkBrepHealer.h"
#include "topology/RkCoEdge.h"

std::int32_t CreateBrepDataFromSurface(const RkgSurface& surface, double tolerance, RkgCountedPtr<RkBrepData>& out,
                                       std::uint8_t withVertices) {
    return RkBrepHealer::CreateBrepDataFromSurface(surface, tolerance, out, withVertices != 0);
}

std::int32_t CollectCoEdgesAtVertex(const RkBrepData& /*data*/, const RkCoEdge& coedge, std::uint8_t which,
                                    RkgArray<RkCoEdge*>& coedges, RkgArray<std::uint8_t>& atEnd) {
    // Earlier entries are discarded, so the list holds this walk's coedges alone.
    coedges.size = 0;
    RkgArray<RkgCountedPtr<RkCoEdge>> around;
    // The walk only follows links: the coedge itself is not changed.
    (void)RkBrepHealer::GetCoEdgesAroundVertex(const_cast<RkCoEdge&>(coedge), which != 0, around, atEnd);
    // The plain pointers carry no count: they are good only while the topology itself keeps the
    // coedges.
    for (std::uint32_t i = 0; i < around.size; ++i) {
        coedges.Append(around.data[i].GetPointer());
    }
    return 0;
}
