// The native factory: the empty record, the classes it refuses, the obsolete
// fathers record of old streams and a failed type-id read.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <string>

#include "serialization/SerializationTestSupport.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeature.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "legacy/features/RkFeatureReference.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "serialization/items/RkNativeLegacy.h"
#include "serialization/items/RkPrcItems.h"
#include "support/LegacyCsgStreams.h"
#include "support/PrcEntityStreams.h"

// Runs rows of version and bytes through CreateObjectFromTypeId and checks the four things a
// caller can observe: the answer, the stream status, the object handed out and whether a read
// error was traced. An answer of 1 does not promise an object: the empty record, type id 0,
// succeeds with a null pointer.
TEST(RkNativeObjectFactoryTest, ReadsTheTypeIdAndAnswersByTheTable) {
    // The obsolete fathers record: no base record, no objects, no
    // coordinate system, no markups.
    const auto fathers = [](RkSerialization& s) {
        s.WriteTypeId(1000610);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
    };
    // The two fathers rows write the same bytes and differ only in version, so they pin the limit:
    // 3100 still builds the object, 3101 refuses it. That refusal sets status 1 but leaves no
    // trace, unlike the refusal of an id the factory does not create.
    const struct {
        const char* name;
        std::uint32_t version;
        std::function<void(RkSerialization&)> write;
        std::uint32_t answer;
        // Expected stream status. In a row whose answer is 0, a 0 here stands for "some failure,
        // code not fixed", as in the row without a type id.
        std::uint32_t status;
        bool object;
        bool traced;
    } rows[] = {
        {"empty record", 8227, [](RkSerialization& s) { s.WriteTypeId(0); }, 1, 0, false, false},
        {"class outside the table", 8227, [](RkSerialization& s) { s.WriteTypeId(1000065); }, 0, 1, false, true},
        {"unknown id", 5000, [](RkSerialization& s) { s.WriteTypeId(4711); }, 0, 1, false, true},
        {"fathers below 3101", 3100, fathers, 1, 0, true, false},
        {"fathers from 3101", 3101, fathers, 0, 1, false, false},
        {"no type id", 8227, [](RkSerialization&) {}, 0, 0, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        palvex::test::PrcEntityWriter writer(row.version);
        palvex::test::PrcEntityReader reader(writer.Write(row.write), row.version);
        // The trace count carries over from earlier reads, so only its growth across the call
        // below means anything.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        // Starts out holding an object, so a row that expects none also proves that the factory
        // clears the caller's pointer instead of leaving the old one in place.
        RkgCountedPtr<RkgCountedObjectWithType> out(new RkArrayOfCyclicReferenceFathers());
        EXPECT_EQ(CreateObjectFromTypeId(reader.stream, out), row.answer);
        // The exact status is compared when the row names one or when the read succeeds. The row
        // with answer 0 and status 0 goes to the other branch, which accepts any non-zero status.
        if (row.status != 0 || row.answer == 1) {
            EXPECT_EQ(reader.Status(), row.status);
        } else {
            EXPECT_NE(reader.Status(), 0u);
        }
        EXPECT_EQ(out.GetPointer() != nullptr, row.object);
        if (row.object) {
            EXPECT_NE(dynamic_cast<RkArrayOfCyclicReferenceFathers*>(out.GetPointer()), nullptr);
        }
        EXPECT_EQ(palvex::detail::LastReadError().count > traces, row.traced);
    }
}

// Builds a chain in which a pointer attribute holds a fathers record, which holds the next pointer
// attribute, and so on, then checks how deep the reader follows it. The read starts at
// ReadAdditionalData, so the limit has to hold across both kinds of record and not just within the
// factory.
TEST(RkNativeObjectFactoryTest, NestingThroughEntriesIsBounded) {
    // Pointer attributes whose entity is an obsolete fathers record holding
    // the next pointer attribute, `depth` deep.
    const auto nested = [](std::uint32_t depth) {
        // Captures depth by value because the returned writer runs after this call has ended.
        return [depth](RkSerialization& s) {
            // Writes one pointer attribute up to its presence flag. With 1 the entity follows at
            // once in the stream; with 0 the attribute ends the chain.
            const auto head = [&s](std::uint32_t present) {
                s.WriteTypeId(1000042);
                s.WriteUnsignedInteger(10000);
                s.WriteCharacter(1);
                s.WriteCharacter(1);
                s.WriteBoolean(present);
            };
            // Nested records are written flat: first the opening part of each level, then the
            // innermost attribute, then the closing parts. For depth 2 that is head(1), record,
            // head(1), record, head(0), tail, tail, which makes three attributes around two
            // records.
            for (std::uint32_t i = 0; i < depth; ++i) {
                head(1);
                s.WriteTypeId(1000610);
                s.WriteBoolean(0);
                // One object in this record, where the fathers record of the first test has none;
                // that object is the attribute written in the next pass, or the final head(0).
                s.WriteUnsignedInteger(1);
                s.WriteUnsignedInteger(0);
            }
            head(0);
            // Closes the records from the inside out with the two fields that follow the objects:
            // no coordinate system and no markups. Without one pair per level the accepted depths
            // would run out of data.
            for (std::uint32_t i = 0; i < depth; ++i) {
                s.WriteBoolean(0);
                s.WriteUnsignedInteger(0);
            }
        };
    };
    // 64 levels are the deepest that still read and 65 the first refused. The 2000 row checks that
    // a stream far past the limit also ends in an ordinary error.
    const struct {
        std::uint32_t depth;
        std::uint32_t answer;
    } rows[] = {{40, 1}, {64, 1}, {65, 0}, {2000, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depth);
        // Version 3000 is below 3101, where the fathers record is still accepted; from 3101 on the
        // chain would be refused at its first record whatever its depth.
        palvex::test::PrcEntityWriter writer(3000);
        palvex::test::PrcEntityReader reader(writer.Write(nested(row.depth)), 3000);
        RkgCountedPtr<RkgAdditionalData> entry;
        EXPECT_EQ(reader.stream.ReadAdditionalData(entry), row.answer);
        EXPECT_EQ(reader.Status(), row.answer == 1 ? 0u : 1u);
    }
}

namespace {

using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;

// Gives the constructors one common signature, so that a table can store them as plain function
// pointers. T needs a default constructor and must convert to RkStep. The caller takes ownership
// of the new object.
template <class T>
RkStep* Make() {
    return new T();
}

// Result of one factory read. It holds its own reference to the object, so the object can be
// examined after the reader is gone.
struct Read {
    std::uint32_t answer = 0;
    std::uint32_t status = 0;
    RkgCountedPtr<RkgCountedObjectWithType> object;
};

// Reads one record through the factory. The reader and its entity table live only inside this
// call, so whatever depends on them has to be looked at in `inspect`, which runs after the answer
// and status are taken; pointers from the table should not be kept beyond it.
Read ReadBack(const std::vector<std::uint8_t>& bits, std::uint32_t version, std::uint8_t keepEntities = 0,
              const std::function<void(LegacyCsgReader&, const Read&)>& inspect = {}, RkPRCAllBase* owner = nullptr) {
    LegacyCsgReader reader(bits, version, owner);
    // Has to be set before the read, since the table is filled while reading. Tests that look into
    // the table pass 1.
    reader.context.EntityTable().KeepEntities = keepEntities;
    Read read;
    read.answer = CreateObjectFromTypeId(reader.stream, read.object);
    read.status = reader.Status();
    if (inspect) {
        inspect(reader, read);
    }
    return read;
}

// Whether the read context's entity table names `entity`.
bool Recorded(LegacyCsgReader& reader, const RkgCountedObjectWithType* object) {
    // A null object casts to null and would match a null slot, so callers test the object before
    // asking.
    const auto* entity = dynamic_cast<const RkPRCAllBase*>(object);
    const ReadEntityTable& table = reader.context.EntityTable();
    for (std::uint32_t i = 0; i < table.GetEntityCount(); ++i) {
        if (table.GetEntityAtIndex(static_cast<std::int32_t>(i)) == entity) {
            return true;
        }
    }
    return false;
}

// The x coordinate serves as the item's identity: tests recognise members and their order by it.
RkgCountedPtr<RkRepresentationItem> PointItem(double x) {
    return RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(x, 0, 0)));
}

}  // namespace

