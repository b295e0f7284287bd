/*
 * Turns a model's definitions, linked by son relationships, into a tree of occurrences.
 * BuildAssemblyTree starts one root per definition without fathers; BuildOccurenceSubtree then
 * runs BuildSon for the relationships, which recurses. One DefinitionPairMap serves the whole
 * build: the first use of a plain definition makes its prototype, later uses instantiate it, and
 * the part definition is shared the same way. Old-style markup links become linked items on the
 * way down. Sons are built before their parent's part definition and filters, and a raise discards
 * the structures and roots the build added.
 */
#include "model/structure/RkAssemblyTreeBuild.h"

#include <vector>

#include "base/util/RkCountedArrayRemoval.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/RkImportedSolid.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/annotations/RkAnnotationHolder.h"
#include "model/RkFileStructure.h"
#include "visual/RkFilter.h"
#include "model/RkModelFile.h"
#include "model/structure/RkOccurrenceWalk.h"
#include "model/RkProductDefinition.h"
#include "base/util/RkWalkDepth.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "model/structure/RkImportedSolidCollection.h"
#include "tessellation/RkGraphicParameters.h"

namespace {

using palvex::detail::CheckWalkDepth;
using palvex::detail::DefinitionPair;
using palvex::detail::DefinitionPairMap;
using palvex::detail::NonNull;
using OldLinkList = RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>;
using LinkList = RkCascadedAttributes::LinkList;
using RelationshipList = RkProductDefinition::SonList;

// The next link of a chain: the linked entity when it is a link itself.
RkLinkedItem* NextLink(const RkLinkedItem& link) {
    // A chain goes on as long as the linked entity is itself a link; any other entity, or none,
    // ends it.
    RkMemoryManageableObject* const next = link.GetLinkedEntity();
    if (next == nullptr || !next->IsOfType(kRkLinkedItemType)) {
        return nullptr;
    }
    return dynamic_cast<RkLinkedItem*>(next);
}

// For a chain a, b, c where c links to no further link, the answer is c; a link without a next one
// is its own last link. The depth check stops a chain that loops back on itself.
const RkLinkedItem* LastLink(const RkLinkedItem& first) {
    const RkLinkedItem* link = &first;
    for (std::uint32_t depth = 0; const RkLinkedItem* next = NextLink(*link); ++depth) {
        CheckWalkDepth(depth);
        link = next;
    }
    return link;
}

// The kind is tested before the cast, and a null object passes through as null, so callers can
// feed in unchecked targets.
template <class T>
T* As(RkMemoryManageableObject* object, std::uint32_t kind) {
    return object != nullptr && object->IsOfType(kind) ? dynamic_cast<T*>(object) : nullptr;
}

// A markup linked item for the target, by its kind: an empty item without a
// target, null for a kind no markup links to.
RkgCountedPtr<RkMarkupLinkedItem> MakeMarkupLinkedItem(RkMemoryManageableObject* target) {
    using Item = RkgCountedPtr<RkMarkupLinkedItem>;
    // An empty item and a null result mean different things to the callers: the empty one is
    // placed in its slot, the null one makes them skip the slot.
    if (target == nullptr) {
        return Item(new RkMarkupLinkedItem);
    }
    if (auto* item = As<RkRepresentationItem>(target, kRkRepresentationItemType)) {
        return Item(new RkMarkupLinkedItem(RkgCountedPtr<RkRepresentationItem>(item)));
    }
    if (auto* reference = As<RkReferenceOnTopoItem>(target, kRkReferenceOnTopoItemType)) {
        return Item(new RkMarkupLinkedItem(RkgCountedPtr<RkReferenceOnTopoItem>(reference)));
    }
    if (auto* markup = As<RkMarkup>(target, kRkMarkupType)) {
        return Item(new RkMarkupLinkedItem(RkgCountedPtr<RkMarkup>(markup)));
    }
    if (auto* leader = As<RkMarkupLeader>(target, kRkMarkupLeaderType)) {
        return Item(new RkMarkupLinkedItem(RkgCountedPtr<RkMarkupLeader>(leader)));
    }
    return Item();
}

// Compares addresses, not contents, and answers the first match.
std::int32_t IndexOfOldLink(const OldLinkList& oldLinks, const RkLinkedItem* link) {
    for (std::uint32_t i = 0; i < oldLinks.size; ++i) {
        if (oldLinks.data[i].GetPointer() == link) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Every leader along the markup's leader chains whose old-style link is the
// one at `index` points at the item in that slot instead.
void RedirectLeaders(const RkMarkup& markup, const OldLinkList& oldLinks, std::int32_t index) {
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup.Leaders();
    // Read from the slot, so the item must have been placed there before this call;
    // PlaceConvertedItem keeps that order.
    RkMarkupLinkedItem* const item = markup.LinkedItems()[index].GetPointer();
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        // Counted anew for each leader chain, so the limit applies to the length of one chain and
        // not to the number of leaders.
        std::uint32_t depth = 0;
        for (RkMarkupLeader* leader = leaders[static_cast<std::int32_t>(i)].Get(); leader != nullptr;
             leader = leader->GetNextLeader().GetPointer()) {
            CheckWalkDepth(depth++);
            // A leader whose old link is not in the list gives -1, which cannot equal the index,
            // since the callers pass positions from 0 up. Such a leader keeps its linked item.
            if (IndexOfOldLink(oldLinks, LeaderOldLinkedItem(leader)) == index) {
                leader->SetLinkedItem(item);
            }
        }
    }
}

// The item takes the old link's slot, the markup registers on its targets
// and the leaders follow.
void PlaceConvertedItem(RkMarkup& markup, const OldLinkList& oldLinks, std::int32_t index,
                        RkMarkupLinkedItem& item) {
    // ConvertMarkupLinks comes here once per slot with the same count, so setting the count again
    // has to leave the slots already filled as they are.
    markup.SetLinkedItemCount(oldLinks.size);
    markup.SetLinkedItemAt(static_cast<std::uint32_t>(index), &item);
    // Hands the item its own two targets back; what is new is the markup. The targets must
    // therefore be set on the item before it is placed.
    item.SetTargets(item.GetSecondTarget(), item.GetMainTarget(), &markup);
    RedirectLeaders(markup, oldLinks, index);
}

// The first markup among the target's referencing fathers with an old-style
// link whose chain ends at `terminal`; its old links and that link's index.
RkMarkup* FindMarkupEndingAt(RkMemoryManageableObject& target, const RkLinkedItem& terminal, OldLinkList& oldLinks,
                             std::int32_t& index) {
    // The search goes backwards from the target, because a link at the end of a chain does not
    // know the markup the chain started from. A target without a father list gives no result.
    const RkArrayOfCyclicReferenceFathers* const fathers = CyclicReferenceFathers(&target);
    const std::uint32_t count = fathers == nullptr ? 0 : fathers->GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* const markup = As<RkMarkup>(fathers->GetFather(i), kRkMarkupType);
        if (markup == nullptr) {
            continue;
        }
        // Refilled for each markup, so on success the list belongs to the markup returned. On a
        // null result it may hold the links of the last markup tried, and the index is untouched.
        oldLinks.Clear();
        CopyOldMarkupLinkedItems(markup, oldLinks);
        for (std::uint32_t j = 0; j < oldLinks.size; ++j) {
            // The markup holds the start of the chain while the terminal link may lie further
            // down. If its second old link leads through another link to the terminal one, the
            // index is 1, the slot of the starting link.
            if (LastLink(NonNull(oldLinks[static_cast<std::int32_t>(j)].Get())) == &terminal) {
                index = static_cast<std::int32_t>(j);
                return markup;
            }
        }
    }
    return nullptr;
}

// Links reaching one definition, sorted: those that end here, and those that
// continue through one of its son relationships.
struct LinkSplit {
    std::vector<RkLinkedItem*> terminal;
    // Runs parallel to passNext: entry i is the relationship through which passNext[i] continues,
    // so both must be appended together.
    std::vector<RkProductRelationship*> passRelationships;
    std::vector<RkgCountedPtr<RkLinkedItem>> passNext;

