// Entity keys read back against candidates: headers, product definitions,
// relationships and occurrences in both key forms, the search through a
// definition, references into other sub-files, and the legacy name map.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCurve.h"
#include "geometry/RkSet.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "model/options/RkProductInformationCv5vek.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/structure/RkRealProductDefinition.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/SubFileTable.h"
#include "serialization/product/RkEntityKeyMatching.h"
#include "serialization/product/RkEntityKeyRecords.h"
#include "support/PrcEntityStreams.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// The two numbers go into separate identifier slots, so a test can vary one and hold the other
// still: Curve(0, 9) has only a CAD identifier, Curve(9, 0) only a persistent one. The name is set
// before the identifiers are written through GetSpecificBaseData(); the entities that the tests
// describe as having no record are built with neither step.
RkgCountedPtr<RkCurve> Curve(std::uint32_t persistent, std::uint32_t cad) {
    RkgCountedPtr<RkCurve> curve(new RkCurve());
    curve->SetName(u"c");
    curve->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = persistent;
    curve->GetSpecificBaseData()->Identifiers().CadIdentifier = cad;
    return curve;
}

// Mirrors Curve() with another class, so that a set and a curve can carry equal identifiers and
// differ in class alone.
RkgCountedPtr<RkGeometricSet> Set(std::uint32_t persistent, std::uint32_t cad) {
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->SetName(u"s");
    set->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = persistent;
    set->GetSpecificBaseData()->Identifiers().CadIdentifier = cad;
    return set;
}

// Returns a raw pointer that the caller must hand to an owner: the definition and occurrence
// constructors are given it directly, and the version test wraps it in an RkgOwnedPtr. The file
// size is fixed, so two results can differ only in file name and time.
RkProductInformation* Information(const char16_t* file, std::uint32_t time) {
    auto* information = new RkProductInformationGeneric();
    information->SetFileName(RkString(file));
    information->SetFileTime(time);
    information->SetFileSize(1000);
    return information;
}

// Sets a version pair in addition to the file name, and leaves time and size as constructed,
// because the tests using it turn on the version and the file alone.
RkProductInformationCv5vek* Cv5(const char16_t* file, std::int32_t major, std::int32_t minor) {
    auto* information = new RkProductInformationCv5vek();
    information->SetFileName(RkString(file));
    information->VersionMajor = major;
    information->VersionMinor = minor;
    return information;
}

// A persistent identifier of 0 means more than a zero value here: the name and the identifiers are
// both skipped, which gives the definition without a record that the relationship and occurrence
// tests need. A non-zero value fills both.
RkgCountedPtr<RkProductDefinition> Definition(const char16_t* file, std::uint32_t time, std::uint32_t persistent) {
    RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition(Information(file, time)));
    if (persistent != 0) {
        definition->SetName(u"d");
        definition->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = persistent;
    }
    return definition;
}

// The key depends on the version as well as on the entity, so a key must be compared under the
// version it was written for. Callers pass pointers into temporaries such as Curve(0, 9), which
// die at the end of the statement; the key has to be complete by then.
RkKeyBytes KeyOf(const RkPRCAllBase* entity, std::uint32_t version) {
    RkKeyBytes key;
    WriteEntityKey(entity, version, key);
    return key;
}

// A result of 0 means the key could be read and compared, even when differences were found; -1
// means no comparison was possible. The differences are bits that add up. In the tables below 1 is
// the class, 2 the identifiers, 4 the product, 32 the file time, and 64 and 128 a record present
// on one side only.
struct Comparison {
    std::int32_t result;
    std::uint32_t flags;
};

Comparison Compare(RkPRCAllBase* candidate, std::uint32_t version, const RkKeyBytes& key) {
    // The flags start at a value no row expects, so a row expecting 0 passes only if
    // CompareEntityKey wrote the flags itself. This also covers the header rows with result -1,
    // which expect cleared flags.
    Comparison got{0, 0xDEAD};
    got.result = CompareEntityKey(candidate, version, key, got.flags);
    return got;
}

