// Both mesh conversions cut their topology, geometry and the faces' lists
// from an arena of their own: what they make lives in its chunks, those
// chunks go back once the last object cut from them goes (whatever order the
// objects go in, and after edits that move a list off its block), and the
// allocator serves what it served before the conversion. Sanitizer builds
// serve no arenas; there the same edits run on heap blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgMemory.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

using palvex::detail::IsObjectArenaBlock;
using palvex::detail::ObjectArenaChunksInUse;
using palvex::detail::ObjectArenasServed;

// A grid of columns x rows unit squares on z = 0, two triangles each.
constexpr std::uint32_t kColumns = 40;
constexpr std::uint32_t kRows = 30;
constexpr std::uint32_t kTriangles = 2 * kColumns * kRows;

std::uint32_t Point(std::uint32_t i, std::uint32_t j) { return 3 * (j * (kColumns + 1) + i); }

template <class Corner>
void ForEachTriangle(Corner corner) {
    for (std::uint32_t j = 0; j < kRows; ++j) {
        for (std::uint32_t i = 0; i < kColumns; ++i) {
            corner(Point(i, j), Point(i + 1, j), Point(i + 1, j + 1));
            corner(Point(i, j), Point(i + 1, j + 1), Point(i, j + 1));
        }
    }
}

RkgCountedPtr<RkBrepData> ConvertTess() {
    RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
    for (std::uint32_t j = 0; j <= kRows; ++j) {
        for (std::uint32_t i = 0; i <= kColumns; ++i) {
            tess->Coordinates().Append(static_cast<float>(i));
            tess->Coordinates().Append(static_cast<float>(j));
            tess->Coordinates().Append(0.0f);
        }
    }
    tess->normals.Append(0.0f);
    tess->normals.Append(0.0f);
    tess->normals.Append(1.0f);
    RkFaceTessData record;
    record.usedEntities = 0x0002;
    record.startTriangulated = 0;
    record.triangulatedSizes.Append(kTriangles);
    record.lineAttributes.Append(3);
    ForEachTriangle([&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        for (const std::uint32_t v : {a, b, c}) {
            tess->triangulatedIndices.Append(0u);
            tess->triangulatedIndices.Append(v);
        }
    });
    tess->faceRecords.Append(record);
    RkBrepData* raw = nullptr;
    EXPECT_EQ(tess->ConvertToBrepData(nullptr, raw), 0u);
    return RkgCountedPtr<RkBrepData>(raw);
}

RkgCountedPtr<RkBrepData> ConvertPoly() {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t j = 0; j <= kRows; ++j) {
        for (std::uint32_t i = 0; i <= kColumns; ++i) {
            pool->AddPoint(static_cast<float>(i), static_cast<float>(j), 0.0f);
        }
    }
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
    ForEachTriangle([&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        TriangleOneNormal triangle;
        triangle.SetPoints(a, b, c);
        triangle.SetNormal(0.0f, 0.0f, 1.0f);
        data->TrianglesOneNormal.Append(triangle);
    });
    PolyBrepStyleRange range;
    range.first = 0;
    range.last = static_cast<std::int32_t>(kTriangles / 2);
    range.styleIndex = 5;
    data->StyleRanges.Append(range);
    data->ComputeUsedEntitiesFlag();
    RkBrepData* raw = nullptr;
    EXPECT_EQ(data->ConvertToBrepData(raw), 0u);
    return RkgCountedPtr<RkBrepData>(raw);
}

RkShell* ShellOf(const RkgCountedPtr<RkBrepData>& brep) {
    if (!brep || brep->Connexes().size != 1 || brep->Connexes().data[0]->Shells().size != 1) {
        return nullptr;
    }
    return brep->Connexes().data[0]->Shells().data[0].GetPointer();
}

struct Conversion {
    std::string name;
    std::function<RkgCountedPtr<RkBrepData>()> convert;
};

const std::vector<Conversion>& Conversions() {
    static const std::vector<Conversion> all = {{"3D tessellation", ConvertTess}, {"poly B-rep", ConvertPoly}};
    return all;
}

// Every item of every face, its geometry and the face's and loop's lists.
void ExpectAllFromArena(const RkShell& shell) {
    std::uint32_t outside = 0;
    const auto check = [&outside](const void* block) { outside += IsObjectArenaBlock(block) ? 0 : 1; };
    for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
        const RkFace& face = *shell.Faces().data[f];
        check(&face);
        check(face.Surface().GetPointer());
        check(face.Loops().data);
        const RkLoop& loop = *face.Loops().data[0];
        check(&loop);
        check(loop.CoEdges().data);
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            const RkCoEdge& coedge = *loop.CoEdges().data[k];
            check(&coedge);
            check(coedge.Edge().GetPointer());
            check(coedge.Edge()->Curve().GetPointer());
            check(coedge.Edge()->StartVertex().GetPointer());
            check(coedge.Edge()->EndVertex().GetPointer());
        }
    }
    EXPECT_EQ(outside, 0u);
}

