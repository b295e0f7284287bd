// The B-rep model made from a legacy solid or surface item.

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldSolidModel.h"
#include "topology/RkBrepData.h"

std::uint32_t RkBrepModel::CreateFromOldModel(RkRepresentationItem* entity, RkBrepModel*& out,
                                              RkSpecificBaseData*& record) {
    out = nullptr;
    record = nullptr;
    if (entity == nullptr) {
        return 200;
    }
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
    const std::uint32_t type = entity->GetType();
    RkOldPureBrep* brep = nullptr;
    RkOldPureCsgSolid* csgSolid = nullptr;
    switch (type) {
        case kRkOldManifoldSolidBrepType:
        case kRkOldShellBasedSurfaceModelType:
        case kRkOldCsgSolidType:
        case kRkOldFeatureBasedSolidType: {
            auto* solid = dynamic_cast<RkOldSolidModel*>(entity);
            if (solid == nullptr) {
                return 20;
            }
            brep = solid->GetBrepItem();
            if (type == kRkOldCsgSolidType) {
                csgSolid = dynamic_cast<RkOldPureCsgSolid*>(entity);
            } else if (auto* featureSolid = dynamic_cast<RkOldFeatureBasedSolid*>(entity)) {
                model->sourceFeatureElements = featureSolid->Elements();
            }
            if (brep != nullptr) {
                record = brep->GetSpecificBaseData();
            }
            break;
        }
        case kRkOldUntrimmedSurfaceType:
        case kRkOldTrimmedSurfaceType:
            brep = entity->IsOfType(kRkOldPureBrepType) ? dynamic_cast<RkOldPureBrep*>(entity) : nullptr;
            break;
        default:
            return 20;
    }
    if (brep != nullptr && brep->BrepData()) {
        model->SetBrepData(brep->BrepData());
    }
    model->sourceType = type;
    if (type == kRkOldFeatureBasedSolidType || type == kRkOldCsgSolidType) {
        model->sourceType = 0;
        if (model->DeriveSourceType() != 0) {
            model->sourceType = kRkOldManifoldSolidBrepType;
        }
    }
    if (const RkSpecificBaseData* own = entity->GetSpecificBaseData()) {
        model->SetSpecificBaseData(new RkSpecificBaseData(*own));
    }
    if (brep != nullptr) {
        if (RkBaseTessData* mesh = brep->BaseTessData()) {
            model->SetBaseTessData(mesh);
        }
        if (brep->GetStoredTessellation()) {
            model->SetStoredTessellation(brep->GetStoredTessellation().GetPointer());
        }
    }
    model->SetCoordinateSystem(entity->GetCoordinateSystem());
    if (entity->GetAdditionalDataList() != nullptr) {
        model->SetAdditionalDataList(entity->CloneAdditionalDataList());
    }
    // After the attribute copy, which replaces the model's whole list and
    // would otherwise drop the root's record.
    if (csgSolid != nullptr) {
        csgSolid->MoveRootTo(*model);
    }
    out = model.Detach();
    return 0;
}
