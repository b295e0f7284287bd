// Entity keys: the header of every key, the item trees of geometric sets by
// version, occurrence keys with their fathers, key lists attached to
// definitions and read back in both forms, and the key a reference writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "serialization/product/RkEntityKeyRecords.h"
#include "serialization/items/RkItemBlockRecord.h"
#include "support/ListedProduct.h"
#include "support/PrcEntityStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// The size 0xFFFFFFFF stands for "to the end" and is tested before adding, as from + size would
// wrap. An explicit range is taken as given and must lie inside the key: from 10 with size 4
// copies bytes 10 to 13.
Bytes Of(const RkKeyBytes& bytes, std::uint32_t from = 0, std::uint32_t size = 0xFFFFFFFF) {
    const std::uint32_t end = size == 0xFFFFFFFF ? bytes.size : from + size;
    return Bytes(bytes.data + from, bytes.data + end);
}

// The unsigned values of a key section after its type id.
std::vector<std::uint32_t> Words(const Bytes& section, std::uint32_t count, std::uint32_t& type) {
    // The stream starts at the first byte of the section, so the section must begin exactly at a
    // type id. It is read at version 6000, the version its callers write with.
    PrcEntityReader reader(section, 6000);
    std::vector<std::uint32_t> out;
    // These checks are EXPECT and not ASSERT because a fatal assertion needs a function that
    // returns void. After a failed read the function goes on and still returns count values.
    EXPECT_EQ(reader.stream.ReadTypeId(type), 1u);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        out.push_back(value);
    }
    return out;
}

// A zero identifier counts as absent in the header, so the two arguments choose which header shape
// a key gets.
RkgCountedPtr<RkCurve> Curve(std::uint32_t persistent, std::uint32_t cad) {
    RkgCountedPtr<RkCurve> curve(new RkCurve());
    curve->SetName(u"c");
    curve->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = persistent;
    curve->GetSpecificBaseData()->Identifiers().CadIdentifier = cad;
    return curve;
}

}  // namespace

