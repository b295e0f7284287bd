// The PRC base data of RKGEOM curves and surfaces, which live beside the
// geometry in an RkSourceForRkg under the work-object key.

#include <memory>

#include "base/attributes/RkAttributeAccess.h"
#include "base/RkSourceForRkg.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkAttributeList.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

const RkSourceForRkg* SourceOf(const RkgGeometry& object) {
    // The record reports its base's type id, so only its class tells it apart.
    return dynamic_cast<const RkSourceForRkg*>(GetPointerAttribute10000(&object));
}

}  // namespace

std::uint32_t RkSerialization::WriteBaseData(const void* object) {
    const auto* geometry = static_cast<const RkgGeometry*>(object);
    const RkSourceForRkg* source = geometry != nullptr ? SourceOf(*geometry) : nullptr;
    // Only an identified geometry carries base data, whatever else it holds.
    const bool has = source != nullptr && source->BaseData().Identifiers().CadPersistentIdentifier != 0;
    const std::uint32_t result = WriteBool(has ? 1 : 0, "has_base_information");
    if (!has) {
        return result;
    }
    WriteAttributeList(geometry->GetAdditionalDataList(), *this);
    source->BaseData().WriteNameField(*this);
    // The published base information of geometry holds one identifier, the
    // persistent one: a CAD identifier has no field here and reads back 0.
    return WriteUnsignedInteger(source->BaseData().Identifiers().CadPersistentIdentifier);
}

std::uint32_t RkDeserialization::ReadBaseDataWithAttributes(RkgGeometry* object) { return ReadBaseData(object); }

std::uint32_t RkDeserialization::ReadBaseData(RkgGeometry* object) {
    std::uint8_t has = 0;
    if (ReadBool(has) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (has == 0) {
        return 1;
    }
    std::unique_ptr<RkgAdditionalDataList> list;
    if (ReadAttributeList(list, *this) == 0) {
        return PALVEX_TRACE_READ();
    }
    RkSpecificBaseData record;
    std::uint32_t identifier = 0;
    if (record.ReadNameField(*this) == 0 || ReadUnsignedInteger(identifier) == 0) {
        return PALVEX_TRACE_READ();
    }
    record.Identifiers().CadPersistentIdentifier = identifier;
    if (object == nullptr) {
        return 1;
    }
    if (list != nullptr) {
        object->SetAdditionalDataList(list.release());
    }
    auto* source = new RkSourceForRkg();
    source->BaseData() = record;
    SetPointerAttribute10000(object, source);
    return 1;
}