// A relationship to `son` with identifiers, held by a father definition so
// that the son definition is reachable.
RkgCountedPtr<RkProductRelationship> Relationship(const RkgCountedPtr<RkProductDefinition>& son,
                                                  std::uint32_t persistent) {
    // The son is passed as an RkStep counted pointer and the other two constructor arguments are
    // null, so the son is the only thing the relationship refers to.
    RkgCountedPtr<RkProductRelationship> relationship(
        new RkProductRelationship(RkgCountedPtr<RkStep>(son.GetPointer()), nullptr, nullptr));
    relationship->SetName(u"r");
    relationship->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = persistent;
    return relationship;
}

}  // namespace

// A persistent identifier takes precedence over the CAD one. With 9 on both sides the CAD values 0
// and 3 are not held against each other, while a persistent 5 on the candidate alone is a
// difference although both CAD values are 9. Class and identifiers are judged independently: a
// set's key with CAD 9 against a curve with CAD 4 gives 1 + 2 = 3.
TEST(EntityKeyMatching, HeadersCompareClassAndIdentifiers) {
    const RkKeyBytes curveKey = KeyOf(Curve(0, 9).GetPointer(), 6000);
    const RkKeyBytes setKey = KeyOf(Set(0, 9).GetPointer(), 6000);
    const RkKeyBytes persistentKey = KeyOf(Curve(9, 0).GetPointer(), 6000);
    // The rows refer to the keys above instead of copying them, so the keys must outlive the
    // table. Each candidate is held by a counted pointer, which keeps it alive after the temporary
    // from Curve() or Set() is gone.
    const struct {
        const char* what;
        const RkKeyBytes& key;
        RkgCountedPtr<RkPRCAllBase> candidate;
        Comparison expected;
    } rows[] = {
        {"same CAD identifier", curveKey, RkgCountedPtr<RkPRCAllBase>(Curve(0, 9).GetPointer()), {0, 0}},
        {"no record", curveKey, RkgCountedPtr<RkPRCAllBase>(new RkCurve()), {0, 2}},
        {"other CAD identifier", curveKey, RkgCountedPtr<RkPRCAllBase>(Curve(0, 8).GetPointer()), {0, 2}},
        {"persistent identifier on the candidate only", curveKey,
         RkgCountedPtr<RkPRCAllBase>(Curve(5, 9).GetPointer()), {0, 2}},
        {"same persistent identifier", persistentKey, RkgCountedPtr<RkPRCAllBase>(Curve(9, 3).GetPointer()), {0, 0}},
        {"a set's key against a curve", setKey, RkgCountedPtr<RkPRCAllBase>(Curve(0, 9).GetPointer()), {0, 1}},
        {"a set's key against a curve of other identifiers", setKey,
         RkgCountedPtr<RkPRCAllBase>(Curve(0, 4).GetPointer()), {0, 3}},
        {"a curve's key against a set", curveKey, RkgCountedPtr<RkPRCAllBase>(Set(0, 9).GetPointer()), {0, 1}},
        {"no candidate", curveKey, RkgCountedPtr<RkPRCAllBase>(), {-1, 0}},
        {"a class without keys", curveKey, RkgCountedPtr<RkPRCAllBase>(new RkReferenceOnTopoItem()), {-1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Comparison got = Compare(row.candidate.GetPointer(), 6000, row.key);
        EXPECT_EQ(got.result, row.expected.result);
        EXPECT_EQ(got.flags, row.expected.flags);
    }
    // The class can be read from a key without a candidate. An empty key gives -1, which callers
    // must tell apart from a type id.
    EXPECT_EQ(ReadKeyTypeId(6000, curveKey), static_cast<std::int32_t>(kRkCurveType));
    EXPECT_EQ(ReadKeyTypeId(6000, setKey), static_cast<std::int32_t>(kRkGeometricSetType));
    EXPECT_EQ(ReadKeyTypeId(6000, RkKeyBytes()), -1);
}

// A definition key is used because it carries product information after its header, so the cuts
// fall into different parts of it. The uncut key is compared first: without that check the loop
// would also pass if the comparison failed for some other reason.
TEST(EntityKeyMatching, EveryCutKeyFailsToCompare) {
    const RkgCountedPtr<RkProductDefinition> definition = Definition(u"part.x", 100, 12);
    RkKeyBytes whole;
    WriteProductDefinitionKey(*definition, 7000, whole);
    ASSERT_EQ(Compare(definition.GetPointer(), 7000, whole).result, 0);
    // Writing the bound as cut + 1 < size avoids the wrap that size - 1 would give for an empty
    // key. The longest piece tried is two bytes short of the whole: a key of 10 bytes would be
    // tried at lengths 0 to 8.
    for (std::uint32_t cut = 0; cut + 1 < whole.size; ++cut) {
        SCOPED_TRACE(cut);
        const RkKeyBytes part(cut, whole.data);
        EXPECT_EQ(Compare(definition.GetPointer(), 7000, part).result, -1);
    }
    // One byte does not complete a header, so the comparison with a curve must fail with -1 and
    // not report a class difference, although the byte comes from a definition's key.
    const RkKeyBytes header(1, whole.data);
    const RkgCountedPtr<RkCurve> curve = Curve(0, 9);
    EXPECT_EQ(Compare(curve.GetPointer(), 7000, header).result, -1);
}

// File names are compared without regard to case, and the time is a separate, lesser difference:
// PART.X at time 200 against part.x at 100 gives only 32, while other.x at the same time gives 4.
// A candidate with neither information nor record differs in both respects, 2 | 4.
TEST(EntityKeyMatching, DefinitionKeysCompareTheirProductInformation) {
    const RkgCountedPtr<RkProductDefinition> written = Definition(u"part.x", 100, 12);
    RkKeyBytes key;
    WriteProductDefinitionKey(*written, 7000, key);
    const struct {
        const char* what;
        RkgCountedPtr<RkProductDefinition> candidate;
        std::uint32_t flags;
    } rows[] = {
        {"same file and time", Definition(u"part.x", 100, 12), 0},
        {"same file in other case, other time", Definition(u"PART.X", 200, 12), 32},
        {"another file", Definition(u"other.x", 100, 12), 4},
        {"other identifiers", Definition(u"part.x", 100, 13), 2},
        {"no information", RkgCountedPtr<RkProductDefinition>(new RkProductDefinition()), 2 | 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Comparison got = Compare(row.candidate.GetPointer(), 7000, key);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.flags, row.flags);
    }
    // Other product flags are another product.
    const RkgCountedPtr<RkProductDefinition> flagged = Definition(u"part.x", 100, 12);
    // File, time and identifiers equal those in the key, so the 4 can come only from the status
    // flags. A changed flag is reported with the same bit as another file.
    flagged->Status().flags = 8;
    EXPECT_EQ(Compare(flagged.GetPointer(), 7000, key).flags, 4u);
}

// The three relationships share the persistent identifier 3, and their sons share file and time,
// so what the rows report comes from the son's record. The direction matters: 128 when only the
// candidate's son has a record, 64 when only the key's son has one. Two records with different
// identifiers, 21 and 22, give 2, the same bit as a difference in an entity's own identifiers.
TEST(EntityKeyMatching, RelationshipKeysCompareTheSonsRecord) {
    const RkgCountedPtr<RkProductDefinition> recorded = Definition(u"son.x", 1, 21);
    const RkgCountedPtr<RkProductDefinition> bare = Definition(u"son.x", 1, 0);
    const RkgCountedPtr<RkProductDefinition> otherId = Definition(u"son.x", 1, 22);
    const RkgCountedPtr<RkProductRelationship> toRecorded = Relationship(recorded, 3);
    const RkgCountedPtr<RkProductRelationship> toBare = Relationship(bare, 3);
    const RkgCountedPtr<RkProductRelationship> toOther = Relationship(otherId, 3);
    RkKeyBytes recordedKey;
    RkKeyBytes bareKey;
    WriteProductRelationshipKey(*toRecorded, 7000, recordedKey);
    WriteProductRelationshipKey(*toBare, 7000, bareKey);
    const struct {
        const char* what;
        const RkKeyBytes& key;
        RkProductRelationship* candidate;
        std::uint32_t flags;
    } rows[] = {
        {"same son", recordedKey, toRecorded.GetPointer(), 0},
        {"son without record against one with", bareKey, toRecorded.GetPointer(), 128},
        {"son with record against one without", recordedKey, toBare.GetPointer(), 64},
        {"son of other identifiers", recordedKey, toOther.GetPointer(), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Comparison got = Compare(row.candidate, 7000, row.key);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.flags, row.flags);
    }
}

TEST(EntityKeyMatching, OccurrenceKeysInBothForms) {
    RkgCountedPtr<RkProductOccurence> occurrence(
        new RkProductOccurence(Information(u"asm.x", 5), nullptr, nullptr));
    occurrence->SetName(u"o");
    occurrence->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 31;
    // Has the same product information as the occurrence above but no name or identifiers, so the
    // two differ only in their record.
    RkgCountedPtr<RkProductOccurence> bare(new RkProductOccurence(Information(u"asm.x", 5), nullptr, nullptr));

    RkKeyBytes current;
    WriteProductOccurrenceKey(*occurrence, 7000, false, current);
    RkKeyBytes bareKey;
    WriteProductOccurrenceKey(*bare, 7000, false, bareKey);
    // Up to 6008 an occurrence is keyed as the relationship that placed it.
    const RkgCountedPtr<RkProductDefinition> placed = Definition(u"asm.x", 5, 0);
    // The relationship carries 31, the occurrence's own persistent identifier, and its son has the
    // occurrence's file and time. That is what lets its key match the occurrence at version 6000
    // with no flags.
    const RkgCountedPtr<RkProductRelationship> relationship = Relationship(placed, 31);
    RkKeyBytes legacy;
    WriteProductRelationshipKey(*relationship, 6000, legacy);
    RkKeyBytes definitionKey;
    WriteProductDefinitionKey(*placed, 6000, definitionKey);

    // The version selects the form in which the key is read. In the current form a candidate
    // without a record gets 64 even against the key written from itself, and 2 | 64 against a key
    // with identifiers. In the relationship form the same lack shows as 2. A definition's key read
    // in the relationship form is refused with -1, not reported as a class difference.
    const struct {
        const char* what;
        std::uint32_t version;
        const RkKeyBytes& key;
        RkProductOccurence* candidate;
        Comparison expected;
    } rows[] = {
        {"current form, same occurrence", 7000, current, occurrence.GetPointer(), {0, 0}},
        {"current form, no record", 7000, bareKey, bare.GetPointer(), {0, 64}},
        {"current form, other identifiers", 7000, current, bare.GetPointer(), {0, 2 | 64}},
        {"relationship form", 6000, legacy, occurrence.GetPointer(), {0, 0}},
        {"relationship form, no record", 6000, legacy, bare.GetPointer(), {0, 2}},
        {"a definition key in the relationship form", 6000, definitionKey, occurrence.GetPointer(), {-1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Comparison got = Compare(row.candidate, row.version, row.key);
        EXPECT_EQ(got.result, row.expected.result);
        // Flags are checked only for comparisons that succeeded; the 0 in the refused row is a
        // placeholder.
        if (row.expected.result == 0) {
            EXPECT_EQ(got.flags, row.expected.flags);
        }
    }
}

// The two decoys each miss by one property: the set has the wanted identifier 9 but another class,
// the curve has the right class but identifier 8. The search must pass over both and return null
// until the wanted curve is added behind them.
TEST(EntityKeyMatching, TheSearchTakesOnlyACandidateWithoutDifference) {
    const RkgCountedPtr<RkProductDefinition> definition = Definition(u"part.x", 1, 0);
    const RkgCountedPtr<RkGeometricSet> set = Set(0, 9);
    const RkgCountedPtr<RkCurve> other = Curve(0, 8);
    const RkgCountedPtr<RkCurve> wanted = Curve(0, 9);
    const RkKeyBytes key = KeyOf(wanted.GetPointer(), 6003);
    definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(set.GetPointer()));
    definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(other.GetPointer()));
    EXPECT_EQ(FindEntityByKey(definition.GetPointer(), 6003, key), nullptr);
    definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(wanted.GetPointer()));
    EXPECT_EQ(FindEntityByKey(definition.GetPointer(), 6003, key), wanted.GetPointer());
    // A null definition and an empty key both count as nothing found, so callers need no check of
    // their own before searching.
    EXPECT_EQ(FindEntityByKey(nullptr, 6003, key), nullptr);
    EXPECT_EQ(FindEntityByKey(definition.GetPointer(), 6003, RkKeyBytes()), nullptr);
}

// Members of sets are searched too, sets within sets, each after its set;
// a set held twice is walked once.
TEST(EntityKeyMatching, TheSearchFindsMembersOfNestedSets) {
    const RkgCountedPtr<RkCurve> wanted = Curve(0, 9);
    const RkKeyBytes key = KeyOf(wanted.GetPointer(), 6003);
    // Each row stores a function instead of a finished holder, so its sets are built only when the
    // row runs. The functions capture the wanted curve by reference and must not outlive it.
    struct Row {
        const char* what;
        std::function<RkgCountedPtr<RkRepresentationItem>()> holder;
    };
    const Row rows[] = {
        {"a member of a geometric set",
         [&] {
             const RkgCountedPtr<RkGeometricSet> set = Set(0, 4);
             set->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(wanted.GetPointer()), false);
             return RkgCountedPtr<RkRepresentationItem>(set.GetPointer());
         }},
        {"a member of a set",
         [&] {
             RkgCountedPtr<RkSet> set(new RkSet());
             set->Items().Append(RkgCountedPtr<RkRepresentationItem>(wanted.GetPointer()));
             return RkgCountedPtr<RkRepresentationItem>(set.GetPointer());
         }},
        {"three sets deep",
         [&] {
             // Builds from the inside out: each round puts the previous result into a new set,
             // behind a curve that does not match. After three rounds the outermost set holds a
             // decoy and a set, that one again a decoy and a set, and the innermost a decoy and
             // the wanted curve. The search must step past a wrong member at each level before
             // going deeper.
             RkgCountedPtr<RkRepresentationItem> inner(wanted.GetPointer());
             for (int level = 0; level < 3; ++level) {
                 RkgCountedPtr<RkSet> set(new RkSet());
                 set->Items().Append(RkgCountedPtr<RkRepresentationItem>(Curve(0, 8).GetPointer()));
                 set->Items().Append(inner);
                 inner = RkgCountedPtr<RkRepresentationItem>(set.GetPointer());
             }
             return inner;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkProductDefinition> definition = Definition(u"part.x", 1, 0);
        const RkgCountedPtr<RkRepresentationItem> holder = row.holder();
        // The same holder is added twice on purpose, so the search meets one set by two routes.
        definition->AddRepresentationItem(holder);
        definition->AddRepresentationItem(holder);
        EXPECT_EQ(FindEntityByKey(definition.GetPointer(), 6003, key), wanted.GetPointer());
        // No curve or set in these rows has identifier 7, so this search cannot stop early: it has
        // to go through the whole nesting, including the repeated holder, and still end with null.
        EXPECT_EQ(FindEntityByKey(definition.GetPointer(), 6003, KeyOf(Curve(0, 7).GetPointer(), 6003)), nullptr);
    }
}

// The reader first tries the entity at the given index of the sub-file. If that one does not match
// the key, or the index is past the end, it searches the sub-file's loaded object when there is
// one. An entity that cannot be found leaves a null pointer but is not a read error, so the rows
// with no match also expect a return of 1 and status 0.
TEST(EntityKeyMatching, AReferenceIntoAnotherSubFileFindsItsEntity) {
    constexpr std::uint32_t kVersion = 6003;
    const RkgCountedPtr<RkCurve> target = Curve(0, 9);
    const RkgCountedPtr<RkCurve> neighbour = Curve(0, 4);
    const RkgCountedPtr<RkProductDefinition> loaded = Definition(u"sub.x", 1, 0);
    loaded->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(neighbour.GetPointer()));
    loaded->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(target.GetPointer()));
    PrcEntityWriter writer(kVersion);
    // The integer behind the key shows whether the reader consumed the key exactly. It must do so
    // even when the sub-file does not exist, or the values after the key would be read from the
    // wrong place.
    const std::vector<std::uint8_t> written = writer.Write([&](RkSerialization& s) {
        s.WriteEntityKey(target.GetPointer());
        s.WriteUnsignedInteger(0x5A5A);
    });
    // Sub-file 1 has the neighbour at index 0 and the target at index 1. Index 0 therefore fails
    // the key comparison (CAD 4 against 9) and index 7 has no entity; both are rescued by the
    // search only when the loaded object is set.
    const struct {
        const char* what;
        std::int32_t file;
        std::uint32_t index;
        bool withObject;
        const RkPRCAllBase* expected;
    } rows[] = {
        {"at its index", 1, 1, true, target.GetPointer()},
        {"at its index without loaded object", 1, 1, false, target.GetPointer()},
        {"another entity at the index: by search", 1, 0, true, target.GetPointer()},
        {"an index past the entities: by search", 1, 7, true, target.GetPointer()},
        {"another entity at the index, nothing to search", 1, 0, false, nullptr},
        {"the other sub-file", 0, 1, true, nullptr},
        {"a sub-file past the table", 2, 1, true, nullptr},
        {"no sub-file", -1, 1, true, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PrcEntityReader reader(written, kVersion);
        // Sub-file 0 holds an unrelated entity; sub-file 1 the neighbour
        // and the target, read in that order.
        auto* first = new RkDeserializationContext(kVersion);
        const RkgCountedPtr<RkCurve> unrelated = Curve(0, 9);
        // Shares CAD identifier 9 with the target, so only the persistent 77 keeps it from
        // matching. This way the row for sub-file 0 would catch a comparison that looked at the
        // CAD identifier alone.
        unrelated->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 77;
        first->EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(unrelated.GetPointer()));
        // A sub-file's number is its position in the table, so this entry must be added before the
        // other. It has no loaded object, which leaves nothing to search in sub-file 0.
        reader.context.SubFiles().AddEntry(SubFileEntry(), first);
        auto* second = new RkDeserializationContext(kVersion);
        second->EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(neighbour.GetPointer()));
        second->EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(target.GetPointer()));
        SubFileEntry entry;
        if (row.withObject) {
            entry.Object = loaded.GetPointer();
        }
        reader.context.SubFiles().AddEntry(entry, second);
        RkgCountedPtr<RkPRCAllBase> found;
        ASSERT_EQ(reader.stream.ReadEntityKey(row.file, row.index, found), 1u);
        EXPECT_EQ(found.GetPointer(), row.expected);
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, 0x5A5Au);
        EXPECT_EQ(reader.Status(), 0u);
    }
    // A cut key is a read error.
    PrcEntityReader cut(std::vector<std::uint8_t>(written.begin(), written.begin() + 2), kVersion);
    RkgCountedPtr<RkPRCAllBase> found;
    EXPECT_EQ(cut.stream.ReadEntityKey(1, 1, found), 0u);
    EXPECT_NE(cut.Status(), 0u);
    EXPECT_EQ(found.GetPointer(), nullptr);
}