TEST(EntityKeys, TheHeaderNamesTheClassAndTheIdentifiers) {
    // A non-zero persistent identifier comes first and is the one word expected, so Curve(42, 7)
    // gives 42. A zero there is followed by the CAD identifier, so Curve(0, 7) gives 0, 7, and a
    // bare curve gives 0, 0.
    const struct {
        const char* what;
        RkgCountedPtr<RkCurve> entity;
        std::vector<std::uint32_t> words;
    } rows[] = {
        {"persistent identifier", Curve(42, 7), {42}},
        {"CAD identifier", Curve(0, 7), {0, 7}},
        {"no identifier record", RkgCountedPtr<RkCurve>(new RkCurve()), {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkKeyBytes bytes;
        ASSERT_EQ(WriteEntityKey(row.entity.GetPointer(), 6000, bytes), 0);
        std::uint32_t type = 0;
        // Only as many words as the row lists are read, so whatever follows them in the key is not
        // compared.
        EXPECT_EQ(Words(Of(bytes), static_cast<std::uint32_t>(row.words.size()), type), row.words);
        EXPECT_EQ(type, row.entity->GetType());
    }
    RkKeyBytes bytes;
    EXPECT_EQ(WriteEntityKey(nullptr, 6000, bytes), -1);
    RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem());
    EXPECT_EQ(WriteEntityKey(reference.GetPointer(), 6000, bytes), 0);
    // Success does not imply a key: the reference item returns 0 and leaves zero bytes, while a
    // null entity returns -1. A caller has to look at the size as well as the result.
    EXPECT_EQ(bytes.size, 0u);
}

TEST(EntityKeys, AGeometricSetKeysItsMembersFrom5123) {
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    // The temporary from Curve lives until the end of the statement, so the list takes its own
    // count before the temporary gives its count up.
    set->Curves().Append(RkgCountedPtr<RkRepresentationItem>(Curve(1, 0).GetPointer()));
    set->Curves().Append(RkgCountedPtr<RkRepresentationItem>(Curve(2, 0).GetPointer()));
    for (const std::uint32_t version : {6000u, 5100u}) {
        SCOPED_TRACE(version);
        RkKeyBytes bytes;
        RkgArray<std::uint32_t> words;
        const std::uint32_t own = WriteRepresentationItemKeys(*set, version, 0, bytes, words);
        // From 5123 there is a section for the set and one for each of its two curves, so 3
        // sections and 6 words. At 5100 the set stands alone, with 2 words.
        const std::uint32_t sections = version >= 5123 ? 3 : 1;
        ASSERT_EQ(words.size, 2 * sections);
        // The words come in pairs of depth and size. The return value is the size of the set's own
        // section, not of the whole tree.
        EXPECT_EQ(words.data[1], own);
        std::uint32_t total = 0;
        for (std::uint32_t i = 0; i < sections; ++i) {
            // The set is at depth 0 and its curves, directly below it, are at depth 1.
            EXPECT_EQ(words.data[2 * i], i == 0 ? 0u : 1u);
            total += words.data[2 * i + 1];
        }
        // The sizes add up to the whole buffer, so the sections lie back to back and a section's
        // start is the sum of the sizes before it.
        EXPECT_EQ(total, bytes.size);
        if (version >= 5123) {
            // The second member's section names it.
            std::uint32_t type = 0;
            // Skipping the set's section, words[1], and the first curve's, words[3], gives the
            // start of the second curve's section, which is words[5] bytes long.
            EXPECT_EQ(Words(Of(bytes, words.data[1] + words.data[3], words.data[5]), 1, type)[0], 2u);
            EXPECT_EQ(type, kRkCurveType);
        }
    }
}

TEST(EntityKeys, AnOccurrenceKeyWithFathersHoldsEveryOccurrenceHeaderAbove) {
    RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence(nullptr, nullptr, nullptr, nullptr));
    RkgCountedPtr<RkProductOccurence> middle(new RkProductOccurence(nullptr, nullptr, nullptr, nullptr));
    RkgCountedPtr<RkProductOccurence> leaf(new RkProductOccurence(nullptr, nullptr, nullptr, nullptr));
    root->SetName(u"root");
    root->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 5;
    middle->SetName(u"middle");
    middle->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 6;
    leaf->SetName(u"leaf");
    leaf->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 7;
    // The tree is root, middle, leaf, with persistent identifiers 5, 6 and 7, so the order of the
    // headers can be told from the numbers.
    root->AddProductOccurence(middle);
    middle->AddProductOccurence(leaf);
    RkKeyBytes alone;
    RkKeyBytes withFathers;
    const std::uint32_t aloneSize = WriteProductOccurrenceKey(*leaf, 6000, false, alone);
    const std::uint32_t fullSize = WriteProductOccurrenceKey(*leaf, 6000, true, withFathers);
    EXPECT_EQ(aloneSize, alone.size);
    EXPECT_EQ(fullSize, withFathers.size);
    EXPECT_GT(fullSize, aloneSize);
    PrcEntityReader reader(Of(withFathers), 6000);
    // The headers run from the leaf up to the root. The reader moves from one to the next without
    // a seek, so a header with a persistent identifier must hold just the type id and that number
    // here.
    for (const std::uint32_t persistent : {7u, 6u, 5u}) {
        std::uint32_t type = 0;
        std::uint32_t value = 0;
        ASSERT_EQ(reader.stream.ReadTypeId(type), 1u);
        EXPECT_EQ(type, kRkProductOccurenceType);
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, persistent);
    }
    // The links are cut in both directions while the local pointers still keep all three
    // occurrences alive.
    for (const auto& occurrence : {root, middle, leaf}) {
        occurrence->ClearProductOccurences();
        occurrence->ClearFather();
    }
}

