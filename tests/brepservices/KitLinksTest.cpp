// Links between library items and kit items: sources, generic data and
// modeller attributes across the kit.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwLinks.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "iw/core/IwAObject.h"
#include "iw/core/IwAttribute.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace rkeval {
namespace {

// A source that says when it goes.
struct ProbeSource : RkIwSourceForIw {
    // The flag is borrowed and written in the destructor, so the bool must outlive the source. The
    // test below declares its flags outside the block that ends the kit item's life.
    explicit ProbeSource(bool* gone) : gone(gone) {}
    ~ProbeSource() override { *gone = true; }
    bool* gone;
};

// Gives a borrowed pointer: the counted pointer drops its reference on return, so the result stays
// valid only while the object still holds the entry. An absent entry or one of another type gives
// null.
RkArrayOfModellerAttributes* ArrayOf(const RkgObjectWithAdditionalData& object) {
    const RkgCountedPtr<RkgAdditionalData> entry = object.GetAdditionalData(RkIwLinkIds::ModellerAttributes);
    if (entry.GetPointer() == nullptr || !entry->IsOfType(1001002)) return nullptr;
    return static_cast<RkArrayOfModellerAttributes*>(entry.GetPointer());
}

using KitLinksTest = KitSession;

TEST_F(KitLinksTest, SecondSourceReplacesTheFirstAndReleasesIt) {
    bool firstGone = false;
    bool secondGone = false;
    {
        IwAObject kitItem;
        auto* first = new ProbeSource(&firstGone);
        auto* second = new ProbeSource(&secondGone);
        EXPECT_EQ(SetKitObjectSource(&kitItem, first), 1000U);
        // The count of 1 is the attribute's own reference. The test holds none, so it must not
        // delete the sources itself.
        EXPECT_EQ(first->GetReferenceCount(), 1U);
        EXPECT_EQ(SetKitObjectSource(&kitItem, second), 1000U);
        // From here on first dangles; only its flag may be read.
        EXPECT_TRUE(firstGone);
        EXPECT_FALSE(secondGone);
        // The second call leaves one attribute in place rather than adding another under the same
        // key.
        EXPECT_EQ(kitItem.GetAttributeCount(), 1U);
        EXPECT_EQ(GetKitObjectSource(&kitItem), second);
        EXPECT_EQ(second->GetReferenceCount(), 1U);
    }
    // The kit item owned the attribute, which held the last reference.
    EXPECT_TRUE(secondGone);
}

TEST_F(KitLinksTest, SourceRecordIsACopyHeldOnlyByTheAttribute) {
    RkSpecificBaseData record(42, RkString("bolt hole"), 3, 7);
    IwAObject kitItem;
    // Success is 0 here, whereas SetKitObjectSource above reports 1000.
    EXPECT_EQ(SetKitObjectSourceRecord(&kitItem, record), 0U);
    RkIwSourceForIw* source = GetKitObjectSource(&kitItem);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetReferenceCount(), 1U);
    // A different address with an equal value shows that the source keeps its own record, so the
    // local one may change or go out of scope.
    EXPECT_NE(source->GetSpecificBaseData(), &record);
    EXPECT_TRUE(*source->GetSpecificBaseData() == record);
    EXPECT_EQ(source->GetType(), 1000040U);
    EXPECT_TRUE(source->IsOfType(1000040));
    EXPECT_EQ(source->GetPRCType(), 0U);
}

TEST_F(KitLinksTest, SourceLookupNeedsAPointerAttribute) {
    IwAObject withLong;
    // The attribute sits under the very key the lookup uses but holds a long. The lookup has to
    // check the attribute's kind, or the 5 would be taken for an address.
    ASSERT_EQ(withLong.AddAttribute(new (kit) IwLongAttribute(RkIwLinkIds::Source, 0, 0, 5)), 1000U);
    EXPECT_EQ(GetKitObjectSource(&withLong), nullptr);
    IwAObject bare;
    EXPECT_EQ(GetKitObjectSource(&bare), nullptr);
}

