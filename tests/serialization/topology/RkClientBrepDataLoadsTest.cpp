// Client B-rep data before and after its pieces are loaded, its on-demand
// reads, and the own format of the tessellation parameters those reads use.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGeomSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkServerSerialization.h"
#include "serialization/tessellation/RkTessSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/TopoContextTables.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "support/TopologyCounts.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "topology/RkClientBrepData.h"

namespace {

using palvex::test::Counts;
using palvex::test::CountsOf;
using palvex::test::SerializedBits;
using palvex::test::SerializedBitsThrough;
using palvex::test::SolidFixture;
using palvex::test::SurfacePtr;

// Unsigned form of -1. It fills the last two constructor arguments of hand-made client bodies and
// is the start value of the table and item indices before a lookup.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The helpers that write and the readers that take their bytes share this version. Part of the
// stream layout depends on the version, so a writer and a reader given different ones could
// disagree on which fields are present.
constexpr std::uint32_t kVersion = 8137;

using ClientPtr = RkgCountedPtr<RkClientBrepData>;
using FaceTessPtr = RkgCountedPtr<RkSolidFaceTessData>;

std::vector<std::uint8_t> Written(const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(kVersion);
    return SerializedBits(context, write);
}

// A stored face whose pool holds the given corners.
FaceTessPtr StoredFace(const RkgCountedPtr<RkPoolOfPoints>& pool) {
    // The face gets a pool but no triangles, loops or strips. That is enough for tests of list
    // handling, but such a face has no box of its own, which the retessellation tests use as a
    // failing case.
    FaceTessPtr face(new RkSolidFaceTessData());
    face->pool = pool;
    return face;
}

// Points go in by list order and triangles address them by float offset, so the first point is at
// 0, the second at 3 and the third at 6.
RkgCountedPtr<RkPoolOfPoints> PoolThrough(std::initializer_list<Point3> points) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
    for (const Point3& p : points) {
        pool->AddPoint3d(p);
    }
    return pool;
}

// A stored face whose one triangle runs over the first two points: a face's
// box is that of its own triangles, not of the pool.
FaceTessPtr MeshedStoredFace(const RkgCountedPtr<RkPoolOfPoints>& pool) {
    FaceTessPtr face = StoredFace(pool);
    TriangleIndices triangle;
    // Corners are offsets into the coordinate floats, not point numbers: 0 is the first point and
    // 3 the second. The second point is used twice, so the triangle has no area, yet it still
    // spans a box. For the points (0,0,0) and (1,1,0) that box covers the unit square. The pool
    // must hold at least two points.
    triangle.SetPoints(0, 3, 3);
    face->triangles.Append(triangle);
    return face;
}

TEST(RkClientBrepDataLoads, NothingLoadedAnswersTheEmptyDefaults) {
    RkClientBrepData first;
    RkClientBrepData second;
    const RkClientBrepData& constant = first;

    // An unloaded body says it is not empty although its connex and face counts are zero. IsEmpty
    // therefore cannot tell a caller whether the topology has arrived; the loaded flags do that.
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_EQ(first.NumberOfConnexes(), 0u);
    EXPECT_EQ(first.FaceCount(), 0u);
    EXPECT_FALSE(first.IsSolid());
    EXPECT_FALSE(first.HasSingleConnex());
    EXPECT_FALSE(first.IsManifold());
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
    // The lists start with one entry each so that the calls below can be seen to clear them. With
    // nothing loaded GetFaces fails with -1 and also empties the caller's list.
    faces.Append(RkgCountedPtr<RkFace>(new RkFace()));
    RkgArray<RkFace*> plain;
    plain.Append(nullptr);
    EXPECT_EQ(first.GetFaces(faces, nullptr), -1);
    EXPECT_EQ(constant.GetFaces(plain, nullptr), -1);
    EXPECT_EQ(faces.size, 0u);
    EXPECT_EQ(plain.size, 0u);
}

TEST(RkClientBrepDataLoads, LoadedSurfacesGiveTheFaceCountAndLeaveFaceListsAlone) {
    // The second, third and fourth constructor arguments mark topology, surfaces and tessellation
    // as loaded. Here only the surfaces flag is set, so the body answers from a surface list that
    // the test fills by hand.
    RkClientBrepData client(0, 0, 1, 0, kNone, kNone);
    const SurfacePtr a = palvex::test::Plane(0.0);
    const SurfacePtr b = palvex::test::Plane(1.0);
    client.Surfaces().Append(a.GetPointer());
    client.Surfaces().Append(b.GetPointer());
    // Without topology the number of faces is the length of the surface list, one entry for each
    // face, so two planes give 2.
    EXPECT_EQ(client.FaceCount(), 2u);

    RkBrepData::FaceList faces;
    faces.Append(RkgCountedPtr<RkFace>(new RkFace()));
    // The call fails as it does with nothing loaded, but here the caller's list keeps its one
    // entry. A caller must not rely on a failed GetFaces having cleared the list.
    EXPECT_EQ(client.GetFaces(faces, nullptr), -1);
    EXPECT_EQ(faces.size, 1u);
    client.Surfaces().Clear();
}

