/*
 * Computes the attributes in effect for an entity or face by cascading from father to son:
 * visibility, removal, layer, line style and name. ComputeForEntity and ComputeForFace first
 * choose which record applies, since a relationship link or entity reference held by the father
 * can replace the item's own. ApplyGraphics then copies the father's state and merges that record
 * in, attribute by attribute. The flags travel with the copied state and remember which priorities
 * were met higher up, so results have to be computed from the root downwards, each from its
 * father's.
 */
#include "visual/RkCascadedAttributes.h"

#include <cwchar>

#include "base/RkGraphics.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

// A reference onto exactly one face, by one index equal to `faceIndex`.
bool DesignatesFace(const RkMemoryManageableObject* target, std::uint32_t faceIndex) {
    // The type test has to come before the cast; callers also rely on it, casting the same target
    // once this has answered true.
    if (target == nullptr || !target->IsOfType(kRkReferenceOnTopoItemType)) {
        return false;
    }
    const auto& reference = static_cast<const RkReferenceOnTopoItem&>(*target);
    const RkgArray<std::uint32_t>& indices = reference.Indices();
    return reference.GetItemKind() == kRkFaceType && indices.size == 1 && indices.data[0] == faceIndex;
}

// The owners match by the first pointer both hold: the B-rep data, else the
// second pointer; the third only when both hold it and it is the same.
bool SameOwner(const RkReferenceOnTopoItem& reference, const RkReferenceOnTopoItem& other) {
    if (!reference.BrepData().IsNull() && !other.BrepData().IsNull()) {
        return reference.BrepData().GetPointer() == other.BrepData().GetPointer();
    }
    if (!reference.Second().IsNull() && !other.Second().IsNull()) {
        return reference.Second().GetPointer() == other.Second().GetPointer();
    }
    // If only one side holds the third pointer the two differ and the answer is false; if neither
    // does, the null test gives false as well.
    return !reference.Third().IsNull() && reference.Third().GetPointer() == other.Third().GetPointer();
}

}  // namespace

RkCascadedAttributes::RkCascadedAttributes() = default;

RkCascadedAttributes::RkCascadedAttributes(const RkCascadedAttributes& other) { CopyFrom(other); }

RkCascadedAttributes& RkCascadedAttributes::operator=(const RkCascadedAttributes& other) {
    CopyFrom(other);
    return *this;
}

RkCascadedAttributes::~RkCascadedAttributes() = default;

// Resets the cascaded values and the priority flags only. The name, the link and reference lists
// and matchedTarget keep what they held.
void RkCascadedAttributes::SetDefaults() {
    show = 1;
    removed = 0;
    layer = kNoLayer;
    lineStyle = RkCategory1LineStyle();
    flags.fill(0);
}

void RkCascadedAttributes::CopyFrom(const RkCascadedAttributes& other) {
    // Covers self-assignment for operator= and lets ApplyGraphics be given this same object as its
    // father.
    if (this == &other) {
        return;
    }
    show = other.show;
    removed = other.removed;
    layer = other.layer;
    lineStyle = other.lineStyle;
    flags = other.flags;
    name = other.name;
    relationshipLinks = other.relationshipLinks;
    linkOrigins = other.linkOrigins;
    entityReferences = other.entityReferences;
    matchedTarget = other.matchedTarget;
}

