// Client B-rep data before and after its pieces are loaded, its on-demand
// reads, and the own format of the tessellation parameters those reads use.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkSerializationWriteContext.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "topology/RkClientBrepData.h"

namespace {

using palvex::test::SerializedBits;
using palvex::test::SurfacePtr;

// Passed for the constructor's last two arguments where a test gives no index.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// One version for the write context and the readers, so both sides agree on the stream's layout.
constexpr std::uint32_t kVersion = 8137;

using ClientPtr = RkgCountedPtr<RkClientBrepData>;
using FaceTessPtr = RkgCountedPtr<RkSolidFaceTessData>;

// Each call starts with a new write context, so two calls can be compared byte for byte without
// state left over from the first.
std::vector<std::uint8_t> Written(const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(kVersion);
    return SerializedBits(context, write);
}

// A stored face whose pool holds the given corners.
FaceTessPtr StoredFace(const RkgCountedPtr<RkPoolOfPoints>& pool) {
    FaceTessPtr face(new RkSolidFaceTessData());
    face->pool = pool;
    return face;
}

// The points go in by their order in the list. The pool is counted, so a stored face shares it and
// does not copy it.
RkgCountedPtr<RkPoolOfPoints> PoolThrough(std::initializer_list<Point3> points) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
    for (const Point3& p : points) {
        pool->AddPoint3d(p);
    }
    return pool;
}

TEST(RkClientBrepDataLoads, NothingLoadedAnswersTheEmptyDefaults) {
    RkClientBrepData first;
    RkClientBrepData second;
    const RkClientBrepData& constant = first;

    // Having nothing loaded is not reported as being empty: IsEmpty is false although the connex
    // and face counts are 0. Callers cannot use it to find out whether topology is present.
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_EQ(first.NumberOfConnexes(), 0u);
    EXPECT_EQ(first.FaceCount(), 0u);
    EXPECT_FALSE(first.IsSolid());
    EXPECT_FALSE(first.HasSingleConnex());
    EXPECT_FALSE(first.IsManifold());
    // Operations that need topology answer -1 here, while the plain queries above give 0 or false.
    EXPECT_EQ(first.BuildVertices(), -1);
    EXPECT_EQ(first.ComputeCoEdgeOrientations(), -1);
    EXPECT_EQ(first.GetFace(0), nullptr);
    EXPECT_EQ(constant.GetFace(0), nullptr);
    EXPECT_EQ(first.ReservedQuery(0, nullptr), -1);

    RkgArray<RkgCurve*> curves;
    RkgArray<RkgSurface*> surfaces;
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    EXPECT_EQ(first.GetCurves(curves), -1);
    EXPECT_EQ(first.GetSurfaces(surfaces), -1);
    // Without a context these would raise in the base: here they just fail.
    EXPECT_EQ(first.GetVertices(vertices), -1);
    EXPECT_EQ(first.GetEdges(edges), -1);
    EXPECT_EQ(first.GetCoEdges(coedges), -1);

    // One shared empty list, whichever form and instance asks.
    EXPECT_EQ(&first.Connexes(), &second.Connexes());
    EXPECT_EQ(&constant.Connexes(), &second.Connexes());
    EXPECT_EQ(first.Connexes().size, 0u);

    RkBrepData::FaceList faces;
    // Both lists start with one entry, so a size of 0 afterwards shows that GetFaces empties them
    // even though it answers -1.
    faces.Append(RkgCountedPtr<RkFace>(new RkFace()));
    RkgArray<RkFace*> plain;
    plain.Append(nullptr);
    EXPECT_EQ(first.GetFaces(faces, nullptr), -1);
    EXPECT_EQ(constant.GetFaces(plain, nullptr), -1);
    EXPECT_EQ(faces.size, 0u);
    EXPECT_EQ(plain.size, 0u);
}

TEST(RkClientBrepDataLoads, LoadedSurfacesGiveTheFaceCountAndLeaveFaceListsAlone) {
    // The second to fourth constructor arguments mark the topology, the surfaces and the
    // tessellation as loaded. Here only the surfaces are.
    RkClientBrepData client(0, 0, 1, 0, kNone, kNone);
    const SurfacePtr a = palvex::test::Plane(0.0);
    const SurfacePtr b = palvex::test::Plane(1.0);
    client.Surfaces().Append(a.GetPointer());
    client.Surfaces().Append(b.GetPointer());
    // Without topology, each loaded surface counts as one face: two planes, two faces.
    EXPECT_EQ(client.FaceCount(), 2u);

    RkBrepData::FaceList faces;
    faces.Append(RkgCountedPtr<RkFace>(new RkFace()));
    // GetFaces fails as it does with nothing loaded, but this time it leaves the caller's entry in
    // place.
    EXPECT_EQ(client.GetFaces(faces, nullptr), -1);
    EXPECT_EQ(faces.size, 1u);
    // Locals are destroyed in reverse order, so `a` and `b` let go of their planes before `client`
    // goes. Emptying the list here means that it holds no plane by then; the tests below clear
    // theirs for the same reason.
    client.Surfaces().Clear();
}

