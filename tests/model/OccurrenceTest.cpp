/*
 * Checks how a product occurrence answers for itself and through others: sons, part, location,
 * attributes and annotations may come from its own fields, its prototype chain or its external
 * data. The tests build small trees by hand, make one kind of lookup or edit, and mostly compare
 * pointers by identity, which tells a shared object from a copy. Fathers hold their sons and sons
 * hold their fathers, so such a tree is a reference cycle that counting alone cannot free. Tests
 * that leave these links in place end by clearing them, and must do so while something still holds
 * the root.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkTypeIds.h"
#include "legacy/RkImportedSolid.h"
#include "markup/RkMarkup.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/RkCamera.h"
#include "visual/RkLights.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;
using PartPtr = RkgCountedPtr<RkPartDefinition>;

// A new occurrence starts with a count of zero, and the pointer built here takes the first
// reference. A temporary passed straight into a call therefore lives on just as long as the callee
// keeps a reference to it.
OccurrencePtr NewOccurrence() { return OccurrencePtr(new RkProductOccurence); }

// Sons hold their fathers: a tree built outside a model file clears them.
void ClearFathers(RkProductOccurence& occurrence, std::uint32_t depth = 0) {
    // Stops a tree that loops through sons or external data from recursing without end. ASSERT_LT
    // returns from this call alone, so the callers above still go on to their remaining sons.
    ASSERT_LT(depth, 50u);
    occurrence.ClearFather();
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        ClearFathers(*occurrence.Sons().data[i], depth + 1);
    }
    // External data is walked like a further son, so whatever hangs below it is cleared too.
    // Prototypes are not followed: a prototype with sons of its own has to be passed to ClearAll
    // as a separate root.
    if (RkProductOccurence* data = occurrence.GetExternalData()) {
        ClearFathers(*data, depth + 1);
    }
}

// The list carries raw pointers and holds no references, so the caller's counted pointers must
// stay alive until this returns.
void ClearAll(std::initializer_list<RkProductOccurence*> roots) {
    for (RkProductOccurence* root : roots) {
        ClearFathers(*root);
    }
}

// The title is what merging matches on, and the integer is what the tests later read back as
// values.data[0].value.word.
RkModellerAttribute Attribute(const char* title, std::uint32_t value) {
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(title));
    attribute.SetIntegerValue(value);
    return attribute;
}

// Hands out an unowned object, so the result has to go straight into an owning slot such as
// Location(). The tests compare which slot is returned and not its content, so one fixed placement
// serves all of them.
RkTransformation3d* Placement() { return new RkCartesianTransformation3d(RkgAxis2Placement(), false, 2.0); }

}  // namespace

TEST(RkProductOccurence, KeepsItsSonsAndAcceptsOnlyOccurrenceOrSolidFathers) {
    const OccurrencePtr father = NewOccurrence();
    EXPECT_EQ(father->GetType(), kRkProductOccurenceType);
    EXPECT_EQ(father->GetPRCType(), 310u);
    // No writer entry is bound for occurrences here, so the call yields the all-ones answer.
    EXPECT_EQ(father->Write(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(father->Status().status, -2);
    // A null son raises instead of being stored. ClearFathers relies on this, as it dereferences
    // the entries of Sons() without a check.
    EXPECT_THROW(father->AddProductOccurence(OccurrencePtr()), RkStrongAssertFailed);

    const OccurrencePtr son = NewOccurrence();
    // The return value is the position of the new entry. Duplicates are accepted: the same son
    // goes in at 0 and again at 1.
    EXPECT_EQ(father->AddProductOccurence(son), 0u);
    EXPECT_EQ(father->AddProductOccurence(son), 1u);
    EXPECT_EQ(son->GetFather(), father.GetPointer());
    // Removal takes out one entry per call, so of the two equal entries one stays. An occurrence
    // that is not in the list gives 0xFFFFFFFF and leaves the list alone.
    EXPECT_EQ(father->RemoveProductOccurence(son), 0u);
    EXPECT_EQ(father->Sons().size, 1u);
    EXPECT_EQ(father->RemoveProductOccurence(NewOccurrence()), 0xFFFFFFFFu);

    // A father of an unsuitable type is ignored without an error, and the earlier father stays in
    // place instead of being reset to null.
    son->SetFather(RkgCountedPtr<RkStep>(new RkProductDefinition));
    EXPECT_EQ(son->GetFather(), father.GetPointer()) << "a definition is no father";
    const RkgCountedPtr<RkStep> solid(new RkImportedSolid);
    son->SetFather(solid);
    EXPECT_EQ(son->GetFather(), solid.GetPointer());
    // Null is accepted, unlike an unsuitable type, and clears the link. The son no longer holds
    // anything above it, so this test needs no ClearAll.
    son->SetFather(nullptr);
    EXPECT_EQ(son->GetFather(), nullptr);

    father->ClearProductOccurences();
    EXPECT_EQ(father->Sons().size, 0u);
    // Clearing drops the entries but keeps the storage, which had grown to take the two entries
    // added above.
    EXPECT_GE(father->Sons().capacity, 2u);
}

// The chain is instance -> near -> far. The part, the flags and the entity reference sit on far,
// while near has just a product information of its own, there to show that a nearer value does not
// stop the search for that field.
TEST(RkProductOccurence, ResolvesEffectiveContentAlongPrototypesAndExternalData) {
    const PartPtr part(new RkPartDefinition);
    const PartPtr externalPart(new RkPartDefinition);
    const OccurrencePtr far = NewOccurrence();
    far->SetPartDefinition(part.GetPointer());
    far->SetProductInformation(new RkProductInformationGeneric);
    far->Status().flags = RkProductStatus::kContainerFlag | RkProductStatus::kDefaultFlag;
    far->AddEntityReference(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference));
    const OccurrencePtr near = NewOccurrence();
    near->SetPrototype(far);
    near->SetProductInformation(new RkProductInformationGeneric);
    const OccurrencePtr instance = NewOccurrence();
    instance->SetPrototype(near);

    EXPECT_EQ(instance->GetEffectivePartDefinition().GetPointer(), part.GetPointer());
    EXPECT_EQ(instance->GetEffectiveProductInformation().Get(), far->GetProductInformation())
        << "the end of the chain, not the nearer prototype's own";
    // Comparing addresses shows that far's own list is handed out by reference, neither copied nor
    // merged with the empty lists on the way.
    EXPECT_EQ(&instance->GetEffectiveEntityReferences(), &far->EntityReferences());
    std::uint8_t isDefault = 0;
    // Both the answer and the default mark in the out parameter come from far's flags, since
    // instance has set none. IsConfig below shows that the out parameter may be null.
    EXPECT_TRUE(instance->IsContainer(&isDefault));
    EXPECT_EQ(isDefault, 1);
    EXPECT_FALSE(instance->IsConfig(nullptr));
    EXPECT_EQ(instance->GetFinalOccurrence(), far.GetPointer());

    // With neither sons nor a part of its own, this occurrence takes the part of its external
    // data. The same question is asked again after one son is added, so the son alone accounts for
    // the different answer.
    const OccurrencePtr withSons = NewOccurrence();
    const OccurrencePtr data = NewOccurrence();
    data->SetPartDefinition(externalPart.GetPointer());
    withSons->SetExternalData(data);
    EXPECT_EQ(withSons->GetEffectivePartDefinition().GetPointer(), externalPart.GetPointer());
    withSons->AddProductOccurence(NewOccurrence());
    EXPECT_TRUE(withSons->GetEffectivePartDefinition().IsNull()) << "own sons: the own null part wins";
    // One root is enough, as the walk reaches both the added son and the external data from it.
    ClearAll({withSons.GetPointer()});
}

TEST(RkProductOccurence, CollectsSonsWithTheExternalData) {
    const OccurrencePtr prototype = NewOccurrence();
    prototype->AddProductOccurence(NewOccurrence());
    const OccurrencePtr data = NewOccurrence();
    const OccurrencePtr dataSon = NewOccurrence();
    data->AddProductOccurence(dataSon);

    const OccurrencePtr instance = NewOccurrence();
    instance->SetPrototype(prototype);
    instance->SetExternalData(data);
    // The effective sons leave the external data out: they are the prototype's list itself.
    // CollectSons below starts from that list and adds the external data occurrence as one more
    // entry, giving 1 + 1 = 2.
    EXPECT_EQ(&instance->GetEffectiveSons(), &prototype->Sons());
    RkProductOccurenceList sons;
    sons.Append(NewOccurrence());
    instance->CollectSons(sons);
    ASSERT_EQ(sons.size, 2u) << "the previous content is replaced";
    EXPECT_EQ(sons.data[0].GetPointer(), prototype->Sons().data[0].GetPointer());
    EXPECT_EQ(sons.data[1].GetPointer(), data.GetPointer());

    // With neither own sons nor a prototype, the external data is not listed itself; its sons take
    // its place. The result is one entry, dataSon, where the instance above had data as its last
    // entry.
    const OccurrencePtr bare = NewOccurrence();
    bare->SetExternalData(data);
    bare->CollectSons(sons);
    ASSERT_EQ(sons.size, 1u);
    EXPECT_EQ(sons.data[0].GetPointer(), dataSon.GetPointer()) << "no own sons: the data's sons";
    // The prototype is named because the walk from instance does not follow prototypes. The
    // occurrence data is reached through instance and bare as well as directly, so clearing the
    // same father repeatedly has to be harmless.
    ClearAll({prototype.GetPointer(), instance.GetPointer(), bare.GetPointer(), data.GetPointer()});
}

TEST(RkProductOccurence, InstantiatesAndDuplicatesSubtrees) {
    const PartPtr part(new RkPartDefinition);
    const OccurrencePtr prototype = NewOccurrence();
    prototype->Status().flags = RkProductStatus::kInternalFlag | RkProductOccurence::kRemovedWithFatherFlag;
    const OccurrencePtr son = NewOccurrence();
    son->SetName(u"son");
    son->SetBehaviourFlag(true);
    prototype->AddProductOccurence(son);
    prototype->SetExternalData(NewOccurrence());

    // The switch decides whether sons are mirrored: true gives the instance one son, false gives
    // none. The rest of the checks hold for both values.
    for (const bool instantiate : {false, true}) {
        const OccurrencePtr instance = NewOccurrence();
        instance->Status().flags = RkProductStatus::kViewFlag;
        instance->InstantiatePrototype(prototype, instantiate);
        EXPECT_EQ(instance->GetPrototype(), prototype.GetPointer());
        // The instance began with the view flag alone, so the bits 0x82 come from the prototype.
        // They are added to what the instance had and do not overwrite it.
        EXPECT_EQ(instance->Status().flags, 0x82u | RkProductStatus::kViewFlag) << instantiate;
        ASSERT_NE(instance->GetExternalData(), nullptr) << "external data mirrored either way";
        // Mirroring makes a new occurrence whose prototype is the source one, so instance and
        // prototype do not share a child. The mirrored son below is built by the same pattern.
        EXPECT_EQ(instance->GetExternalData()->GetPrototype(), prototype->GetExternalData());
        ASSERT_EQ(instance->Sons().size, instantiate ? 1u : 0u);
        if (instantiate) {
            const RkProductOccurence& mirrored = *instance->Sons().data[0];
            EXPECT_EQ(mirrored.GetPrototype(), son.GetPointer());
            EXPECT_TRUE(mirrored.GetBehaviourFlag());
            EXPECT_EQ(mirrored.GetNameCopy(), RkString(u"son"));
        }
        // Clearing belongs inside the loop, since each round builds a tree of its own. It leaves
        // the prototype's tree untouched, which the next round and the duplication below still
        // need.
        ClearAll({instance.GetPointer()});
    }
    // A null prototype raises here, whereas SetPrototype accepts null and uses it to remove the
    // link.
    EXPECT_THROW(NewOccurrence()->InstantiatePrototype(OccurrencePtr(), true), RkStrongAssertFailed);

    son->SetPartDefinition(part.GetPointer());
    const OccurrencePtr copy = NewOccurrence();
    // Duplicate differs from instantiation: the sons are copied, the flags end up equal to the
    // source's, and the external data is left out although the source has some.
    copy->Duplicate(*prototype);
    ASSERT_EQ(copy->Sons().size, 1u);
    EXPECT_NE(copy->Sons().data[0].GetPointer(), son.GetPointer()) << "a deep copy";
    EXPECT_EQ(copy->Sons().data[0]->GetPartDefinition(), part.GetPointer()) << "the part is shared";
    EXPECT_EQ(copy->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(copy->GetExternalData(), nullptr);
    EXPECT_EQ(copy->Status().flags, prototype->Status().flags);
    ClearAll({prototype.GetPointer(), copy.GetPointer()});
}

// Three sources carry the title "colour": the part with 1, the prototype with 3 and the occurrence
// with 4. The title "part only" occurs once, which shows that attributes without a rival survive
// the merge.
TEST(RkProductOccurence, MergesModellerAttributesPartFirstAndLetsLaterOnesWin) {
    const PartPtr part(new RkPartDefinition);
    AddModellerAttribute(part.GetPointer(), Attribute("colour", 1));
    AddModellerAttribute(part.GetPointer(), Attribute("part only", 2));
    const OccurrencePtr prototype = NewOccurrence();
    AddModellerAttribute(prototype.GetPointer(), Attribute("colour", 3));
    const OccurrencePtr occurrence = NewOccurrence();
    occurrence->SetPartDefinition(part.GetPointer());
    occurrence->SetPrototype(prototype);
    AddModellerAttribute(occurrence.GetPointer(), Attribute("colour", 4));

    for (const bool replace : {true, false}) {
        RkArrayOfModellerAttributes collector;
        occurrence->CollectModellerAttributes(collector, replace);
        const auto& attributes = collector.attributes;
        if (!replace) {
            // The part's two (the prototype has no part of its own), the
            // prototype's, the own.
            ASSERT_EQ(attributes.size, 4u);
            EXPECT_EQ(attributes.data[2].values.data[0].value.word, 3u);
            EXPECT_EQ(attributes.data[3].values.data[0].value.word, 4u);
            continue;
        }
        // With replacement, "colour" enters as 1, becomes 3 through the prototype and 4 through
        // the occurrence. It is overwritten in place, so it keeps position 0 ahead of "part only",
        // and four attributes shrink to two.
        ASSERT_EQ(attributes.size, 2u);
        EXPECT_EQ(attributes.data[0].GetTitle(), RkString("colour"));
        EXPECT_EQ(attributes.data[0].values.data[0].value.word, 4u);
        EXPECT_EQ(attributes.data[1].GetTitle(), RkString("part only"));
    }
    // Unlike the collection above, this getter merges nothing. It returns one holder: the own one
    // if there is any, otherwise the prototype's. Callers that need the part's attributes as well
    // have to collect.
    EXPECT_EQ(prototype->GetModellerAttributes(), prototype->GetOwnModellerAttributes());
    const OccurrencePtr bare = NewOccurrence();
    bare->SetPrototype(prototype);
    EXPECT_EQ(bare->GetModellerAttributes(), prototype->GetOwnModellerAttributes()) << "falls back";
    EXPECT_EQ(bare->GetOwnModellerAttributes(), nullptr);
}

TEST(RkProductOccurence, HoldsAnAnimationLibraryOfItsOwn) {
    const OccurrencePtr occurrence = NewOccurrence();
    // Left without a counted pointer on purpose: a library that nobody counts is taken over as it
    // is, at the same address.
    auto* unshared = new RkAnimationLibrary;
    occurrence->SetAnimationLibrary(unshared);
    EXPECT_EQ(occurrence->GetAnimationLibrary(), unshared);
    // Once taken over, the count reads all ones and not 1, so it cannot be read as a number of
    // holders.
    EXPECT_EQ(unshared->GetReferenceCount(), 0xFFFFFFFFu);

    const RkgCountedPtr<RkAnimationLibrary> shared(new RkAnimationLibrary);
    // One outside reference is enough to count as shared. The occurrence keeps a clone and takes
    // no reference to the original, whose count stays 1, so later changes to the caller's library
    // do not reach it.
    occurrence->SetAnimationLibrary(shared.GetPointer());
    ASSERT_NE(occurrence->GetAnimationLibrary(), nullptr);
    EXPECT_NE(occurrence->GetAnimationLibrary(), shared.GetPointer()) << "a shared library is cloned";
    EXPECT_EQ(shared->GetReferenceCount(), 1u);

    occurrence->SetAnimationLibrary(nullptr);
    EXPECT_EQ(occurrence->GetAnimationLibrary(), nullptr);
    // A negative index means that no entry exists under the key, so after setting null no empty
    // private record is left behind.
    EXPECT_LT(occurrence->FindAdditionalData(kRkProductOccurencePrivateKey), 0);
}

// The loop a -> b -> a has no end for a chain walk to find. Both the walk to the final occurrence
// and the lookup of a part must notice this and raise.
TEST(RkProductOccurence, PrototypeCycleRaisesInsteadOfRecursingForever) {
    const OccurrencePtr a = NewOccurrence();
    const OccurrencePtr b = NewOccurrence();
    a->SetPrototype(b);
    b->SetPrototype(a);
    EXPECT_THROW(a->GetFinalOccurrence(), RkStrongAssertFailed);
    EXPECT_THROW(a->GetEffectivePartDefinition(), RkStrongAssertFailed);
    // Null opens the loop again. The chain is then a -> b, and its end is b.
    b->SetPrototype(OccurrencePtr());
    EXPECT_EQ(a->GetFinalOccurrence(), b.GetPointer());
}

TEST(RkProductOccurence, EffectiveLocationPrefersExternalDataThenOwnThenPrototype) {
    struct Case {
        const char* name;
        bool ownLocation;
        bool prototypeLocation;
        bool dataLocation;
        int expected;  // 0 own, 1 prototype's, 2 external data's
    };
    // The first and last rows pin down the fallback: once neither external data nor the occurrence
    // has a location, the prototype's slot is returned whether it is filled or empty.
    const Case cases[] = {
        {"nothing anywhere: the prototype's empty one", false, false, false, 1},
        {"own only", true, false, false, 0},
        {"prototype only", false, true, false, 1},
        {"own over prototype", true, true, false, 0},
        {"external data over own", true, false, true, 2},
        {"data without location falls to prototype", false, true, false, 1},
    };
    for (const Case& c : cases) {
        const OccurrencePtr prototype = NewOccurrence();
        if (c.prototypeLocation) {
            prototype->Location() = Placement();
        }
        const OccurrencePtr occurrence = NewOccurrence();
        occurrence->SetPrototype(prototype);
        if (c.ownLocation) {
            occurrence->Location() = Placement();
        }
        // External data is attached in all the cases, even where it has no location, so each row
        // without one also checks that an empty slot there does not win.
        const OccurrencePtr data = NewOccurrence();
        if (c.dataLocation) {
            data->Location() = Placement();
        }
        occurrence->SetExternalData(data);
        // The order has to match the numbering of Case::expected. The addresses of the slots are
        // compared and not their content, so that an empty slot can still be told from another
        // empty one.
        RkgOwnedPtr<RkTransformation3d>* const expected[] = {&occurrence->Location(), &prototype->Location(),
                                                             &data->Location()};
        EXPECT_EQ(occurrence->GetEffectiveLocation(), expected[c.expected]) << c.name;
        ClearAll({occurrence.GetPointer()});
    }
    const OccurrencePtr root = NewOccurrence();
    EXPECT_EQ(root->GetEffectiveLocation(), &root->Location()) << "no prototype: the own, even empty";
}

TEST(RkProductOccurence, AnnotationTreeFallsBackToThePrototypeOnlyWhenEmpty) {
    const OccurrencePtr prototype = NewOccurrence();
    // A raw pointer is enough while the set is being filled; the counted pointer built for
    // AddAnnotationEntity below takes hold of it.
    RkAnnotationSet* set = new RkAnnotationSet;
    RkgCountedPtr<RkAnnotationEntity> item(new RkAnnotationItem);
    static_cast<RkAnnotationItem&>(*item).GetMarkup() = new RkMarkup;
    set->AddEntity(item.GetPointer());
    prototype->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(set));
    const OccurrencePtr instance = NewOccurrence();
    instance->SetPrototype(prototype);

    RkMarkupList markups;
    // The instance has no annotations of its own yet, so the one markup found here comes from the
    // prototype's set.
    instance->CollectMarkups(markups, nullptr);
    EXPECT_EQ(markups.size, 1u);
    // The path 0, 0 means the first entity of the tree and then the first entity inside it. A
    // third 0 would have to step into an annotation item, which has no entities, so the lookup
    // yields null.
    RkgArray<std::uint32_t> throughItem;
    throughItem.Append(0);
    throughItem.Append(0);
    EXPECT_EQ(prototype->GetAnnotationEntityByPath(throughItem).GetPointer(), item.GetPointer());
    throughItem.Append(0);
    EXPECT_TRUE(prototype->GetAnnotationEntityByPath(throughItem).IsNull()) << "an item is no set";

    // This item carries no markup on purpose. If the two trees were merged, the prototype's markup
    // would still turn up in the second collection.
    const RkgCountedPtr<RkAnnotationEntity> own(new RkAnnotationItem);
    EXPECT_EQ(instance->AddAnnotationEntity(own), 0u);
    // Adding the same entity again is refused with 0xFFFFFFFF, unlike sons, which may be listed
    // twice.
    EXPECT_EQ(instance->AddAnnotationEntity(own), 0xFFFFFFFFu);
    RkMarkupList ownMarkups;
    instance->CollectMarkups(ownMarkups, nullptr);
    EXPECT_EQ(ownMarkups.size, 0u) << "an own tree hides the prototype's";
    // The item lies one level down, inside the set, and is still found. The second argument asks
    // for top-level sets left empty to be removed as well.
    EXPECT_TRUE(prototype->RemoveAnnotationEntity(item, true));
    EXPECT_EQ(prototype->AnnotationEntities().size, 0u) << "the emptied set goes too";
}

TEST(RkProductOccurence, CollectsTheSubtreesPartsOnceAndSparesAnUnheldOccurrence) {
    const PartPtr shared(new RkPartDefinition);
    const PartPtr own(new RkPartDefinition);
    // Kept as a raw pointer so that the references to top are just those its sons take as their
    // father.
    auto* top = new RkProductOccurence(nullptr, own, nullptr, nullptr);
    const OccurrencePtr prototype(new RkProductOccurence(nullptr, shared, nullptr, nullptr));
    for (int i = 0; i < 2; ++i) {
        const OccurrencePtr instance(new RkProductOccurence(nullptr, shared, nullptr, nullptr));
        instance->SetPrototype(prototype);
        top->AddProductOccurence(instance);
    }
    top->AddProductOccurence(NewOccurrence());

    RkgArray<RkgCountedPtr<RkPartDefinition>> parts;
    top->CollectPartDefinitions(parts);
    // The own part comes first, then the shared one, listed once although two sons and their
    // prototype use it. The third son has no part and adds no null entry.
    ASSERT_EQ(parts.size, 2u);
    EXPECT_EQ(parts.data[0].GetPointer(), own.GetPointer());
    EXPECT_EQ(parts.data[1].GetPointer(), shared.GetPointer());
    // No visit mark may stay on a part, or a later walk could take it for one already seen.
    EXPECT_FALSE(GetVisitMark(shared.GetPointer(), nullptr));
    // Three sons were added, two with the shared part and one bare, and each holds its father
    // once. The collection has to give back any reference it takes on the way.
    EXPECT_EQ(top->GetReferenceCount(), 3u) << "only its sons hold it, as before";
    // Must come before ClearFathers: the sons' references are the last ones, and dropping them
    // without this pointer would destroy top in the middle of the walk.
    const OccurrencePtr held(top);
    ClearFathers(*held);

    // The harder case is a count of zero. A temporary reference released in the usual way would
    // delete the object during the call, so the collection must avoid that. As no pointer owns it,
    // the test deletes it by hand.
    auto* lone = new RkProductOccurence(nullptr, own, nullptr, nullptr);
    RkgArray<RkgCountedPtr<RkPartDefinition>> loneParts;
    lone->CollectPartDefinitions(loneParts);
    EXPECT_EQ(loneParts.size, 1u);
    EXPECT_EQ(lone->GetReferenceCount(), 0u) << "still nobody's, still alive";
    delete lone;
}

TEST(RkProductOccurence, AddedScenesAreOwnCopiesInTheOrderAdded) {
    RkSceneDisplayParameters scene;
    scene.active = 1;
    scene.AddLight(new RkPointLight());
    scene.SetCamera(new RkCamera());
    const double centre[3] = {1.0, 2.0, 3.0};
    scene.SetRotationCenter(centre);
    RkProductOccurence occurrence;
    EXPECT_EQ(occurrence.AddSceneDisplayParameters(scene), 0u);
    // The source is changed between the two adds, so the two stored scenes must differ: the first
    // keeps active 1 and its camera, the second has active 0 and none.
    scene.active = 0;
    scene.SetCamera(nullptr);
    EXPECT_EQ(occurrence.AddSceneDisplayParameters(scene), 1u);

    const RkgArray<RkSceneDisplayParameters>& scenes = occurrence.SceneDisplayParameters();
    ASSERT_EQ(scenes.size, 2u);
    const RkSceneDisplayParameters& first = scenes.data[0];
    EXPECT_EQ(first.active, 1u) << "taken as it was when added";
    ASSERT_NE(first.GetCamera(), nullptr) << "the later change of the source does not reach it";
    ASSERT_EQ(first.Lights().size, 1u);
    // The light in the source was not changed, so its values could not reveal sharing; the
    // differing address does.
    EXPECT_NE(first.Lights().data[0].Get(), scene.Lights().data[0].Get()) << "its own light";
    ASSERT_NE(first.GetRotationCenter(), nullptr);
    EXPECT_EQ(first.GetRotationCenter()->z, 3.0);
    EXPECT_EQ(scenes.data[1].active, 0u);
    EXPECT_EQ(scenes.data[1].GetCamera(), nullptr);
}

TEST(RkProductOccurence, Flag64IsTheBehaviourBitAlone) {
    RkProductOccurence occurrence;
    // A second bit is set beforehand to show that it survives. Setting gives 0x2 | 0x40 = 0x42,
    // clearing leads back to 0x2, and GetBehaviourFlag follows the same bit.
    occurrence.Status().flags = 0x2;
    occurrence.SetFlag64(true);
    EXPECT_EQ(occurrence.Status().flags, 0x42u);
    EXPECT_TRUE(occurrence.GetBehaviourFlag());
    occurrence.SetFlag64(false);
    EXPECT_EQ(occurrence.Status().flags, 0x2u);
    EXPECT_FALSE(occurrence.GetBehaviourFlag());
}
