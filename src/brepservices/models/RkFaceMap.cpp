// The face map's life and face access; the toolkit B-reps it hands out are
// made in RkFaceMapKit.cpp.

#include "brepservices/models/RkFaceMap.h"

#include <cmath>

#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkNewPureFace.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkTransformation3d.h"
#include "iw/topology/IwBrep.h"
#include "topology/RkBrepData.h"

namespace {

// Made on first use, after RKGEOM is up, and destroyed at exit; never
// changed: a default map has no face, so nothing reaches its data.
RkBrepModel* EmptyModel() {
    static RkBrepModel empty;
    return &empty;
}

// A scale this close to 1 needs no transformation of the face B-reps.
constexpr double kUnitScaleTolerance = 1e-6;

// The model's own Cartesian transformation when it scales, else null.
RkCartesianTransformation3d* ScalingTransformationOf(const RkBrepModel& model) {
    const RkCoordinateSystem* system = model.GetCoordinateSystem();
    RkTransformation3d* own = system != nullptr ? system->GetOwnTransformation() : nullptr;
    if (own == nullptr || !own->IsOfType(kRkCartesianTransformation3dType)) {
        return nullptr;
    }
    // Held for the test; the coordinate system keeps its own reference.
    const RkgCountedPtr<RkTransformation3d> held(own);
    if (std::fabs(held->MaxScale() - 1.0) > kUnitScaleTolerance) {
        return static_cast<RkCartesianTransformation3d*>(own);
    }
    return nullptr;
}

void EmptySlots(RkgArray<IwBrep*>& slots, std::uint32_t count) {
    slots.SetCapacity(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        slots.Append(nullptr);
    }
}

}  // namespace

RkFaceMap::RkFaceMap() : model(EmptyModel()) {}

RkFaceMap::RkFaceMap(RkBrepModel* model, RkCartesianTransformation3d* transformation, double tolerance,
                     const RkConversionParameters* parameters)
    : model(model != nullptr ? model : EmptyModel()), transformation(transformation), tolerance(tolerance) {
    Bind(parameters);
}

RkFaceMap::RkFaceMap(RkBrepModel* model, const RkConversionParameters* parameters)
    : model(model != nullptr ? model : EmptyModel()), tolerance(0.001) {
    transformation = ScalingTransformationOf(*this->model);
    Bind(parameters);
}

void RkFaceMap::Bind(const RkConversionParameters* given) {
    parameters.targetScale = 1.0;
    if (given != nullptr) {
        parameters = *given;
    }
    typesHolder = new RkCurveSurfaceTypesHolder(parameters);
    reservedFlag = 0;
    // The face list is built on first access when the data has not yet.
    RkgCountedPtr<RkNewPureFace> first;
    model->GetFace(first, 0);
    faceCount = model->FaceReferences()->size;
    EmptySlots(iwBreps, faceCount);
    hasNonBSplineGeometry = model->HasOtherGeometryKinds() ? 1 : 0;
}

RkFaceMap::RkFaceMap(const RkFaceMap& other)
    : RkMemoryManageableObject(other),
      model(other.model),
      faceCount(other.faceCount),
      hasNonBSplineGeometry(other.hasNonBSplineGeometry),
      transformation(other.transformation),
      tolerance(other.tolerance),
      reservedFlag(other.reservedFlag),
      scaleFactor1(other.scaleFactor1),
      scaleFactor2(other.scaleFactor2),
      typesHolder(other.typesHolder),
      parameters(other.parameters) {
    // Slots holding B-reps would be destroyed by both maps: the copy builds
    // its own on request.
    EmptySlots(iwBreps, other.iwBreps.size);
}

RkFaceMap::~RkFaceMap() {
    for (std::uint32_t i = 0; i < iwBreps.size; ++i) {
        if (iwBreps.data[i] != nullptr) {
            iwBreps.data[i]->Destroy(1);
            iwBreps.data[i] = nullptr;
        }
    }
}

RkFace* RkFaceMap::GetFace(std::uint32_t index, RkShell** shell) const {
    if (shell != nullptr) {
        *shell = nullptr;
    }
    RkBrepData* data = model->GetBrepData();
    return data != nullptr ? data->GetFace(index, nullptr, shell) : nullptr;
}

RkBrepModel* GetSingleBrepModel(RkStep& entity) {
    RkgArray<RkBrepModel*> models;
    entity.GetBrepModels(models);
    return models.size == 1 ? models.data[0] : nullptr;
}

RkPolyBrepModel* GetSinglePolyBrepModel(RkStep& entity) {
    RkgArray<RkPolyBrepModel*> models;
    entity.GetPolyBrepModels(models);
    return models.size == 1 ? models.data[0] : nullptr;
}
