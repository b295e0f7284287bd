#include "base/RkPRCAllBase.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/hooks/RkLinkedItemAccess.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// What to do with a null father or a null linked item in the record.
enum class NullEntries { Raise, Skip };

// Returns false when a null entry ends the walk (Skip) and raises for Raise.
bool AcceptsEntry(bool isNull, NullEntries nullEntries) {
    if (!isNull) {
        return true;
    }
    if (nullEntries == NullEntries::Raise) {
        RaiseStrongAssert();
    }
    return false;
}

// Empties every link of a father that targets this object. The object may be
// in its destructor or assignment, so the link lets go by a plain decrement
// and never deletes it. The destructor passes Skip: a destructor never throws.
void ClearFathersLinks(RkPRCAllBase& object, const RkArrayOfCyclicReferenceFathers& record, NullEntries nullEntries) {
    for (std::uint32_t i = 0; i < record.GetCount(); ++i) {
        RkPRCAllBase* const father = record.GetFather(i);
        if (!AcceptsEntry(father == nullptr, nullEntries)) {
            continue;
        }
        std::uint32_t count = 0;
        const RkgCountedPtr<RkMarkupLinkedItem>* const items = father->GetLinkedItems(count);
        const palvex::detail::LinkedItemAccess& access = palvex::detail::LinkedItems();
        for (std::uint32_t j = 0; items != nullptr && j < count; ++j) {
            if (!AcceptsEntry(items[j].IsNull(), nullEntries)) {
                continue;
            }
            RkMarkupLinkedItem& item = *items[j].GetPointer();
            if (access.target(item) == &object) {
                access.forgetTarget(item);
            }
        }
    }
}

void DetachFromFathers(RkPRCAllBase& object, NullEntries nullEntries) {
    if (object.GetAdditionalDataList() == nullptr) {
        return;
    }
    const std::int32_t index = object.FindAdditionalData(kRkCyclicReferenceFathersKey);
    if (index < 0) {
        return;
    }
    const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(&object);
    if (record == nullptr) {
        return;
    }
    ClearFathersLinks(object, *record, nullEntries);
    object.RemoveAdditionalDataAt(static_cast<std::uint32_t>(index));
    if (object.GetAdditionalDataList()->size == 0) {
        object.SetAdditionalDataList(nullptr);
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

RkArrayOfModellerAttributes* RkPRCAllBase::GetModellerAttributes() {
    return palvex::detail::ModellerAttributesOf(*this);
}

RkArrayOfModellerAttributes* RkPRCAllBase::GetModellerAttributes() const {
    return palvex::detail::ModellerAttributesOf(*this);
}

bool RkPRCAllBase::HasModellerAttributes() { return GetModellerAttributes() != nullptr; }

void RkPRCAllBase::WritePRC(RkSerialization&) {}

void RkPRCAllBase::PrepareSerialize(RkSerializationWriteContext&) {}

void RkPRCAllBase::RemoveCyclicReferenceFathers() { DetachFromFathers(*this, NullEntries::Raise); }
