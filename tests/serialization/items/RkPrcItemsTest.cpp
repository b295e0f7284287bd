// Representation items in PRC: the item base content, the writer and the
// factory of one item, the stream's entity hook, point sets and coordinate
// systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "serialization/PrcItemBits.h"
#include "serialization/SerializationTestSupport.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkPolyWire.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/RkSet.h"
#include "geometry/RkSetExtraData.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/curves/RkgLine.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/items/RkPrcItems.h"
#include "support/PrcEntityStreams.h"
#include "topology/RkShell.h"
#include "topology/RkTopoItem.h"
#include "support/TopologyBuilders.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "geometry/RkBrepModel.h"

namespace {

using Writer = palvex::test::PrcEntityWriter;
using Reader = palvex::test::PrcEntityReader;
using Codes = std::vector<std::uint32_t>;

// Lies above 6300, from which a point reads nothing itself and point sets take its place. Writers
// and readers have to use the same version, as the layout depends on it.
constexpr std::uint32_t kVersion = 8227;

// Prepares the items and then writes them through one writer, so they share a context and get
// their identifiers 1, 2, 3 and so on in list order. Expected streams below rely on these numbers.
// A null entry is not prepared, but still written.
std::vector<std::uint8_t> WrittenItems(std::initializer_list<RkRepresentationItem*> items) {
    Writer writer(kVersion);
    for (RkRepresentationItem* item : items) {
        if (item != nullptr) {
            EXPECT_EQ(item->PrepareWritePRC(writer.context), 1u);
        }
    }
    // Starts after the whole list has been prepared, since what PrepareWritePRC enters in the
    // context is needed by the writing.
    return writer.Write([&](RkSerialization& s) {
        for (RkRepresentationItem* item : items) {
            WritePrcRepresentationItem(s, item);
        }
    });
}

using palvex::test::ItemBase;

void WritePoint(RkgSerialization& o, const Point3& p) {
    o.WriteDouble(p.x);
    o.WriteDouble(p.y);
    o.WriteDouble(p.z);
}

}  // namespace

TEST(PrcItems, ItemsWithoutAnEntityWriteZeroAndReadAsNone) {
    EXPECT_FALSE(WritesPrcRepresentationItem(nullptr));
    const auto bytes = WrittenItems({nullptr, nullptr});
    EXPECT_EQ(bytes, PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
    }));
    Reader reader(bytes, kVersion);
    for (int i = 0; i < 2; ++i) {
        // `out` starts with an item in it, so finding it empty proves that the read cleared it and
        // did not just leave it alone.
        RkgCountedPtr<RkRepresentationItem> out(new RkPointSet());
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
        EXPECT_FALSE(out);
    }
}

// Its result items travel as the set's items, its second list in the set's
// continuation; the set read back remembers what it stood for.
TEST(PrcItems, AFeatureBasedEntityTravelsAsTheSetItConvertsInto) {
    RkgCountedPtr<RkOldFeatureBasedEntity> legacy(new RkOldFeatureBasedEntity());
    const RkgCountedPtr<RkRepresentationItem> result(new RkPoint(Point3(1, 2, 3)));
    const RkgCountedPtr<RkRepresentationItem> referenced(new RkPoint(Point3(4, 5, 6)));
    // 0xFFFFFFFF is the result that means no place was given; the first reference item gets place
    // 0.
    ASSERT_NE(legacy->AddResultItem(result, nullptr), 0xFFFFFFFFu);
    ASSERT_EQ(legacy->AddReferenceItem(referenced, nullptr), 0u);
    EXPECT_TRUE(WritesPrcRepresentationItem(legacy.GetPointer()));
    const auto bytes = WrittenItems({legacy.GetPointer()});
    // The third argument is false, which selects linked mode; the tests below run the same bytes
    // in both modes.
    Reader reader(bytes, kVersion, false);
    RkgCountedPtr<RkRepresentationItem> out;
    ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->IsOfType(kRkSetType));
    const auto& set = static_cast<const RkSet&>(*out);
    // The source type keeps the class the set was converted from, although the object itself is
    // now a plain set.
    EXPECT_EQ(set.GetSourceType(), 1000202u);
    EXPECT_EQ(set.Items().size, 1u);
    ASSERT_NE(set.GetExtraData(), nullptr);
    // Two points went in, and one is found in each list, so neither was lost or entered twice.
    EXPECT_EQ(set.GetExtraData()->ResultItems.size, 1u);
}

