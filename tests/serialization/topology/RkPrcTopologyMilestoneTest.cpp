// Whole solids built through the topology classes go through their PRC
// records and come back with every count, ring, shared item, orientation and
// value, and write the same bytes again.

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "streaming/RkContextSerializationHelper.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/SerializationTestSupport.h"
#include "support/PrcTopologyStreams.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

namespace t = palvex::test;

// The body after the preparation pass, as the geometry section writes it.
std::vector<std::uint8_t> WriteBody(RkBrepData& body) {
    // Each call starts with a new write context, so nothing gathered for an earlier write can
    // change the bytes of this one.
    RkSerializationWriteContext context(8137);
    // EXPECT is used because ASSERT cannot return from a function that has a result. WritePRC
    // below must see the same context that this preparation filled.
    EXPECT_EQ(body.PrepareWritePRC(context), 1u);
    return t::SerializedBits(context, [&](RkSerialization& s) { body.WritePRC(s); });
}

// The body exists from the start because ReadPRC fills an object that is already there. The item
// count comes from the reader's own table after the read.
struct ReadBack {
    RkgCountedPtr<RkBrepData> body{new RkBrepData()};
    std::uint32_t items = 0;
};

ReadBack ReadBody(const std::vector<std::uint8_t>& bytes) {
    ReadBack out;
    t::ItemReader reader(bytes);
    std::uint32_t code = 0;
    // The type code is consumed here, before ReadPRC, which starts just behind it. Calling ReadPRC
    // first would shift every later bit.
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 154u);
    EXPECT_EQ(out.body->ReadPRC(reader.stream), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    out.items = reader.record.ItemTables[0].size;
    return out;
}

// One context with the body, as the geometry section writes it.
std::vector<std::uint8_t> WriteSection(RkBrepData& body) {
    // Unlike WriteBody, this writes through the context helper, so the bytes also hold the
    // topology context around the body.
    RkSerializationWriteContext context(8137);
    EXPECT_EQ(body.PrepareWritePRC(context), 1u);
    return t::SerializedBits(context, [&](RkSerialization& s) { context.ContextHelper().WriteTopoContexts(s); });
}

// The section read back: its one body, and how many topology items were read
// in full (each ends its class level once with its own code).
struct SectionBack {
    // Stays null when the section does not yield exactly one context with a B-rep body, so callers
    // must test it before use.
    RkgCountedPtr<RkBrepData> body;
    std::uint32_t items = 0;
};

SectionBack ReadSection(const std::vector<std::uint8_t>& bytes) {
    SectionBack out;
    RkDeserializationContext context(8137);
    // The last argument is 1 for plain section bytes; the test that hands over a zlib stream
    // passes 0.
    t::RecordingDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    RkContextSerializationHelper& helper = context.GeometryReferences();
    EXPECT_EQ(helper.ReadTopoContexts(stream), 1u);
    EXPECT_EQ(stream.GetStatus(), 0u);
    if (helper.Records().size != 1) {
        ADD_FAILURE() << "one context expected";
        return out;
    }
    RkBody* const body = helper.Records().data[0]->GetBody(1);
    if (body == nullptr || !body->IsOfType(kRkBrepDataType)) {
        ADD_FAILURE() << "a B-rep data expected";
        return out;
    }
    // The counted pointer keeps the body alive after the return, when the read context and its
    // records go out of scope.
    out.body = static_cast<RkBrepData*>(body);
    // The body must point to the very context object of its record, not to an equal copy.
    EXPECT_EQ(out.body->TopoContext().GetPointer(), helper.Records().data[0]->Context.GetPointer());
    for (const std::uint32_t code : stream.codes) {
        // Only codes 143, 144 and 146 to 151 count. The base content 142 and the body's own 154
        // fall outside the range, so a cube gives 58 and not more.
        out.items += (code >= 143 && code <= 151 && code != 145) ? 1 : 0;
    }
    return out;
}