TEST(RkClientBrepDataLoads, LoadedTopologyAnswersFromItsOwnConnexes) {
    // The topology is marked loaded but has no connexes. GetFaces then succeeds with 0 and an
    // empty list, where the unloaded body returns -1, so the result code separates "no faces" from
    // "not loaded yet".
    RkClientBrepData loaded(0, 1, 0, 0, kNone, kNone);
    RkClientBrepData other;
    EXPECT_NE(&loaded.Connexes(), &other.Connexes());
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
    // The result is unsigned, so failure shows as 0xFFFFFFFF and not as -1. The output pointer
    // stays null, and a caller has to test the code or the pointer before using the result.
    EXPECT_EQ(incomplete.GetTessellation(parameters, none), 0xFFFFFFFFu);
    EXPECT_FALSE(none);

    // Marked loaded: a copy of the list, sharing the first pool met.
    RkClientBrepData loaded(0, 0, 0, 1, kNone, kNone);
    // The null entry comes first on purpose. The search for a pool has to step over it to the
    // second face, and the copy has to keep it in place so that positions in the result still
    // match those in the stored list.
    loaded.StoredTessellations().Append(FaceTessPtr());
    loaded.StoredTessellations().Append(StoredFace(pool));
    RkgCountedPtr<RkArrayOfTessData> result;
    ASSERT_EQ(loaded.GetTessellation(parameters, result), 0u);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Items.size, 2u);
    EXPECT_FALSE(result->Items.data[0]);
    // Equal pointers show that only the list is copied. The result and the body share the same
    // face objects, so a change made to a face through one is seen through the other.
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
        // No read context is attached to this stream, in contrast to PlainReader further down. The
        // read has to give up with -1 and leave the loaded flag at 0, even though the bytes are
        // the same.
        RkDeserialization stream(head.data(), static_cast<std::uint32_t>(head.size()), 1);
        RkClientBrepData client;
        EXPECT_EQ(client.ReadTopology(stream), -1);
        EXPECT_EQ(client.IsTopologyLoaded(), 0);
    }
    {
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
    // The two shortest streams, empty and one byte long. They fail with a read context in place,
    // so here the missing data is the cause and not the missing context.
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
    // Layout of a tessellation answer: an integer, an unsigned result code, then the parameter
    // set. A code of 0 lets the read go on to the parameters; the refused stream below carries 3
    // there and stops.
    const std::vector<std::uint8_t> good = Written([&](RkSerialization& out) {
        out.WriteInteger(0);
        out.WriteUnsignedInteger(0);
        written.Serialize(out);
    });
    {
        PlainReader reader(good, kVersion);
        RkClientBrepData client;
        // A face is stored beforehand so that the test can see the list being replaced. A
        // successful read whose parameters bring no results leaves the list empty and does not
        // keep the old faces.
        client.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0)})));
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
        // A refusal still drops the stored faces, while the loaded flag stays 0 and the chord
        // keeps its start value of -1. After a failed read the caller therefore has neither the
        // old tessellation nor a new one.
        EXPECT_EQ(client.StoredTessellations().size, 0u);
        EXPECT_EQ(client.IsTessellationLoaded(), 0);
        EXPECT_DOUBLE_EQ(chord, -1.0);
    }
    // The longest prefix tried lacks two bytes. Nothing is claimed about a stream that lacks only
    // its last byte. Wherever the cut falls, the body must not be marked as loaded.
    for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
        PlainReader reader(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)), kVersion);
        RkClientBrepData client;
        double chord = -1.0;
        EXPECT_EQ(client.ReadTessellation(reader.stream, chord), -1) << cut;
        EXPECT_EQ(client.IsTessellationLoaded(), 0) << cut;
    }
}

namespace {

// The serving side's reader of tessellation streams, as a host derives it:
// it reads the parts and keeps the faces a first part gave.
class TessPartReader : public RkDeserialization {
public:
    TessPartReader(const std::vector<std::uint8_t>& bytes, std::uint32_t part)
        : RkDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1), context(kVersion) {
        // The part number must be set before the read, since it decides what is taken from the
        // stream. The context is a member and so is constructed after the base class; it can be
        // attached only here in the body, not through the base constructor.
        TessellationPart = part;
        SetReadContext(&context);
    }
    bool IsTessDeserialization() const override { return true; }
    bool KeepsStoredTessellation() const override { return true; }

private:
    RkDeserializationContext context;
};

// Writes the same header as a plain answer and then the parameters with their results, limited to
// one part. The parameters are not used up by this, so the test can call it for part 0 and again
// for part 1 on one object.
std::vector<std::uint8_t> WrittenPart(RkGraphicParameters& parameters, std::uint32_t part) {
    RkSerializationWriteContext context(kVersion);
    RkTessSerialization stream;
    stream.TessellationPart = part;
    // The test later compares a coordinate with exact equality, which goes with a tolerance of
    // zero here.
    stream.CoordinateTolerance = 0.0;
    return SerializedBitsThrough(stream, context, [&](RkSerialization& out) {
        out.WriteInteger(0);
        out.WriteUnsignedInteger(0);
        EXPECT_EQ(parameters.Serialize(out), 1u);
    });
}

}  // namespace

TEST(RkClientBrepDataLoads, ATessellationStreamWithResultsLoadsTheStoredFacesInTwoParts) {
    // A part-1 face read sets the process-wide largest loop count.
    struct LoopCountGuard {
        // The old value is taken when the guard is constructed, before either read. The destructor
        // puts it back even if an ASSERT leaves the test early, so the tests that follow do not
        // see the count set by this stream.
        std::uint16_t saved = TessMaxLoopCount;
        ~LoopCountGuard() { TessMaxLoopCount = saved; }
    } guard;
    RkGraphicParameters written;
    written.ChordHeight = 0.5;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(1, 1, 0)}) {
        pool->AddPoint3d(p);
    }
    // Four points make 12 coordinate floats, and the count set here is half of them. After both
    // parts are read the test wants all 12 back.
    pool->FirstPartCount = 6;
    written.Results->SetPoolOfPoints(pool.GetPointer());
    // The two faces differ only in their last corner, offset 6 for the third point and 9 for the
    // fourth. That is enough to show later that each face got its own triangle and that the order
    // was kept.
    for (const std::uint32_t last : {6u, 9u}) {
        FaceTessPtr face(new RkSolidFaceTessData());
        TriangleIndices triangle;
        triangle.SetPoints(0, 3, last);
        face->triangles.Append(triangle);
        // The reference count belongs to the object, so wrapping the raw pointer again adds an
        // owner instead of starting a second count. The results list then keeps the face alive
        // after the local pointer is gone.
        written.Results->Items.Append(RkgCountedPtr<RkTessData>(face.GetPointer()));
    }
    const std::vector<std::uint8_t> part0 = WrittenPart(written, 0);
    const std::vector<std::uint8_t> part1 = WrittenPart(written, 1);

    RkClientBrepData client;
    double chord = -1.0;
    {
        // Each part has its own reader and its own context, both gone before the next part starts.
        // What links the parts is the stored list in the client, which is why part 0 has to be
        // read before part 1.
        TessPartReader reader(part0, 0);
        ASSERT_EQ(client.ReadTessellation(reader, chord), 0);
    }
    EXPECT_DOUBLE_EQ(chord, 0.5);
    ASSERT_EQ(client.StoredTessellations().size, 2u);
    // The address is kept only for comparison. If part 1 built new faces instead of filling these,
    // the pointer check after the second read would fail.
    const RkSolidFaceTessData* const first = client.StoredTessellations().data[0].GetPointer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->triangles.size, 0u) << "triangles come with part 1";
    {
        TessPartReader reader(part1, 1);
        ASSERT_EQ(client.ReadTessellation(reader, chord), 0);
        EXPECT_EQ(reader.GetInput()->GetStatus(), 0u);
    }
    ASSERT_EQ(client.StoredTessellations().size, 2u);
    EXPECT_EQ(client.StoredTessellations().data[0].GetPointer(), first) << "part 1 completes the same faces";
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const RkSolidFaceTessData& face = *client.StoredTessellations().data[i];
        ASSERT_EQ(face.triangles.size, 1u);
        EXPECT_EQ(face.triangles.data[0].corners[2].point, i == 0 ? 6u : 9u);
        ASSERT_TRUE(face.pool);
        EXPECT_EQ(face.pool->Coordinates.size, 12u);
        // Offset 9 is the x of the fourth point (1, 1, 0). It lies in the second half of the
        // floats, beyond the count of 6 set above, so this shows that the later coordinates
        // arrived too.
        EXPECT_EQ(face.pool->Coordinates.data[9], 1.0f);
    }
    EXPECT_EQ(client.IsTessellationLoaded(), 1);
}