TEST(PrcItems, APointSetOfOnePointIsAPointOnlyInLinkedMode) {
    RkgArray<Point3> points;
    points.Append(Point3(1, 2, 3));
    RkgCountedPtr<RkPointSet> set(new RkPointSet(points));
    const auto bytes = WrittenItems({set.GetPointer()});
    // The layout of a point set: type code, item base with its identifier, point count, the
    // coordinates, and a user data size of 0.
    EXPECT_EQ(bytes, PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(236);
        ItemBase(o, 1);
        o.WriteUnsignedInteger(1);
        WritePoint(o, Point3(1, 2, 3));
        o.WriteUnsignedInteger(0);
    }));
    for (const bool bitArrayOnly : {true, false}) {
        SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
        Reader reader(bytes, kVersion, bitArrayOnly);
        RkgCountedPtr<RkRepresentationItem> out;
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
        ASSERT_TRUE(out);
        // The entity's own code stands last, behind those of its base content, so this list also
        // shows that the base was read in full.
        EXPECT_EQ(reader.stream.codes, (Codes{1, 2, 231, 236}));
        if (bitArrayOnly) {
            ASSERT_TRUE(out->IsOfType(kRkPointSetType));
            EXPECT_EQ(static_cast<RkPointSet&>(*out).GetPoints()->size, 1u);
            continue;
        }
        ASSERT_TRUE(out->IsOfType(kRkPointType));
        const Point3* point = static_cast<RkPoint&>(*out).GetPoint();
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->z, 3.0);
        // A count of 1 means that `out` is the sole holder, so the table entry looked up next adds
        // no reference of its own.
        EXPECT_EQ(out->GetReferenceCount(), 1u);
        EXPECT_EQ(reader.context.IdentifierTable().FindByUniqueId(236, 1), out.GetPointer())
            << "the read context records the point in the set's place";
    }
}

// A point is written as a point set with 0 or 1 points, so a missing position needs no special
// mark. The empty one still uses up identifier 1, which leaves 2 for the placed one.
TEST(PrcItems, APointWithoutPointWritesAnEmptySet) {
    RkgCountedPtr<RkPoint> empty(new RkPoint());
    RkgCountedPtr<RkPoint> placed(new RkPoint(Point3(4, 5, 6)));
    const auto bytes = WrittenItems({empty.GetPointer(), placed.GetPointer()});
    EXPECT_EQ(bytes, PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(236);
        ItemBase(o, 1);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(236);
        ItemBase(o, 2);
        o.WriteUnsignedInteger(1);
        WritePoint(o, Point3(4, 5, 6));
        o.WriteUnsignedInteger(0);
    }));
    // Bit-array-only mode gives the set back as it is stored, so its class and its count of 0 can
    // be checked directly.
    Reader reader(bytes, kVersion, true);
    RkgCountedPtr<RkRepresentationItem> out;
    ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    ASSERT_TRUE(out && out->IsOfType(kRkPointSetType));
    EXPECT_EQ(static_cast<RkPointSet&>(*out).GetPoints()->size, 0u);
    // The point itself reads nothing from 6300: the factory reads point sets.
    EXPECT_EQ(empty->ReadPRC(reader.stream), 0u);
}

