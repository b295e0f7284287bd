// The packing of one-body wire contexts: readers that make curve items one by
// one give each wire body a context of its own; the contexts of one
// behaviour are merged into one. Defined on the product-structure floor, as
// it walks part definitions and geometric sets.

#include "brepservices/uvtools/RkTopoTools.h"
#include "base/RkTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkCurve.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::detail::NonNull;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

// The walk of CollectWireContexts; `sets` holds the geometric sets entered,
// so that a set reached again (a set that holds itself) is not walked twice.
std::int32_t Collect(RkRepresentationItem* item, RkMapPtrToPtr& contexts, RkMapPtrToPtr& sets) {
    if (item == nullptr) {
        return 0;
    }
    if (item->IsOfType(kRkGeometricSetType)) {
        std::uintptr_t unused = 0;
        if (sets.Lookup(Key(item), unused)) {
            return 0;
        }
        sets[Key(item)] = 1;
        const RkGeometricSet& set = static_cast<const RkGeometricSet&>(*item);
        // Only the curve and the other-entity members can hold wire bodies.
        for (const RkGeometricSet::MemberList* members : {&set.Curves(), &set.Entities()}) {
            for (std::uint32_t i = 0; i < members->size; ++i) {
                const std::int32_t status = Collect(members->data[i].GetPointer(), contexts, sets);
                if (status != 0) {
                    return status;
                }
            }
        }
        return 0;
    }
    if (item->IsOfType(kRkCurveType)) {
        const RkSingleWireBody* body = static_cast<RkCurve&>(*item).UnderlyingCurve()->GetPointer();
        if (body == nullptr || body->TopoContext().IsNull()) {
            return 200;
        }
        RkTopoContext* context = body->TopoContext().GetPointer();
        if (context->Bodies().size == 1) {
            contexts[Key(context)] = 1;
        }
    }
    return 0;
}

}  // namespace

std::int32_t RkTopoTools::CollectWireContexts(RkRepresentationItem* item, RkMapPtrToPtr& contexts) {
    RkMapPtrToPtr sets(10);
    return Collect(item, contexts, sets);
}

std::int32_t RkTopoTools::PackTopoContexts(RkPartDefinition* part, RkgArray<RkgCountedPtr<RkTopoContext>>* contexts) {
    if ((part == nullptr) == (contexts == nullptr)) {
        return -1;
    }
    RkMapPtrToPtr found(10);
    if (contexts != nullptr) {
        for (std::uint32_t i = 0; i < contexts->size; ++i) {
            RkTopoContext& context = NonNull(contexts->data[i].GetPointer());
            if (context.Bodies().size == 1 && NonNull(context.Bodies().data[0]).IsOfType(kRkSingleWireBodyType)) {
                found[Key(&context)] = 1;
            }
        }
    } else {
        const RkPartDefinition::ItemList& items = part->RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            const std::int32_t status = CollectWireContexts(items.data[i].GetPointer(), found);
            if (status != 0) {
                return status;
            }
        }
    }
    RkgArray<std::uintptr_t> keys;
    found.GetKeys(keys);
    // Held for the whole pass: a consumed context loses its last body, and
    // with it its last holder, during its merge.
    RkgArray<RkgCountedPtr<RkTopoContext>> pack;
    for (std::uint32_t i = 0; i < keys.size; ++i) {
        pack.Append(RkgCountedPtr<RkTopoContext>(reinterpret_cast<RkTopoContext*>(keys.data[i])));
    }
    for (std::uint32_t i = 0; i < pack.size; ++i) {
        if (pack.data[i].IsNull()) {
            continue;
        }
        for (std::uint32_t j = i + 1; j < pack.size; ++j) {
            if (pack.data[j].IsNull() || pack.data[j]->Behaviour() != pack.data[i]->Behaviour()) {
                continue;
            }
            const std::int32_t status = pack.data[i]->MergeContext(*pack.data[j]);
            if (status != 0) {
                return status;
            }
            pack.data[j].Release();
        }
    }
    return 0;
}