TEST(RkClientBrepDataLoads, RetessellationNeedsSurfacesStoredFacesAndABox) {
    const SurfacePtr plane = palvex::test::Plane(0.0);
    {
        // The stored face has points, but the surfaces were never marked as loaded, so there is
        // nothing to evaluate and the call returns false. The blocks after this one each take away
        // another requirement.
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
        // Stored faces without points of their own have no box, whatever
        // their pool holds.
        RkClientBrepData unmeshed(0, 0, 1, 0, kNone, kNone);
        unmeshed.Surfaces().Append(plane.GetPointer());
        unmeshed.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0), Point3(1, 1, 0)})));
        EXPECT_FALSE(unmeshed.TessellateStoredFaces(0, 0, 0, 0));
        unmeshed.Surfaces().Clear();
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
        RkClientBrepData tooManySurfaces(0, 0, 1, 0, kNone, kNone);
        tooManySurfaces.Surfaces().Append(plane.GetPointer());
        tooManySurfaces.Surfaces().Append(plane.GetPointer());
        tooManySurfaces.StoredTessellations().Append(StoredFace(PoolThrough({Point3(0, 0, 0), Point3(1, 1, 0)})));
        // Surfaces and stored faces are matched by position, so two surfaces against one face is
        // treated as a broken rule and raises. Missing surfaces, faces or boxes are ordinary cases
        // and only return false.
        EXPECT_THROW(tooManySurfaces.TessellateStoredFaces(0, 0, 0, 0), RkStrongAssertFailed);
        tooManySurfaces.Surfaces().Clear();
    }
    {
        // The band counts become the iso-line counts, and stay.
        RkClientBrepData client(0, 0, 1, 0, kNone, kNone);
        client.Surfaces().Append(plane.GetPointer());
        client.StoredTessellations().Append(MeshedStoredFace(PoolThrough({Point3(0, 0, 0), Point3(1, 1, 0)})));
        // The third argument becomes the count of lines of constant v and the fourth that of
        // constant u. They can be read back after the call has returned, because the call does not
        // restore the earlier counts.
        EXPECT_TRUE(client.TessellateStoredFaces(0, 0, 3, 5));
        std::uint32_t isoLineCountV = 0;
        std::uint32_t isoLineCountU = 0;
        palvex::detail::GetIsoLineCounts(isoLineCountV, isoLineCountU);
        EXPECT_EQ(isoLineCountV, 3u);
        EXPECT_EQ(isoLineCountU, 5u);
        // Only the low bytes, as the parameter set keeps them: a negative
        // count asks for 255 lines, not for four billion.
        EXPECT_TRUE(client.TessellateStoredFaces(0, 0, 0x103, -1));
        palvex::detail::GetIsoLineCounts(isoLineCountV, isoLineCountU);
        EXPECT_EQ(isoLineCountV, 3u);
        EXPECT_EQ(isoLineCountU, 255u);
        // The counts outlive the client body, so the test sets them back to zero itself. Otherwise
        // later tessellations in the same process could start from 3 and 255 lines.
        SetIsoLineCounts(0, 0);
        client.Surfaces().Clear();
    }
}

// The outer loop of the patch [0, u] x [0, v] as one closed stripe, ten
// points a side on the surface itself.
void AddPatchLoop(const RkgSurface& surface, double u, double v, RkPoolOfPoints& pool, RkSolidFaceTessData& face) {
    // The first corner is repeated as the fifth, so side number s always runs from corner s to
    // corner s + 1 without a special case for the last side.
    const Point2 corners[5] = {{0, 0}, {u, 0}, {u, v}, {0, v}, {0, 0}};
    RkArrayOfStripes loop;
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    std::uint32_t first = 0;
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < 10; ++k) {
            // k runs from 0 to 9, so a side never writes its own end point; the next side starts
            // with it. With u = 90, point 3 of the first side is at (27, 0). The four sides give
            // 40 entries.
            const Point2 uv(corners[side].x + (corners[side + 1].x - corners[side].x) * k / 10.0,
                            corners[side].y + (corners[side + 1].y - corners[side].y) * k / 10.0);
            Point3 p;
            ASSERT_EQ(surface.EvaluatePoint(uv, p), 0);
            const std::uint32_t index = pool.AddPoint3d(p);
            first = side == 0 && k == 0 ? index : first;
            stripe->pointIndices.Append(index);
            stripe->uvs.Append(UVFloatPair{static_cast<float>(uv.x), static_cast<float>(uv.y)});
        }
    }
    // Entry 41 closes the stripe. It reuses the pool index of the very first point instead of
    // adding that point again, and the first uv with it, so both ends of the loop are the same
    // pool point.
    stripe->pointIndices.Append(first);
    stripe->uvs.Append(UVFloatPair{0.0f, 0.0f});
    loop.stripes.Append(stripe);
    face.loopStripes.Append(loop);
    // The flag list runs parallel to the loop list, so one flag is added for the one loop.
    face.loopFlags.Append(1);
}

TEST(RkClientBrepDataLoads, RetessellationFillsAndTriangulatesAStoredSphereFace) {
    SurfacePtr sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 2.0, sphere), 0);
    // The loop of the patch [0, 90] x [0, 45] degrees, ten points a side,
    // on the sphere itself.
    // Triangles with normals need a pool that holds them.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    FaceTessPtr face = StoredFace(pool);
    ASSERT_NO_FATAL_FAILURE(AddPatchLoop(*sphere, 90, 45, *pool, *face));
    RkClientBrepData client(0, 0, 1, 0, kNone, kNone);
    client.Surfaces().Append(sphere.GetPointer());
    client.StoredTessellations().Append(face);
    ASSERT_TRUE(client.TessellateStoredFaces(0, 0, 0, 0));
    // Until the fill pass ran here, such a face was left as it was.
    EXPECT_EQ(face->gridCountU, 1);
    EXPECT_EQ(face->gridCountV, 1);
    // A sphere curves in both directions, so corners on the boundary alone do not follow it and
    // the fill pass adds inner stripes. The cylinder tests below expect none.
    ASSERT_GT(face->fillStripes.size, 0u);
    // The mesher may give separate triangles or strips. The sum accepts either form and fails only
    // when the face has no mesh at all.
    EXPECT_GT(face->triangles.size + face->triangleStrips.size, 0u);
    client.Surfaces().Clear();
}

