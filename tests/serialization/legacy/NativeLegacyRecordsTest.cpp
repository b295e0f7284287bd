// The own format of the legacy pure B-reps, surfaces, planes, solid and
// surface models: the scale and the data reference at their version gates,
// the face list a legacy B-rep and a surface rebuild, the plane item read
// back through a legacy plane, the two legacy item readers, the members of
// the solids, whole records in a list at the current version, models made
// of legacy records, whose write fails visibly, and damage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkPolyWire.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "legacy/brep/RkPureFace.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "serialization/items/RkNativeLegacy.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/TopoContextTables.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/swap/RkSwapState.h"
#include "support/DynamicType.h"

namespace {

using palvex::test::Boolean;
using palvex::test::BrepPtr;
using palvex::test::ContextPtr;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::SkipEmptyBase;
using palvex::test::Unsigned;

// The value closes a written stream. Reading it back shows that a reader took exactly the record's
// bits, since one field too many or too few would shift what is read here.
constexpr std::uint32_t kSentinel = 0x5A5A5;
// All bits set, in the places of the table index and the body index, says that no prepared table
// holds the data. The record of the data then has to follow in line.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

// What `write` lays down after the preparation of `prepared` (and, when
// they are prepared, the topology tables they entered), then the sentinel.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::vector<RkRepresentationItem*>& prepared,
                                  const std::function<void(RkSerialization&)>& write,
                                  const std::function<void()>& beforeWrite = {}, bool sentinel = true) {
    // Every call makes its own writer and context, so nothing prepared for one record carries over
    // to the next. Preparation has to come before the write, because it fills the tables that the
    // record's indices refer to.
    PrcEntityWriter writer(version);
    for (RkRepresentationItem* item : prepared) {
        item->PrepareSerialize(writer.context);
    }
    return writer.Write([&](RkSerialization& out) {
        // The stream starts with the tables only when something was prepared. The reader has to be
        // told the same through its `tables` argument; otherwise it would take the table list for
        // the record, or the record for the table list.
        if (!prepared.empty()) {
            WriteTopoItemTableList(writer.context.TopoContexts(), out);
        }
        // Runs between the tables and the record, so a change made here shows in the record alone.
        // The shared context test uses it to write the tables at scale 1.0 and the item at 2.5.
        if (beforeWrite) {
            beforeWrite();
        }
        write(out);
        // Left out when the record is cut short: a cut that fell within the sentinel would leave
        // the whole record in place, and the read would then rightly succeed.
        if (sentinel) {
            out.WriteUnsignedInteger(kSentinel);
        }
    });
}

// A reader over such bits, past the tables when they were written.
struct Reader {
    // `tables` has to be true exactly when the bits were written with prepared items, as nothing
    // in the stream tells the two layouts apart.
    Reader(const std::vector<std::uint8_t>& bits, std::uint32_t version, bool tables)
        : reader(bits, version) {
        // The tables go into the context of this reader, where the indices of the record that
        // follows are resolved. A reader that skipped them without reading could not find the
        // data.
        if (tables) {
            EXPECT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1);
        }
    }
    RkDeserialization& stream() { return reader.stream; }
    std::uint32_t Status() { return reader.Status(); }
    // Call it only after a read that succeeded, as a failed one stops at no defined place in the
    // stream.
    void ExpectSentinel() { EXPECT_EQ(Unsigned(reader.stream), kSentinel); }
    PrcEntityReader reader;
};

// The item base content of an item without record, system or tessellation.
void SkipEmptyItem(RkDeserialization& stream, std::uint32_t version) {
    // The order is that of the stream: base, one flag, then the version's extra number. The
    // expected zeros hold only for items that were given no name or other content.
    SkipEmptyBase(stream, version);
    EXPECT_EQ(Boolean(stream), 0u);
    // From 4181 one more number follows, 0 for an empty item. Below that version nothing stands in
    // its place, so reading it there would take the first bits of the record proper.
    if (version >= 4181) {
        EXPECT_EQ(Unsigned(stream), 0u);
    }
}

// A read that fails is reported by the expectation, and the caller still gets a value to compare,
// so the test goes on to its later checks.
double ReadDouble(RkDeserialization& stream) {
    double value = -1.0;
    EXPECT_EQ(stream.ReadDouble(value), 1u);
    return value;
}

// A body of one planar face in `context`.
BrepPtr OneFace(const ContextPtr& context) {
    // Each call adds a new body to the context, so two calls with one context give two bodies that
    // share a table once they are prepared.
    return palvex::test::Brep(context, {palvex::test::Face(palvex::test::Plane().GetPointer())});
}

// Gives null for an empty pointer as well as for another class. The result is borrowed: the
// counted pointer passed in has to stay alive as long as it is used.
template <class T>
T* As(const RkgCountedPtr<RkgCountedObjectWithType>& object) {
    return dynamic_cast<T*>(object.GetPointer());
}

// The one object the native factory reads from `bits` (no tables), which end
// with the sentinel.
RkgCountedPtr<RkgCountedObjectWithType> ReadWhole(const std::vector<std::uint8_t>& bits, std::uint32_t version) {
    // Without tables the record has to carry its data in line, so the bits must come from a write
    // that prepared nothing.
    Reader reader(bits, version, false);
    RkgCountedPtr<RkgCountedObjectWithType> object;
    EXPECT_EQ(CreateObjectFromTypeId(reader.stream(), object), 1u);
    reader.ExpectSentinel();
    EXPECT_EQ(reader.Status(), 0u);
    return object;
}

// All tests run on the session fixture and add no state of their own to it.
class NativeLegacyRecords : public palvex::test::SessionTest {};

}  // namespace