TEST(EntityKeyMatching, TheLegacyNameMapFollowsThePrototypeChain) {
    const struct {
        const char* what;
        const char16_t* prototypeFile;
        std::int32_t prototypeMajor;
        bool prototypeHasSons;
        bool takesPrototype;
    } rows[] = {
        {"a higher pair in another file", u"p.CATPart", 6, true, true},
        {"a lower pair", u"p.CATPart", 4, true, false},
        {"the same file", u"R.CATProduct", 6, true, false},
        {"a prototype without sons", u"p.CATPart", 6, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        RkgCountedPtr<RkProductOccurence> prototype(
            new RkProductOccurence(Cv5(row.prototypeFile, row.prototypeMajor, 0), nullptr, nullptr));
        prototype->SetName(u"P");
        prototype->GetSpecificBaseData()->Identifiers().CadIdentifier = 2;
        if (row.prototypeHasSons) {
            prototype->AddProductOccurence(RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()));
        }
        RkgCountedPtr<RkProductOccurence> root(
            new RkProductOccurence(Cv5(u"r.CATProduct", 5, 0), nullptr, nullptr));
        root->SetName(u"R");
        root->GetSpecificBaseData()->Identifiers().CadIdentifier = 1;
        root->SetPrototype(prototype);
        model->AddProductOccurence(root.GetPointer(), false);

        // The map is shared state outside the model: it must be created before it is filled, and
        // it affects the records built until DeleteLegacyNameMap() is called.
        ASSERT_NE(CreateLegacyNameMap(), nullptr);
        FillLegacyNameMap(*model);
        RkSpecificBaseData* record = nullptr;
        BuildLegacyOccurrenceRecord(*root, record);
        ASSERT_NE(record, nullptr);
        // The identifier tells whose record was built: 2 was given to the prototype and 1 to the
        // root.
        EXPECT_EQ(record->Identifiers().CadIdentifier, row.takesPrototype ? 2u : 1u);
        delete record;
        DeleteLegacyNameMap();
        // Without the map the occurrence shows its own record.
        BuildLegacyOccurrenceRecord(*root, record);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Identifiers().CadIdentifier, 1u);
        delete record;
        for (std::uint32_t i = 0; i < prototype->Sons().size; ++i) {
            prototype->Sons().data[i]->ClearFather();
        }
    }
}

