// PRC records of faces, loops and coedges, written as item references in one
// topological context's numbering and read back through the topology factory.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "serialization/topology/RkPrcTopology.h"
#include "serialization/SerializationTestSupport.h"
#include "session/RkStepSession.h"
#include "support/PrcTopologyStreams.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "visual/styles/RkCategory1LineStyle.h"

namespace {

using palvex::test::ItemReader;
using palvex::test::RecordingDeserialization;
using palvex::test::WriteReferences;
using palvex::test::BareEdgeReference;
using palvex::test::CoEdgeReference;
namespace t = palvex::test;

// The result borrows from the item, so the caller must keep its counted pointer alive while using
// the face. GoogleTest's ASSERT macros need a void function, hence EXPECT: a wrong item is
// reported, but the cast below still runs.
const RkFace& AsFace(const RkgCountedPtr<RkTopoItem>& item) {
    EXPECT_TRUE(item && item->IsOfType(kRkFaceType));
    return static_cast<const RkFace&>(*item);
}

// A loop of one coedge on a fresh edge with a line.
t::LoopPtr OneCoEdgeLoop() { return t::Loop({t::CoEdge(t::Edge(t::Line3d().GetPointer()))}, 1); }

// Face head fields as plain bits: reference, code, no base information, the
// surface, no domain, no tolerance.
void FaceHead(RkgSerialization& out, const RkgSurface* surface) {
    // The 0 marks a new item whose record follows in place, and the face takes the next item
    // index. After this head the caller has to write the loop count, the outer loop index and then
    // the loops, in that order.
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(149);
    out.WriteBool(0);
    out.SerializeSurface(surface);
    out.WriteBoolean(0);
    out.WriteBoolean(0);
}

// A loop's head: reference, code, no base information, orientation 1, count.
void LoopHead(RkgSerialization& out, std::uint32_t count) {
    // The loop also takes the next item index. For each of the count coedges the caller then
    // writes a coedge reference followed by an unsigned neighbour index, where 0 stands for no
    // neighbour.
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(148);
    out.WriteBool(0);
    out.WriteCharacter(1);
    out.WriteUnsignedInteger(count);
}

TEST(PrcTopologyFaces, AnEmptyDomainAndNoToleranceWriteTwoFlags) {
    const t::SurfacePtr plane = t::Plane();
    const t::FacePtr face = t::Face(plane.GetPointer());
    const auto bytes = WriteReferences({face.GetPointer()});
    EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& out) {
                  FaceHead(out, plane.GetPointer());
                  out.WriteUnsignedInteger(0);
                  // The outer index is signed, unlike the count before it, because -1 is the value
                  // for a face with no known outer loop.
                  out.WriteInteger(-1);
              }));
    ItemReader reader(bytes);
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    const RkFace& read = AsFace(item);
    EXPECT_EQ(read.GetOuterLoopIndex(), -1);
    EXPECT_EQ(read.Loops().size, 0u);
    // An empty domain is a box whose maximum lies below its minimum, which is how a domain left
    // out of the stream looks after reading.
    EXPECT_TRUE(read.StoredUVDomain().max.x < read.StoredUVDomain().min.x);
    EXPECT_EQ(read.GetTolerance(), 0.0);
    ASSERT_TRUE(read.Surface());
    EXPECT_EQ(read.Surface()->GetType(), plane->GetType());
    EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{142, 149}));
}

TEST(PrcTopologyFaces, DomainAndToleranceComeBack) {
    const t::SurfacePtr plane = t::Plane();
    const t::FacePtr face = t::Face(plane.GetPointer(), {OneCoEdgeLoop()});
    // The limits are four different numbers, so swapped corners or axes would show in the two
    // values checked below.
    ASSERT_EQ(face->SetUVDomain(Box2(Point2(-1.0, 0.5), Point2(3.0, 2.25))), 0);
    face->SetTolerance(0.001);
    face->SetOuterLoopIndex(0);
    const auto bytes = WriteReferences({face.GetPointer()});
    ItemReader reader(bytes);
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    const RkFace& read = AsFace(item);
    EXPECT_EQ(read.StoredUVDomain().min.x, -1.0);
    EXPECT_EQ(read.StoredUVDomain().max.y, 2.25);
    EXPECT_EQ(read.GetTolerance(), 0.001);
    EXPECT_EQ(read.GetOuterLoopIndex(), 0);
    ASSERT_EQ(read.Loops().size, 1u);
    EXPECT_EQ(read.Loops().data[0]->GetSurface(), read.Surface().GetPointer()) << "the loop is attached";
    // The loop record holds no link back to its owner, so the coedge's loop pointer must be set
    // while reading, like the loop's access to the surface.
    EXPECT_EQ(read.Loops().data[0]->CoEdges().data[0]->GetLoop(), read.Loops().data[0].GetPointer());
    EXPECT_EQ(WriteReferences({item.GetPointer()}), bytes);
}

