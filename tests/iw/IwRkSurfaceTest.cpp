// The surface adapter over a native surface: kit parameters through the
// mapper pair, native work through the adapter's own interface, results
// through the scaled placement. The native surface here is a cylinder of
// radius 2 about Z whose first parameter runs in degrees.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkSurface.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Native angles are in degrees while std::cos and std::sin take radians, so this factor converts
// the angle and is also the factor each θ derivative picks up.
constexpr double kDegree = kPi / 180.0;

// d^j/dθ^j and d^i/dz^i of (r cos θ°, r sin θ°, z).
IwVector3d CylinderDerivative(double radius, double theta, double z, std::uint32_t j, std::uint32_t i) {
    // x and y do not depend on z, and z does not depend on θ, so a mixed derivative vanishes
    // whatever the orders.
    if (j > 0 && i > 0) return {0, 0, 0};
    if (i == 1) return {0, 0, 1};
    if (i > 1) return {0, 0, 0};
    const double f = radius * std::pow(kDegree, j);
    // Differentiating a sine or cosine is a quarter-turn phase shift, so adding j·π/2 covers every
    // order without a case per order.
    const double a = theta * kDegree + j * kPi / 2;
    return {f * std::cos(a), f * std::sin(a), j == 0 ? z : 0.0};
}

// A native surface with a known answer that also records what the adapter asked of it. The
// recording fields are mutable because the native queries are const, and the tests read them to
// see the orders, tolerances and call counts that reached the native side.
class NativeCylinder : public IwRkSurface {
public:
    explicit NativeCylinder(double radius) : radius(radius) {}
    // Carries over the adapter state and the radius only. The counters, the recorded requests and
    // the switches start at their defaults in a copy, so a copy's records describe its own calls.
    NativeCylinder(const NativeCylinder& other) : IwRkSurface(other), radius(other.radius) {}

    double radius;
    mutable int nativeCalls = 0;
    // 99 is an order no test requests, so a leftover 99 shows that EvaluateNative was not reached.
    mutable std::uint32_t askedOrders[2] = {99, 99};
    mutable double degenerateTolerance = -1;
    // Status the degeneracy query answers with. 1008 stands for "not provided" and sends the
    // adapter to its own sampling; tests set 1000 or 1001 to reach the other branches.
    std::uint32_t degenerateStatus = 1008;
    int restrictNativeCalls = 0;
    IwTA<IwExtent2d> restrictedTo;

    std::uint32_t EvaluatePointNative(const IwVector2d& uv, double, std::uint32_t, IwVector3d& point) const override {
        ++nativeCalls;
        point = CylinderDerivative(radius, uv.x, uv.y, 0, 0);
        return 1000;
    }
    // Fills a row-major grid of (o1 + 1) × (o2 + 1) entries, with the θ order choosing the row and
    // the z order the column. With o1 = 2 and o2 = 1 there are six entries: d/dz sits at index 1
    // and d/dθ at index 2.
    std::uint32_t EvaluateNative(const IwVector2d& uv, std::uint32_t o1, std::uint32_t o2, bool, bool, std::uint32_t,
                                 double, std::uint32_t, IwVector3d* values) const override {
        ++nativeCalls;
        askedOrders[0] = o1;
        askedOrders[1] = o2;
        for (std::uint32_t j = 0; j <= o1; ++j)
            for (std::uint32_t i = 0; i <= o2; ++i)
                if (!writesOnlyNonZero || !(j > 0 && i > 0))
                    values[j * (o2 + 1) + i] = CylinderDerivative(radius, uv.x, uv.y, j, i);
        return 1000;
    }
    // The mixed derivatives (all zero) left to the grid the adapter cleared.
    bool writesOnlyNonZero = false;
    // Writes direction 0 and degenerate = true whatever status it returns. A caller that used
    // these outputs without looking at the status would therefore report a degenerate point in the
    // failure rows of the degeneracy test.
    std::uint32_t IsPointDegenerateNative(const IwVector2d&, double tolerance, std::uint32_t& direction,
                                          bool& degenerate) const override {
        ++nativeCalls;
        degenerateTolerance = tolerance;
        direction = 0;
        degenerate = true;
        return degenerateStatus;
    }
    // Uses the full circle in x and y whatever the u range, so the box is conservative for a
    // partial turn; only z follows the requested range.
    std::uint32_t ComputeBoundingBoxNative(const IwExtent2d& box, IwOrientedBox& out) const override {
        ++nativeCalls;
        out = IwOrientedBox{};
        out.extents = {IwExtent1d{-radius, radius}, IwExtent1d{-radius, radius}, box.v};
        return 1000;
    }
    // Enlarging the cylinder leaves an angle as it was but stretches z, which is a length.
    // CreateUnscaledCopy depends on this answer to decide which parameter range to stretch.
    std::uint32_t ParameterScalesWithGeometryNative(bool* first, bool* second) const override {
        *first = false;
        *second = true;
        return 1000;
    }
    // Allocates in the given context through the copy constructor above, and reports 1006 when the
    // allocation yields null.
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override {
        copy = new (into) NativeCylinder(*this);
        return copy != nullptr ? 1000 : 1006;
    }
    // Only the radius is stored, so only it is scaled. The height has no field of its own: z is
    // the second parameter, and its stretch has to come from the mapper range.
    std::uint32_t ScaleNative(double factor) override {
        radius *= factor;
        return 1000;
    }
    // Keeps the boxes exactly as handed over, so a test can see how a kit range was split into
    // native ones.
    std::uint32_t RestrictNativeDomain(const IwTA<IwExtent2d>& boxes) override {
        ++restrictNativeCalls;
        restrictedTo = boxes;
        return 1000;
    }
};

// Records event codes in arrival order. In these tests a change sends 3 first and 4 only once it
// has succeeded, so {3, 4} marks a completed change and {3} a refused one.
class Events : public IwChangeObserver {
public:
    void ObjectChanged(const IwObject*, int event) override { seen.push_back(event); }
    std::vector<int> seen;
};