// The coordinates are compared exactly, without a tolerance, because a value that went through the
// record must come back bit for bit.
void ExpectSamePoint(const Point3& a, const Point3& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

void ExpectSameCurve(const RkgCurve* a, const RkgCurve* b) {
    // Either both curves are missing or neither is. The early return below then covers the pair of
    // nulls, such as coedges without a UV curve.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr) {
        return;
    }
    EXPECT_EQ(a->GetType(), b->GetType());
    Interval range, readRange;
    a->GetInterval(range);
    b->GetInterval(readRange);
    EXPECT_EQ(range.min, readRange.min);
    EXPECT_EQ(range.max, readRange.max);
    // Samples both ends and one point off the middle. For a range from 2 to 4 these are 2, 2.6 and
    // 4.
    for (const double f : {0.0, 0.3, 1.0}) {
        const double at = range.min + f * (range.max - range.min);
        Point3 p, q;
        // Evaluation answers 0 on success, while the PRC read and prepare calls answer 1.
        ASSERT_EQ(a->EvaluatePoint(at, nullptr, 0, p), 0);
        ASSERT_EQ(b->EvaluatePoint(at, nullptr, 0, q), 0);
        ExpectSamePoint(p, q);
    }
}

void ExpectSameSurface(const RkgSurface& a, const RkgSurface& b) {
    EXPECT_EQ(a.GetType(), b.GetType());
    // Surfaces are sampled at three fixed parameter pairs, whatever their domain, so both must be
    // able to evaluate there.
    for (const Point2& uv : {Point2(0.0, 0.0), Point2(0.3, 0.4), Point2(1.1, 0.9)}) {
        Point3 p, q;
        ASSERT_EQ(a.EvaluatePoint(uv, p), 0);
        ASSERT_EQ(b.EvaluatePoint(uv, q), 0);
        ExpectSamePoint(p, q);
    }
}

// Walks both bodies side by side. Each original item must meet one read
// item only and the other way round, so sharing survives exactly.
class Comparison {
public:
    void Bodies(const RkBrepData& original, const RkBrepData& read) {
        EXPECT_EQ(original.BoxState(), read.BoxState());
        ASSERT_EQ(original.Connexes().size, read.Connexes().size);
        for (std::uint32_t c = 0; c < original.Connexes().size; ++c) {
            const RkConnex& a = *original.Connexes().data[c];
            const RkConnex& b = *read.Connexes().data[c];
            ASSERT_TRUE(Pair(&a, &b));
            ASSERT_EQ(a.Shells().size, b.Shells().size);
            for (std::uint32_t s = 0; s < a.Shells().size; ++s) {
                Shells(*a.Shells().data[s], *b.Shells().data[s]);
            }
        }
        // Rings: a read coedge's neighbour is the image of the original's.
        for (const auto& [a, b] : coedgeImages) {
            // The rings are checked only after the whole walk, because a neighbour may lie in a
            // face visited later and would have no image before that.
            const RkCoEdge* const neighbour = static_cast<const RkCoEdge*>(a)->GetNeighbour();
            const RkCoEdge* const readNeighbour = static_cast<const RkCoEdge*>(b)->GetNeighbour();
            EXPECT_EQ(readNeighbour, neighbour != nullptr ? Image(neighbour) : nullptr);
        }
    }
    // Counts the distinct original items paired so far: connexes, shells, faces, loops, coedges,
    // edges and vertices. The body itself is not paired.
    std::size_t Count() const { return images.size(); }

private:
    // Null means that the walk never met the item. In the ring check, a neighbour on the read side
    // then fails against that null.
    const void* Image(const void* original) const {
        const auto found = images.find(original);
        return found != images.end() ? found->second : nullptr;
    }
    // False when either side was paired with another item before.
    bool Pair(const void* a, const void* b) {
        // emplace leaves an existing entry alone, so the iterators show the earlier partner. After
        // Pair(a, b), a call Pair(a, c) finds b instead of c, and Pair(d, b) finds a instead of d;
        // both return false. Repeating Pair(a, b) adds to neither map and returns true.
        const auto [at, added] = images.emplace(a, b);
        const auto [back, addedBack] = preimages.emplace(b, a);
        EXPECT_EQ(at->second, b);
        EXPECT_EQ(back->second, a);
        return at->second == b && back->second == a && added == addedBack;
    }
    bool Seen(const void* a) const { return images.count(a) != 0; }

