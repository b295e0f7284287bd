/*
 * Checks the file structure that holds product occurrences and five sections, from its starting
 * state to the work done after reading. The version tests pass a number between a file info record
 * and a titled attribute on the globals section. The walk test collects occurrences into a list,
 * and the last test follows reading parameters into the globals section and on to the tessellation
 * of parts. Probe counters are shared between tests, so they are reset before use.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/RkTypeIds.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkFileStructure.h"
#include "model/structure/RkModellerAttributeMaintenance.h"
#include "model/structure/RkVisitMarks.h"
#include "model/options/RkReadParameters.h"
#include "model/options/RkApplicationUuid.h"

using palvex::detail::kPRCInternalVersionAttributeTitle;
using palvex::test::Probe;
using palvex::test::Probes;
using palvex::test::ResetProbes;

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

OccurrencePtr NewOccurrence() { return OccurrencePtr(new RkProductOccurence); }

// The number becomes the attribute's first value, which the version test reads back as
// values.data[0].value.word.
RkModellerAttribute Titled(const char* title, std::uint32_t value) {
    RkModellerAttribute attribute(value);
    attribute.SetTitle(RkString(title));
    return attribute;
}

// An entity without attributes may return a null array, which gives an empty list here.
RkgArray<RkString> Titles(const RkPRCAllBase& entity) {
    RkgArray<RkString> titles;
    const RkArrayOfModellerAttributes* array = entity.GetModellerAttributes();
    for (std::uint32_t i = 0; array != nullptr && i < array->attributes.size; ++i) {
        titles.Append(array->attributes.data[i].GetTitle());
    }
    return titles;
}

}  // namespace

TEST(RkFileStructure, StartsEmptyWithItsOwnSectionsAndTheLibrarysUuid) {
    const RkgCountedPtr<RkFileStructure> plain(new RkFileStructure);
    // Building from a null occurrence must give the same state as building from nothing: no null
    // element is stored and no room is reserved.
    const RkgCountedPtr<RkFileStructure> fromNull(new RkFileStructure(OccurrencePtr()));
    for (const RkFileStructure* structure : {plain.GetPointer(), fromNull.GetPointer()}) {
        EXPECT_EQ(structure->ProductOccurences().size, 0u);
        EXPECT_EQ(structure->ProductOccurences().capacity, 0u);
        EXPECT_EQ(structure->GetNextUniqueIdentifier(), 1u);
        EXPECT_TRUE(structure->GetFileStructureUuid()->IsZero());
        EXPECT_TRUE(IsOwnApplicationUuid(*structure->ApplicationUuid()));
        // The sections belong to this structure and point back to it, so the owner must be this
        // very object and not just non-null.
        EXPECT_EQ(structure->GetFileStructureGlobals()->GetOwner(), structure);
        EXPECT_EQ(structure->GetFileStructureTree()->GetOwner(), structure);
        EXPECT_EQ(structure->GetFileStructureTessellation()->GetOwner(), structure);
        EXPECT_EQ(structure->GetFileStructureGeometry()->GetOwner(), structure);
        EXPECT_EQ(structure->GetFileStructureExtraGeometry()->GetOwner(), structure);
    }
    const OccurrencePtr occurrence = NewOccurrence();
    const RkgCountedPtr<RkFileStructure> holding(new RkFileStructure(occurrence));
    ASSERT_EQ(holding->ProductOccurences().size, 1u);
    EXPECT_EQ(holding->ProductOccurences().capacity, 1u);
    EXPECT_EQ(holding->ProductOccurences().data[0].GetPointer(), occurrence.GetPointer());
    // A default-made uuid is refused, so the check on ApplicationUuid above can't pass for one
    // that was left unset.
    RkUuid zero;
    EXPECT_FALSE(IsOwnApplicationUuid(zero));
}

TEST(RkFileStructure, KindTestsAndPRCTypes) {
    RkFileStructure structure;
    EXPECT_TRUE(structure.IsOfType(kRkModelFileType));
    EXPECT_FALSE(structure.IsOfType(1001700));
    EXPECT_EQ(structure.GetPRCType(), 302u);
    const RkFileStructureSection* sections[] = {
        structure.GetFileStructureGlobals(), structure.GetFileStructureTree(),
        structure.GetFileStructureTessellation(), structure.GetFileStructureGeometry(),
        structure.GetFileStructureExtraGeometry()};
    // Types and PRC types both rise by one in the order of the array: the tree section at i = 1
    // has type 1001702 and PRC type 304. Changing the array order breaks these sums.
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sections[i]->GetType(), 1001701 + i);
        EXPECT_EQ(sections[i]->GetPRCType(), 303 + i);
        EXPECT_TRUE(sections[i]->IsOfType(1001700)) << i;
        EXPECT_TRUE(sections[i]->IsOfType(1001701 + i)) << i;
        // Tests each section against the type of the next one, and the modulo wraps the last
        // round: i = 4 gives 1001701, the globals section.
        EXPECT_FALSE(sections[i]->IsOfType(1001701 + (i + 1) % 5)) << i;
        EXPECT_TRUE(sections[i]->IsOfType(kRkPRCBaseType)) << i;
        EXPECT_FALSE(sections[i]->IsOfType(kRkModelFileType)) << i;
    }
    // A bare section, made outside a structure, has PRC type 0 and no owner.
    const RkFileStructureSection base;
    EXPECT_EQ(base.GetPRCType(), 0u);
    EXPECT_EQ(base.GetOwner(), nullptr);
}

TEST(RkFileStructure, InternalVersionAttributeIsReplacedThenTaken) {
    RkFileStructureGlobals globals;
    AddModellerAttribute(&globals, Titled("A", 1));
    // The old version attribute sits between A and B on purpose. Setting removes it and appends
    // the new one, so the order becomes A, B, version, and after two calls there is still one
    // entry, with the value 9000.
    AddModellerAttribute(&globals, Titled(kPRCInternalVersionAttributeTitle, 5));
    AddModellerAttribute(&globals, Titled("B", 2));
    RkSerializationFileInfo info;
    info.SecondVersion = 8137;
    EXPECT_EQ(SetPRCInternalVersionAttribute(info, globals), 0);
    info.SecondVersion = 9000;
    SetPRCInternalVersionAttribute(info, globals);
    const RkgArray<RkString> titles = Titles(globals);
    ASSERT_EQ(titles.size, 3u);
    EXPECT_EQ(titles.data[0], RkString("A"));
    EXPECT_EQ(titles.data[1], RkString("B"));
    EXPECT_EQ(titles.data[2], RkString(kPRCInternalVersionAttributeTitle));
    EXPECT_EQ(globals.GetModellerAttributes()->attributes.data[2].values.data[0].value.word, 9000u);

    // Two version attributes surround one that must stay. Taking removes both, and the later one
    // wins: 7094 is overwritten by 8137.
    RkFileStructureGlobals read;
    AddModellerAttribute(&read, Titled(kPRCInternalVersionAttributeTitle, 7094));
    AddModellerAttribute(&read, Titled("kept", 3));
    AddModellerAttribute(&read, Titled(kPRCInternalVersionAttributeTitle, 8137));
    RkSerializationFileInfo taken;
    EXPECT_EQ(TakePRCInternalVersionAttribute(read, taken), 0);
    EXPECT_EQ(taken.SecondVersion, 8137u);
    ASSERT_EQ(Titles(read).size, 1u);

    // Without a version attribute the info record must stay as it was, so 8137 from the step
    // before and the Version of 11 both survive.
    RkFileStructureGlobals bare;
    taken.Version = 11;
    TakePRCInternalVersionAttribute(bare, taken);
    EXPECT_EQ(taken.SecondVersion, 8137u);
    EXPECT_EQ(taken.Version, 11u);
}

TEST(RkFileStructure, RemovingAnAttributeByIndexIgnoresIndicesPastTheEnd) {
    RkgArray<RkModellerAttribute> attributes;
    attributes.Append(Titled("a", 1));
    attributes.Append(Titled("b", 2));
    // With two elements, 2 is the first index past the end and must change nothing. Removing index
    // 0 then moves "b" down to the front.
    RemoveModellerAttributeAt(attributes, 2);
    EXPECT_EQ(attributes.size, 2u);
    RemoveModellerAttributeAt(attributes, 0);
    ASSERT_EQ(attributes.size, 1u);
    EXPECT_EQ(attributes.data[0].GetTitle(), RkString("b"));
}

TEST(RkFileStructure, WalkEntersInternalPrototypesOnly) {
    const OccurrencePtr internalPrototype = NewOccurrence();
    internalPrototype->Status().flags = RkProductStatus::kInternalFlag;
    const OccurrencePtr externalPrototype = NewOccurrence();
    const OccurrencePtr data = NewOccurrence();
    const OccurrencePtr a = NewOccurrence();
    a->SetPrototype(internalPrototype);
    const OccurrencePtr b = NewOccurrence();
    b->SetPrototype(externalPrototype);
    b->SetExternalData(data);
    // The prototype of a has the internal flag and is entered right after a. Neither the unflagged
    // prototype of b nor its external data is entered, so the list is a, internalPrototype, b.
    RkFileStructure structure(a);
    structure.ProductOccurences().Append(b);

    RkProductOccurenceList list;
    structure.CollectProductOccurences(list, nullptr);
    ASSERT_EQ(list.size, 3u);
    EXPECT_EQ(list.data[0].GetPointer(), a.GetPointer());
    EXPECT_EQ(list.data[1].GetPointer(), internalPrototype.GetPointer());
    EXPECT_EQ(list.data[2].GetPointer(), b.GetPointer());
    for (const RkProductOccurence* o : {a.GetPointer(), b.GetPointer(), internalPrototype.GetPointer()}) {
        // The walk must leave no visit mark behind, since a leftover mark could make a later walk
        // take the occurrence for one already visited.
        EXPECT_FALSE(GetVisitMark(o, nullptr));
    }
    data->ClearFather();
}

TEST(RkFileStructure, ProcessAfterReadTessellatesEachSharedPartOnce) {
    // The counters outlive a single test, so without the reset the counts below could include
    // earlier work.
    ResetProbes();
    const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    part->AddRepresentationItem(Probe(), false);
    // Both occurrences share one part, so a walk by occurrence meets it twice.
    const OccurrencePtr first(new RkProductOccurence(nullptr, part, nullptr, nullptr));
    const OccurrencePtr second(new RkProductOccurence(nullptr, part, nullptr, nullptr));
    RkFileStructure structure(first);
    structure.ProductOccurences().Append(second);
    structure.GetFileStructureGlobals()->TessellationParameters().SizeToChordRatio = 77.0;

    RkReadParameters parameters;
    parameters.Tessellation.SizeToChordRatio = 321.0;
    // With the switch off, the call must neither tessellate nor copy the parameters, so the
    // globals section keeps 77.
    parameters.Tessellation.TessellateAfterRead = 0;
    structure.ProcessAfterRead(parameters);
    EXPECT_EQ(structure.GetFileStructureGlobals()->TessellationParameters().SizeToChordRatio, 77.0);
    EXPECT_EQ(Probes().polyItems, 0);
    EXPECT_EQ(part->GetTessellation(), nullptr);

    // With the switch on, 321 replaces 77 and the probe item is tessellated once, although two
    // occurrences lead to it.
    parameters.Tessellation.TessellateAfterRead = 1;
    structure.ProcessAfterRead(parameters);
    EXPECT_EQ(structure.GetFileStructureGlobals()->TessellationParameters().SizeToChordRatio, 321.0);
    EXPECT_EQ(Probes().polyItems, 1);
    ASSERT_NE(part->GetTessellation(), nullptr);
    structure.ProcessAfterRead(parameters);
    EXPECT_EQ(Probes().polyItems, 1) << "a tessellated part is not tessellated again";
}