TEST(PrcTopologyFaces, ATrailingOuterLoopIsLeftOutAndRebuiltFromTheSurface) {
    const t::SurfacePtr plane = t::Plane();
    const t::FacePtr face = t::Face(plane.GetPointer(), {OneCoEdgeLoop()});
    ASSERT_EQ(face->AddSurfaceBoundaryLoop(), 0);
    // The boundary loop was appended after the ordinary loop 0, so it is both the last loop and
    // the outer one. That position is what allows the writer to leave it out.
    ASSERT_EQ(face->GetOuterLoopIndex(), 1);
    const auto bytes = WriteReferences({face.GetPointer()});
    // Decoded by hand: one loop written, the outer index equal to that count.
    ItemReader head(bytes);
    std::uint32_t stored = 1, code = 0, count = 0, has = 1;
    std::uint8_t base = 1;
    RkgCountedPtr<RkgSurface> surface;
    std::int32_t outer = 0;
    ASSERT_EQ(head.stream.ReadBoolean(stored) & head.stream.ReadUnsignedInteger(code) & head.stream.ReadBool(base) &
                  head.stream.DeserializeSurface(surface) & head.stream.ReadBoolean(has) &
                  head.stream.ReadBoolean(has) & head.stream.ReadUnsignedInteger(count) &
                  head.stream.ReadInteger(outer),
              1u);
    EXPECT_EQ(code, 149u);
    EXPECT_EQ(count, 1u);
    // One loop is stored, so index 1 is one past the stored loops. An index equal to the count
    // tells the reader to compute the outer loop from the surface and append it.
    EXPECT_EQ(outer, 1);

    ItemReader reader(bytes);
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    const RkFace& read = AsFace(item);
    ASSERT_EQ(read.Loops().size, 2u);
    EXPECT_EQ(read.GetOuterLoopIndex(), 1);
    const RkLoop& rebuilt = *read.Loops().data[1];
    EXPECT_TRUE(rebuilt.IsOfType(kRkOuterLoopType));
    // The stream held a single coedge, that of loop 0, so these four can only come from the
    // plane's boundary.
    EXPECT_EQ(rebuilt.CoEdges().size, 4u);
    EXPECT_EQ(reader.record.ItemTables[0].size, 4u) << "face, loop, coedge, edge: the outer loop is not an item";
    // The rebuilt loop is again last and outer, so writing the copy leaves it out once more and
    // gives the same bytes.
    EXPECT_EQ(WriteReferences({item.GetPointer()}), bytes);
}

// The outer index as written, after the face's head.
std::int32_t WrittenOuterIndex(const std::vector<std::uint8_t>& bytes, std::uint32_t& count) {
    // Reads the fields up to the outer index and hands the loop count back through the parameter.
    // The domain and tolerance flags are read with no values behind them, so this suits only faces
    // that have neither; otherwise the later fields would be read from the wrong place.
    ItemReader head(bytes);
    std::uint32_t stored = 1, code = 0, has = 1;
    std::uint8_t base = 1;
    RkgCountedPtr<RkgSurface> surface;
    // No row of the table below expects -7, so an index that was never read cannot pass for a
    // written one.
    std::int32_t outer = -7;
    EXPECT_EQ(head.stream.ReadBoolean(stored) & head.stream.ReadUnsignedInteger(code) & head.stream.ReadBool(base) &
                  head.stream.DeserializeSurface(surface) & head.stream.ReadBoolean(has) &
                  head.stream.ReadBoolean(has) & head.stream.ReadUnsignedInteger(count) &
                  head.stream.ReadInteger(outer),
              1u);
    EXPECT_EQ(code, 149u);
    return outer;
}