TEST(RkClientBrepDataLoads, RetessellationWithBandCountsDrawsTheIsoCurvesOfAStoredCylinderFace) {
    SurfacePtr cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    // The loop of the patch [0, 90] degrees x [0, 5], ten points a side, on
    // the cylinder itself.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    FaceTessPtr face = StoredFace(pool);
    ASSERT_NO_FATAL_FAILURE(AddPatchLoop(*cylinder, 90, 5, *pool, *face));
    RkClientBrepData client(0, 0, 1, 0, kNone, kNone);
    client.Surfaces().Append(cylinder.GetPointer());
    client.StoredTessellations().Append(face);
    // No lines of constant v, three of constant u. Until the iso-curve pass
    // was there, a face asked for band counts was left as it was.
    ASSERT_TRUE(client.TessellateStoredFaces(0, 0, 0, 3));
    // Reset directly after the call, ahead of the many checks below, so that one of them stopping
    // the test does not leave the count of 3 behind for others.
    SetIsoLineCounts(0, 0);
    // The fill pass ran: a cylinder face of few loops gets its counts only.
    EXPECT_EQ(face->gridCountU, 1000);
    EXPECT_EQ(face->gridCountV, 1);
    EXPECT_EQ(face->fillStripes.size, 0u);
    ASSERT_EQ(face->auxStripes1.size, 3u);
    EXPECT_EQ(face->auxStripes2.size, 0u);
    // The patch is open in u, so its two sides are already boundaries and three lines cut it into
    // four equal bands: 90 / 4 = 22.5, then 45 and 67.5.
    const double expected[3] = {22.5, 45.0, 67.5};
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(face->auxStripes1.data[i].stripes.size, 1u);
        const RkStripe& line = *face->auxStripes1.data[i].stripes.data[0];
        ASSERT_GE(line.uvs.size, 2u);
        EXPECT_NEAR(line.uvs.data[0].u, expected[i], 1e-4);
        EXPECT_EQ(line.uvs.data[0].v, 0.0f);
        EXPECT_EQ(line.uvs.data[line.uvs.size - 1].v, 5.0f);
        for (std::uint32_t k = 0; k < line.pointIndices.size; ++k) {
            // The stored indices are float offsets, so they are added to the data pointer
            // directly, without multiplying by three. The pool is read again here because the
            // tessellation adds its own points to it.
            const float* xyz = pool->Coordinates.data + line.pointIndices.data[k];
            EXPECT_NEAR(std::hypot(xyz[0], xyz[1]), 2.0, 1e-5) << "on the cylinder";
        }
    }
    EXPECT_GT(face->triangles.size + face->triangleStrips.size, 0u);
    client.Surfaces().Clear();
}

TEST(RkClientBrepDataLoads, RetessellationOfAStoredFullCylinderFaceCentresItsIsoCurvesAndClosesTheSeam) {
    SurfacePtr cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    // The whole turn [0, 360] degrees x [0, 5]: its left and right sides lie
    // on the seam, one pool point of each pair at either side.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    FaceTessPtr face = StoredFace(pool);
    ASSERT_NO_FATAL_FAILURE(AddPatchLoop(*cylinder, 360, 5, *pool, *face));
    RkClientBrepData client(0, 0, 1, 0, kNone, kNone);
    client.Surfaces().Append(cylinder.GetPointer());
    client.StoredTessellations().Append(face);
    ASSERT_TRUE(client.TessellateStoredFaces(0, 0, 0, 3));
    SetIsoLineCounts(0, 0);
    EXPECT_EQ(face->gridCountU, 1000);
    EXPECT_EQ(face->gridCountV, 1);
    EXPECT_EQ(face->fillStripes.size, 0u);
    // Closed over the box: the three lines sit at the middles of three equal
    // bands, none on the seam (an open box would put them at 90, 180, 270).
    ASSERT_EQ(face->auxStripes1.size, 3u);
    EXPECT_EQ(face->auxStripes2.size, 0u);
    // Three bands over the full turn are 360 / 3 = 120 degrees wide, and their middles are 60, 180
    // and 300.
    const double expected[3] = {60.0, 180.0, 300.0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(face->auxStripes1.data[i].stripes.size, 1u) << i;
        const RkStripe& line = *face->auxStripes1.data[i].stripes.data[0];
        ASSERT_GE(line.uvs.size, 2u);
        EXPECT_NEAR(line.uvs.data[0].u, expected[i], 1e-4) << i;
        EXPECT_EQ(line.uvs.data[0].v, 0.0f) << i;
        EXPECT_EQ(line.uvs.data[line.uvs.size - 1].v, 5.0f) << i;
        const float* xyz = pool->Coordinates.data + line.pointIndices.data[0];
        const double angle = expected[i] * std::numbers::pi / 180.0;
        // Checks the place on the cylinder and not only its parameter. For the first line, at 60
        // degrees with radius 2, x must be 1.0 and y about 1.732.
        EXPECT_NEAR(xyz[0], 2.0 * std::cos(angle), 1e-5) << i;
        EXPECT_NEAR(xyz[1], 2.0 * std::sin(angle), 1e-5) << i;
    }
    // The mesh wraps the whole turn: its area is that of the prism on the
    // stored ten-gon, nothing missing at the seam and nothing doubled.
    ASSERT_GT(face->triangles.size, 0u);
    double area = 0.0;
    for (std::uint32_t i = 0; i < face->triangles.size; ++i) {
        const TriangleIndices& t = face->triangles.data[i];
        const float* a = pool->Coordinates.data + t.corners[0].point;
        const float* b = pool->Coordinates.data + t.corners[1].point;
        const float* c = pool->Coordinates.data + t.corners[2].point;
        const double e[2][3] = {{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, {c[0] - a[0], c[1] - a[1], c[2] - a[2]}};
        // Half the length of the cross product of two edges from the same corner. The sign is
        // lost, so triangles facing either way add up, and a part covered twice makes the total
        // too large instead of cancelling out.
        area += 0.5 * std::sqrt(std::pow(e[0][1] * e[1][2] - e[0][2] * e[1][1], 2) +
                                std::pow(e[0][2] * e[1][0] - e[0][0] * e[1][2], 2) +
                                std::pow(e[0][0] * e[1][1] - e[0][1] * e[1][0], 2));
    }
    // Height 5 times ten chords of length 2 * 2 * sin(18 degrees), about 1.236, gives about 61.8.
    // The smooth cylinder would have 62.83, which is outside the tolerance of a thousandth, and so
    // would be a lost or doubled side of about 6.18.
    const double prism = 5.0 * 10.0 * 2.0 * 2.0 * std::sin(std::numbers::pi / 10.0);
    EXPECT_NEAR(area, prism, 1e-3 * prism);
    client.Surfaces().Clear();
}

// ---- the loads from the serving side's streams ----

// The client's geometry deserializer over the bytes of one answer.
class GeometryReader final : public RkDeserialization {
public:
    // The context belongs to the caller and is used by more than one reader. Tables and surfaces
    // registered by an earlier answer can therefore be found by the next, and the context has to
    // live at least as long as the stream.
    GeometryReader(const std::vector<std::uint8_t>& bytes, RkDeserializationContext& context)
        : RkDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        SetReadContext(&context);
    }
    bool IsGeometryDeserialization() const override { return true; }
};