struct Fixture : ::testing::Test {
    IwContext context{0, 0, 0, 0};

    // u in degrees over [0, 360] (periodic), v over [0, 10].
    NativeCylinder* MakeCylinder(const IwRkParam1d& u, const IwRkParam1d& v) {
        NativeCylinder* const c = new (&context) NativeCylinder(2.0);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a pointer.
        EXPECT_EQ(c->SetMappers(u, v), 1000u);
        return c;
    }
    NativeCylinder* MakeCylinder() {
        return MakeCylinder(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({0, 10}, 1, 0));
    }
};

// Compares component by component with an absolute tolerance, so the tolerance passed has to suit
// the size of the coordinates involved.
void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

using IwRkSurfaceTest = Fixture;

// Pins the answers of an adapter with no native surface behind it: first without mappers, then
// with mappers but still no native work. Queries that need only the mappers succeed in the second
// stage, while evaluation, bounding box, copy and offset keep failing.
TEST_F(IwRkSurfaceTest, APlainAdapterHasNoNativeWork) {
    IwRkSurface* const plain = new (&context) IwRkSurface();
    struct Kind {
        std::uint32_t id;
        bool is;
    };
    // The ids the adapter must answer to, followed by ids it must refuse, so an IsKindOf that
    // accepts too much fails as well.
    for (const Kind& k : {Kind{15031, true}, Kind{15001, true}, Kind{12061, true}, Kind{12060, true},
                          Kind{11001, true}, Kind{15063, false}, Kind{15002, false}, Kind{14300, false}})
        EXPECT_EQ(plain->IsKindOf(k.id), k.is) << k.id;
    EXPECT_EQ(plain->GetTypeId(), 15031u);

    // Without mappers: nothing to map.
    IwVector3d point{};
    EXPECT_EQ(plain->EvaluatePoint({0, 0}, point), 1001u);
    EXPECT_TRUE(plain->GetUVDomain().IsEmpty());
    EXPECT_TRUE(plain->GetNativeUVDomain().IsEmpty());
    EXPECT_EQ(plain->SwapUV(), 1007u);

    // Mapper arguments are the kit range, the scale and the offset, with native = scale × kit +
    // offset. Both mappers here are the identity, over [0, 2] and [5, 7].
    ASSERT_EQ(plain->SetMappers(IwRkParam1d({0, 2}, 1, 0), IwRkParam1d({5, 7}, 1, 0)), 1000u);
    EXPECT_EQ(plain->EvaluatePoint({1, 6}, point), 1001u);
    IwTA<IwVector3d> values;
    EXPECT_EQ(plain->Evaluate({1, 6}, 1, 1, false, false, values), 1001u);
    IwVector3d normal{};
    EXPECT_EQ(plain->EvaluateNormal({1, 6}, false, false, normal), 1008u);
    IwExtent3d box;
    EXPECT_EQ(plain->ComputeBoundingBox(plain->GetUVDomain(), &box, nullptr), 1008u);
    // Starts out non-null so that the check for nullptr below proves the failing Copy clears its
    // output.
    IwSurface* copy = plain;
    EXPECT_EQ(plain->Copy(&context, copy), 1008u);
    EXPECT_EQ(copy, nullptr);
    IwTA<IwSurface*> offsets;
    EXPECT_EQ(plain->CreateOffsetSurface(&context, 1.0, 0.0, offsets), 1008u);
    EXPECT_EQ(offsets.GetSize(), 0u);
    // Both flags start true, which shows that the call writes false rather than leaving them
    // alone.
    bool u = true, v = true;
    EXPECT_EQ(plain->ParameterScalesWithGeometry(&u, &v), 1000u);
    EXPECT_FALSE(u);
    EXPECT_FALSE(v);
    // With no placement there is no scale to absorb. That counts as success with no copy made, so
    // callers must test the pointer and not just the status.
    IwSurface* unscaled = plain;
    bool changed = true;
    double su = 0, sv = 0;
    EXPECT_EQ(plain->CreateUnscaledCopy(unscaled, changed, su, sv), 1000u);
    EXPECT_EQ(unscaled, nullptr);
    EXPECT_FALSE(changed);

    // Degree 1 and the domain ends as the only breaks, appended.
    EXPECT_EQ(plain->GetDegree(0), 1u);
    EXPECT_EQ(plain->GetDegree(1), 1u);
    struct Breaks {
        std::uint32_t direction;
        IwTA<double> want;
    };
    // The leading 9 stands for content the caller already had and must survive. Direction 2 does
    // not exist: the call still returns 1000 but appends nothing.
    for (const Breaks& row : {Breaks{0, {9, 0, 2}}, Breaks{1, {9, 5, 7}}, Breaks{2, {9}}}) {
        IwTA<double> breaks{9};
        EXPECT_EQ(plain->GetBreakParameters(row.direction, breaks), 1000u);
        EXPECT_EQ(breaks, row.want) << row.direction;
    }
    double period = 0;
    EXPECT_FALSE(plain->IsPeriodic(1, period));
    // The period is filled in even for a non-periodic direction, with the length of the range: 7 -
    // 5 = 2.
    EXPECT_EQ(period, 2.0);
    EXPECT_EQ(plain->GetNativeUVDomain(), (IwExtent2d{{0, 2}, {5, 7}}));
    plain->Destroy(1);
}