TEST(PrcTopologyFaces, TheOuterIndexWrittenNamesTheOnlyLoopOrTheOneKnown) {
    const t::SurfacePtr plane = t::Plane();
    const struct {
        const char* what;
        std::uint32_t loops;
        std::int16_t known;
        std::int32_t written;
    } rows[] = {
        // The model never worked it out: a single loop bounds the face.
        {"one loop, index unknown", 1, -1, 0},
        {"one loop, index known", 1, 0, 0},
        {"two loops, the second known", 2, 1, 1},
        // No guess among several loops.
        {"two loops, none known", 2, -1, -1},
        {"no loop", 0, -1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const t::FacePtr face = t::Face(plane.GetPointer());
        for (std::uint32_t i = 0; i < row.loops; ++i) {
            face->AddLoop(OneCoEdgeLoop());
        }
        // Set after the loops are added, so the row's value is the one in force when the face is
        // written.
        face->SetOuterLoopIndex(row.known);
        const auto bytes = WriteReferences({face.GetPointer()});
        std::uint32_t count = 0;
        // This call also fills count, so it has to come before the check of count below.
        EXPECT_EQ(WrittenOuterIndex(bytes, count), row.written);
        EXPECT_EQ(count, row.loops);
        ItemReader reader(bytes);
        const RkgCountedPtr<RkTopoItem> item = reader.Next();
        ASSERT_EQ(reader.Status(), 0u);
        // The copy has the written index, not the model's: in the first row the model holds -1,
        // while 0 is written and read.
        EXPECT_EQ(AsFace(item).GetOuterLoopIndex(), row.written);
        EXPECT_EQ(AsFace(item).Loops().size, row.loops);
    }
}

TEST(PrcTopologyFaces, AnOuterLoopBeforeTheLastIsWrittenAsALoop) {
    const t::SurfacePtr plane = t::Plane();
    const t::FacePtr face = t::Face(plane.GetPointer(), {OneCoEdgeLoop()});
    ASSERT_EQ(face->AddSurfaceBoundaryLoop(), 0);
    face->AddLoop(OneCoEdgeLoop());
    // The computed loop is outer but sits between two ordinary loops. With three loops, index 1
    // differs from the count, so it cannot be expressed as the loop left out at the end and has to
    // be stored in full.
    ASSERT_EQ(face->GetOuterLoopIndex(), 1);
    ItemReader reader(WriteReferences({face.GetPointer()}));
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    ASSERT_EQ(reader.Status(), 0u);
    const RkFace& read = AsFace(item);
    ASSERT_EQ(read.Loops().size, 3u);
    EXPECT_EQ(read.GetOuterLoopIndex(), 1);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Comparing the exact type shows that the middle loop has lost its outer loop class; only
        // the face's index still tells that it is the outer one.
        EXPECT_EQ(read.Loops().data[i]->GetType(), kRkLoopType) << i;
    }
    // Here the four coedges were read from the stream, not computed from the surface.
    EXPECT_EQ(read.Loops().data[1]->CoEdges().size, 4u);
    const std::uint32_t loopCodes = static_cast<std::uint32_t>(
        std::count(reader.stream.codes.begin(), reader.stream.codes.end(), 148u));
    EXPECT_EQ(loopCodes, 3u);
    // A record's code is listed after those of the records inside it, so the face, which holds
    // everything else, comes last.
    EXPECT_EQ(reader.stream.codes.back(), 149u);
}