    void Shells(const RkShell& a, const RkShell& b) {
        // A shell met again needs only its pairing confirmed. Walking it a second time would
        // repeat every check below it without adding anything.
        if (Seen(&a)) {
            EXPECT_TRUE(Pair(&a, &b));
            return;
        }
        ASSERT_TRUE(Pair(&a, &b));
        EXPECT_EQ(a.IsClosed(), b.IsClosed());
        ASSERT_EQ(a.Faces().size, b.Faces().size);
        for (std::uint32_t f = 0; f < a.Faces().size; ++f) {
            // The orientation is kept by the shell, not by the face. It is compared before Faces,
            // which returns early for a face already seen.
            EXPECT_EQ(a.FaceOrientations().data[f], b.FaceOrientations().data[f]);
            Faces(*a.Faces().data[f], *b.Faces().data[f]);
        }
    }
    void Faces(const RkFace& a, const RkFace& b) {
        if (Seen(&a)) {
            EXPECT_TRUE(Pair(&a, &b));
            return;
        }
        ASSERT_TRUE(Pair(&a, &b));
        ExpectSameSurface(*a.Surface(), *b.Surface());
        // A one-loop face is written with its loop as the outer one, known
        // or not.
        const std::int32_t outer = a.GetOuterLoopIndex() < 0 && a.Loops().size == 1 ? 0 : a.GetOuterLoopIndex();
        // An original index of -1 with one loop is expected back as 0; with two loops it stays -1.
        EXPECT_EQ(b.GetOuterLoopIndex(), outer);
        EXPECT_EQ(a.GetTolerance(), b.GetTolerance());
        ASSERT_EQ(a.Loops().size, b.Loops().size);
        for (std::uint32_t l = 0; l < a.Loops().size; ++l) {
            const RkLoop& loop = *a.Loops().data[l];
            const RkLoop& readLoop = *b.Loops().data[l];
            ASSERT_TRUE(Pair(&loop, &readLoop));
            EXPECT_EQ(loop.GetOrientationWithSurface(), readLoop.GetOrientationWithSurface());
            // This pointer check stays within the read body: the loop must refer to the surface
            // object of its own face.
            EXPECT_EQ(readLoop.GetSurface(), b.Surface().GetPointer());
            ASSERT_EQ(loop.CoEdges().size, readLoop.CoEdges().size);
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                CoEdges(*loop.CoEdges().data[k], *readLoop.CoEdges().data[k]);
                EXPECT_EQ(readLoop.CoEdges().data[k]->GetLoop(), &readLoop);
            }
        }
    }
    void CoEdges(const RkCoEdge& a, const RkCoEdge& b) {
        ASSERT_TRUE(Pair(&a, &b));
        // The images map holds every kind of item as a plain pointer. Coedges get a map of their
        // own so that the ring check can cast them back without asking for their type.
        coedgeImages.emplace(&a, &b);
        EXPECT_EQ(a.GetOrientationWithLoop(), b.GetOrientationWithLoop());
        EXPECT_EQ(a.GetOrientationUV(), b.GetOrientationUV());
        ExpectSameCurve(a.CurveUV().GetPointer(), b.CurveUV().GetPointer());
        // An edge is reached once from each of its coedges. The first visit compares it in full,
        // and later ones only confirm that the read coedges share one edge too.
        Edges(*a.Edge(), *b.Edge());
    }
    void Edges(const RkEdge& a, const RkEdge& b) {
        if (Seen(&a)) {
            EXPECT_TRUE(Pair(&a, &b));
            return;
        }
        ASSERT_TRUE(Pair(&a, &b));
        // The stored limits are compared as they are, so an edge without an interval must come
        // back with the same inverted pair.
        EXPECT_EQ(a.StoredInterval().min, b.StoredInterval().min);
        EXPECT_EQ(a.StoredInterval().max, b.StoredInterval().max);
        EXPECT_EQ(a.GetTolerance(), b.GetTolerance());
        ExpectSameCurve(a.Curve().GetPointer(), b.Curve().GetPointer());
        Vertices(a.StartVertex().GetPointer(), b.StartVertex().GetPointer());
        Vertices(a.EndVertex().GetPointer(), b.EndVertex().GetPointer());
    }
    void Vertices(const RkVertex* a, const RkVertex* b) {
        // Both ends of every edge need a vertex here, so a null on either side is a failure even
        // when both are null.
        ASSERT_TRUE(a != nullptr && b != nullptr);
        if (Seen(a)) {
            EXPECT_TRUE(Pair(a, b));
            return;
        }
        ASSERT_TRUE(Pair(a, b));
        EXPECT_EQ(a->Tolerance(), b->Tolerance());
        // Coedge ends at one point come back as one unique vertex there.
        if (b->IsOfType(kRkUniqueVertexType) && !a->IsOfType(kRkUniqueVertexType)) {
            // The read vertex holds one point, and every point of the original must equal it. An
            // original with three coincident points thus passes, but one with no points is
            // refused, since the loop below would check nothing.
            ASSERT_NE(a->Points().size, 0u);
            Point3 at;
            b->Point(at);
            for (std::uint32_t i = 0; i < a->Points().size; ++i) {
                ExpectSamePoint(a->Points().data[i], at);
            }
            return;
        }
        // In the other cases the points must match in number and order.
        ASSERT_EQ(a->Points().size, b->Points().size);
        for (std::uint32_t i = 0; i < a->Points().size; ++i) {
            ExpectSamePoint(a->Points().data[i], b->Points().data[i]);
        }
    }

    std::map<const void*, const void*> images;
    std::map<const void*, const void*> preimages;
    std::map<const void*, const void*> coedgeImages;
};