// A body on the serving side: its context's table written as a list with the
// body delayed (the model's stream), then the answers to the geometry
// requests, each the client index and the body in a mode with the body's
// table current.
struct ServingSide {
    ServingSide(RkBrepData& body, std::uint32_t version, bool compressOption = false)
        : body(body), context(version), server(modelFile.Get()) {
        // The option affects where a flag stands in the geometry records, so it is set before
        // anything is written. The client side must be given the same version and option to read
        // the bytes.
        context.FileInfo().SetBrepCompressed(compressOption);
        double unit = 1.0;
        EXPECT_EQ(context.TopoContexts().Register(&body, 1, &unit, nullptr), 1u);
        RkServerSerialization serving(&server, 1);
        model = SerializedBitsThrough(serving, context,
                                      [&](RkSerialization& s) { WriteTopoItemTableList(context.TopoContexts(), s); });
    }

    // Mode 1 gives the face surfaces, mode 2 the topology and mode 0 the whole body. Each call
    // looks up the table that holds the body, makes it current for the write and clears it again,
    // so that no table is left selected between answers.
    std::vector<std::uint8_t> Geometry(std::int32_t mode) {
        std::uint32_t table = kNone;
        std::uint32_t item = kNone;
        context.TopoContexts().FindItem(&body, table, item);
        context.TopoContexts().SelectCurrentTopoContext(static_cast<std::int32_t>(table));
        RkGeomSerialization writer(mode);
        std::vector<std::uint8_t> bits = SerializedBitsThrough(writer, context, [&](RkSerialization& s) {
            // The client index comes before the body record. It is 0 because each side holds just
            // one body.
            s.WriteInteger(0);
            body.Serialize(s);
        });
        context.TopoContexts().SetCurrentTopoContext(nullptr);
        return bits;
    }

    RkBrepData& body;
    RkSerializationWriteContext context;
    RkgCountedPtr<RkModelFile> modelFile{new RkModelFile};
    // Built from the model file pointer, so it must stay declared after modelFile: members are
    // initialised in order of declaration, whatever the order in the initialiser list.
    RkModelFileServer server;
    std::vector<std::uint8_t> model;
};

// The client side: the model's stream read into a read context, whose one
// table holds the client body.
struct ClientSide {
    ClientSide(const std::vector<std::uint8_t>& model, std::uint32_t version, bool compressOption = false)
        : context(version) {
        context.FileInfo().SetBrepCompressed(compressOption);
        RkDeserialization stream(model.data(), static_cast<std::uint32_t>(model.size()), 1);
        stream.SetReadContext(&context);
        EXPECT_EQ(ReadTopoItemTableList(context.TopoContexts(), stream), 1);
        RkgCountedObject* item = nullptr;
        GetTopoItemByIndex(context.TopoContexts(), item, 0, 0);
        // The body was the only item registered, so it is item 0 of table 0. The cast gives null
        // if something else was read. The raw pointer does not keep the body alive, so code that
        // needs it after this object is gone has to take a counted pointer.
        client = dynamic_cast<RkClientBrepData*>(item);
    }

    std::int32_t ReadSurfaces(const std::vector<std::uint8_t>& bits) {
        GeometryReader stream(bits, context);
        // The stream is passed on with the client index still unread, in contrast to ReadTopology
        // below, which takes the index off first. Changing one to match the other would shift all
        // later reads.
        const std::int32_t read = client->ReadSurfaces(stream);
        status = stream.GetStatus();
        return read;
    }
    // The client index routes the answer to the body before its read.
    std::int32_t ReadTopology(const std::vector<std::uint8_t>& bits) {
        GeometryReader stream(bits, context);
        std::int32_t index = -1;
        if (stream.ReadInteger(index) == 0 || index != 0) {
            // A separate code for an answer that never reached the body. The status member is not
            // updated on this path and still holds the value of the read before it.
            return -2;
        }
        const std::int32_t read = client->ReadTopology(stream);
        status = stream.GetStatus();
        return read;
    }

    RkDeserializationContext context;
    RkClientBrepData* client = nullptr;
    std::uint32_t status = 0;
};

// Two surfaces count as equal when they serialize to the same bytes. This compares their contents
// where the objects themselves are different, as on the two sides of a transfer.
std::vector<std::uint8_t> SurfaceBits(const RkgSurface& surface) {
    return PlainBits([&](RkgSerialization& out) { surface.Serialize(out); });
}

