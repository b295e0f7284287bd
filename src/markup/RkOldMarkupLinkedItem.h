#pragma once
// Old-style markup links: light links (not entity references) that older
// files keep on markups, leaders, definitions and model files as an array
// under key 10151.
// Members on other floors (see docs/layout.md): serialization/product.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/references/RkLinkedItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

class RkMarkup;
class RkMarkupLeader;

// May also sit in a product relationship's markup-link list.
class PALVEX_API RkOldMarkupLinkedItem : public RkLinkedItem {
public:
    RkOldMarkupLinkedItem() noexcept = default;
    ~RkOldMarkupLinkedItem() override;

    // 1000602; also 1000043 and 1000040.
    RKG_KIND(RkLinkedItem);

    // Type id 1000602, then the shared link content.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;
};

// The array held inside the key-10151 pointer attribute.
class PALVEX_API RkArrayOfOldMarkupLinkedItem : public RkMemoryManageableObject {
public:
    RkArrayOfOldMarkupLinkedItem() noexcept = default;
    // The items shared (references added).
    RkArrayOfOldMarkupLinkedItem(const RkArrayOfOldMarkupLinkedItem& other) = default;
    RkArrayOfOldMarkupLinkedItem& operator=(const RkArrayOfOldMarkupLinkedItem&) = delete;
    ~RkArrayOfOldMarkupLinkedItem() override;

    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>& Items() noexcept { return items; }
    const RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>& Items() const noexcept { return items; }

private:
    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> items;
};

// Old-style links live under key 10151 in an RkPointerAttribute (flag bytes
// 1 and 0). On markups, leaders, definitions and model files the attribute
// holds an RkArrayOfOldMarkupLinkedItem; on an imported solid it holds the
// product relationship the solid stands for. The three untyped functions
// are the entry itself; the typed ones work through them.

// The object held by the key-10151 attribute, one reference added, or null.
PALVEX_API RkgCountedPtr<RkgCountedObject> OldMarkupLinkedItems(const RkgObjectWithAdditionalData& object);
// Points the key-10151 attribute at the target (null clears the pointer),
// creating the attribute when missing.
PALVEX_API void SetOldMarkupLinkedItems(RkgObjectWithAdditionalData& object, RkgCountedObject* target);
// Drops the key-10151 entry.
PALVEX_API void RemoveOldMarkupLinkedItems(RkgObjectWithAdditionalData& object);

// The object's old-style links, copied (references added) into `items`;
// empty when it keeps none or the key-10151 entry holds something else.
PALVEX_API void CopyOldMarkupLinkedItems(const RkgObjectWithAdditionalData* object,
                                         RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>& items);
// Appends the item once, creating the array (and its holder) when absent or
// filling a holder that holds none.
PALVEX_API void AddOldMarkupLinkedItem(RkgObjectWithAdditionalData* object,
                                       const RkgCountedPtr<RkOldMarkupLinkedItem>& item);
// Removes the item; the key-10151 entry goes with the last one.
PALVEX_API void RemoveOldMarkupLinkedItem(RkgObjectWithAdditionalData* object,
                                          const RkgCountedPtr<RkOldMarkupLinkedItem>& item);
// Stores or fetches the whole array; the fetch answers null when the entry
// holds none.
PALVEX_API void SetOldMarkupLinkedItems(RkgObjectWithAdditionalData* object,
                                        const RkgCountedPtr<RkArrayOfOldMarkupLinkedItem>& items);
PALVEX_API void GetOldMarkupLinkedItems(const RkgObjectWithAdditionalData* object,
                                        RkgCountedPtr<RkArrayOfOldMarkupLinkedItem>& items);
// Drops the key-10151 entry; null does nothing.
PALVEX_API void RemoveOldMarkupLinkedItems(RkgObjectWithAdditionalData* object);
// The old-style link the leader points at (the first of its key-10151
// record), or null.
PALVEX_API RkOldMarkupLinkedItem* LeaderOldLinkedItem(const RkMarkupLeader* leader);
