// The entity fields that earlier forms dropped or refused: every fillet
// field, the arctan-cos leading term, both helix blocks, both axes of a 2D
// rotation, the reserved fields of a non-linear function, the
// parameter-mapped surface as an identity transform, and the readers of the
// older layouts and of streams below 6300.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryStreamTestSupport.h"
#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgEquationCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgParameterMappedSurface.h"

namespace {

using namespace rkgtest;

// Builds curves and surfaces in memory, writes them in the pointer and entity forms, reads them
// back, and compares type, sampled points and rewritten bytes. Cases() feeds the general round
// trip and also, by name or by index, the seed and old-version tests. Other tests lay out an
// entity stream by hand, so that the order of the fields is pinned and not just the agreement of
// writer and reader. The hand-made streams end with the integer 0xBEEF, and WriteGeometry's output
// must do so too for the byte comparisons to hold. The last tests vary stream version and framing
// independently of each other.
RkgCountedPtr<RkgGeometry> AsGeometry(RkgGeometry* g) { return RkgCountedPtr<RkgGeometry>(g); }

// A three-point fillet with every optional field set to a value of its own.
RkgFilletDefinition FullFillet() {
    // The argument counts the points of each section, while the loop below counts sections; both
    // are 3 here. The per-section arrays need one entry for each section, or MakeFilletSurface
    // refuses the definition.
    RkgFilletDefinition d = FilletSections(3);
    const std::int32_t multiplicities[3] = {1, 3, 2};
    for (std::uint32_t i = 0; i < 3; ++i) {
        d.multiplicities.Append(multiplicities[i]);
        d.railAngles.Append(0.25 + i);
        d.railDerivatives.Append(-1.5 * i - 0.5);
        // 1/7 has no exact binary form, so a value shortened on its way through the stream would
        // differ in its last bits.
        d.railSecondDerivatives.Append(1.0 / 7.0 + i);
    }
    d.railParameter = 0.625;
    // 70000 does not fit in 16 bits and two of the words are negative, so a narrower or unsigned
    // path through the stream would change them.
    const std::int32_t words[6] = {4, -9, 0, 70000, -1, 12};
    for (int k = 0; k < 6; ++k) {
        d.reservedIntegers[k] = words[k];
    }
    d.reservedCharacters[0] = 1;
    d.reservedCharacters[1] = 0x80;
    d.reservedCharacters[2] = 0xFF;
    d.reserved.Append(-0.1);
    return d;
}

RkgMathFunction1d ArctanCosWithLead() { return RkgMathFunction1d::ArctanCos(0.5, 2.0, 1.5, 0.1, 0.75); }

// The start point (3, 2, 3) lies 2 from the axis through (1, 2, 3) along Z, which is the radius
// 2.0 that the type 0 streams below store after the pitch 0.5. The build is checked with EXPECT
// because gtest's ASSERT macros return without a value and cannot stand in a function that returns
// one.
RkgCountedPtr<RkgGeometry> Helix0() {
    RkgCountedPtr<RkgCurve> h;
    EXPECT_EQ(MakeWindingCurve(Point3(1, 2, 3), Point3(0, 0, 1), Point3(3, 2, 3), 0.5, 2.0, 1, 3.0, h), 0);
    return AsGeometry(h.Detach());
}

RkgCountedPtr<RkgGeometry> Helix1() {
    RkgArray<double> c;
    c.Append(1.0);
    c.Append(0.25);
    const RkgMathFunction1d law = RkgMathFunction1d::Polynomial(c);
    return AsGeometry(new RkgWindingCurve(Point3(4, -1, 2), Point3(0, 0, 1), Point3(1, 0, 0), 1, Interval(0, 6), law,
                                          law, RkgMathFunction1d::Trigonometric(1, 1, 0, 0)));
}

// A 2D polyline turned by a quarter turn about (2, -1), or by the angle
// whose cosine is 0.6.
RkgCountedPtr<RkgGeometry> TurnedPolyline(bool quarter) {
    RkgCountedPtr<RkgCurve> p;
    std::vector<Point3> list = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 2, 0)};
    EXPECT_EQ(MakePolyline(RkgArray<Point3>(3, list.data()), 2, p), 0);
    RkgAxis2Placement turn;
    // The quarter turn has exact unit axes, (0, 1) and (-1, 0). The other turn has the axes (0.6,
    // 0.8) and (-0.8, 0.6), whose decimals are not exact in binary, so it covers axes that carry a
    // rounding error.
    const Point3 x = quarter ? Point3(0, 1, 0) : Point3(0.6, 0.8, 0);
    EXPECT_EQ(turn.Initialize(Point3(2, -1, 0), x, Point3(-x.y, x.x, 0), 0), 0);
    EXPECT_EQ(p->SetPlacement(&turn), 0);
    return AsGeometry(p.Detach());
}

// A 3D polyline bent by a non-linear function whose reserved fields hold
// values of their own.
RkgCountedPtr<RkgGeometry> BentPolyline() {
    RkgCountedPtr<RkgCurve> p;
    std::vector<Point3> list = {Point3(0, 0, 0), Point3(1, 0.5, 0), Point3(1, 2, 1)};
    EXPECT_EQ(MakePolyline(RkgArray<Point3>(3, list.data()), 3, p), 0);
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 2};
    RkgNonLinearFunction3d bend;
    bend.left = RkgLinearFunction3d(m, Point3(0, 0, 1));
    bend.d2 = 0.125;
    bend.reserved = -2.5;
    bend.reservedWords[0] = 7;
    bend.reservedWords[1] = -70000;
    bend.reservedWords[2] = 1;
    RkgCountedPtr<RkgCurve> t;
    EXPECT_EQ(MakeTransformedCurve(p.GetPointer(), bend, t), 0);
    return AsGeometry(t.Detach());
}