TEST_F(NativeLegacyRecords, PureBrepDataTravelsInlineOrByTableIndex) {
    // The rows stand on both sides of the gates at 3279 and 5272. An unprepared item at 3278 goes
    // straight to the data record, at 3279 it writes two unknown indices first, and a prepared one
    // writes 0 and 0 with no record after them.
    const struct {
        const char* what;
        std::uint32_t version;
        bool prepared;
        std::optional<std::uint32_t> table;  // the indices, from 3279
        bool inlineRecord;
    } rows[] = {
        {"below 3279 the record follows directly", 3278, false, std::nullopt, true},
        {"from 3279 unknown indices, then the record", 3279, false, kNoIndex, true},
        {"from 3279 the prepared table's indices alone", 3279, true, 0u, false},
        {"the face count closes a legacy B-rep from 5272", 5272, true, 0u, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The scale is set before the preparation, so the tables and the item agree on 2.5. The
        // data are built anew for each row, because the item made from them is prepared and
        // written in a different way each time.
        palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
        cube.context->SetScale(2.5);
        const RkgCountedPtr<RkOldBrep> item(new RkOldBrep(cube.data));
        const std::vector<RkRepresentationItem*> prepared =
            row.prepared ? std::vector<RkRepresentationItem*>{item.GetPointer()} : std::vector<RkRepresentationItem*>{};
        const std::vector<std::uint8_t> bits =
            Written(row.version, prepared, [&](RkSerialization& out) { item->Serialize(out); });

        // The first pass takes the record apart field by field without the class's own reader. An
        // error that the writer and the reader shared would pass a round trip, but not this.
        Reader decoded(bits, row.version, row.prepared);
        RkDeserialization& in = decoded.stream();
        EXPECT_EQ(Unsigned(in), kRkOldBrepType);
        SkipEmptyItem(in, row.version);
        EXPECT_EQ(Boolean(in), 0u) << "reserved";
        EXPECT_EQ(Boolean(in), 0u) << "a scale other than 1.0 follows";
        EXPECT_EQ(ReadDouble(in), 2.5);
        EXPECT_EQ(Boolean(in), 1u) << "has data";
        // The table index and then the body index. Both have the same expected value in these
        // rows: 0 and 0 for the first body of the first table, or all bits set twice when nothing
        // was prepared.
        if (row.table) {
            EXPECT_EQ(Unsigned(in), *row.table);
            EXPECT_EQ(Unsigned(in), *row.table);
        }
        // Only the type id of the data record is checked here. The pass stops inside that record,
        // so the sentinel is not expected in this branch.
        if (row.inlineRecord) {
            EXPECT_EQ(Unsigned(in), kRkBrepDataType);
        } else {
            // The count comes after the indices and is signed, as -1 has a meaning of its own. The
            // cube gives 6.
            if (row.version >= 5272) {
                std::int32_t count = 0;
                EXPECT_EQ(in.ReadInteger(count), 1u);
                EXPECT_EQ(count, 6);
            }
            decoded.ExpectSentinel();
        }

        // The second pass starts over on the same bits, now with the item reader that loads a
        // record by its type id.
        Reader reader(bits, row.version, row.prepared);
        RkgCountedPtr<RkOldPureBrep> read;
        std::uint32_t type = 0;
        ASSERT_EQ(ReadLegacyBrepItem(reader.stream(), read, type), 1u);
        reader.ExpectSentinel();
        EXPECT_EQ(type, kRkOldBrepType);
        ASSERT_TRUE(read && read->GetBrepData() != nullptr);
        EXPECT_NE(dynamic_cast<RkOldBrep*>(read.GetPointer()), nullptr);
        // The data have to point back to the item that was read, not to the one that was written.
        EXPECT_EQ(read->GetBrepData()->GetOwner(), read.GetPointer());
        EXPECT_EQ(read->GetBrepData()->FaceCount(), 6u);
        // The list is filled in every row, although only the record at 5272 carries a count; below
        // that it follows from the six faces of the data.
        EXPECT_EQ(read->FaceList().size, 6u);
        EXPECT_EQ(read->CurrentScale(), 2.5) << "the first body of its context gives it the scale";
        // The item read is prepared again just when the written one was. Without that, a row with
        // indices would be written with unknown indices and an inline record, and the bits could
        // not match.
        const std::vector<RkRepresentationItem*> again =
            row.prepared ? std::vector<RkRepresentationItem*>{read.GetPointer()} : std::vector<RkRepresentationItem*>{};
        EXPECT_EQ(Written(row.version, again, [&](RkSerialization& out) { read->Serialize(out); }), bits);
    }
}

TEST_F(NativeLegacyRecords, AScaleReadIntoASharedContextMovesTheDataToAContextOfItsOwn) {
    // Each version is run with the first and with the second body of the table, since the position
    // of the body decides whether the scale may be put on the shared context.
    for (const auto& [version, second] : {std::pair{5000u, false}, std::pair{5000u, true}, std::pair{8227u, false},
                                          std::pair{8227u, true}}) {
        SCOPED_TRACE(version);
        SCOPED_TRACE(second ? "the second body of the table" : "the first body of the table");
        // The behaviour bits and the tolerance are set so that the end of the test can compare
        // them between the shared context and the one split off from it.
        const ContextPtr context(new RkTopoContext(0x05));
        context->SetTolerance(0.01);
        // Both items are built over one context, so that preparing them gives a single table with
        // two bodies, in this order.
        const RkgCountedPtr<RkOldBrep> first(new RkOldBrep(OneFace(context)));
        const RkgCountedPtr<RkOldBrep> other(new RkOldBrep(OneFace(context)));
        // Both items are prepared in either case, but only this one is written as a record; the
        // other is present through the table alone.
        RkOldBrep& written = second ? *other : *first;
        // The tables are written at scale 1.0; the item then says 2.5.
        const std::vector<std::uint8_t> bits = Written(
            version, {first.GetPointer(), other.GetPointer()}, [&](RkSerialization& out) { written.Serialize(out); },
            [&] { context->SetScale(2.5); });
        // Brings the source context back to the scale the tables were written with. The bits are
        // complete by now and do not change.
        context->SetScale(1.0);

        Reader reader(bits, version, true);
        RkgCountedPtr<RkOldPureBrep> read;
        std::uint32_t type = 0;
        ASSERT_EQ(ReadLegacyBrepItem(reader.stream(), read, type), 1u);
        reader.ExpectSentinel();
        ASSERT_TRUE(read && read->GetBrepData() != nullptr);
        // Table 0 holds both bodies. Its context is looked up after the item was read, so the
        // checks below see what the read left behind in it.
        RkTopoItemTable* const table = reader.reader.context.TopoContexts().GetTable(0);
        ASSERT_NE(table, nullptr);
        RkTopoContext* const tableContext = table->GetTopoContext();
        ASSERT_NE(tableContext, nullptr);
        EXPECT_EQ(read->CurrentScale(), 2.5);
        RkTopoContext* const own = read->GetBrepData()->TopoContext().GetPointer();
        // No body before it could be changed by the new scale, so the data stay in the table's
        // context and nothing is split off.
        if (!second) {
            EXPECT_EQ(own, tableContext) << "the context of which it is the first body takes the scale";
            continue;
        }
        // Putting 2.5 on the shared context would also rescale the first body, which was read at
        // 1.0. The second body has to leave for a context of its own.
        ASSERT_NE(own, tableContext);
        EXPECT_EQ(tableContext->GetScale(), 1.0) << "the body before it keeps its scale";
        // The body has to be moved, not copied or listed twice: the two bodies of the table end up
        // as one in each context.
        EXPECT_EQ(tableContext->Bodies().size, 1u);
        EXPECT_EQ(own->Bodies().size, 1u);
        // The new context takes over only the low three bits. The 0x05 set above lies within that
        // mask and so survives whole.
        EXPECT_EQ(own->Behaviour(), tableContext->Behaviour() & 0x07) << "merged from the shared context";
        EXPECT_EQ(own->GetTolerance(), tableContext->GetTolerance());
    }
}

TEST_F(NativeLegacyRecords, ALegacyBrepRebuildsItsFacesFromTheCountItCarries) {
    // An empty `count` means that none is written. The count carried wins over the data: 3 gives
    // three faces although the cube has six. Only -1 is taken as a request for the data's count;
    // -2 and the seventh face fail the read.
    const struct {
        const char* what;
        std::uint32_t version;
        std::optional<std::int32_t> count;
        std::uint32_t answer;
        std::uint32_t faces;
    } rows[] = {
        {"below 5272 the data's count", 5271, std::nullopt, 1, 6},
        {"from 5272 the count written", 5272, 3, 1, 3},
        {"-1 stands for the data's count", 5272, -1, 1, 6},
        {"more faces than the data holds", 5272, 7, 0, 0},
        {"a negative count", 5272, -2, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
        const RkgCountedPtr<RkOldBrep> item(new RkOldBrep(cube.data));
        // The qualified call writes the content of the base class only, without the count that the
        // class itself would add, so the row can put its own count, or none, at the end.
        const std::vector<std::uint8_t> bits = Written(row.version, {}, [&](RkSerialization& out) {
            item->RkOldPureBrep::SerializeContent(out);
            if (row.count) {
                out.WriteInteger(*row.count);
            }
        });
        Reader reader(bits, row.version, false);
        // The stream holds no type id, so the class is made directly and reads its content without
        // a factory.
        const RkgCountedPtr<RkOldBrep> read(new RkOldBrep());
        ASSERT_EQ(read->Deserialize(reader.stream()), row.answer);
        // A refused count has to leave an error in the stream as well as the answer 0. The
        // position is then undefined, so neither the sentinel nor the face list is looked at.
        if (row.answer == 0) {
            EXPECT_EQ(reader.Status(), 1u);
            continue;
        }
        reader.ExpectSentinel();
        EXPECT_EQ(read->FaceList().size, row.faces);
    }
}

TEST_F(NativeLegacyRecords, ASurfaceTakesTheFaceKindsItCarries) {
    using Kinds = std::vector<std::pair<bool, bool>>;
    // `classes` is the expected face list in order. The kinds alone set its length: the first row
    // gives four entries although the data hold one face.
    const struct {
        const char* what;
        std::uint32_t version;
        std::optional<Kinds> kinds;
        std::vector<const std::type_info*> classes;
    } rows[] = {
        {"(untrimmed, planar) pairs give the four classes in order",
         5272,
         Kinds{{true, true}, {false, true}, {true, false}, {false, false}},
         {&typeid(RkPureUntrimmedPlanarFace), &typeid(RkPureTrimmedPlanarFace), &typeid(RkPureVoidFace),
          &typeid(RkPureFace)}},
        // The one face lies on a plane, without loops.
        {"without kinds the data's faces, classified", 5272, std::nullopt, {&typeid(RkPureUntrimmedPlanarFace)}},
        {"below 5272 no flag at all", 5271, std::nullopt, {&typeid(RkPureUntrimmedPlanarFace)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ContextPtr context(new RkTopoContext);
        const RkgCountedPtr<RkOldUntrimmedSurface> item(new RkOldUntrimmedSurface(OneFace(context)));
        const std::vector<std::uint8_t> bits = Written(row.version, {}, [&](RkSerialization& out) {
            // Writes the base part only, so that the flag and the kinds after it come from the row
            // and not from the surface.
            item->RkOldPureBrep::SerializeContent(out);
            if (row.version < 5272) {
                return;
            }
            // From 5272 the flag is written in any case, with 0 for no kinds. The first row gives
            // 1, then the count 4, then the pairs 1 1, 0 1, 1 0 and 0 0.
            out.WriteBool(row.kinds ? 1 : 0);
            if (row.kinds) {
                out.WriteUnsignedInteger(static_cast<std::uint32_t>(row.kinds->size()));
                for (const auto& [untrimmed, planar] : *row.kinds) {
                    out.WriteBool(untrimmed ? 1 : 0);
                    out.WriteBool(planar ? 1 : 0);
                }
            }
        });
        Reader reader(bits, row.version, false);
        const RkgCountedPtr<RkOldUntrimmedSurface> read(new RkOldUntrimmedSurface());
        ASSERT_EQ(read->Deserialize(reader.stream()), 1u);
        reader.ExpectSentinel();
        ASSERT_EQ(read->FaceList().size, row.classes.size());
        // The exact class is compared and not a cast, which would also accept a class derived from
        // the expected one.
        for (std::uint32_t i = 0; i < read->FaceList().size; ++i) {
            EXPECT_EQ(palvex::test::DynamicType(*read->FaceList().data[i].GetPointer()), *row.classes[i]) << i;
        }
        // A row with kinds cannot come back bit for bit: the bits hold the flag 1 and the pairs,
        // while a surface in memory writes the flag 0.
        if (!row.kinds) {
            // A surface whose data are in memory writes no kinds.
            EXPECT_EQ(Written(row.version, {}, [&](RkSerialization& out) { read->SerializeContent(out); }), bits);
        }
    }
}

// A legacy plane written alone once wrote nothing and reported success; its
// record now reads back both as a legacy plane and as a plane item.
TEST_F(NativeLegacyRecords, ALegacyPlaneWritesItsRecordAndAPlaneItemRoundTrips) {
    // One version on each side of 3279: the inline data record follows directly in the first and
    // after two unknown indices in the second.
    for (const std::uint32_t version : {3278u, 5000u}) {
        SCOPED_TRACE(version);
        const ContextPtr context(new RkTopoContext);
        const RkgCountedPtr<RkOldPlane> old(new RkOldPlane());
        old->SetBrepData(OneFace(context));
        old->SetName(u"legacy floor");
        // This writer serves only to show that preparation enters no table. The record itself is
        // written below without any prepared item, which gives the same result for that reason.
        PrcEntityWriter writer(version);
        old->PrepareSerialize(writer.context);
        EXPECT_EQ(writer.context.TopoContexts().GetTableCount(), 0u) << "prepares nothing: the data goes in line";
        // Starts at a value other than 0, so that the 0 expected below must have come from the
        // stream. It is taken inside the callback, where the stream is at hand.
        std::uint32_t status = 0xFF;
        const std::vector<std::uint8_t> bits = Written(version, {}, [&](RkSerialization& out) {
            old->Serialize(out);
            status = out.GetStatus();
        });
        EXPECT_EQ(status, 0u);
        {
            Reader decoded(bits, version, false);
            EXPECT_EQ(Unsigned(decoded.stream()), kRkPlaneType);
        }
        {
            // The legacy plane and the plane item share one type id, so the reader called decides
            // the class. This one gives the legacy class, and writing it again has to give the
            // same bits.
            Reader reader(bits, version, false);
            RkgCountedPtr<RkOldPureBrep> read;
            std::uint32_t type = 0;
            ASSERT_EQ(ReadLegacyBrepItem(reader.stream(), read, type), 1u);
            reader.ExpectSentinel();
            EXPECT_EQ(type, kRkPlaneType);
            ASSERT_NE(dynamic_cast<RkOldPlane*>(read.GetPointer()), nullptr);
            EXPECT_TRUE(read->GetNameCopy() == RkString(u"legacy floor"));
            ASSERT_NE(read->GetBrepData(), nullptr);
            EXPECT_EQ(read->GetBrepData()->FaceCount(), 1u);
            EXPECT_EQ(Written(version, {}, [&](RkSerialization& out) { read->Serialize(out); }), bits);
        }
        // The factory makes a plane item from the very same bits, with the name and the one face
        // kept. `whole` holds the object, and `plane` is valid only as long as it does.
        const RkgCountedPtr<RkgCountedObjectWithType> whole = ReadWhole(bits, version);
        RkPlane* const plane = As<RkPlane>(whole);
        ASSERT_NE(plane, nullptr);
        EXPECT_TRUE(plane->GetNameCopy() == RkString(u"legacy floor"));
        ASSERT_NE(plane->GetBrepData(), nullptr);
        EXPECT_EQ(plane->GetBrepData()->FaceCount(), 1u);
    }

    // The other direction: a plane item is prepared and written with tables, and the factory has
    // to make a plane item of it again, not a legacy one.
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkPlane> plane(new RkPlane(palvex::test::Plane(2.0).GetPointer()));
        plane->SetName(u"floor");
        const std::vector<std::uint8_t> bits =
            Written(version, {plane.GetPointer()}, [&](RkSerialization& out) { plane->Serialize(out); });
        Reader decoded(bits, version, true);
        EXPECT_EQ(Unsigned(decoded.stream()), kRkPlaneType);

        // A new reader is needed because the one above has already passed the tables and the type
        // id.
        Reader reader(bits, version, true);
        RkgCountedPtr<RkgCountedObjectWithType> object;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream(), object), 1u);
        reader.ExpectSentinel();
        RkPlane* const read = As<RkPlane>(object);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetSourceType(), kRkPlaneType);
        EXPECT_TRUE(read->GetNameCopy() == RkString(u"floor"));
        ASSERT_NE(read->GetBrepData(), nullptr);
        EXPECT_EQ(read->GetBrepData()->FaceCount(), 1u);
        // The data taken from the table have to belong to the new item, or a later write could not
        // tell whose they are.
        EXPECT_EQ(read->GetBrepData()->GetOwner(), read);
        EXPECT_EQ(Written(version, {read}, [&](RkSerialization& out) { read->Serialize(out); }), bits);
    }
}