    // Sorts by what follows the link. Without a next link it is terminal here. With one, it is
    // kept as its next link, filed under the relationship it passes through, and the son's level
    // picks it up from there.
    void Add(RkLinkedItem& link) {
        RkLinkedItem* const next = NextLink(link);
        if (next == nullptr) {
            AddUnique(terminal, &link);
            return;
        }
        RkProductRelationship* const relationship =
            As<RkProductRelationship>(link.GetTarget(), kRkProductRelationshipType);
        // A link that goes on through anything but a relationship has no son to be handed to, so
        // it is dropped.
        if (relationship == nullptr) {
            return;
        }
        // Several markups can lead into the same next link. It is passed on once, under the
        // relationship that came first, or the level below would receive it repeatedly.
        for (const RkgCountedPtr<RkLinkedItem>& listed : passNext) {
            if (listed.GetPointer() == next) {
                return;
            }
        }
        passRelationships.push_back(relationship);
        passNext.emplace_back(next);
    }
    // Appends to the list without clearing it, and matches the relationship by address.
    void PendingFor(const RkProductRelationship* relationship, LinkList& pending) const {
        for (std::size_t i = 0; i < passNext.size(); ++i) {
            if (passRelationships[i] == relationship) {
                pending.Append(passNext[i]);
            }
        }
    }

private:
    static void AddUnique(std::vector<RkLinkedItem*>& list, RkLinkedItem* link) {
        for (const RkLinkedItem* listed : list) {
            if (listed == link) {
                return;
            }
        }
        list.push_back(link);
    }
};

// Used for definitions that have sons. Their markup links join the ones handed down from above in
// the same split, so duplicates are dropped across both sources.
void SplitMarkupLinks(const RkProductDefinition& definition, LinkSplit& split) {
    RkMarkupList markups;
    definition.CollectMarkups(markups);
    OldLinkList oldLinks;
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        oldLinks.Clear();
        CopyOldMarkupLinkedItems(markups[static_cast<std::int32_t>(i)].Get(), oldLinks);
        for (std::uint32_t j = 0; j < oldLinks.size; ++j) {
            split.Add(NonNull(oldLinks[static_cast<std::int32_t>(j)].Get()));
        }
    }
}