// The surface flag is not derived from the object. It selects the reader in ReadGeometry and an
// unchecked static_cast in NineSamples, so it must agree with what make returns.
struct Case {
    const char* name;
    bool surface;
    std::function<RkgCountedPtr<RkgGeometry>()> make;
};

// Position and name both matter to other tests: StreamsBelow6300GiveTheirCurvesAndSurfaces takes
// index 2 as the arctan-cos curve, and the seed test looks up "parameter-mapped sphere" by its
// name. A new case goes at the end.
std::vector<Case> Cases() {
    return {
        {"fillet with every field", true,
         [] {
             RkgCountedPtr<RkgSurface> f;
             EXPECT_EQ(MakeFilletSurface(FullFillet(), f), 0);
             return AsGeometry(f.Detach());
         }},
        {"fillet with the defaults", true,
         [] {
             RkgCountedPtr<RkgSurface> f;
             EXPECT_EQ(MakeFilletSurface(FilletSections(3), f), 0);
             return AsGeometry(f.Detach());
         }},
        {"arctan-cos with a leading term", false,
         [] {
             RkgArray<double> line;
             line.Append(0.0);
             line.Append(1.0);
             const RkgMathFunction1d lead = ArctanCosWithLead();
             RkgCountedPtr<RkgCurve> e;
             EXPECT_EQ(MakeEquationCurve(Interval(-1, 2), lead, RkgMathFunction1d::Polynomial(line), lead, e), 0);
             return AsGeometry(e.Detach());
         }},
        {"parameter-mapped sphere", true,
         [] {
             // Caller (u, v) in [0, 1] x [-1, 1] onto longitudes [0.5, 3.5]
             // rad and latitudes [-1, 1] rad, swapped.
             RkgAxis2Placement frame;
             EXPECT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(0, 0, 1), Point3(1, 0, 0), 0), 0);
             RkgCountedPtr<RkgSurface> sphere;
             EXPECT_EQ(MakeSphere(frame, 2.0, sphere), 0);
             // With the swap, the first map takes the caller's v and the second the caller's u.
             // Each map is factor times parameter plus offset: u = 0.5 gives longitude 3 * 0.5 +
             // 0.5 = 2 rad, and v = -1 gives latitude -1 rad.
             const RkgParam2d map(RkgParam1d(Interval(-1, 1), 1.0, 0.0), RkgParam1d(Interval(0, 1), 3.0, 0.5), true);
             RkgCountedPtr<RkgSurface> mapped;
             EXPECT_EQ(MakeParameterMappedSurface(sphere.GetPointer(), map, mapped), 0);
             return AsGeometry(mapped.Detach());
         }},
        {"bend with its reserved fields", false, BentPolyline},
        {"helix of constant pitch", false, Helix0},
        {"helix of laws", false, Helix1},
        {"2D rotation, quarter turn", false, [] { return TurnedPolyline(true); }},
        {"2D rotation", false, [] { return TurnedPolyline(false); }},
    };
}

// Nine parameters across the domain.
std::vector<Point3> NineSamples(const RkgGeometry& g, bool surface) {
    // Surfaces are sampled along the falling diagonal: at k = 2 the first parameter stands at 1/4
    // of its range and the second at 3/4, so exchanged parameters give other points. The range
    // comes from the object itself, so a changed domain moves the samples too.
    std::vector<Point3> out;
    for (int k = 0; k < 9; ++k) {
        const double f = k / 8.0;
        if (surface) {
            const auto& s = static_cast<const RkgSurface&>(g);
            const Box2 d = s.GetDomain();
            out.push_back(At(s, d.min.x + (d.max.x - d.min.x) * f, d.min.y + (d.max.y - d.min.y) * (1.0 - f)));
        } else {
            const auto& c = static_cast<const RkgCurve&>(g);
            const Interval r = c.GetInterval();
            out.push_back(At(c, r.min + (r.max - r.min) * f));
        }
    }
    return out;
}

// Bit-equal, or within the relative tolerance where one is given (frames
// that are not exactly unit normalise again on reading).
void ExpectSameSamples(const RkgGeometry& a, const RkgGeometry& b, bool surface, double tolerance = 0.0) {
    // b is the reference: the tolerance grows with the size of its point, and the added 1 keeps it
    // above zero near the origin. With 1e-14 and a point at distance 3 the allowance is 4e-14.
    const std::vector<Point3> p = NineSamples(a, surface);
    const std::vector<Point3> q = NineSamples(b, surface);
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (tolerance == 0.0) {
            EXPECT_TRUE(SameBits(p[i], q[i])) << "parameter " << i;
        } else {
            EXPECT_TRUE(Near(p[i], q[i], tolerance * (1.0 + Size(q[i])))) << "parameter " << i;
        }
    }
}

