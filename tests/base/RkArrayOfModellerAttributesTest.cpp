// The key-11000 attribute array: conversion to and from the typed
// physical-property entries, collecting into a target, attachment to objects.

#include <gtest/gtest.h>

#include <string>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"

namespace {

// Builds an attribute with a text title and the given reals as its values, in list order. The
// tests compare such attributes with ==, so a value of another type or a different count makes two
// attributes unequal.
RkModellerAttribute Attribute(const RkWChar* title, std::initializer_list<double> reals) {
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(title));
    for (const double value : reals) {
        attribute.AddRealValue(value);
    }
    return attribute;
}

// Stores its single value as text, so "1" here is a string and not the real 1.0 that Attribute
// would store.
RkModellerAttribute TextAttribute(const RkWChar* title, const char* text) {
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(title));
    attribute.AddTextValue(text);
    return attribute;
}

// Copies the title into a std::u16string so that gtest can compare it by content. The RkString
// stays in a local while its text is read, and a title without text becomes "<null>", because a
// std::u16string must not be built from a null pointer.
std::u16string Title(const RkModellerAttribute& attribute) {
    const RkString title = attribute.GetTitle();
    return title.GetText() == nullptr ? u"<null>" : title.GetText();
}

// Makes a typed entry holding only doubles, with both flags 1. The counted pointer takes the new
// entry over at once, so the entry goes away with its last holder; an empty list gives an entry of
// which only the key matters.
RkgCountedPtr<RkgAdditionalData> BaseTypes(std::uint32_t key, std::initializer_list<double> doubles) {
    auto* entry = new RkgAdditionalDataBaseTypes(key, 1, 1);
    for (const double value : doubles) {
        entry->doubles.Append(value);
    }
    return RkgCountedPtr<RkgAdditionalData>(entry);
}

// Checks the kind before the static_cast, which checks nothing itself. It uses EXPECT because
// gtest's ASSERT macros only work in functions returning void. The reference is good only as long
// as the entry lives.
const RkArrayOfModellerAttributes& AsArray(const RkgCountedPtr<RkgAdditionalData>& entry) {
    EXPECT_TRUE(entry->IsOfType(kRkArrayOfModellerAttributesType));
    return static_cast<const RkArrayOfModellerAttributes&>(*entry);
}

}  // namespace

// The round trip keeps the attributes but not their order. The source holds A, Density; the list
// gets the Density entry first and the array with A behind it; reading the list from front to back
// therefore gives Density, A.
TEST(RkArrayOfModellerAttributes, StoresPhysicalPropertiesAsTypedEntriesAndReadsThemBackInListOrder) {
    RkArrayOfModellerAttributes source;
    source.attributes.Append(TextAttribute(u"A", "a"));
    source.attributes.Append(Attribute(u"Density", {7.8}));
    RkgAdditionalDataList list;
    source.StoreAsAdditionalData(list);

    // Two entries come from two attributes: Density moves into an entry of its own, and what is
    // left travels together in one attribute array. ASSERT stops the test here, so the indexing
    // below never runs past a shorter list.
    ASSERT_EQ(list.size, 2u);
    const RkgAdditionalData& density = *list.data[0];
    ASSERT_TRUE(density.IsOfType(RkgAdditionalDataBaseTypesType));
    EXPECT_EQ(density.GetKey(), kRkDensityKey);
    EXPECT_EQ(density.GetFlag1(), 1);
    EXPECT_EQ(density.GetFlag2(), 1);
    const auto& doubles = static_cast<const RkgAdditionalDataBaseTypes&>(density).doubles;
    ASSERT_EQ(doubles.size, 1u);
    EXPECT_EQ(doubles.data[0], 7.8);
    EXPECT_EQ(list.data[1]->GetKey(), kRkModellerAttributesKey);
    EXPECT_EQ(list.data[1]->GetFlag1(), 1);
    EXPECT_EQ(list.data[1]->GetFlag2(), 1);
    // The array in the list holds only the attribute that had no typed form; Density must not
    // appear a second time here.
    const RkArrayOfModellerAttributes& rest = AsArray(list.data[1]);
    ASSERT_EQ(rest.attributes.size, 1u);
    EXPECT_TRUE(rest.attributes.data[0] == source.attributes.data[0]);

    RkArrayOfModellerAttributes back;
    // Each entry answers 1 and adds its attributes behind those already in back, so the order of
    // the list decides the order of the result.
    for (std::uint32_t i = 0; i < list.size; ++i) {
        EXPECT_EQ(back.AddFromAdditionalData(list.data[i].GetPointer(), 0), 1);
    }
    ASSERT_EQ(back.attributes.size, 2u);
    // The indices are crossed on purpose. Equality with the source also shows that the title
    // "Density", which the typed entry expresses through its key, was put back.
    EXPECT_TRUE(back.attributes.data[0] == source.attributes.data[1]);
    EXPECT_TRUE(back.attributes.data[1] == source.attributes.data[0]);
}