// Each link that ends here becomes a markup linked item meant in the context
// of `context`, in the slot of the markup that used it.
void ConvertTerminalLinks(const std::vector<RkLinkedItem*>& terminal, RkProductOccurence& context) {
    OldLinkList oldLinks;
    for (RkLinkedItem* const link : terminal) {
        RkMemoryManageableObject* const target = link->GetTarget();
        // The markup is looked up through the target's fathers, so a link without a target has no
        // way back to its markup.
        if (target == nullptr) {
            continue;
        }
        const RkgCountedPtr<RkMarkupLinkedItem> item = MakeMarkupLinkedItem(target);
        if (item.IsNull()) {
            continue;
        }
        std::int32_t index = -1;
        RkMarkup* const markup = FindMarkupEndingAt(*target, *link, oldLinks, index);
        if (markup == nullptr) {
            continue;
        }
        // Set before the placement, because PlaceConvertedItem reads the second target back when
        // it registers the markup.
        item->SetSecondTarget(&context);
        PlaceConvertedItem(*markup, oldLinks, index, *item);
    }
}

// The occurrences of imported relationships are no sons of their parent, so
// nothing holds them but the build; their sons' links back to them are cut
// once the build is done with them, or they would keep each other alive.
class ImportedSonsRelease {
public:
    // Keeps a reference to the list, so the list must outlive this object. The first ownCount
    // entries are real sons of the parent and are left alone.
    ImportedSonsRelease(const RkProductOccurenceList& sons, std::uint32_t ownCount) noexcept
        : sons(sons), ownCount(ownCount) {}
    ImportedSonsRelease(const ImportedSonsRelease&) = delete;
    ImportedSonsRelease& operator=(const ImportedSonsRelease&) = delete;
    ~ImportedSonsRelease() {
        // With five entries and an ownCount of 3, the occurrences at 3 and 4 are treated.
        for (std::uint32_t i = ownCount; i < sons.size; ++i) {
            ClearSonFathers(sons.data[i].GetPointer());
        }
    }

private:
    // Iterative: the destructor may run while a depth error unwinds.
    static void ClearSonFathers(RkProductOccurence* top) noexcept {
        std::vector<RkProductOccurence*> pending{top};
        while (!pending.empty()) {
            RkProductOccurence* const occurrence = pending.back();
            pending.pop_back();
            if (occurrence == nullptr) {
                continue;
            }
            const RkProductOccurenceList& own = occurrence->Sons();
            for (std::uint32_t i = 0; i < own.size; ++i) {
                RkProductOccurence* const son = own.data[i].GetPointer();
                // The father is cleared before the son is pushed, so a son reached a second time
                // no longer passes this test and the walk ends.
                if (son != nullptr && son->GetFather() == occurrence) {
                    son->ClearFather();
                    pending.push_back(son);
                }
            }
        }
    }

    const RkProductOccurenceList& sons;
    std::uint32_t ownCount;
};

void AddFileStructure(RkModelFile& model, const RkGraphicParameters& parameters, RkProductOccurence* occurrence) {
    const RkgCountedPtr<RkFileStructure> structure(
        new RkFileStructure(RkgCountedPtr<RkProductOccurence>(occurrence)));
    structure->GetFileStructureGlobals()->TessellationParameters() = parameters;
    model.FileStructures().Append(structure);
}

template <class Holder>
void AddViewsOnce(Holder& holder, const RkViewList& views) {
    for (std::uint32_t i = 0; i < views.size; ++i) {
        const RkgCountedPtr<RkView>& view = views[static_cast<std::int32_t>(i)];
        // The subtree of a plain definition is built for its prototype and again for its
        // instances, with the prototype as the holder each time. Without this test its views would
        // be added again on each pass.
        if (holder.Views().Find(view) < 0) {
            holder.AddView(view);
        }
    }
}

bool IsConfigOrContainer(const RkProductDefinition& definition) {
    return definition.IsConfig(nullptr) || definition.IsContainer(nullptr);
}

// What a configuration or container gives each of its occurrences in place
// of a prototype.
void CopyProductOf(const RkProductDefinition& definition, RkProductOccurence& occurrence) {
    occurrence.SetProductInformation(definition.GetProductInformation());
    occurrence.Status() = definition.Status();
}

// The state one recursion level shares with its sons.
struct Level {
    const RkGraphicParameters& parameters;
    DefinitionPairMap& map;
    RkModelFile& model;
    // The depth of the parent's own call; the recursions started from here pass one more.
    std::uint32_t depth;
};

// The relationship's record on the occurrence, named after the son
// definition when it has no name, and passing the show state on to the sons
// when the relationship is hidden.
void CopyRelationshipRecord(const RkProductRelationship& relationship, const RkProductDefinition& son,
                            RkProductOccurence& occurrence) {
    constexpr std::uint16_t kSonsInheritShow = 2;
    const RkSpecificBaseData* const record = relationship.GetSpecificBaseData();
    if (record == nullptr) {
        return;
    }
    // The changes below go to a copy because the same relationship is visited again for further
    // occurrences of its parent definition, and its record must still read as it did the first
    // time.
    auto* const copy = new RkSpecificBaseData(*record);
    occurrence.SetSpecificBaseData(copy);
    if (copy->PRCName().IsNull() && son.GetName() != nullptr) {
        copy->PRCName().Assign(son.GetName());
    }
    // The test reads the relationship's record, while the new value goes to the copy. The constant
    // is passed alone, not combined with the bits already there.
    if ((record->GetBehaviour() & RkGraphics::kShowBit) == 0) {
        copy->SetBehaviour(kSonsInheritShow);
    }
}

