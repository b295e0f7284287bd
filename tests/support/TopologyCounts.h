/*
 * Sums a body up as seven item counts and compares two bodies item by item, so a test can check
 * that a round trip kept the topology. CountsOf gives a value that tests compare with == and print
 * on failure, while ExpectSameTopology pairs the coedges, then the faces, of both bodies by their
 * position in the walk. The pairing rests on order alone, so the same items walked in another
 * order count as different. Geometry is not compared, only whether a face has a surface.
 */
#pragma once
// What the topology round trips compare: the numbers of items of each kind
// of a body, and the orientations, intervals and tolerances of its items in
// walk order.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "topology/RkBrepData.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace palvex::test {

struct Counts {
    std::uint32_t connexes, shells, faces, loops, coedges, edges, vertices;
    bool operator==(const Counts&) const = default;
};

// The body needs its topology context set, since the loops are collected through it. For a
// UnitCube, six loops of four coedges each give 24 coedges, two for each of its 12 edges.
inline Counts CountsOf(RkBrepData& data) {
    // The braces zero the fields, which the shell sum below starts from.
    Counts counts{};
    counts.connexes = data.Connexes().size;
    for (std::uint32_t c = 0; c < data.Connexes().size; ++c) {
        counts.shells += data.Connexes().data[c]->Shells().size;
    }
    RkBrepData::FaceList faces;
    data.GetFaces(faces, nullptr);
    counts.faces = faces.size;
    RkgArray<RkgCountedPtr<RkLoop>> loops;
    data.TopoContext()->CollectLoops(loops, &data);
    counts.loops = loops.size;
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    data.GetCoEdges(coedges);
    counts.coedges = coedges.size;
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    data.GetEdges(edges);
    counts.edges = edges.size;
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    data.GetVertices(vertices);
    counts.vertices = vertices.size;
    return counts;
}

// GoogleTest prints a failed comparison through this. The numbers carry no labels and follow the
// field order: "1 1 6 6 24 12 8" ends with 12 edges and 8 vertices.
inline std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << c.connexes << " " << c.shells << " " << c.faces << " " << c.loops << " " << c.coedges << " "
               << c.edges << " " << c.vertices;
}

// The faces, loops and coedges of the two bodies in walk order agree in
// their orientations, intervals and tolerances; rings keep their size.
inline void ExpectSameTopology(RkBrepData& expected, RkBrepData& actual) {
    RkgArray<RkgCountedPtr<RkCoEdge>> want;
    RkgArray<RkgCountedPtr<RkCoEdge>> got;
    expected.GetCoEdges(want);
    actual.GetCoEdges(got);
    // A fatal assertion returns from this function, so the loop never indexes past the shorter
    // list; the calling test still runs on.
    ASSERT_EQ(want.size, got.size);
    RkgArray<RkgCountedPtr<RkCoEdge>> ringWant;
    RkgArray<RkgCountedPtr<RkCoEdge>> ringGot;
    for (std::uint32_t i = 0; i < want.size; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.data[i]->GetOrientationWithLoop(), want.data[i]->GetOrientationWithLoop());
        EXPECT_EQ(got.data[i]->GetOrientationUV(), want.data[i]->GetOrientationUV());
        want.data[i]->GetNeighbours(ringWant);
        got.data[i]->GetNeighbours(ringGot);
        // Only the ring's size is compared, not which coedges are in it.
        EXPECT_EQ(ringGot.size, ringWant.size);
        ASSERT_TRUE(got.data[i]->Edge());
        // Interval ends and tolerances must match exactly, with no rounding allowed.
        EXPECT_EQ(got.data[i]->Edge()->StoredInterval().min, want.data[i]->Edge()->StoredInterval().min);
        EXPECT_EQ(got.data[i]->Edge()->StoredInterval().max, want.data[i]->Edge()->StoredInterval().max);
        EXPECT_EQ(got.data[i]->Edge()->GetTolerance(), want.data[i]->Edge()->GetTolerance());
        // Checks that a start vertex is present, not where it lies.
        EXPECT_EQ(got.data[i]->Edge()->StartVertex().IsNull(), want.data[i]->Edge()->StartVertex().IsNull());
        EXPECT_EQ(got.data[i]->GetLoop() != nullptr, want.data[i]->GetLoop() != nullptr);
        if (got.data[i]->GetLoop() != nullptr) {
            EXPECT_EQ(got.data[i]->GetLoop()->GetOrientationWithSurface(),
                      want.data[i]->GetLoop()->GetOrientationWithSurface());
        }
    }
    RkBrepData::FaceList facesWant;
    RkBrepData::FaceList facesGot;
    RkgArray<std::uint8_t> senseWant;
    RkgArray<std::uint8_t> senseGot;
    // The senses run parallel to the faces, one entry per face at the same index.
    expected.GetFaces(facesWant, &senseWant);
    actual.GetFaces(facesGot, &senseGot);
    ASSERT_EQ(facesWant.size, facesGot.size);
    for (std::uint32_t i = 0; i < facesWant.size; ++i) {
        EXPECT_EQ(senseGot.data[i], senseWant.data[i]) << i;
        EXPECT_EQ(facesGot.data[i]->GetTolerance(), facesWant.data[i]->GetTolerance()) << i;
        EXPECT_EQ(facesGot.data[i]->GetOuterLoopIndex(), facesWant.data[i]->GetOuterLoopIndex()) << i;
        EXPECT_EQ(facesGot.data[i]->Surface().IsNull(), facesWant.data[i]->Surface().IsNull()) << i;
    }
}

}  // namespace palvex::test