// Checks the basic path at θ = 90, where the exact answers are easy to see: point (0, 2, 5) and
// outward normal (0, 1, 0).
TEST_F(IwRkSurfaceTest, PointsDerivativesAndNormalInKitTerms) {
    NativeCylinder* const c = MakeCylinder();
    IwVector3d point{};
    ASSERT_EQ(c->EvaluatePoint({90, 5}, point), 1000u);
    ExpectNear(point, {0, 2, 5}, 1e-15);
    IwTA<IwVector3d> d;
    ASSERT_EQ(c->Evaluate({90, 5}, 1, 0, false, false, d), 1000u);
    ASSERT_EQ(d.GetSize(), 2u);
    // Orders (1, 0) give two entries, the point and then the u derivative. It is taken per degree,
    // hence the factor π/180.
    ExpectNear(d[1], {-2 * kPi / 180, 0, 0}, 1e-12);
    IwVector3d normal{};
    ASSERT_EQ(c->EvaluateNormal({90, 5}, false, false, normal), 1000u);
    ExpectNear(normal, {0, 1, 0}, 1e-15);
    double period = 0;
    EXPECT_TRUE(c->IsPeriodic(0, period));
    EXPECT_EQ(period, 360.0);
    // After the exchange kit u is z and kit v is θ, so the same point is now addressed as (5, 90).
    // Su × Sv changes sign with the order of its factors, which turns the normal inward; the
    // periodic direction moves from 0 to 1.
    ASSERT_EQ(c->SwapUV(), 1000u);
    ASSERT_EQ(c->EvaluateNormal({5, 90}, false, false, normal), 1000u);
    ExpectNear(normal, {0, -1, 0}, 1e-15);
    EXPECT_TRUE(c->IsPeriodic(1, period));
    c->Destroy(1);
}

// The kit normal is the native one negated when an odd number of these hold: the parameters are
// exchanged, the u scale is negative, the v scale is negative. Two reversals cancel, and so do one
// reversal and an exchange.
TEST_F(IwRkSurfaceTest, NormalSignFollowsReversalsAndTheExchange) {
    struct Row {
        bool swapped;
        double su, sv;  // kit-order mapper scales before the exchange: u of θ, v of z
        bool negated;
    };
    const Row rows[] = {
        {false, 1, 1, false}, {true, 1, 1, true}, {false, 1, -1, true}, {false, -1, -1, false}, {true, -1, 1, false},
    };
    for (const Row& row : rows) {
        // A scale of -1 needs the far end as offset to stay within the native range: native θ =
        // 360 - kit u runs from 360 down to 0.
        NativeCylinder* const c = MakeCylinder(IwRkParam1d({0, 360}, row.su, row.su < 0 ? 360 : 0),
                                               IwRkParam1d({0, 10}, row.sv, row.sv < 0 ? 10 : 0));
        if (row.swapped) {
            ASSERT_EQ(c->SwapUV(), 1000u);
        }
        for (double a : {30.0, 200.0})
            for (double b : {1.0, 7.5}) {
                // a always belongs to θ and b to z; the exchange only decides which kit slot each
                // one goes in.
                const double kit[2] = {row.swapped ? b : a, row.swapped ? a : b};
                double native[2];
                // KitToNative returns native order, so native[0] is θ even on a swapped adapter,
                // and the outward direction can be built from it directly.
                ASSERT_EQ(c->KitToNative(native, kit), 1000u);
                const IwVector3d outward{std::cos(native[0] * kDegree), std::sin(native[0] * kDegree), 0};
                IwVector3d normal{};
                ASSERT_EQ(c->EvaluateNormal({kit[0], kit[1]}, false, false, normal), 1000u);
                ExpectNear(normal, row.negated ? outward * -1.0 : outward, 1e-14);
                // The toolkit's orientation: the normal is Su × Sv in kit terms.
                IwTA<IwVector3d> d;
                ASSERT_EQ(c->Evaluate({kit[0], kit[1]}, 1, 1, false, false, d), 1000u);
                // For orders (1, 1) the grid is {S, Sv, Su, Suv}, so d[2] × d[1] is Su × Sv. Only
                // the sign is tested, since the cross product is not of unit length.
                EXPECT_GT(d[2].Cross(d[1]).Dot(normal), 0.0);
            }
        c->Destroy(1);
    }
}