TEST(MeshConversionArena, TopologyGeometryAndListsComeFromTheConversionsArena) {
    if (!ObjectArenasServed()) {
        GTEST_SKIP() << "this build serves no arenas";
    }
    for (const Conversion& conversion : Conversions()) {
        SCOPED_TRACE(conversion.name);
        const RkgCountedPtr<RkBrepData> brep = conversion.convert();
        const RkShell* shell = ShellOf(brep);
        ASSERT_NE(shell, nullptr);
        ASSERT_EQ(shell->Faces().size, kTriangles);
        ExpectAllFromArena(*shell);
        // The arena serves nothing once the conversion is over.
        const RkgCountedPtr<RkLoop> later(new RkLoop);
        EXPECT_FALSE(IsObjectArenaBlock(later.GetPointer()));
    }
}

TEST(MeshConversionArena, AnOuterArenaServesAgainAfterTheConversion) {
    if (!ObjectArenasServed()) {
        GTEST_SKIP() << "this build serves no arenas";
    }
    for (const Conversion& conversion : Conversions()) {
        SCOPED_TRACE(conversion.name);
        palvex::detail::ObjectArena* const outer = palvex::detail::NewObjectArena();
        ASSERT_NE(outer, nullptr);
        {
            const palvex::detail::ObjectArenaScope scope(outer);
            const RkgCountedPtr<RkBrepData> brep = conversion.convert();
            ASSERT_NE(ShellOf(brep), nullptr);
            EXPECT_EQ(palvex::detail::ServingObjectArena(), outer);
        }
        EXPECT_EQ(palvex::detail::ServingObjectArena(), nullptr);
        palvex::detail::ReleaseObjectArena(outer);
    }
}

// Faces dropped in an order of their own while others are kept and edited
// (a loop's list grows off its block), then the rest: every chunk goes back.
TEST(MeshConversionArena, ObjectsFreedOneByOneAfterEditsGiveEveryChunkBack) {
    for (const Conversion& conversion : Conversions()) {
        SCOPED_TRACE(conversion.name);
        const std::uint64_t before = ObjectArenaChunksInUse();
        {
            RkgCountedPtr<RkBrepData> brep = conversion.convert();
            RkShell* shell = ShellOf(brep);
            ASSERT_NE(shell, nullptr);
            ASSERT_EQ(shell->Faces().size, kTriangles);
            if (ObjectArenasServed()) {
                EXPECT_GT(ObjectArenaChunksInUse(), before);
            }
            // Every seventh face outlives the B-rep; the others go with it.
            std::vector<RkgCountedPtr<RkFace>> kept;
            for (std::uint32_t f = 0; f < shell->Faces().size; f += 7) {
                kept.push_back(shell->Faces().data[f]);
            }
            // A kept face's loop takes two more coedges: its list leaves
            // the arena block, which goes back to its chunk.
            RkLoop& loop = *kept.front()->Loops().data[0];
            const RkgCountedPtr<RkCoEdge> first = loop.CoEdges().data[0];
            for (int k = 0; k < 2; ++k) {
                const RkgCountedPtr<RkCoEdge> extra(new RkCoEdge);
                (void)extra->SetEdge(first->Edge());
                EXPECT_EQ(loop.AddCoEdge(extra), 0);
            }
            EXPECT_EQ(loop.CoEdges().size, 5u);
            EXPECT_EQ(loop.RemoveCoEdge(first.GetPointer()), 0);
            EXPECT_EQ(loop.CoEdges().size, 4u);
            brep = nullptr;
            shell = nullptr;
            // The kept faces still read their items, from the last to the first.
            for (std::size_t f = kept.size(); f-- > 0;) {
                const RkLoop& held = *kept[f]->Loops().data[0];
                ASSERT_GE(held.CoEdges().size, 3u);
                for (std::uint32_t k = 0; k < held.CoEdges().size; ++k) {
                    const RkEdge* edge = held.CoEdges().data[k]->Edge().GetPointer();
                    ASSERT_NE(edge, nullptr);
                    Point3 start;
                    edge->StartVertex()->Point(start);
                    EXPECT_EQ(start.z, 0.0);
                }
                kept[f] = nullptr;
            }
        }
        EXPECT_EQ(ObjectArenaChunksInUse(), before);
    }
}

}  // namespace
