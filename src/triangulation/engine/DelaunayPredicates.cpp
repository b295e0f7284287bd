/*
 * Finds the signs of two determinants of points in the plane, orientation and in-circle, so that
 * rounding cannot flip them while no product overflows or underflows. Exact values are held as
 * expansions: arrays of doubles in increasing magnitude whose sum is the value and whose last
 * component carries its sign. The adaptive functions start from rounded coordinate differences,
 * add the rounding tails in stages and return once the estimate outweighs the error still
 * possible. IncircleExact is the last resort and uses the raw coordinates. InitPredicateBounds has
 * to run first, since it fills the splitter and bounds the others read from delaunayEngine.
 */
#include "triangulation/engine/DelaunayPredicates.h"

#include <cmath>
#include <utility>

#include "triangulation/engine/DelaunayEngine.h"

// The exact building blocks must be evaluated exactly as written: no fused
// multiply-add and no excess precision, which x86-64's SSE2 doubles give.

namespace {

struct Pair {
    double hi;
    double lo;
};

// Needs |a| >= |b| or a == 0; then x + y equals a + b exactly. When the order of magnitudes is
// unknown, TwoSum has to be used instead.
inline void FastTwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bvirt = x - a;
    y = b - bvirt;
}

// Exact for either order of magnitudes, at three more operations than FastTwoSum. For a = 1 and b
// = 2^-60, x is 1 and y is 2^-60, so nothing is lost.
inline void TwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bvirt = x - a;
    const double avirt = x - bvirt;
    const double bround = b - bvirt;
    const double around = a - avirt;
    y = around + bround;
}

// x must be the rounded a - b that the caller already has. Kept apart from TwoDiff so the adaptive
// functions can delay the tails until the first estimate has failed. A result of 0 means the
// difference was exact.
inline double TwoDiffTail(double a, double b, double x) {
    const double bvirt = a - x;
    const double avirt = x + bvirt;
    const double bround = bvirt - b;
    const double around = a - avirt;
    return around + bround;
}

inline void TwoDiff(double a, double b, double& x, double& y) {
    x = a - b;
    y = TwoDiffTail(a, b, x);
}

// Cuts a into two halves short enough that the product of any two halves fits a double without
// rounding. The multiplication by the splitter limits the range: a must stay a factor of about
// 2^27 below the largest double.
inline void Split(double a, double& hi, double& lo) {
    const double c = delaunayEngine.splitter * a;
    const double abig = c - a;
    hi = c - abig;
    lo = a - hi;
}

// y is the part of a*b that rounding removed from x. The partial products are taken off x from the
// largest down, which keeps each subtraction exact, so their order matters.
inline void TwoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    double ahi = 0;
    double alo = 0;
    double bhi = 0;
    double blo = 0;
    Split(a, ahi, alo);
    Split(b, bhi, blo);
    const double err1 = x - ahi * bhi;
    const double err2 = err1 - alo * bhi;
    const double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