// A typed entry needs the exact title, upper and lower case included, the exact number of values
// (one for Density, three for the other four titles) and reals throughout. An attribute that
// misses one of these conditions stays in an attribute array, so nothing is lost.
TEST(RkArrayOfModellerAttributes, OnlyExactPhysicalPropertiesBecomeTypedEntries) {
    // Has the three values a Centroid needs, but the third is text, so counting the values alone
    // would wrongly accept it.
    RkModellerAttribute textAmongReals = Attribute(u"Centroid", {1.0, 2.0});
    textAmongReals.AddTextValue("3");
    // Holds a single real, as a Density does, but gets its title through an id, and that keeps it
    // out of the typed form.
    RkModellerAttribute idTitled = Attribute(u"", {7.8});
    idTitled.SetTitleId(201);
    struct Case {
        RkModellerAttribute attribute;
        std::uint32_t key;  // 11000 when it stays a modeller attribute
    };
    const Case cases[] = {
        {Attribute(u"Centroid", {1.0, 2.0, 3.0}), kRkCentroidKey},
        {Attribute(u"Physical Properties", {1.0, 2.0, 3.0}), kRkPhysicalPropertiesKey},
        {Attribute(u"Inertia Products", {1.0, 2.0, 3.0}), kRkInertiaProductsKey},
        {Attribute(u"Inertia Moments", {1.0, 2.0, 3.0}), kRkInertiaMomentsKey},
        {Attribute(u"Centroid", {1.0, 2.0}), kRkModellerAttributesKey},
        {textAmongReals, kRkModellerAttributesKey},
        {Attribute(u"Density", {1.0, 2.0}), kRkModellerAttributesKey},
        {Attribute(u"density", {1.0}), kRkModellerAttributesKey},
        {idTitled, kRkModellerAttributesKey},
    };
    // Source and list are new for each case, so a size of 1 also shows that a converted attribute
    // leaves no empty attribute array behind it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        RkArrayOfModellerAttributes source;
        source.attributes.Append(cases[i].attribute);
        RkgAdditionalDataList list;
        source.StoreAsAdditionalData(list);
        ASSERT_EQ(list.size, 1u) << "case " << i;
        EXPECT_EQ(list.data[0]->GetKey(), cases[i].key) << "case " << i;
    }
}

