// The toolkit B-reps of a poly map's whole face, made from the face's
// extraction into exact items; defined on this floor since it uses the
// extraction parameters.

#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkPolyBrepMap.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/topology/IwBrep.h"
#include "legacy/RkBrepExtractParameters.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkStoredTessData.h"

std::int32_t RkPolyFaceMap::GetIwBreps(double tolerance, const RkCartesianTransformation3d* transformation,
                                       const RkgArray<IwBrep*>*& out) {
    out = nullptr;
    if (iwBreps.size != 0) {
        out = &iwBreps;
        return 0;
    }
    if (entityIndex > 0x7FFFFFFFu) {
        return -1;
    }
    // The face alone, as exact planar models: one per triangle of a fan or
    // strip, one per poly face or triangle.
    RkBrepExtractParameters parameters;
    parameters.FaceIndex = static_cast<std::int32_t>(entityIndex);
    parameters.LoopIndex = -1;
    parameters.EdgeIndex = -1;
    parameters.FaceList = nullptr;
    parameters.WholeFaces = 0;
    parameters.SingleItemPerFace = 0;
    parameters.FaceItemForm = 1;
    parameters.EdgeTolerance = 0.0;
    RkgArray<RkgCountedPtr<RkRepresentationItem>> items;
    if (polyBrepData != nullptr) {
        if (polyBrepData->ExtractEntity(parameters, nullptr, items) != 0) {
            return -1;
        }
    } else if (storedTessData != nullptr) {
        if (storedTessData->ExtractFaceItems(parameters, nullptr, items) != 0) {
            return -1;
        }
    } else {
        return -1;
    }
    if (items.size == 0) {
        return -1;
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* item = items.data[i].GetPointer();
        if (item == nullptr || !item->IsOfType(kRkBrepModelType)) {
            continue;
        }
        auto* model = static_cast<RkBrepModel*>(item);
        if (!model->IsTrimmedSurface()) {
            continue;
        }
        IwBrep* brep = nullptr;
        if (model->GetIwBrep(1, 0, brep) != 0 || brep == nullptr) {
            continue;
        }
        IwRkOwned<IwBrep> held(brep);
        if (transformation != nullptr && TransformIwBrep(*held, *transformation, tolerance) != 0) {
            continue;
        }
        iwBreps.Append(held.release());
    }
    out = &iwBreps;
    return 0;
}