// First use of a plain definition: its prototype, placed in a file structure
// of its own when it comes from another file than the parent's product.
void BuildPrototype(const Level& level, RkProductDefinition& son, RkProductOccurence& parent,
                    RkProductOccurence& instance, DefinitionPair& pair) {
    const RkgCountedPtr<RkProductOccurence> prototype(
        new RkProductOccurence(son.GetProductInformation(), nullptr, nullptr));
    prototype->Status() = son.Status();
    // Under a parent that is itself an instance, the new prototype becomes a son of the parent's
    // prototype, and neither a file structure nor a change of the internal flag follows.
    if (RkProductOccurence* const parentPrototype = parent.GetPrototype()) {
        parentPrototype->AddProductOccurence(prototype);
    } else {
        const RkProductInformation* const information = son.GetProductInformation();
        const RkgOwnedPtr<RkProductInformation>& parentInformation = parent.GetProductInformationOfPrototypes();
        // A file structure of its own needs proof of a different file: both product informations
        // must exist and disagree. If either is missing, the prototype counts as internal.
        if (information != nullptr && parentInformation && !information->IsSameFile(*parentInformation, nullptr)) {
            AddFileStructure(level.model, level.parameters, prototype.GetPointer());
            prototype->Status().flags &= ~RkProductStatus::kInternalFlag;
        } else {
            prototype->Status().flags |= RkProductStatus::kInternalFlag;
        }
    }
    // Instantiated once the internal flag is settled: the instance mirrors
    // it, as every later instance of the same prototype does.
    instance.InstantiatePrototype(prototype, false);
    // Recorded before the recursion for two reasons: a use of the same definition further down
    // finds this prototype, and the subtree call puts annotations, views and filters on it.
    pair.prototype = prototype;
    // Built with empty attributes and no pending links, since a prototype stands for the
    // definition in any context. What depends on the context is handled by the second subtree call
    // in BuildSon, which runs on the instance.
    BuildOccurenceSubtree(level.parameters, son, RkCascadedAttributes(), LinkList(), *prototype, pair,
                          level.map, level.model, level.depth + 1);
}

// A definition met before: the instance takes the parent prototype's son at
// the same place, else the definition's prototype; a definition without a
// prototype gives what a configuration gives.
void InstantiateKnown(const RkProductDefinition& son, const RkProductOccurence& parent, std::uint32_t index,
                      std::uint32_t ownCount, RkProductOccurence& instance, const DefinitionPair& pair) {
    RkgCountedPtr<RkProductOccurence> chosen;
    RkProductOccurence* const parentPrototype = parent.GetPrototype();
    // An imported relationship has no counterpart among the prototype's sons. With an ownCount of
    // 3, indexes 0 to 2 are looked up by position and index 3 goes straight to the definition's
    // prototype.
    if (parentPrototype != nullptr && index < ownCount) {
        const RkProductOccurenceList& prototypeSons = parentPrototype->GetEffectiveSons();
        if (index < prototypeSons.size) {
            chosen = prototypeSons.data[index];
        }
    }
    if (chosen.IsNull()) {
        chosen = pair.prototype;
    }
    // A configuration or container is entered in the map without a prototype, so its later uses
    // end up here.
    if (chosen.IsNull()) {
        CopyProductOf(son, instance);
        return;
    }
    instance.InstantiatePrototype(chosen, false);
}

// The graphics that relationship items carry for entities below the
// relationship: a son relationship's record goes to the matching son, any
// other entity gets an entity reference carrying it.
void ApplyLinkOverrides(const LinkList& designating, const LinkList& overriding,
                        const RkProductDefinition& son, RkProductOccurence& occurrence) {
    // The two lists run in parallel: entry i of the second carries the data for the link at entry
    // i of the first, so they need the same length.
    for (std::uint32_t i = 0; i < designating.size; ++i) {
        const RkLinkedItem& link = NonNull(designating[static_cast<std::int32_t>(i)].Get());
        const RkLinkedItemData* const data = overriding[static_cast<std::int32_t>(i)].Get()->GetData();
        const RkSpecificBaseData* const record = data == nullptr ? nullptr : data->GetSpecificBaseData();
        // A link that goes on to another one concerns something deeper than this son, so it is
        // passed over here, as is one that carries no record.
        if (record == nullptr || NextLink(link) != nullptr) {
            continue;
        }
        RkMemoryManageableObject* const target = link.GetFinalTarget();
        if (target != nullptr && target->IsOfType(kRkProductRelationshipType)) {
            const RkProductDefinition::SonList& ownSons = son.Sons();
            const RkProductOccurenceList& sons = occurrence.GetEffectiveSons();
            // The relationship is found by address in the definition and its position is then used
            // in the occurrence: a match at ownSons 2 puts a copy of the record on son 2. The
            // double bound covers lists of different length.
            for (std::uint32_t j = 0; j < ownSons.size && j < sons.size; ++j) {
                if (ownSons.data[j].GetPointer() == target) {
                    NonNull(sons.data[j].GetPointer()).SetSpecificBaseData(new RkSpecificBaseData(*record));
                    break;
                }
            }
            // Reached with or without a match, so a relationship that is not among the sons does
            // not get an entity reference instead.
            continue;
        }
        const RkgCountedPtr<RkStepEntityReference> reference(
            new RkStepEntityReference(dynamic_cast<RkPRCAllBase*>(target)));
        reference->SetSpecificBaseData(new RkSpecificBaseData(*record));
        occurrence.AddEntityReference(reference);
    }
}