namespace {

// The priority rule of one attribute: whether the record's value is taken.
// The flags only go from false to true along a path.
bool TakesValue(std::uint8_t& sonMet, std::uint8_t& fatherMet, std::uint16_t behaviour, std::uint16_t sonBit,
                std::uint16_t fatherBit) noexcept {
    // Say records along a path carry father, none, son, none, son. The first is taken and blocks
    // the second; the third is taken because a son bit overrides the father flag; the fourth is
    // refused and the fifth taken. With no bits anywhere, each record is taken and the last one
    // wins.
    const bool son = (behaviour & sonBit) != 0;
    if (sonMet == 0) {
        if (son) {
            sonMet = 1;
            return true;
        }
        // The record that sets the father flag still gives its own value; only records after it
        // are held back.
        if (fatherMet == 0) {
            fatherMet = (behaviour & fatherBit) != 0 ? 1 : 0;
            return true;
        }
        return false;
    }
    return son;
}

void TakeColor(RkCategory1LineStyle& target, const RkCategory1LineStyle& style) noexcept {
    // A style without a colour leaves the inherited one, though the caller has already updated the
    // priority flags for this record.
    if (style.ColorField() != RkCategory1LineStyle::kNoColor) {
        target.SetLineColorIndex(style.ColorField());
    }
}

void TakePattern(RkCategory1LineStyle& target, const RkCategory1LineStyle& style) noexcept {
    // A style holds either a picture or a pattern index, so only the setter for its kind is
    // called.
    if (style.IsVPicture()) {
        target.SetVPictureIndex(style.GetVPictureIndex());
    } else {
        target.SetLinePatternIndex(style.GetLinePatternIndex());
    }
}

void TakeTransparency(RkCategory1LineStyle& target, const RkCategory1LineStyle& style) noexcept {
    if (style.TransparencyDefined()) {
        target.SetTransparency(style.Transparency());
        target.SetTransparencyDefined(true);
    }
    // The additional bytes are taken even when the style defines no transparency; the inherited
    // transparency value then stays.
    for (std::uint32_t i = 0; i < 3; ++i) {
        target.SetAdditionalByte(i, style.AdditionalByte(i));
    }
}

// The session style at the record's index, or null.
const RkCategory1LineStyle* StyleOf(const RkGraphics& record) noexcept {
    const RkCategory1LineStyles* const styles = palvex::detail::SessionLineStyles();
    const std::uint16_t index = record.GetLineStyleIndex();
    // On null, ApplyGraphics skips all style attributes and leaves their priority flags as
    // inherited.
    if (styles == nullptr || index >= styles->Count()) {
        return nullptr;
    }
    return &styles->Styles().data[index];
}

RkString NameOf(const RkSpecificBaseData& record) {
    return record.PRCName().IsNull() ? RkString(u"") : RkString(record.PRCName().GetText());
}

// `local` becomes a copy of `source` carrying the filter mark of the record
// chosen so far (when there is one); answers `local`.
const RkSpecificBaseData* OverrideWith(RkSpecificBaseData& local, const RkSpecificBaseData& source,
                                       const RkSpecificBaseData* chosen) {
    const bool hasChosen = chosen != nullptr;
    // Read before the assignment below: when several references match, chosen may already point at
    // local, and its mark would be overwritten.
    const bool marked = hasChosen && (chosen->GetBehaviour() & RkGraphics::kFilterMarkBit) != 0;
    local = source;
    if (hasChosen) {
        // The mark is set or cleared to match the chosen record, and the other bits stay those of
        // source. Working on the copy keeps the source record unchanged.
        const unsigned bits = local.GetBehaviour();
        local.SetBehaviour(static_cast<std::uint16_t>(marked ? bits | RkGraphics::kFilterMarkBit
                                                             : bits & ~unsigned{RkGraphics::kFilterMarkBit}));
    }
    return &local;
}

}  // namespace

// Compares the resulting attributes only: priority flags, link and reference lists and
// matchedTarget play no part.
bool RkCascadedAttributes::operator==(const RkCascadedAttributes& other) const {
    if (show != other.show || removed != other.removed || layer != other.layer || lineStyle != other.lineStyle) {
        return false;
    }
    const RkWChar* const mine = name.GetText();
    const RkWChar* const theirs = other.name.GetText();
    // Equal pointers include two null names; a null name against a non-null one is unequal, and
    // Compare is reached only with both present.
    if (mine == theirs) {
        return true;
    }
    return mine != nullptr && theirs != nullptr && name.Compare(theirs) == 0;
}