TEST(PrcItems, CoordinateSystemsCarryTheirTransformationOrAnIdentity) {
    RkgAxis2Placement moved;
    // Initialize returns 0 for success, unlike the Read and Prepare calls around it, which return
    // 1.
    ASSERT_EQ(moved.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkCoordinateSystem> cartesian(
        new RkCoordinateSystem(new RkCartesianTransformation3d(moved, false, 1.0)));
    RkgCountedPtr<RkCoordinateSystem> general(new RkCoordinateSystem(new RkGeneralTransformation3d()));
    RkgCountedPtr<RkCoordinateSystem> bare(new RkCoordinateSystem());
    const auto bytes = WrittenItems({cartesian.GetPointer(), general.GetPointer(), bare.GetPointer()});
    Reader reader(bytes, kVersion, true);
    // In the order written. The last system had no transformation, yet comes back with the
    // Cartesian class 1000061, because an identity was written for it.
    const std::uint32_t classes[] = {1000061, 1000575, 1000061};
    for (const std::uint32_t expected : classes) {
        SCOPED_TRACE(expected);
        // Cleared for each item, so that the last code checked below belongs to this item and not
        // to one before it.
        reader.stream.codes.clear();
        RkgCountedPtr<RkRepresentationItem> out;
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
        ASSERT_TRUE(out && out->IsOfType(kRkCoordinateSystemType));
        const RkTransformation3d* transformation = static_cast<RkCoordinateSystem&>(*out).GetOwnTransformation();
        ASSERT_NE(transformation, nullptr);
        EXPECT_EQ(transformation->GetType(), expected);
        EXPECT_EQ(reader.stream.codes.back(), 240u) << "the entity reads to its end";
    }
    // The system without transformation wrote an identity 202, then its
    // user data.
    const RkTransformation3d* identity = nullptr;
    {
        Reader again(bytes, kVersion, true);
        RkgCountedPtr<RkRepresentationItem> out;
        // Items can be reached just in stream order, so the first two are read and replaced in
        // `out` before the third is looked at.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(ReadPrcRepresentationItem(again.stream, out), 1u);
        }
        // Borrowed from `out`, so it is used inside this block alone. The cast on the next line
        // rests on the loop above, which found class 1000061 for the third item.
        identity = static_cast<RkCoordinateSystem&>(*out).GetOwnTransformation();
        // Behaviour 0 means that no translation, scale or mirror flag is set, which is how an
        // identity shows itself.
        EXPECT_EQ(static_cast<const RkCartesianTransformation3d*>(identity)->Behaviour(), 0);
    }

    // Files already written: code 0 is no transformation, without the
    // schema reader.
    Reader old(PlainBits([](RkgSerialization& o) {
                   o.WriteUnsignedInteger(240);
                   ItemBase(o, 3);
                   // The first 0 stands where the transformation's code would be, the second is
                   // the empty user data.
                   o.WriteUnsignedInteger(0);
                   o.WriteUnsignedInteger(0);
               }),
               kVersion, true);
    RkgCountedPtr<RkRepresentationItem> out;
    ASSERT_EQ(ReadPrcRepresentationItem(old.stream, out), 1u);
    ASSERT_TRUE(out);
    EXPECT_EQ(static_cast<RkCoordinateSystem&>(*out).GetOwnTransformation(), nullptr);
    // No code of a transformation shows up between the base and the system.
    EXPECT_EQ(old.stream.codes, (Codes{1, 2, 231, 240}));
}

TEST(PrcItems, TheCoordinateSystemIndexPlacesOnlyThroughTheTranslation) {
    RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem(new RkGeneralTransformation3d()));
    RkgCountedPtr<RkPointSet> set(new RkPointSet());
    set->SetCoordinateSystem(system.GetPointer());
    Writer writer(kVersion);
    // Preparing the set also enters the system it refers to in the context, which is why its index
    // can be asked for before anything is written.
    ASSERT_EQ(set->PrepareWritePRC(writer.context), 1u);
    ASSERT_EQ(writer.context.CoordinateSystemIndex(system.GetPointer()), 0);
    EXPECT_EQ(writer.context.CoordinateSystems().size, 1u);
    const auto bytes = writer.Write([&](RkSerialization& s) { WritePrcRepresentationItem(s, set.GetPointer()); });
    EXPECT_EQ(bytes, PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(236);
        // The third argument is the coordinate-system number: index 0 in the context is written as
        // 1, as 0 stands for no system.
        ItemBase(o, 1, 1);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
    }));
    // No translation entry, then an entry outside any session table.
    for (const bool withEntry : {false, true}) {
        Reader reader(bytes, kVersion, true);
        if (withEntry) {
            // The number 1 in the stream now leads to entry 0 of the translation, which names
            // place 7 of the session table.
            reader.context.GraphicsRemap().CoordinateSystems.Append(7);
        }
        RkgCountedPtr<RkRepresentationItem> out;
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
        ASSERT_TRUE(out);
        // In both runs the item is read with success and merely stays without a system; an index
        // that leads nowhere is no read error.
        EXPECT_EQ(out->GetCoordinateSystem(), nullptr);
    }
}