// For callers that multiply many values by the same b, as ExpansionScale does: b is split once
// outside the loop.
inline void TwoProductPresplit(double a, double b, double bhi, double blo, double& x, double& y) {
    x = a * b;
    double ahi = 0;
    double alo = 0;
    Split(a, ahi, alo);
    const double err1 = x - ahi * bhi;
    const double err2 = err1 - alo * bhi;
    const double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

// The two cross products are equal here, so they are taken off together as (ahi + ahi) * alo, and
// one Split is enough.
inline void Square(double a, double& x, double& y) {
    x = a * a;
    double ahi = 0;
    double alo = 0;
    Split(a, ahi, alo);
    const double err1 = x - ahi * ahi;
    const double err3 = err1 - (ahi + ahi) * alo;
    y = alo * alo - err3;
}

// Subtracts b from the low part first and carries the rounded result into a1. x2 is the largest
// component, x0 the smallest.
inline void TwoOneDiff(double a1, double a0, double b, double& x2, double& x1, double& x0) {
    double i = 0;
    TwoDiff(a0, b, i, x0);
    TwoSum(a1, i, x2, x1);
}

inline void TwoOneSum(double a1, double a0, double b, double& x2, double& x1, double& x0) {
    double i = 0;
    TwoSum(a0, b, i, x0);
    TwoSum(a1, i, x2, x1);
}

// x = (a1 + a0) - (b1 + b0) as a four-component expansion.
inline void TwoTwoDiff(double a1, double a0, double b1, double b0, double* x) {
    // x[0] is the smallest component and x[3] the largest. Zeros are not removed here, so callers
    // can rely on a length of exactly 4.
    double j = 0;
    double z = 0;
    TwoOneDiff(a1, a0, b0, j, z, x[0]);
    TwoOneDiff(j, z, b1, x[3], x[2], x[1]);
}

inline void TwoTwoSum(double a1, double a0, double b1, double b0, double* x) {
    double j = 0;
    double z = 0;
    TwoOneSum(a1, a0, b0, j, z, x[0]);
    TwoOneSum(j, z, b1, x[3], x[2], x[1]);
}

// The exact expansion of p*q - r*s.
inline void CrossDifference(double p, double q, double r, double s, double* x) {
    // For 3*5 - 2*4 the products are 15 and 8 with zero tails, and x becomes {0, 0, 0, 7}.
    double h1 = 0;
    double h0 = 0;
    double k1 = 0;
    double k0 = 0;
    TwoProduct(p, q, h1, h0);
    TwoProduct(r, s, k1, k0);
    TwoTwoDiff(h1, h0, k1, k0, x);
}

inline void SquaredLength(double dx, double dy, double* x) {
    double a1 = 0;
    double a0 = 0;
    double b1 = 0;
    double b0 = 0;
    Square(dx, a1, a0);
    Square(dy, b1, b0);
    TwoTwoSum(a1, a0, b1, b0, x);
}

// Tests |estimate| >= bound. With a bound of 0 an estimate of 0 clears too, while a NaN never
// does.
inline bool Clears(double estimate, double bound) { return estimate >= bound || -estimate >= bound; }

// An expansion held in one of two buffers, growing by exact sums.
template <int N>
class Accumulator {
public:
    // Copies e, so the caller may reuse its array. N must cover the starting length plus the
    // lengths of all later Adds, as nothing checks it.
    Accumulator(const double* e, int n) {
        for (int i = 0; i < n; ++i) {
            buffer[0][i] = e[i];
        }
        length = n;
    }
    // ExpansionSum cannot write over its inputs, so the sum goes to the idle buffer and the two
    // then swap roles.
    void Add(const double* f, int n) {
        length = ExpansionSum(length, buffer[current], n, f, buffer[1 - current]);
        current = 1 - current;
    }
    // Works in place. Done before Largest is compared with a bound, because it gathers nearly the
    // whole value in the last component.
    void Compress() { length = ExpansionCompress(length, buffer[current], buffer[current]); }
    // The sign is that of the whole sum; the magnitude is only an approximation. The summing
    // functions return at least one component, so the index is valid.
    double Largest() const { return buffer[current][length - 1]; }

private:
    double buffer[2][N];
    int current = 0;
    int length = 0;
};

// lift * minor * (dx, dy) part: (minor*dx*dx + minor*dy*dy), up to 32 components.
int LiftedMinor(const double* minor, double dx, double dy, double* out) {
    // Each scaling can double the length, 4 to 8 to 16, and the two 16s add up to the 32 that out
    // must hold.
    double t8a[8];
    double t16a[16];
    double t8b[8];
    double t16b[16];
    const int la = ExpansionScale(ExpansionScale(4, minor, dx, t8a), t8a, dx, t16a);
    const int lb = ExpansionScale(ExpansionScale(4, minor, dy, t8b), t8b, dy, t16b);
    return ExpansionSum(la, t16a, lb, t16b, out);
}

// tail * (2*d*minor + q1*lift1 + q2*lift2): the terms linear in one tail.
int TailTerm(double tail, double d, const double* minor, const double* lift1, double q1, const double* lift2,
             double q2, double* out) {
    // t8 is reused for all three products; each is consumed by the outer scaling before the next
    // overwrites it. Doubling d is exact, so 2.0 * d adds no error. out needs room for 48.
    double t8[8];
    double t16a[16];
    double t16b[16];
    double t16c[16];
    double t32[32];
    const int la = ExpansionScale(ExpansionScale(4, minor, tail, t8), t8, 2.0 * d, t16a);
    const int lb = ExpansionScale(ExpansionScale(4, lift1, tail, t8), t8, q1, t16b);
    const int lc = ExpansionScale(ExpansionScale(4, lift2, tail, t8), t8, q2, t16c);
    const int l32 = ExpansionSum(la, t16a, lb, t16b, t32);
    return ExpansionSum(lc, t16c, l32, t32, out);
}

// (x + y) + z of three four-component expansions, up to 12 components.
int SumOfThree(const double* x, const double* y, const double* z, double* out) {
    double temp8[8];
    const int n = ExpansionSum(4, x, 4, y, temp8);
    return ExpansionSum(n, temp8, 4, z, out);
}

// lift(p) * cofactor scaled exactly twice by each coordinate, negated on request.
int LiftedCofactor(const double* cofactor, int n, const double* p, bool negate, double* out) {
    // A cofactor has up to 12 components, giving 24, then 48 per coordinate and 96 in out.
    double t24[24];
    double t48x[48];
    double t48y[48];
    // Only the second factor changes sign: p[0] * -p[0] gives -p[0]^2, whereas negating both
    // factors would cancel out.
    const double sx = negate ? -p[0] : p[0];
    const double sy = negate ? -p[1] : p[1];
    const int lx = ExpansionScale(ExpansionScale(n, cofactor, p[0], t24), t24, sx, t48x);
    const int ly = ExpansionScale(ExpansionScale(n, cofactor, p[1], t24), t24, sy, t48y);
    return ExpansionSum(lx, t48x, ly, t48y, out);
}

}  // namespace

