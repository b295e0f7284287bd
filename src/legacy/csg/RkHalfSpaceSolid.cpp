#include "legacy/csg/RkHalfSpaceSolid.h"

#include "base/hooks/RkWriterEntries.h"
#include "geometry/RkBrepModel.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

PALVEX_CSG_DEFINE_OPERAND(RkHalfSpaceSolid, kRkHalfSpaceSolidType)

bool RkHalfSpaceSolid::Agreed() const { return true; }

std::uint8_t RkHalfSpaceSolid::SetAgreed(std::uint8_t /*value*/) { return 1; }

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkHalfSpaceSolidAgreed, kRkHalfSpaceSolidAgreedType, kRkHalfSpaceSolidAgreedWriter)

void RkHalfSpaceSolidAgreed::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    if (!BaseSurface) {
        return;
    }
    RkgArray<RkBrepModel*> models;
    (void)BaseSurface->GetBrepModels(models);
    if (models.size == 1) {
        palvex::detail::PlaceItemBy(models.data[0], transformation);
    }
}

bool RkHalfSpaceSolidAgreed::Agreed() const { return AgreedFlag != 0; }

std::uint8_t RkHalfSpaceSolidAgreed::SetAgreed(std::uint8_t value) {
    AgreedFlag = value;
    return AgreedFlag;
}

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkHalfSpaceSolidWithPoint, kRkHalfSpaceSolidWithPointType,
                                  kRkHalfSpaceSolidWithPointWriter)