TEST(PrcItems, CodesWithoutAnItemAreConsumed) {
    for (const std::uint32_t code : {231u, 241u}) {
        SCOPED_TRACE(code);
        Reader reader(PlainBits([&](RkgSerialization& o) {
                          o.WriteUnsignedInteger(code);
                          o.WriteUnsignedInteger(77);
                      }),
                      kVersion);
        RkgCountedPtr<RkRepresentationItem> out;
        // The call succeeds with an empty `out`, so callers have to test the pointer as well as
        // the return value.
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
        EXPECT_FALSE(out);
        EXPECT_EQ(reader.stream.codes, (Codes{code}));
    }
}

TEST(PrcItems, TheEntityHookReadsTheLibrarysFamilies) {
    RkgArray<Point3> none;
    RkgCountedPtr<RkPointSet> set(new RkPointSet(none));
    const auto item = WrittenItems({set.GetPointer()});
    {
        Reader reader(item, kVersion);
        RkgCountedObjectWithType* out = nullptr;
        // 230 names the family of entities and not this one's code; the 236 in the stream then
        // decides what is built.
        ASSERT_EQ(reader.stream.ReadEntity(230, out, nullptr), 1u);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetReferenceCount(), 0u) << "handed out for the caller to adopt";
        // Takes the first reference to the object, which is then released at the end of the block.
        // Without it nothing would own the set.
        RkgCountedPtr<RkgCountedObjectWithType> adopted(out);
        EXPECT_TRUE(out->IsOfType(kRkPointSetType));
    }
    {
        Reader reader(PlainBits([](RkgSerialization& o) {
                          o.WriteBoolean(0);
                          o.WriteUnsignedInteger(150);
                          o.WriteBool(0);
                          o.WriteBool(0);
                          o.WriteUnsignedInteger(0);
                      }),
                      kVersion);
        RkgCountedObjectWithType* out = nullptr;
        // The result is a shell, so the hook serves topology as well as representation items.
        ASSERT_EQ(reader.stream.ReadEntity(140, out, nullptr), 1u);
        ASSERT_NE(out, nullptr);
        // Held by the read's item table when it keeps one, else the caller's.
        const RkgCountedPtr<RkgCountedObjectWithType> adopted(out->GetReferenceCount() == 0 ? out : nullptr);
        // When the item table holds the shell, it lives no longer than the reader's context, so
        // the check is made while `reader` is in scope.
        EXPECT_TRUE(out->IsOfType(kRkShellType));
    }
    // Family 10 is RKGEOM's: a curve of an unknown kind fails there.
    Reader reader(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(9999); }), kVersion);
    RkgCountedObjectWithType* out = nullptr;
    EXPECT_EQ(reader.stream.ReadEntity(10, out, nullptr), 0u);
    // A failed read leaves the pointer null, so there is nothing to adopt or release.
    EXPECT_EQ(out, nullptr);
}

TEST(PrcItems, APointCountTheStreamCannotHoldFails) {
    Reader reader(PlainBits([](RkgSerialization& o) {
                      o.WriteUnsignedInteger(236);
                      ItemBase(o, 1);
                      // Claims 1,073,741,824 points and supplies none. Three doubles each would
                      // take 24 GiB in memory, so the count has to be refused by what the stream
                      // still holds and not by a failed allocation.
                      o.WriteUnsignedInteger(1u << 30);
                  }),
                  kVersion);
    RkgCountedPtr<RkRepresentationItem> out;
    EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, out), 0u);
    EXPECT_FALSE(out);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