TEST(PrcTopologyFaces, AnOuterIndexNamingNoLoopFails) {
    const t::SurfacePtr plane = t::Plane();
    // 65537 would name loop 1 once cut to 16 bits.
    for (const std::int32_t index : {5, -2, 3, 65537}) {
        SCOPED_TRACE(index);
        ItemReader reader(PlainBits([&](RkgSerialization& out) {
            FaceHead(out, plane.GetPointer());
            out.WriteUnsignedInteger(2);
            out.WriteInteger(index);
        }));
        RkgCountedPtr<RkTopoItem> item;
        // The error count keeps growing from one read to the next, so it is noted before the call
        // and only its increase is checked.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(CreatePrcTopoItem(reader.stream, item), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
}

// Two coedges of one loop on one edge: the first writes neighbour index 0,
// the second the first one's index.
TEST(PrcTopologyLoops, NeighbourIndicesRebuildTheRing) {
    const t::EdgePtr edge = t::Edge(t::Line3d().GetPointer());
    const t::CoEdgePtr first = t::CoEdge(edge);
    // Passing the first coedge makes the two neighbours, while the leading 0 is the orientation
    // with the loop that is checked on the copy further down.
    const t::CoEdgePtr second(new RkCoEdge(0, first.GetPointer(), nullptr, 2, edge));
    const t::LoopPtr loop = t::Loop({first, second}, 1);
    const auto bytes = WriteReferences({loop.GetPointer()});

    ItemReader head(bytes);
    RecordingDeserialization& s = head.stream;
    std::uint32_t stored = 1, code = 0, count = 0, neighbour = 9;
    std::uint8_t base = 1, orientation = 0;
    ASSERT_EQ(s.ReadBoolean(stored) & s.ReadUnsignedInteger(code) & s.ReadBool(base) & s.ReadCharacter(orientation) &
                  s.ReadUnsignedInteger(count),
              1u);
    EXPECT_EQ(code, 148u);
    EXPECT_EQ(orientation, 1u);
    EXPECT_EQ(count, 2u);
    // The loop takes index 1 in the writer's numbering.
    s.AddTopoItem(nullptr, 0);
    const RkgCountedPtr<RkTopoItem> one = head.Next();
    ASSERT_EQ(s.ReadUnsignedInteger(neighbour), 1u);
    // The second coedge has no index yet when the first is written, so the first can only write 0.
    // The link is carried by the second coedge alone.
    EXPECT_EQ(neighbour, 0u);
    const RkgCountedPtr<RkTopoItem> two = head.Next();
    ASSERT_EQ(s.ReadUnsignedInteger(neighbour), 1u);
    ASSERT_TRUE(one && two);
    // The loop is 1, the first coedge 2 and its edge 3, so the second coedge names its neighbour
    // as 2.
    EXPECT_EQ(neighbour, 2u);
    EXPECT_EQ(s.GetTopoItem(neighbour), one.GetPointer());

    ItemReader reader(bytes);
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    ASSERT_TRUE(item && item->IsOfType(kRkLoopType));
    const RkLoop& read = static_cast<const RkLoop&>(*item);
    ASSERT_EQ(read.CoEdges().size, 2u);
    const RkCoEdge& a = *read.CoEdges().data[0];
    const RkCoEdge& b = *read.CoEdges().data[1];
    // The single stored index has to set both directions, although the first coedge was read
    // without a neighbour.
    EXPECT_EQ(a.GetNeighbour(), &b);
    EXPECT_EQ(b.GetNeighbour(), &a);
    EXPECT_EQ(a.Edge().GetPointer(), b.Edge().GetPointer());
    EXPECT_EQ(b.GetOrientationWithLoop(), 0u);
    // The loop, the two coedges and the edge each open with one 142. The second coedge refers back
    // to the edge by index, so 145 and 146 appear once, and the loop's 148 closes the list after
    // its coedges.
    EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{142, 142, 142, 145, 146, 147, 142, 147, 148}));
    EXPECT_EQ(WriteReferences({item.GetPointer()}), bytes);
}