void RkCascadedAttributes::ApplyGraphics(const RkGraphics* record, const RkCascadedAttributes& father,
                                         bool applyFilter, bool legacyStyle) {
    // Everything is first inherited, which also overwrites name and matchedTarget. Without a
    // record, and with the filter not applied, the result is simply the father's state.
    CopyFrom(father);
    if (record != nullptr) {
        const std::uint16_t bits = record->GetBehaviour();
        // Removal is sticky: once an ancestor is removed, no record below can undo it.
        if (removed == 0) {
            removed = (bits & RkGraphics::kRemovedBit) != 0 ? 1 : 0;
        }
        // The fixed flag is tested first, so an item hidden by the filter neither changes show nor
        // advances its priority flags.
        if (flags[kShowFixed] == 0 &&
            TakesValue(flags[kShowSonMet], flags[kShowSonMet + 1], bits, RkGraphics::kShowSonPriorityBit,
                       RkGraphics::kShowFatherPriorityBit)) {
            show = (bits & RkGraphics::kShowBit) != 0 ? 1 : 0;
        }
        // The order matters: a record without a layer must not reach TakesValue, or it would use
        // up a priority without giving a value.
        if (record->GetLayerIndex() != kNoLayer &&
            TakesValue(flags[kLayerSonMet], flags[kLayerSonMet + 1], bits, RkGraphics::kLayerSonPriorityBit,
                       RkGraphics::kLayerFatherPriorityBit)) {
            layer = record->GetLayerIndex();
        }
        if (const RkCategory1LineStyle* const style = StyleOf(*record)) {
            if (!legacyStyle) {
                if (TakesValue(flags[kColorSonMet], flags[kColorSonMet + 1], bits, RkGraphics::kColorSonPriorityBit,
                               RkGraphics::kColorFatherPriorityBit)) {
                    TakeColor(lineStyle, *style);
                }
                if (TakesValue(flags[kLinePatternSonMet], flags[kLinePatternSonMet + 1], bits,
                               RkGraphics::kLinePatternSonPriorityBit, RkGraphics::kLinePatternFatherPriorityBit)) {
                    TakePattern(lineStyle, *style);
                }
                if (TakesValue(flags[kLineWidthSonMet], flags[kLineWidthSonMet + 1], bits,
                               RkGraphics::kLineWidthSonPriorityBit, RkGraphics::kLineWidthFatherPriorityBit)) {
                    lineStyle.SetWidth(style->Width());
                }
            } else {
                // In legacy mode the colour's son bit decides colour, pattern and width together,
                // and father bits are not consulted. Until a son bit is met each record with a
                // style replaces all three; afterwards only records with that bit do.
                const bool colorSon = (bits & RkGraphics::kColorSonPriorityBit) != 0;
                if (flags[kColorSonMet] == 0 || colorSon) {
                    flags[kColorSonMet] = flags[kLinePatternSonMet] = flags[kLineWidthSonMet] = colorSon ? 1 : 0;
                    TakeColor(lineStyle, *style);
                    TakePattern(lineStyle, *style);
                    lineStyle.SetWidth(style->Width());
                }
            }
            // Transparency follows its own priority bits in both modes.
            if (TakesValue(flags[kTransparencySonMet], flags[kTransparencySonMet + 1], bits,
                           RkGraphics::kTransparencySonPriorityBit, RkGraphics::kTransparencyFatherPriorityBit)) {
                TakeTransparency(lineStyle, *style);
            }
        }
    }
    if (applyFilter && flags[kEntityFilterActive] != 0) {
        // A missing record counts as unmarked: an inclusive filter hides the item, an exclusive
        // one keeps it.
        const bool marked = record != nullptr && (record->GetBehaviour() & RkGraphics::kFilterMarkBit) != 0;
        const bool keep = flags[kEntityFilterInclusive] != 0 ? marked : !marked;
        show = show != 0 && keep ? 1 : 0;
        if (!keep) {
            // Results computed from this one inherit the flag, so a record further down cannot
            // make the item visible again.
            flags[kShowFixed] = 1;
        }
    }
}

