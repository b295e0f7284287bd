#pragma once
// The additional-data entry (key 11000) holding an entity's modeller
// attributes, its conversion to and from the typed physical-property entries
// (keys 201, 10500 to 10503), and the attachment to an object.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "base/attributes/RkModellerAttribute.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

class PALVEX_API RkArrayOfModellerAttributes : public RkgAdditionalData {
public:
    // Key 11000, flags 1 and 1, no attributes.
    RkArrayOfModellerAttributes() noexcept;
    RkArrayOfModellerAttributes(const RkArrayOfModellerAttributes& other) = default;
    RkArrayOfModellerAttributes& operator=(const RkArrayOfModellerAttributes&) = delete;
    ~RkArrayOfModellerAttributes() override;

    // Slot 1: 1001002; slot 2: 1001002, else the base's ids.
    RKG_KIND(RkgAdditionalData);
    // Slot 5: a copy, null when the allocation fails.
    RkgAdditionalData* Clone() const override;
    // Slot 6: type id, key and flags, the count, then each attribute in the
    // single-value form.
    std::uint32_t Serialize(RkgSerialization& stream) const override;
    // Slot 7 (after the type id): the array is replaced only when every
    // attribute was read; 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkgDeserialization& stream) override;

    // Appends a copy of every attribute to the target; with `replace`, an
    // attribute overwrites the first target attribute of the same display
    // title instead.
    void CollectModellerAttributes(RkgArray<RkModellerAttribute>& target, std::uint8_t replace) const;
    // Appends the attributes an additional-data entry stands for: a physical
    // property entry of the right kind and count, or (unless `skipArrays`) the
    // attributes of another attribute array. 1 when the entry was one of
    // these (an empty array included), else 0.
    std::uint8_t AddFromAdditionalData(const RkgAdditionalData* entry, std::uint8_t skipArrays);
    // The inverse: physical properties become typed entries of the list, the
    // other attributes go to its key-11000 array (created when missing).
    void StoreAsAdditionalData(RkgAdditionalDataList& list) const;
    void DistributeToAdditionalData(RkgAdditionalDataList& list) const { StoreAsAdditionalData(list); }

    RkgArray<RkModellerAttribute> attributes;
};

// The first entry of the list with that key, counted, into `out` (null when
// none). A null entry met before it raises RkStrongAssertFailed.
PALVEX_API void FindAdditionalData(const RkgAdditionalDataList& list, RkgCountedPtr<RkgAdditionalData>& out,
                                   std::uint32_t key);

namespace palvex::detail {

// The object's key-11000 entry when it is an attribute array, else null.
RkArrayOfModellerAttributes* ModellerAttributesOf(const RkgObjectWithAdditionalData& object);

}  // namespace palvex::detail

// Attaches a copy of the attribute unless an equal one is attached; creates
// the list and the array when needed. Returns 0.
PALVEX_API std::uint32_t AddModellerAttribute(RkgObjectWithAdditionalData* object,
                                              const RkModellerAttribute& attribute);
// Removes the first equal attribute; an emptied array leaves the list, an
// emptied list leaves the object. 0, or 0xFFFFFFFF when the object has no
// attribute array.
PALVEX_API std::uint32_t RemoveModellerAttribute(RkgObjectWithAdditionalData* object,
                                                 const RkModellerAttribute& attribute);