void BuildSon(const Level& level, RkProductRelationship& relationship, std::uint32_t index, std::uint32_t ownCount,
              const RkCascadedAttributes& attributes, const LinkSplit& split, RkProductOccurence& parent,
              RkProductOccurence& occurrence) {
    RkProductDefinition& son = NonNull(RkProductDefinition::SonDefinition(relationship));
    LinkList designating;
    LinkList overriding;
    RkCascadedAttributes sonAttributes;
    // Besides the son's attributes this call supplies the two link lists, which are kept until
    // ApplyLinkOverrides at the end.
    sonAttributes.EnterRelationship(relationship, designating, overriding, attributes);

    occurrence.SetBehaviourFlag(relationship.GetBehaviourFlag());
    // When the parent has a prototype, its own sons have counterparts there and their placement is
    // not set again. Imported sons, from ownCount on, have none and take the relationship's
    // placement directly.
    if (parent.GetPrototype() == nullptr || index >= ownCount) {
        occurrence.Location() = relationship.GetPlacement();
    }
    CopyRelationshipRecord(relationship, son, occurrence);
    if (relationship.GetAdditionalDataList() != nullptr) {
        occurrence.SetAdditionalDataList(relationship.CloneAdditionalDataList());
    }

    DefinitionPair* pair = level.map.Find(&son);
    if (pair == nullptr) {
        // Entered before anything is built below, so that a definition that contains itself is
        // found the second time. The pointer stays in use while the recursion adds more pairs, so
        // entries of the map must not move.
        pair = &level.map.Add(&son);
        if (IsConfigOrContainer(son)) {
            CopyProductOf(son, occurrence);
        } else {
            BuildPrototype(level, son, parent, occurrence, *pair);
        }
    } else {
        InstantiateKnown(son, parent, index, ownCount, occurrence, *pair);
    }

    // Of the links that continue, a son receives those passing through its own relationship; the
    // others belong to its siblings.
    LinkList pending;
    split.PendingFor(&relationship, pending);
    BuildOccurenceSubtree(level.parameters, son, sonAttributes, pending, occurrence, *pair, level.map, level.model,
                          level.depth + 1);
    // Must follow the subtree call, because the filter is matched against the records of the
    // occurrence's sons, and those are set while the sons are built.
    if (const RkFilter* const filter = relationship.GetFilter()) {
        BuildOccurenceFilter(*filter, occurrence);
    }
    // Comes last because it replaces records on the sons: done earlier, it could change the
    // identifiers the filter compares, or be overwritten when the sons are built.
    ApplyLinkOverrides(designating, overriding, son, occurrence);
}

RkgCountedPtr<RkPartDefinition> MakePartDefinition(RkProductDefinition& definition, bool leaf,
                                                   const DefinitionPairMap& map) {
    const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    if (const RkSpecificBaseData* const record = definition.GetSpecificBaseData()) {
        // Copied rather than shared, because AttachPartDefinition may later take the record away
        // from the part.
        part->SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (definition.GetAdditionalDataList() != nullptr) {
        part->SetAdditionalDataList(definition.CloneAdditionalDataList());
    }
    const RkProductDefinition::ItemList& items = definition.RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        part->AddRepresentationItem(items[static_cast<std::int32_t>(i)], false);
    }
    // The sons have been built by the time a part definition is made, so the map already has the
    // pairs that the imported solids need.
    LinkImportedSolids(definition, map);
    const RkProductDefinition::DrawingList& drawings = definition.Drawings();
    for (std::uint32_t i = 0; i < drawings.size; ++i) {
        part->AddDrawing(drawings[static_cast<std::int32_t>(i)]);
    }
    // Annotations and views go on the part for a leaf only. A definition with sons has them put on
    // its prototype or occurrence by BuildOccurenceSubtree, so adding them here too would list
    // them twice.
    if (leaf) {
        const RkAnnotationEntityList& entities = definition.AnnotationEntities();
        for (std::uint32_t i = 0; i < entities.size; ++i) {
            part->AddAnnotationEntity(entities[static_cast<std::int32_t>(i)]);
        }
    }
    if (RkProductTessellation* const tessellation = definition.GetTessellation()) {
        part->SetTessellation(tessellation);
    }
    if (leaf) {
        AddViewsOnce(*part, definition.Views());
    }
    return part;
}

