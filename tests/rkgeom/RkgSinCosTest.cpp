// The inline sine/cosine pair against MPFR at 160 bits: random sweeps of
// each range, the doubles nearest to multiples of pi/2 (where the reduction
// loses the most bits), tiny arguments, zeros, the bound and the values the
// library answers.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "rkgeom/core/RkgSinCos.h"

namespace {

using palvex::detail::kSinCosFastBound;
using palvex::detail::SinCos;

constexpr double kPi = 3.141592653589793;

std::uint64_t Bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// MPFR numbers for one test, caches freed afterwards.
class SinCosTest : public ::testing::Test {
protected:
    SinCosTest() {
        mpfr_inits2(160, x_, sin_, cos_, diff_, halfPi_, static_cast<mpfr_ptr>(nullptr));
        mpfr_const_pi(halfPi_, MPFR_RNDN);
        mpfr_div_2ui(halfPi_, halfPi_, 1, MPFR_RNDN);
    }
    ~SinCosTest() override {
        mpfr_clears(x_, sin_, cos_, diff_, halfPi_, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache();
    }

    // |computed - exact| in units of the last place of the exact value.
    double Ulps(double computed, mpfr_srcptr exact) {
        if (mpfr_zero_p(exact) != 0) {
            return computed == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
        }
        const long ulpExponent = std::max(static_cast<long>(mpfr_get_exp(exact)) - 53, -1074L);
        mpfr_set_d(diff_, computed, MPFR_RNDN);
        mpfr_sub(diff_, diff_, exact, MPFR_RNDN);
        mpfr_mul_2si(diff_, diff_, -ulpExponent, MPFR_RNDN);
        return std::fabs(mpfr_get_d(diff_, MPFR_RNDN));
    }

    struct Error {
        double sinUlps = 0.0;
        double cosUlps = 0.0;
        double sinAt = 0.0;
        double cosAt = 0.0;
    };

    // Keeps the largest errors of SinCos(x) and checks that -x answers
    // (-sin, cos) bit for bit.
    void Measure(double x, Error& worst) {
        double s = 0.0;
        double c = 0.0;
        SinCos(x, s, c);
        double sNeg = 0.0;
        double cNeg = 0.0;
        SinCos(-x, sNeg, cNeg);
        if (Bits(sNeg) != Bits(-s) || Bits(cNeg) != Bits(c)) {
            ADD_FAILURE() << "SinCos(-x) is not (-sin x, cos x) at x = " << std::hexfloat << x;
        }
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_sin_cos(sin_, cos_, x_, MPFR_RNDN);
        const double us = Ulps(s, sin_);
        const double uc = Ulps(c, cos_);
        if (us > worst.sinUlps) {
            worst.sinUlps = us;
            worst.sinAt = x;
        }
        if (uc > worst.cosUlps) {
            worst.cosUlps = uc;
            worst.cosAt = x;
        }
    }

    // The double nearest to k pi/2.
    double NearestToQuarterTurns(long k) {
        mpfr_mul_si(diff_, halfPi_, k, MPFR_RNDN);
        return mpfr_get_d(diff_, MPFR_RNDN);
    }

    void ExpectWithinOneUlp(const Error& e, const char* what) {
        EXPECT_LE(e.sinUlps, 1.0) << what << ": sin at " << std::hexfloat << e.sinAt;
        EXPECT_LE(e.cosUlps, 1.0) << what << ": cos at " << std::hexfloat << e.cosAt;
    }

    mpfr_t x_;
    mpfr_t sin_;
    mpfr_t cos_;
    mpfr_t diff_;
    mpfr_t halfPi_;
};

TEST_F(SinCosTest, RandomArgumentsOfEachRangeAreWithinOneUlp) {
    struct Range {
        const char* name;
        double lo;
        double hi;
    };
    const Range ranges[] = {
        {"tiny", 0x1p-30, 0x1p-8},
        {"no reduction", 0.0, kPi / 4.0},
        {"first turn", kPi / 4.0, 2.0 * kPi},
        {"both signs", -10.0, 10.0},
        {"degrees as radians", 2.0 * kPi, 400.0},
        {"to 1e5", 400.0, 1e5},
        {"to the bound", 1e5, kSinCosFastBound},
    };
    std::mt19937_64 random(20261229);
    for (const Range& range : ranges) {
        std::uniform_real_distribution<double> pick(range.lo, range.hi);
        Error worst;
        for (int i = 0; i < 4000; ++i) {
            Measure(pick(random), worst);
        }
        ExpectWithinOneUlp(worst, range.name);
    }
}

TEST_F(SinCosTest, NeighboursOfMultiplesOfHalfPiAreWithinOneUlp) {
    std::vector<double> centres;
    // Every multiple in the first thousand turns, then a spread to the bound.
    for (long k = 1; k <= 2048; ++k) {
        centres.push_back(NearestToQuarterTurns(k));
    }
    const long last = static_cast<long>(kSinCosFastBound / (kPi / 2.0));
    std::mt19937_64 random(37);
    std::uniform_int_distribution<long> pick(2049, last);
    for (int i = 0; i < 1500; ++i) {
        centres.push_back(NearestToQuarterTurns(pick(random)));
    }
    centres.push_back(NearestToQuarterTurns(last));
    // Below the bound these are the doubles nearest to a multiple: 29 pi/2
    // and its doublings come within 2^-60.5 .. 2^-54.5, the last within 2^-54.3.
    for (double hard : {0x1.6c6cbc45dc8dep+5, 0x1.6c6cbc45dc8dep+8, 0x1.6c6cbc45dc8dep+11, 0x1.39c6fd67805a7p+18}) {
        centres.push_back(hard);
    }
    Error worst;
    for (double x : centres) {
        Measure(x, worst);
        Measure(std::nextafter(x, 0.0), worst);
        Measure(std::nextafter(x, 2.0 * x), worst);
    }
    ExpectWithinOneUlp(worst, "next to k pi/2");
}

TEST_F(SinCosTest, SmallArgumentsZerosAndTheBound) {
    const double denormal = std::numeric_limits<double>::denorm_min();
    const double justPast = std::nextafter(kSinCosFastBound, 2.0 * kSinCosFastBound);
    // Tiny arguments: sin x rounds to x and cos x to 1.
    for (double x : {denormal, 1e-300, 0x1p-30, std::numeric_limits<double>::min()}) {
        for (double signedX : {x, -x}) {
            double s = 0.0;
            double c = 0.0;
            SinCos(signedX, s, c);
            EXPECT_EQ(Bits(s), Bits(signedX)) << std::hexfloat << signedX;
            EXPECT_EQ(c, 1.0) << std::hexfloat << signedX;
        }
    }
    for (double zero : {0.0, -0.0}) {
        double s = 1.0;
        double c = 0.0;
        SinCos(zero, s, c);
        EXPECT_EQ(Bits(s), Bits(zero));
        EXPECT_EQ(c, 1.0);
    }
    Error worst;
    for (double x : {kSinCosFastBound, std::nextafter(kSinCosFastBound, 0.0), justPast}) {
        Measure(x, worst);
    }
    ExpectWithinOneUlp(worst, "at the bound");
    // Past the bound the library answers, value for value.
    for (double x : {justPast, -justPast, 1e7, 1e22, -1e300}) {
        double s = 0.0;
        double c = 0.0;
        SinCos(x, s, c);
        EXPECT_EQ(Bits(s), Bits(std::sin(x))) << x;
        EXPECT_EQ(Bits(c), Bits(std::cos(x))) << x;
    }
}

TEST_F(SinCosTest, NanAndInfinitiesGiveNan) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        double s = 0.0;
        double c = 0.0;
        SinCos(x, s, c);
        EXPECT_TRUE(std::isnan(s)) << x;
        EXPECT_TRUE(std::isnan(c)) << x;
    }
}

