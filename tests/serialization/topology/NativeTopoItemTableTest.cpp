// The native topology item table of one context: its context record, the
// registration and lookup of bodies, surfaces and curves, the table's write
// and read, the native topology factory and the geometry collection.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkGeometrySet.h"
#include "base/RkTypeIds.h"
#include "rkgeom/RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeTopologyReads.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/TopoContextTables.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "topology/RkClientBrepData.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::test::SerializedBits;

// The kind under which the table hands out its surfaces (the legacy surface's).
constexpr std::uint32_t kSurfaceKind = 1000053;
using palvex::test::SurfacePtr;

// A bilinear patch over [0, 1]^2: a B-spline surface, outside the
// parametric family.
SurfacePtr BilinearPatch() {
    // Three corners lie at z = 0 and the one at (1, 0) at z = 1, so the patch is not flat and
    // cannot pass for a plane.
    Point3 net[4] = {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 1), Point3(1, 1, 0)};
    double knots[2] = {0.0, 1.0};
    // At degree 1 a double knot at each end clamps the patch to its corners: 2 + 2 = 4 knots, less
    // degree + 1 = 2, leave 2 points a direction, hence the 4 of the net. The same knots and
    // multiplicities serve both directions.
    std::uint32_t multiplicities[2] = {2, 2};
    const RkgArray<Point3> points(4, net);
    const RkgArray<double> k(2, knots);
    const RkgArray<std::uint32_t> m(2, multiplicities);
    SurfacePtr out;
    // EXPECT, as ASSERT needs a function that returns void. After a failure the pointer is still
    // returned, and the calling test goes on with it.
    EXPECT_EQ(MakeBSplineSurface(points, nullptr, k, k, m, m, 1, 1, 0, 0, out), 0);
    return out;
}

RkgCountedPtr<RkWireBody> WireBody(const RkgCountedPtr<RkTopoContext>& context) {
    RkgCountedPtr<RkWireBody> body(new RkWireBody);
    EXPECT_EQ(body->SetTopoContext(context), 0);
    return body;
}

// The bits of one table written as the current table of its list.
std::vector<std::uint8_t> WrittenTable(RkTopoItemTable& table, std::uint32_t version) {
    // Each call makes its own write context, so nothing one write leaves in a context reaches the
    // next; two writes of a table can be compared byte for byte.
    RkSerializationWriteContext context(version);
    return SerializedBits(context, [&](RkSerialization& stream) {
        context.TopoContexts().SetCurrentTopoContext(&table);
        table.Write(stream);
        context.TopoContexts().SetCurrentTopoContext(nullptr);
    });
}

// Reads the table as the current one of the reader's context and clears that pointer whether or
// not the read succeeded. The tests declare the reader before the table, so the table is destroyed
// first and the context would otherwise be left pointing at it.
std::uint32_t ReadTable(PlainReader& reader, RkTopoItemTable& table) {
    reader.context.TopoContexts().SetCurrentTopoContext(&table);
    const std::uint32_t read = table.Read(reader.stream);
    reader.context.TopoContexts().SetCurrentTopoContext(nullptr);
    return read;
}