TEST(RkClientBrepDataLoads, LoadedTopologyAnswersFromItsOwnConnexes) {
    RkClientBrepData loaded(0, 1, 0, 0, kNone, kNone);
    RkClientBrepData other;
    EXPECT_NE(&loaded.Connexes(), &other.Connexes());
    // Loaded topology without connexes is a valid empty result: no faces, and GetFaces answers 0
    // where the cases above gave -1.
    EXPECT_EQ(loaded.FaceCount(), 0u);
    RkBrepData::FaceList faces;
    EXPECT_EQ(loaded.GetFaces(faces, nullptr), 0);
}

TEST(RkClientBrepDataLoads, StoredTessellationsServeOnlyWhenLoadedOrComplete) {
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolThrough({Point3(0, 0, 0), Point3(1, 2, 3)});
    RkGraphicParameters parameters;

    // One stored face while the description gives none: incomplete.
    RkClientBrepData incomplete;
    incomplete.StoredTessellations().Append(StoredFace(pool));
    RkgCountedPtr<RkArrayOfTessData> none;
    // The failure value is -1 seen as an unsigned number, and the result pointer stays null.
    EXPECT_EQ(incomplete.GetTessellation(parameters, none), 0xFFFFFFFFu);
    EXPECT_FALSE(none);

    // Marked loaded: a copy of the list, sharing the first pool met.
    RkClientBrepData loaded(0, 0, 0, 1, kNone, kNone);
    // The leading null entry checks two things: it keeps its place in the copy, so the indices
    // still match, and the search for a pool passes over it to the face at index 1.
    loaded.StoredTessellations().Append(FaceTessPtr());
    loaded.StoredTessellations().Append(StoredFace(pool));
    RkgCountedPtr<RkArrayOfTessData> result;
    ASSERT_EQ(loaded.GetTessellation(parameters, result), 0u);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Items.size, 2u);
    EXPECT_FALSE(result->Items.data[0]);
    EXPECT_EQ(result->Items.data[1].GetPointer(), loaded.StoredTessellations().data[1].GetPointer());
    EXPECT_EQ(result->PoolOfPoints.GetPointer(), pool.GetPointer());
    // The stored list keeps its entries: a second request gets them again.
    EXPECT_TRUE(loaded.StoredTessellations().data[1]);
}

// The three reads with what the stream holds before the B-rep record.
TEST(RkClientBrepDataLoads, ReadsFailWithoutAReadContextOrTopologyAndMarkNothing) {
    const std::vector<std::uint8_t> head = Written([](RkSerialization& out) {
        out.WriteInteger(0);
        out.WriteTypeId(1000012);
        out.WriteBoolean(1);
        out.WriteTypeId(1000012);
        out.WriteBoolean(1);
    });
    {
        // This stream has no read context attached, so the read fails although the bytes are
        // there, and the loaded mark stays off.
        RkDeserialization stream(head.data(), static_cast<std::uint32_t>(head.size()), 1);
        RkClientBrepData client;
        EXPECT_EQ(client.ReadTopology(stream), -1);
        EXPECT_EQ(client.IsTopologyLoaded(), 0);
    }
    {
        // Reading the surfaces needs the read context as well and fails in the same way.
        RkDeserialization stream(head.data(), static_cast<std::uint32_t>(head.size()), 1);
        RkClientBrepData client;
        EXPECT_EQ(client.ReadSurfaces(stream), -1);
        EXPECT_EQ(client.AreSurfacesLoaded(), 0);
    }
    {
        // A context, then a B-rep record that is not there: nothing loaded
        // and no table left current.
        PlainReader reader(head, kVersion);
        RkClientBrepData client;
        EXPECT_EQ(client.ReadTopology(reader.stream), -1);
        EXPECT_EQ(client.IsTopologyLoaded(), 0);
        EXPECT_EQ(client.NumberOfConnexes(), 0u);
        EXPECT_EQ(reader.context.TopoContexts().GetCurrentTable(), nullptr);
    }
    // Streams that break off early: a cut of 0 leaves no bytes at all and a cut of 1 leaves just
    // the first. A context is present, so the failure comes from the data.
    for (std::size_t cut = 0; cut < 2; ++cut) {
        PlainReader reader(std::vector<std::uint8_t>(head.begin(), head.begin() + static_cast<long>(cut)), kVersion);
        RkClientBrepData client;
        EXPECT_EQ(client.ReadTopology(reader.stream), -1) << cut;
        EXPECT_EQ(client.IsTopologyLoaded(), 0) << cut;
    }
}