TEST_F(NativeLegacyRecords, LegacyItemReadersAnswerByTypeId) {
    // Puts any of the surface type ids in front of the content of one empty surface. This works
    // because the plane, the trimmed and the untrimmed surface are read from the same layout.
    const auto surfaceRecord = [](std::uint32_t type) {
        return [type](RkSerialization& out) {
            out.WriteTypeId(type);
            RkOldUntrimmedSurface().SerializeContent(out);
        };
    };
    // The `read` columns hold what the legacy B-rep reader answers, and the `item` columns what
    // the general item reader makes of the same bits. They differ for the empty record and the
    // plain legacy B-rep, which the first accepts and the second refuses with an error.
    const struct {
        const char* what;
        std::function<void(RkSerialization&)> write;
        std::uint32_t readAnswer;
        std::uint32_t readType;
        const std::type_info* readClass;  // null: no item
        std::uint32_t itemAnswer;
        std::uint32_t itemSource;  // the source kind of the item made
        bool recorded;
    } rows[] = {
        {"empty record", [](RkSerialization& out) { out.WriteTypeId(0); }, 1, 0, nullptr, 0, 0, false},
        {"legacy B-rep, which does not convert", [](RkSerialization& out) { RkOldBrep().Serialize(out); }, 1,
         kRkOldBrepType, &typeid(RkOldBrep), 0, 0, false},
        {"legacy plane", surfaceRecord(kRkPlaneType), 1, kRkPlaneType, &typeid(RkOldPlane), 1, kRkPlaneType, false},
        {"untrimmed surface", surfaceRecord(kRkOldUntrimmedSurfaceType), 1, kRkOldUntrimmedSurfaceType,
         &typeid(RkOldUntrimmedSurface), 1,
         kRkOldUntrimmedSurfaceType, true},
        {"trimmed surface", surfaceRecord(kRkOldTrimmedSurfaceType), 1, kRkOldTrimmedSurfaceType,
         &typeid(RkOldTrimmedSurface), 1,
         kRkOldTrimmedSurfaceType, true},
        {"a solid is no legacy B-rep item", [](RkSerialization& out) { RkOldManifoldSolidBrep().Serialize(out); },
         0, kRkOldManifoldSolidBrepType, nullptr, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bits = Written(5000, {}, row.write);
        {
            Reader reader(bits, 5000, false);
            RkgCountedPtr<RkOldPureBrep> item;
            // The start value is none of the expected types, so each row shows that the reader
            // sets the type. It does so on failure too: the solid is refused, yet its type id is
            // reported.
            std::uint32_t type = 0xDEAD;
            EXPECT_EQ(ReadLegacyBrepItem(reader.stream(), item, type), row.readAnswer);
            EXPECT_EQ(type, row.readType);
            EXPECT_EQ(reader.Status(), row.readAnswer == 1 ? 0u : 1u);
            ASSERT_EQ(item.GetPointer() != nullptr, row.readClass != nullptr);
            if (item) {
                // The end of the record is checked only when there is an item; the row of the
                // empty record succeeds without one.
                EXPECT_EQ(palvex::test::DynamicType(*item), *row.readClass);
                reader.ExpectSentinel();
            }
        }
        Reader reader(bits, 5000, false);
        // Has to be set before the read, since the search below looks for the item among the
        // entities this table recorded during it.
        reader.reader.context.EntityTable().KeepEntities = 1;
        RkgCountedPtr<RkRepresentationItem> item;
        EXPECT_EQ(DeserializeRepresentationItem(reader.stream(), item), row.itemAnswer);
        EXPECT_EQ(reader.Status(), row.itemAnswer == 1 ? 0u : 1u);
        ASSERT_EQ(item.GetPointer() != nullptr, row.itemAnswer == 1);
        if (!item) {
            continue;
        }
        const ReadEntityTable& recorded = reader.reader.context.EntityTable();
        bool found = false;
        // The search compares addresses, so it finds the very object that was returned and not an
        // equal one. The two surfaces are expected to be found, the plane is not.
        for (std::uint32_t i = 0; i < recorded.GetEntityCount(); ++i) {
            found = found || recorded.GetEntityAtIndex(static_cast<std::int32_t>(i)) == item.GetPointer();
        }
        EXPECT_EQ(found, row.recorded) << "recorded for the legacy item";
        auto* const model = dynamic_cast<RkBrepModel*>(item.GetPointer());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetSourceType(), row.itemSource);
        // Only the plane's type id gives the plane class. The other surfaces become B-rep models
        // that remember where they came from through their source type.
        EXPECT_EQ(dynamic_cast<RkPlane*>(model) != nullptr, row.itemSource == kRkPlaneType);
        reader.ExpectSentinel();
    }
}