// A loop read into one that had listed other coedges: only the read list
// counts for the adds that follow.
TEST(PrcTopologyLoops, ALoopReadOverALongOneRefusesExactlyItsReadCoEdges) {
    const t::LoopPtr written = t::Loop({t::CoEdge(t::Edge()), t::CoEdge(t::Edge())}, 1);
    const auto bytes = WriteReferences({written.GetPointer()});
    const t::LoopPtr target(new RkLoop);
    // Holds the old coedges so that they outlive their place in the loop and can be offered to it
    // again after the read.
    std::vector<t::CoEdgePtr> old;
    for (int i = 0; i < 40; ++i) {
        old.push_back(t::CoEdge(t::Edge()));
        ASSERT_EQ(target->AddCoEdge(old.back()), 0);
        // Adding a coedge that is already listed returns 0 and changes nothing, which is why 80
        // calls leave 40 entries. Since the return value does not tell the two cases apart, the
        // checks below go by the size.
        ASSERT_EQ(target->AddCoEdge(old.front()), 0);
    }
    ASSERT_EQ(target->CoEdges().size, 40u);

    ItemReader reader(bytes);
    RecordingDeserialization& s = reader.stream;
    std::uint32_t stored = 1, code = 0;
    ASSERT_EQ(s.ReadBoolean(stored) & s.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(code, 148u);
    // ReadPRC starts behind the reference flag and the code, so both were consumed above. The
    // target must be in the table first to hold index 1, as the loop did in the writer's
    // numbering.
    s.AddTopoItem(target.GetPointer(), 0);
    ASSERT_EQ(target->ReadPRC(s), 1u);
    ASSERT_EQ(target->CoEdges().size, 2u);
    // Copied out because the adds below work on the very array these pointers come from.
    const std::vector<t::CoEdgePtr> read(target->CoEdges().data, target->CoEdges().data + 2);

    for (const t::CoEdgePtr& coedge : read) {
        EXPECT_EQ(target->AddCoEdge(coedge), 0);
    }
    EXPECT_EQ(target->CoEdges().size, 2u) << "a read coedge is listed";
    // If the loop still remembered its former list, this add would also return 0 but leave the
    // size at 2.
    EXPECT_EQ(target->AddCoEdge(old[7]), 0);
    ASSERT_EQ(target->CoEdges().size, 3u) << "a coedge of the old list is not";
    EXPECT_EQ(target->CoEdges().data[2].GetPointer(), old[7].GetPointer());
}

TEST(PrcTopologyLoops, ANeighbourInALaterFaceIsJoinedWhenThatFaceIsRead) {
    const t::SurfacePtr plane = t::Plane();
    const t::EdgePtr edge = t::Edge(t::Line3d().GetPointer());
    const t::CoEdgePtr first = t::CoEdge(edge);
    const t::CoEdgePtr second(new RkCoEdge(0, first.GetPointer(), nullptr, 2, edge));
    const t::FacePtr earlier = t::Face(plane.GetPointer(), {t::Loop({first}, 1)});
    const t::FacePtr later = t::Face(plane.GetPointer(), {t::Loop({second}, 1)});
    // Both faces share one numbering: face 1, loop 2, coedge 3 and edge 4, then face 5, loop 6 and
    // coedge 7. The last coedge therefore refers to edge 4 and to neighbour 3 across the face
    // boundary.
    const auto bytes = WriteReferences({earlier.GetPointer(), later.GetPointer()});
    ItemReader reader(bytes);
    const RkgCountedPtr<RkTopoItem> a = reader.Next();
    const RkCoEdge& readFirst = *AsFace(a).Loops().data[0]->CoEdges().data[0];
    EXPECT_EQ(readFirst.GetNeighbour(), nullptr) << "the first coedge wrote no neighbour";
    const RkgCountedPtr<RkTopoItem> b = reader.Next();
    const RkCoEdge& readSecond = *AsFace(b).Loops().data[0]->CoEdges().data[0];
    // Reading the second face changes a coedge of the first, which already looked complete, so a
    // face's neighbours are settled only once the faces that name them have been read.
    EXPECT_EQ(readFirst.GetNeighbour(), &readSecond);
    EXPECT_EQ(readSecond.Edge().GetPointer(), readFirst.Edge().GetPointer());
    EXPECT_EQ(WriteReferences({a.GetPointer(), b.GetPointer()}), bytes);
}

// The look-ahead of the shell walks runs ahead of the face it is on: each
// list it is given ends exactly at its count (the sanitizer build reports a
// read past it), and it meets null faces, faces without loops, loops without
// coedges, coedges without edge or UV curve and edges without vertices or
// curve on the way. It reads only: the records and their counts are as they
// were, and the faces write the same bits.
TEST(PrcTopologyShells, TheFaceLookAheadStaysInItsListAndPassesOverMissingRecords) {
    const t::SurfacePtr plane = t::Plane();
    const t::EdgePtr shared = t::Edge(t::Line3d().GetPointer());
    shared->SetStartVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(0, 0, 0), 0.0)));
    shared->SetEndVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(1, 0, 0), 0.0)));
    const t::CoEdgePtr first = t::CoEdge(shared, t::SegmentUV().GetPointer());
    const t::CoEdgePtr second = t::CoEdge(shared);
    // The two coedges lie in different faces of the model, so the walk can also meet a neighbour
    // outside the face it is looking at.
    first->AddNeighbour(second.GetPointer());
    const t::CoEdgePtr bare = t::CoEdge(t::Edge());
    const t::CoEdgePtr edgeless = t::CoEdge(t::EdgePtr());
    // The first face is never ahead of another: the records under test follow.
    const std::vector<t::FacePtr> model = {
        t::Face(plane.GetPointer()),
        t::Face(plane.GetPointer(), {t::Loop({first, bare}, 1)}),
        t::FacePtr(),
        t::Face(plane.GetPointer()),
        t::Face(t::SurfacePtr().GetPointer(), {t::Loop({}, 1), t::Loop({second, edgeless}, 1)}),
        t::Face(plane.GetPointer(), {t::Loop({t::CoEdge(t::Edge())}, 1)}),
    };
    std::vector<RkTopoItem*> written;
    std::vector<std::uint32_t> counts;
    for (const t::FacePtr& face : model) {
        if (face) {
            written.push_back(face.GetPointer());
            // Taken when the model is complete, so the references held by the model itself are
            // part of the number.
            counts.push_back(face->GetReferenceCount());
        }
    }
    const std::uint32_t sharedCount = shared->GetReferenceCount();
    const auto before = WriteReferences(written);
    // A spacing of 1 looks at the next face and 3 skips some. The largest 32-bit value tests the
    // end check: position 1 plus 0xFFFFFFFF wraps to 0 in 32 bits, which would look like a valid
    // position.
    for (const std::uint32_t spacing : {1u, 3u, 0xFFFFFFFFu}) {
        for (std::uint32_t count = 0; count <= model.size(); ++count) {
            // A list of exactly `count` faces on the heap: one past it is
            // outside the block.
            const std::unique_ptr<t::FacePtr[]> faces(new t::FacePtr[count]);
            // The copies raise the faces' reference counts, and the array gives them back at the
            // end of each round. The counts can be compared only after these loops.
            std::copy(model.begin(), model.begin() + count, faces.get());
            for (std::uint32_t at = 0; at < count; ++at) {
                palvex::detail::LookAheadOfFace(faces.get(), count, at, spacing);
            }
        }
    }
    std::vector<std::uint32_t> after;
    for (const t::FacePtr& face : model) {
        if (face) {
            after.push_back(face->GetReferenceCount());
        }
    }
    EXPECT_EQ(after, counts);
    // The edge is checked on its own because the face counts would not reveal a reference kept on
    // a record further down.
    EXPECT_EQ(shared->GetReferenceCount(), sharedCount);
    EXPECT_EQ(WriteReferences(written), before);
}