struct Counts {
    std::uint32_t faces, edges, coedges, vertices;
};

// Asks the body's own queries for the totals, which checks them independently of the Comparison
// walk. The arrays of counted pointers release their items on return; the body keeps its own.
Counts CountsOf(RkBrepData& body) {
    RkgArray<RkFace*> faces;
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    EXPECT_EQ(body.GetFaces(faces, nullptr), 0);
    EXPECT_EQ(body.GetEdges(edges), 0);
    EXPECT_EQ(body.GetCoEdges(coedges), 0);
    EXPECT_EQ(body.GetVertices(vertices), 0);
    return {faces.size, edges.size, coedges.size, vertices.size};
}

TEST(PrcTopologyMilestone, SolidsComeBackWholeAndWriteTheSameBytes) {
    const struct {
        const char* what;
        // Each case is a lambda without captures, which converts to this plain function pointer.
        // The solid is built only when its turn comes.
        t::SolidFixture (*build)();
        // The sum of all item kinds. The cube has 1 connex, 1 shell, 6 faces, 6 loops, 24 coedges,
        // 12 edges and 8 vertices, which makes 58. The cylinder has 1, 1, 3, 3, 6, 3 and 2, which
        // makes 19.
        std::uint32_t items;
        Counts counts;
    } cases[] = {
        {"cube", [] { return t::UnitCube(false); }, 58, {6, 12, 24, 8}},
        {"cube with 2D UV segments", [] { return t::UnitCube(true); }, 58, {6, 12, 24, 8}},
        {"closed cylinder", [] { return t::ClosedCylinder(); }, 19, {3, 3, 6, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t::SolidFixture solid = c.build();
        RkBrepData& original = *solid.data;
        // The vertices are built before the write because the comparison later demands one at both
        // ends of every edge.
        ASSERT_EQ(original.BuildVertices(), 0);
        Box3 box;
        std::uint32_t state = 0;
        // The box is computed before the write as well, so that the box state compared in Bodies
        // is the one the record was written with.
        ASSERT_EQ(original.ComputeBoundingBox(box, 0, &state), 0);
        ASSERT_EQ(state, 16u);

        const auto bytes = WriteSection(original);
        SectionBack back = ReadSection(bytes);
        ASSERT_TRUE(back.body);
        RkBrepData& read = *back.body;
        EXPECT_EQ(back.items, c.items) << "every shared item written once";
        const Counts counts = CountsOf(read);
        EXPECT_EQ(counts.faces, c.counts.faces);
        EXPECT_EQ(counts.edges, c.counts.edges);
        EXPECT_EQ(counts.coedges, c.counts.coedges);
        EXPECT_EQ(counts.vertices, c.counts.vertices);

        Comparison comparison;
        comparison.Bodies(original, read);
        // The walk must meet as many distinct items as the stream delivered in full. A shared item
        // written twice, or one read but not reachable from the body, would make the numbers
        // differ.
        EXPECT_EQ(comparison.Count(), std::size_t{c.items});
        EXPECT_TRUE(read.IsSolid());
        EXPECT_TRUE(read.IsManifold());
        Box3 readBox;
        // The box is computed anew from the read geometry and must match the original exactly.
        ASSERT_EQ(read.ComputeBoundingBox(readBox, 0, &state), 0);
        EXPECT_EQ(read.BoxState(), 16u);
        ExpectSamePoint(readBox.min, box.min);
        ExpectSamePoint(readBox.max, box.max);

        // Writing the read body again also covers content that the comparison does not look at.
        EXPECT_EQ(WriteSection(read), bytes);
    }
}

// A B-rep data record of behaviour 0 with one connex of `shells` shells, up
// to the first shell.
void BodyAndConnexHead(RkgSerialization& out, std::uint32_t shells) {
    // The same code that ReadBody and ExpectDamaged consume before they call ReadPRC.
    out.WriteUnsignedInteger(154);
    out.WriteBool(0);
    out.WriteCharacter(0);
    out.WriteUnsignedInteger(1);
    // False announces an item written in full. True would be followed by the number of an earlier
    // item, as for the shared face in the test below.
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(151);
    out.WriteBool(0);
    out.WriteUnsignedInteger(shells);
}

TEST(PrcTopologyReferences, AFaceSharedByTwoShellsIsWrittenOnce) {
    const t::SurfacePtr plane = t::Plane();
    const t::FacePtr face = t::Face(plane.GetPointer());
    const t::ContextPtr topo(new RkTopoContext());
    // Both shells hold the same face object; two equal faces would each be written in full.
    const t::BrepPtr body = t::Brep(topo, {t::Connex({t::Shell({face}, 0), t::Shell({face}, 0)})});
    const auto bytes = WriteBody(*body);
    const auto shellHead = [](RkgSerialization& out) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(150);
        out.WriteBool(0);
        out.WriteBool(0);
        out.WriteUnsignedInteger(1);
    };
    EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& out) {
                  BodyAndConnexHead(out, 2);
                  shellHead(out);
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(149);
                  out.WriteBool(0);
                  out.SerializeSurface(plane.GetPointer());
                  out.WriteBoolean(0);
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(0);
                  // The face has no loops, so a count of 0 and an outer loop index of -1 close it.
                  out.WriteInteger(-1);
                  // This byte belongs to the shell's entry and not to the face, which is why it
                  // appears again after the reference in the second shell.
                  out.WriteCharacter(1);
                  shellHead(out);
                  // Connex 1, shell 2, face 3.
                  out.WriteBoolean(1);
                  out.WriteUnsignedInteger(3);
                  out.WriteCharacter(1);
              }));
    ReadBack back = ReadBody(bytes);
    // One connex, two shells and one face. A face read twice would make it 5.
    EXPECT_EQ(back.items, 4u);
    const RkConnex& connex = *back.body->Connexes().data[0];
    ASSERT_EQ(connex.Shells().size, 2u);
    const RkFace* const first = connex.Shells().data[0]->Faces().data[0].GetPointer();
    // Needed before the comparison below, since two null faces would also be equal.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(connex.Shells().data[1]->Faces().data[0].GetPointer(), first);
}