TEST_F(NativeLegacyRecords, SolidsWriteTheirMembersAsRecordsOfTheirOwn) {
    // Both flags are read in the order of the stream, tree before result. The feature-based solid
    // below starts with its result instead.
    const auto noTreeNoResult = [](RkDeserialization& in) {
        EXPECT_EQ(Boolean(in), 0u) << "no tree";
        EXPECT_EQ(Boolean(in), 0u) << "no result";
    };
    // The checks sit in functions without a result because a fatal assertion returns from the
    // function it stands in. It ends only this check, not the whole test.
    const auto csgWithoutResult = [](RkRepresentationItem& read) {
        auto* const solid = dynamic_cast<RkOldCsgSolid*>(&read);
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(solid->GetBrepItem(), nullptr);
        EXPECT_EQ(solid->GetRoot(), nullptr);
    };
    // Each record after its type id, read by the class itself.
    const struct {
        const char* what;
        // Gives a new object with no owner yet; the counted pointer that receives it in the loop
        // takes it over.
        std::function<RkRepresentationItem*()> make;
        std::function<void(RkDeserialization&)> decode;  // after the type id and item content
        std::uint32_t type;
        std::function<void(RkRepresentationItem&)> check;
    } rows[] = {
        {"a CSG solid without result",
         [] { return new RkOldCsgSolid(nullptr, nullptr); },
         noTreeNoResult,
         kRkOldCsgSolidType,
         csgWithoutResult},
        {"a pure CSG solid, as a CSG solid without result",
         [] { return new RkOldPureCsgSolid(); },
         noTreeNoResult,
         kRkOldCsgSolidType,
         csgWithoutResult},
        {"a feature-based solid without features",
         [] { return new RkOldFeatureBasedSolid(); },
         [](RkDeserialization& in) {
             // The result flag comes first here, then the number of features, which is written
             // even when it is 0.
             EXPECT_EQ(Boolean(in), 0u) << "no result";
             EXPECT_EQ(Unsigned(in), 0u) << "no features";
         },
         kRkOldFeatureBasedSolidType,
         [](RkRepresentationItem& read) {
             auto* const solid = dynamic_cast<RkOldFeatureBasedSolid*>(&read);
             ASSERT_NE(solid, nullptr);
             EXPECT_EQ(solid->Elements().size, 0u);
             EXPECT_EQ(solid->GetBrepItem(), nullptr);
         }},
        {"a faceted solid with its faceted item",
         [] {
             auto* solid = new RkOldFacetedSolidBrep();
             solid->SetPolyItem(RkgCountedPtr<RkOldPolyBrep>(new RkOldPolyBrep()));
             return solid;
         },
         [](RkDeserialization& in) {
             // The member is a complete record inside the solid's own: a flag that it is there,
             // its type id, its item content, and then its own fields.
             EXPECT_EQ(Boolean(in), 1u);
             EXPECT_EQ(Unsigned(in), kRkOldPolyBrepType);
             SkipEmptyItem(in, 5000);
             // The faceted item's own record: no scale, no poly data.
             EXPECT_EQ(Boolean(in), 1u);
             EXPECT_EQ(Boolean(in), 0u);
         },
         kRkOldFacetedSolidBrepType,
         [](RkRepresentationItem& read) {
             auto* const solid = dynamic_cast<RkOldFacetedSolidBrep*>(&read);
             ASSERT_NE(solid, nullptr);
             EXPECT_NE(solid->GetPolyItem(), nullptr);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkRepresentationItem> item(row.make());
        const std::vector<std::uint8_t> bits = Written(5000, {}, [&](RkSerialization& out) { item->Serialize(out); });
        // As in the tests above, one reader takes the fields apart and a second one lets the class
        // read them.
        Reader decoded(bits, 5000, false);
        EXPECT_EQ(Unsigned(decoded.stream()), row.type);
        SkipEmptyItem(decoded.stream(), 5000);
        row.decode(decoded.stream());
        decoded.ExpectSentinel();

        Reader reader(bits, 5000, false);
        // The type id is taken off by hand because the class reads only what follows it. The
        // factory would not do here, since it turns these solids into B-rep models and the legacy
        // members could not be checked.
        std::uint32_t type = 0;
        ASSERT_EQ(reader.stream().ReadTypeId(type), 1u);
        RkgCountedPtr<RkRepresentationItem> read;
        switch (type) {
            case kRkOldCsgSolidType:
                read = new RkOldCsgSolid();
                break;
            case kRkOldFeatureBasedSolidType:
                read = new RkOldFeatureBasedSolid();
                break;
            // Stands for the faceted solid, the one type left among the rows.
            default:
                read = new RkOldFacetedSolidBrep();
        }
        ASSERT_EQ(read->Deserialize(reader.stream()), 1u);
        reader.ExpectSentinel();
        row.check(*read);
    }
}

// A feature of the solid names its result: the preparation registers it, as
// a feature-based entity's does, so that the feature's write finds it.
TEST_F(NativeLegacyRecords, AFeatureBasedSolidPreparesTheItemsItsFeaturesName) {
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkRepresentationItem> result(new RkCurve());
        const RkgCountedPtr<RkRepresentationItem> named(new RkCurve());
        const RkgCountedPtr<RkFeature> feature(new RkFeature());
        // One loop fills both lists: `result` goes into the feature's results and `named` into the
        // items it refers to. The list is held by pointer, so that the feature itself is changed
        // and not a copy.
        for (auto [list, item] : {std::pair{&feature->ResultReferences, result}, std::pair{&feature->ItemReferences, named}}) {
            // Appends an empty owner first and then gives it the new reference, which from then on
            // belongs to the feature.
            const std::uint32_t at = list->Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
            list->data[at] = new RkFeatureReferenceGeometry(item);
        }
        const RkgCountedPtr<RkOldFeatureBasedSolid> solid(new RkOldFeatureBasedSolid());
        solid->Elements().Append(feature);
        PrcEntityWriter writer(version);
        solid->PrepareSerialize(writer.context);
        // The solid does not hold this item directly. It can be in the table only because the
        // preparation went through the features and their references.
        EXPECT_GE(writer.context.EntityTable().IndexOfObject(named.Get()), 0);
        // The result written before the solid, as a part's items are, took
        // its write index: the feature names it by that.
        writer.context.EntityTable().PrepareIndices();
        const std::int32_t position = writer.context.EntityTable().IndexOfObject(result.Get());
        ASSERT_GE(position, 0);
        // Plays the part of the earlier write of the result. The index has to be given before the
        // solid is written, as the feature names its result by it.
        ASSERT_EQ(writer.context.EntityTable().SetWriteIndex(static_cast<std::uint32_t>(position)), 0);
        std::uint32_t status = 1;
        // The same writer has to be used for the preparation and the write: a new one would have a
        // fresh context, without the registered items and the write index.
        writer.Write([&](RkSerialization& out) {
            solid->Serialize(out);
            status = out.GetStatus();
        });
        EXPECT_EQ(status, 0u);
    }
}

TEST_F(NativeLegacyRecords, AFacetedMemberOfAnotherClassFailsTheRead) {
    const std::vector<std::uint8_t> bits = Written(5000, {}, [](RkSerialization& out) {
        // The solid is put together by hand: its type id, the content of the solid base class, and
        // the flag that a member follows. The member is then another faceted solid, where only a
        // faceted item fits.
        RkOldFacetedSolidBrep solid;
        out.WriteTypeId(kRkOldFacetedSolidBrepType);
        solid.RkOldSolidModel::SerializeContent(out);
        out.WriteBoolean(1);
        RkOldFacetedSolidBrep().Serialize(out);
    });
    Reader reader(bits, 5000, false);
    RkgCountedPtr<RkgCountedObjectWithType> object;
    // The wrong member has to fail the whole record, not just be left out, which would give a
    // solid that seems complete.
    EXPECT_EQ(CreateObjectFromTypeId(reader.stream(), object), 0u);
    EXPECT_EQ(reader.Status(), 1u);
}

TEST_F(NativeLegacyRecords, RecordsReadWholeFromAListAtTheCurrentVersion) {
    constexpr std::uint32_t kCurrent = 8227;
    // `source` is the type the model has to remember, and `faces` the number it has to arrive
    // with: six from the cube, or one for the plane, which is built without the cube.
    const struct {
        const char* what;
        std::function<RkRepresentationItem*(const BrepPtr&)> make;
        std::uint32_t source;
        std::uint32_t faces;
    } rows[] = {
        {"a manifold solid over an untrimmed surface",
         [](const BrepPtr& data) {
             auto* solid = new RkOldManifoldSolidBrep();
             solid->SetBrepItem(RkgCountedPtr<RkOldPureBrep>(new RkOldUntrimmedSurface(data)));
             return solid;
         },
         kRkOldManifoldSolidBrepType, 6},
        {"a manifold solid over a legacy plane, which has no record of its own",
         [](const BrepPtr& data) {
             auto* solid = new RkOldManifoldSolidBrep();
             // The local pointer and the solid share the plane, so it lives on in the solid after
             // this function returns.
             RkgCountedPtr<RkOldPlane> plane(new RkOldPlane());
             plane->SetBrepData(data);
             solid->SetBrepItem(plane);
             return solid;
         },
         kRkOldManifoldSolidBrepType, 6},
        {"an untrimmed surface", [](const BrepPtr& data) { return new RkOldUntrimmedSurface(data); },
         kRkOldUntrimmedSurfaceType, 6},
        {"a plane", [](const BrepPtr&) { return new RkPlane(palvex::test::Plane().GetPointer()); }, kRkPlaneType, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
        const RkgCountedPtr<RkRepresentationItem> first(row.make(cube.data));
        // An empty solid with a name follows the first record. It can only come back with its name
        // and without data if the first was read to its exact end.
        const RkgCountedPtr<RkOldManifoldSolidBrep> second(new RkOldManifoldSolidBrep());
        second->SetName(u"second");
        const std::vector<std::uint8_t> bits =
            Written(kCurrent, {first.GetPointer(), second.GetPointer()}, [&](RkSerialization& out) {
                // The count goes in front as in a list, after the tables and before the records.
                out.WriteUnsignedInteger(2);
                first->Serialize(out);
                second->Serialize(out);
            });
        Reader reader(bits, kCurrent, true);
        EXPECT_EQ(Unsigned(reader.stream()), 2u);
        RkgCountedPtr<RkgCountedObjectWithType> one;
        RkgCountedPtr<RkgCountedObjectWithType> two;
        // The records have to be read in the order they were written, from one stream and one
        // context, as both refer to the same tables.
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream(), one), 1u);
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream(), two), 1u);
        reader.ExpectSentinel();
        RkBrepModel* const model = As<RkBrepModel>(one);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetSourceType(), row.source);
        ASSERT_NE(model->GetBrepData(), nullptr);
        EXPECT_EQ(model->GetBrepData()->FaceCount(), row.faces);
        RkBrepModel* const after = As<RkBrepModel>(two);
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->GetNameCopy() == RkString(u"second"));
        // The second solid has no member, and must not pick up the data of the record before it.
        EXPECT_EQ(after->GetBrepData(), nullptr);
    }
}