TEST(EntityKeyMatching, TheFirstInstanceNamesTheSonsOfLaterInstances) {
    // Two instances A and B of prototype T, each with a son of prototype S:
    // for modeller type 5 B's son shows the record of A's son.
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence(Information(u"r.x", 1), nullptr, nullptr));
    RkgCountedPtr<RkProductOccurence> prototypeT(new RkProductOccurence());
    // Modeller type 5 is set only here. The sons below have no product information of their own
    // and get the type through their prototype.
    RkgCountedPtr<RkProductOccurence> prototypeS(
        new RkProductOccurence(CreateProductInformationForType(5), nullptr, nullptr));
    RkgCountedPtr<RkProductOccurence> instances[2];
    RkgCountedPtr<RkProductOccurence> sons[2];
    // Order decides the outcome: the instance at index 0 is attached to the root first, so its
    // son, with identifier 40, is the one that names the other, with 41.
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto* information = new RkProductInformationGeneric();
        instances[i] = new RkProductOccurence(information, nullptr, nullptr);
        instances[i]->SetPrototype(prototypeT);
        sons[i] = new RkProductOccurence();
        sons[i]->SetName(i == 0 ? u"first" : u"second");
        sons[i]->GetSpecificBaseData()->Identifiers().CadIdentifier = 40 + i;
        sons[i]->SetPrototype(prototypeS);
        instances[i]->AddProductOccurence(sons[i]);
        root->AddProductOccurence(instances[i]);
    }
    model->AddProductOccurence(root.GetPointer(), false);
    // A precondition of the test: if the type did not reach the son through its prototype, the
    // naming rule for type 5 would not be exercised.
    ASSERT_EQ(sons[1]->ModellerType(), 5u);
    CreateLegacyNameMap();
    // Fills the map by instances, where the test above fills it by prototype chain; both need
    // CreateLegacyNameMap() first.
    FillLegacyInstanceMap(*model);
    RkSpecificBaseData* record = nullptr;
    BuildLegacyOccurrenceRecord(*sons[1], record);
    ASSERT_NE(record, nullptr);
    // The second son's own identifier is 41, so 40 shows that the record came from the first
    // instance's son.
    EXPECT_EQ(record->Identifiers().CadIdentifier, 40u);
    delete record;
    BuildLegacyOccurrenceRecord(*sons[0], record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Identifiers().CadIdentifier, 40u) << "the first instance keeps its own";
    delete record;
    // No product information anywhere: no modeller type to ask, its own
    // record.
    RkgCountedPtr<RkProductOccurence> bare(new RkProductOccurence());
    bare->SetName(u"bare");
    bare->GetSpecificBaseData()->Identifiers().CadIdentifier = 77;
    BuildLegacyOccurrenceRecord(*bare, record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Identifiers().CadIdentifier, 77u);
    delete record;
    DeleteLegacyNameMap();
}