template <class T>
void ExpectSameArray(const RkgArray<T>& a, const RkgArray<T>& b, const char* what) {
    // The elements are compared as bytes, so NaNs of one pattern count as equal and 0.0 differs
    // from -0.0. The size check is an ASSERT because the loop indexes b by a's size; it leaves
    // only this function, and the calling test goes on.
    ASSERT_EQ(a.size, b.size) << what;
    for (std::uint32_t i = 0; i < a.size; ++i) {
        EXPECT_EQ(std::memcmp(&a.data[i], &b.data[i], sizeof(T)), 0) << what << " " << i;
    }
}

// The curve head of the hand-made streams: no base information, extend 0,
// no transformation, the interval and the coefficients 1, 0.
void WriteHead(RkgSerialization& s, std::uint32_t code, bool is3d, const Interval& range, double a = 1.0) {
    s.WriteUnsignedInteger(code);
    s.WriteBoolean(0);
    s.WriteUnsignedInteger(0);
    s.WriteBoolean(is3d ? 1 : 0);
    s.WriteBoolean(0);
    for (double v : {range.min, range.max, a, 0.0}) {
        s.WriteDouble(v);
    }
}

void WritePolynomial(RkgSerialization& s, std::vector<double> c) {
    // The tag comes first, then the count, then the coefficients in rising powers: {0, 1} is the
    // function s itself and {1, 0.25} is 1 + 0.25 * s.
    s.WriteUnsignedInteger(902);
    s.WriteUnsignedInteger(static_cast<std::uint32_t>(c.size()));
    for (double v : c) {
        s.WriteDouble(v);
    }
}

const RkgCurve& CurveOf(const RkgCountedPtr<RkgGeometry>& g) { return static_cast<const RkgCurve&>(*g.GetPointer()); }

}  // namespace

TEST(RkgPublishedFields, EveryKindWritesReadsBackAndEvaluatesTheSame) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgGeometry> built = c.make();
        ASSERT_TRUE(built);
        for (GeometryForm form : {GeometryForm::Pointer, GeometryForm::Entity}) {
            const std::vector<std::uint8_t> bytes = WriteGeometry(*built, form);
            const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, form, c.surface);
            ASSERT_TRUE(read) << FormName(form);
            EXPECT_EQ(read->GetType(), built->GetType());
            ExpectSameSamples(*read, *built, c.surface);
            // Samples cannot show a field that has no effect on the shape, such as a repeated axis
            // or a reserved value. Writing the read object again and comparing bytes catches such
            // a field being dropped or replaced by a default.
            EXPECT_EQ(WriteGeometry(*read, form), bytes) << FormName(form);
        }
    }
}

TEST(RkgPublishedFields, FilletFieldsReadBackBitEqual) {
    const RkgFilletDefinition written = FullFillet();
    RkgCountedPtr<RkgSurface> fillet;
    ASSERT_EQ(MakeFilletSurface(written, fillet), 0);
    const RkgCountedPtr<RkgGeometry> read =
        ReadGeometry(WriteGeometry(*fillet, GeometryForm::Entity), GeometryForm::Entity, true);
    ASSERT_TRUE(read);
    const RkgFilletDefinition& d = static_cast<const RkgFilletSurface&>(*read.GetPointer()).GetDefinition();
    ExpectSameArray(d.parameters, written.parameters, "parameters");
    ExpectSameArray(d.multiplicities, written.multiplicities, "multiplicities");
    ExpectSameArray(d.positions, written.positions, "positions");
    ExpectSameArray(d.tangents, written.tangents, "tangents");
    ExpectSameArray(d.secondDerivatives, written.secondDerivatives, "second derivatives");
    ExpectSameArray(d.railAngles, written.railAngles, "rail angles");
    ExpectSameArray(d.railDerivatives, written.railDerivatives, "rail derivatives");
    ExpectSameArray(d.railSecondDerivatives, written.railSecondDerivatives, "rail second derivatives");
    ExpectSameArray(d.reserved, written.reserved, "supplemental doubles");
    EXPECT_TRUE(SameBits(d.railParameter, written.railParameter));
    EXPECT_TRUE(SameBits(d.trim.min, written.trim.min));
    EXPECT_TRUE(SameBits(d.trim.max, written.trim.max));
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(d.reservedIntegers[k], written.reservedIntegers[k]) << k;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.reservedCharacters[k], written.reservedCharacters[k]) << k;
    }
    EXPECT_EQ(d.pointsPerSection, 3u);

    // Per-section arrays of the wrong length and counts below 1 are refused.
    RkgFilletDefinition bad = written;
    bad.railAngles.Append(1.0);
    RkgCountedPtr<RkgSurface> refused;
    EXPECT_EQ(MakeFilletSurface(bad, refused), RkgStatusBadArgument);
    bad = written;
    // Starting again from the good definition leaves this zero multiplicity as the one reason for
    // the second refusal.
    bad.multiplicities.data[1] = 0;
    EXPECT_EQ(MakeFilletSurface(bad, refused), RkgStatusBadArgument);
    EXPECT_FALSE(refused);
}

// The published fillet holds three points per section: a fillet of another
// count fails its write with a status in both forms, and nothing of it reads.
TEST(RkgPublishedFields, AFilletOfOtherThanThreePointsPerSectionFailsItsWrite) {
    for (std::uint32_t points : {2u, 4u}) {
        SCOPED_TRACE(points);
        RkgCountedPtr<RkgSurface> fillet;
        // Building with 2 or 4 points succeeds; it is the write that refuses the count.
        // SerializePRC covers the entity form and SerializeSurface the pointer form, each with a
        // serialization of its own, so the status seen belongs to that one write.
        ASSERT_EQ(MakeFilletSurface(FilletSections(points), fillet), 0);
        MemorySerialization entity;
        EXPECT_EQ(fillet->SerializePRC(entity), 0u);
        ASSERT_NE(entity.GetOutput(), nullptr);
        EXPECT_NE(entity.GetOutput()->GetStatus(), 0u);
        MemorySerialization pointer;
        EXPECT_EQ(pointer.SerializeSurface(fillet.GetPointer()), 0u);
        ASSERT_NE(pointer.GetOutput(), nullptr);
        EXPECT_NE(pointer.GetOutput()->GetStatus(), 0u);
    }
}