// Compares the table's bytes with a record put together field by field, then reads them back.
// Versions 5271 and 5272 lie on either side of the fourth field's first appearance.
TEST(NativeTopoItemTable, AnEmptyTableIsItsContextRecordAndFourZeroCounts) {
    struct Case {
        std::uint32_t version;
        bool fourthField;
    };
    for (const Case c : {Case{5271, false}, Case{5272, true}, Case{6000, true}}) {
        SCOPED_TRACE(c.version);
        RkTopoContext context(5);
        // 0.25 is exact in binary, so the value read back can be compared with EXPECT_EQ.
        context.SetTolerance(0.25);
        RkTopoItemTable table(1, &context, nullptr, nullptr, 2);
        const std::vector<std::uint8_t> bits = WrittenTable(table, c.version);

        RkSerializationWriteContext expectedContext(c.version);
        const std::vector<std::uint8_t> expected = SerializedBits(expectedContext, [&](RkSerialization& out) {
            out.WriteTypeId(kRkTopoContextType);
            out.WriteCharacter(5);
            out.WriteDouble(0.25);
            if (c.fourthField) {
                out.WriteBoolean(1);
            }
            // One count for each section of the table. The malformed records further down show the
            // bodies' count first and the surfaces' count third.
            for (int count = 0; count < 4; ++count) {
                out.WriteUnsignedInteger(0);
            }
        });
        EXPECT_EQ(bits, expected);

        PlainReader reader(bits, c.version);
        // The reading table starts without a context, so the one it returns afterwards must come
        // from the record.
        RkTopoItemTable read(0, nullptr, nullptr, nullptr, 2);
        ASSERT_EQ(ReadTable(reader, read), 1u);
        ASSERT_NE(read.GetTopoContext(), nullptr);
        EXPECT_EQ(read.GetTopoContext()->Behaviour(), 5);
        EXPECT_EQ(read.GetTopoContext()->GetTolerance(), 0.25);
        // Holds at 5271 too, where the record has no Boolean: a missing field leaves the context
        // in memory.
        EXPECT_TRUE(read.IsContextInMemory());
        EXPECT_EQ(read.CountItems(), 0u);
        EXPECT_EQ(read.CountSurfaces(), 0u);
        EXPECT_EQ(read.CountCurves(), 0u);
    }
}

// The fourth field tells whether the context is in memory. A 0 marks it swapped out, yet the
// fields before it are still taken over, as the behaviour of 2 shows.
TEST(NativeTopoItemTable, ContextRecordReadWithFieldFourFalseStaysSwappedOut) {
    const std::vector<std::uint8_t> bits = PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(kRkTopoContextType);
        out.WriteCharacter(2);
        out.WriteDouble(0.001);
        out.WriteBoolean(0);
    });
    PlainReader reader(bits, 5272);
    RkTopoContext context;
    ASSERT_EQ(context.Deserialize(reader.stream), 1u);
    EXPECT_FALSE(IsEntityInMemory(context));
    EXPECT_EQ(context.Behaviour(), 2);

    // The swap reload's header read leaves the state to the reload.
    PlainReader header(bits, 5272);
    RkTopoContext reloaded;
    ASSERT_EQ(ReadTopoContextHeader(header.stream, reloaded), 1u);
    // The bytes are the ones that marked the first context swapped out; read through the header
    // function, the same 0 does not change the state.
    EXPECT_TRUE(IsEntityInMemory(reloaded));
    EXPECT_EQ(reloaded.Behaviour(), 2);
}

TEST(NativeTopoItemTable, AContextRecordOfAnotherTypeOrCutShortFails) {
    // All four fields are present and well formed, so the type id alone can make this record fail.
    // 1000012 is the id of B-rep data, as the factory rows below show.
    const std::vector<std::uint8_t> wrongType = PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(1000012);
        out.WriteCharacter(0);
        out.WriteDouble(0.001);
        out.WriteBoolean(1);
    });
    // Ends after the behaviour character, so the stream runs out where the tolerance should be.
    const std::vector<std::uint8_t> cut = PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(kRkTopoContextType);
        out.WriteCharacter(0);
    });
    for (const std::vector<std::uint8_t>* bits : {&wrongType, &cut}) {
        PlainReader reader(*bits, 6000);
        RkTopoItemTable table(0, nullptr, nullptr, nullptr, 2);
        EXPECT_EQ(ReadTable(reader, table), 0u);
        // A failed read shows twice, as a return of 0 and as a nonzero status on the stream.
        EXPECT_NE(reader.stream.GetStatus(), 0u);
    }
}