// A list is to hold one attribute array: storing into a list that has one extends it and adds no
// second entry under the key.
TEST(RkArrayOfModellerAttributes, StoringAppendsToAnAttributeArrayAlreadyInTheList) {
    RkgAdditionalDataList list;
    // The plain pointer stays usable after the append because the list keeps the array alive,
    // which lets the test see the array change in place.
    auto* existing = new RkArrayOfModellerAttributes();
    existing->attributes.Append(TextAttribute(u"old", "o"));
    // An entry with another key stands in front, so the existing array is found only by searching
    // past the first entry.
    list.Append(RkgCountedPtr<RkgAdditionalData>(new RkPointerAttribute(7, nullptr, 1, 0)));
    list.Append(RkgCountedPtr<RkgAdditionalData>(existing));
    RkArrayOfModellerAttributes source;
    source.attributes.Append(TextAttribute(u"new", "n"));
    source.StoreAsAdditionalData(list);
    ASSERT_EQ(list.size, 2u);
    ASSERT_EQ(existing->attributes.size, 2u);
    EXPECT_EQ(Title(existing->attributes.data[1]), u"new");
}

// The answer tells whether the entry was of a convertible kind, not whether anything was added: an
// empty attribute array answers 1 and adds nothing.
TEST(RkArrayOfModellerAttributes, ConvertsOnlyEntriesOfTheRightKindAndCount) {
    RkArrayOfModellerAttributes empty;
    RkArrayOfModellerAttributes holding;
    holding.attributes.Append(TextAttribute(u"x", "1"));
    holding.attributes.Append(TextAttribute(u"y", "2"));
    // Has the right key but the wrong kind. The conversion must look at the kind before reading
    // doubles, which this entry does not have.
    const RkgCountedPtr<RkgAdditionalData> pointerAtDensity(new RkPointerAttribute(kRkDensityKey, nullptr, 1, 0));
    struct Case {
        const RkgAdditionalData* entry;
        // Nonzero refuses attribute arrays only. With 1, the array of two attributes answers 0 and
        // adds none, while the Density entry is still converted.
        std::uint8_t skipArrays;
        std::uint8_t result;
        std::uint32_t added;
    };
    const RkgCountedPtr<RkgAdditionalData> inertia = BaseTypes(kRkInertiaMomentsKey, {1.0, 2.0, 3.0});
    const RkgCountedPtr<RkgAdditionalData> shortInertia = BaseTypes(kRkInertiaMomentsKey, {1.0, 2.0});
    const RkgCountedPtr<RkgAdditionalData> density = BaseTypes(kRkDensityKey, {1.0});
    const RkgCountedPtr<RkgAdditionalData> longDensity = BaseTypes(kRkDensityKey, {1.0, 2.0, 3.0});
    const RkgCountedPtr<RkgAdditionalData> otherKey = BaseTypes(202, {1.0});
    // The number of doubles must fit the key: three for Inertia Moments, so two are refused, and
    // one for Density, so three are refused. A null entry answers 0 like the other refusals.
    const Case cases[] = {
        {inertia.GetPointer(), 0, 1, 1},      {shortInertia.GetPointer(), 0, 0, 0},
        {density.GetPointer(), 1, 1, 1},      {longDensity.GetPointer(), 0, 0, 0},
        {otherKey.GetPointer(), 0, 0, 0},     {pointerAtDensity.GetPointer(), 0, 0, 0},
        {&holding, 0, 1, 2},                  {&holding, 1, 0, 0},
        {&empty, 0, 1, 0},                    {nullptr, 0, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        RkArrayOfModellerAttributes target;
        EXPECT_EQ(target.AddFromAdditionalData(cases[i].entry, cases[i].skipArrays), cases[i].result) << "case " << i;
        EXPECT_EQ(target.attributes.size, cases[i].added) << "case " << i;
    }
    RkArrayOfModellerAttributes target;
    target.AddFromAdditionalData(inertia.GetPointer(), 0);
    EXPECT_TRUE(target.attributes.data[0] == Attribute(u"Inertia Moments", {1.0, 2.0, 3.0}));
}

// Titles are matched by what they display, so one given by id can replace one given as text. With
// replace, the target Other, Author takes the new author at index 1 and appends New, which makes
// 3. Without it both are appended, 3 + 2 = 5, and the author appears again at index 3.
TEST(RkArrayOfModellerAttributes, CollectingWithReplaceOverwritesTheAttributeOfTheSameDisplayTitle) {
    RkModellerAttribute author;
    // Title id 4 displays as "Author", the same title that authorByText below spells out.
    author.SetTitleId(4);
    author.AddTextValue("me");
    RkModellerAttribute authorByText = TextAttribute(u"Author", "someone");
    RkgArray<RkModellerAttribute> target;
    target.Append(TextAttribute(u"Other", "o"));
    target.Append(authorByText);

    RkArrayOfModellerAttributes source;
    source.attributes.Append(author);
    source.attributes.Append(TextAttribute(u"New", "n"));
    source.CollectModellerAttributes(target, 1);
    ASSERT_EQ(target.size, 3u);
    EXPECT_TRUE(target.data[1] == author);
    EXPECT_EQ(Title(target.data[2]), u"New");

    source.CollectModellerAttributes(target, 0);
    EXPECT_EQ(target.size, 5u);
    EXPECT_TRUE(target.data[3] == author);
}

TEST(RkArrayOfModellerAttributes, CopiesAndClonesKeepKeyFlagsAndAttributes) {
    RkArrayOfModellerAttributes source;
    EXPECT_EQ(source.GetKey(), kRkModellerAttributesKey);
    EXPECT_TRUE(source.IsOfType(kRkArrayOfModellerAttributesType));
    EXPECT_TRUE(source.IsOfType(RkgAdditionalDataType));
    EXPECT_FALSE(source.IsOfType(RkgAdditionalDataBaseTypesType));
    source.attributes.Append(TextAttribute(u"A", "a"));
    // Clone returns a plain pointer, and the counted pointer takes it over so that the copy is
    // released at the end of the test.
    const RkgCountedPtr<RkgAdditionalData> clone(source.Clone());
    ASSERT_NE(clone.GetPointer(), nullptr);
    EXPECT_EQ(clone->GetType(), kRkArrayOfModellerAttributesType);
    EXPECT_EQ(clone->GetFlag1(), 1);
    EXPECT_EQ(clone->GetFlag2(), 1);
    const RkArrayOfModellerAttributes& copy = AsArray(clone);
    ASSERT_EQ(copy.attributes.size, 1u);
    // The addresses must differ while the contents match: the clone has its own text buffer, so
    // changing or destroying one array cannot touch the text of the other.
    EXPECT_NE(copy.attributes.data[0].values.data[0].value.text, source.attributes.data[0].values.data[0].value.text);
    EXPECT_TRUE(copy.attributes.data[0] == source.attributes.data[0]);
}

TEST(FindAdditionalData, GivesTheFirstEntryOfTheKeyCountedAndRaisesOnANullEntryBeforeIt) {
    RkgAdditionalDataList list;
    const RkgCountedPtr<RkgAdditionalData> first = BaseTypes(5, {});
    list.Append(BaseTypes(4, {}));
    list.Append(first);
    list.Append(BaseTypes(5, {}));
    // Starts out holding an unrelated entry, so the test sees that the search replaces what the
    // caller passed in.
    RkgCountedPtr<RkgAdditionalData> found = BaseTypes(9, {});
    FindAdditionalData(list, found, 5);
    EXPECT_EQ(found.GetPointer(), first.GetPointer());
    EXPECT_EQ(first->GetReferenceCount(), 3u);  // ours, the list's, found
    // A miss sets the result to null instead of leaving the earlier hit in place, and that gives
    // back one reference: 3 becomes 2.
    FindAdditionalData(list, found, 6);
    EXPECT_EQ(found.GetPointer(), nullptr);
    EXPECT_EQ(first->GetReferenceCount(), 2u);

    // The list is now key 4, null, key 5, key 5. Searching for 4 ends at index 0 and never meets
    // the null entry; searching for 5 has to pass it and raises.
    list.InsertAt(1, RkgCountedPtr<RkgAdditionalData>());
    FindAdditionalData(list, found, 4);
    EXPECT_NE(found.GetPointer(), nullptr);
    EXPECT_THROW(FindAdditionalData(list, found, 5), RkStrongAssertFailed);
}

// Walks one object through the whole life of its attribute array: created by the first add, shared
// by later ones, and gone with the last attribute.
TEST(ModellerAttributeAttachment, AddsEachAttributeOnceAndDropsTheEntryAndListWithTheLast) {
    RkStep step;
    EXPECT_FALSE(step.HasModellerAttributes());
    const RkModellerAttribute mass = Attribute(u"Mass", {2.0});
    const RkModellerAttribute colour = TextAttribute(u"Colour", "red");
    // 0xFFFFFFFF means that the object has no attribute array at all. Once there is one, removing
    // an attribute it does not hold answers 0, as further down.
    EXPECT_EQ(RemoveModellerAttribute(&step, mass), 0xFFFFFFFFu);
    EXPECT_EQ(AddModellerAttribute(&step, mass), 0u);
    // Adding an equal attribute again also answers 0, so the return value does not tell a new
    // attribute from one already there; the size of 2 checked below does.
    EXPECT_EQ(AddModellerAttribute(&step, mass), 0u);
    EXPECT_EQ(AddModellerAttribute(&step, colour), 0u);
    RkArrayOfModellerAttributes* const array = step.GetModellerAttributes();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(static_cast<const RkStep&>(step).GetModellerAttributes(), array);
    ASSERT_EQ(array->attributes.size, 2u);
    ASSERT_EQ(step.AdditionalDataList()->size, 1u);

    EXPECT_EQ(RemoveModellerAttribute(&step, mass), 0u);
    ASSERT_EQ(array->attributes.size, 1u);
    EXPECT_TRUE(array->attributes.data[0] == colour);
    EXPECT_EQ(RemoveModellerAttribute(&step, mass), 0u);  // absent: nothing removed
    EXPECT_EQ(array->attributes.size, 1u);
    // Takes the last attribute, so the entry and the then empty list go too. The pointer in array
    // must not be used from here on.
    EXPECT_EQ(RemoveModellerAttribute(&step, colour), 0u);
    EXPECT_EQ(step.AdditionalDataList(), nullptr);
    EXPECT_FALSE(step.HasModellerAttributes());
}

// The list is dropped only when it becomes empty. Here the work object entry stays, so removing
// Mass takes the size from 2 to 1 and leaves the list in place.
TEST(ModellerAttributeAttachment, KeepsTheListWhileOtherEntriesRemain) {
    RkStep step;
    step.AddAdditionalData(new RkPointerAttribute(kRkWorkObjectKey, nullptr, 1, 0));
    const RkModellerAttribute mass = Attribute(u"Mass", {2.0});
    AddModellerAttribute(&step, mass);
    ASSERT_EQ(step.AdditionalDataList()->size, 2u);
    EXPECT_EQ(RemoveModellerAttribute(&step, mass), 0u);
    ASSERT_NE(step.AdditionalDataList(), nullptr);
    EXPECT_EQ(step.AdditionalDataList()->size, 1u);
    EXPECT_EQ(step.AdditionalDataList()->data[0]->GetKey(), kRkWorkObjectKey);
}

// Lookup goes by key and kind together. A pointer entry under the same key must not be cast to an
// attribute array, so the object counts as having none and removal answers 0xFFFFFFFF.
TEST(ModellerAttributeAttachment, AnotherKindUnderTheKeyIsNoAttributeArray) {
    RkStep step;
    step.AddAdditionalData(new RkPointerAttribute(kRkModellerAttributesKey, nullptr, 1, 0));
    EXPECT_EQ(step.GetModellerAttributes(), nullptr);
    EXPECT_EQ(RemoveModellerAttribute(&step, Attribute(u"Mass", {2.0})), 0xFFFFFFFFu);
}