TEST(PrcTopologyCoEdges, A2dUVCurveOfAnotherKindBecomesItsBSpline) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(2, 0, 0));
    points.Append(Point3(2, 1, 0));
    t::CurvePtr polyline;
    // The 2 is the curve's dimension: the points have a z, but the polyline lives in the UV plane.
    ASSERT_EQ(MakePolyline(points, 2, polyline), 0);
    ItemReader reader(PlainBits([&](RkgSerialization& out) { CoEdgeReference(out, polyline.GetPointer()); }));
    const RkgCountedPtr<RkTopoItem> item = reader.Next();
    ASSERT_TRUE(item && item->IsOfType(kRkCoEdgeType));
    const RkgCountedPtr<RkgCurve>& curve = static_cast<const RkCoEdge&>(*item).CurveUV();
    ASSERT_TRUE(curve && curve->IsOfType(RkgTypeBSplineCurve));
    // Degree 1 keeps the straight segments and the corner at (2, 0), so the spline can match the
    // polyline at every parameter.
    EXPECT_EQ(static_cast<const RkgBSplineCurve&>(*curve).GetDegree(), 1u);
    EXPECT_EQ(curve->GetDimension(), 2u);
    Interval range, readRange;
    polyline->GetInterval(range);
    curve->GetInterval(readRange);
    EXPECT_EQ(readRange.min, range.min);
    EXPECT_EQ(readRange.max, range.max);
    for (int k = 0; k <= 8; ++k) {
        // Nine samples from k = 0 to 8 include both ends. The interval has to agree exactly, while
        // the points may differ by rounding.
        const double at = range.min + (range.max - range.min) * k / 8.0;
        Point3 expected, got;
        ASSERT_EQ(polyline->EvaluatePoint(at, nullptr, 0, expected), 0);
        ASSERT_EQ(curve->EvaluatePoint(at, nullptr, 0, got), 0);
        EXPECT_NEAR(got.x, expected.x, 1e-12) << at;
        EXPECT_NEAR(got.y, expected.y, 1e-12) << at;
    }
}