TEST(PrcItems, TheFixturesPointSetReadsWithItsValues) {
    // The first item of nurbs_wire_points.prc's part definition, found in
    // the tree section by trying each bit offset for a 236 that reads whole.
    const Point3 expected[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5, 0.5, 2}};
    int found = 0;
    // This set's user data is empty, so none is kept.
    palvex::test::ForEachFixtureItem("nurbs_wire_points.prc", 325, 3, [&](RkRepresentationItem& out, Reader&) {
        if (!out.IsOfType(kRkPointSetType)) {
            return;
        }
        RkgArray<Point3>& points = *static_cast<RkPointSet&>(out).GetPoints();
        // Has to come before the comparison, which reads the entries 0 to 4 without a further
        // check.
        if (points.size != 5) {
            return;
        }
        bool same = true;
        for (std::uint32_t i = 0; i < 5; ++i) {
            // Exact comparison is fine here: 0, 0.5, 1 and 2 have exact binary forms, so no
            // rounding takes place.
            same = same && points.data[i].x == expected[i].x && points.data[i].y == expected[i].y &&
                   points.data[i].z == expected[i].z;
        }
        if (!same) {
            return;
        }
        ++found;
        const RkSpecificBaseData* record = out.GetSpecificBaseData();
        // A failure here returns from the callback alone. `found` is already raised by then, so
        // the count at the end stays right.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Identifiers().PrcUniqueIdentifier, 8u);
        EXPECT_EQ(record->GetLineStyleIndex(), 2);
    });
    // Exactly one, so neither a missed set nor a second match at another offset passes.
    EXPECT_EQ(found, 1);
}

TEST(PrcItems, CurvesKeepTheClassTheyWereWrittenFrom) {
    // Both objects hold a line, so the class is the one thing the two reads can be told apart by.
    RkgCountedPtr<RkOldPolyLine> old(new RkOldPolyLine(new RkgLine(Point3(), Point3(1, 0, 0))));
    RkgCountedPtr<RkCurve> plain(new RkCurve(new RkgLine(Point3(), Point3(0, 1, 0))));
    ASSERT_TRUE(WritesPrcRepresentationItem(old.GetPointer()));
    const auto bytes = WrittenItems({old.GetPointer(), plain.GetPointer()});
    // Each body is in a context of its own: the first's place is 1, 1.
    {
        Reader reader(bytes, kVersion);
        // Moves the reader past the code and the base content, so that the next field is the flag
        // for the body.
        EXPECT_EQ(palvex::test::ReadItemHead(reader), 233u);
        std::uint32_t value = 0;
        std::uint32_t hasBody = 0;
        ASSERT_EQ(reader.stream.ReadBoolean(hasBody), 1u);
        EXPECT_EQ(hasBody, 1u);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
            EXPECT_EQ(value, 1u);
        }
    }
    for (const bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
        Reader reader(bytes, kVersion, bitArrayOnly);
        // The class expected in entry 110, with 0 for no entry: a plain curve needs no note of
        // where it came from.
        const std::uint32_t kept[] = {1000063, 0};
        for (const std::uint32_t expected : kept) {
            RkgCountedPtr<RkRepresentationItem> out;
            ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
            ASSERT_TRUE(out);
            // Both come back as RkCurve. The old polyline's class is not built again, it survives
            // as a note in the additional data.
            EXPECT_EQ(out->GetType(), static_cast<std::uint32_t>(kRkCurveType));
            const RkgCountedPtr<RkgAdditionalData> entry = out->GetAdditionalData(110);
            // The note is made in linked mode, where the user data is taken apart. For the old
            // polyline it is a single word, 1000063.
            if (bitArrayOnly || expected == 0) {
                EXPECT_FALSE(entry);
            } else {
                ASSERT_TRUE(entry);
                const auto& words = static_cast<const RkgAdditionalDataBaseTypes*>(entry.GetPointer())->words;
                ASSERT_EQ(words.size, 1u);
                EXPECT_EQ(words.data[0], expected);
            }
            // In bit-array-only mode the user data is kept unread under its own key instead, also
            // for the plain curve. An item thus has the raw bits or their meaning, not both.
            EXPECT_EQ(static_cast<bool>(out->GetAdditionalData(kPrcUserDataKey)), bitArrayOnly);
        }
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
    }
}

