#pragma once
// The graphic attributes that apply at one level of a walk from the roots of
// the product tree to its leaves: visibility, removal, layer, line style and
// name, with the priority flags that decide how a son's record combines with
// its father's, and the override links that continue through product
// relationships. A walker keeps one object per level and derives each son's
// from its father's.
// Members on other floors (see docs/layout.md): model/structure.

#include <array>
#include <cstdint>

#include "base/RkString.h"
#include "geometry/references/RkLinkedItem.h"
#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/styles/RkCategory1LineStyle.h"

class RkGraphics;
class RkPRCAllBase;
class RkProductRelationship;
class RkReferenceOnTopoItem;
class RkStep;

// The three list pointers never own their lists: the walker owns them and
// keeps them alive while the attributes that point at them are in use, and a
// copy copies the pointers.
//
// Each attribute (show, colour, layer, transparency, line pattern, line
// width) follows one priority rule with its pair of behaviour bits and its
// pair of flags: by default every level overrides its father; a level with
// father priority binds its descendants but those with son priority; a level
// with son priority overrides even a binding ancestor and then binds in turn.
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
    // Son-priority flag of each attribute; its father-priority flag follows.
    static constexpr std::uint32_t kShowSonMet = 5;
    static constexpr std::uint32_t kColorSonMet = 7;
    static constexpr std::uint32_t kLayerSonMet = 9;
    static constexpr std::uint32_t kTransparencySonMet = 11;
    static constexpr std::uint32_t kLinePatternSonMet = 13;
    static constexpr std::uint32_t kLineWidthSonMet = 15;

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

    // Equal show, removed, layer, line style (PRC base part included) and
    // name (a missing text differs from an empty one); flags and pointers are
    // not compared.
    bool operator==(const RkCascadedAttributes& other) const;
    bool operator!=(const RkCascadedAttributes& other) const { return !(*this == other); }

    // The son's attributes from the father's and one record (null: a copy of
    // the father). Removed sticks; show, layer, colour, line pattern, width
    // and transparency follow the priority rule, the last four from the
    // record's session line style when its index names one. In legacy mode
    // colour, pattern and width go together under the colour bit. With
    // `applyFilter` and an active entity filter, an entity the filter drops
    // is hidden for good.
    void ApplyGraphics(const RkGraphics* record, const RkCascadedAttributes& father, bool applyFilter,
                       bool legacyStyle);
    // ApplyGraphics with the entity's record, or with that of an override:
    // the last entity reference designating the entity (when the father
    // follows no relationship links), else the first relationship link
    // whose final target it is (its origin's holder gives the record; the
    // link and its origin leave the father's lists unless the link targets
    // a relationship). Overrides keep the entity's filter mark and never
    // change any entity's record. A null list element, or a matching link
    // whose origin has no holder, raises RkStrongAssertFailed first.
    void ComputeForEntity(const RkStep& entity, const RkCascadedAttributes& father, bool applyFilter,
                          bool legacyStyle);
    // ApplyGraphics for one face of a B-rep: the record given, unless (only
    // when one is given) an override designates exactly this face by one
    // index — the first relationship link whose raw target does (its
    // origin's holder gives the record, or none; the link and its origin
    // leave the father's lists), else, without links, the first entity
    // reference onto such a face whose owner matches `owner` (its own
    // record). Name and matched target stay the father's. A null list
    // element raises RkStrongAssertFailed.
    void ComputeForFace(const RkGraphics* record, const RkReferenceOnTopoItem& owner, std::uint32_t faceIndex,
                        const RkCascadedAttributes& father, bool applyFilter, bool legacyStyle);

    // Sets or clears the filter mark of the entities the references
    // designate and of every entity above them, down from `entity`; true
    // when something at or below it is designated. Raises
    // RkStrongAssertFailed past the walk-depth bound.
    static bool MarkFilteredEntities(RkPRCAllBase* entity, const ReferenceList& references, bool set);
    // The mark on the entity (a default record made when it has none) and,
    // for a geometric set, on all its members first.
    static void SetFilterMark(RkStep& entity, bool set);
    // Activates the relationship's entity filter and marks what it
    // designates; the number of references, 0 (filter inactive) without
    // any.
    std::uint32_t BeginEntityFilter(RkProductRelationship& relationship);
    // Clears the marks again; default records made for them stay.
    void EndEntityFilter(RkProductRelationship& relationship);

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

// Writes a pointer variable's value back when the scope ends, also through an
// exception.
class PALVEX_API RkPointerRestorer {
public:
    RkPointerRestorer() noexcept = default;
    // Keeps the address and the value it holds now (none for null).
    explicit RkPointerRestorer(void** address) noexcept
        : address(address), value(address != nullptr ? *address : nullptr) {}
    RkPointerRestorer(const RkPointerRestorer&) = delete;
    RkPointerRestorer& operator=(const RkPointerRestorer&) = delete;
    ~RkPointerRestorer() {
        if (address != nullptr) {
            *address = value;
        }
    }

private:
    void** address = nullptr;
    void* value = nullptr;
};