// The paired form must give each lane SinCos's bits: every quadrant and both
// signs, the neighbours of k pi/2, tiny and huge arguments, the bound, the
// library's range, infinities and NaN, each lane beside every kind of the
// other (a lane past the bound sends the pair down the scalar path).
TEST(SinCos2, EachLaneIsSinCosBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> xs = {0.0, -0.0, std::numeric_limits<double>::denorm_min(), 1e-300, 0x1p-30, kPi / 4.0,
                              kPi / 2.0, kPi, 1.5 * kPi, 2.0 * kPi, 0x1.6c6cbc45dc8dep+5, 0x1.39c6fd67805a7p+18,
                              kSinCosFastBound, std::nextafter(kSinCosFastBound, 0.0),
                              std::nextafter(kSinCosFastBound, inf), 1e7, 1e22, inf, nan};
    for (long k = -40; k <= 40; ++k) {
        const double centre = k * (kPi / 2.0);
        xs.push_back(centre);
        xs.push_back(std::nextafter(centre, inf));
        xs.push_back(std::nextafter(centre, -inf));
    }
    std::mt19937_64 random(91);
    std::uniform_real_distribution<double> turns(-20.0, 20.0);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 3000; ++i) {
        xs.push_back(turns(random));
        xs.push_back(wide(random));
    }
    const std::size_t n = xs.size();
    for (std::size_t i = 0; i < n; ++i) {
        xs.push_back(-xs[i]);
    }
    std::vector<double> sines(xs.size());
    std::vector<double> cosines(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        SinCos(xs[i], sines[i], cosines[i]);
    }
    const auto check = [&](std::size_t a, std::size_t b) {
        palvex::detail::SinCosLanes s;
        palvex::detail::SinCosLanes c;
        palvex::detail::SinCos2(palvex::detail::SinCosLanes{xs[a], xs[b]}, s, c);
        const bool same = Bits(s[0]) == Bits(sines[a]) && Bits(c[0]) == Bits(cosines[a]) &&
                          Bits(s[1]) == Bits(sines[b]) && Bits(c[1]) == Bits(cosines[b]);
        EXPECT_TRUE(same) << std::hexfloat << "at (" << xs[a] << ", " << xs[b] << ")";
        return same;
    };
    std::size_t failures = 0;
    // Neighbours in the list, and each value against a spread of partners.
    for (std::size_t i = 0; i + 1 < xs.size() && failures < 10; ++i) {
        failures += check(i, i + 1) ? 0 : 1;
        failures += check(i + 1, i) ? 0 : 1;
        failures += check(i, (i * 7919) % xs.size()) ? 0 : 1;
    }
    EXPECT_EQ(failures, 0u);
}

// The orders of the analytic kinds turn one sine/cosine pair by quarters:
// each turn must give the value of the turned angle, for any count of turns.
TEST(QuarterTurnOf, GivesTheSineAndCosineOfTheAngleTurnedByQuarters) {
    for (double angle : {0.3, -2.0, 5.5}) {
        double ss = 0.0;
        double cs = 0.0;
        SinCos(angle, ss, cs);
        for (std::uint32_t k = 0; k <= 9; ++k) {
            double c = 0.0;
            double sn = 0.0;
            palvex::detail::QuarterTurnOf(cs, ss, k, c, sn);
            const double turned = angle + k * (kPi / 2);
            EXPECT_NEAR(c, std::cos(turned), 1e-14) << angle << " by " << k;
            EXPECT_NEAR(sn, std::sin(turned), 1e-14) << angle << " by " << k;
        }
    }
}

}  // namespace
