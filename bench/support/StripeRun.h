#pragma once
// The stripe road as a caller runs it on a model: the B-rep tessellation at
// the chord height and angle (degrees) with both passes, then each face's
// tessellation triangulated on its surface. False when any step fails.

#include "geometry/RkBrepModel.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace palvex::bench {

inline bool TessellateByStripes(RkBrepModel& model, double chordHeight, double angleDegrees,
                                RkGraphicParameters& parameters) {
    parameters.ChordHeight = chordHeight;
    parameters.Angle = angleDegrees;
    parameters.Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    if (model.GetTessellation(parameters) != 0) {
        return false;
    }
    RkgArray<RkFace*> faces;
    static_cast<const RkBrepData*>(model.GetBrepData())->GetFaces(faces, nullptr);
    const RkgArray<RkgCountedPtr<RkTessData>>& items = parameters.Results->Items;
    bool good = items.size == faces.size;
    for (std::uint32_t i = 0; i < items.size && i < faces.size; ++i) {
        RkTessData* item = items.data[i].GetPointer();
        if (item == nullptr || !item->IsOfType(kRkSolidFaceTessDataType) ||
            static_cast<RkSolidFaceTessData*>(item)->Triangulate(faces.data[i]->Surface().GetPointer(), 0) != 0) {
            good = false;
        }
    }
    return good;
}

}  // namespace palvex::bench