TEST(RkClientBrepDataLoads, SurfacesThenTopologyLoadFromTheServingSidesStreams) {
    struct Case {
        const char* what;
        SolidFixture (*make)();
        std::uint32_t version;
        std::int32_t topologyMode;
        // The counts pin the structure. For the cube they end with 24 coedges, two for each of its
        // 12 edges, and 8 vertices.
        Counts counts;
    };
    const Case cases[] = {
        {"cube", [] { return palvex::test::UnitCube(true); }, 8227, 2, {1, 1, 6, 6, 24, 12, 8}},
        {"cylinder", [] { return palvex::test::ClosedCylinder(); }, 8227, 2, {1, 1, 3, 3, 6, 3, 2}},
        {"cube below 6174", [] { return palvex::test::UnitCube(true); }, 6000, 2, {1, 1, 6, 6, 24, 12, 8}},
        {"cylinder at 3279", [] { return palvex::test::ClosedCylinder(); }, 3279, 2, {1, 1, 3, 3, 6, 3, 2}},
        {"cube whole after its surfaces",
         [] { return palvex::test::UnitCube(true); },
         8227,
         0,
         {1, 1, 6, 6, 24, 12, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolidFixture solid = c.make();
        ASSERT_EQ(solid.data->BuildVertices(), 0);
        // One face gets a tolerance of its own before anything is written. If the tolerances were
        // lost or given to the wrong face, the comparison with the source faces below would fail.
        solid.faces.front()->SetTolerance(0.25);
        ServingSide serving(*solid.data, c.version);
        // Both answers come from one write context, surfaces first, which is also the order in
        // which the client loads them. The second serving at the end repeats that order, since its
        // bytes are compared with these.
        const std::vector<std::uint8_t> surfaces = serving.Geometry(1);
        const std::vector<std::uint8_t> topology = serving.Geometry(c.topologyMode);

        ClientSide side(serving.model, c.version);
        ASSERT_NE(side.client, nullptr);
        RkClientBrepData& client = *side.client;
        EXPECT_EQ(client.GetContextIndex(), 0u);
        EXPECT_EQ(client.FaceCount(), 0u);

        ASSERT_EQ(side.ReadSurfaces(surfaces), 0);
        EXPECT_EQ(side.status, 0u);
        EXPECT_EQ(client.AreSurfacesLoaded(), 1);
        EXPECT_EQ(client.IsTopologyLoaded(), 0);
        EXPECT_EQ(side.context.TopoContexts().GetCurrentTable(), nullptr);
        ASSERT_EQ(client.FaceCount(), c.counts.faces);
        ASSERT_EQ(client.Surfaces().size, c.counts.faces);
        for (std::uint32_t i = 0; i < c.counts.faces; ++i) {
            ASSERT_TRUE(client.Surfaces().data[i]) << i;
            EXPECT_EQ(SurfaceBits(*client.Surfaces().data[i]), SurfaceBits(*solid.faces[i]->Surface())) << i;
        }
        RkBrepData::FaceList untouched;
        untouched.Append(RkgCountedPtr<RkFace>(new RkFace()));
        EXPECT_EQ(client.GetFaces(untouched, nullptr), -1);
        EXPECT_EQ(untouched.size, 1u);

        ASSERT_EQ(side.ReadTopology(topology), 0);
        EXPECT_EQ(side.status, 0u);
        EXPECT_EQ(client.IsTopologyLoaded(), 1);
        EXPECT_EQ(side.context.TopoContexts().GetCurrentTable(), nullptr);
        ASSERT_TRUE(client.TopoContext());
        EXPECT_EQ(CountsOf(client), c.counts);
        // The faces stand on the surfaces loaded first, not on copies, with
        // the source's orientations and tolerances.
        RkBrepData::FaceList faces;
        RkBrepData::FaceList sourceFaces;
        RkgArray<std::uint8_t> senses;
        RkgArray<std::uint8_t> sourceSenses;
        // The qualified call skips the client's override and runs the base class version, which
        // walks the loaded topology and also gives the orientations.
        ASSERT_EQ(client.RkBrepData::GetFaces(faces, &senses), 0);
        ASSERT_EQ(solid.data->GetFaces(sourceFaces, &sourceSenses), 0);
        ASSERT_EQ(faces.size, client.Surfaces().size);
        ASSERT_EQ(senses.size, faces.size);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            EXPECT_EQ(faces.data[i]->Surface().GetPointer(), client.Surfaces().data[i].GetPointer()) << i;
            EXPECT_EQ(senses.data[i], sourceSenses.data[i]) << i;
            EXPECT_EQ(faces.data[i]->GetTolerance(), sourceFaces.data[i]->GetTolerance()) << i;
        }

        // The loaded body served again gives the same streams.
        ServingSide again(client, c.version);
        EXPECT_EQ(again.model, serving.model);
        EXPECT_EQ(again.Geometry(1), surfaces);
        EXPECT_EQ(again.Geometry(c.topologyMode), topology);
    }
}

TEST(RkClientBrepDataLoads, TheFaceSurfacesOutliveTheTableThatReadThem) {
    SolidFixture cube = palvex::test::UnitCube();
    ServingSide serving(*cube.data, 8227);
    const std::vector<std::uint8_t> surfaces = serving.Geometry(1);
    RkgCountedPtr<RkClientBrepData> kept;
    {
        ClientSide side(serving.model, 8227);
        // Takes a counted reference while the client side still exists. At the end of the block
        // the context and its tables go, and the body with its surfaces must remain usable through
        // this pointer alone.
        kept = side.client;
        ASSERT_EQ(side.ReadSurfaces(surfaces), 0);
    }
    ASSERT_EQ(kept->Surfaces().size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(SurfaceBits(*kept->Surfaces().data[i]), SurfaceBits(*cube.faces[i]->Surface())) << i;
    }
}

TEST(RkClientBrepDataLoads, AFaceWithoutSurfaceLoadsAsANullEntry) {
    const palvex::test::ContextPtr context(new RkTopoContext);
    const SurfacePtr plane = palvex::test::Plane(1.0);
    const palvex::test::BrepPtr body =
        palvex::test::Brep(context, {palvex::test::Face(nullptr), palvex::test::Face(plane.GetPointer())}, 0);
    ServingSide serving(*body, 8227);
    ClientSide side(serving.model, 8227);
    ASSERT_EQ(side.ReadSurfaces(serving.Geometry(1)), 0);
    ASSERT_EQ(side.client->Surfaces().size, 2u);
    // The missing surface keeps its place as a null entry, so entry i still belongs to face i and
    // the count stays 2. Code that walks the surface list has to expect nulls.
    EXPECT_FALSE(side.client->Surfaces().data[0]);
    ASSERT_TRUE(side.client->Surfaces().data[1]);
    EXPECT_EQ(SurfaceBits(*side.client->Surfaces().data[1]), SurfaceBits(*plane));
    EXPECT_EQ(side.client->FaceCount(), 2u);
}

// The compressed flag of a geometry record stands where the reader looks for
// it: from 6174 always, below only with the file's compression option.
TEST(RkClientBrepDataLoads, GeometryRecordsCarryTheCompressedFlagWhereTheReaderExpectsIt) {
    struct Case {
        std::uint32_t version;
        bool option;
        bool flag;
    };
    // The rows sit on both sides of the limit. Version 6174 has the flag even without the option,
    // and 6173 has it only with the option.
    const Case cases[] = {{8227, false, true}, {6174, false, true}, {6173, false, false}, {6173, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " option " << c.option);
        SolidFixture cube = palvex::test::UnitCube();
        ServingSide serving(*cube.data, c.version, c.option);
        const std::vector<std::uint8_t> answers[] = {serving.Geometry(1), serving.Geometry(2)};
        for (const std::int32_t mode : {1, 2}) {
            SCOPED_TRACE(mode);
            PlainReader reader(answers[mode - 1], c.version);
            std::int32_t index = -1;
            std::uint32_t type = 0;
            std::uint32_t full = 0;
            std::int32_t written = -1;
            ASSERT_EQ(reader.stream.ReadInteger(index), 1u);
            ASSERT_EQ(reader.stream.ReadTypeId(type), 1u);
            ASSERT_EQ(reader.stream.ReadBoolean(full), 1u);
            ASSERT_EQ(reader.stream.ReadInteger(written), 1u);
            EXPECT_EQ(type, kRkBrepDataType);
            EXPECT_EQ(full, 1u);
            EXPECT_EQ(written, mode);
            if (c.flag) {
                // Starts at 1 so that the 0 expected below must have come from the stream. Even
                // with the option on, the flag says that the record itself is not compressed. The
                // base value further down is preset in the same way.
                std::uint32_t compressed = 1;
                ASSERT_EQ(reader.stream.ReadBoolean(compressed), 1u);
                EXPECT_EQ(compressed, 0u);
            }
            // Then the item data: an empty base block's Boolean 0.
            std::uint32_t base = 1;
            ASSERT_EQ(reader.stream.ReadBoolean(base), 1u);
            EXPECT_EQ(base, 0u);
        }
        // The same answers are then loaded in full. A flag written where the reader does not look
        // for it would shift every later field, and these loads would fail.
        ClientSide side(serving.model, c.version, c.option);
        ASSERT_EQ(side.ReadSurfaces(answers[0]), 0);
        EXPECT_EQ(side.client->FaceCount(), 6u);
        ASSERT_EQ(side.ReadTopology(answers[1]), 0);
        EXPECT_EQ(side.client->FaceCount(), 6u);
    }
}

// Bits of a face-surfaces answer up to its face surface section.
void WriteFaceSurfacesHead(RkgSerialization& out) {
    // The fields in order are client index, type, the full marker, mode 1 and the compressed flag.
    // That flag is written unconditionally, so these bits suit only versions that carry it, such
    // as the 8227 used by the rows below.
    out.WriteInteger(0);
    out.WriteUnsignedInteger(kRkBrepDataType);
    out.WriteBoolean(1);
    out.WriteInteger(1);
    out.WriteBoolean(0);
    // An empty base block, the flags.
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(0);
    out.WriteCharacter(0);
}

TEST(RkClientBrepDataLoads, DamagedAnswersFailAndLoadNothing) {
    SolidFixture cube = palvex::test::UnitCube(true);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    ServingSide serving(*cube.data, 8227);
    const std::vector<std::uint8_t> surfaces = serving.Geometry(1);
    const std::vector<std::uint8_t> topology = serving.Geometry(2);
    for (std::size_t size = 0; size < surfaces.size(); ++size) {
        // Each length gets a new client side, because a failed read may already have changed the
        // context. Every proper prefix is tried, also the one short by a single byte, so here no
        // byte of the answer can be spared.
        ClientSide side(serving.model, 8227);
        const std::vector<std::uint8_t> cut(surfaces.begin(), surfaces.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(side.ReadSurfaces(cut), -1) << size;
        EXPECT_NE(side.status, 0u) << size;
        EXPECT_EQ(side.client->AreSurfacesLoaded(), 0) << size;
        EXPECT_EQ(side.client->FaceCount(), 0u) << size;
        EXPECT_EQ(side.context.TopoContexts().GetCurrentTable(), nullptr) << size;
    }
    // The index read by the caller leaves four bytes at least.
    for (std::size_t size = 4; size < topology.size(); ++size) {
        ClientSide side(serving.model, 8227);
        ASSERT_EQ(side.ReadSurfaces(surfaces), 0);
        const std::vector<std::uint8_t> cut(topology.begin(), topology.begin() + static_cast<std::ptrdiff_t>(size));
        const std::int32_t read = side.ReadTopology(cut);
        EXPECT_NE(read, 0) << size;
        EXPECT_EQ(side.client->IsTopologyLoaded(), 0) << size;
        EXPECT_EQ(side.client->NumberOfConnexes(), 0u) << size;
        EXPECT_EQ(side.context.TopoContexts().GetCurrentTable(), nullptr) << size;
        // Only a result of -1 comes from the body's own read. For -2 the status would still be the
        // 0 left by the surface load above.
        if (read == -1) {
            EXPECT_NE(side.status, 0u) << size;
        }
    }

    struct Row {
        const char* what;
        std::vector<std::uint8_t> bits;
    };
    const Row rows[] = {
        {"2^30 face surfaces in a short stream", PlainBits([](RkgSerialization& out) {
             WriteFaceSurfacesHead(out);
             // The count promises 1,073,741,824 entries while almost nothing follows. The read has
             // to fail on the missing data and leave the surface list empty.
             out.WriteUnsignedInteger(1u << 30);
             out.WriteBool(0);
         })},
        {"a held surface the table does not hold", PlainBits([](RkgSerialization& out) {
             WriteFaceSurfacesHead(out);
             out.WriteUnsignedInteger(1);
             out.WriteBool(1);
             // The preceding bool says that the surface is already held, and 5 is its index. The
             // client side is new and has read no surface before, so there is nothing for that
             // index to refer to.
             out.WriteUnsignedInteger(5);
         })},
        {"a mode no writer writes", PlainBits([](RkgSerialization& out) {
             out.WriteInteger(0);
             out.WriteUnsignedInteger(kRkBrepDataType);
             out.WriteBoolean(1);
             // The serving side here writes modes 0, 1 and 2 only. A record with mode 3 has to be
             // refused, not read as one of them.
             out.WriteInteger(3);
             out.WriteBoolean(0);
         })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClientSide side(serving.model, 8227);
        EXPECT_EQ(side.ReadSurfaces(row.bits), -1);
        EXPECT_EQ(side.status, 1u);
        EXPECT_EQ(side.client->AreSurfacesLoaded(), 0);
        EXPECT_EQ(side.client->Surfaces().size, 0u);
    }
}

TEST(RkClientBrepDataLoads, OnlyAClientBodyTakesFaceSurfaces) {
    SolidFixture cube = palvex::test::UnitCube();
    ServingSide serving(*cube.data, 8227);
    const std::vector<std::uint8_t> surfaces = serving.Geometry(1);
    RkDeserializationContext context(8227);
    GeometryReader stream(surfaces, context);
    std::int32_t index = -1;
    ASSERT_EQ(stream.ReadInteger(index), 1u);
    RkgCountedPtr<RkTopoItem> item;
    // The record is read directly as a topology item, with no client body to receive the surfaces.
    // A mode 1 record holds no complete body, so no item can be made from it and the stream gets a
    // failing status.
    EXPECT_EQ(ReadTopoItem(stream, item), 0u);
    EXPECT_EQ(stream.GetStatus(), 1u);
}

// The faces a topology load reads move the host's progress in face steps.
std::vector<std::uint32_t>& HeardPositions() {
    // The callback below captures nothing, so it reaches the list through this static. The
    // contents last between uses, which is why each measurement clears the list first.
    static std::vector<std::uint32_t> positions;
    return positions;
}

TEST(RkClientBrepDataLoads, ATopologyLoadCountsItsFacesOnTheHostsProgress) {
    SolidFixture cube = palvex::test::UnitCube();
    ServingSide serving(*cube.data, 8227);
    const std::vector<std::uint8_t> surfaces = serving.Geometry(1);
    const std::vector<std::uint8_t> topology = serving.Geometry(2);
    ClientSide side(serving.model, 8227);
    ASSERT_EQ(side.ReadSurfaces(surfaces), 0);

    HeardPositions().clear();
    RkOutputFunctions table = DefaultOutputFunctions();
    table.notify10 = [](std::uint32_t position) { HeardPositions().push_back(position); };
    GeometryReader stream(topology, side.context);
    // The address of the table is kept, as the child stream check below shows, so the table has to
    // outlive the streams that use it.
    stream.SetOutputCallbacks(&table);
    stream.Progress().phase = 1;
    // One step for each face of the cube. The total is set by the caller; the load only moves the
    // current count.
    stream.Progress().total = 6;
    std::int32_t index = -1;
    ASSERT_EQ(stream.ReadInteger(index), 1u);
    const std::int32_t read = side.client->ReadTopology(stream);
    const RkOutputFunctions defaults = DefaultOutputFunctions();
    // The default functions go back in before the first check that can leave the test. The table
    // is a local and would otherwise still be in use after its lifetime.
    SetOutputFunctions(&defaults);
    ASSERT_EQ(read, 0);
    EXPECT_EQ(stream.Progress().current, 6u);
    // The positions match 20 * current / total rounded down: one face of six gives 3, two give 6,
    // three give 10 and all six reach 20.
    EXPECT_EQ(HeardPositions(), (std::vector<std::uint32_t>{3, 6, 10, 13, 16, 20}));
    // A child stream, as for a referenced file, goes on with the same count.
    RkDeserialization child;
    ASSERT_EQ(child.InheritFrom(stream, &side.context), 1u);
    EXPECT_EQ(child.Progress().observer, &table);
    EXPECT_EQ(child.Progress().phase, 1);
    EXPECT_EQ(child.Progress().total, 6u);
    EXPECT_EQ(child.Progress().current, 6u);

    // A counter in another phase hears nothing and counts nothing.
    ClientSide other(serving.model, 8227);
    ASSERT_EQ(other.ReadSurfaces(surfaces), 0);
    HeardPositions().clear();
    GeometryReader quiet(topology, other.context);
    quiet.SetOutputCallbacks(&table);
    // The total is set but the phase is left at its start value, so the phase alone decides that
    // this load is not counted.
    quiet.Progress().total = 6;
    ASSERT_EQ(quiet.ReadInteger(index), 1u);
    const std::int32_t quietRead = other.client->ReadTopology(quiet);
    SetOutputFunctions(&defaults);
    ASSERT_EQ(quietRead, 0);
    EXPECT_EQ(quiet.Progress().current, 0u);
    EXPECT_TRUE(HeardPositions().empty());
}

TEST(RkGraphicParametersStreaming, ParametersAndRecordsRoundTripTheirStreamedFields) {
    RkTessellationRecord written;
    // The values differ from field to field, so two fields swapped between writing and reading
    // would show up in the comparison.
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
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_DOUBLE_EQ(read.SizeToChordRatio, 123.5);
    EXPECT_DOUBLE_EQ(read.Angle, 17.25);
    EXPECT_EQ(read.Options, 0x46u);
    EXPECT_DOUBLE_EQ(read.ModelBox.min.y, -2.0);
    EXPECT_DOUBLE_EQ(read.ModelBox.max.z, 6.0);
    EXPECT_DOUBLE_EQ(read.ChordHeight, 0.125);
    EXPECT_EQ(read.ExtraBandsFirst, 7);
    EXPECT_EQ(read.ExtraBandsSecond, 9);
    // The written 33 is not in the stream, so the value of a new record remains. The same goes for
    // IntOption2 below, written as 77 and read back as 0.
    EXPECT_DOUBLE_EQ(read.MinimumAngle, 10.0);
    EXPECT_EQ(read.TessellateAfterRead, 0);
    EXPECT_EQ(read.ByteOption2, 1);
    EXPECT_EQ(read.ReadMode, 3u);
    EXPECT_EQ(read.IntOption1, 12u);
    EXPECT_EQ(read.IntOption2, 0u);

    // The two records differ in the fields that are not streamed, yet their bytes are equal, so
    // nothing of those fields gets into the stream.
    const std::vector<std::uint8_t> again = Written([&](RkSerialization& out) { read.Serialize(out); });
    EXPECT_EQ(again, bytes);
}

TEST(RkGraphicParametersStreaming, TessellationStreamsAndCutStreamsFailWithAStatus) {
    // A leading 1 marks the stream as one with tessellation, which the plain reader does not take.
    // It must fail with a status and not go on to read the following bits as parameters.
    const std::vector<std::uint8_t> tessStream = Written([](RkSerialization& out) { out.WriteBool(1); });
    PlainReader reader(tessStream, kVersion);
    RkGraphicParameters read;
    read.Angle = 5.0;
    EXPECT_EQ(read.Deserialize(reader.stream), 0u);
    EXPECT_NE(reader.stream.GetInput()->GetStatus(), 0u);
    EXPECT_DOUBLE_EQ(read.Angle, 5.0);

    RkGraphicParameters written;
    const std::vector<std::uint8_t> bytes = Written([&](RkSerialization& out) { written.Serialize(out); });
    for (std::size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        PlainReader cutReader(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)),
                              kVersion);
        RkGraphicParameters partial;
        partial.Angle = 5.0;
        EXPECT_EQ(partial.Deserialize(cutReader.stream), 0u) << cut;
        EXPECT_NE(cutReader.stream.GetInput()->GetStatus(), 0u) << cut;
        // Angle keeps its 5 wherever the cut falls. A reader that stored each value into the
        // object as it went would break this, so values may be taken over only once the whole set
        // has been read.
        EXPECT_DOUBLE_EQ(partial.Angle, 5.0) << cut;
    }
}

}  // namespace