// The index counts the primary bodies first, in order of registration, then the secondary ones.
// With bodies 1 and 3 primary, body 2 is the second secondary and gets 2 + 1 = 3.
TEST(NativeTopoItemTable, BodiesKeepTheirFirstIndexPrimaryFirst) {
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext);
    std::vector<RkgCountedPtr<RkWireBody>> bodies;
    for (int i = 0; i < 5; ++i) {
        bodies.push_back(WireBody(context));
    }
    RkTopoItemTable table(1, context.GetPointer(), nullptr, nullptr, 2);
    double unit = 2.0;
    double scales[5] = {1.5, 2.5, 3.5, 4.5, 5.5};
    // Secondary, primary, secondary, primary, secondary.
    for (int i = 0; i < 5; ++i) {
        // The third argument is nonzero for a primary body: i % 2 gives 0, 1, 0, 1, 0.
        table.RegisterItem(bodies[i].Get(), i == 0, i % 2, &unit, &scales[i]);
    }
    // Again, and primary after secondary: the first index stays.
    table.RegisterItem(bodies[0].Get(), false, 1, &unit, &scales[0]);
    // Were body 1 moved to the secondary ones here, body 3 would slip from index 1 to 0, and the
    // lookups below would fail.
    table.RegisterItem(bodies[1].Get(), false, 0, &unit, &scales[1]);
    // Seven registrations, five different bodies: a repeated one adds no entry.
    EXPECT_EQ(table.CountItems(), 5u);
    struct Case {
        int body;
        std::uint32_t index;
    };
    for (const Case c : {Case{1, 0}, Case{3, 1}, Case{0, 2}, Case{2, 3}, Case{4, 4}}) {
        EXPECT_EQ(table.IndexOf(bodies[c.body].Get()), c.index) << c.body;
        // The general body kind and the wire body kind lead to the same entries, so one index is
        // valid under both.
        EXPECT_EQ(table.ItemAt(kRkBrepDataType, c.index), bodies[c.body].Get()) << c.body;
        EXPECT_EQ(table.ItemAt(kRkWireBodyType, c.index), bodies[c.body].Get()) << c.body;
    }
    // Index 5 is one past the last body and gives null. The face kind gives null even at index 0,
    // where a body is held.
    EXPECT_EQ(table.ItemAt(kRkBrepDataType, 5), nullptr);
    EXPECT_EQ(table.ItemAt(kRkFaceType, 0), nullptr);
    // 0xFFFFFFFF is the answer for an item the table does not hold; the table's own context is not
    // one of its entries.
    EXPECT_EQ(table.IndexOf(context.GetPointer()), 0xFFFFFFFFu);
    // The other reference is the one in the vector. Registering body 0 twice did not add a third.
    EXPECT_EQ(bodies[0]->GetReferenceCount(), 2u) << "one reference held by the table";
}

// Surfaces and curves are numbered apart, each from 0 in order of registration. The plane is
// therefore surface 1 although the patch is registered once more after it, and the line is curve
// 0.
TEST(NativeTopoItemTable, SurfacesAndCurvesEnterTheirOwnMaps) {
    const SurfacePtr patch = BilinearPatch();
    const SurfacePtr plane = palvex::test::Plane();
    const palvex::test::CurvePtr line = palvex::test::Line3d();
    RkTopoItemTable table(1, nullptr, nullptr, nullptr, 2);
    table.RegisterItem(patch.GetPointer(), true, 0, nullptr, nullptr);
    table.RegisterItem(plane.GetPointer(), false, 0, nullptr, nullptr);
    table.RegisterItem(patch.GetPointer(), false, 0, nullptr, nullptr);
    table.RegisterItem(line.GetPointer(), false, 0, nullptr, nullptr);
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext);
    // A context is neither body, surface nor curve; registering it leaves all three counts as they
    // were.
    table.RegisterItem(context.GetPointer(), false, 0, nullptr, nullptr);
    EXPECT_EQ(table.CountSurfaces(), 2u);
    EXPECT_EQ(table.CountCurves(), 1u);
    EXPECT_EQ(table.CountItems(), 0u);
    EXPECT_EQ(table.ItemAt(kSurfaceKind, 0), patch.GetPointer()) << "B-spline surfaces are surfaces too";
    EXPECT_EQ(table.ItemAt(kSurfaceKind, 1), plane.GetPointer());
    EXPECT_EQ(table.ItemAt(kRkCurveType, 0), line.GetPointer());
    EXPECT_EQ(table.ItemAt(kRkCurveType, 1), nullptr);
}