TEST(RkgPublishedFields, ANonLinearFunctionKeepsItsReservedFields) {
    const RkgCountedPtr<RkgGeometry> built = BentPolyline();
    const RkgCountedPtr<RkgGeometry> read =
        ReadGeometry(WriteGeometry(*built, GeometryForm::Entity), GeometryForm::Entity, false);
    ASSERT_TRUE(read);
    const auto& bent = static_cast<const RkgTransformedCurve&>(*read.GetPointer());
    ASSERT_TRUE(bent.IsNonLinear());
    const RkgNonLinearFunction3d& f = bent.GetNonLinearFunction();
    EXPECT_TRUE(SameBits(f.reserved, -2.5));
    EXPECT_EQ(f.reservedWords[0], 7);
    EXPECT_EQ(f.reservedWords[1], -70000);
    EXPECT_EQ(f.reservedWords[2], 1);
}

TEST(RkgPublishedFields, ArctanCosAddsItsLeadingTerm) {
    const RkgMathFunction1d f = ArctanCosWithLead();
    for (double s : {-1.0, 0.0, 0.3, 2.0}) {
        // Order 1 fills two entries, the value and the first derivative. With g = 2 * cos(1.5 * s
        // + 0.1) the derivative is 0.5 * g' / (1 + g * g), where g' = -2 * 1.5 * sin(1.5 * s +
        // 0.1); the second expectation spells this out.
        double out[2] = {};
        f.Evaluate(s, 1, out);
        EXPECT_NEAR(out[0], 0.75 + 0.5 * std::atan(2.0 * std::cos(1.5 * s + 0.1)), 1e-15) << s;
        const double g = 2.0 * std::cos(1.5 * s + 0.1);
        EXPECT_NEAR(out[1], 0.5 * -2.0 * 1.5 * std::sin(1.5 * s + 0.1) / (1.0 + g * g), 1e-14) << s;
    }
    // A stream holding a = 0.75 (refused before) reads as that function.
    MemorySerialization s;
    WriteHead(s, 18, false, Interval(0, 1));
    s.WriteDouble(0.0);
    s.WriteDouble(1.0);
    s.WriteUnsignedInteger(905);
    for (double v : {0.75, 0.5, 1.5, 0.1, 2.0}) {
        s.WriteDouble(v);
    }
    WritePolynomial(s, {0.0, 1.0});
    s.WriteUnsignedInteger(0xBEEF);
    const RkgCountedPtr<RkgGeometry> read = ReadGeometry(Finished(s), GeometryForm::Entity, false);
    ASSERT_TRUE(read);
    const Point3 p = At(CurveOf(read), 0.3);
    // Here 1.5 * 0.3 + 0.1 = 0.55, twice its cosine is about 1.705, and half the arctangent of
    // that plus 0.75 gives about 1.27. The second law is the line s, so y repeats the parameter.
    EXPECT_NEAR(p.x, 0.75 + 0.5 * std::atan(2.0 * std::cos(1.5 * 0.3 + 0.1)), 1e-15);
    EXPECT_NEAR(p.y, 0.3, 1e-15);
}

TEST(RkgPublishedFields, HelixWritesBothBlocksWithItsStartPoint) {
    // Type 1: the start-point field holds the start point, the constant block
    // the origin and axis.
    const RkgCountedPtr<RkgGeometry> helix = Helix1();
    const auto& h = static_cast<const RkgWindingCurve&>(*helix.GetPointer());
    // The expected bytes are put together from the helix's own getters, so the comparison pins the
    // order of the fields and does not depend on how the start point was derived from the laws.
    MemorySerialization expected;
    WriteHead(expected, 19, true, Interval(0, 6));
    expected.WriteCharacter(1);
    expected.WriteBoolean(1);
    const Point3 start = h.GetStartPoint();
    for (double v : {start.x, start.y, start.z}) {
        expected.WriteDouble(v);
    }
    const Point3 o = h.GetOrigin();
    const Point3 z = h.GetDirection();
    const Point3 x = h.GetXAxis();
    // Origin and axis are interleaved by component: x of both, then y, then z. The two zeros stand
    // in the places of pitch and radius, for which a helix built from laws has no values.
    for (double v : {o.x, z.x, o.y, z.y, o.z, z.z, 0.0, 0.0}) {
        expected.WriteDouble(v);
    }
    for (double v : {z.x, x.x, z.y, x.y, z.z, x.z, 0.0, 0.0, 0.0, 0.0}) {
        expected.WriteDouble(v);
    }
    WritePolynomial(expected, {1.0, 0.25});
    WritePolynomial(expected, {1.0, 0.25});
    expected.WriteUnsignedInteger(903);
    for (double v : {1.0, 0.0, 1.0, 0.0}) {
        expected.WriteDouble(v);
    }
    expected.WriteUnsignedInteger(0xBEEF);
    // Guards the test itself: were start point and origin equal, a writer that put one in the
    // place of the other would pass unseen.
    EXPECT_FALSE(SameBits(start, o));
    EXPECT_EQ(WriteGeometry(h, GeometryForm::Entity), Finished(expected));
}