TEST_F(NativeLegacyRecords, DamagedPureBrepContentFailsWithAStatus) {
    palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
    const RkgCountedPtr<RkOldBrep> item(new RkOldBrep(cube.data));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first row is the sound record that the others each differ from in one field. It keeps
    // them honest: if the layout written below were wrong, this row would fail too. 0x80000000 is
    // one more than the largest signed 32-bit index, 2147483647.
    const struct {
        const char* what;
        double scale;
        std::uint32_t table;
        std::uint32_t body;
        std::uint32_t answer;
    } rows[] = {
        {"the table's body", 3.0, 0, 0, 1},
        {"a table index past the list", 1.5, 5, 0, 0},
        {"a table index no signed index names", 1.5, 0x80000000u, 0, 0},
        {"a body index the table does not hold", 1.5, 0, 9, 0},
        {"a scale of 0", 0.0, 0, 0, 0},
        {"a scale that is no number", nan, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The item is prepared so that table 0 with body 0 is really in the stream. The record
        // after it is written field by field: item data, the reserved flag, the flag for a scale
        // other than 1.0, the scale, the data flag and the two indices. At 5000 no face count
        // follows.
        const std::vector<std::uint8_t> bits = Written(5000, {item.GetPointer()}, [&](RkSerialization& out) {
            item->SerializeItemData(out);
            out.WriteBoolean(0);
            out.WriteBoolean(0);
            out.WriteDouble(row.scale);
            out.WriteBoolean(1);
            out.WriteUnsignedInteger(row.table);
            out.WriteUnsignedInteger(row.body);
        });
        Reader reader(bits, 5000, true);
        const RkgCountedPtr<RkOldBrep> read(new RkOldBrep());
        EXPECT_EQ(read->Deserialize(reader.stream()), row.answer);
        EXPECT_EQ(reader.Status(), row.answer == 1 ? 0u : 1u);
        // A refused record must leave the item without data, even when the indices were good and
        // only the scale was not.
        EXPECT_EQ(read->GetBrepData() != nullptr, row.answer == 1);
        if (row.answer == 1) {
            reader.ExpectSentinel();
            // Reached only for the sound row. The scale that is no number could not be compared
            // here, as it is not equal to itself.
            EXPECT_EQ(read->CurrentScale(), row.scale);
        }
    }
}

TEST_F(NativeLegacyRecords, ACutRecordFailsAtEveryByte) {
    palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
    const RkgCountedPtr<RkOldManifoldSolidBrep> solid(new RkOldManifoldSolidBrep());
    // The solid holds a B-rep whose data go in line, so the cuts fall in the solid, in its member,
    // in the data record and in the closing face count.
    solid->SetBrepItem(RkgCountedPtr<RkOldPureBrep>(new RkOldBrep(cube.data)));
    const std::vector<std::uint8_t> bits =
        Written(5272, {}, [&](RkSerialization& out) { solid->Serialize(out); }, {}, false);
    {
        // The uncut record has to read first. Without that, a record that could never be read
        // would pass every check of the loop.
        Reader whole(bits, 5272, false);
        RkgCountedPtr<RkgCountedObjectWithType> object;
        ASSERT_EQ(CreateObjectFromTypeId(whole.stream(), object), 1u);
    }
    // Takes every length from nothing up to one byte short of the whole, so a field that ignored a
    // failed read would show at the length that cuts it.
    for (std::size_t size = 0; size < bits.size(); ++size) {
        SCOPED_TRACE(size);
        Reader reader(std::vector<std::uint8_t>(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(size)), 5272,
                      false);
        RkgCountedPtr<RkgCountedObjectWithType> object;
        EXPECT_EQ(CreateObjectFromTypeId(reader.stream(), object), 0u);
        // Any error will do: the kind may depend on the field in which the cut falls.
        EXPECT_NE(reader.Status(), 0u);
    }
}

namespace {

// A serializer whose stream takes swapped-out data as they are.
class SwapCopyStream final : public RkSerialization {
public:
    // Both cases of the test below write through this stream, so the difference between them comes
    // from the in-memory flag alone.
    bool StreamQuery() const override { return true; }
};

}  // namespace

TEST_F(NativeLegacyRecords, ASurfaceWhoseDataStayOnDiskCarriesItsFaceKinds) {
    const ContextPtr context(new RkTopoContext);
    // Two faces, to match the two kinds set below. Both lie on planes, at different places.
    const BrepPtr data = palvex::test::Brep(context, {palvex::test::Face(palvex::test::Plane().GetPointer()),
                                                      palvex::test::Face(palvex::test::Plane(1.0).GetPointer())});
    const RkgCountedPtr<RkOldTrimmedSurface> item(new RkOldTrimmedSurface(data));
    RkgArray<std::uint8_t> untrimmed;
    RkgArray<std::uint8_t> planar;
    // The first face is untrimmed and the second is not; both are planar. The two arrays run in
    // parallel, one entry for each face.
    untrimmed.Append(1);
    untrimmed.Append(0);
    planar.Append(1);
    planar.Append(1);
    // Success is 0 here, unlike the read functions, which answer 1.
    ASSERT_EQ(item->SetFaceKinds(untrimmed, planar), 0u);
    for (const bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "left on disk" : "in memory");
        // Has to be set before the preparation, so that the preparation and the write both see the
        // context in the same state.
        SetEntityInMemoryFlag(*context, !onDisk);
        PrcEntityWriter writer(GetPRCVersion());
        item->PrepareSerialize(writer.context);
        // The bits are produced directly and not through the common helper, which would use a
        // stream of its own. The tables are prepared but not written, so the bits begin with the
        // type id.
        SwapCopyStream stream;
        const std::vector<std::uint8_t> bits = palvex::test::SerializedBitsThrough(
            stream, writer.context, [&](RkSerialization& out) { item->Serialize(out); });
        // Puts the flag back before the next round and before the data are released.
        SetEntityInMemoryFlag(*context, true);

        PrcEntityReader decoded(bits, GetPRCVersion());
        RkDeserialization& in = decoded.stream;
        EXPECT_EQ(Unsigned(in), kRkOldTrimmedSurfaceType);
        // The item content from 6300 is the PRC base content: read it as
        // the class does.
        RkOldTrimmedSurface skipped;
        ASSERT_EQ(skipped.RkRepresentationItem::Deserialize(in), 1u);
        EXPECT_EQ(Boolean(in), 0u);
        EXPECT_EQ(Boolean(in), 1u) << "scale 1.0";
        EXPECT_EQ(Boolean(in), 1u) << "has data";
        // The table index and the body index are 0 and 0 although the tables are not in these
        // bits: the preparation alone settles them.
        EXPECT_EQ(Unsigned(in), 0u);
        EXPECT_EQ(Unsigned(in), 0u);
        std::uint8_t kinds = 9;
        ASSERT_EQ(in.ReadBool(kinds), 1u);
        // Fatal, because what follows in the stream depends on this flag.
        ASSERT_EQ(kinds, onDisk ? 1 : 0) << "only a context copied from its swap file carries the kinds";
        if (!onDisk) {
            continue;
        }
        EXPECT_EQ(Unsigned(in), 2u);
        // The kinds are interleaved by face, not written as two arrays: untrimmed {1, 0} and
        // planar {1, 1} give 1 1 for the first face and 0 1 for the second.
        const std::uint8_t expected[] = {1, 1, 0, 1};
        for (const std::uint8_t flag : expected) {
            std::uint8_t value = 9;
            ASSERT_EQ(in.ReadBool(value), 1u);
            EXPECT_EQ(value, flag);
        }
    }
}