TEST_F(KitLinksTest, PointerAttributeCountsItsPointee) {
    // This reference keeps the source alive through the whole test. Without it,
    // SetPointer(nullptr) below would drop the last reference and the next count would read a
    // destroyed object.
    RkgCountedPtr<RkIwSourceForIw> held(new RkIwSourceForIw());
    RkIwSourceForIw* const source = held.GetPointer();
    ASSERT_EQ(source->GetReferenceCount(), 1U);
    auto* attribute = new (kit) RkIwPointerAttribute(RkIwLinkIds::Source, source, 0, 0);
    EXPECT_EQ(source->GetReferenceCount(), 2U);
    // Setting the pointer already held must leave the count level: neither a leaked reference nor
    // a moment at zero.
    attribute->SetPointer(source);
    EXPECT_EQ(source->GetReferenceCount(), 2U);

    // A kit copy shares the pointee and adds a reference.
    IwAttribute* copy = attribute->MakeCopy(kit);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsKindOf(IwPointerAttribute::kTypeId));
    EXPECT_EQ(static_cast<IwPointerAttribute*>(copy)->GetPointer(), source);
    EXPECT_EQ(source->GetReferenceCount(), 3U);
    delete copy;
    EXPECT_EQ(source->GetReferenceCount(), 2U);

    attribute->SetPointer(nullptr);
    EXPECT_EQ(source->GetReferenceCount(), 1U);
    // Linked again so that the destructor has a reference to give back: the count goes from 1 to 2
    // here and returns to 1 with the delete.
    attribute->SetPointer(source);
    delete attribute;
    EXPECT_EQ(source->GetReferenceCount(), 1U);
}

struct GenericCase {
    const char* name;
    std::uint8_t firstFlag;
    std::uint8_t secondFlag;
    // The setting expected on the kit attribute, which carries the first flag inverted: 0 when the
    // flag is set, 2 when it is clear.
    std::uint32_t kitSetting;
    std::vector<std::uint32_t> words;
    std::vector<double> doubles;
    std::vector<std::uint8_t> bytes;
};

TEST_F(KitLinksTest, GenericDataRoundTrip) {
    const std::vector<GenericCase> cases = {
        {"empty arrays, first flag set", 1, 0, 0, {}, {}, {}},
        {"empty arrays, first flag clear", 0, 1, 2, {}, {}, {}},
        {"values", 1, 1, 0, {7, 0xFFFFFFF0U, 3}, {-2.5, 1e300}, {0, 200, 65}},
        {"values, flags clear", 0, 0, 2, {1}, {}, {9, 9}},
    };
    for (const GenericCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkIwSourceForIw library;
        // The library object holds the entry once it is added, so nothing here deletes it. The
        // pointer is kept to compare addresses at the end.
        auto* entry = new RkgAdditionalDataBaseTypes(106, c.firstFlag, c.secondFlag);
        for (std::uint32_t w : c.words) entry->words.Append(w);
        for (double d : c.doubles) entry->doubles.Append(d);
        for (std::uint8_t b : c.bytes) entry->bytes.Append(b);
        library.AddAdditionalData(entry);

        IwAObject kitItem;
        EXPECT_EQ(CopyGenericDataToKit(&library, &kitItem, 106), 0U);
        IwAttribute* attribute = kitItem.FindAttribute(106);
        ASSERT_NE(attribute, nullptr);
        ASSERT_TRUE(attribute->IsKindOf(IwGenericAttribute::kTypeId));
        EXPECT_EQ(attribute->GetSetting(), c.kitSetting);
        // The second flag travels unchanged in the byte setting, apart from the first one.
        EXPECT_EQ(attribute->GetByteSetting(), c.secondFlag);

        RkIwSourceForIw back;
        EXPECT_EQ(CopyGenericDataFromKit(&kitItem, &back, 106), 0U);
        const RkgCountedPtr<RkgAdditionalData> found = back.GetAdditionalData(106);
        ASSERT_NE(found.GetPointer(), nullptr);
        ASSERT_TRUE(found->IsOfType(RkgAdditionalDataBaseTypesType));
        const auto& values = static_cast<const RkgAdditionalDataBaseTypes&>(*found);
        EXPECT_NE(&values, entry);
        EXPECT_EQ(values.GetFlag1(), c.firstFlag);
        EXPECT_EQ(values.GetFlag2(), c.secondFlag);
        // The sizes are asserted before the loops, which index the expected vectors by the
        // returned sizes.
        ASSERT_EQ(values.words.size, c.words.size());
        ASSERT_EQ(values.doubles.size, c.doubles.size());
        ASSERT_EQ(values.bytes.size, c.bytes.size());
        for (std::uint32_t i = 0; i < values.words.size; ++i) EXPECT_EQ(values.words[static_cast<int>(i)], c.words[i]);
        for (std::uint32_t i = 0; i < values.doubles.size; ++i)
            EXPECT_EQ(values.doubles[static_cast<int>(i)], c.doubles[i]);
        for (std::uint32_t i = 0; i < values.bytes.size; ++i) EXPECT_EQ(values.bytes[static_cast<int>(i)], c.bytes[i]);
    }
}