TEST(RkClientBrepDataLoads, ReadTessellationTakesTheParametersOrRefusesTheStream) {
    RkGraphicParameters written;
    written.ChordHeight = 0.25;
    written.SizeToChordRatio = 80.0;
    // The accepted layout is an integer, an unsigned 0 and then the parameters. The refused stream
    // further down has 3 in place of the 0.
    const std::vector<std::uint8_t> good = Written([&](RkSerialization& out) {
        out.WriteInteger(0);
        out.WriteUnsignedInteger(0);
        written.Serialize(out);
    });
    {
        PlainReader reader(good, kVersion);
        RkClientBrepData client;
        // A face stored beforehand, so that the test can see the read replace the list and not add
        // to it.
        client.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0)})));
        // -1 cannot be taken for the streamed chord height of 0.25, so it shows whether the read
        // set the value.
        double chord = -1.0;
        ASSERT_EQ(client.ReadTessellation(reader.stream, chord), 0);
        EXPECT_DOUBLE_EQ(chord, 0.25);
        EXPECT_EQ(client.IsTessellationLoaded(), 1);
        // The library's own stream carries no results: the list follows them.
        EXPECT_EQ(client.StoredTessellations().size, 0u);
    }
    const std::vector<std::uint8_t> refused = Written([](RkSerialization& out) {
        out.WriteInteger(0);
        out.WriteUnsignedInteger(3);
    });
    {
        PlainReader reader(refused, kVersion);
        RkClientBrepData client;
        client.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0)})));
        double chord = -1.0;
        EXPECT_EQ(client.ReadTessellation(reader.stream, chord), -1);
        // A refused read still empties the stored list, so the old faces are gone after it; the
        // loaded mark and the caller's chord height are left as they were.
        EXPECT_EQ(client.StoredTessellations().size, 0u);
        EXPECT_EQ(client.IsTessellationLoaded(), 0);
        EXPECT_DOUBLE_EQ(chord, -1.0);
    }
    // Each prefix up to two bytes short of the whole is tried: with ten bytes, cuts 0 to 8. The
    // loop leaves out the prefix that lacks only the last byte.
    for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
        PlainReader reader(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)), kVersion);
        RkClientBrepData client;
        double chord = -1.0;
        EXPECT_EQ(client.ReadTessellation(reader.stream, chord), -1) << cut;
        EXPECT_EQ(client.IsTessellationLoaded(), 0) << cut;
    }
}

// Each block but the last takes away one condition and keeps the others, so a false result points
// to that condition. The last block meets them all.
TEST(RkClientBrepDataLoads, RetessellationNeedsSurfacesStoredFacesAndABox) {
    const SurfacePtr plane = palvex::test::Plane(0.0);
    {
        // The stored face has points and therefore a box; only the surfaces are missing.
        RkClientBrepData noSurfaces;
        noSurfaces.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0), Point3(1, 1, 0)})));
        EXPECT_FALSE(noSurfaces.TessellateStoredFaces(0, 0, 0, 0));
    }
    {
        RkClientBrepData noStored(0, 0, 1, 0, kNone, kNone);
        noStored.Surfaces().Append(plane.GetPointer());
        EXPECT_FALSE(noStored.TessellateStoredFaces(0, 0, 0, 0));
        noStored.Surfaces().Clear();
    }
    {
        // Stored faces without points have no box.
        RkClientBrepData noBox(0, 0, 1, 0, kNone, kNone);
        noBox.Surfaces().Append(plane.GetPointer());
        noBox.StoredTessellations().Append(StoredFace(RkgCountedPtr<RkPoolOfPoints>(new RkPoolOfPoints())));
        EXPECT_FALSE(noBox.TessellateStoredFaces(0, 0, 0, 0));
        noBox.Surfaces().Clear();
    }
    {
        // Two surfaces against one stored face is not an ordinary refusal: the mismatch raises the
        // strong assert where the cases above return false.
        RkClientBrepData tooManySurfaces(0, 0, 1, 0, kNone, kNone);
        tooManySurfaces.Surfaces().Append(plane.GetPointer());
        tooManySurfaces.Surfaces().Append(plane.GetPointer());
        tooManySurfaces.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0), Point3(1, 1, 0)})));
        EXPECT_THROW(tooManySurfaces.TessellateStoredFaces(0, 0, 0, 0), RkStrongAssertFailed);
        tooManySurfaces.Surfaces().Clear();
    }
    {
        // The band counts become the stripe tessellator's, and stay.
        RkClientBrepData client(0, 0, 1, 0, kNone, kNone);
        client.Surfaces().Append(plane.GetPointer());
        client.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0), Point3(1, 1, 0)})));
        // The last two arguments are the band counts: 3 comes back as u and 5 as v.
        EXPECT_TRUE(client.TessellateStoredFaces(0, 0, 3, 5));
        std::uint32_t u = 0;
        std::uint32_t v = 0;
        palvex::detail::GetStripeBandCounts(u, v);
        EXPECT_EQ(u, 3u);
        EXPECT_EQ(v, 5u);
        // The band counts outlive the client, so they are set back to 0 to keep this test from
        // affecting later ones.
        SetStripeBandCounts(0, 0);
        client.Surfaces().Clear();
    }
}