TEST(RkgPublishedFields, HelixBlocksOfTheStoredTypeAloneReadToo) {
    // Type 0 with its eight Doubles only.
    const RkgCountedPtr<RkgGeometry> constant = Helix0();
    const auto& c = static_cast<const RkgWindingCurve&>(*constant.GetPointer());
    MemorySerialization s0;
    WriteHead(s0, 19, true, c.GetInterval(), c.GetParametrization().GetCoefficient());
    s0.WriteCharacter(0);
    s0.WriteBoolean(1);
    // In groups: the start point (3, 2, 3); the origin (1, 2, 3) interleaved with the axis (0, 0,
    // 1) as 1, 0, 2, 0, 3, 1; then pitch 0.5 and radius 2.
    for (double v : {3.0, 2.0, 3.0, 1.0, 0.0, 2.0, 0.0, 3.0, 1.0, 0.5, 2.0}) {
        s0.WriteDouble(v);
    }
    // The end marker stands where the full layout has its law block. The type byte is 0 in both
    // layouts, so it does not tell the reader which of them it has.
    s0.WriteUnsignedInteger(0xBEEF);
    const RkgCountedPtr<RkgGeometry> read0 = ReadGeometry(Finished(s0), GeometryForm::Entity, false);
    ASSERT_TRUE(read0);
    ExpectSameSamples(*read0, *constant, false);

    // Type 1 with the law block only, its origin in the start-point field.
    const RkgCountedPtr<RkgGeometry> laws = Helix1();
    const auto& h = static_cast<const RkgWindingCurve&>(*laws.GetPointer());
    MemorySerialization s1;
    WriteHead(s1, 19, true, Interval(0, 6));
    s1.WriteCharacter(1);
    s1.WriteBoolean(1);
    for (double v : {4.0, -1.0, 2.0}) {
        s1.WriteDouble(v);
    }
    const Point3 z = h.GetDirection();
    const Point3 x = h.GetXAxis();
    for (double v : {z.x, x.x, z.y, x.y, z.z, x.z, 0.0, 0.0, 0.0, 0.0}) {
        s1.WriteDouble(v);
    }
    WritePolynomial(s1, {1.0, 0.25});
    WritePolynomial(s1, {1.0, 0.25});
    s1.WriteUnsignedInteger(903);
    for (double v : {1.0, 0.0, 1.0, 0.0}) {
        s1.WriteDouble(v);
    }
    s1.WriteUnsignedInteger(0xBEEF);
    const std::vector<std::uint8_t> old = Finished(s1);
    const RkgCountedPtr<RkgGeometry> read1 = ReadGeometry(old, GeometryForm::Entity, false);
    ASSERT_TRUE(read1);
    // The samples show that the three values after the type were taken for the origin. The rewrite
    // below then yields a start point and a constant block that this stream did not hold, equal to
    // those of the helix built in memory.
    ExpectSameSamples(*read1, *laws, false);
    // Written again in the form of both blocks.
    EXPECT_EQ(WriteGeometry(*read1, GeometryForm::Entity), WriteGeometry(*laws, GeometryForm::Entity));
}

namespace {

// A helix stream of both blocks with values of their own where the stored
// type has no use for them.
struct HelixCase {
    const char* name;
    // Chooses the block that defines the curve, 0 for the constant one and 1 for the laws; the
    // other block only has to survive the round trip.
    std::uint8_t type;
    RkgCountedPtr<RkgGeometry> (*plain)();
    Point3 start;
    // Origin and axis interleaved by component, then pitch and radius.
    double constant[8];
    // Z axis and X axis interleaved by component, then the four reserved Doubles. In the first
    // case Z is (0, 0, 2) and X is (0.5, 0.5, 0).
    double law[10];
};

// The seed test takes entry 0 as constant pitch and entry 1 as laws, so the order counts.
const HelixCase kHelixCases[] = {
    // Type 0: the law block's axes (2 Z and a radial direction off X), its
    // reserved Doubles and laws are not the curve's.
    {"constant pitch", 0, Helix0, Point3(3, 2, 3), {1, 0, 2, 0, 3, 1, 0.5, 2.0},
     {0, 0.5, 0, 0.5, 2, 0, 0.125, -3.0, 1e10, 7.5}},
    // Type 1: its start-point field, the constant block's axis, pitch and
    // radius are the stream's own.
    {"laws", 1, Helix1, Point3(7, -8, 0.25), {4, 0.1, -1, 0.2, 2, 0.9, 0.75, 1.25},
     {0, 1, 0, 0, 1, 0, -0.5, 0.0, 2.0, 1.0 / 3.0}},
};

std::vector<std::uint8_t> HelixStream(const HelixCase& c) {
    const RkgCountedPtr<RkgGeometry> plain = c.plain();
    const auto& reference = static_cast<const RkgWindingCurve&>(*plain.GetPointer());
    MemorySerialization s;
    WriteHead(s, 19, true, reference.GetInterval(), reference.GetParametrization().GetCoefficient());
    s.WriteCharacter(c.type);
    s.WriteBoolean(1);
    for (double v : {c.start.x, c.start.y, c.start.z}) {
        s.WriteDouble(v);
    }
    for (double v : c.constant) {
        s.WriteDouble(v);
    }
    for (double v : c.law) {
        s.WriteDouble(v);
    }
    WritePolynomial(s, {1.0, 0.25});
    // For type 1 both polynomials must be those of Helix1, as they shape the curve. For type 0 the
    // laws are only carried along, and 2 + 0.25 * s differs from the first one, so a reader that
    // kept one law twice would fail the byte comparison.
    WritePolynomial(s, {c.type == 0 ? 2.0 : 1.0, 0.25});
    s.WriteUnsignedInteger(903);
    for (double v : {1.0, 0.0, 1.0, 0.0}) {
        s.WriteDouble(v);
    }
    s.WriteUnsignedInteger(0xBEEF);
    return Finished(s);
}

}  // namespace