TEST(NativeTopoItemTable, SurfacesAndCurvesRoundTripInIndexOrder) {
    const SurfacePtr patch = BilinearPatch();
    const SurfacePtr plane = palvex::test::Plane(3.0);
    const palvex::test::CurvePtr line = palvex::test::Line3d(4.0);
    RkTopoContext context;
    RkTopoItemTable table(1, &context, nullptr, nullptr, 2);
    table.RegisterItem(patch.GetPointer(), true, 0, nullptr, nullptr);
    table.RegisterItem(plane.GetPointer(), false, 0, nullptr, nullptr);
    table.RegisterItem(line.GetPointer(), false, 0, nullptr, nullptr);
    const std::vector<std::uint8_t> bits = WrittenTable(table, 6000);
    // Writing must not change anything in the table that a later write depends on.
    EXPECT_EQ(bits, WrittenTable(table, 6000)) << "a table writes the same bytes again";

    PlainReader reader(bits, 6000);
    RkTopoItemTable read(0, nullptr, nullptr, nullptr, 2);
    ASSERT_EQ(ReadTable(reader, read), 1u);
    // ASSERT, because ItemAt gives null for an index past the end and both surfaces are
    // dereferenced below.
    ASSERT_EQ(read.CountSurfaces(), 2u);
    ASSERT_EQ(read.CountCurves(), 1u);
    const auto* first = static_cast<RkgSurface*>(read.ItemAt(kSurfaceKind, 0));
    const auto* second = static_cast<RkgSurface*>(read.ItemAt(kSurfaceKind, 1));
    EXPECT_EQ(first->GetType(), patch->GetType());
    EXPECT_EQ(second->GetType(), plane->GetType());
    Point3 at;
    // Checks the order and the geometry at once. The plane has z = 3 everywhere, while the patch
    // at (0.5, 0.5) would give 0.5 * 0.5 * 1 = 0.25, so exchanged surfaces would show here.
    second->Evaluate(Point2(0.5, 0.5), 0, nullptr, 1, &at);
    EXPECT_DOUBLE_EQ(at.z, 3.0);
    EXPECT_NE(read.ItemAt(kRkCurveType, 0), nullptr);
}

TEST(NativeTopoItemTable, ASectionThatRunsShortOrNamesNoBodyFails) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bits;
    };
    // A complete context record, so that each case fails in the sections behind it and not before.
    const auto head = [](RkgSerialization& out) {
        out.WriteUnsignedInteger(kRkTopoContextType);
        out.WriteCharacter(0);
        out.WriteDouble(0.001);
        out.WriteBoolean(1);
    };
    const Case cases[] = {
        {"a count of 2^30 in a short stream", PlainBits([&](RkgSerialization& out) {
             head(out);
             // Announces 1073741824 items and supplies none.
             out.WriteUnsignedInteger(1u << 30);
         })},
        {"a vertex among the bodies", PlainBits([&](RkgSerialization& out) {
             head(out);
             // One body is announced, but the type id behind the count is that of a vertex.
             out.WriteUnsignedInteger(1);
             out.WriteUnsignedInteger(1000004);
         })},
        {"a null surface", PlainBits([&](RkgSerialization& out) {
             head(out);
             out.WriteUnsignedInteger(0);
             out.WriteUnsignedInteger(0);
             // Two empty sections, then one surface whose leading Boolean 0 makes it null. The
             // last count is present as well, so the read fails on the null surface and not for
             // lack of input.
             out.WriteUnsignedInteger(1);
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(0);
         })},
    };
    for (const Case& c : cases) {
        PlainReader reader(c.bits, 6000);
        RkTopoItemTable table(0, nullptr, nullptr, nullptr, 2);
        EXPECT_EQ(ReadTable(reader, table), 0u) << c.what;
        EXPECT_NE(reader.stream.GetStatus(), 0u) << c.what;
        // A failed read leaves neither bodies nor surfaces behind. Both counts are unsigned, so a
        // sum of 0 means that each is 0.
        EXPECT_EQ(table.CountItems() + table.CountSurfaces(), 0u) << c.what;
    }
}