// Each row asks for kit derivatives and checks two things: the orders that reached the native
// surface, and the values after reordering and scaling. A kit derivative equals the native one
// times the mapper scale raised to the order along that parameter.
TEST_F(IwRkSurfaceTest, DerivativesFollowTheChainRuleAndTheExchange) {
    struct Row {
        const char* what;
        bool swapped;
        double uScale, uOffset;  // the θ mapper
        std::uint32_t orderU, orderV;
        std::uint32_t nativeOrders[2];
    };
    // nativeOrders are in native order, θ then z, so a swapped row lists the kit orders exchanged:
    // kit (1, 2) becomes native (2, 1). The larger swapped grids cover both a square shape (4 × 4)
    // and a non-square one (5 × 4), where rows and columns change length in the reordering.
    const Row rows[] = {
        {"plain", false, 1, 0, 2, 1, {2, 1}},
        {"scale -2 along θ", false, -2, 360, 2, 0, {2, 0}},
        {"swapped (u 2, v 0)", true, 1, 0, 2, 0, {0, 2}},
        {"swapped (u 1, v 2)", true, 1, 0, 1, 2, {2, 1}},
        {"swapped, 16 entries", true, -2, 360, 3, 3, {3, 3}},
        {"swapped, 20 entries", true, 0.5, 10, 4, 3, {3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NativeCylinder* const c =
            MakeCylinder(IwRkParam1d({0, 180}, row.uScale, row.uOffset), IwRkParam1d({0, 10}, 1, 0));
        if (row.swapped) {
            ASSERT_EQ(c->SwapUV(), 1000u);
        }
        const double theta = 20.0, z = 3.0;  // kit parameter of θ is (θ - offset) / scale
        // Inverts the mapper so that every row lands on the same native point. For scale -2 and
        // offset 360, t = (20 - 360) / -2 = 170.
        const double t = (theta - row.uOffset) / row.uScale;
        const IwVector2d uv = row.swapped ? IwVector2d{z, t} : IwVector2d{t, z};
        IwTA<IwVector3d> d;
        ASSERT_EQ(c->Evaluate(uv, row.orderU, row.orderV, false, false, d), 1000u);
        EXPECT_EQ(c->askedOrders[0], row.nativeOrders[0]);
        EXPECT_EQ(c->askedOrders[1], row.nativeOrders[1]);
        ASSERT_EQ(d.GetSize(), (row.orderU + 1) * (row.orderV + 1));
        for (std::uint32_t iu = 0; iu <= row.orderU; ++iu)
            for (std::uint32_t iv = 0; iv <= row.orderV; ++iv) {
                // Kit u is θ's parameter unless swapped, then z's.
                const std::uint32_t alongTheta = row.swapped ? iv : iu;
                const std::uint32_t alongZ = row.swapped ? iu : iv;
                // Only the θ mapper is scaled here, so only the order along θ contributes a
                // factor. Scale -2 at order 2 gives 4, and scale 0.5 at order 3 gives 0.125.
                const IwVector3d want =
                    CylinderDerivative(2, theta, z, alongTheta, alongZ) * std::pow(row.uScale, alongTheta);
                // The result grid is laid out in kit order, with a row length of orderV + 1,
                // although the native grid was filled in θ, z order.
                ExpectNear(d[iu * (row.orderV + 1) + iv], want, 1e-12);
            }
        c->Destroy(1);
    }
    // Orders beyond 16 are refused before the native surface is asked.
    {
        NativeCylinder* const c = MakeCylinder();
        IwTA<IwVector3d> d;
        EXPECT_EQ(c->Evaluate({20, 3}, 17, 0, false, false, d), 1007u);
        // An order this large would turn negative in a signed 32-bit integer and slip under a
        // limit of 16, so the comparison has to stay unsigned.
        EXPECT_EQ(c->Evaluate({20, 3}, 0, 4000000000u, false, false, d), 1007u);
        EXPECT_EQ(c->nativeCalls, 0);
        // 16 is the largest order still accepted, checked in both directions at once.
        ASSERT_EQ(c->Evaluate({20, 3}, 16, 16, false, false, d), 1000u);
        EXPECT_EQ(d.GetSize(), 17u * 17u);
        c->Destroy(1);
    }
    // The two rows of the scale -2 case, spelled out.
    NativeCylinder* const c = MakeCylinder(IwRkParam1d({0, 180}, -2, 360), IwRkParam1d({0, 10}, 1, 0));
    IwTA<IwVector3d> d;
    ASSERT_EQ(c->Evaluate({170, 3}, 2, 0, false, false, d), 1000u);  // θ = 20
    ExpectNear(d[1], CylinderDerivative(2, 20, 3, 1, 0) * -2.0, 1e-15);
    ExpectNear(d[2], CylinderDerivative(2, 20, 3, 2, 0) * 4.0, 1e-15);
    c->Destroy(1);
}

// A caller's kept array (of the grid's size, larger, or holding other
// values) answers the bits a fresh one gets, the entries the native surface
// leaves unwritten included, swapped and scaled alike.
TEST_F(IwRkSurfaceTest, AKeptArrayAnswersAsAFreshOne) {
    // Finite values that no evaluation here produces, so an entry that is neither cleared nor
    // overwritten shows up in the comparison.
    const IwVector3d junk{-4.5, 1e200, 0.125};
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "plain");
        NativeCylinder* const c = MakeCylinder(IwRkParam1d({0, 180}, -2, 360), IwRkParam1d({0, 10}, 0.5, 1));
        // The mixed entries are now left unwritten, so their zeros can come only from the adapter
        // clearing the grid before the native call.
        c->writesOnlyNonZero = true;
        if (swapped) {
            ASSERT_EQ(c->SwapUV(), 1000u);
        }
        // The sequence repeats a size, shrinks and grows: 9, 9, 4, 12, 12, 1, 6 and 9 entries.
        // Reuse of an array of equal size and resizing are both covered.
        const std::uint32_t orders[][2] = {{2, 2}, {2, 2}, {1, 1}, {3, 2}, {3, 2}, {0, 0}, {2, 1}, {2, 2}};
        IwTA<IwVector3d> kept;
        // Since 8 and 3 have no common factor, 32 steps bring every order pair together with every
        // remainder of step % 3, so each pair is tried both with junk and with an earlier result
        // in the array.
        for (int step = 0; step < 32; ++step) {
            const std::uint32_t ou = orders[step % 8][0], ov = orders[step % 8][1];
            const double a = 10.0 + 5.0 * step, b = 0.5 + 0.25 * step;
            const IwVector2d uv = swapped ? IwVector2d{b, a} : IwVector2d{a, b};
            IwTA<IwVector3d> fresh;
            ASSERT_EQ(c->Evaluate(uv, ou, ov, false, false, fresh), 1000u);
            // On these steps the kept array has exactly the size of the coming grid, the case in
            // which no resize happens that could wipe the old contents. On the others it still
            // holds the previous step's answer.
            if (step % 3 == 1) {
                kept.RemoveAll();
                for (std::uint32_t k = 0; k < (ou + 1) * (ov + 1); ++k) kept.Add(junk);
            }
            ASSERT_EQ(c->Evaluate(uv, ou, ov, false, false, kept), 1000u);
            ASSERT_EQ(kept.GetSize(), fresh.GetSize()) << step;
            // Compares bits rather than values, because == would accept -0.0 for 0.0, a difference
            // that a negative scale applied to a zero can produce.
            for (std::uint32_t k = 0; k < fresh.GetSize(); ++k)
                EXPECT_EQ(std::memcmp(&kept[k], &fresh[k], sizeof(IwVector3d)), 0) << "step " << step << " entry " << k;
        }
        c->Destroy(1);
    }
}

