/*
 * Keeps the identity, copy and tessellation rules of an item that exists only as a mesh. Two
 * tessellations are involved, the stored one of the item base and the PRC one held here. The
 * source type, recorded apart from both, decides whether the model counts as a faceted solid or
 * shell.
 */
#include "geometry/RkPolyBrepModel.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kPolyBrepModelPRCType = 237;

}  // namespace

RkPolyBrepModel::RkPolyBrepModel(const RkPolyBrepModel& other)
    : RkRepresentationItem(other), baseTessellation(other.baseTessellation), sourceType(other.sourceType) {}

RkPolyBrepModel::~RkPolyBrepModel() = default;

RKG_DEFINE_KIND(RkPolyBrepModel, kRkPolyBrepModelType)

std::uint32_t RkPolyBrepModel::GetPRCType() const { return kPolyBrepModelPRCType; }

std::uint32_t RkPolyBrepModel::GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) {
    models.Clear();
    // The array gets a plain pointer without a reference, so the entry is valid only while this
    // model lives.
    models.Append(this);
    return 0;
}

bool RkPolyBrepModel::IsEmpty() const { return true; }

RKG_DEFINE_CLONE(RkPolyBrepModel, RkRepresentationItem)

RkRepresentationItem* RkPolyBrepModel::ShallowCopy() const { return new RkPolyBrepModel(*this); }

std::uint32_t RkPolyBrepModel::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DTessDataType,
                                             static_cast<bool>(GetStoredTessellation()));
}

std::uint32_t RkPolyBrepModel::RemoveBaseTessData() {
    // The flag tells the helper whether a stored tessellation would remain, because the item's
    // last one must not be released.
    return palvex::detail::ReleaseBaseTessData(baseTessellation, static_cast<bool>(GetStoredTessellation()));
}

RkBaseTessData* RkPolyBrepModel::BaseTessData() const { return baseTessellation.GetPointer(); }

void RkPolyBrepModel::SetSourceType(std::uint32_t type) noexcept {
    if (type == kRkOldFacetedSolidBrepType || type == kRkOldFacetedSurfaceType) {
        sourceType = type;
    }
}

// SetSourceType ignores the CSG id, so that value has to arrive another way, such as
// StoreSourceType.
bool RkPolyBrepModel::IsFacetedSolid() const noexcept {
    return sourceType == kRkOldFacetedSolidBrepType || sourceType == kRkOldFacetedCsgSolidType;
}

// With the default source type 0 this and IsFacetedSolid are both false, so false here does not
// imply a solid.
bool RkPolyBrepModel::IsFacetedShell() const noexcept { return sourceType == kRkOldFacetedSurfaceType; }

std::uint32_t RkPolyBrepModel::Write(void* argument) { return CallWriterEntry(kRkPolyBrepModelWriter, this, argument); }