// Creation and reading are separate results. B-rep data whose input ends after its Boolean is
// created and handed out although the read returns 0, whereas a refused type id gives a null item
// and status 1.
TEST(NativeTopoItemTable, FactoryRows) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bits;
        bool created;
        std::uint32_t type;
        std::uint32_t status;
        bool traced;
        bool read;
    };
    const Case cases[] = {
        {"multiple param vertex", PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(1000005); }),
         false, 0, 1, false, false},
        {"single wire body", PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(1000018); }), false, 0,
         1, false, false},
        {"context", PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(1000014); }), false, 0, 1,
         false, false},
        {"no type id", {}, false, 0, kRkgInputEnd, true, false},
        {"delayed B-rep data", PlainBits([](RkgSerialization& out) {
             out.WriteUnsignedInteger(1000012);
             // The Boolean after type id 1000012 selects the class: 0 gives the client form, which
             // needs just an index to be complete, and 1 gives full B-rep data.
             out.WriteBoolean(0);
             out.WriteInteger(RkClientBrepData::kNoClientIndex);
         }),
         true, kRkClientBrepDataType, 0, false, true},
        {"B-rep data", PlainBits([](RkgSerialization& out) {
             out.WriteUnsignedInteger(1000012);
             out.WriteBoolean(1);
         }),
         true, kRkBrepDataType, kRkgInputEnd, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlainReader reader(c.bits, 6000);
        // Starts out non-null, so a null afterwards proves that the factory cleared it.
        RkgCountedPtr<RkTopoItem> out(new RkUniqueVertex);
        // The count keeps running from row to row, so each row compares it with its value just
        // before the read.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const std::uint32_t read = ReadTopoItem(reader.stream, out);
        EXPECT_EQ(read, c.read ? 1u : 0u);
        EXPECT_EQ(reader.stream.GetStatus(), c.status);
        EXPECT_EQ(out.IsNull(), !c.created);
        if (c.created) {
            EXPECT_EQ(out->GetType(), c.type);
        }
        // Running out of input before the type id raises the trace count; a refused type id leaves
        // it alone. Rows that create an item are not checked for traces.
        if (c.traced) {
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
        } else if (!c.created) {
            EXPECT_EQ(palvex::detail::LastReadError().count, traces);
        }
    }
}

// An offset surface also enters the surface it is built on. Two offsets over one plane make a
// chain of three entries, and the call returns how many it added.
TEST(NativeTopoItemTable, CollectionEntersGeometryAndWhatItIsBuiltOn) {
    const SurfacePtr plane = palvex::test::Plane();
    SurfacePtr offset;
    ASSERT_EQ(MakeOffsetSurface(plane.GetPointer(), 1.0, offset), 0);
    SurfacePtr twice;
    ASSERT_EQ(MakeOffsetSurface(offset.GetPointer(), 1.0, twice), 0);
    RkMapPtrToPtr set;
    palvex::detail::MapGeometrySink sink(set);
    EXPECT_EQ(twice->CollectGeometry(sink), 3u);
    EXPECT_EQ(set.GetCount(), 3u);
    std::uintptr_t value = 0;
    // The plane was never passed to the sink itself; it is reached through both offsets.
    EXPECT_TRUE(set.Lookup(reinterpret_cast<std::uintptr_t>(plane.GetPointer()), value));
    // What the sink holds is not entered or walked again.
    EXPECT_EQ(offset->CollectGeometry(sink), 0u);

    // A table gathers its bodies' geometry and the geometry entered beside
    // them; every surface of the cube and each of its twelve edge curves.
    palvex::test::SolidFixture cube = palvex::test::UnitCube();
    RkTopoItemTable table(1, cube.context.GetPointer(), nullptr, nullptr, 2);
    table.RegisterItem(cube.data.Get(), true, 1, nullptr, nullptr);
    table.RegisterItem(twice.GetPointer(), false, 0, nullptr, nullptr);
    table.CollectGeometry();
    // Six face surfaces, twelve edge curves and the three surfaces of the offset chain make 21.
    // The chain's plane is an object of its own, so it does not coincide with a face of the cube.
    EXPECT_EQ(table.CollectedGeometry().GetCount(), 6u + 12u + 3u);

    RkSerializationWriteContext context(6000);
    RkSerialization stream;
    stream.SetWriteContext(&context);
    // The stream finds the set through the current table of its write context. With a context but
    // no current table there is none, and the answer is null.
    EXPECT_EQ(stream.GetCollectedGeometry(), nullptr);
    context.TopoContexts().SetCurrentTopoContext(&table);
    EXPECT_EQ(stream.GetCollectedGeometry(), &table.CollectedGeometry());
    context.TopoContexts().SetCurrentTopoContext(nullptr);
    stream.SetWriteContext(nullptr);
}

}  // namespace
