#pragma once
// The graphic attributes that apply at one level of a walk from the roots of
// the product tree to its leaves: visibility, removal, layer, line style and
// name, with the priority flags that decide how a son's record combines with
// its father's, and the override links that continue through product
// relationships. A walker keeps one object per level and derives each son's
// from its father's.

#include <array>
#include <cstdint>

#include "base/RkString.h"
#include "model/RkLinkedItem.h"
#include "model/RkStepEntityReference.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/RkCategory1LineStyle.h"

class RkPRCAllBase;
class RkProductRelationship;

// The three list pointers never own their lists: the walker owns them and
// keeps them alive while the attributes that point at them are in use, and a
// copy copies the pointers. Applying graphics records and the entity filter
// come with the rest of the visual attributes.
class PALVEX_API RkCascadedAttributes {
public:
    using LinkList = RkgArray<RkgCountedPtr<RkLinkedItem>>;
    using ReferenceList = RkgArray<RkgCountedPtr<RkStepEntityReference>>;

    static constexpr std::uint16_t kNoLayer = 0xFFFF;
    static constexpr std::uint32_t kFlagCount = 17;

    // Flag positions (0-based) that the walker sets itself.
    static constexpr std::uint32_t kEntityFilterActive = 2;
    static constexpr std::uint32_t kEntityFilterInclusive = 3;
    static constexpr std::uint32_t kShowFixed = 4;

    // Shown, not removed, no layer, the default line style, no flag, an
    // empty name, no lists and no matched target.
    RkCascadedAttributes();
    RkCascadedAttributes(const RkCascadedAttributes& other);
    RkCascadedAttributes& operator=(const RkCascadedAttributes& other);

    // Slot 0: the show, removed, layer, line-style and flag defaults; the
    // name and the pointers are kept.
    virtual void SetDefaults();
    // Slot 1.
    virtual ~RkCascadedAttributes();
    // Slot 2: every field, the name shared and the pointers copied as
    // pointers. Copying from itself does nothing.
    virtual void CopyFrom(const RkCascadedAttributes& other);

    // Prepares the level below a relationship. Without relationship items it
    // answers false and changes nothing. When the father follows no links,
    // both out lists become copies of the relationship's items; otherwise
    // each father link whose next link is one of the relationship's items
    // contributes that item to `links` and the father's origin at the same
    // position to `origins`. This object then points at the out lists (null
    // for a list left empty) and true is answered. A father whose links lack
    // their parallel origin raises RkStrongAssertFailed.
    bool EnterRelationship(RkProductRelationship& relationship, LinkList& links, LinkList& origins,
                           const RkCascadedAttributes& father);

    std::uint8_t show = 1;
    // Once removed, always removed below.
    std::uint8_t removed = 0;
    std::uint16_t layer = kNoLayer;
    RkCategory1LineStyle lineStyle;
    std::array<std::uint8_t, kFlagCount> flags{};
    // The name of the graphics record that applied.
    RkString name{u""};
    // The current links of relationship chains, and for each the item of the
    // topmost relationship where its chain began.
    LinkList* relationshipLinks = nullptr;
    LinkList* linkOrigins = nullptr;
    // References whose own graphics override those of what they designate.
    ReferenceList* entityReferences = nullptr;
    // The raw target of the entity reference that applied last.
    RkPRCAllBase* matchedTarget = nullptr;
};