// Logs where in the section each end-of-entity step runs.
class PositionRecording : public RkDeserialization {
public:
    using RkDeserialization::RkDeserialization;
    // The position is taken before the call is passed on, so it marks where the step begins. The
    // base class still does the actual reading, and the stream behaves as without the log.
    std::uint32_t ReadSchemaForType(std::uint32_t type) override {
        const palvex::detail::BitReader* const bits = GetInput()->SectionBits();
        ends.push_back({type, bits != nullptr ? bits->BitsConsumed() : 0});
        return RkDeserialization::ReadSchemaForType(type);
    }
    // Pairs of type code and bit position, in the order of reading; the search for the first face
    // depends on that order.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> ends;
};

// The first `bits` bits of the stream, the rest of the last byte zero.
std::vector<std::uint8_t> CutAtBit(const std::vector<std::uint8_t>& bytes, std::uint64_t bits) {
    // Rounds up to whole bytes: 13 bits take 2 bytes.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>((bits + 7) / 8));
    if (bits % 8 != 0 && !cut.empty()) {
        // Clears the bits behind the cut. For 13 bits the remainder is 5, and 0xFF00 shifted right
        // by 5 gives 0x07F8, whose low byte 0xF8 keeps the top five bits.
        cut.back() &= static_cast<std::uint8_t>(0xFF00u >> (bits % 8));
    }
    return cut;
}