TEST(PrcItems, ADirectionCarriesItsOriginAndNamesItsClass) {
    // Lies along z with length 1, so one component is enough to recognise it after the read.
    const double towards[3] = {0, 0, 1};
    double* origin = new double[3]{1, 2, 3};
    RkgCountedPtr<RkDirection> placed(new RkDirection(towards, origin, nullptr));
    RkgCountedPtr<RkDirection> unplaced(new RkDirection(towards, nullptr, nullptr));
    const auto bytes = WrittenItems({placed.GetPointer(), unplaced.GetPointer()});
    for (const bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
        Reader reader(bytes, kVersion, bitArrayOnly);
        // Follows the order of writing: the direction with an origin first, then the one without.
        for (const bool withOrigin : {true, false}) {
            RkgCountedPtr<RkRepresentationItem> out;
            ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
            ASSERT_TRUE(out && out->IsOfType(1000064));
            const RkDirection& read = static_cast<const RkDirection&>(*out);
            EXPECT_EQ(read.GetDirection()[2], 1.0);
            // A missing origin has to come back as null and not as a point at 0, 0, 0, as the two
            // mean different things.
            ASSERT_EQ(read.GetOrigin() != nullptr, withOrigin);
            if (withOrigin) {
                EXPECT_EQ(read.GetOrigin()[1], 2.0);
            }
            // The curve part's extension block names the direction's class.
            EXPECT_EQ(static_cast<bool>(out->GetAdditionalData(110)), !bitArrayOnly);
        }
        // 234 is the direction's code, so the second direction was read to its end and not left
        // half way.
        EXPECT_EQ(reader.stream.codes.back(), 234u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
    }

    // The content writer holds everything after the type code: what it
    // writes behind a 234 reads back as the whole direction.
    Writer writer(kVersion);
    // The direction was prepared before by another writer. It is entered again in this new context
    // and gets identifier 1 there, which the comparison with WrittenItems depends on.
    EXPECT_EQ(placed->PrepareWritePRC(writer.context), 1u);
    const auto content = writer.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(234);
        placed->WriteContent(s);
    });
    // Shows that the item writer adds nothing but the type code to WriteContent.
    EXPECT_EQ(content, WrittenItems({placed.GetPointer()}));
    Reader reader(content, kVersion);
    RkgCountedPtr<RkRepresentationItem> out;
    ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
    ASSERT_TRUE(out && out->IsOfType(1000064));
    ASSERT_NE(static_cast<const RkDirection&>(*out).GetOrigin(), nullptr);
    EXPECT_EQ(static_cast<const RkDirection&>(*out).GetOrigin()[2], 3.0);
}

namespace {

// A model of any source type, as the creation from a legacy item leaves it.
class SourcedPolyBrepModel : public RkPolyBrepModel {
public:
    // Sets the type while the object is built, so the tests need no legacy item to get a model of
    // a given kind.
    explicit SourcedPolyBrepModel(std::uint32_t type) { StoreSourceType(type); }
};

}  // namespace

TEST(PrcItems, PolyItemsKeepTheirKindInBothUserDataModes) {
    // One source type as written, followed by the type expected from each of the two read modes.
    struct Case {
        std::uint32_t written;
        std::uint32_t linked;
        std::uint32_t bitArrayOnly;
    };
    // Bit-array-only reads see only the closedness.
    const Case cases[] = {{1000029, 1000029, 1000029},
                          {1000030, 1000030, 1000030},
                          {1000139, 1000139, 1000029},
                          {0, 0, 1000029}};
    std::vector<RkgCountedPtr<RkRepresentationItem>> items;
    for (const Case& c : cases) {
        items.emplace_back(new SourcedPolyBrepModel(c.written));
    }
    // Put last, so that it can be read correctly just when the four models before it took exactly
    // their own bits.
    items.emplace_back(new RkPolyWire());
    const auto bytes =
        WrittenItems({items[0].GetPointer(), items[1].GetPointer(), items[2].GetPointer(), items[3].GetPointer(),
                      items[4].GetPointer()});
    for (const bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly ? "bit-array-only" : "linked");
        Reader reader(bytes, kVersion, bitArrayOnly);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.written);
            RkgCountedPtr<RkRepresentationItem> out;
            ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, out), 1u);
            ASSERT_TRUE(out && out->IsOfType(kRkPolyBrepModelType));
            EXPECT_EQ(static_cast<RkPolyBrepModel&>(*out).GetSourceType(), bitArrayOnly ? c.bitArrayOnly : c.linked);
            EXPECT_EQ(static_cast<bool>(out->GetAdditionalData(kPrcUserDataKey)), bitArrayOnly);
        }
        RkgCountedPtr<RkRepresentationItem> wire;
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, wire), 1u);
        ASSERT_TRUE(wire && wire->IsOfType(kRkPolyWireType));
        // The wire is the fifth item in the list, and identifiers are given in that order from 1.
        EXPECT_EQ(wire->GetSpecificBaseData()->Identifiers().PrcUniqueIdentifier, 5u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
    }
}

