/*
 * Keeps a list of counted entries on an object, created on first use and searched linearly by key.
 * Lookup and removal by key both go through FindAdditionalData, so with duplicate keys they act on
 * the earliest entry. Copying and assignment clone the list, while assignment and destruction
 * replace it through SetAdditionalDataList, so no two objects share one.
 */
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

#include <new>

#include "rkgeom/core/RkStrongAssertFailed.h"

RkgObjectWithAdditionalData::RkgObjectWithAdditionalData(const RkgObjectWithAdditionalData& other)
    : RkgCountedObjectWithType(other), additionalDataList(other.CloneAdditionalDataList()) {}

RkgObjectWithAdditionalData& RkgObjectWithAdditionalData::operator=(const RkgObjectWithAdditionalData& other) {
    // Without this test, self-assignment would replace the list and its entries by clones, and
    // pointers to the old list would dangle.
    if (this == &other) {
        return *this;
    }
    RkgCountedObjectWithType::operator=(other);
    // The clone is complete before the old list is freed, so a throw while cloning leaves the
    // target's entries as they were.
    SetAdditionalDataList(other.CloneAdditionalDataList());
    return *this;
}

static_assert(sizeof(RkgObjectWithAdditionalData) == 3 * sizeof(void*) || sizeof(void*) != 8,
              "the write mark lives in the padding after the reference count");

RkgObjectWithAdditionalData::~RkgObjectWithAdditionalData() {
    SetAdditionalDataList(nullptr);
}

std::int32_t RkgObjectWithAdditionalData::FindAdditionalData(std::uint32_t key) const {
    if (additionalDataList == nullptr) {
        return -1;
    }
    const RkgAdditionalDataList& list = *additionalDataList;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        // A slot may hold null; it matches no key but still counts in the index.
        const RkgAdditionalData* entry = list.data[i].GetPointer();
        if (entry != nullptr && entry->GetKey() == key) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

RkgCountedPtr<RkgAdditionalData> RkgObjectWithAdditionalData::GetAdditionalData(std::uint32_t key) const {
    const std::int32_t index = FindAdditionalData(key);
    if (index < 0) {
        return RkgCountedPtr<RkgAdditionalData>();
    }
    return additionalDataList->data[index];
}

void RkgObjectWithAdditionalData::AddAdditionalData(RkgAdditionalData* entry) {
    if (entry == nullptr) {
        return;
    }
    // Counted before anything can raise, so a failure releases a fresh entry.
    const RkgCountedPtr<RkgAdditionalData> held(entry);
    if (additionalDataList == nullptr) {
        RkgAdditionalDataList* const list = new (std::nothrow) RkgAdditionalDataList();
        if (list == nullptr) {
            RaiseStrongAssert();
        }
        // Attached before the append: if that raises, the object is left owning an empty list.
        additionalDataList = list;
    }
    additionalDataList->Append(held);
}

void RkgObjectWithAdditionalData::RemoveAdditionalData(std::uint32_t key) {
    const std::int32_t index = FindAdditionalData(key);
    if (index >= 0) {
        RemoveAdditionalDataAt(static_cast<std::uint32_t>(index));
    }
}

void RkgObjectWithAdditionalData::RemoveAdditionalDataAt(std::uint32_t index) {
    if (additionalDataList == nullptr || index >= additionalDataList->size) {
        return;
    }
    RkgAdditionalDataList& list = *additionalDataList;
    list.RemoveAt(index);
    // The vacated slot would keep its reference until written again; an entry
    // taken off the object is released now, so what it holds goes with it.
    list.data[list.size].Release();
}

void RkgObjectWithAdditionalData::SetAdditionalDataList(RkgAdditionalDataList* listOrNull) {
    // Handing back the list already held must not delete it.
    if (listOrNull == additionalDataList) {
        return;
    }
    RkgAdditionalDataList* const old = additionalDataList;
    // The field is switched first, so code run by the entries' destructors never meets the dying
    // list through this object.
    additionalDataList = listOrNull;
    delete old;
}

RkgAdditionalDataList* RkgObjectWithAdditionalData::CloneAdditionalDataList() const {
    if (additionalDataList == nullptr) {
        return nullptr;
    }
    const RkgAdditionalDataList& source = *additionalDataList;
    RkgAdditionalDataList* const copy = new (std::nothrow) RkgAdditionalDataList();
    if (copy == nullptr) {
        RaiseStrongAssert();
    }
    // Until it is returned the copy has no owner, so a throw from growing it or from an entry's
    // Clone must free it here. Null slots are copied as null, which keeps the indexes equal to the
    // source's.
    try {
        copy->Reserve(source.size);
        for (std::uint32_t i = 0; i < source.size; ++i) {
            const RkgAdditionalData* entry = source.data[i].GetPointer();
            copy->Append(RkgCountedPtr<RkgAdditionalData>(entry != nullptr ? entry->Clone() : nullptr));
        }
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}