// One root occurrence, in a file structure of its own, per definition
// without fathers.
void BuildRoots(RkModelFile& model, const RkGraphicParameters& parameters, DefinitionPairMap& map) {
    RkModelFile::DefinitionList& definitions = model.ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        RkProductDefinition& definition = NonNull(definitions[static_cast<std::int32_t>(i)].Get());
        // A definition with fathers is reached through their relationships instead.
        if (definition.Fathers().size != 0) {
            continue;
        }
        const RkgCountedPtr<RkProductOccurence> root(
            new RkProductOccurence(definition.GetProductInformation(), nullptr, nullptr));
        // Done before the subtree is built, so that DiscardBuild can reach an unfinished root
        // through its file structure; the model's own root list receives it only at the end.
        AddFileStructure(model, parameters, root.GetPointer());
        if (const RkSpecificBaseData* const baseData = definition.GetSpecificBaseData()) {
            root->SetSpecificBaseData(new RkSpecificBaseData(*baseData));
        }
        if (definition.GetAdditionalDataList() != nullptr) {
            root->SetAdditionalDataList(definition.CloneAdditionalDataList());
        }
        // The pair of a root is given no prototype here, so the subtree call treats the root
        // occurrence itself as the holder of annotations, views and filters.
        DefinitionPair& pair = map.Add(&definition);
        BuildOccurenceSubtree(parameters, definition, RkCascadedAttributes(), LinkList(), *root, pair, map,
                              model);
        // Takes over the status value alone and leaves the root's flags as they are, unlike
        // BuildPrototype, which copies the whole status.
        root->Status().status = definition.Status().status;
        model.AddProductOccurence(root.GetPointer(), false);
    }
}

// Undoes a build that raised: the occurrences it made can form prototype
// cycles (a definition cycle instantiates its own ancestors), which no
// teardown expects, so every link among them is cut and the file structures
// and roots it added leave the model.
void DiscardBuild(RkModelFile& model, std::uint32_t structuresBefore, std::uint32_t rootsBefore) noexcept {
    // Collects first and cuts afterwards, since cutting during the walk would remove the links the
    // walk follows. The counts from before the build mark where its own entries begin.
    RkModelFile::FileStructureList& structures = model.FileStructures();
    RkProductOccurenceList& roots = model.ProductOccurences();
    RkProductOccurenceList built;
    try {
        palvex::detail::VisitMarkScope marks;
        for (std::uint32_t s = structuresBefore; s < structures.size; ++s) {
            const RkProductOccurenceList& held = structures.data[s]->ProductOccurences();
            for (std::uint32_t i = 0; i < held.size; ++i) {
                palvex::detail::CollectOccurencesForTeardown(held.data[i].GetPointer(), built, marks);
            }
        }
        for (std::uint32_t i = rootsBefore; i < roots.size; ++i) {
            palvex::detail::CollectOccurencesForTeardown(roots.data[i].GetPointer(), built, marks);
        }
    } catch (...) {
        // Out of memory only: what was listed is still released below.
    }
    // The list holds counted references, so an occurrence whose last link from another one is cut
    // here stays alive until the whole list has been treated.
    for (std::uint32_t i = 0; i < built.size; ++i) {
        RkProductOccurence& occurrence = *built.data[i];
        occurrence.ClearFather();
        occurrence.SetPrototype(RkgCountedPtr<RkProductOccurence>());
        occurrence.ClearProductOccurences();
        palvex::detail::DetachAnnotationLinks(occurrence.AnnotationEntities(), occurrence.Views(),
                                              &occurrence.Markups());
    }
    // Removes from the end. With 2 structures before the build and 5 now, indexes 4, 3 and 2 go,
    // and the earlier ones keep their places.
    while (structures.size > structuresBefore) {
        palvex::detail::RemoveCountedPtrAt(structures, structures.size - 1);
    }
    while (roots.size > rootsBefore) {
        palvex::detail::RemoveCountedPtrAt(roots, roots.size - 1);
    }
}

}  // namespace

// Own relationships come first and imported ones after them, and the answer is the number of own
// ones. With 3 own and 2 imported the list has 5 entries and the answer is 3, so an index below 3
// means a real son. Callers rely on this order.
std::uint32_t CollectSonRelationships(const RkProductDefinition& definition,
                                      RelationshipList& relationships) {
    const RkProductDefinition::SonList& own = definition.Sons();
    for (std::uint32_t i = 0; i < own.size; ++i) {
        relationships.Append(RkgCountedPtr<RkProductRelationship>(own[static_cast<std::int32_t>(i)].Get()));
    }
    RkgArray<RkImportedSolid*> solids;
    CollectImportedSolids(definition, solids);
    for (std::uint32_t i = 0; i < solids.size; ++i) {
        const RkgCountedPtr<RkgCountedObject> held = OldMarkupLinkedItems(NonNull(solids.data[i]));
        // The slot of a solid can hold other counted objects or nothing; anything that is not a
        // relationship adds no son.
        if (auto* relationship = dynamic_cast<RkProductRelationship*>(held.GetPointer())) {
            relationships.Append(RkgCountedPtr<RkProductRelationship>(relationship));
        }
    }
    return own.size;
}