// A damaged body: answer 0, a status, a trace.
void ExpectDamaged(const std::vector<std::uint8_t>& bytes) {
    t::ItemReader reader(bytes);
    // The error count runs on from earlier reads, so only growth from this starting value shows a
    // new trace.
    const std::uint64_t traces = palvex::detail::LastReadError().count;
    std::uint32_t code = 0;
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    // A cut inside the type code leaves nothing for the body to read.
    if (reader.stream.ReadUnsignedInteger(code) == 1) {
        EXPECT_EQ(body->ReadPRC(reader.stream), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
    // Checked outside the branch, so a cut inside the type code must set a status too.
    EXPECT_NE(reader.Status(), 0u);
}

TEST(PrcTopologyDamagedInput, ACutCubeFailsCleanlyWherever) {
    t::SolidFixture cube = t::UnitCube(true);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    const auto bytes = WriteBody(*cube.data);
    // The last byte may hold only the section's padding.
    for (std::size_t size = 0; size + 1 < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // For 100 bytes the prefixes run from 0 to 98 bytes; the length 99 is left out because it
        // might lose nothing but padding.
        ExpectDamaged(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
    }

    // The first face lies between the end of its base content (the fourth
    // base content read) and its own end.
    PositionRecording probe(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    RkDeserializationContext context(8137);
    probe.SetReadContext(&context);
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
    RkTopoContextRecord record(RkTopoContextRecord::kRead, topo.GetPointer());
    // ReadPRC is called here without ReadTopoContexts around it, so the current record has to be
    // set by hand before the read.
    context.GeometryReferences().SetCurrentRecord(&record);
    std::uint32_t code = 0;
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    ASSERT_EQ(probe.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(body->ReadPRC(probe), 1u);
    // The record is a local declared after the context and is destroyed first, so the helper must
    // let go of it.
    context.GeometryReferences().SetCurrentRecord(nullptr);
    std::uint64_t faceStart = 0, faceEnd = 0;
    std::uint32_t bases = 0;
    for (const auto& [type, at] : probe.ends) {
        // The count goes up only for type 142. The body, the connex and the shell supply the first
        // three, and the fourth belongs to the first face.
        if (type == 142 && ++bases == 4) {
            faceStart = at;
        }
        // The test for 0 keeps the first face's end; the cube's other five faces report the same
        // type later.
        if (type == 149 && faceEnd == 0) {
            faceEnd = at;
        }
    }
    // Fails when either position was not found, and makes the face longer than 10 bits so that the
    // ten cuts below all differ.
    ASSERT_LT(faceStart + 10, faceEnd);
    for (std::uint64_t k = 0; k < 10; ++k) {
        // For a face of 200 bits the cuts fall at offsets 0, 20 and so on up to 180, so the end
        // itself is not reached.
        const std::uint64_t bit = faceStart + (faceEnd - faceStart) * k / 10;
        SCOPED_TRACE(bit);
        ExpectDamaged(CutAtBit(bytes, bit));
    }
}

// The section bytes as one zlib stream, the form a file holds.
std::vector<std::uint8_t> Deflated(const std::vector<std::uint8_t>& bytes) {
    // compressBound gives the largest size the result can need. compress then stores the real
    // size, and the buffer shrinks to it.
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(bytes.size())));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(PrcTopologyDamagedInput, ACutCubeSectionFailsCleanlyOnceReDeflated) {
    t::SolidFixture cube = t::UnitCube(false);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    const auto bytes = WriteSection(*cube.data);
    {
        // Shows first that the whole section reads well in deflated form; otherwise the failures
        // below would say nothing about the cuts.
        SCOPED_TRACE("whole");
        RkDeserializationContext context(8137);
        const auto deflated = Deflated(bytes);
        RkDeserialization stream(deflated.data(), static_cast<std::uint32_t>(deflated.size()), 0);
        stream.SetReadContext(&context);
        ASSERT_EQ(context.GeometryReferences().ReadTopoContexts(stream), 1u);
    }
    // The last byte may hold only the section's padding.
    for (std::size_t size = 0; size + 1 < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // Deflating after the cut yields a complete zlib stream, so the failure has to come from
        // section content that ends early and not from a broken inflate.
        const auto deflated =
            Deflated(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        // Every length gets a new context, so records left by one failed read cannot affect the
        // next.
        RkDeserializationContext context(8137);
        RkDeserialization stream(deflated.data(), static_cast<std::uint32_t>(deflated.size()), 0);
        stream.SetReadContext(&context);
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(context.GeometryReferences().ReadTopoContexts(stream), 0u);
        EXPECT_NE(stream.GetInput()->GetStatus(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
}

TEST(PrcTopologyDamagedInput, AHugeFaceCountAllocatesNothing) {
    // The shell announces 1073741824 faces and the data ends right there. The read has to fail
    // with a status and a trace like the other damaged bodies.
    ExpectDamaged(PlainBits([](RkgSerialization& out) {
        BodyAndConnexHead(out, 1);
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(150);
        out.WriteBool(0);
        out.WriteBool(1);
        out.WriteUnsignedInteger(1u << 30);
    }));
}

}  // namespace
