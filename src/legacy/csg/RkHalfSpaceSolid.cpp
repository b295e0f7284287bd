#include "legacy/csg/RkHalfSpaceSolid.h"

#include "base/hooks/RkWriterEntries.h"
#include "geometry/RkBrepModel.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

RkHalfSpaceSolid::~RkHalfSpaceSolid() = default;

std::uint32_t RkHalfSpaceSolid::GetType() const { return kRkHalfSpaceSolidType; }

bool RkHalfSpaceSolid::IsOfType(std::uint32_t type) const {
    return type == kRkHalfSpaceSolidType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkHalfSpaceSolid::Clone() const { return new RkHalfSpaceSolid(*this); }

bool RkHalfSpaceSolid::Agreed() const { return true; }

std::uint8_t RkHalfSpaceSolid::SetAgreed(std::uint8_t /*value*/) { return 1; }

RkHalfSpaceSolidAgreed::~RkHalfSpaceSolidAgreed() = default;

std::uint32_t RkHalfSpaceSolidAgreed::Write(void* argument) {
    return CallWriterEntry(kRkHalfSpaceSolidAgreedWriter, this, argument);
}

std::uint32_t RkHalfSpaceSolidAgreed::GetType() const { return kRkHalfSpaceSolidAgreedType; }

bool RkHalfSpaceSolidAgreed::IsOfType(std::uint32_t type) const {
    return type == kRkHalfSpaceSolidAgreedType || RkHalfSpaceSolid::IsOfType(type);
}

RkCsgBooleanOperand* RkHalfSpaceSolidAgreed::Clone() const { return new RkHalfSpaceSolidAgreed(*this); }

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

RkHalfSpaceSolidWithPoint::~RkHalfSpaceSolidWithPoint() = default;

std::uint32_t RkHalfSpaceSolidWithPoint::Write(void* argument) {
    return CallWriterEntry(kRkHalfSpaceSolidWithPointWriter, this, argument);
}

std::uint32_t RkHalfSpaceSolidWithPoint::GetType() const { return kRkHalfSpaceSolidWithPointType; }

bool RkHalfSpaceSolidWithPoint::IsOfType(std::uint32_t type) const {
    return type == kRkHalfSpaceSolidWithPointType || RkHalfSpaceSolid::IsOfType(type);
}

RkCsgBooleanOperand* RkHalfSpaceSolidWithPoint::Clone() const { return new RkHalfSpaceSolidWithPoint(*this); }