// Follows the prototypes to the last one and puts the part there. The occurrences passed on the
// way lose theirs, so the part is held in one place of the chain.
void AttachPartDefinition(RkProductOccurence& occurrence, const RkgCountedPtr<RkPartDefinition>& part) {
    RkProductOccurence* holder = &occurrence;
    for (std::uint32_t depth = 0; holder->GetPrototype() != nullptr; ++depth) {
        CheckWalkDepth(depth);
        holder->SetPartDefinition(nullptr);
        holder = holder->GetPrototype();
    }
    holder->SetPartDefinition(part.GetPointer());
    RkPartDefinition& attached = NonNull(part.GetPointer());
    // Moves the record from the part to a holder that has none. A holder with its own record, such
    // as a root that took the definition's, keeps it, and the part keeps its copy. On a repeated
    // call with the same part there is nothing left to move.
    if (holder->GetSpecificBaseData() == nullptr && attached.GetSpecificBaseData() != nullptr) {
        holder->SetSpecificBaseData(new RkSpecificBaseData(*attached.GetSpecificBaseData()));
        attached.SetSpecificBaseData(nullptr);
    }
    if (holder->GetAdditionalDataList() == nullptr && attached.GetAdditionalDataList() != nullptr) {
        holder->SetAdditionalDataList(attached.CloneAdditionalDataList());
        attached.SetAdditionalDataList(nullptr);
    }
}

void LinkImportedSolids(const RkProductDefinition& definition, const DefinitionPairMap& map) {
    RkgArray<RkImportedSolid*> solids;
    CollectImportedSolids(definition, solids);
    for (std::uint32_t i = 0; i < solids.size; ++i) {
        RkImportedSolid& solid = NonNull(solids.data[i]);
        const RkgCountedPtr<RkgCountedObject> held = OldMarkupLinkedItems(solid);
        const auto* const relationship = dynamic_cast<const RkProductRelationship*>(held.GetPointer());
        const RkProductDefinition* const son =
            relationship == nullptr ? nullptr : RkProductDefinition::SonDefinition(*relationship);
        const DefinitionPair* const pair = son == nullptr ? nullptr : map.Find(son);
        // Without a relationship, a son definition or a pair for it the solid is left untouched,
        // still holding what it held.
        if (pair == nullptr) {
            continue;
        }
        solid.SetImportedOccurrence(pair->prototype.GetPointer());
        // CollectSonRelationships reads this same slot, so it is emptied only after the occurrence
        // has been set; from then on the solid no longer brings in a son.
        SetOldMarkupLinkedItems(solid, nullptr);
    }
}

void BuildOccurenceFilter(const RkFilter& filter, RkProductOccurence& occurrence) {
    auto* const built = new RkFilter;
    // Handed over while still empty; the entries below are added through the same object.
    occurrence.SetEntityFilter(built);
    built->entityItem.inclusive = filter.entityItem.inclusive;
    const RkgArray<RkgCountedPtr<RkStepEntityReference>>& entities = filter.entityItem.entities;
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        const RkgCountedPtr<RkStepEntityReference>& reference = entities[static_cast<std::int32_t>(i)];
        RkPRCAllBase* const entity = NonNull(reference.GetPointer()).GetReferencedEntity();
        const auto* const relationship = As<RkProductRelationship>(entity, kRkProductRelationshipType);
        if (relationship == nullptr) {
            // An entity that is no relationship means the same for the occurrence, so its
            // reference is shared and not copied.
            built->entityItem.entities.Append(reference);
            continue;
        }
        const RkSpecificBaseData* const record = relationship->GetSpecificBaseData();
        // Without a record there is no identifier to find the son by, so the entry is left out of
        // the new filter.
        if (record == nullptr) {
            continue;
        }
        const RkProductOccurenceList& sons = occurrence.GetEffectiveSons();
        for (std::uint32_t j = 0; j < sons.size; ++j) {
            RkProductOccurence& son = NonNull(sons.data[j].GetPointer());
            const RkSpecificBaseData* const sonRecord = son.GetSpecificBaseData();
            // CopyRelationshipRecord gave the son a copy of the relationship's record, so the two
            // identifiers agree. The first son that matches is taken, and a relationship without a
            // match leaves no entry.
            if (sonRecord != nullptr && sonRecord->Identifiers().CadPersistentIdentifier ==
                                            record->Identifiers().CadPersistentIdentifier) {
                // A copy, because the definition's filter is used again for other occurrences and
                // its reference must go on pointing at the relationship.
                const RkgCountedPtr<RkStepEntityReference> onSon(new RkStepEntityReference(*reference));
                onSon->SetReferencedEntity(&son);
                built->entityItem.entities.Append(onSon);
                break;
            }
        }
    }
}

// The simple conversion, for definitions without sons: a link's direct target decides the item,
// and no occurrence is recorded as context.
void ConvertMarkupLinks(const RkAnnotationEntityList& entities) {
    RkMarkupList markups;
    palvex::detail::CollectTreeMarkups(entities, markups, nullptr);
    OldLinkList oldLinks;
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        RkMarkup& markup = NonNull(markups[static_cast<std::int32_t>(i)].Get());
        oldLinks.Clear();
        CopyOldMarkupLinkedItems(&markup, oldLinks);
        // A markup without old links is left alone; setting its count to 0 would drop the linked
        // items it may already have.
        if (oldLinks.size == 0) {
            continue;
        }
        // Sized before the loop, so that slots without a convertible target still exist and the
        // new positions match the old ones.
        markup.SetLinkedItemCount(oldLinks.size);
        for (std::uint32_t j = 0; j < oldLinks.size; ++j) {
            const RkgCountedPtr<RkMarkupLinkedItem> item =
                MakeMarkupLinkedItem(oldLinks[static_cast<std::int32_t>(j)].Get()->GetTarget());
            if (item.IsNull()) {
                continue;
            }
            PlaceConvertedItem(markup, oldLinks, static_cast<std::int32_t>(j), *item);
        }
    }
}