TEST(PrcItems, APolyWireWritesOnlyItsBaseAndUserData) {
    RkgCountedPtr<RkPolyWire> wire(new RkPolyWire());
    // The user data size comes directly behind the base; no count or geometry stands between them.
    EXPECT_EQ(WrittenItems({wire.GetPointer()}), PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(238);
        ItemBase(o, 1);
        o.WriteUnsignedInteger(0);
    }));
}

TEST(PrcItems, DamagedPolyItemsFailWithAStatus) {
    // A model cut inside its base content; a model and a wire whose user
    // data claims more bits than follow.
    const std::vector<std::uint8_t> streams[] = {
        PlainBits([](RkgSerialization& o) {
            o.WriteUnsignedInteger(237);
            // The stream ends shortly after this 0, long before the base content is complete.
            o.WriteUnsignedInteger(0);
        }),
        PlainBits([](RkgSerialization& o) {
            o.WriteUnsignedInteger(237);
            ItemBase(o, 1);
            o.WriteBoolean(1);
            // Promises 4000 bits, but a single number follows, so the size has to be checked
            // against what is left in the stream.
            o.WriteUnsignedInteger(4000);
            o.WriteUnsignedInteger(1000029);
        }),
        PlainBits([](RkgSerialization& o) {
            o.WriteUnsignedInteger(238);
            ItemBase(o, 1);
            o.WriteUnsignedInteger(4000);
        }),
    };
    for (const bool bitArrayOnly : {false, true}) {
        for (const auto& bytes : streams) {
            // The distance from the start of the array gives the number of the stream, 0 to 2, for
            // the failure message.
            SCOPED_TRACE(&bytes - streams);
            Reader reader(bytes, kVersion, bitArrayOnly);
            RkgCountedPtr<RkRepresentationItem> out;
            EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, out), 0u);
            // Even when the base was read in full, a failure hands out no half-built item.
            EXPECT_FALSE(out);
            EXPECT_NE(reader.stream.GetStatus(), 0u);
        }
    }
}

TEST(PrcItems, AnExtensionBlockIsReadToItsSize) {
    // A block with fields the reader does not know, then a block shorter
    // than the field the reader takes from it.
    struct Case {
        std::uint32_t blockBits;
        std::uint32_t extraBits;
        bool reads;
    };
    // The first three blocks are announced with 28, 35 and 68 bits, so the unknown part is empty,
    // no whole number of bytes, or longer than 32 bits. The last one claims 3 bits, fewer than the
    // 28 its field takes.
    const Case cases[] = {{0, 0, true}, {0, 7, true}, {0, 40, true}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraBits);
        const auto bytes = PlainBits([&](RkgSerialization& o) {
            o.WriteUnsignedInteger(237);
            ItemBase(o, 1);
            o.WriteBoolean(1);
            // 1000139 takes three groups of 1 + 8 bits and the end bit.
            o.WriteUnsignedInteger(c.blockBits != 0 ? c.blockBits : 28 + c.extraBits);
            o.WriteUnsignedInteger(1000139);
            for (std::uint32_t i = 0; i < c.extraBits; ++i) {
                // The unknown bits are ones, so a reader that stopped behind the known field would
                // take them for the start of the next item.
                o.WriteBoolean(1);
            }
            // This wire is the probe for the skip: its code 238 is found just when the reader
            // stands exactly at the end of the block.
            o.WriteUnsignedInteger(238);
            ItemBase(o, 2);
            o.WriteUnsignedInteger(0);
        });
        // Linked mode, because the fields of the block are read there; the source type 1000139
        // checked below comes from it.
        Reader reader(bytes, kVersion, false);
        RkgCountedPtr<RkRepresentationItem> model;
        if (!c.reads) {
            EXPECT_EQ(ReadPrcRepresentationItem(reader.stream, model), 0u);
            EXPECT_EQ(reader.stream.GetStatus(), 1u);
            // Where the reader stands after a failure is not defined by this test, so the wire is
            // not looked for.
            continue;
        }
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, model), 1u);
        ASSERT_TRUE(model);
        EXPECT_EQ(static_cast<RkPolyBrepModel&>(*model).GetSourceType(), 1000139u);
        RkgCountedPtr<RkRepresentationItem> wire;
        ASSERT_EQ(ReadPrcRepresentationItem(reader.stream, wire), 1u);
        ASSERT_TRUE(wire && wire->IsOfType(kRkPolyWireType));
        EXPECT_EQ(wire->GetSpecificBaseData()->Identifiers().PrcUniqueIdentifier, 2u);
    }
}

