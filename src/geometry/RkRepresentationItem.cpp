/*
 * Supplies the default behaviour of geometry items and the state they share: a coordinate system
 * pointer, a counted stored tessellation and a private attribute that records a source entity.
 * Many defaults do nothing and answer 0, while others answer 0xFFFFFFFF, so a derived class has to
 * override whatever it really supports. Source entity access runs through one lookup, which checks
 * the attribute's type before the reading and writing methods use it. Copying has two routes, the
 * copy constructor and CopyItemSettings, which differ in the adoption mark and the stored
 * tessellation.
 */
#include "geometry/RkRepresentationItem.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;

// Kinds whose items have nothing to turn into a poly form.
constexpr std::uint32_t kKindsWithoutPolyForm[] = {
    kRkPointType,           kRkPointSetType,          kRkCoordinateSystemType, kRkOldFacetedCsgSolidType,
    kRkOldFacetedSurfaceType, kRkPolyBrepModelType, kRkPolyWireType,
};

}  // namespace

// The pointer returned is borrowed: the local counted reference ends with this call, and the
// item's own attribute list is what keeps the entry alive. Do not use it after the record has been
// removed.
RkPHasAttribute* palvex::detail::SourceEntry(const RkRepresentationItem& item) {
    const RkgCountedPtr<RkgAdditionalData> entry = item.GetAdditionalData(kRkRepresentationItemPrivateKey);
    // The type is tested before the downcast, so an entry of another kind under the same key
    // counts as no record.
    if (!entry || !entry->IsOfType(kRkPHasAttributeType)) {
        return nullptr;
    }
    return static_cast<RkPHasAttribute*>(entry.GetPointer());
}

RkRepresentationItem::RkRepresentationItem(const RkRepresentationItem& other)
    : RkStep(other), coordinateSystem(other.coordinateSystem), storedTessellation(other.storedTessellation) {
    // Only the adoption bit is cleared and the other behaviour bits survive: 0x8005 becomes
    // 0x0005. The record is the copy's own, so the source keeps its mark. The cast is needed
    // because the expression is promoted to int.
    if (RkSpecificBaseData* record = GetSpecificBaseData()) {
        record->SetBehaviour(static_cast<std::uint16_t>(record->GetBehaviour() & ~kRkAdoptedItemBit));
    }
}

RkRepresentationItem::~RkRepresentationItem() = default;

RKG_DEFINE_KIND(RkRepresentationItem, kRkRepresentationItemType)

std::uint32_t RkRepresentationItem::GetPRCType() const { return 0; }

void RkRepresentationItem::WritePRC(RkSerialization& /*stream*/) {}

void RkRepresentationItem::ReservedHook(void* /*argument*/) {}

std::uint32_t RkRepresentationItem::EntityCount() const { return 1; }

std::uint32_t RkRepresentationItem::TessellatedEntityCount() const { return 1; }

std::uint32_t RkRepresentationItem::Transform(const RkTransformation3d& transformation) {
    RkCoordinateSystem* moved = nullptr;
    const std::uint32_t status = palvex::detail::MovedCoordinateSystemEntry(coordinateSystem, transformation, moved);
    coordinateSystem = moved;
    return status;
}

std::uint32_t RkRepresentationItem::ComputeBoundingBox(double /*box*/[6], std::uint8_t /*flag*/) {
    return kNotSupported;
}

std::uint32_t RkRepresentationItem::GetTessellation(RkGraphicParameters& /*parameters*/) { return kNotSupported; }

// A poly wire does not override this and gets its 0 from the list of kinds. An item class that is
// neither listed nor overrides this reports 0xFFFFFFFF.
std::uint32_t RkRepresentationItem::MakePolyItem(std::uint8_t /*force*/, RkProductTessellation& /*tessellation*/,
                                                 std::uint8_t* /*unused*/) {
    for (const std::uint32_t kind : kKindsWithoutPolyForm) {
        if (IsOfType(kind)) {
            return 0;
        }
    }
    return kNotSupported;
}

bool RkRepresentationItem::IsEmpty() const { return false; }

std::uint32_t RkRepresentationItem::Extract(RkExtractParameters /*parameters*/, double /*tolerance*/,
                                            RkgArray<RkgCountedPtr<RkRepresentationItem>>& /*output*/) {
    return 0;
}

std::uint32_t RkRepresentationItem::ComputeGraphics(RkGraphicsRequest& /*request*/) { return 0; }

