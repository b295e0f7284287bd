#pragma once
// The UV a face tessellation's stripes give their points: the start a
// surface projection takes for a point that float rounding may have put
// just outside the face's domain.

#include <cstdint>
#include <unordered_map>

#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace palvex::host {

// Pool index -> UV, from the loop stripes, then the fill stripes; the first
// stripe to give a point keeps it.
inline std::unordered_map<std::uint32_t, Point2> StripeUVs(const RkSolidFaceTessData& face) {
    std::unordered_map<std::uint32_t, Point2> uvs;
    for (const RkgArray<RkArrayOfStripes>* list : {&face.loopStripes, &face.fillStripes}) {
        for (std::uint32_t l = 0; l < list->size; ++l) {
            const RkArrayOfStripes& stripes = list->data[l];
            for (std::uint32_t k = 0; k < stripes.stripes.size; ++k) {
                const RkStripe* s = stripes.stripes.data[k].GetPointer();
                for (std::uint32_t j = 0; s != nullptr && j < s->pointIndices.size && j < s->uvs.size; ++j) {
                    uvs.emplace(s->pointIndices.data[j], Point2(s->uvs.data[j].u, s->uvs.data[j].v));
                }
            }
        }
    }
    return uvs;
}

}  // namespace palvex::host