// A read keeps every field of both blocks and writes the very bytes back, and
// the curve is the one its own block gives.
TEST(RkgPublishedFields, HelixKeepsEveryFieldOfBothBlocks) {
    for (const HelixCase& c : kHelixCases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgGeometry> plain = c.plain();
        const std::vector<std::uint8_t> bytes = HelixStream(c);
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Entity, false);
        ASSERT_TRUE(read);
        const auto& helix = static_cast<const RkgWindingCurve&>(*read.GetPointer());
        EXPECT_EQ(WriteGeometry(helix, GeometryForm::Entity), bytes);
        ExpectSameSamples(helix, *plain, false);
        EXPECT_TRUE(SameBits(helix.GetStartPoint(), c.start));
        const RkgWindingCurve::StoredFields& kept = helix.GetStoredFields();
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(SameBits(kept.reserved[k], c.law[6 + k])) << k;
        }
        ASSERT_TRUE(kept.hasRepeatedAxes);
        // Z stands at places 0, 2 and 4 of the law block but at 1, 3 and 5 of the constant block,
        // hence the offset of 1. The laws case gives (0.1, 0.2, 0.9) and the constant case (0, 0,
        // 2), neither of them the curve's own axis.
        const double* repeated = c.type == 0 ? c.law : c.constant + 1;
        EXPECT_TRUE(SameBits(kept.repeatedZ, Point3(repeated[0], repeated[2], repeated[4])));
        if (c.type == 0) {
            EXPECT_TRUE(SameBits(kept.repeatedX, Point3(c.law[1], c.law[3], c.law[5])));
        }
        if (c.type == 1) {
            EXPECT_TRUE(SameBits(kept.pitch, c.constant[6]));
            EXPECT_TRUE(SameBits(kept.radius, c.constant[7]));
        } else {
            EXPECT_EQ(kept.laws[1].coefficients.size, 2u);
            EXPECT_TRUE(SameBits(helix.GetPitch(), c.constant[6]));
        }
        // A copy keeps them too.
        RkgCountedPtr<RkgCurve> copy;
        // A clone made from the defining values alone would still give the same points, so it
        // takes the bytes to show whether the stored fields went with it.
        ASSERT_EQ(helix.Clone(copy), 0);
        EXPECT_EQ(WriteGeometry(*copy, GeometryForm::Entity), bytes);
    }
}

// The geometry fuzz target's seeds of these kinds: the target's leading byte
// (bit 0 surface, bit 1 entity form), then the stream. Each reads, writes and
// reads back to the same bytes as the target checks, and the committed file
// is these bytes; with PALVEX_WRITE_FUZZ_SEEDS set to a folder the seeds are
// written there.
TEST(RkgPublishedFields, TheFuzzSeedsOfTheseKindsHoldTheTargetsRoundTrip) {
    const std::vector<Case> cases = Cases();
    auto built = [&](const char* name) {
        for (const Case& c : cases) {
            if (std::string(c.name) == name) {
                return c.make();
            }
        }
        ADD_FAILURE() << name;
        return RkgCountedPtr<RkgGeometry>();
    };
    const RkgCountedPtr<RkgGeometry> mapped = built("parameter-mapped sphere");
    ASSERT_TRUE(mapped);
    struct Seed {
        const char* file;
        std::uint8_t choice;
        std::vector<std::uint8_t> stream;
    };
    // The choice byte as bits: 3 is a surface in entity form, 1 a surface in pointer form, 2 a
    // curve in entity form. The loop decodes it again to pick the reader.
    const Seed seeds[] = {
        {"seed-parameter-mapped-entity", 3, WriteGeometry(*mapped, GeometryForm::Entity)},
        {"seed-parameter-mapped-pointer", 1, WriteGeometry(*mapped, GeometryForm::Pointer)},
        {"seed-helix-constant-both-blocks-entity", 2, HelixStream(kHelixCases[0])},
        {"seed-helix-laws-both-blocks-entity", 2, HelixStream(kHelixCases[1])},
        {"seed-bend-reserved-fields-entity", 2, WriteGeometry(*BentPolyline(), GeometryForm::Entity)},
    };
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "prc_geometry";
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        const bool surface = (seed.choice & 1) != 0;
        const GeometryForm form = (seed.choice & 2) != 0 ? GeometryForm::Entity : GeometryForm::Pointer;
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(seed.stream, form, surface);
        ASSERT_TRUE(read);
        // The seed's stream is not compared with this rewrite, only this rewrite with the next
        // one: a reader may normalise what it takes in, but from then on the bytes must be stable.
        const std::vector<std::uint8_t> first = WriteGeometry(*read, form);
        const RkgCountedPtr<RkgGeometry> back = ReadGeometry(first, form, surface);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetType(), read->GetType());
        EXPECT_EQ(WriteGeometry(*back, form), first);

        std::vector<std::uint8_t> input = {seed.choice};
        input.insert(input.end(), seed.stream.begin(), seed.stream.end());
        if (target != nullptr) {
            // The temporary stream closes at the end of the statement, which completes the file.
            // Binary mode keeps a 0x0A byte from being expanded on Windows.
            std::ofstream(std::filesystem::path(target) / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        // The braces matter: with parentheses this line would declare a function instead of
        // reading the file.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(committed),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, input) << "the committed seed is not what the writer writes now";
    }
}

