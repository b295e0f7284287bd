// Reversed faces turned by a UV swap of a copy of their surface: the shape,
// the UV curves' images and the outward normals stay; the bytes follow.

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "FailingPlane.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "base/output/RkOutputFunctions.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "support/HealerBuilders.h"
#include "win/WideFormat.h"

namespace {

using namespace palvex::test;

// The error output's texts while it lives.
class RecordedErrors {
public:
    // Clears what an earlier instance recorded, then installs the default table with its error
    // function replaced. Each instance therefore starts with an empty list.
    RecordedErrors() {
        texts().clear();
        RkOutputFunctions table = DefaultOutputFunctions();
        table.reportError = &Record;
        SetOutputFunctions(&table);
    }
    // Puts the defaults back, not the table that was active before construction, so instances must
    // not be nested: the end of the inner one would stop the outer one's recording.
    ~RecordedErrors() {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    RecordedErrors(const RecordedErrors&) = delete;
    RecordedErrors& operator=(const RecordedErrors&) = delete;
    // The list is static because Record is installed as a plain function and has no object to
    // write to. It outlives the instance and is emptied by the next constructor.
    static std::vector<std::u16string>& texts() {
        static std::vector<std::u16string> recorded;
        return recorded;
    }

private:
    // Stores the text after formatting, so tests compare the final message and not the format
    // string. The first argument is ignored.
    static int Record(const RkWChar*, const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        texts().push_back(FormatWideV(format, args));
        va_end(args);
        return 0;
    }
};

double Distance(const Point3& a, const Point3& b) { return Point3Distance(a, b); }

// What must not change on a face: the 3D image of every UV curve at five
// parameters, and the outward normal (the surface normal, negated for byte
// 0) at 25 points of the face, keyed by the point.
struct FaceImage {
    // Five entries for each UV curve, in loop and coedge order. The healer must keep that order
    // for the comparison by index to make sense.
    std::vector<Point3> curvePoints;
    // Parallel arrays: normals[i] belongs to points[i].
    std::vector<Point3> points, normals;
};

// Samples the face so that two images can be compared index by index. The byte is the face's
// orientation in its shell, and swapped says whether the surface's parameters have been exchanged
// since the first image. A reversed face is sampled with (0, false) before the healer and with (1,
// true) after it.
FaceImage ImageOf(const RkFace& face, std::uint8_t byte, bool swapped) {
    FaceImage image;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = *face.Loops().data[l];
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            const RkgCountedPtr<RkgCurve>& uv = loop.CoEdges().data[k]->CurveUV();
            if (uv.IsNull()) {
                continue;
            }
            const Interval range = uv->GetInterval();
            for (int i = 0; i <= 4; ++i) {
                Point3 at, onSurface;
                // The range is divided into quarters with both ends included: a curve over 0 to 1
                // is read at 0, 0.25, 0.5, 0.75 and 1.
                EXPECT_EQ(uv->EvaluatePoint(range.min + i * (range.max - range.min) / 4, nullptr, 0, at), 0);
                // The UV curve's x and y are the surface's u and v. Going through the surface
                // makes the result independent of the parameter order, so an exchanged curve on a
                // swapped surface must give the same 3D point.
                EXPECT_EQ(face.Surface()->EvaluatePoint(Point2(at.x, at.y), onSurface), 0);
                image.curvePoints.push_back(onSurface);
            }
        }
    }
    // The grid covers u and v from 0 to 1 whatever the face's own domain is. For i = 1 and j = 0
    // it reads (0.25, 0) before the swap and (0, 0.25) after it, which is the same point at the
    // same index.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            // The same points in both parameter orders.
            const Point2 uv = swapped ? Point2(j / 4.0, i / 4.0) : Point2(i / 4.0, j / 4.0);
            Point3 point, normal;
            EXPECT_EQ(face.Surface()->EvaluatePoint(uv, point), 0);
            EXPECT_EQ(face.Surface()->EvaluateNormal(uv, nullptr, 1, normal), 0);
            image.points.push_back(point);
            // Swapping u and v reverses the surface normal, and the byte changes from 0 to 1 at
            // the same time. Negating for byte 0 makes both images hold the outward normal, so
            // they can be compared directly.
            image.normals.push_back(byte == 0 ? Vector3Negate(normal) : normal);
        }
    }
    return image;
}

