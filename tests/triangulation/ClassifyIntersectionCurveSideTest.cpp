// The side of a coedge on an intersection curve or a blend's side, told by
// the identifiers of the surfaces involved.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/RkSourceForRkg.h"
#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/uv/ClassifyIntersectionCurveSide.h"

namespace {

// Outputs::code starts with this value. The codes these tests expect run from 0 to 3, so a code
// that still reads 0xEE after the call was not written.
constexpr std::uint8_t kUntouched = 0xEE;
// Plays two parts: the result of Classify when no code was written, and the argument that tells
// Identified to attach nothing. A written code is an 8-bit unsigned value, so it can't be mistaken
// for -1.
constexpr int kNone = -1;

RkgCountedPtr<RkgSurface> Plane(double height) {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, height), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgSurface> out;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so don't
    // compile in a function that returns one.
    EXPECT_EQ(MakePlane(frame, out), 0);
    return out;
}

// identifier 0 attaches a record whose identifier is 0; kNone attaches none.
RkgCountedPtr<RkgSurface> Identified(RkgCountedPtr<RkgSurface> surface, long identifier) {
    if (identifier != kNone) {
        auto* source = new RkSourceForRkg();
        source->BaseData().Identifiers().CadIdentifier = static_cast<std::uint32_t>(identifier);
        SetPointerAttribute10000(surface.Get(), source);
    }
    return surface;
}

// The order of the arguments matters: a face on the first surface is expected to get code 0 on
// this curve, and one on the second code 1. The two records lie at (0, 0.5, 0.5) and (1, 0.5, 0.5)
// with parameters 0 and 1.
RkgCountedPtr<RkgCurve> Spine(RkgSurface* first, RkgSurface* second) {
    RkgArray<RkgSpineRecord> records;
    for (int i = 0; i < 2; ++i) {
        RkgSpineRecord r;
        r.position = Point3(i, 0.5, 0.5);
        r.tangent = Point3(1, 0, 0);
        r.parameter = i;
        records.Append(r);
    }
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeSpineCurve(first, second, records, out), 0);
    return out;
}

// A coedge alone in a loop of a face on the surface, its edge on the curve.
struct Use {
    // Counted pointers hold the three objects for as long as the Use lives. Members are released
    // in reverse order of declaration, so the coedge goes first and the face last.
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkLoop> loop;
    RkgCountedPtr<RkCoEdge> coedge;

    Use(const RkgCountedPtr<RkgSurface>& surface, RkgCurve* curve)
        : face(new RkFace(surface.GetPointer())), loop(new RkLoop(1)), coedge(new RkCoEdge) {
        loop->AttachToFace(*face);
        loop->AddCoEdge(coedge);
        // Without a curve the coedge gets no edge at all. The neighbour in Classify is built this
        // way, since it is there for the surface of its face.
        if (curve != nullptr) {
            // The interval matches the parameters 0 and 1 of the two records in Spine.
            coedge->SetEdge(RkgCountedPtr<RkEdge>(new RkEdge(curve, Interval(0, 1))));
        }
    }
};

// Every output starts with a value that a write would change, which lets Classify tell an
// untouched output from a written one.
struct Outputs {
    std::uint8_t code = kUntouched;
    std::uint8_t* codeOut = nullptr;
    const RkgSurface* neighbour = nullptr;
    RkgArray<UVFloatPair>* array = nullptr;
    RkgArray<UVFloatPair> scratch;
};

// The code found, or kNone after checking that no code output moved.
int Classify(const RkgCountedPtr<RkgSurface>& own, const RkgCountedPtr<RkgSurface>* neighbour, RkgCurve* curve,
             const RkgSurface** neighbourSeen = nullptr) {
    Use mine(own, curve);
    RkgCountedPtr<RkgSurface> none;
    // Built even when there is no neighbour, then on a null surface and not linked to the coedge
    // under test. Only the link below makes it a neighbour.
    Use across(neighbour != nullptr ? *neighbour : none, nullptr);
    if (neighbour != nullptr) {
        mine.coedge->AddNeighbour(across.coedge.Get());
    }
    Outputs out;
    ClassifyIntersectionCurveSide(*mine.coedge, own.GetPointer(), &out.scratch, &out.code, &out.codeOut, &out.neighbour,
                                  &out.array);
    // Reported before the code is examined, because a call can find the neighbour's surface and
    // still give no code.
    if (neighbourSeen != nullptr) {
        *neighbourSeen = out.neighbour;
    }
    // The three outputs must move together: with the code unwritten, both pointers must still be
    // null. The neighbour's surface is left to the caller, as it may be set in this case.
    if (out.code == kUntouched) {
        EXPECT_EQ(out.codeOut, nullptr);
        EXPECT_EQ(out.array, nullptr);
        return kNone;
    }
    // The pointers must lead to the caller's own variables, not to copies. This has to be checked
    // here, since the Outputs object and its addresses end with this function.
    EXPECT_EQ(out.codeOut, &out.code);
    EXPECT_EQ(out.array, &out.scratch) << "the caller's array is handed to the sampler";
    return out.code;
}