TEST(RkgPublishedFields, TwoDimensionalRotationReadsInEitherLayout) {
    // The layout of the published text and of the independent writer: the X
    // axis, then the Y axis; and the one-axis layout this library wrote before.
    for (bool both : {true, false}) {
        SCOPED_TRACE(both ? "two axes" : "X axis alone");
        MemorySerialization s;
        s.WriteUnsignedInteger(25);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        s.WriteBoolean(1);
        s.WriteCharacter(RkgTransformation::kTranslate | RkgTransformation::kRotate);
        for (double v : {2.0, -1.0, 0.0, 1.0}) {
            s.WriteDouble(v);
        }
        // Without the Y axis (-1, 0) the reader meets the 0 and 2 of the interval in its place.
        // The flags written before are the same for both layouts.
        if (both) {
            s.WriteDouble(-1.0);
            s.WriteDouble(0.0);
        }
        for (double v : {0.0, 2.0, 1.0, 0.0}) {
            s.WriteDouble(v);
        }
        s.WriteUnsignedInteger(3);
        for (double v : {0.0, 0.0, 1.0, 0.0, 1.0, 2.0}) {
            s.WriteDouble(v);
        }
        s.WriteUnsignedInteger(0xBEEF);
        const std::vector<std::uint8_t> bytes = Finished(s);
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Entity, false);
        ASSERT_TRUE(read);
        // (1, 0) turned a quarter turn about (2, -1); (1, 2) likewise.
        EXPECT_TRUE(Near(At(CurveOf(read), 1.0), Point3(2, 0, 0), 1e-15));
        // A placed point is (2, -1) + x * (0, 1) + y * (-1, 0). The second point (1, 0) thus goes
        // to (2, 0) and the third, (1, 2), to (2 - 2, -1 + 1) = (0, 0). The parameter of this
        // polyline is the index of the point.
        EXPECT_TRUE(Near(At(CurveOf(read), 2.0), Point3(0, 0, 0), 1e-15));
        const std::vector<std::uint8_t> again = WriteGeometry(*read, GeometryForm::Entity);
        // The writer gives the two-axis layout for either input, so the stream with the X axis
        // alone comes back longer and its bytes must differ.
        EXPECT_EQ(again == bytes, both);
        ExpectSameSamples(*read, *TurnedPolyline(true), false);
    }
}

namespace {

class OldSerialization : public RkgSerialization {
public:
    // One below 6300, the version from which the serialization's own output is made of zlib
    // sections.
    std::uint32_t GetVersion() const override { return 6299; }
};

class OldDeserialization : public RkgDeserialization {
public:
    // The last argument 1 asks for raw bits. Overriding the version does not choose the framing of
    // a reader: OldZlibDeserialization below opens zlib sections at this same version.
    OldDeserialization(RkgInputSource* source) : RkgDeserialization(source, 0, 1) {}
    std::uint32_t GetVersion() const override { return 6299; }
};

}  // namespace

TEST(RkgPublishedFields, StreamsBelow6300GiveTheirCurvesAndSurfaces) {
    std::vector<RkgCountedPtr<RkgGeometry>> curves = {Helix0(), Helix1(), TurnedPolyline(false),
                                                      Cases()[2].make(),
                                                      AsGeometry(Circle(TiltedFrame(), 2.0).Detach())};
    std::vector<RkgCountedPtr<RkgGeometry>> surfaces;
    for (const Case& c : Cases()) {
        if (c.surface) {
            surfaces.push_back(c.make());
        }
    }
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(TiltedFrame(), 1.5, sphere), 0);
    surfaces.push_back(AsGeometry(sphere.Detach()));

    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    OldSerialization s;
    RkgLegacyOutput legacy(s, &sink);
    // All entities go into one section with nothing between them, so the reads below have to
    // follow the same order, curves first and then surfaces.
    for (const auto& c : curves) {
        ASSERT_EQ(s.SerializeCurve(static_cast<const RkgCurve*>(c.GetPointer())), 1u);
    }
    for (const auto& f : surfaces) {
        ASSERT_EQ(s.SerializeSurface(static_cast<const RkgSurface*>(f.GetPointer())), 1u);
    }
    s.WriteUnsignedInteger(0xBEEF);
    ASSERT_EQ(s.EndSection(), 0u);
    ASSERT_TRUE(legacy.Flush());

    RkgMemoryInputSource source(bytes.data, bytes.size);
    OldDeserialization d(&source);
    EXPECT_FALSE(d.GetInput()->IsCurrentFormat());
    for (const auto& c : curves) {
        RkgCountedPtr<RkgCurve> read;
        ASSERT_EQ(RkgDeserialization::DeserializeCurve(d, read), 1u);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), c->GetType());
        ExpectSameSamples(*read, *c, false, 1e-14);
    }
    for (const auto& f : surfaces) {
        RkgCountedPtr<RkgSurface> read;
        ASSERT_EQ(RkgDeserialization::DeserializeSurface(d, read), 1u);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), f->GetType());
        ExpectSameSamples(*read, *f, true, 1e-14);
    }
    // Finding the marker here shows that the last surface used up exactly its own bits, which
    // matching samples alone do not.
    std::uint32_t tail = 0;
    EXPECT_EQ(d.ReadUnsignedInteger(tail), 1u);
    EXPECT_EQ(tail, 0xBEEFu);
    EXPECT_EQ(d.GetStatus(), 0u);
}

