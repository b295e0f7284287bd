// The creations of poly B-rep models from legacy faceted items and stored
// tessellations.

#include "base/RkTypeIds.h"
#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldSolidModel.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;
// Poly data holding poly faces (flag values 1 and 16: with and without
// normals) has them triangulated first.
constexpr std::uint8_t kEntitiesToNormalise = 0x11;
// The style of the whole tessellation where the data's ranges give none.
constexpr std::uint16_t kNoStyle = 0xFFFF;
// The stored tessellation whose faces are kept as poly faces.
constexpr std::uint32_t kPolyFaceTessellationKind = 1000224;

}  // namespace

std::uint32_t RkPolyBrepModel::CreateFromLegacyItem(RkRepresentationItem* source, RkPolyBrepModel*& out) {
    out = nullptr;
    if (source == nullptr) {
        return 200;
    }
    const std::uint32_t type = source->GetType();
    if (type != kRkOldFacetedSolidBrepType && type != kRkOldFacetedSurfaceType && type != kRkOldFacetedCsgSolidType) {
        return 20;
    }
    auto* legacy = dynamic_cast<RkOldSolidModel*>(source);
    if (legacy == nullptr) {
        return 20;
    }
    RkOldPolyBrep* faceted = legacy->GetPolyItem();
    if (faceted == nullptr) {
        return 200;
    }
    RkgCountedPtr<RkPolyBrepModel> model(new RkPolyBrepModel);
    model->StoreSourceType(type);
    if (RkBaseTessData* mesh = faceted->BaseTessData()) {
        model->SetBaseTessData(mesh);
    }
    if (faceted->GetStoredTessellation()) {
        model->SetStoredTessellation(faceted->GetStoredTessellation().GetPointer());
    }
    CopyItemSettings(*model, *source);
    // After the settings, whose attribute copy replaces the model's whole
    // list and would otherwise drop the tree's record.
    if (auto* csgSolid = dynamic_cast<RkOldPureCsgSolid*>(source)) {
        csgSolid->MoveRootTo(*model);
    }
    out = model.Detach();
    return 0;
}

std::uint32_t RkPolyBrepModel::CreateFromTessData(RkAnyTessData* tessellation, std::uint32_t sourceType,
                                                  RkPolyBrepModel*& out) {
    out = nullptr;
    if (tessellation == nullptr) {
        return 200;
    }
    RkgCountedPtr<RkPolyBrepModel> model(new RkPolyBrepModel);
    model->SetStoredTessellation(tessellation);
    model->SetSourceType(sourceType);
    if (tessellation->IsOfType(kPolyFaceTessellationKind) && tessellation->MakePolyFaces() != 0) {
        return kNotSupported;
    }
    out = model.Detach();
    return 0;
}

std::uint32_t RkPolyBrepModel::CreateFromPolyBrepData(RkPolyBrepData* data, std::uint32_t sourceType,
                                                      RkPolyBrepModel*& out) {
    out = nullptr;
    if (data == nullptr) {
        return 200;
    }
    // Data without points has nothing to show.
    if (!data->pool) {
        return kNotSupported;
    }
    if ((data->GetUsedEntitiesFlag() & kEntitiesToNormalise) != 0) {
        data->ConvertEntities();
    }
    const RkgCountedPtr<RkStoredSRawTessData> raw(new RkStoredSRawTessData);
    // A refused fill (ranges outside the entities) makes no model.
    const std::uint32_t filled = raw->SetFromPolyBrepData(kNoStyle, *data, 1);
    if (filled != 0) {
        return filled;
    }
    RkgCountedPtr<RkPolyBrepModel> model(new RkPolyBrepModel);
    model->SetStoredTessellation(raw.GetPointer());
    model->SetSourceType(sourceType);
    out = model.Detach();
    return 0;
}

std::uint32_t RkPolyBrepModel::CreateFromEntity(RkRepresentationItem* /*entity*/, std::uint32_t /*value*/,
                                                RkPolyBrepModel*& out) {
    out = nullptr;
    return kNotSupported;
}