// Follows a scaled, rotated and shifted surface through each kind of result, because each one
// transforms differently: points take the whole placement, derivatives omit the translation, and
// normals take the rotation alone.
TEST_F(IwRkSurfaceTest, PlacementMovesPointsDerivativesNormalsAndBoxes) {
    NativeCylinder* const c = MakeCylinder();
    Events events;
    context.AddObserver(c, &events);
    IwAxis2Placement frame;
    // Origin, x axis and y axis: a quarter turn about Z. With scale 2 the native point (2, 0, 4)
    // scales to (4, 0, 8), turns to (0, 4, 8) and ends at (1, 6, 11).
    ASSERT_EQ(frame.Set({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}), 1000u);
    const IwVector3d scale{2, 2, 2};
    ASSERT_EQ(c->Transform(frame, &scale), 1000u);
    EXPECT_EQ(events.seen, (std::vector<int>{3, 4}));
    ASSERT_TRUE(c->HasPlacement());
    // The reference placement is built from the same frame and scale, so expected values do not
    // pass through the adapter under test.
    const IwRkScaledPlacement placed(frame, scale);
    for (double a : {0.0, 90.0, 250.0}) {
        IwVector3d point{}, want{};
        ASSERT_EQ(c->EvaluatePoint({a, 4}, point), 1000u);
        IwRkScaledPlacement::LocalToWorld(placed, CylinderDerivative(2, a, 4, 0, 0), want);
        ExpectNear(point, want, 1e-14);
        IwTA<IwVector3d> d;
        ASSERT_EQ(c->Evaluate({a, 4}, 1, 1, false, false, d), 1000u);
        ExpectNear(d[0], want, 1e-14);
        IwRkScaledPlacement::LocalToWorldVector(placed, CylinderDerivative(2, a, 4, 1, 0), want);
        ExpectNear(d[2], want, 1e-14);
        IwVector3d normal{};
        ASSERT_EQ(c->EvaluateNormal({a, 4}, false, false, normal), 1000u);
        // The expected normal is only rotated. Taking the scale along as well would double its
        // length.
        ExpectNear(normal, frame.TransformVector({std::cos(a * kDegree), std::sin(a * kDegree), 0}), 1e-14);
    }
    // The box holds the surface and extends the caller's box.
    IwExtent3d box;
    // A point far outside the surface. If the call replaced the caller's box instead of extending
    // it, this point would be lost.
    box.Unite({100, 100, 100});
    IwOrientedBox oriented;
    ASSERT_EQ(c->ComputeBoundingBox(c->GetUVDomain(), &box, &oriented), 1000u);
    EXPECT_TRUE(box.Contains({100, 100, 100}));
    for (double a = 0; a < 360; a += 15)
        for (double b : {0.0, 5.0, 10.0}) {
            IwVector3d p{};
            ASSERT_EQ(c->EvaluatePoint({a, b}, p), 1000u);
            EXPECT_TRUE(box.Contains(p, 1e-12));
            // A point lies in the oriented box when its projection on each of the box's axes falls
            // within that axis's extent.
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(oriented.extents[k].Contains(p.Dot(oriented.axes[k]), 1e-12));
        }
    // A tiny factor cannot be composed: refused, placement kept, notice 3 only.
    events.seen.clear();
    // A zero factor would flatten the surface and leave the placement without an inverse.
    const IwVector3d flat{1, 0, 1};
    EXPECT_EQ(c->Transform(IwAxis2Placement{}, &flat), 1007u);
    EXPECT_EQ(events.seen, (std::vector<int>{3}));
    IwVector3d point{}, want{};
    ASSERT_EQ(c->EvaluatePoint({90, 4}, point), 1000u);
    IwRkScaledPlacement::LocalToWorld(placed, CylinderDerivative(2, 90, 4, 0, 0), want);
    ExpectNear(point, want, 1e-14);
    context.RemoveObserver(c, &events);
    c->Destroy(1);
}