TEST(EntityKeys, KeyListsTravelOnTheirEntityAndReadBackInBothForms) {
    palvex::test::ListedProduct product;
    // One curve has only a persistent identifier and the other only a CAD identifier, so both
    // header shapes pass through the list.
    const RkgCountedPtr<RkCurve> first = Curve(11, 0);
    const RkgCountedPtr<RkCurve> second = Curve(0, 12);
    product.main->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(first.GetPointer()));
    product.main->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(second.GetPointer()));
    ASSERT_EQ(AttachProductDefinitionKeys(*product.main, 7000), 0u);
    // Attached again: one list.
    ASSERT_EQ(AttachProductDefinitionKeys(*product.main, 7000), 0u);
    RkgArray<std::uint32_t> depths;
    RkgArray<RkKeyBytes> keys;
    ASSERT_EQ(GetProductDefinitionKeys(*product.main, 7000, depths, keys), 0);
    // Two representation items and one son give three keys. None of them has anything nested below
    // it, so each depth is 0.
    ASSERT_EQ(keys.size, 3u);
    EXPECT_EQ(depths.size, 3u);
    for (std::uint32_t i = 0; i < depths.size; ++i) {
        EXPECT_EQ(depths.data[i], 0u);
    }
    // The list holds the representation items in the order they were added, then the son's
    // relationship key. The expected keys are written at the same version as the attached list,
    // 7000.
    RkKeyBytes expected[3];
    WriteEntityKey(first.GetPointer(), 7000, expected[0]);
    WriteEntityKey(second.GetPointer(), 7000, expected[1]);
    WriteProductRelationshipKey(*product.main->Sons().data[0], 7000, expected[2]);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Of(keys.data[i]), Of(expected[i])) << i;
    }
    ASSERT_EQ(ClearProductDefinitionKeys(*product.main), 0u);
    // Without a list the read returns -1, which differs from success with an empty list.
    EXPECT_EQ(GetProductDefinitionKeys(*product.main, 7000, depths, keys), -1);

    // Below 5123 the list is the item-block record's: one size per key.
    ASSERT_EQ(BuildItemBlockRecord(*product.main, 5000, product.file.GetPointer()), 0);
    // The same call reads the older form. The arrays still hold the earlier results' storage, yet
    // the size is 3 again, so keys are not appended to old ones.
    ASSERT_EQ(GetProductDefinitionKeys(*product.main, 5000, depths, keys), 0);
    EXPECT_EQ(keys.size, 3u);
    EXPECT_EQ(depths.data[2], 0u);
    RemoveItemBlockRecord(*product.main);
}

TEST(EntityKeys, AReferenceWritesItsKeyAndTheReaderReadsPastIt) {
    const RkgCountedPtr<RkCurve> curve = Curve(42, 0);
    RkKeyBytes key;
    WriteEntityKey(curve.GetPointer(), 8227, key);
    // An empty key would make the byte comparison below pass without comparing anything.
    ASSERT_GT(key.size, 0u);
    PrcEntityWriter writer(8227);
    PrcEntityReader reader(writer.Write([&](RkSerialization& s) {
        s.WriteEntityKey(curve.GetPointer());
        s.WriteUnsignedInteger(0x5A5A);
    }), 8227);
    // A second reader over the same bytes checks the raw layout, a byte count and then the key,
    // and leaves the first reader at the start.
    PrcEntityReader raw(reader.bytes, 8227);
    std::uint32_t count = 0;
    ASSERT_EQ(raw.stream.ReadUnsignedInteger(count), 1u);
    EXPECT_EQ(count, key.size);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        ASSERT_EQ(raw.stream.ReadCharacter(byte), 1u);
        EXPECT_EQ(byte, key.data[i]) << i;
    }
    RkgCountedPtr<RkPRCAllBase> found;
    EXPECT_EQ(reader.stream.ReadEntityKey(0, 0, found), 1u);
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    // The sentinel follows the key directly, so it reads back only if ReadEntityKey consumed the
    // count and exactly that many bytes.
    EXPECT_EQ(sentinel, 0x5A5Au);
}

TEST(EntityKeys, AShortModeWriteCarriesTheKeyListForTheTimeOfTheWrite) {
    for (const bool occurrenceRow : {false, true}) {
        SCOPED_TRACE(occurrenceRow ? "occurrence" : "definition");
        palvex::test::ListedProduct product;
        product.main->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(Curve(3, 0).GetPointer()));
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(Curve(4, 0).GetPointer()), false);
        RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        occurrence->SetPartDefinition(part.GetPointer());
        // One side is cast to RkStep* so that both sides of the conditional have a common type;
        // the other pointer then converts to it.
        RkStep* const written =
            occurrenceRow ? static_cast<RkStep*>(occurrence.GetPointer()) : product.main.GetPointer();
        Bytes forms[2];
        for (const bool shortMode : {false, true}) {
            // Version 5000 is below 5123, so the list takes the item-block form. The writer only
            // lends its context here; the stream is made on the product's file.
            PrcEntityWriter writer(5000);
            writer.context.ShortMode = shortMode ? 1 : 0;
            RkSerialization stream(product.file.GetPointer());
            forms[shortMode ? 1 : 0] = palvex::test::SerializedBitsThrough(
                stream, writer.context, [&](RkSerialization& s) { written->Serialize(s); });
            // A negative index means the record is not attached. It is checked after the long
            // write too, so neither mode may leave it behind.
            EXPECT_LT(written->FindAdditionalData(kRkItemBlockRecordKey), 0) << "the list lives only during the write";
        }
        // The key list travels in the base block of the short form only.
        EXPECT_GT(forms[1].size(), forms[0].size());
    }
}