// The CSG nodes, primitives, operations and feature nodes of the table, each
// written empty and read back as its own class; the CSG classes outside the
// table are refused.
TEST(RkNativeObjectFactoryTest, EveryCsgAndFeatureRowCreatesItsClass) {
    // The ids are written out as numbers and not taken from the classes, so a class that changes
    // its id fails here instead of agreeing with itself.
    const struct {
        std::uint32_t type;
        RkStep* (*make)();
        // The class whose constructor it shares, which its kind test names
        // too (0: none of the table's).
        std::uint32_t base = 0;
    } rows[] = {
        {1000104, &Make<RkBooleanResult>},
        {1000106, &Make<RkSphere>},
        {1000107, &Make<RkHollowSphere>},
        {1000108, &Make<RkRightCircularCone>},
        {1000109, &Make<RkRightCircularCylinder>},
        {1000110, &Make<RkHollowCylinder>},
        {1000111, &Make<RkTorus>},
        {1000112, &Make<RkBlock>},
        {1000113, &Make<RkPipe>},
        {1000114, &Make<RkSweptAreaSolid>},
        {1000115, &Make<RkSolidOfLinearExtrusion>},
        {1000116, &Make<RkSolidOfRevolution>},
        {1000117, &Make<RkSweep>},
        {1000118, &Make<RkBrepPrimitive>},
        {1000119, &Make<RkOffsetPrimitive>},
        {1000120, &Make<RkTruncatedPrism>},
        {1000121, &Make<RkNotSupportedPrimitive>},
        {1000124, &Make<RkImportedSolid>},
        {1000126, &Make<RkMirrorTransformationPrimitive>},
        {1000127, &Make<RkDraft>},
        {1000128, &Make<RkFromUntil>},
        {1000129, &Make<RkFillet>},
        {1000130, &Make<RkChamfer>},
        {1000134, &Make<RkThickness>},
        {1000135, &Make<RkHollow>},
        {1000136, &Make<RkProjectionPrimitive>},
        {1000137, &Make<RkClosePrimitive>},
        {1000140, &Make<RkVvol>, 1000117},
        {1000141, &Make<RkSgen>},
        {1000142, &Make<RkHalfSpaceSolidAgreed>, 1000122},
        {1000143, &Make<RkHalfSpaceSolidWithPoint>},
        {1000144, &Make<RkDirectTransformationPrimitive>},
        {1000203, &Make<RkPrimitiveWithFeatureType>},
        {1000251, &Make<RkFeature>},
        {1000270, &Make<RkFeatureGroup>, 1000251},
        {1000276, &Make<RkFeatureAtomInt>, 1000275},
        {1000277, &Make<RkFeatureAtomDouble>, 1000275},
        {1000278, &Make<RkFeatureAtomString>, 1000275},
        {1000290, &Make<RkFeatureCurve>, 1000289},
        {1000291, &Make<RkFeaturePoint>, 1000289},
        {1000292, &Make<RkFeatureSurface>, 1000289},
        {1000293, &Make<RkFeatureDirection>, 1000289},
        {1000294, &Make<RkFeatureCsys>, 1000289},
        {1000295, &Make<RkFeatureContour>, 1000289},
    };
    // Bound to a model file, where an imported solid can name its occurrence.
    const RkgCountedPtr<RkModelFile> model(new RkModelFile());
    // Each row runs once per version, with a newly made object each time.
    for (const std::uint32_t version : {5000u, 8227u}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << version << " " << row.type);
            const RkgCountedPtr<RkStep> object(row.make());
            // Checks the table row itself before anything is written, so a wrong pairing of id and
            // class is not mistaken for a read failure.
            ASSERT_EQ(object->GetType(), row.type);
            EXPECT_TRUE(palvex::detail::IsNativeFactoryType(row.type));
            std::uint32_t status = 0;
            const std::vector<std::uint8_t> bits =
                LegacyCsgBits(palvex::test::LegacyCsgTarget{version, nullptr, model.GetPointer()},
                              [&](RkSerialization& s) { object->Serialize(s); }, &status);
            ASSERT_EQ(status, 0u);
            // Reads with the same model file as owner that the writing target was given.
            const Read read = ReadBack(bits, version, 0, {}, model.GetPointer());
            EXPECT_EQ(read.answer, 1u);
            EXPECT_EQ(read.status, 0u);
            ASSERT_NE(read.object.GetPointer(), nullptr);
            EXPECT_EQ(read.object->GetType(), row.type);
            // RkVvol, for example, reports 1000140 as its own type but must also answer to
            // 1000117. A base need not be creatable itself: 1000289 is named by several rows and
            // refused below.
            if (row.base != 0) {
                EXPECT_TRUE(read.object->IsOfType(row.base));
            }
        }
    }
    // Abstract bases and tree-only classes that the CSG readers know.
    for (const std::uint32_t type : {1000103u, 1000122u, 1000123u, 1000125u, 1000275u, 1000279u, 1000289u}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(palvex::detail::IsNativeFactoryType(type));
        // The record is the type id alone, so the refusal has to come from the id and not from
        // anything after it.
        const Read read = ReadBack(LegacyCsgBits(5000, [&](RkSerialization& s) { s.WriteTypeId(type); }), 5000);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        EXPECT_EQ(read.object.GetPointer(), nullptr);
    }
}