void InitPredicateBounds() {
    // Halves epsilon until 1 + epsilon rounds to 1, which for doubles happens at 2^-53 after 53
    // rounds. The splitter doubles in every other round, 27 times, and ends as 2^27 + 1.
    double epsilon = 1.0;
    double splitter = 1.0;
    double check = 1.0;
    double last = 0.0;
    bool alternate = true;
    do {
        last = check;
        epsilon *= 0.5;
        if (alternate) {
            splitter *= 2.0;
        }
        alternate = !alternate;
        check = 1.0 + epsilon;
    } while (check != 1.0 && check != last);
    splitter += 1.0;
    DelaunayEngineState& e = delaunayEngine;
    e.epsilon = epsilon;
    e.splitter = splitter;
    e.orientErrBoundA = (3.0 + 16.0 * epsilon) * epsilon;
    // The B bounds cover the terms left out when every difference lacks its tail, which is at most
    // epsilon times the difference. An orientation product has two such factors, hence about 2 *
    // epsilon; an in-circle product has four, hence about 4 * epsilon.
    e.orientErrBoundB = (2.0 + 12.0 * epsilon) * epsilon;
    e.resultErrBound = (1.0 + 8.0 * epsilon) * epsilon;
    // The C bounds cover only products of two or more tails, so they scale with epsilon squared:
    // one pair of factors for orientation, six pairs among the four in-circle factors.
    e.orientErrBoundC = (1.0 + 6.0 * epsilon) * epsilon * epsilon;
    e.incircleErrBoundA = (10.0 + 96.0 * epsilon) * epsilon;
    e.incircleErrBoundB = (4.0 + 48.0 * epsilon) * epsilon;
    e.incircleErrBoundC = (6.0 + 72.0 * epsilon) * epsilon * epsilon;
}

