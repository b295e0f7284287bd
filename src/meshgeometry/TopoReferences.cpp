/*
 * Gathers references to the faces, edges or coedges of B-rep data into a list, and names each in a
 * map by its persistent identifier. Both public functions end in CollectOfPartDefinition, which
 * empties the list and map, then goes from items to B-rep models to CollectTopoReferences for each
 * B-rep data. That function picks the source of topology and hands its entries to the Add
 * functions, which create the reference in NewReference and fill in what is particular to their
 * source. List and map belong together: the list owns the references, the map holds bare
 * addresses.
 */
#include "meshgeometry/TopoReferences.h"

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoItem.h"

namespace {

// Gives 0 for an item without base data, which NewReference treats the same as an identifier of 0:
// no reference is made.
std::uint32_t PersistentIdentifierOf(const RkTopoItem& item) {
    const RkSpecificBaseData* base = item.GetSpecificBaseData();
    return base != nullptr ? base->Identifiers().CadPersistentIdentifier : 0;
}

// A new reference on the data under the identifier: appended to the list and
// named by the map (a later one of the same identifier replaces it there).
// Null when the identifier is 0 or, under de-duplication, already mapped.
RkReferenceOnTopoItem* NewReference(RkBrepData& data, std::uint32_t identifier, std::uint32_t kind,
                                    bool deduplicate, RkTopoReferenceList& references, RkMapPtrToPtr& map,
                                    bool& skipped) {
    // Tells the two null results apart: callers turn a skipped duplicate into 0 and a missing
    // identifier into -1.
    skipped = false;
    if (identifier == 0) {
        return nullptr;
    }
    std::uintptr_t existing = 0;
    // The key is the identifier alone, not the B-rep data. If two models both use identifier 7,
    // the second is skipped under de-duplication; otherwise the list gets both references and the
    // map ends up naming the second.
    if (deduplicate && map.Lookup(identifier, existing)) {
        skipped = true;
        return nullptr;
    }
    RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem);
    reference->BrepData() = &data;
    reference->SetItemKind(kind);
    reference->SetPersistentIdentifier(identifier);
    references.Append(reference);
    // The address adds no count. The list entry made just before keeps the reference alive, also
    // for the pointer returned below, so emptying the list makes the map's values stale.
    map[identifier] = reinterpret_cast<std::uintptr_t>(reference.GetPointer());
    return reference.GetPointer();
}

// Shared by both kinds of tessellation record. It hands the new reference back in added, null when
// none was made, so that the caller can attach its own tessellation.
std::int32_t AddRecordReference(RkBrepData& data, std::uint32_t identifier, std::uint32_t index, bool deduplicate,
                                RkTopoReferenceList& references, RkMapPtrToPtr& map,
                                RkReferenceOnTopoItem*& added) {
    bool skipped = false;
    added = NewReference(data, identifier, kRkFaceType, deduplicate, references, map, skipped);
    if (added == nullptr) {
        return skipped ? 0 : -1;
    }
    added->Indices().Append(index);
    return 0;
}

// Each B-rep model the item holds that has data, under de-duplication.
void CollectOfItem(RkStep& item, std::uint32_t kind, bool deduplicate, RkTopoReferenceList& references,
                   RkMapPtrToPtr& map) {
    RkgArray<RkBrepModel*> models;
    item.GetBrepModels(models);
    for (std::uint32_t m = 0; m < models.size; ++m) {
        RkBrepModel* model = models.data[m];
        // Models without B-rep data are passed over, and the status of the others is dropped, so
        // one model cannot stop the rest.
        if (model != nullptr && model->GetBrepData() != nullptr) {
            palvex::detail::CollectTopoReferences(kind, model, *model->GetBrepData(), deduplicate, references, map);
        }
    }
}

std::int32_t CollectOfPartDefinition(RkPartDefinition* part, std::uint32_t kind, RkStep* entity,
                                     RkTopoReferenceList& references, RkMapPtrToPtr& map) {
    // Cleared ahead of every return below, so a null part, an entity of another class or an
    // unsupported kind leaves empty results and not those of an earlier call.
    map.RemoveAll();
    references.SetCapacity(0);
    if (entity != nullptr) {
        // An entity takes precedence: the part is not looked at. B-rep data is passed with a null
        // model, hence without tessellation to fall back on.
        if (entity->IsOfType(kRkBrepDataType)) {
            return palvex::detail::CollectTopoReferences(kind, nullptr, static_cast<RkBrepData&>(*entity), true,
                                                         references, map);
        }
        if (entity->IsOfType(kRkRepresentationItemType)) {
            CollectOfItem(*entity, kind, true, references, map);
        }
        return 0;
    }
    // Reached with null from an occurrence without an effective part definition;
    // CollectTopoReferencesOfPart refuses a null part before it gets here.
    if (part == nullptr) {
        return 0;
    }
    const RkPartDefinition::ItemList& items = part->RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // A null item raises in the middle of the walk, with the references of the items before it
        // already in the list.
        CollectOfItem(palvex::detail::NonNull(items.data[i].GetPointer()), kind, false, references, map);
    }
    return 0;
}

}  // namespace