void ExpectSameImage(const FaceImage& before, const FaceImage& after) {
    // The size check has to stop this helper, since the loop below indexes both arrays by the
    // first one's size. The grid arrays need no such check because ImageOf fills them with 25
    // entries each.
    ASSERT_EQ(before.curvePoints.size(), after.curvePoints.size());
    for (std::size_t i = 0; i < before.curvePoints.size(); ++i) {
        EXPECT_LT(Distance(before.curvePoints[i], after.curvePoints[i]), 1e-12) << "curve point " << i;
    }
    for (std::size_t i = 0; i < before.points.size(); ++i) {
        EXPECT_LT(Distance(before.points[i], after.points[i]), 1e-12) << "point " << i;
        EXPECT_LT(Distance(before.normals[i], after.normals[i]), 1e-12) << "normal " << i;
    }
}

// The UV points of every UV curve at both ends, face by face.
std::vector<Point3> UVEnds(const RkFace& face) {
    // Two entries per coedge, start before end. Unlike ImageOf, this does not skip coedges without
    // a UV curve, so each coedge of the face must have one.
    std::vector<Point3> ends;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = *face.Loops().data[l];
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            const RkgCountedPtr<RkgCurve>& uv = loop.CoEdges().data[k]->CurveUV();
            const Interval range = uv->GetInterval();
            Point3 a, b;
            EXPECT_EQ(uv->EvaluatePoint(range.min, nullptr, 0, a), 0);
            EXPECT_EQ(uv->EvaluatePoint(range.max, nullptr, 0, b), 0);
            ends.push_back(a);
            ends.push_back(b);
        }
    }
    return ends;
}

// Expects each (u, v) to have become (v, u), for example (0, 4) to have become (4, 0). The
// comparison is exact because exchanging coordinates involves no rounding. Starts are matched with
// starts, so a curve whose direction was reversed would fail as well.
void ExpectExchanged(const std::vector<Point3>& before, const std::vector<Point3>& after) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].y) << i;
        EXPECT_EQ(after[i].y, before[i].x) << i;
    }
}

TEST(BrepHealerSwapUV, TheCubesReversedFaceIsTurnedWithoutChangingTheSolid) {
    for (std::uint32_t reversed : {0u, 3u, 5u}) {
        SCOPED_TRACE(reversed);
        const SolidFixture cube = CubeWithReversedFace(reversed);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        RkFace& face = *cube.faces[reversed];
        // Holding a counted reference keeps the old surface alive after the face has let go of it,
        // so it can still be inspected and its address cannot be reused by the copy.
        const RkgCountedPtr<RkgSurface> inward = face.Surface();
        const FaceImage before = ImageOf(face, 0, false);
        const std::vector<Point3> ends = UVEnds(face);
        // Surfaces of all faces before the call, by face index. Those of the faces already in the
        // same sense must be the same objects afterwards.
        std::vector<RkgSurface*> others;
        for (const FacePtr& f : cube.faces) {
            others.push_back(f->Surface().GetPointer());
        }

        ASSERT_EQ(RkBrepHealer::OrientFacesBySwappingUV(*cube.data), 0);
        const RkShell& shell = *cube.data->Connexes().data[0]->Shells().data[0];
        for (std::uint32_t f = 0; f < 6; ++f) {
            EXPECT_EQ(shell.FaceOrientations().data[f], 1);
            if (f != reversed) {
                EXPECT_EQ(cube.faces[f]->Surface().GetPointer(), others[f]);
            }
        }
        // A swapped copy, pointing outward; the inward plane itself is kept.
        ASSERT_NE(face.Surface(), inward);
        EXPECT_TRUE(face.Surface()->IsUVSwapped());
        EXPECT_FALSE(inward->IsUVSwapped());
        EXPECT_EQ(face.Loops().data[0]->GetOrientationWithSurface(), 1);
        ExpectExchanged(ends, UVEnds(face));
        // The curves now run in exchanged parameters on a swapped surface, and the two changes
        // must cancel out in space.
        ExpectSameImage(before, ImageOf(face, 1, true));
        EXPECT_EQ(cube.data->CheckValidity(0), 0u);
    }
}

// One face on the plane z = 0 used reversed: its surface normal is -z (axes
// exchanged), its loops given as UV polygons with their bytes.
struct PlanarFace {
    // Declared before the body, so it is destroyed after it.
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    FacePtr face;
};