// Restricting, reversing and reparametrising act on the kit side. The checks cover the status, the
// notices, and that a refused change leaves the domain as it was.
TEST_F(IwRkSurfaceTest, ParametrisationChangesTouchOnlyTheMappers) {
    NativeCylinder* const c = MakeCylinder();
    Events events;
    context.AddObserver(c, &events);
    struct Row {
        const char* what;
        IwExtent2d box;
        std::uint32_t status;
        std::vector<int> notices;
    };
    const Row rows[] = {
        {"inside", {{30, 300}, {1, 9}}, 1000, {3, 4}},
        {"v beyond", {{30, 300}, {1, 11}}, 1001, {3}},
        {"inverted", {{300, 30}, {1, 9}}, 1007, {3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts from a fresh surface, since a restriction that succeeds would narrow
        // the domain for the rows after it.
        NativeCylinder* const r = MakeCylinder();
        Events seen;
        context.AddObserver(r, &seen);
        EXPECT_EQ(r->RestrictDomain(row.box), row.status);
        EXPECT_EQ(seen.seen, row.notices);
        EXPECT_EQ(r->GetUVDomain(), row.status == 1000 ? row.box : (IwExtent2d{{0, 360}, {0, 10}}));
        // With the native surface told only after the kit side succeeded.
        NativeCylinder* const n = MakeCylinder();
        EXPECT_EQ(n->RestrictDomainWithNative(row.box), row.status);
        // A refused kit restriction must not reach the native surface; otherwise the two sides
        // would disagree about the domain.
        EXPECT_EQ(n->restrictNativeCalls, row.status == 1000 ? 1 : 0);
        context.RemoveObserver(r, &seen);
        r->Destroy(1);
        n->Destroy(1);
    }
    // A kit u range across the native window end reaches the native surface as two boxes.
    ASSERT_EQ(c->RestrictDomainWithNative({{270, 450}, {0, 10}}), 1000u);
    // The range 270 to 450 is cut at the window end 360. The second part is shifted back by one
    // period, from 360–450 to 0–90.
    ASSERT_EQ(c->restrictedTo.GetSize(), 2u);
    EXPECT_EQ(c->restrictedTo[0].u, (IwExtent1d{270, 360}));
    EXPECT_EQ(c->restrictedTo[1].u, (IwExtent1d{0, 90}));
    // A range that wraps has no single native interval, so the whole window is reported although
    // the kit range spans only 180 degrees.
    EXPECT_EQ(c->GetNativeUVDomain(), (IwExtent2d{{0, 360}, {0, 10}}));
    IwVector3d point{};
    // Kit 450 is native 90, which gives the same point as at the start of the window.
    ASSERT_EQ(c->EvaluatePoint({450, 5}, point), 1000u);
    ExpectNear(point, {0, 2, 5}, 1e-14);

    // Reversing kit u of a swapped adapter reverses kit u (the z mapper), not v.
    NativeCylinder* const s = MakeCylinder(IwRkParam1d({0, 360}, 1, 0), IwRkParam1d({0, 10}, 1, 0));
    ASSERT_EQ(s->SwapUV(), 1000u);  // kit u = z, kit v = θ
    IwVector3d before{}, after{};
    ASSERT_EQ(s->EvaluatePoint({2, 40}, before), 1000u);
    ASSERT_EQ(s->ReverseParameter(0), 1000u);
    // Reversing [0, 10] sends u to 10 - u, so the point that was at z parameter 2 is now found at
    // 8.
    ASSERT_EQ(s->EvaluatePoint({8, 40}, after), 1000u);
    ExpectNear(after, before, 1e-14);
    // Only directions 0 and 1 exist.
    EXPECT_EQ(s->ReverseParameter(2), 1001u);
    // Reparametrising keeps the geometry: corners land where they were.
    ASSERT_EQ(s->ReparametrizeWithDomain({{0, 1}, {0, 1}}), 1000u);
    // The earlier parameters as fractions of their ranges: 8 / 10 = 0.8 for z and 40 / 360 for θ.
    // The reversal made before is still in force.
    ASSERT_EQ(s->EvaluatePoint({0.8, 40.0 / 360.0}, after), 1000u);
    ExpectNear(after, before, 1e-13);
    s->Destroy(1);

    events.seen.clear();
    context.RemoveObserver(c, &events);
    c->Destroy(1);
}

// The native surface knows nothing of the placement or the exchange, so the tolerance has to be
// divided by the placement scale on the way in, and the direction mapped to kit order on the way
// out.
TEST_F(IwRkSurfaceTest, DegeneracyAsksTheNativeSurfaceInItsUnits) {
    struct Row {
        const char* what;
        const double* tolerance;
        double scale;  // uniform placement scale, 0 for none
        bool swapped;
        std::uint32_t nativeStatus;
        double nativeTolerance;
        bool degenerate;
        std::uint32_t direction;
    };
    const double given = 1e-6;
    // For scale 2 the factor is √3 / √(4 + 4 + 4) = 1/2, so 1e-12 in world units becomes 5e-13
    // natively. In the swapped row the native direction 0 comes back as kit direction 1.
    const Row rows[] = {
        {"default tolerance", nullptr, 0, false, 1000, 1e-12, true, 0},
        {"given tolerance", &given, 0, false, 1000, 1e-6, true, 0},
        {"placement scale 2", nullptr, 2, false, 1000, 1e-12 * std::sqrt(3.0) / std::sqrt(12.0), true, 0},
        {"swapped", nullptr, 0, true, 1000, 1e-12, true, 1},
        {"native failure", nullptr, 0, false, 1001, 1e-12, false, 7},
        // The toolkit's own sampling answers: a cylinder has no collapsed iso-curve.
        {"not provided", nullptr, 0, false, 1008, 1e-12, false, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NativeCylinder* const c = MakeCylinder();
        c->degenerateStatus = row.nativeStatus;
        if (row.scale != 0) {
            const IwVector3d s{row.scale, row.scale, row.scale};
            ASSERT_EQ(c->Transform(IwAxis2Placement{}, &s), 1000u);
        }
        if (row.swapped) {
            ASSERT_EQ(c->SwapUV(), 1000u);
        }
        // 7 is no valid direction. It must survive whenever the answer is "not degenerate", even
        // though the native query has written a 0.
        std::uint32_t direction = 7;
        EXPECT_EQ(c->IsPointDegenerate({1, 1}, direction, row.tolerance), row.degenerate);
        // The bound is far below 1e-12, so passing the tolerance on without converting it would
        // fail the scaled row.
        EXPECT_NEAR(c->degenerateTolerance, row.nativeTolerance, 1e-27);
        EXPECT_EQ(direction, row.direction);
        c->Destroy(1);
    }
}

// Another adapter as partner is refused with 1001 before either surface is evaluated. A plane is
// accepted, and its curves are checked by sampling.
TEST_F(IwRkSurfaceTest, IntersectionOnlyWithPlanes) {
    NativeCylinder* const c = MakeCylinder();
    NativeCylinder* const partner = MakeCylinder();
    IwTA<IwCurve*> curves, onThis, onOther;
    IwTA<IwTsectCurveType> types;
    IwTA<double> tolerances;
    EXPECT_EQ(c->IntersectSurface(&context, c->GetUVDomain(), *partner, partner->GetUVDomain(), 0, 1e-6, 1e-3, curves,
                                  onThis, onOther, types, tolerances),
              1001u);
    EXPECT_EQ(c->nativeCalls, 0);
    EXPECT_EQ(partner->nativeCalls, 0);
    EXPECT_EQ(curves.GetSize(), 0u);

    // A plane z = 3 meets it in the circle of radius 2.
    IwAxis2Placement at3;
    ASSERT_EQ(at3.Set({0, 0, 3}, {1, 0, 0}, {0, 1, 0}), 1000u);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, at3, plane), 1000u);
    // The ±5 window contains the whole circle of radius 2, so the plane's bounds cut nothing off.
    ASSERT_EQ(plane->RestrictDomain({{-5, 5}, {-5, 5}}), 1000u);
    ASSERT_EQ(c->IntersectSurface(&context, c->GetUVDomain(), *plane, plane->GetUVDomain(), 0, 1e-7, 1e-3, curves,
                                  onThis, onOther, types, tolerances),
              1000u);
    // The circle may arrive in one piece or several. The test leaves the number open and checks
    // coverage instead.
    ASSERT_GE(curves.GetSize(), 1u);
    // The curves together go all the way round.
    std::vector<bool> covered(36, false);
    // Sorts the samples into 36 bins of 10 degrees; a missing arc leaves at least one bin empty
    // when it spans a full bin.
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i) {
        const IwExtent1d range = curves[i]->GetNaturalInterval();
        for (int k = 0; k <= 256; ++k) {
            IwVector3d p{};
            ASSERT_EQ(curves[i]->EvaluatePoint(range.min + range.GetLength() * k / 256, p), 1000u);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-6);
            EXPECT_NEAR(p.z, 3.0, 1e-6);
            // atan2 gives -180 to 180, shifted here to 0 to 360. An angle of exactly 360 would
            // fall in bin 36, so the index is capped at 35.
            const double angle = std::atan2(p.y, p.x) / kDegree + 180.0;
            covered[std::min(35, static_cast<int>(angle / 10.0))] = true;
        }
    }
    for (int bin = 0; bin < 36; ++bin) EXPECT_TRUE(covered[bin]) << bin * 10 << " degrees";
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i) curves[i]->Destroy(1);
    // An entry in the parameter curve lists may be null, so each is tested before it is destroyed.
    for (auto* list : {&onThis, &onOther})
        for (std::uint32_t i = 0; i < list->GetSize(); ++i)
            if ((*list)[i] != nullptr) (*list)[i]->Destroy(1);
    plane->Destroy(1);
    partner->Destroy(1);
    c->Destroy(1);
}