void RkCascadedAttributes::ComputeForEntity(const RkStep& entity, const RkCascadedAttributes& father,
                                            bool applyFilter, bool legacyStyle) {
    const RkSpecificBaseData* record = entity.GetSpecificBaseData();
    RkString chosenName = record != nullptr ? NameOf(*record) : RkString(u"");
    RkPRCAllBase* matched = nullptr;
    // Declared at this level because record may point to it until ApplyGraphics has run.
    RkSpecificBaseData local;
    // References are consulted only when the father has no relationship links; an existing link
    // list, even an empty one, takes precedence.
    if (father.relationshipLinks == nullptr && father.entityReferences != nullptr) {
        const ReferenceList& references = *father.entityReferences;
        for (std::uint32_t i = 0; i < references.size; ++i) {
            const RkStepEntityReference& reference = palvex::detail::NonNull(references.data[i].GetPointer());
            if (reference.GetReferencedEntity() != &entity) {
                continue;
            }
            matched = reference.GetReferencedEntity();
            const RkSpecificBaseData* const own = reference.GetSpecificBaseData();
            if (own == nullptr) {
                // A matching reference without a record drops the one chosen so far. The search
                // goes on, and a later match then keeps its own filter mark because there is none
                // to carry over.
                record = nullptr;
                continue;
            }
            // There is no break here: of several matching references the last one gives the
            // record, while the filter mark is carried along from the record before it.
            record = OverrideWith(local, *own, record);
            // An unnamed reference keeps the name found so far, which starts as the entity's own.
            if (!own->PRCName().IsNull()) {
                chosenName = NameOf(*own);
            }
        }
    } else if (father.relationshipLinks != nullptr) {
        LinkList& links = *father.relationshipLinks;
        for (std::uint32_t i = 0; i < links.size; ++i) {
            const RkLinkedItem& link = palvex::detail::NonNull(links.data[i].GetPointer());
            if (link.GetFinalTarget() != &entity || link.GetData() == nullptr) {
                continue;
            }
            // Links and origins are parallel lists: entry i of one belongs to entry i of the
            // other.
            LinkList& origins = palvex::detail::NonNull(father.linkOrigins);
            const RkLinkedItem& origin = palvex::detail::NonNull(origins[static_cast<std::int32_t>(i)].GetPointer());
            const RkStep& holder = palvex::detail::NonNull(static_cast<const RkStep*>(origin.GetData()));
            const RkSpecificBaseData* const holderRecord = holder.GetSpecificBaseData();
            // The holder's record replaces the entity's own but not its name. A holder without a
            // record leaves null, so nothing but the father's state is applied.
            record = holderRecord != nullptr ? OverrideWith(local, *holderRecord, record) : nullptr;
            const RkMemoryManageableObject* const target = link.GetTarget();
            // A link to a product relationship stays for further use; any other is used up by this
            // match. It has to leave both lists at the same index to keep them parallel, and the
            // change reaches the father's lists although father is const.
            if (target == nullptr || !target->IsOfType(kRkProductRelationshipType)) {
                links.RemoveAt(i);
                origins.RemoveAt(i);
            }
            break;
        }
    }
    ApplyGraphics(record, father, applyFilter, legacyStyle);
    // Set after ApplyGraphics, whose copy of the father would otherwise replace both values.
    name = chosenName;
    matchedTarget = matched;
}

// Unlike ComputeForEntity, this takes the first match, carries no filter mark over and leaves the
// father's name and matchedTarget in place. A null record skips the search altogether.
void RkCascadedAttributes::ComputeForFace(const RkGraphics* record, const RkReferenceOnTopoItem& owner,
                                          std::uint32_t faceIndex, const RkCascadedAttributes& father,
                                          bool applyFilter, bool legacyStyle) {
    if (record != nullptr && father.relationshipLinks != nullptr) {
        LinkList& links = *father.relationshipLinks;
        for (std::uint32_t i = 0; i < links.size; ++i) {
            const RkLinkedItem& link = palvex::detail::NonNull(links.data[i].GetPointer());
            // Links are matched by face index alone; owner is compared only in the reference
            // branch.
            if (!DesignatesFace(link.GetTarget(), faceIndex)) {
                continue;
            }
            LinkList& origins = palvex::detail::NonNull(father.linkOrigins);
            const RkLinkedItem& origin = palvex::detail::NonNull(origins[static_cast<std::int32_t>(i)].GetPointer());
            const RkStep* const holder = static_cast<const RkStep*>(origin.GetData());
            record = holder != nullptr ? holder->GetSpecificBaseData() : nullptr;
            // The link is used up whatever its holder gave. Removing during the loop is harmless
            // to the index because the break follows at once.
            links.RemoveAt(i);
            origins.RemoveAt(i);
            break;
        }
    } else if (record != nullptr && father.entityReferences != nullptr) {
        const ReferenceList& references = *father.entityReferences;
        for (std::uint32_t i = 0; i < references.size; ++i) {
            const RkStepEntityReference& reference = palvex::detail::NonNull(references.data[i].GetPointer());
            RkPRCAllBase* const target = reference.GetReferencedEntity();
            // The index test comes first because it also proves the type that the cast in the
            // second test needs. The same index on another owner's face does not match, and the
            // search continues.
            if (DesignatesFace(target, faceIndex) &&
                SameOwner(static_cast<const RkReferenceOnTopoItem&>(*target), owner)) {
                // May be null, in which case the face takes the father's attributes instead of its
                // own record's.
                record = reference.GetSpecificBaseData();
                break;
            }
        }
    }
    ApplyGraphics(record, father, applyFilter, legacyStyle);
}