// The 0 does not mean that the tessellation was kept: this default ignores the pointer, and the
// default BaseTessData goes on answering null.
std::uint32_t RkRepresentationItem::SetBaseTessData(RkBaseTessData* /*tessellation*/) { return 0; }

std::uint32_t RkRepresentationItem::RemoveBaseTessData() { return 0; }

RkBaseTessData* RkRepresentationItem::BaseTessData() const { return nullptr; }

std::uint32_t RkRepresentationItem::CollectItems(RkgArray<RkRepresentationItem*>& items) {
    items.Reserve(items.size + 1);
    items.Append(this);
    return 0;
}

std::uint32_t RkRepresentationItem::CollectGeometries(RkgArray<RkgCountedObjectWithType*>& /*geometries*/) {
    return 0;
}

std::uint32_t RkRepresentationItem::Convert(const RkBrepConversionOptions& /*options*/,
                                            RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& /*references*/,
                                            RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& /*holders*/) {
    return 0;
}

// The pointer stored may differ from the one passed in, so callers should continue with the answer
// and not with their argument.
RkCoordinateSystem* RkRepresentationItem::AssignCoordinateSystem(RkCoordinateSystem* system) {
    coordinateSystem = palvex::detail::AssignedCoordinateSystemEntry(system);
    return coordinateSystem;
}

std::uint32_t RkRepresentationItem::MakePolyTessellation() {
    if (!storedTessellation) {
        return kNotSupported;
    }
    return storedTessellation.Get()->MakePolyFaces();
}

std::uint32_t RkRepresentationItem::SetSourceEntity(RkCsgBooleanOperand* entity) { return RecordSourceEntity(entity); }

std::uint32_t RkRepresentationItem::RecordSourceEntity(RkgCountedObjectWithType* entity) {
    if (entity == nullptr) {
        RemoveAdditionalData(kRkRepresentationItemPrivateKey);
        return 0;
    }
    // An existing entry gets the new value in place, so recording a second entity replaces the
    // first and does not add another attribute under the key.
    if (RkPHasAttribute* entry = palvex::detail::SourceEntry(*this)) {
        entry->SetValue(entity);
        return 0;
    }
    AddAdditionalData(new RkPHasAttribute(kRkRepresentationItemPrivateKey, entity, 1, 1));
    return 0;
}

// Null covers three cases: no record, a record without a value, and a value of another kind. The
// tests must keep this order, as each one relies on the one before. The kind test is also what
// permits the downcast in GetSourceCsgSelect.
RkgCountedObjectWithType* RkRepresentationItem::SourceEntityOfKind(std::uint32_t type) const {
    const RkPHasAttribute* entry = palvex::detail::SourceEntry(*this);
    if (entry == nullptr || entry->GetValue() == nullptr || !entry->GetValue()->IsOfType(type)) {
        return nullptr;
    }
    return entry->GetValue();
}

RkCsgBooleanOperand* RkRepresentationItem::GetSourceCsgSelect() const {
    return static_cast<RkCsgBooleanOperand*>(SourceEntityOfKind(kRkCsgBooleanOperandType));
}

// A source without a record or without attributes leaves the target's own ones in place, whereas
// the coordinate system is overwritten even by null. The stored tessellation is not touched, so a
// caller that wants it shared must set it separately.
std::uint32_t RkRepresentationItem::CopyItemSettings(RkRepresentationItem& target,
                                                     const RkRepresentationItem& source) {
    if (const RkSpecificBaseData* record = source.GetSpecificBaseData()) {
        target.SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (source.GetAdditionalDataList() != nullptr) {
        target.SetAdditionalDataList(source.CloneAdditionalDataList());
    }
    target.coordinateSystem = source.coordinateSystem;
    return 0;
}

std::uint32_t palvex::detail::SumItemCounts(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                            std::uint32_t (RkRepresentationItem::*count)() const) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // The call through the member pointer is still virtual, so each item answers with its own
        // override. With EntityCount, a plain item and a set of 3 members give 1 + 3 = 4, and an
        // empty list gives 0.
        sum += (items.data[i].Get()->*count)();
    }
    return sum;
}

// The cast is unchecked: the caller must pass an object that is a representation item.
RkgCountedObjectWithType* palvex::detail::CloneRepresentationItem(const RkgCountedObjectWithType& item) {
    return static_cast<const RkRepresentationItem&>(item).Clone();
}

std::uint32_t RkRepresentationItem::Write(void* argument) { return CallWriterEntry(kRkRepresentationItemWriter, this, argument); }