TEST(PrcItems, AnItemWithItsGeometryRefersToItsTessellationOnlyWhenAsked) {
    // The tessellation number that follows the coordinate-system number.
    struct Case {
        const char* name;
        // A function and not a finished item, so that each of the two runs prepares and writes a
        // fresh one.
        std::function<RkgCountedPtr<RkRepresentationItem>()> make;
        // Whether the item is empty, so that it always refers to it.
        bool empty;
    };
    const Case cases[] = {
        {"B-rep model with its B-rep",
         [] {
             RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
             // Setters return 0 for success, unlike the calls that read and write PRC.
             EXPECT_EQ(model->SetBrepData(palvex::test::Brep(palvex::test::ContextPtr(new RkTopoContext()),
                                                             {palvex::test::Face(palvex::test::Plane().GetPointer())})),
                       0u);
             EXPECT_EQ(model->SetBaseTessData(new Rk3DTessData()), 0u);
             return RkgCountedPtr<RkRepresentationItem>(model.GetPointer());
         },
         false},
        {"B-rep model without B-rep",
         [] {
             RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
             EXPECT_EQ(model->SetBaseTessData(new Rk3DTessData()), 0u);
             return RkgCountedPtr<RkRepresentationItem>(model.GetPointer());
         },
         true},
        {"poly wire",
         [] {
             // A poly wire has no exact geometry of its own, so it counts as empty and refers to
             // its tessellation in both runs.
             RkgCountedPtr<RkPolyWire> wire(new RkPolyWire());
             EXPECT_EQ(wire->SetBaseTessData(new Rk3DWireTessData()), 0u);
             return RkgCountedPtr<RkRepresentationItem>(wire.GetPointer());
         },
         true},
    };
    for (const Case& c : cases) {
        for (const bool always : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (always ? ", every tessellation" : ""));
            const RkgCountedPtr<RkRepresentationItem> item = c.make();
            Writer writer(kVersion);
            // Has to be set before PrepareWritePRC, as that call decides whether the tessellation
            // is entered in the context.
            writer.context.FileInfo().SetAlwaysWriteTessellation(always);
            ASSERT_EQ(item->PrepareWritePRC(writer.context), 1u);
            const bool refers = c.empty || always;
            // 0 is the first place in the list, -1 means not entered. The check stands before the
            // writing, so it is the preparation alone that made the entry.
            EXPECT_EQ(writer.context.Tessellations().IndexOf(item->BaseTessData()), refers ? 0 : -1)
                << "registered only when referred to";
            const auto bytes = writer.Write([&](RkSerialization& s) { WritePrcRepresentationItem(s, item.GetPointer()); });
            Reader reader(bytes, kVersion);
            std::uint32_t value = 0;
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
            // A throwaway object that lends its base-class reader: the qualified call reads the
            // RkStep part and stops there, which leaves the stream at the coordinate-system
            // number.
            RkgCountedPtr<RkPointSet> scratch(new RkPointSet());
            ASSERT_EQ(scratch->RkStep::ReadPRC(reader.stream), 1u);
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
            EXPECT_EQ(value, 0u) << "no coordinate system";
            ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
            // Place 0 in the list is written as 1, as 0 stands for no tessellation.
            EXPECT_EQ(value, refers ? 1u : 0u);
        }
    }
}
