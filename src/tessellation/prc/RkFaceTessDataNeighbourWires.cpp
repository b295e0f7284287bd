// Wires of face records along the borders they share with other faces.
#include <cstdint>

#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/prc/RkTessDataIteratorEntitiesBounds.h"
#include "tessellation/stored/FaceBorderWires.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

// Leaves this record and the target unchanged; the findings go into the table under faceNumber. A
// face without triangles enters nothing, and the result is 0 either way.
std::uint32_t RkFaceTessData::CollectBorderEdges(const Rk3DTessData& target, std::uint32_t faceNumber,
                                                 RkTessConversionBuffer& table) const {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    RkTessDataIteratorEntitiesBounds outlines(*this, target, RkTessDataIterator::kNoStyle, 0);
    // The helper pulls one outline at a time through the lambda, which turns false once GetNext
    // returns anything but 0. The size passed is that of the whole target's index array, not of
    // this face's run.
    palvex::detail::EnterFaceBorderEdges(
        triangles, target.triangulatedIndices.size,
        [&](RkgArray<std::uint32_t>& ring) { return outlines.GetNext(ring) == 0; }, table, faceNumber);
    return 0;
}

// Hands the helper the target's shared wire indices to work on. Its result is dropped, so callers
// get 0 whatever it reports.
std::uint32_t RkFaceTessData::BuildNeighbourWires(Rk3DTessData& target, std::uint32_t faceNumber,
                                                  RkTessConversionBuffer& table) {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    (void)palvex::detail::BuildFaceNeighbourWires(*this, target.wireIndices, triangles, table, faceNumber);
    return 0;
}
