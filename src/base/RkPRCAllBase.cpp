#include "base/RkPRCAllBase.h"

#include "base/RkAdditionalDataKeys.h"
#include "base/RkTypeIds.h"

namespace {

// What to do with a null father or a null linked item in the record.
enum class NullEntries { Raise, Skip };

// The record of fathers is an RkPointerAttribute under key 10200. Nothing can
// create one yet: the pointer attributes and the fathers' array come with the
// additional-data attributes, and the walk over the fathers lands with them.
// That walk must honour `nullEntries`: the destructor passes Skip, because a
// destructor never throws.
void DetachFromFathers(RkPRCAllBase& object, [[maybe_unused]] NullEntries nullEntries) {
    const RkgAdditionalDataList* const list = object.GetAdditionalDataList();
    if (list == nullptr) {
        return;
    }
    const RkgCountedPtr<RkgAdditionalData> record = object.GetAdditionalData(kRkCyclicReferenceFathersKey);
    if (record.IsNull() || !record.GetPointer()->IsOfType(kRkPointerAttributeType)) {
        return;
    }
}

}  // namespace

RkPRCAllBase& RkPRCAllBase::operator=(const RkPRCAllBase& other) {
    if (this == &other) {
        return *this;
    }
    RemoveCyclicReferenceFathers();
    RkMemoryManageableObject::operator=(other);
    return *this;
}

RkPRCAllBase::~RkPRCAllBase() { DetachFromFathers(*this, NullEntries::Skip); }

RkgCountedPtr<RkMarkupLinkedItem>* RkPRCAllBase::GetLinkedItems(std::uint32_t& count) {
    count = 0;
    return nullptr;
}

// An array lives under key 11000 only once the modeller attributes exist; until
// then no entry of that kind (1001002) can be attached, so both answer null.
RkArrayOfModellerAttributes* RkPRCAllBase::GetModellerAttributes() { return nullptr; }

RkArrayOfModellerAttributes* RkPRCAllBase::GetModellerAttributes() const { return nullptr; }

bool RkPRCAllBase::HasModellerAttributes() { return GetModellerAttributes() != nullptr; }

void RkPRCAllBase::WritePRC(RkSerialization&) {}

std::uint32_t RkPRCAllBase::PrepareWritePRC(RkSerializationWriteContext&) { return 0; }

std::uint32_t RkPRCAllBase::ReadPRC(RkDeserialization&) { return 0; }

void RkPRCAllBase::PrepareSerialize(RkSerializationWriteContext&) {}

void RkPRCAllBase::RemoveCyclicReferenceFathers() { DetachFromFathers(*this, NullEntries::Raise); }