TEST_F(KitLinksTest, AbsentOrForeignDataCopiesNothing) {
    RkIwSourceForIw library;
    library.AddAdditionalData(new RkArrayOfModellerAttributes());  // key 11000, not generic data
    IwAObject kitItem;
    EXPECT_EQ(CopyGenericDataToKit(&library, &kitItem, 106), 0U);
    // Here the key does exist in the library object, but its entry is of another type. That counts
    // as nothing to copy, not as an error: the result is 0 and no attribute appears.
    EXPECT_EQ(CopyGenericDataToKit(&library, &kitItem, 11000), 0U);
    EXPECT_EQ(kitItem.GetAttributeCount(), 0U);

    // A kit attribute of the key that is no generic attribute.
    ASSERT_EQ(kitItem.AddAttribute(new (kit) IwLongAttribute(106, 0, 0, 1)), 1000U);
    RkIwSourceForIw back;
    EXPECT_EQ(CopyGenericDataFromKit(&kitItem, &back, 106), 0U);
    EXPECT_EQ(CopyModellerAttributesFromKit(&kitItem, &back), 0U);
    // A null list, not just an empty one: neither call added anything on the way to finding that
    // there was nothing to copy.
    EXPECT_EQ(back.GetAdditionalDataList(), nullptr);
}

TEST_F(KitLinksTest, ModellerAttributesTravelAsCopies) {
    RkIwSourceForIw face;
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString("Material"));
    attribute.AddTextValue("steel");
    ASSERT_EQ(AddModellerAttribute(&face, attribute), 0U);
    RkArrayOfModellerAttributes* original = ArrayOf(face);
    ASSERT_NE(original, nullptr);

    IwAObject kitFace;
    EXPECT_EQ(CopyModellerAttributesToKit(&face, &kitFace), 0U);
    IwAttribute* link = kitFace.FindAttribute(RkIwLinkIds::ModellerAttributes);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->IsKindOf(IwPointerAttribute::kTypeId));
    // The casts are unchecked. They hold because CopyModellerAttributesToKit stored an attribute
    // array under this key; the kind check above proves only that the link is a pointer attribute.
    auto* kitCopy = static_cast<RkArrayOfModellerAttributes*>(
        static_cast<RkgAdditionalData*>(static_cast<RkgCountedObject*>(static_cast<IwPointerAttribute*>(link)->GetPointer())));
    ASSERT_NE(kitCopy, original);
    ASSERT_EQ(kitCopy->attributes.size, 1U);

    RkModellerAttribute extra;
    extra.SetTitle(RkString("Finish"));
    // Changing the kit's array and then counting the original's entries shows that the two share
    // no storage.
    kitCopy->attributes.Append(extra);
    EXPECT_EQ(original->attributes.size, 1U);

    RkIwSourceForIw back;
    EXPECT_EQ(CopyModellerAttributesFromKit(&kitFace, &back), 0U);
    RkArrayOfModellerAttributes* returned = ArrayOf(back);
    ASSERT_NE(returned, nullptr);
    EXPECT_NE(returned, kitCopy);
    // Two entries, the original one and the one appended in the kit, show that the way back reads
    // the kit's array and not the library's first one.
    ASSERT_EQ(returned->attributes.size, 2U);
    EXPECT_TRUE(returned->attributes[0] == attribute);
    // The same test of independence for the way back: the kit's array shrinks to one entry while
    // the returned one keeps both.
    kitCopy->attributes.RemoveAt(0);
    EXPECT_EQ(returned->attributes.size, 2U);
}

}  // namespace
}  // namespace rkeval