// The copy carries the scale in its own geometry and parameter ranges, and its placement keeps
// only the rigid part. It must trace the same points as the source once v is multiplied by sv.
TEST_F(IwRkSurfaceTest, UnscaledCopyAbsorbsAUniformScale) {
    struct Row {
        const char* what;
        IwVector3d scale;
        std::uint32_t status;
        bool copied, changed;
    };
    // A spread of 1e-13 between the factors still counts as uniform, while 2.001 against 2 is
    // refused with 1001. A unit scale succeeds without producing a copy.
    const Row rows[] = {
        {"uniform within 1e-12", {2, 2, 2 + 1e-13}, 1000, true, true},
        {"not uniform", {2, 2, 2.001}, 1001, false, false},
        {"unit", {1, 1, 1}, 1000, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NativeCylinder* const c = MakeCylinder(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({1, 4}, 1, 0));
        IwAxis2Placement frame;
        ASSERT_EQ(frame.Set({1, 0, -1}, {0, 0, 1}, {1, 0, 0}), 1000u);
        ASSERT_EQ(c->Transform(frame, &row.scale), 1000u);
        IwSurface* copy = nullptr;
        bool changed = false;
        double su = -1, sv = -1;
        EXPECT_EQ(c->CreateUnscaledCopy(copy, changed, su, sv), row.status);
        EXPECT_EQ(copy != nullptr, row.copied);
        EXPECT_EQ(changed, row.changed);
        // Covers both the refusal and the unit scale; neither leaves a copy to inspect.
        if (copy == nullptr) {
            c->Destroy(1);
            continue;
        }
        // θ keeps its range, z is stretched with the geometry.
        EXPECT_EQ(su, 1.0);
        // Compared exactly although the third factor is 2 + 1e-13, so the reported factor cannot
        // be an average of the three.
        EXPECT_EQ(sv, 2.0);
        auto* const unscaled = static_cast<NativeCylinder*>(copy);
        EXPECT_EQ(unscaled->GetPlacement().GetScale(), (IwVector3d{1, 1, 1}));
        // The radius doubles from 2 to 4, and the z range [1, 4] becomes [2, 8].
        EXPECT_EQ(unscaled->radius, 4.0);
        EXPECT_NEAR(unscaled->GetUVDomain().v.min, 2.0, 1e-15);
        EXPECT_NEAR(unscaled->GetUVDomain().v.max, 8.0, 1e-15);
        for (double a : {0.0, 130.0})
            for (double b : {1.0, 2.5, 4.0}) {
                IwVector3d original{}, moved{};
                ASSERT_EQ(c->EvaluatePoint({a, b}, original), 1000u);
                // The source point at v = 2.5 is looked up at v = 5 in the copy. u is passed
                // unchanged because su is 1.
                ASSERT_EQ(copy->EvaluatePoint({a, b * sv}, moved), 1000u);
                ExpectNear(moved, original, 1e-12);
            }
        copy->Destroy(1);
        c->Destroy(1);
    }
    // Unbounded ends are not scaled.
    NativeCylinder* const open = MakeCylinder(IwRkParam1d({0, 360}, 1, 0), IwRkParam1d({-12345, 12345}, 1, 0));
    const IwVector3d three{3, 3, 3};
    ASSERT_EQ(open->Transform(IwAxis2Placement{}, &three), 1000u);
    IwSurface* copy = nullptr;
    bool changed = false;
    double su = 0, sv = 0;
    ASSERT_EQ(open->CreateUnscaledCopy(copy, changed, su, sv), 1000u);
    ASSERT_NE(copy, nullptr);
    // The v range stays at ±12345 instead of growing to ±37035 under the scale of 3.
    EXPECT_EQ(copy->GetUVDomain().v, (IwExtent1d{-12345, 12345}));
    EXPECT_EQ(copy->GetUVDomain().u, (IwExtent1d{0, 360}));
    copy->Destroy(1);
    open->Destroy(1);
}

// A placement record holds 15 numbers: the origin, three axes, then three scale factors. The test
// covers storing an identity, replacing it, refusing a bad record, and the independence of a copy.
TEST_F(IwRkSurfaceTest, PlacementRecordsAndCopies) {
    NativeCylinder* const c = MakeCylinder();
    const double identity[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(c->SetPlacementFromRecord(identity), 1000u);
    EXPECT_FALSE(c->HasPlacement());
    // Compares addresses: an identity record stores no placement, and the getter then returns the
    // one shared identity object.
    EXPECT_EQ(&c->GetPlacement(), &IwRkScaledPlacement::SurfaceIdentity());
    const double moved[15] = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(c->SetPlacementFromRecord(moved), 1000u);
    ASSERT_TRUE(c->HasPlacement());
    // The first axis is all zeros, so no frame can be built from it. The call is refused and the
    // earlier placement stays.
    const double degenerate[15] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(c->SetPlacementFromRecord(degenerate), 1007u);
    ASSERT_TRUE(c->HasPlacement());
    ASSERT_EQ(c->SwapUV(), 1000u);
    IwSurface* copy = nullptr;
    ASSERT_EQ(c->Copy(&context, copy), 1000u);
    auto* const twin = static_cast<NativeCylinder*>(copy);
    // Different addresses mean the copy holds its own placement and mappers; were they shared, the
    // changes made to the twin below would move the source too.
    EXPECT_NE(&twin->GetPlacement(), &c->GetPlacement());
    EXPECT_NE(twin->GetParam().GetKitMapper(0, false), c->GetParam().GetKitMapper(0, false));
    EXPECT_TRUE(twin->IsSwapped());
    // The copy's changes leave the source alone.
    const IwVector3d two{2, 2, 2};
    ASSERT_EQ(twin->Transform(IwAxis2Placement{}, &two), 1000u);
    // In kit order after the exchange, u is z over [1, 2] and v is θ over [10, 20].
    ASSERT_EQ(twin->RestrictDomain({{1, 2}, {10, 20}}), 1000u);
    IwVector3d a{}, b{};
    ASSERT_EQ(c->EvaluatePoint({5, 90}, a), 1000u);
    ExpectNear(a, {0, 2, 6}, 1e-14);
    ASSERT_EQ(twin->EvaluatePoint({5, 90}, b), 1000u);
    // Native (0, 2, 5) is first raised to (0, 2, 6) by the copied placement and then doubled, so
    // the new transform applies after the existing one. The parameters lie outside the twin's
    // restricted domain and are evaluated all the same.
    ExpectNear(b, {0, 4, 12}, 1e-14);
    EXPECT_EQ(c->GetUVDomain(), (IwExtent2d{{0, 10}, {0, 360}}));
    twin->Destroy(1);
    c->Destroy(1);
}

// A range cut at a window end can leave a box of almost no width. Such boxes are dropped together
// with the split that produced them, but only when usable boxes remain in a regular arrangement.
TEST(IwRkSurfaceHelpers, DegenerateNativeBoxesAreDropped) {
    // Its u width is 1e-13, while v keeps its full length; being thin in one direction is enough
    // to count as degenerate.
    const IwExtent2d sliver{{1, 1 + 1e-13}, {0, 1}};
    const IwExtent2d a{{0, 1}, {0, 1}}, b{{2, 3}, {0, 1}};
    struct Row {
        const char* what;
        IwTA<IwExtent2d> boxes;
        IwTA<std::uint32_t> splits;
        IwTA<IwExtent2d> wantBoxes;
        IwTA<std::uint32_t> wantSplits;
    };
    // One split goes with two boxes, and two splits with four. Losing one pair of four leaves two
    // boxes and the one split that still applies: 0 when the first pair is hit, 1 for the second.
    // If both pairs are hit, or the count is three, the lists stay as they are, and they are never
    // emptied.
    const Row rows[] = {
        {"two, first degenerate", {sliver, a}, {0}, {a}, {}},
        {"two, second degenerate", {a, sliver}, {0}, {a}, {}},
        {"two, both degenerate", {sliver, sliver}, {0}, {sliver, sliver}, {0}},
        {"two, none", {a, b}, {0}, {a, b}, {0}},
        {"four, first pair", {sliver, a, a, b}, {1, 0}, {a, b}, {0}},
        {"four, second pair", {a, b, b, sliver}, {1, 0}, {a, b}, {1}},
        {"four, both pairs", {sliver, a, b, sliver}, {1, 0}, {sliver, a, b, sliver}, {1, 0}},
        {"three", {sliver, a, b}, {0}, {sliver, a, b}, {0}},
    };
    for (const Row& row : rows) {
        // The call edits both lists in place, so it works on copies and the row's input stays
        // const.
        IwTA<IwExtent2d> boxes = row.boxes;
        IwTA<std::uint32_t> splits = row.splits;
        IwRkSurface::DropDegenerateNativeBoxes(boxes, splits);
        EXPECT_EQ(boxes, row.wantBoxes) << row.what;
        EXPECT_EQ(splits, row.wantSplits) << row.what;
    }
}

// A world plane is carried through the inverse placement so that it can be used against the
// unplaced native surface. Its parameters are not rescaled: the same uv names the same physical
// point on the world plane and on the local one.
TEST_F(IwRkSurfaceTest, PlanesAreTakenIntoTheNativeFrame) {
    NativeCylinder* const c = MakeCylinder();
    IwAxis2Placement up;
    ASSERT_EQ(up.Set({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 1000u);
    const IwVector3d two{2, 2, 2};
    ASSERT_EQ(c->Transform(up, &two), 1000u);
    IwAxis2Placement at5;
    ASSERT_EQ(at5.Set({0, 0, 5}, {1, 0, 0}, {0, 1, 0}), 1000u);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, at5, plane), 1000u);
    IwSurface* local = nullptr;
    ASSERT_EQ(c->ToNativePlane(*plane, local), 1000u);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->IsKindOf(15011));
    // World z = 5 is native z = (5 - 1) / 2; world (4, 6) is native (2, 3).
    for (const IwVector2d& uv : {IwVector2d{0, 0}, IwVector2d{4, 6}}) {
        IwVector3d world{}, native{}, back{};
        ASSERT_EQ(plane->EvaluatePoint(uv, world), 1000u);
        // Inverting the placement point by point gives the expected value independently of how the
        // local plane was built.
        ASSERT_EQ(IwRkScaledPlacement::WorldToLocal(c->GetPlacement(), world, back), 1000u);
        ASSERT_EQ(local->EvaluatePoint(uv, native), 1000u);
        ExpectNear(native, back, 1e-14);
        EXPECT_NEAR(native.z, 2.0, 1e-14);
    }
    local->Destroy(1);
    // A surface that is not a plane gives nothing (and its copy is not lost).
    IwSurface* none = plane;
    NativeCylinder* const other = MakeCylinder();
    // A partner that is not a plane counts as success with no result, so callers have to test the
    // pointer as well as the status.
    ASSERT_EQ(c->ToNativePlane(*other, none), 1000u);
    EXPECT_EQ(none, nullptr);
    other->Destroy(1);
    plane->Destroy(1);
    c->Destroy(1);
}

}  // namespace