// The version question makes sense only between two versioned readers of the same file, with names
// compared without regard to case; otherwise the answer is false in both directions. At least
// includes equality, so an object satisfies it against itself.
TEST(EntityKeyMatching, OnlyTheVersionedReaderComparesVersions) {
    const RkgOwnedPtr<RkProductInformation> newer(Cv5(u"a.CATPart", 5, 2));
    const RkgOwnedPtr<RkProductInformation> older(Cv5(u"A.catpart", 5, 1));
    // The major number decides before the minor one: 4.9 is below 5.1 although its minor number is
    // larger.
    const RkgOwnedPtr<RkProductInformation> major(Cv5(u"a.CATPart", 4, 9));
    // Its version 1.0 is lower than 5.2, so a false answer for it can come only from the different
    // file.
    const RkgOwnedPtr<RkProductInformation> elsewhere(Cv5(u"b.CATPart", 1, 0));
    const RkgOwnedPtr<RkProductInformation> generic(Information(u"a.CATPart", 0));
    EXPECT_TRUE(newer->IsVersionAtLeast(*older));
    EXPECT_TRUE(newer->IsVersionAtLeast(*newer));
    EXPECT_FALSE(older->IsVersionAtLeast(*newer));
    EXPECT_TRUE(older->IsVersionAtLeast(*major));
    EXPECT_FALSE(major->IsVersionAtLeast(*older));
    EXPECT_FALSE(newer->IsVersionAtLeast(*elsewhere)) << "another file";
    EXPECT_FALSE(newer->IsVersionAtLeast(*generic));
    EXPECT_FALSE(generic->IsVersionAtLeast(*newer));
}