// Each stream holds one reference whose record meets what it cannot take.
TEST(PrcTopologyFaces, WrongClassesAndBadIndicesFail) {
    const t::SurfacePtr plane = t::Plane();
    RkgAxis2Placement frame;
    t::CurvePtr circle;
    // A circle in space, unlike the planar polyline that a coedge accepts and converts, so it
    // serves as a UV curve that has to be refused.
    ASSERT_EQ(MakeCircle(frame, 1.0, circle), 0);
    const struct {
        const char* what;
        std::function<void(RkgSerialization&)> write;
    } cases[] = {
        {"shell holding a loop",
         [](RkgSerialization& out) {
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(150);
             out.WriteBool(0);
             out.WriteBool(1);
             out.WriteUnsignedInteger(1);
             // The loop record is complete in itself and the character after it is the one a shell
             // expects behind a face, so the class is the only thing wrong.
             LoopHead(out, 0);
             out.WriteCharacter(1);
         }},
        {"face holding a coedge",
         [&](RkgSerialization& out) {
             FaceHead(out, plane.GetPointer());
             out.WriteUnsignedInteger(1);
             out.WriteInteger(0);
             CoEdgeReference(out, nullptr);
         }},
        {"loop holding an edge",
         [](RkgSerialization& out) {
             LoopHead(out, 1);
             BareEdgeReference(out);
             out.WriteUnsignedInteger(0);
         }},
        {"coedge holding a vertex as its edge",
         [](RkgSerialization& out) {
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(147);
             out.WriteBool(0);
             // A full vertex record stands where the edge belongs, followed by the usual remaining
             // coedge fields. An edge's vertex slot reads a foreign class as none, but here the
             // whole read has to fail.
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(144);
             out.WriteBool(0);
             Point3(0, 0, 0).Serialize(out);
             out.WriteBoolean(0);
             out.SerializeCurve(nullptr);
             out.WriteCharacter(1);
             out.WriteCharacter(1);
         }},
        {"coedge with a 3D circle as UV curve", [&](RkgSerialization& out) { CoEdgeReference(out, circle.GetPointer()); }},
        {"loop neighbour index naming a face",
         [&](RkgSerialization& out) {
             // Face 1 holds loop 2, whose coedge (3) names item 1 as its neighbour.
             FaceHead(out, plane.GetPointer());
             out.WriteUnsignedInteger(1);
             out.WriteInteger(0);
             LoopHead(out, 1);
             CoEdgeReference(out, nullptr);
             out.WriteUnsignedInteger(1);
         }},
        {"loop neighbour index beyond the table",
         [](RkgSerialization& out) {
             LoopHead(out, 1);
             CoEdgeReference(out, nullptr);
             // Only the few items of this loop have been read, so 40 lies past the end of the
             // table.
             out.WriteUnsignedInteger(40);
         }},
        {"loop naming its own coedge twice",
         [](RkgSerialization& out) {
             LoopHead(out, 2);
             CoEdgeReference(out, nullptr);
             out.WriteUnsignedInteger(0);
             // A 1 means that an index follows instead of a record. The loop is item 1 and its
             // first coedge item 2, so this lists the same coedge a second time.
             out.WriteBoolean(1);
             out.WriteUnsignedInteger(2);
             out.WriteUnsignedInteger(0);
         }},
        {"second face naming the first face's loop",
         [&](RkgSerialization& out) {
             // Shell 1 holds face 2 with loop 3, then face 4 naming loop 3.
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(150);
             out.WriteBool(0);
             out.WriteBool(0);
             out.WriteUnsignedInteger(2);
             FaceHead(out, plane.GetPointer());
             out.WriteUnsignedInteger(1);
             out.WriteInteger(0);
             LoopHead(out, 0);
             out.WriteCharacter(1);
             FaceHead(out, plane.GetPointer());
             out.WriteUnsignedInteger(1);
             out.WriteInteger(0);
             out.WriteBoolean(1);
             out.WriteUnsignedInteger(3);
             out.WriteCharacter(1);
         }},
        {"computed outer loop on a face without surface",
         [](RkgSerialization& out) {
             FaceHead(out, nullptr);
             // Count 0 and index 0 are equal, which asks for an outer loop computed from the
             // surface. With a null surface there is nothing to compute it from.
             out.WriteUnsignedInteger(0);
             out.WriteInteger(0);
         }},
        {"face loop index beyond the table",
         [&](RkgSerialization& out) {
             FaceHead(out, plane.GetPointer());
             out.WriteUnsignedInteger(1);
             out.WriteInteger(0);
             // The face is the only item so far, so a loop reference to index 7 finds no entry.
             out.WriteBoolean(1);
             out.WriteUnsignedInteger(7);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemReader reader(PlainBits(c.write));
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        RkgCountedPtr<RkTopoItem> item;
        EXPECT_EQ(CreatePrcTopoItem(reader.stream, item), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        // A failed read must hand out nothing, not even the part of the record that was read
        // before the error.
        EXPECT_FALSE(item);
    }
}

class PrcTopologyFacePreparation : public palvex::test::SessionTest {
protected:
    // Enters a line style in the session's table and returns its index there. The two calls below
    // use different widths, so that FindOrAdd has two distinct styles to keep.
    static std::uint16_t Style(float width) {
        RkCategory1LineStyle style;
        style.SetWidth(width);
        return palvex::detail::RequireSession().LineStyles().FindOrAdd(style, nullptr);
    }
};

// Under a linked context only the face's own style is registered; the
// records below it are left as the user set them.
TEST_F(PrcTopologyFacePreparation, OnlyTheFacesLineStyleIsRegisteredUnderALinkedContext) {
    const std::uint16_t faceStyle = Style(1.0f);
    const std::uint16_t edgeStyle = Style(2.0f);
    RkSerializationWriteContext context(8137);
    ASSERT_NE(CreateLinkedContext(context), nullptr);
    const t::FacePtr face = t::Face(t::Plane().GetPointer(), {t::Loop({t::CoEdge(t::Edge())}, 1)});
    face->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 0xFFFF, faceStyle));
    RkEdge& edge = *face->Loops().data[0]->CoEdges().data[0]->Edge();
    // The edge gets a style of its own, different from the face's, so that a walk going below the
    // face would register a second one.
    edge.SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 0xFFFF, edgeStyle));
    EXPECT_EQ(face->PrepareWritePRC(context), 1u);
    const RkgArray<std::uint32_t>& remap = context.GraphicsTables().LineStyleRemap();
    EXPECT_EQ(context.GraphicsTables().LineStyles().Count(), 1u);
    // The remap is indexed by the session's style index and gives the index in the written table.
    // The face's style is the first and only entry there, hence 0, and 0xFFFFFFFF marks a style
    // that was not registered.
    EXPECT_EQ(remap[faceStyle], 0u);
    EXPECT_EQ(remap[edgeStyle], 0xFFFFFFFFu);
    // The edge still holds the session's index, so preparing the face has not rewritten it.
    EXPECT_EQ(edge.GetSpecificBaseData()->GetLineStyleIndex(), edgeStyle);
}

}  // namespace
