// The toolkit B-reps a face map hands out: its own slot copies of the
// B-reps cached on the faces under key 10100.

#include <cmath>
#include <cstdint>

#include "brepservices/models/RkBrepModelKit.h"
#include "brepservices/models/RkFaceMap.h"
#include "brepservices/models/RkIwBrepPointer.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/topology/IwBrep.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

// The tolerance the scale factors raise a face's conversion to, at model
// scale 1 and factors 1.
constexpr double kScaledTolerance = 0.001;

// The scale of the model's own transformation; 1.0 without one.
double ModelScale(const RkBrepModel& model) {
    const RkCoordinateSystem* system = model.GetCoordinateSystem();
    const RkTransformation3d* own = system != nullptr ? system->GetOwnTransformation() : nullptr;
    return own != nullptr ? own->MaxScale() : 1.0;
}

// The face's cached B-rep when it was built with these parameters and
// types; else a new one made from the owner model's one-face conversion and
// cached on the face (the face keeps owning it). Null when none can be made.
IwBrep* FindOrCreateFaceIwBrep(RkBrepData& data, RkFace& face, std::int32_t index,
                               const RkConversionParameters& parameters,
                               const RkgCountedPtr<RkCurveSurfaceTypesHolder>& typesHolder) {
    if (face.FindAdditionalData(kRkIwBrepPointerKey) >= 0) {
        const RkgCountedPtr<RkgAdditionalData> entry = face.GetAdditionalData(kRkIwBrepPointerKey);
        // An entry of another class under the key (a file read back can hold
        // one) is no cache record, and neither is one without B-rep.
        const auto* record = dynamic_cast<const RkIwBrepPointer*>(entry.GetPointer());
        if (record != nullptr && record->GetIwBrep() != nullptr && record->IsBuiltWith(parameters, typesHolder)) {
            return record->GetIwBrep();
        }
        face.RemoveAdditionalData(kRkIwBrepPointerKey);
    }
    RkRepresentationItem* owner = data.GetOwner();
    if (owner == nullptr || !owner->IsOfType(kRkBrepModelType)) {
        return nullptr;
    }
    IwBrep* made = nullptr;
    if (MakeFaceIwBrep(*static_cast<RkBrepModel*>(owner), index, made, 1, parameters) != 0 || made == nullptr) {
        return nullptr;
    }
    IwRkOwned<IwBrep> held(made);
    RkIwBrepPointer* record = new RkIwBrepPointer(held.get(), parameters, typesHolder);
    if (record == nullptr) {
        return nullptr;
    }
    // The record owns the B-rep from here on.
    face.AddAdditionalData(record);
    return held.release();
}

}  // namespace

std::int32_t RkFaceMap::GetIwBrep(std::int32_t index, IwBrep*& out) {
    out = nullptr;
    if (index < 0 || static_cast<std::uint32_t>(index) >= faceCount || static_cast<std::uint32_t>(index) >= iwBreps.size) {
        return -1;
    }
    if (iwBreps.data[index] != nullptr) {
        out = iwBreps.data[index];
        return 0;
    }
    RkBrepData* data = model->GetBrepData();
    std::uint8_t orientation = 2;
    RkFace* face = data != nullptr ? data->GetFace(static_cast<std::uint32_t>(index), &orientation) : nullptr;
    if (face == nullptr) {
        return -1;
    }
    const double savedTolerance = parameters.tolerance;
    if (scaleFactor1 != 0.0 && scaleFactor2 != 0.0) {
        const double raised = kScaledTolerance / (ModelScale(*model) * scaleFactor1 * scaleFactor2);
        // A zero scale gives no usable bound.
        if (std::isfinite(raised) && raised > parameters.tolerance) {
            parameters.tolerance = raised;
        }
    }
    IwBrep* cached = FindOrCreateFaceIwBrep(*data, *face, index, parameters, typesHolder);
    parameters.tolerance = savedTolerance;
    IwRkContext* context = IwRkGetKitContext();
    if (cached == nullptr || context == nullptr) {
        return -1;
    }
    IwRkOwned<IwBrep> copy(IwBrep::Create(context, *cached));
    if (!copy) {
        return -1;
    }
    if (transformation != nullptr && TransformIwBrep(*copy, *transformation, tolerance) != 0) {
        return -1;
    }
    iwBreps.data[index] = copy.release();
    out = iwBreps.data[index];
    return 0;
}

std::int32_t RkFaceMap::GetFaceIwBrep(RkStep& entity, std::uint32_t index, double tolerance,
                                      RkCartesianTransformation3d* transformation, IwBrep*& out) {
    out = nullptr;
    RkBrepModel* model = GetSingleBrepModel(entity);
    if (model == nullptr || model->GetBrepData() == nullptr || index > 0x7FFFFFFFu) {
        return -1;
    }
    RkFaceMap map(model, transformation, tolerance, nullptr);
    IwBrep* own = nullptr;
    IwRkContext* context = IwRkGetKitContext();
    if (map.GetIwBrep(static_cast<std::int32_t>(index), own) != 0 || own == nullptr || context == nullptr) {
        return -1;
    }
    out = IwBrep::Create(context, *own);
    return out != nullptr ? 0 : -1;
}