TEST(RkgPublishedFields, AGeometryStreamReadUnderTheOtherFramingFailsWithAStatus) {
    // Below 6300 the section is raw bits, from 6300 zlib: a reader that takes
    // one for the other must fail the read, not hand out some curve.
    for (std::uint32_t version : {6299u, 6300u}) {
        SCOPED_TRACE(version);
        struct Versioned : RkgSerialization {
            std::uint32_t v = 0;
            std::uint32_t GetVersion() const override { return v; }
        } s;
        // Set before the first write, since the version decides the framing of the serialization's
        // own buffer.
        s.v = version;
        const RkgCountedPtr<RkgGeometry> circle = AsGeometry(Circle(TiltedFrame(), 2.0).Detach());
        ASSERT_EQ(s.SerializeCurve(static_cast<const RkgCurve*>(circle.GetPointer())), 1u);
        ASSERT_EQ(s.EndSection(), 0u);
        ASSERT_NE(s.GetBuffer(), nullptr);
        for (bool right : {true, false}) {
            SCOPED_TRACE(right ? "its own framing" : "the other framing");
            // Raw is right for 6299 and wrong for 6300: the equality gives raw for (6299, right)
            // and (6300, wrong), and zlib for the other two.
            const bool raw = (version < 6300) == right;
            RkgDeserialization d(s.GetBuffer(), s.GetBufferSize(), raw ? 1 : 0);
            RkgCountedPtr<RkgCurve> read;
            const std::uint32_t ok = RkgDeserialization::DeserializeCurve(d, read);
            if (right) {
                ASSERT_EQ(ok, 1u);
                ASSERT_TRUE(read);
                ExpectSameSamples(*read, *circle, false, 1e-14);
                EXPECT_EQ(d.GetStatus(), 0u);
            } else {
                EXPECT_EQ(ok, 0u);
                // The pointer has to be empty as well as the result 0, so that a caller that looks
                // at the pointer alone is not handed a half-read curve.
                EXPECT_FALSE(read);
                EXPECT_NE(d.GetStatus(), 0u);
            }
        }
    }
}

TEST(RkgPublishedFields, AnotherWritersZlibSectionBelow6300GivesItsCurvesAndSurfaces) {
    // Another writer's file structure keeps the published zlib sections at any
    // version, so a section of version 6299 must read as zlib and its entities
    // as at the current version: no geometry field depends on the version.
    struct Versioned : RkgSerialization {
        std::uint32_t GetVersion() const override { return 6300; }
    } s;
    std::vector<RkgCountedPtr<RkgGeometry>> written = {Helix0(), Helix1(), TurnedPolyline(false),
                                                       AsGeometry(Circle(TiltedFrame(), 2.0).Detach())};
    for (const Case& c : Cases()) {
        written.push_back(c.make());
    }
    for (const auto& g : written) {
        ASSERT_EQ(g->SerializePRC(s), 1u);
    }
    s.WriteUnsignedInteger(0xBEEF);
    ASSERT_EQ(s.EndSection(), 0u);
    // Checks the premise of the test: 0x78 is the usual first byte of a zlib stream, and with raw
    // bits here the reads below would prove nothing about zlib.
    ASSERT_TRUE(s.GetBufferSize() >= 2 && s.GetBuffer()[0] == 0x78) << "not a zlib section";

    struct OldZlibDeserialization : RkgDeserialization {
        explicit OldZlibDeserialization(RkgInputSource* from) : RkgDeserialization(from, 0, 0) {}
        std::uint32_t GetVersion() const override { return 6299; }
    };
    RkgMemoryInputSource source(s.GetBuffer(), s.GetBufferSize());
    OldZlibDeserialization d(&source);
    EXPECT_TRUE(d.GetInput()->IsCurrentFormat());
    for (const auto& g : written) {
        // The list mixes curves and surfaces without a flag, so the kind is asked of the written
        // object before the matching reader is called.
        const bool surface = g->IsOfType(RkgTypeSurface);
        RkgCountedPtr<RkgGeometry> read;
        if (surface) {
            RkgCountedPtr<RkgSurface> f;
            ASSERT_EQ(RkgDeserialization::DeserializeSurface(d, f, 0), 1u);
            read = f;
        } else {
            RkgCountedPtr<RkgCurve> c;
            ASSERT_EQ(RkgDeserialization::DeserializeGeometryWithFlags(d, c, 0), 1u);
            read = c;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), g->GetType());
        ExpectSameSamples(*read, *g, surface, 1e-14);
    }
    std::uint32_t tail = 0;
    EXPECT_EQ(d.ReadUnsignedInteger(tail), 1u);
    EXPECT_EQ(tail, 0xBEEFu);
    EXPECT_EQ(d.GetStatus(), 0u);
}