class ClassifyIntersectionCurveSideTest : public ::testing::Test {
protected:
    // The surfaces lie at different heights and 11, 12 and 99 are all different, so a match can
    // only come from using the same surface or identifier twice.
    RkgCountedPtr<RkgSurface> first = Identified(Plane(0), 11);
    RkgCountedPtr<RkgSurface> second = Identified(Plane(1), 12);
    RkgCountedPtr<RkgSurface> other = Identified(Plane(2), 99);
    // This surface carries no record, while the next one carries a record that says 0. Both must
    // count as having no identifier.
    RkgCountedPtr<RkgSurface> anonymous = Identified(Plane(3), kNone);
    RkgCountedPtr<RkgSurface> zero = Identified(Plane(4), 0);
    // Must stay below first and second: default member initializers run in order of declaration,
    // and this one reads both.
    RkgCountedPtr<RkgCurve> spine = Spine(first.Get(), second.Get());
};

}  // namespace

TEST_F(ClassifyIntersectionCurveSideTest, CurvesOfOtherKindsLeaveEveryOutputUntouched) {
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLine(Point3(), Point3(1, 0, 0), line), 0);
    // The null pointer gives a coedge without an edge, the line an edge whose curve is of another
    // kind. Both take a face and neighbour that would give code 0 on the spine.
    for (RkgCurve* curve : {static_cast<RkgCurve*>(nullptr), line.Get()}) {
        const RkgSurface* seen = nullptr;
        EXPECT_EQ(Classify(first, &second, curve, &seen), kNone);
        EXPECT_EQ(seen, nullptr) << "not even the neighbour's surface";
    }
}

TEST_F(ClassifyIntersectionCurveSideTest, IntersectionCurveRows) {
    // The code names the side of the face itself: identifier 11 gives 0 and 12 gives 1. A
    // neighbour with an identifier must be on the opposite side, so a face and neighbour both on
    // 11 give no code.
    const struct {
        const char* name;
        const RkgCountedPtr<RkgSurface>* own;
        const RkgCountedPtr<RkgSurface>* neighbour;
        int code;
    } rows[] = {
        {"face on the first, neighbour on the second", &first, &second, 0},
        {"face on the second, neighbour on the first", &second, &first, 1},
        {"face on the first, no neighbour", &first, nullptr, 0},
        {"face on the second, no neighbour", &second, nullptr, 1},
        {"neighbour without identifier counts as none", &second, &anonymous, 1},
        {"both on the first", &first, &first, kNone},
        {"face on neither", &other, &second, kNone},
        {"face without identifier", &anonymous, nullptr, kNone},
    };
    for (const auto& row : rows) {
        const RkgSurface* seen = nullptr;
        EXPECT_EQ(Classify(*row.own, row.neighbour, spine.Get(), &seen), row.code) << row.name;
        // The neighbour's surface is expected wherever a neighbour exists, even in rows without a
        // code, such as the one with both on the first.
        EXPECT_EQ(seen, row.neighbour != nullptr ? row.neighbour->GetPointer() : nullptr) << row.name;
    }
}

TEST_F(ClassifyIntersectionCurveSideTest, MissingIdentifiersNeverMatchOneAnother) {
    // Neither the face nor the curve's surfaces carry an identifier (none, or
    // 0): each missing one is a different sentinel.
    const RkgCountedPtr<RkgSurface> anonymousToo = Identified(Plane(5), kNone);
    const RkgCountedPtr<RkgSurface> zeroToo = Identified(Plane(6), 0);
    const RkgCountedPtr<RkgCurve> unnamed = Spine(anonymous.Get(), anonymousToo.Get());
    // The face lies on the very surface that the curve names first, so comparing addresses would
    // give 0. The identifiers alone decide, and a missing one matches nothing.
    EXPECT_EQ(Classify(anonymous, nullptr, unnamed.Get()), kNone);
    // Here the face has the curve's second surface and the neighbour its first, a pair that would
    // give 1 if they had identifiers.
    EXPECT_EQ(Classify(anonymousToo, &anonymous, unnamed.Get()), kNone);
    const RkgCountedPtr<RkgCurve> zeros = Spine(zero.Get(), zeroToo.Get());
    EXPECT_EQ(Classify(zero, nullptr, zeros.Get()), kNone) << "identifier 0 is missing";
    EXPECT_EQ(Classify(zeroToo, &zero, zeros.Get()), kNone);
}