// Merges both expansions by magnitude and carries a running sum q, dropping zero roundoffs. Both
// lengths must be at least 1, and h needs elen + flen places and must not overlap e or f, which
// are still being read while h is written.
int ExpansionSum(int elen, const double* e, int flen, const double* f, double* h) {
    int ei = 0;
    int fi = 0;
    double enow = e[0];
    double fnow = f[0];
    double q = 0;
    auto takeE = [&]() {
        const double taken = enow;
        ++ei;
        // Past the end a 0 is used instead of reading outside the array.
        enow = ei < elen ? e[ei] : 0.0;
        return taken;
    };
    auto takeF = [&]() {
        const double taken = fnow;
        ++fi;
        fnow = fi < flen ? f[fi] : 0.0;
        return taken;
    };
    // True when |enow| < |fnow|, without calling fabs. For e = 1 and f = -3 both comparisons are
    // false, so e goes first; for e = -3 and f = 1 they differ, so f does.
    auto eFirst = [&]() { return (fnow > enow) == (fnow > -enow); };
    q = eFirst() ? takeE() : takeF();
    int hi = 0;
    double qnew = 0;
    double hh = 0;
    // q becomes qnew; a nonzero roundoff hh is a finished component.
    auto keep = [&]() {
        q = qnew;
        if (hh != 0.0) {
            h[hi++] = hh;
        }
    };
    // The second component taken is at least as large as q because of the merge order, so the
    // cheaper FastTwoSum is valid this once. Later q is an accumulated sum and needs TwoSum.
    if (ei < elen && fi < flen) {
        if (eFirst()) {
            FastTwoSum(takeE(), q, qnew, hh);
        } else {
            FastTwoSum(takeF(), q, qnew, hh);
        }
        keep();
        while (ei < elen && fi < flen) {
            TwoSum(q, eFirst() ? takeE() : takeF(), qnew, hh);
            keep();
        }
    }
    while (ei < elen) {
        TwoSum(q, takeE(), qnew, hh);
        keep();
    }
    while (fi < flen) {
        TwoSum(q, takeF(), qnew, hh);
        keep();
    }
    // A zero total still yields one component: {1} plus {-1} gives {0} with length 1, so reading
    // the last component stays valid.
    if (q != 0.0 || hi == 0) {
        h[hi++] = q;
    }
    return hi;
}

// Multiplies by one double exactly. h needs 2 * elen places and must not overlap e; elen must be
// at least 1. Zero components in e are harmless and drop out: {0, 0, 0, 7} times 2 gives {14}.
int ExpansionScale(int elen, const double* e, double b, double* h) {
    double bhi = 0;
    double blo = 0;
    Split(b, bhi, blo);
    double q = 0;
    double hh = 0;
    TwoProductPresplit(e[0], b, bhi, blo, q, hh);
    int hi = 0;
    if (hh != 0.0) {
        h[hi++] = hh;
    }
    for (int i = 1; i < elen; ++i) {
        double p1 = 0;
        double p0 = 0;
        double sum = 0;
        TwoProductPresplit(e[i], b, bhi, blo, p1, p0);
        TwoSum(q, p0, sum, hh);
        if (hh != 0.0) {
            h[hi++] = hh;
        }
        // The high product p1 outweighs the carried sum, as e grows in magnitude, so FastTwoSum
        // applies. If e[i] is 0, p1 is 0 and q simply passes through.
        FastTwoSum(p1, sum, q, hh);
        if (hh != 0.0) {
            h[hi++] = hh;
        }
    }
    if (q != 0.0 || hi == 0) {
        h[hi++] = q;
    }
    return hi;
}

// Rewrites the expansion in fewer components with the same exact sum; {1, 2, 4} becomes {7}. h may
// be the same array as e: the downward pass writes only above the index it reads next, and the
// upward pass never writes past its read position.
int ExpansionCompress(int elen, const double* e, double* h) {
    int bottom = elen - 1;
    double q = e[bottom];
    for (int i = elen - 2; i >= 0; --i) {
        double qnew = 0;
        double small = 0;
        FastTwoSum(q, e[i], qnew, small);
        if (small != 0.0) {
            h[bottom--] = qnew;
            q = small;
        } else {
            q = qnew;
        }
    }
    int top = 0;
    // The second pass goes back up through the components kept at the top of h and packs the
    // nonzero roundoffs from index 0.
    for (int i = bottom + 1; i < elen; ++i) {
        double qnew = 0;
        double small = 0;
        FastTwoSum(h[i], q, qnew, small);
        if (small != 0.0) {
            h[top++] = small;
        }
        q = qnew;
    }
    h[top] = q;
    return top + 1;
}