// Faceted legacy items become poly B-rep models, recorded for the item read;
// one without faceted item does not convert: no object, status 1.
TEST(RkNativeObjectFactoryTest, FacetedLegacyItemsBecomePolyBrepModels) {
    // What decides is whether a faceted item is present, not what it contains: the converting rows
    // attach an empty RkOldPolyBrep.
    const struct {
        const char* what;
        std::function<RkRepresentationItem*()> make;
        bool converts;
    } rows[] = {
        {"faceted solid",
         [] {
             auto* solid = new RkOldFacetedSolidBrep();
             solid->SetPolyItem(RkgCountedPtr<RkOldPolyBrep>(new RkOldPolyBrep()));
             return solid;
         },
         true},
        {"faceted surface",
         [] {
             auto* surface = new RkOldFacetedSurface();
             surface->SetPolyItem(RkgCountedPtr<RkOldPolyBrep>(new RkOldPolyBrep()));
             return surface;
         },
         true},
        {"faceted solid without faceted item", [] { return new RkOldFacetedSolidBrep(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkRepresentationItem> item(row.make());
        // The name is the mark that shows the legacy item's data reached the model that replaces
        // it.
        item->SetName(u"faceted");
        const std::vector<std::uint8_t> bits = LegacyCsgBits(5000, [&](RkSerialization& s) { item->Serialize(s); });
        bool recorded = false;
        // The lookup happens inside the callback because the entity table no longer exists once
        // ReadBack returns.
        const Read read = ReadBack(bits, 5000, 1, [&](LegacyCsgReader& reader, const Read& got) {
            recorded = got.object && Recorded(reader, got.object.GetPointer());
        });
        if (!row.converts) {
            EXPECT_EQ(read.answer, 0u);
            EXPECT_EQ(read.status, 1u);
            EXPECT_EQ(read.object.GetPointer(), nullptr);
            continue;
        }
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(read.status, 0u);
        const auto* model = dynamic_cast<const RkPolyBrepModel*>(read.object.GetPointer());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(std::u16string(model->GetName()), u"faceted");
        EXPECT_TRUE(recorded);
    }
}

// A geometric set becomes the set that stands for it, members in order, at
// both sides of 6300.
TEST(RkNativeObjectFactoryTest, AGeometricSetBecomesASet) {
    for (const std::uint32_t version : {6000u, 8227u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
        set->AddPoint(PointItem(1), false);
        set->AddPoint(PointItem(2), false);
        // The third member goes in through AddItem and not AddPoint, so the resulting set has to
        // join both kinds, with the points first.
        set->AddItem(PointItem(3), false);
        const std::vector<std::uint8_t> bits = LegacyCsgBits(version, [&](RkSerialization& s) { set->Serialize(s); });
        bool recorded = false;
        const Read read = ReadBack(bits, version, 1, [&](LegacyCsgReader& reader, const Read& got) {
            recorded = got.object && Recorded(reader, got.object.GetPointer());
        });
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(read.status, 0u);
        const auto* back = dynamic_cast<const RkSet*>(read.object.GetPointer());
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Items().size, 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto* point = dynamic_cast<const RkPoint*>(back->Items().data[i].GetPointer());
            ASSERT_NE(point, nullptr);
            // Members were made with x = 1, 2 and 3, so index 0 must hold 1.0 and index 2 must
            // hold 3.0; a swapped order fails here.
            EXPECT_DOUBLE_EQ(point->GetPoint()->x, i + 1.0);
        }
        EXPECT_TRUE(recorded);
        // Without the upgrade the record reads back as written.
        LegacyCsgReader plain(bits, version);
        RkgCountedPtr<RkgCountedObjectWithType> legacy;
        // The last argument switches the conversion off. The same bits then give an
        // RkGeometricSet, which shows that the RkSet comes from the factory's upgrade and not from
        // the stream.
        ASSERT_EQ(palvex::detail::CreateObjectFromTypeIdAs(plain.stream, legacy, false), 1u);
        EXPECT_NE(dynamic_cast<RkGeometricSet*>(legacy.GetPointer()), nullptr);
    }
}

// A feature-based entity stands for its results: a new set of both, which
// takes the entity's record; the entity read leads to a new empty entity and
// that one to the set.
TEST(RkNativeObjectFactoryTest, AFeatureBasedEntityBecomesTheSetOfItsResults) {
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    entity->SetName(u"body");
    // The answers 0 and 1 follow the order in which the results are added.
    ASSERT_EQ(entity->AddResultItem(PointItem(1), nullptr), 0u);
    ASSERT_EQ(entity->AddResultItem(PointItem(2), nullptr), 1u);
    const std::vector<std::uint8_t> bits = LegacyCsgBits(5000, [&](RkSerialization& s) { entity->Serialize(s); });
    std::uint32_t entries = 0;
    bool setRecorded = false;
    bool standInRecorded = false;
    const Read read = ReadBack(bits, 5000, 1, [&](LegacyCsgReader& reader, const Read& got) {
        const ReadEntityTable& table = reader.context.EntityTable();
        entries = table.GetEntityCount();
        setRecorded = got.object && Recorded(reader, got.object.GetPointer());
        for (std::uint32_t i = 0; i < entries; ++i) {
            const RkPRCAllBase* listed = table.GetEntityAtIndex(static_cast<std::int32_t>(i));
            standInRecorded = standInRecorded || (listed != nullptr && listed->IsOfType(kRkOldFeatureBasedEntityType));
        }
    });
    ASSERT_EQ(read.answer, 1u);
    EXPECT_EQ(read.status, 0u);
    const auto* set = dynamic_cast<const RkSet*>(read.object.GetPointer());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Items().size, 2u);
    EXPECT_EQ(std::u16string(set->GetName()), u"body");
    EXPECT_TRUE(setRecorded);
    // The stand-in's slot now leads to the set: no entity stays listed.
    EXPECT_FALSE(standInRecorded);
}

// The exported reader of one item: native through the factory, PRC through
// the item reader; a cut record is traced and gives nothing.
TEST(RkNativeObjectFactoryTest, ReadRepresentationItemObjectReadsEitherFormat) {
    const RkgCountedPtr<RkRepresentationItem> point = PointItem(4);
    const std::vector<std::uint8_t> native = LegacyCsgBits(5000, [&](RkSerialization& s) { point->Serialize(s); });
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    model->SetName(u"m");
    palvex::test::PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> prc = writer.Write([&](RkSerialization& s) {
        WritePrcRepresentationItem(s, model.GetPointer());
    });
    // The cut rows keep just the first two bytes of a record that reads well in full, so the
    // shortened length is the only cause of failure. Their type is 0 because it is never compared.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bits;
        std::uint32_t version;
        std::uint8_t native;
        std::uint32_t answer;
        std::uint32_t type;
    } rows[] = {
        {"native point", native, 5000, 1, 1, kRkPointType},
        {"PRC B-rep model", prc, 8227, 0, 1, kRkBrepModelType},
        {"PRC cut", std::vector<std::uint8_t>(prc.begin(), prc.begin() + 2), 8227, 0, 0, 0},
        {"native cut", std::vector<std::uint8_t>(native.begin(), native.begin() + 2), 5000, 1, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        palvex::test::PrcEntityReader reader(row.bits, row.version);
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        // A non-null address that is never dereferenced. It makes the null check below meaningful:
        // the function itself must reset the pointer when it fails.
        RkgCountedObjectWithType* out = reinterpret_cast<RkgCountedObjectWithType*>(&reader);
        EXPECT_EQ(ReadRepresentationItemObject(reader.stream, row.native, out), row.answer);
        if (row.answer == 0) {
            EXPECT_EQ(out, nullptr);
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
            continue;
        }
        ASSERT_NE(out, nullptr);
        // Handed out without a reference: the caller adopts it.
        EXPECT_EQ(out->GetReferenceCount(), 0u);
        // Takes the first reference, so the object is released at the end of the pass. The count
        // of 0 has to be checked before this line, as adopting raises it.
        const RkgCountedPtr<RkgCountedObjectWithType> adopted(out);
        EXPECT_EQ(adopted->GetType(), row.type);
    }
}