// A definition without the reference flag is its own real definition and is returned unchanged.
// With the flag set, the result must come from what the definition holds, and a curve leads
// nowhere, so null is expected.
TEST(EntityKeyMatching, AReferenceDefinitionStandsForItsRealOne) {
    // The reference flag is value 2; a definition holding only a curve has no
    // real definition behind it, whatever other bits it carries.
    struct Row {
        std::uint32_t flags;
        bool real;
    };
    // The combinations check that the flag is tested as a bit, not by equality: 2 | 4 = 6 and 1 |
    // 2 | 8 = 11 contain it and give null, while 1 | 4 | 8 | 16 = 29 does not and gives the
    // definition itself.
    const Row rows[] = {{0, true}, {2, false}, {2 | 4, false}, {1 | 2 | 8, false}, {1, true}, {4, true}, {1 | 4 | 8 | 16, true}};
    for (const Row& row : rows) {
        const RkgCountedPtr<RkProductDefinition> definition = Definition(u"a.x", 1, 0);
        definition->Status().flags = row.flags;
        definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(Curve(1, 0).GetPointer()));
        EXPECT_EQ(FindRealProductDefinition(definition.GetPointer()), row.real ? definition.GetPointer() : nullptr)
            << row.flags;
    }
    // Ties the named constant to the literal 2 in the rows above; changing one without the other
    // fails here.
    EXPECT_EQ(kRkReferenceDefinitionFlag, 2u);
    EXPECT_EQ(FindRealProductDefinition(nullptr), nullptr);
}
