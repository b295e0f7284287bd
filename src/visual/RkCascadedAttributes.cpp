#include "visual/RkCascadedAttributes.h"

#include "base/RkTypeIds.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// The father link's next link when it is a relationship item, else null.
RkProductRelationshipItem* NextRelationshipItem(const RkLinkedItem* link) {
    if (link == nullptr) {
        return nullptr;
    }
    RkMemoryManageableObject* const next = link->GetLinkedEntity();
    if (next == nullptr || !next->IsOfType(kRkProductRelationshipItemType)) {
        return nullptr;
    }
    return dynamic_cast<RkProductRelationshipItem*>(next);
}

}  // namespace

RkCascadedAttributes::RkCascadedAttributes() = default;

RkCascadedAttributes::RkCascadedAttributes(const RkCascadedAttributes& other) { CopyFrom(other); }

RkCascadedAttributes& RkCascadedAttributes::operator=(const RkCascadedAttributes& other) {
    CopyFrom(other);
    return *this;
}

RkCascadedAttributes::~RkCascadedAttributes() = default;

void RkCascadedAttributes::SetDefaults() {
    show = 1;
    removed = 0;
    layer = kNoLayer;
    lineStyle = RkCategory1LineStyle();
    flags.fill(0);
}

void RkCascadedAttributes::CopyFrom(const RkCascadedAttributes& other) {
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

bool RkCascadedAttributes::EnterRelationship(RkProductRelationship& relationship, LinkList& links,
                                             LinkList& origins, const RkCascadedAttributes& father) {
    const RkgArray<RkgCountedPtr<RkProductRelationshipItem>>& items = relationship.Items();
    if (items.size == 0) {
        return false;
    }
    if (father.relationshipLinks == nullptr) {
        for (std::uint32_t i = 0; i < items.size; ++i) {
            links.Append(RkgCountedPtr<RkLinkedItem>(items.data[i].GetPointer()));
            origins.Append(RkgCountedPtr<RkLinkedItem>(items.data[i].GetPointer()));
        }
        relationshipLinks = &links;
        linkOrigins = &origins;
        return true;
    }
    const LinkList& fatherLinks = *father.relationshipLinks;
    for (std::uint32_t i = 0; i < fatherLinks.size; ++i) {
        RkProductRelationshipItem* const next = NextRelationshipItem(fatherLinks.data[i].GetPointer());
        if (next == nullptr) {
            continue;
        }
        const std::uint32_t found = relationship.FindItem(RkgCountedPtr<RkProductRelationshipItem>(next));
        if (found == RkProductRelationship::kAbsent) {
            continue;
        }
        const LinkList& fatherOrigins = palvex::detail::NonNull(father.linkOrigins);
        links.Append(RkgCountedPtr<RkLinkedItem>(items[static_cast<std::int32_t>(found)].GetPointer()));
        origins.Append(fatherOrigins[static_cast<std::int32_t>(i)]);
    }
    relationshipLinks = links.size != 0 ? &links : nullptr;
    linkOrigins = origins.size != 0 ? &origins : nullptr;
    return true;
}