TEST(RkGraphicParametersStreaming, ParametersAndRecordsRoundTripTheirStreamedFields) {
    // The streamed fields get values that are easy to tell apart, so two fields read in the wrong
    // order show up in the checks.
    RkTessellationRecord written;
    written.SizeToChordRatio = 123.5;
    written.Angle = 17.25;
    written.Options = 0x46;
    written.ModelBox = Box3(Point3(-1, -2, -3), Point3(4, 5, 6));
    written.ChordHeight = 0.125;
    written.ExtraBandsFirst = 7;
    written.ExtraBandsSecond = 9;
    written.MinimumAngle = 33.0;  // not streamed
    written.TessellateAfterRead = 0;
    written.ByteOption2 = 1;
    written.ReadMode = 3;
    written.IntOption1 = 12;
    written.IntOption2 = 77;  // not streamed
    const std::vector<std::uint8_t> bytes = Written([&](RkSerialization& out) { written.Serialize(out); });

    PlainReader reader(bytes, kVersion);
    RkTessellationRecord read;
    // Deserialize gives 1 for success and 0 for failure, unlike the client's Read methods above,
    // which give 0 and -1.
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_DOUBLE_EQ(read.SizeToChordRatio, 123.5);
    EXPECT_DOUBLE_EQ(read.Angle, 17.25);
    EXPECT_EQ(read.Options, 0x46u);
    EXPECT_DOUBLE_EQ(read.ModelBox.min.y, -2.0);
    EXPECT_DOUBLE_EQ(read.ModelBox.max.z, 6.0);
    EXPECT_DOUBLE_EQ(read.ChordHeight, 0.125);
    EXPECT_EQ(read.ExtraBandsFirst, 7);
    EXPECT_EQ(read.ExtraBandsSecond, 9);
    // 33.0 was written to the field but not to the stream, so the new record keeps its own 10.0.
    // IntOption2 likewise stays 0 and does not become 77.
    EXPECT_DOUBLE_EQ(read.MinimumAngle, 10.0);
    EXPECT_EQ(read.TessellateAfterRead, 0);
    EXPECT_EQ(read.ByteOption2, 1);
    EXPECT_EQ(read.ReadMode, 3u);
    EXPECT_EQ(read.IntOption1, 12u);
    EXPECT_EQ(read.IntOption2, 0u);

    // Writing the read record again covers the streamed fields not checked one by one, such as the
    // box's other coordinates. MinimumAngle and IntOption2 differ between the two records, so
    // equal bytes also show that neither is streamed.
    const std::vector<std::uint8_t> again = Written([&](RkSerialization& out) { read.Serialize(out); });
    EXPECT_EQ(again, bytes);
}

TEST(RkGraphicParametersStreaming, TessellationStreamsAndCutStreamsFailWithAStatus) {
    // The stream starts with a set bool, which Deserialize refuses by returning 0 and putting a
    // status on the input.
    const std::vector<std::uint8_t> tessStream = Written([](RkSerialization& out) { out.WriteBool(1); });
    PlainReader reader(tessStream, kVersion);
    RkGraphicParameters read;
    // A marker value: if it is still 5.0 after the failure, the failed read has not overwritten
    // the angle.
    read.Angle = 5.0;
    EXPECT_EQ(read.Deserialize(reader.stream), 0u);
    EXPECT_NE(reader.stream.GetInput()->GetStatus(), 0u);
    EXPECT_DOUBLE_EQ(read.Angle, 5.0);

    RkGraphicParameters written;
    const std::vector<std::uint8_t> bytes = Written([&](RkSerialization& out) { written.Serialize(out); });
    // A cut stream must fail in the same way at each tried length, with the angle untouched even
    // where part of the data could be read.
    for (std::size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        PlainReader cutReader(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)),
                              kVersion);
        RkGraphicParameters partial;
        partial.Angle = 5.0;
        EXPECT_EQ(partial.Deserialize(cutReader.stream), 0u) << cut;
        EXPECT_NE(cutReader.stream.GetInput()->GetStatus(), 0u) << cut;
        EXPECT_DOUBLE_EQ(partial.Angle, 5.0) << cut;
    }
}

}  // namespace