// Serves roots, prototypes and instances alike. The links are sorted first, then the sons are
// built with those that continue, and last come the part definition, annotations, views and
// filters.
void BuildOccurenceSubtree(const RkGraphicParameters& parameters, RkProductDefinition& definition,
                           const RkCascadedAttributes& attributes, const LinkList& pendingLinks,
                           RkProductOccurence& occurrence, DefinitionPair& pair, DefinitionPairMap& map,
                           RkModelFile& model, std::uint32_t depth) {
    // Bounds the recursion. Definitions that contain each other in a circle end in a raise here,
    // which BuildAssemblyTree answers by discarding the build.
    CheckWalkDepth(depth);
    RelationshipList relationships;
    const std::uint32_t ownCount = CollectSonRelationships(definition, relationships);
    // Imported relationships count as well, so a definition without sons of its own is no leaf
    // when its solids bring some in.
    const bool leaf = relationships.size == 0;
    // Looked up now: the pair's prototype does not change below.
    RkProductOccurence& target = pair.prototype ? *pair.prototype : occurrence;

    LinkSplit split;
    // Links handed down from the level above; the definition's own markup links are added after
    // them.
    for (std::uint32_t i = 0; i < pendingLinks.size; ++i) {
        split.Add(NonNull(pendingLinks[static_cast<std::int32_t>(i)].Get()));
    }
    if (leaf) {
        ConvertMarkupLinks(definition.AnnotationEntities());
    } else {
        SplitMarkupLinks(definition, split);
    }
    ConvertTerminalLinks(split.terminal, occurrence);

    RkProductOccurenceList sons;
    for (std::uint32_t i = 0; i < relationships.size; ++i) {
        sons.Append(RkgCountedPtr<RkProductOccurence>(new RkProductOccurence));
    }
    // Declared after the list so that it is destroyed first, while the imported occurrences are
    // still held. It stands before the loop so that it also runs when a son raises.
    const ImportedSonsRelease release(sons, ownCount);
    // The own sons are attached before any of them is built, in the order of the definition's
    // relationships. Lookups by index, here and in later instances, depend on that order; imported
    // sons stay in the local list.
    for (std::uint32_t i = 0; i < ownCount; ++i) {
        occurrence.AddProductOccurence(sons.data[i]);
    }
    const Level level{parameters, map, model, depth};
    for (std::uint32_t i = 0; i < relationships.size; ++i) {
        BuildSon(level, NonNull(relationships.data[i].GetPointer()), i, ownCount, attributes, split, occurrence,
                 *sons.data[i]);
    }

    // Annotations call for a part definition on a leaf only, because elsewhere they are put on the
    // target below.
    const bool partContent = definition.RepresentationItems().size != 0 || definition.Drawings().size != 0 ||
                             (leaf && definition.AnnotationEntities().size != 0);
    if (partContent) {
        // Made at the first occurrence that needs it and kept in the pair, so all later
        // occurrences of the definition attach the same part.
        if (pair.partDefinition.IsNull()) {
            pair.partDefinition = MakePartDefinition(definition, leaf, map);
        }
        AttachPartDefinition(occurrence, pair.partDefinition);
    }
    if (!leaf) {
        const RkAnnotationEntityList& entities = definition.AnnotationEntities();
        for (std::uint32_t i = 0; i < entities.size; ++i) {
            target.AddAnnotationEntity(entities[static_cast<std::int32_t>(i)]);
        }
        AddViewsOnce(target, definition.Views());
    }
    const RkProductDefinition::FilterList& filters = definition.Filters();
    for (std::uint32_t i = 0; i < filters.size; ++i) {
        target.AddDisplayFilter(filters[static_cast<std::int32_t>(i)]);
    }
}

std::uint32_t RkModelFile::BuildAssemblyTree(const RkInfoLoadFile& record, bool release) {
    // A named local, because the reference below may bind to it and is used throughout the build.
    const RkGraphicParameters defaults;
    const RkGraphicParameters& parameters =
        record.ReadParameters != nullptr ? record.ReadParameters->Tessellation : defaults;
    // Both counts are taken before anything is added, so a failed build removes its own entries
    // and leaves earlier ones.
    const std::uint32_t structuresBefore = FileStructures().size;
    const std::uint32_t rootsBefore = ProductOccurences().size;
    try {
        // Lives inside the try block, so its hold on the prototypes has ended before the handler
        // starts to take the occurrences apart.
        DefinitionPairMap map;
        BuildRoots(*this, parameters, map);
    } catch (...) {
        DiscardBuild(*this, structuresBefore, rootsBefore);
        throw;
    }
    // Reached after a successful build only; when the build raises, the definitions stay in the
    // model.
    if (release) {
        ReleaseProductDefinitions();
    }
    return 0;
}