namespace palvex::detail {

std::int32_t AddTopoItemReference(RkBrepData& data, RkTopoItem& item, std::uint32_t kind,
                                  const RkgArray<std::uint32_t>& path, bool deduplicate,
                                  RkTopoReferenceList& references, RkMapPtrToPtr& map) {
    bool skipped = false;
    RkReferenceOnTopoItem* reference =
        NewReference(data, PersistentIdentifierOf(item), kind, deduplicate, references, map, skipped);
    if (reference == nullptr) {
        return skipped ? 0 : -1;
    }
    // The item itself is kept next to its path; references made from tessellation records have no
    // item and carry only the record index.
    reference->Items().Append(&item);
    reference->Indices().AppendArray(path);
    return 0;
}

std::int32_t AddTessFaceReference(RkBrepData& data, RkAnyTessData& tessellation, const RkAnySolidFaceTessData& record,
                                  std::uint32_t index, bool deduplicate, RkTopoReferenceList& references,
                                  RkMapPtrToPtr& map) {
    RkReferenceOnTopoItem* reference = nullptr;
    // The middle carried word is the face's persistent identifier.
    const std::int32_t status =
        AddRecordReference(data, record.carriedWords[1], index, deduplicate, references, map, reference);
    if (reference != nullptr) {
        // Own-format tessellation goes into Second() and PRC tessellation into Third(), so the
        // slot tells which records the index counts in.
        reference->Second() = &tessellation;
    }
    return status;
}

std::int32_t AddFaceTessDataReference(RkBrepData& data, RkBaseTessData& tessellation, const RkFaceTessData& record,
                                      std::uint32_t index, bool deduplicate, RkTopoReferenceList& references,
                                      RkMapPtrToPtr& map) {
    RkReferenceOnTopoItem* reference = nullptr;
    // As for the own-format records, the identifier is the carried word at index 1; a record with
    // 0 there gives -1 and no reference.
    const std::int32_t status =
        AddRecordReference(data, record.carriedWords[1], index, deduplicate, references, map, reference);
    if (reference != nullptr) {
        reference->Third() = &tessellation;
    }
    return status;
}

std::int32_t CollectTopoReferences(std::uint32_t kind, RkBrepModel* model, RkBrepData& data, bool deduplicate,
                                   RkTopoReferenceList& references, RkMapPtrToPtr& map) {
    if (kind == kRkFaceType) {
        // Without a model (B-rep data given alone) there is no tessellation
        // to fall back on: the faces alone are walked.
        RkAnyTessData* own = model != nullptr ? model->GetStoredTessellation().GetPointer() : nullptr;
        RkBaseTessData* prc = nullptr;
        const RkAnySolidFaceTessData* ownRecords = nullptr;
        RkFaceTessData* prcRecords = nullptr;
        std::uint32_t recordCount = 0;
        // The PRC tessellation is asked only when the model has no stored one. A stored
        // tessellation that yields no records does not lead on to it.
        if (own != nullptr) {
            ownRecords = own->GetFaceRecords(recordCount);
        } else if (model != nullptr && (prc = model->BaseTessData()) != nullptr) {
            prcRecords = prc->GetFaceTessDatas(recordCount);
        }
        RkBrepData::FaceList faces;
        data.GetFaces(faces, nullptr);
        // The presence of faces decides, not their identifiers: data whose faces all lack one
        // gives no references, and the tessellation records stay unused.
        if (faces.size > 0) {
            for (std::uint32_t i = 0; i < faces.size; ++i) {
                RkgArray<std::uint32_t> path;
                // The path is the position in the full face list, counting faces that get no
                // reference. Faces with identifiers 5, 0 and 9 give two references, with paths 0
                // and 2.
                path.Append(i);
                AddTopoItemReference(data, NonNull(faces.data[i].GetPointer()), kRkFaceType, path, deduplicate,
                                     references, map);
            }
        } else if (ownRecords != nullptr) {
            for (std::uint32_t i = 0; i < recordCount; ++i) {
                AddTessFaceReference(data, *own, ownRecords[i], i, deduplicate, references, map);
            }
        } else if (prcRecords != nullptr) {
            for (std::uint32_t i = 0; i < recordCount; ++i) {
                AddFaceTessDataReference(data, *prc, prcRecords[i], i, deduplicate, references, map);
            }
        }
        return 0;
    }
    if (kind == kRkEdgeType || kind == kRkCoEdgeType) {
        RkTopoContext::PathList paths;
        if (kind == kRkEdgeType) {
            RkgArray<RkgCountedPtr<RkEdge>> edges;
            // Fills edges and paths in step, so paths[i] belongs to edges[i]; the coedges below
            // rely on the same pairing.
            data.GetEdges(edges, &paths);
            for (std::uint32_t i = 0; i < edges.size; ++i) {
                AddTopoItemReference(data, NonNull(edges.data[i].GetPointer()), kind, paths[i], deduplicate,
                                     references, map);
            }
        } else {
            RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
            data.GetCoEdges(coedges, &paths);
            for (std::uint32_t i = 0; i < coedges.size; ++i) {
                AddTopoItemReference(data, NonNull(coedges.data[i].GetPointer()), kind, paths[i], deduplicate,
                                     references, map);
            }
        }
        return 0;
    }
    return -1;
}

}  // namespace palvex::detail

std::int32_t CollectTopoReferencesOfPart(const RkgCountedPtr<RkPartDefinition>& part, std::uint32_t kind,
                                         RkStep* entity, RkTopoReferenceList& references, RkMapPtrToPtr& map) {
    // The result is not used: the call is there to raise on a null part. It runs before anything
    // is cleared, so the caller's list and map are then unchanged.
    if (entity == nullptr) {
        palvex::detail::NonNull(part.GetPointer());
    }
    return CollectOfPartDefinition(part.GetPointer(), kind, entity, references, map);
}

std::int32_t CollectTopoReferencesOfOccurrence(RkProductOccurence& occurrence, std::uint32_t kind, RkStep* entity,
                                               RkTopoReferenceList& references, RkMapPtrToPtr& map) {
    // The effective part definition is looked up only when no entity is given, as an entity makes
    // it irrelevant.
    RkPartDefinition* part = entity == nullptr ? occurrence.GetEffectivePartDefinition().GetPointer() : nullptr;
    return CollectOfPartDefinition(part, kind, entity, references, map);
}