// Joins consecutive UV points and closes the polygon through the modulus: with four points the
// last side runs from point 3 to point 0. Each side gets its own edge, and neighbouring sides
// share none.
LoopPtr PolygonLoop(const RkgSurface& plane, const std::vector<Point3>& uv, std::uint8_t byte) {
    LoopPtr loop(new RkLoop(byte));
    for (std::size_t k = 0; k < uv.size(); ++k) {
        const Point3& a = uv[k];
        const Point3& b = uv[(k + 1) % uv.size()];
        Point3 pa, pb;
        // The 3D segment is built from the surface's own images of the UV ends, so the edge and
        // its UV curve describe the same line on the plane.
        EXPECT_EQ(plane.EvaluatePoint(Point2(a.x, a.y), pa), 0);
        EXPECT_EQ(plane.EvaluatePoint(Point2(b.x, b.y), pb), 0);
        const EdgePtr edge(new RkEdge(Segment(pa, pb, 3).GetPointer(), Interval()));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, Segment(a, b, 2).GetPointer(), 1, edge))), 0);
    }
    return loop;
}

// In UV the outer square runs clockwise and the hole counterclockwise, which goes with the bytes 0
// and 1 most rows pass. Exchanging u and v reverses both senses, so the bytes have to change with
// them. The hole is 1 wide in u and 2 in v, so a missed exchange shows in its coordinates.
PlanarFace ReversedSquareWithHole(const SurfacePtr& plane, std::uint8_t outerByte, std::uint8_t holeByte) {
    PlanarFace result;
    result.face = FacePtr(new RkFace(plane.GetPointer()));
    result.face->AddLoop(
        PolygonLoop(*plane, {Point3(0, 0, 0), Point3(0, 4, 0), Point3(4, 4, 0), Point3(4, 0, 0)}, outerByte));
    result.face->AddLoop(
        PolygonLoop(*plane, {Point3(1, 1, 0), Point3(2, 1, 0), Point3(2, 3, 0), Point3(1, 3, 0)}, holeByte));
    const ShellPtr shell(new RkShell(0));
    // The 0 enters the face as reversed in the shell, which is what makes the healer turn it.
    EXPECT_EQ(shell->AddFace(result.face, 0), 0);
    result.data = Brep(result.context, {Connex({shell})});
    return result;
}

// u runs along the y axis and v along the x axis, so UV (0, 4) is the point (4, 0, 0). The normal
// is y cross x, which is -z, and swapping the parameters turns it to +z.
SurfacePtr DownwardPlane() { return PlaneThrough(Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0)); }