// The result is positive when a, b, c turn counterclockwise with y pointing up: (1,0), (0,1),
// (0,0) gives 1. detsum must be about |acx*bcy| + |acy*bcx|, since the error bounds are scaled by
// it.
double OrientAdaptive(const double* a, const double* b, const double* c, double detsum) {
    const DelaunayEngineState& s = delaunayEngine;
    const double acx = a[0] - c[0];
    const double bcx = b[0] - c[0];
    const double acy = a[1] - c[1];
    const double bcy = b[1] - c[1];
    double B[4];
    CrossDifference(acx, bcy, acy, bcx, B);
    // 16 places hold the 4 starting components and at most three added terms of 4.
    Accumulator<16> sum(B, ExpansionCompress(4, B, B));
    double det = sum.Largest();
    if (Clears(det, s.orientErrBoundB * detsum)) {
        return det;
    }
    const double acxtail = TwoDiffTail(a[0], c[0], acx);
    const double bcxtail = TwoDiffTail(b[0], c[0], bcx);
    const double acytail = TwoDiffTail(a[1], c[1], acy);
    const double bcytail = TwoDiffTail(b[1], c[1], bcy);
    // Adds the exact p*q - r*t to the sum.
    auto addCross = [&sum](double p, double q, double r, double t) {
        double term[4];
        CrossDifference(p, q, r, t, term);
        sum.Add(term, 4);
    };
    const bool aExact = acxtail == 0.0 && acytail == 0.0;
    const bool bExact = bcxtail == 0.0 && bcytail == 0.0;
    // Without tails B is already the exact determinant, so the sign of det is right, even at 0 for
    // collinear points.
    if (aExact && bExact) {
        return det;
    }
    // With one point exact, the product of tails and one of the linear terms vanish, so a single
    // addition completes the exact sum and no compression is needed for its sign.
    if (aExact || bExact) {
        if (Clears(det, s.resultErrBound * detsum)) {
            return det;
        }
        if (aExact) {
            addCross(acx, bcytail, acy, bcxtail);
        } else {
            addCross(acxtail, bcy, acytail, bcx);
        }
        return sum.Largest();
    }
    // From here the exact product is built up: first the tails of a, then those of b, then tail
    // times tail. The bound shrinks as fewer terms remain outstanding.
    addCross(acxtail, bcy, acytail, bcx);
    sum.Compress();
    det = sum.Largest();
    if (Clears(det, s.resultErrBound * detsum)) {
        return det;
    }
    addCross(acx, bcytail, acy, bcxtail);
    sum.Compress();
    det = sum.Largest();
    if (Clears(det, s.orientErrBoundC * detsum)) {
        return det;
    }
    addCross(acxtail, bcytail, acytail, bcxtail);
    return sum.Largest();
}

double OrientTest(const double* a, const double* b, const double* c) {
    return palvex::detail::OrientFiltered(a, b, c);
}

double IncircleTest(const double* a, const double* b, const double* c, const double* d) {
    return palvex::detail::IncircleFiltered(a, b, c, d);
}