TEST_F(ClassifyIntersectionCurveSideTest, BlendSideRowsAndTheExchangeByIntersectionOrder) {
    RkgCountedPtr<RkgSurface> blend;
    // Planes 7 and 8 carry no identifiers. The numbers 11 and 12 that the rows rely on come from
    // the two surfaces of the spine.
    ASSERT_EQ(MakeBlendSurface(spine.Get(), Plane(7).Get(), Plane(8).Get(), 0.5, 0.5, blend), 0);
    const RkgCountedPtr<RkgSurface> support = Identified(blend, 20);
    const auto& blendSurface = static_cast<const RkgBlendSurface&>(*support);
    const RkgCountedPtr<RkgCurve> side(new RkgBoundaryCurve(blendSurface, 0));
    // Differs from the curve above in its bound index, 1 in place of 0, and in the
    // intersectionOrder set below.
    const RkgCountedPtr<RkgCurve> exchanged(new RkgBoundaryCurve(blendSurface, 1));
    static_cast<RkgBoundaryCurve&>(*exchanged).intersectionOrder = 1;
    // Codes 0 and 1 belong to a face on the blend, where the neighbour picks between them; 2 and 3
    // belong to a face on the first or second surface. The exchange swaps the codes within a pair,
    // so 2 becomes 3. A blend face without neighbour has nothing to swap and stays at 0.
    const struct {
        const char* name;
        const RkgCountedPtr<RkgSurface>* own;
        const RkgCountedPtr<RkgSurface>* neighbour;
        int code;
        int exchangedCode;
    } rows[] = {
        {"face on the blend, neighbour on the first", &support, &first, 0, 1},
        {"face on the blend, no neighbour", &support, nullptr, 0, 0},
        {"face on the blend, neighbour on the second", &support, &second, 1, 0},
        {"face on the blend, neighbour elsewhere", &support, &other, kNone, kNone},
        {"face on the first, neighbour on the blend", &first, &support, 2, 3},
        {"face on the second, neighbour on the blend", &second, &support, 3, 2},
        {"face on the first, no neighbour", &first, nullptr, 2, 3},
        {"face on the second, no neighbour", &second, nullptr, 3, 2},
        {"face on the first, neighbour on the second", &first, &second, kNone, kNone},
        {"face without identifier", &anonymous, &support, kNone, kNone},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Classify(*row.own, row.neighbour, side.Get()), row.code) << row.name;
        EXPECT_EQ(Classify(*row.own, row.neighbour, exchanged.Get()), row.exchangedCode) << row.name;
    }
}

TEST_F(ClassifyIntersectionCurveSideTest, BlendSidesWithoutSpineOrBoundIndexKnowLess) {
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLine(Point3(0, 0.5, 0.5), Point3(1, 0, 0), line), 0);
    RkgCountedPtr<RkgSurface> lineBlend;
    ASSERT_EQ(MakeBlendSurface(line.Get(), Plane(7).Get(), Plane(8).Get(), 0.5, 0.5, lineBlend), 0);
    const RkgCountedPtr<RkgSurface> support = Identified(lineBlend, 21);
    // The blend follows a line here, which has no first and second surface to compare the face or
    // neighbour with.
    const RkgCountedPtr<RkgCurve> side(new RkgBoundaryCurve(static_cast<const RkgBlendSurface&>(*support), 0));
    EXPECT_EQ(Classify(first, &support, side.Get()), kNone) << "first and second come only from a spine";
    EXPECT_EQ(Classify(support, nullptr, side.Get()), 0) << "the blend's own row needs no spine";
    // With a neighbour present its identifier has to match one side. Identifier 11 finds nothing
    // to match here, so even the 0 of the row without neighbour is lost.
    EXPECT_EQ(Classify(support, &first, side.Get()), kNone);

    RkgCountedPtr<RkgSurface> blend;
    ASSERT_EQ(MakeBlendSurface(spine.Get(), Plane(7).Get(), Plane(8).Get(), 0.5, 0.5, blend), 0);
    const RkgCountedPtr<RkgSurface> spineSupport = Identified(blend, 22);
    // This blend does have a spine with identifiers 11 and 12, so the bound index is all that
    // keeps the face on the first surface from getting its code.
    const RkgCountedPtr<RkgCurve> unset(
        new RkgBoundaryCurve(static_cast<const RkgBlendSurface&>(*spineSupport), 0xFFFFFFFFu));
    const RkgSurface* seen = nullptr;
    EXPECT_EQ(Classify(first, &spineSupport, unset.Get(), &seen), kNone) << "a side with its bound index unset";
    EXPECT_EQ(seen, spineSupport.Get()) << "the neighbour's surface is still reported";
}