// Turning a face must carry along its loops' bytes, UV curves and stored domain. The bytes 0 and 1
// change places, while 2 stays 2.
TEST(BrepHealerSwapUV, EveryLoopAndUVCurveOfTheFaceFollows) {
    struct Row {
        const char* what;
        std::uint8_t outerByte, holeByte;
        bool storedDomain;
        std::uint8_t outerAfter, holeAfter;
    };
    const Row rows[] = {
        {"with a hole", 0, 1, true, 1, 0},
        {"empty stored domain", 0, 1, false, 1, 0},
        // An undetermined loop stays undetermined.
        {"undetermined hole", 0, 2, true, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const SurfacePtr plane = DownwardPlane();
        const PlanarFace planar = ReversedSquareWithHole(plane, row.outerByte, row.holeByte);
        RkFace& face = *planar.face;
        if (row.storedDomain) {
            // The four limits all differ, so a mixed-up exchange cannot pass: (-1, 0.5) to (4, 6)
            // has to become (0.5, -1) to (6, 4).
            ASSERT_EQ(face.SetUVDomain(Box2(Point2(-1, 0.5), Point2(4, 6))), 0);
        }
        const FaceImage before = ImageOf(face, 0, false);
        const std::vector<Point3> ends = UVEnds(face);
        ASSERT_EQ(RkBrepHealer::OrientFacesBySwappingUV(*planar.data), 0);
        EXPECT_EQ(planar.data->Connexes().data[0]->Shells().data[0]->FaceOrientations().data[0], 1);
        EXPECT_NE(face.Surface(), plane);
        EXPECT_FALSE(plane->IsUVSwapped());
        EXPECT_EQ(face.Loops().data[0]->GetOrientationWithSurface(), row.outerAfter);
        EXPECT_EQ(face.Loops().data[1]->GetOrientationWithSurface(), row.holeAfter);
        const Box2& stored = face.StoredUVDomain();
        if (row.storedDomain) {
            EXPECT_EQ(stored.min.x, 0.5);
            EXPECT_EQ(stored.min.y, -1.0);
            EXPECT_EQ(stored.max.x, 6.0);
            EXPECT_EQ(stored.max.y, 4.0);
        } else {
            // A minimum above the maximum marks the domain as empty, and the swap must not turn it
            // into a real range.
            EXPECT_GT(stored.min.x, stored.max.x);
        }
        ExpectExchanged(ends, UVEnds(face));
        ExpectSameImage(before, ImageOf(face, 1, true));
    }
}

TEST(BrepHealerSwapUV, SharedGeometryIsCopiedAndFacesInTheSameSenseStay) {
    // Two reversed faces on one plane object, and a third in the same sense
    // on it: the plane is never changed, each reversed face has its own copy.
    const SurfacePtr plane = DownwardPlane();
    const PlanarFace first = ReversedSquareWithHole(plane, 0, 1);
    const FacePtr second(new RkFace(plane.GetPointer()));
    second->AddLoop(PolygonLoop(*plane, {Point3(5, 0, 0), Point3(5, 1, 0), Point3(6, 1, 0)}, 0));
    const FacePtr kept(new RkFace(plane.GetPointer()));
    const RkgCountedPtr<RkgCurve> sharedUV = Segment(Point3(7, 0, 0), Point3(8, 0, 0), 2);
    const EdgePtr keptEdge(new RkEdge(Segment(Point3(0, 7, 0), Point3(0, 8, 0), 3).GetPointer(), Interval()));
    kept->AddLoop(Loop({CoEdgePtr(new RkCoEdge(1, nullptr, sharedUV.GetPointer(), 1, keptEdge))}, 1));
    // The second face's first coedge holds the kept face's UV curve too.
    second->Loops().data[0]->CoEdges().data[0]->SetCurveUV(sharedUV.GetPointer());
    RkShell& shell = *first.data->Connexes().data[0]->Shells().data[0];
    // Faces are addressed by the order they were added: the first face is 0, this one 1 and the
    // kept one 2.
    ASSERT_EQ(shell.AddFace(second, 0), 0);
    ASSERT_EQ(shell.AddFace(kept, 1), 0);

    ASSERT_EQ(RkBrepHealer::OrientFacesBySwappingUV(*first.data), 0);
    EXPECT_FALSE(plane->IsUVSwapped());
    EXPECT_NE(first.face->Surface(), plane);
    EXPECT_NE(second->Surface(), plane);
    EXPECT_NE(first.face->Surface(), second->Surface());
    EXPECT_EQ(kept->Surface(), plane);
    EXPECT_EQ(kept->Loops().data[0]->GetOrientationWithSurface(), 1);
    // The kept face's UV curve is untouched; the second face's is its own.
    EXPECT_EQ(kept->Loops().data[0]->CoEdges().data[0]->CurveUV(), sharedUV);
    // Pointer equality alone would not reveal a curve exchanged in place, so its start is read
    // too: it would then be (0, 7) instead of (7, 0).
    Point3 start;
    ASSERT_EQ(sharedUV->EvaluatePoint(sharedUV->GetInterval().min, nullptr, 0, start), 0);
    EXPECT_EQ(start.x, 7.0);
    EXPECT_EQ(start.y, 0.0);
    EXPECT_NE(second->Loops().data[0]->CoEdges().data[0]->CurveUV(), sharedUV);
    EXPECT_EQ(std::vector<std::uint8_t>(shell.FaceOrientations().data, shell.FaceOrientations().data + 3),
              (std::vector<std::uint8_t>{1, 1, 1}));
}

// Planes whose copy, or whose copy's swap, fails.
class UncopyablePlane : public healertest::FailingPlane {
protected:
    RkgSurface* CreateCopy() const override { return nullptr; }
};

class UnswappablePlane : public healertest::FailingPlane {
public:
    // A nonzero return is what the healer sees as a failed swap.
    std::int32_t SwapUV() override { return 9001; }

protected:
    // The healer swaps the copy, not the original, so the copy must be of this class too for the
    // failure to occur.
    RkgSurface* CreateCopy() const override { return new UnswappablePlane(); }
};

// A line whose copy cannot be made.
class UncopyableLine : public RkgLine {
public:
    using RkgLine::RkgLine;

protected:
    RkgCurve* CreateCopy() const override { return nullptr; }
};

// A failing face gives one message and makes the whole call return -1, but it does not stop the
// loop over the faces. The rows fail at different steps, and a failed curve copy is reported with
// the same text as a failed surface copy.
TEST(BrepHealerSwapUV, AFaceThatCannotBeTurnedIsReportedAndLeftTheOthersGoOn) {
    struct Row {
        const char* what;
        SurfacePtr surface;
        // The failing face's UV curve (a segment when null); the table holds
        // it too.
        RkgCountedPtr<RkgCurve> uv;
        // The complete formatted text, including the line break at its end.
        std::u16string message;
    };
    const Row rows[] = {
        {"copy fails", SurfacePtr(new UncopyablePlane), nullptr, u"Copy Surf Swap UV Failure\n"},
        {"swap fails", SurfacePtr(new UnswappablePlane), nullptr, u"Swap UV Failure\n"},
        {"no surface", SurfacePtr(), nullptr, u"Copy Surf Swap UV Failure\n"},
        {"a shared UV curve cannot be copied", DownwardPlane(),
         RkgCountedPtr<RkgCurve>(new UncopyableLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1))),
         u"Copy Surf Swap UV Failure\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Created anew for each row, so the messages of one row cannot leak into the next.
        const RecordedErrors errors;
        const FacePtr failing(new RkFace(row.surface.GetPointer()));
        // In the last row both the table and the coedge hold the line. Being shared, it has to be
        // copied before it can be exchanged, and that copy fails.
        const RkgCountedPtr<RkgCurve> uv = row.uv.IsNull() ? SegmentUV() : row.uv;
        failing->AddLoop(Loop({CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, Edge()))}, 0));
        const PlanarFace good = ReversedSquareWithHole(DownwardPlane(), 0, 1);
        RkShell& shell = *good.data->Connexes().data[0]->Shells().data[0];
        // The failing face gets index 1, between the good face at 0 and the later one at 2, so the
        // checks below cover faces handled before and after the failure.
        ASSERT_EQ(shell.AddFace(failing, 0), 0);
        // A reversed face after the failing one.
        const SurfacePtr laterPlane = DownwardPlane();
        const FacePtr later(new RkFace(laterPlane.GetPointer()));
        later->AddLoop(PolygonLoop(*laterPlane, {Point3(5, 0, 0), Point3(5, 1, 0), Point3(6, 1, 0)}, 0));
        ASSERT_EQ(shell.AddFace(later, 0), 0);
        const std::vector<Point3> ends = UVEnds(*failing);

        EXPECT_EQ(RkBrepHealer::OrientFacesBySwappingUV(*good.data), -1);
        // Comparing the whole list also proves that the two faces that were turned reported
        // nothing.
        EXPECT_EQ(RecordedErrors::texts(), std::vector<std::u16string>{row.message});
        // The failing face as it was.
        EXPECT_EQ(shell.FaceOrientations().data[1], 0);
        // This matters most for the row with the uncopyable curve: its plane can be copied and
        // swapped, yet the face must not be left with the new surface and the old UV curve.
        EXPECT_EQ(failing->Surface(), row.surface);
        EXPECT_EQ(failing->Loops().data[0]->GetOrientationWithSurface(), 0);
        const std::vector<Point3> after = UVEnds(*failing);
        // Exact comparison, since a face that is left alone must keep its UV curves without any
        // change.
        for (std::size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(after[i].x, ends[i].x);
            EXPECT_EQ(after[i].y, ends[i].y);
        }
        // The faces before and after it turned.
        EXPECT_EQ(shell.FaceOrientations().data[0], 1);
        EXPECT_TRUE(good.face->Surface()->IsUVSwapped());
        EXPECT_EQ(shell.FaceOrientations().data[2], 1);
        EXPECT_TRUE(later->Surface()->IsUVSwapped());
    }
}

TEST(BrepHealerSwapUV, ASharedOrMissingContextIsRefused) {
    const SolidFixture cube = CubeWithReversedFace();
    const RkgCountedPtr<RkgSurface> inward = cube.faces[5]->Surface();
    // The second body has to stay alive during the call, because it is what makes the context
    // shared.
    const BrepPtr other = Brep(cube.context, {Face(Plane().GetPointer())}, 0);
    EXPECT_EQ(RkBrepHealer::OrientFacesBySwappingUV(*cube.data), -1);
    EXPECT_EQ(cube.faces[5]->Surface(), inward);
    // The reversed face is still marked 0, so the refusal comes before any face is turned.
    EXPECT_EQ(cube.data->Connexes().data[0]->Shells().data[0]->FaceOrientations().data[5], 0);

    // A body without a context is handled differently from a shared one: the call throws instead
    // of returning a code.
    const BrepPtr loose(new RkBrepData);
    EXPECT_THROW(RkBrepHealer::OrientFacesBySwappingUV(*loose), RkStrongAssertFailed);
}

}  // namespace