// With a, b, c counterclockwise the result is positive when d is inside their circle: (1,0),
// (0,1), (-1,0) with d at (0,0) gives 2. The first stage evaluates the determinant of the rounded
// differences exactly.
double IncircleAdaptive(const double* a, const double* b, const double* c, const double* d, double permanent) {
    const DelaunayEngineState& s = delaunayEngine;
    const auto [adx, bdx, cdx, ady, bdy, cdy] = palvex::detail::DifferencesTo(a, b, c, d);
    double bc[4];
    double ca[4];
    double ab[4];
    CrossDifference(bdx, cdy, cdx, bdy, bc);
    CrossDifference(cdx, ady, adx, cdy, ca);
    CrossDifference(adx, bdy, bdx, ady, ab);
    double adet[32];
    double bdet[32];
    double cdet[32];
    double abdet[64];
    const int alen = LiftedMinor(bc, adx, ady, adet);
    const int blen = LiftedMinor(ca, bdx, bdy, bdet);
    const int clen = LiftedMinor(ab, cdx, cdy, cdet);
    const int ablen = ExpansionSum(alen, adet, blen, bdet, abdet);
    double fin[96];
    const int finlen = ExpansionSum(ablen, abdet, clen, cdet, fin);
    // Room for the starting 96 components and six tail terms of up to 48 each.
    Accumulator<96 + 6 * 48> sum(fin, ExpansionCompress(finlen, fin, fin));
    double det = sum.Largest();
    if (Clears(det, s.incircleErrBoundB * permanent)) {
        return det;
    }
    const double adxtail = TwoDiffTail(a[0], d[0], adx);
    const double adytail = TwoDiffTail(a[1], d[1], ady);
    const double bdxtail = TwoDiffTail(b[0], d[0], bdx);
    const double bdytail = TwoDiffTail(b[1], d[1], bdy);
    const double cdxtail = TwoDiffTail(c[0], d[0], cdx);
    const double cdytail = TwoDiffTail(c[1], d[1], cdy);
    // If all differences were exact, fin was the true determinant, and a 0 here means the four
    // points are cocircular or otherwise degenerate.
    if (adxtail == 0.0 && adytail == 0.0 && bdxtail == 0.0 && bdytail == 0.0 && cdxtail == 0.0 &&
        cdytail == 0.0) {
        return det;
    }
    double aa[4];
    double bb[4];
    double cc[4];
    SquaredLength(adx, ady, aa);
    SquaredLength(bdx, bdy, bb);
    SquaredLength(cdx, cdy, cc);
    // One row per tail, holding the derivative of the determinant by that difference: 2*d*minor
    // from its own squared length, plus the other two squared lengths times the factors q1 and q2
    // left over from their minors. The signs of q1 and q2 follow from the order of bc, ca and ab.
    struct Linear {
        double tail;
        double d;
        const double* minor;
        const double* lift1;
        double q1;
        const double* lift2;
        double q2;
    };
    const Linear terms[6] = {
        {adxtail, adx, bc, cc, bdy, bb, -cdy}, {adytail, ady, bc, bb, cdx, cc, -bdx},
        {bdxtail, bdx, ca, aa, cdy, cc, -ady}, {bdytail, bdy, ca, cc, adx, aa, -cdx},
        {cdxtail, cdx, ab, bb, ady, aa, -bdy}, {cdytail, cdy, ab, aa, bdx, bb, -adx},
    };
    for (const Linear& t : terms) {
        if (t.tail == 0.0) {
            continue;
        }
        double t48[48];
        const int n = TailTerm(t.tail, t.d, t.minor, t.lift1, t.q1, t.lift2, t.q2, t48);
        sum.Add(t48, n);
    }
    sum.Compress();
    det = sum.Largest();
    if (Clears(det, s.incircleErrBoundC * permanent)) {
        return det;
    }
    // The terms of two or more tails: the exact evaluation settles the sign.
    return IncircleExact(a, b, c, d);
}

// Expands the determinant over the raw coordinates, so there are no rounded differences and no
// tails to handle.
double IncircleExact(const double* a, const double* b, const double* c, const double* d) {
    double ab[4];
    double bc[4];
    double cd[4];
    double da[4];
    double ac[4];
    double bd[4];
    CrossDifference(a[0], b[1], b[0], a[1], ab);
    CrossDifference(b[0], c[1], c[0], b[1], bc);
    CrossDifference(c[0], d[1], d[0], c[1], cd);
    CrossDifference(d[0], a[1], a[0], d[1], da);
    CrossDifference(a[0], c[1], c[0], a[1], ac);
    CrossDifference(b[0], d[1], d[0], b[1], bd);
    double cda[12];
    double dab[12];
    double abc[12];
    double bcd[12];
    const int cdalen = SumOfThree(cd, da, ac, cda);
    const int dablen = SumOfThree(da, ab, bd, dab);
    // ac and bd now become ca and db. This has to come after cda and dab, which need the original
    // signs, and before abc and bcd, which need the reversed ones.
    for (int i = 0; i < 4; ++i) {
        bd[i] = -bd[i];
        ac[i] = -ac[i];
    }
    const int abclen = SumOfThree(ab, bc, ac, abc);
    const int bcdlen = SumOfThree(bc, cd, bd, bcd);
    double adet[96];
    double bdet[96];
    double cdet[96];
    double ddet[96];
    // The signs alternate along the expansion: plus for a and c, minus for b and d.
    const int alen = LiftedCofactor(bcd, bcdlen, a, false, adet);
    const int blen = LiftedCofactor(cda, cdalen, b, true, bdet);
    const int clen = LiftedCofactor(dab, dablen, c, false, cdet);
    const int dlen = LiftedCofactor(abc, abclen, d, true, ddet);
    double abdet[192];
    double cddet[192];
    double deter[384];
    const int ablen = ExpansionSum(alen, adet, blen, bdet, abdet);
    const int cdlen = ExpansionSum(clen, cdet, dlen, ddet, cddet);
    const int len = ExpansionSum(ablen, abdet, cdlen, cddet, deter);
    // The last component gives the exact sign, and is 0 only if the determinant is.
    return deter[len - 1];
}