TEST_F(NativeLegacyRecords, AModelALegacyRecordBecameFailsItsWriteVisibly) {
    const auto surface = [](RkSerialization& out) {
        out.WriteTypeId(kRkOldUntrimmedSurfaceType);
        RkOldUntrimmedSurface().SerializeContent(out);
    };
    // Records that the factory reads as B-rep models. The legacy plane is not among them, as it
    // becomes a plane item, which has a record to write.
    const struct {
        const char* what;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"a CSG solid without tree or result", [](RkSerialization& out) { RkOldCsgSolid().Serialize(out); }},
        {"a manifold solid without member", [](RkSerialization& out) { RkOldManifoldSolidBrep().Serialize(out); }},
        {"a feature-based solid without features",
         [](RkSerialization& out) { RkOldFeatureBasedSolid().Serialize(out); }},
        {"an untrimmed surface", surface},
    };
    for (const std::uint32_t version : {3050u, 5000u, 8227u}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(version));
            // The legacy record is written and read at the same version as the later write, so
            // each version is tested on its own.
            const RkgCountedPtr<RkgCountedObjectWithType> object = ReadWhole(Written(version, {}, row.write), version);
            RkBrepModel* const model = As<RkBrepModel>(object);
            ASSERT_NE(model, nullptr);
            // A plane would write its record and succeed, so the checks below make sense only for
            // a model that is none.
            ASSERT_EQ(dynamic_cast<RkPlane*>(model), nullptr);

            // The model has no record the factory reads back: the write
            // says so rather than leave an empty record.
            const std::uint64_t traces = palvex::detail::LastReadError().count;
            PrcEntityWriter writer(version);
            model->PrepareSerialize(writer.context);
            // Starts at 0, so that an error must have come from the write.
            std::uint32_t status = 0;
            writer.Write([&](RkSerialization& out) {
                model->Serialize(out);
                status = out.GetStatus();
            });
            EXPECT_NE(status, 0u);
            // The count was taken after the read, so the increase belongs to the preparation or
            // the write. The error has to be recorded there as well as in the status.
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
        }
    }
}

TEST_F(NativeLegacyRecords, ItemClassesWithoutANativeRecordFailTheirWrite) {
    // Empty objects are enough: the class decides that the write fails, not the content.
    const struct {
        const char* what;
        std::function<RkRepresentationItem*()> make;
    } rows[] = {
        {"B-rep model", [] { return new RkBrepModel(); }},
        {"set", [] { return new RkSet(); }},
        {"poly wire", [] { return new RkPolyWire(); }},
        {"poly B-rep model", [] { return new RkPolyBrepModel(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<RkRepresentationItem> item(row.make());
        // Nothing is prepared, and the status has to be exactly 1, not just some error.
        PrcEntityWriter writer(5000);
        EXPECT_EQ(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& out) { item->Serialize(out); }),
                  1u);
    }
}
