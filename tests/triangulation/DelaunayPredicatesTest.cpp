/*
 * Holds the orientation and in-circle predicates to an exact oracle, by sign rather than by value
 * in nearly all checks. Hand-built triples and squares pin the sign convention and the zero cases,
 * while fixed-seed random points and a float grid look for disagreements close to degeneracy. The
 * fixture runs InitPredicateBounds before each test, and the first test reads the resulting
 * constants back from the global delaunayEngine. The loops count mismatches and assert on the
 * total once at the end, so a failure reports how many cases differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "MeshChecks.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/DelaunayPredicates.h"

using meshtest::ExactIncircle;
using meshtest::ExactOrient;
using meshtest::SignOf;
using meshtest::UV;

namespace {

// The predicate gets one pointer per point, so v must directly follow u in UV.
double Orient(UV a, UV b, UV c) { return OrientTest(&a.u, &b.u, &c.u); }
double Incircle(UV a, UV b, UV c, UV d) { return IncircleTest(&a.u, &b.u, &c.u, &d.u); }

class Predicates : public ::testing::Test {
protected:
    void SetUp() override { InitPredicateBounds(); }
};

}  // namespace

// EXPECT_EQ on doubles has no tolerance, so a constant that is off in its last bit fails. The
// splitter is 2^27 + 1.
TEST_F(Predicates, BoundsAreTheTabledDoubles) {
    const DelaunayEngineState& e = delaunayEngine;
    EXPECT_EQ(e.epsilon, std::ldexp(1.0, -53));
    EXPECT_EQ(e.splitter, 134217729.0);
    EXPECT_EQ(e.orientErrBoundA, 3.3306690738754716e-16);
    EXPECT_EQ(e.orientErrBoundB, 2.2204460492503146e-16);
    EXPECT_EQ(e.resultErrBound, 1.1102230246251575e-16);
    EXPECT_EQ(e.orientErrBoundC, 1.2325951644078318e-32);
    EXPECT_EQ(e.incircleErrBoundA, 1.1102230246251577e-15);
    EXPECT_EQ(e.incircleErrBoundB, 4.440892098500632e-16);
    EXPECT_EQ(e.incircleErrBoundC, 7.395570986446996e-32);
}

TEST_F(Predicates, OrientSignsOfDegenerateTriples) {
    const double tiny = std::ldexp(1.0, -60);
    struct Case {
        UV a, b, c;
        int sign;
    };
    const Case cases[] = {
        {{0, 0}, {1, 1}, {2, 2}, 0},
        {{0.1, 0.3}, {0.2, 0.6}, {0.30000000000000004, 0.9}, ExactOrient({0.1, 0.3}, {0.2, 0.6}, {0.30000000000000004, 0.9})},
        {{0, 0}, {1, 0}, {0.5, tiny}, 1},
        {{0, 0}, {1, 0}, {0.5, -tiny}, -1},
        {{1e3, 1e3}, {1e3 + 1, 1e3 + 1}, {1e3 + 0.5, 1e3 + 0.5 + std::ldexp(1.0, -40)}, 1},
        {{0.3, 0.7}, {0.3, 0.7}, {5, -2}, 0},
        {{5, -2}, {0.3, 0.7}, {0.3, 0.7}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SignOf(Orient(c.a, c.b, c.c)), c.sign) << c.a.u << " " << c.c.v;
        // Checks the oracle against the same table, since the random tests below have nothing else
        // to rely on.
        EXPECT_EQ(SignOf(Orient(c.a, c.b, c.c)), ExactOrient(c.a, c.b, c.c));
    }
}

TEST_F(Predicates, ZeroFirstProductReturnsThePlainDifference) {
    // a.u == c.u makes the first product zero.
    const UV a{2, 5}, b{3, 7}, c{2, 1};
    // The terms are 0 * 6 and 4 * 1, so the result is -4. Here the value itself is compared, not
    // just its sign.
    const double expected = (a.u - c.u) * (b.v - c.v) - (a.v - c.v) * (b.u - c.u);
    EXPECT_EQ(Orient(a, b, c), expected);
}

TEST_F(Predicates, SquareCornersAreCocircularAndAnUlpDecides) {
    const UV a{0, 0}, b{1, 0}, c{1, 1};
    EXPECT_EQ(Incircle(a, b, c, {0, 1}), 0.0);
    // nextafter(0, 1) is the smallest subnormal, and 1 minus it rounds back to 1. The point still
    // lies on the chord between two corners, hence inside the circle, and the sign has to show it.
    EXPECT_GT(Incircle(a, b, c, {std::nextafter(0.0, 1.0), 1}), 0.0);
    EXPECT_GT(Incircle(a, b, c, {0, std::nextafter(1.0, 0.0)}), 0.0);
    EXPECT_LT(Incircle(a, b, c, {0, std::nextafter(1.0, 2.0)}), 0.0);
    EXPECT_LT(Incircle(a, b, c, {std::nextafter(0.0, -1.0), 1}), 0.0);
    // Away from the origin the differences round, and the exact stages decide.
    const double o = 1e6 / 3;
    // Near 333333 an ulp is 2^-34, so adding 1 is exact and the four corners still form a true
    // square. That is why exactly 0.0 can be expected below.
    const UV s[4] = {{o, o}, {o + 1, o}, {o + 1, o + 1}, {o, o + 1}};
    EXPECT_EQ(Incircle(s[0], s[1], s[2], s[3]), 0.0);
    const UV inside{o, std::nextafter(o + 1, 0.0)};
    EXPECT_EQ(SignOf(Incircle(s[0], s[1], s[2], inside)), ExactIncircle(s[0], s[1], s[2], inside));
    EXPECT_GT(Incircle(s[0], s[1], s[2], inside), 0.0);
}

TEST_F(Predicates, SwappingTwoArgumentsFlipsTheSign) {
    // With a, b, c counterclockwise, d lies inside their circle and Incircle is positive. Each
    // call below that expects the opposite sign exchanges exactly one pair of arguments.
    const UV a{0.1, 0.2}, b{0.9, 0.15}, c{0.4, 0.8}, d{0.5, 0.4};
    EXPECT_GT(Orient(a, b, c), 0.0);
    EXPECT_LT(Orient(b, a, c), 0.0);
    EXPECT_LT(Orient(a, c, b), 0.0);
    EXPECT_GT(Incircle(a, b, c, d), 0.0);
    EXPECT_LT(Incircle(b, a, c, d), 0.0);
    EXPECT_LT(Incircle(a, b, d, c), 0.0);
    EXPECT_LT(Incircle(d, b, c, a), 0.0);
}

TEST_F(Predicates, NearDegenerateCasesAgreeWithTheExactOracle) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> ulps(-3, 3);
    auto nudge = [&](double x) {
        // Moves x by k ulps, with k counting towards zero: -2 steps down twice, and 0 leaves x
        // alone.
        for (int k = ulps(rng); k != 0; k += (k > 0 ? -1 : 1)) {
            x = std::nextafter(x, k > 0 ? 1e300 : -1e300);
        }
        return x;
    };
    int orientMismatch = 0;
    int incircleMismatch = 0;
    int zeros = 0;
    for (int i = 0; i < 5000; ++i) {
        // Near-collinear: a point on the segment, rounded and nudged.
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 40) - 20);
        const UV a{unit(rng) * scale, unit(rng) * scale};
        const UV b{unit(rng) * scale, unit(rng) * scale};
        // Dividing by 999 lets t reach both 0 and 1, so c can also fall on or next to an end of
        // the segment.
        const double t = (rng() % 1000) / 999.0;
        const UV c{nudge(a.u + t * (b.u - a.u)), nudge(a.v + t * (b.v - a.v))};
        const int exact = ExactOrient(a, b, c);
        orientMismatch += SignOf(Orient(a, b, c)) != exact;
    }
    for (int i = 0; i < 5000; ++i) {
        // Rounded points of one circle, some nudged by an ulp or two.
        const double r = 1.0 + (rng() % 100);
        const double cu = unit(rng) * 100;
        const double cv = unit(rng) * 100;
        // One case in four: quarter turns, exactly cocircular once rounded.
        const bool quarter = rng() % 4 == 0;
        UV p[4];
        for (UV& q : p) {
            if (quarter) {
                const int k = static_cast<int>(rng() % 4);
                // The bool differences give the unit steps: k = 0 is +u, 1 is +v, 2 is -u and 3 is
                // -v. The four draws are independent, so points may repeat, which also makes the
                // exact result zero.
                q = {cu + r * ((k == 0) - (k == 2)), cv + r * ((k == 1) - (k == 3))};
                continue;
            }
            const double angle = (rng() % 3600) * (2 * M_PI / 3600);
            q = {nudge(cu + r * std::cos(angle)), nudge(cv + r * std::sin(angle))};
        }
        const int exact = ExactIncircle(p[0], p[1], p[2], p[3]);
        zeros += exact == 0;
        incircleMismatch += SignOf(Incircle(p[0], p[1], p[2], p[3])) != exact;
    }
    EXPECT_EQ(orientMismatch, 0);
    EXPECT_EQ(incircleMismatch, 0);
    // Without a zero among the draws, the agreement above would say nothing about exact
    // cocircularity.
    EXPECT_GT(zeros, 0) << "no cocircular case was drawn";
}

TEST_F(Predicates, ExactStagesAgreeWithTheOracleOnLargeOffsets) {
    // Coordinates whose differences round, so every tail stage is reached.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> small(-4, 4);
    int mismatches = 0;
    for (int i = 0; i < 4000; ++i) {
        const double base = 1e8 + (rng() % 1000);
        // At 1e8 an ulp is 2^-26, so the last term shifts the coordinate by up to four ulps. Each
        // call draws again, so two uses of coord(1) may differ slightly.
        auto coord = [&](int k) { return base + k * 0.1 + small(rng) * std::ldexp(1.0, -26); };
        const UV a{coord(0), coord(1)}, b{coord(3), coord(1)}, c{coord(3), coord(4)}, d{coord(0), coord(4)};
        mismatches += SignOf(Incircle(a, b, c, d)) != ExactIncircle(a, b, c, d);
        // a, c and e are at steps (0, 1), (3, 4) and (6, 7), on one diagonal apart from rounding
        // and noise.
        const UV e{coord(6), coord(7)};
        mismatches += SignOf(Orient(a, c, e)) != ExactOrient(a, c, e);
        const double* pa = &a.u;
        // Calls the exact routine directly, so it is checked whatever path Incircle takes to its
        // own answer.
        mismatches += SignOf(IncircleExact(pa, &b.u, &c.u, &d.u)) != ExactIncircle(a, b, c, d);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Predicates, GridCellsOfFloatCoordinatesAgreeWithTheOracle) {
    // A tessellator's grid: float parameters k / 1000 widened to double, so
    // the differences are exact and the adaptive stage alone decides; every
    // cell is cocircular and its neighbours are not.
    auto at = [](int i, int j) {
        // u depends only on i and v only on j, so a cell stays an exact rectangle after rounding
        // to float, and its corners stay cocircular.
        return UV{static_cast<double>(static_cast<float>(0.3 + i / 1000.0)),
                  static_cast<double>(static_cast<float>(0.7 + j / 1000.0))};
    };
    int mismatches = 0;
    int cocircular = 0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            const UV a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            const int exact = ExactIncircle(a, b, c, d);
            cocircular += exact == 0 ? 1 : 0;
            mismatches += SignOf(Incircle(a, b, c, d)) != exact;
            for (const UV& e : {at(i + 2, j + 1), at(i - 1, j), at(i + 2, j + 2)}) {
                mismatches += SignOf(Incircle(a, b, c, e)) != ExactIncircle(a, b, c, e);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(cocircular, 0) << "no cocircular cell";
}
