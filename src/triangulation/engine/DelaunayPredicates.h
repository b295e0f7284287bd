#pragma once
// Exact-sign orientation and in-circle predicates on points of the scaled
// parameter plane (two consecutive doubles, u then v), by adaptive
// floating-point expansion arithmetic. Only the sign of a result is meant.

#include <cmath>

#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

// Sets epsilon, the splitter and the error bounds in the engine state.
PALVEX_API void InitPredicateBounds();

// Positive when a, b, c turn counterclockwise, negative clockwise, 0 collinear.
PALVEX_API double OrientTest(const double* a, const double* b, const double* c);
PALVEX_API double OrientAdaptive(const double* a, const double* b, const double* c, double detsum);

// Positive when d lies inside the circle through the counterclockwise a, b, c.
PALVEX_API double IncircleTest(const double* a, const double* b, const double* c, const double* d);
PALVEX_API double IncircleAdaptive(const double* a, const double* b, const double* c, const double* d,
                                   double permanent);
PALVEX_API double IncircleExact(const double* a, const double* b, const double* c, const double* d);

// Expansions: components by increasing magnitude, non-overlapping, zeros dropped.
PALVEX_API int ExpansionSum(int elen, const double* e, int flen, const double* f, double* h);
PALVEX_API int ExpansionScale(int elen, const double* e, double b, double* h);
PALVEX_API int ExpansionCompress(int elen, const double* e, double* h);

namespace palvex::detail {

// The predicates' floating-point filters, inline for the construction's inner
// loops; what they cannot settle goes to the adaptive stages. OrientTest and
// IncircleTest answer exactly these.
inline double OrientFiltered(const double* a, const double* b, const double* c) {
    const double detleft = (a[0] - c[0]) * (b[1] - c[1]);
    const double detright = (a[1] - c[1]) * (b[0] - c[0]);
    const double det = detleft - detright;
    double detsum = 0;
    if (detleft > 0.0) {
        if (detright <= 0.0) {
            return det;
        }
        detsum = detleft + detright;
    } else if (detleft < 0.0) {
        if (detright >= 0.0) {
            return det;
        }
        detsum = -detleft - detright;
    } else {
        return det;
    }
    const double bound = delaunayEngine.orientErrBoundA * detsum;
    if (det >= bound || -det >= bound) {
        return det;
    }
    return OrientAdaptive(a, b, c, detsum);
}

// a, b and c relative to d, as the in-circle stages read them.
struct IncircleDifferences {
    double adx;
    double bdx;
    double cdx;
    double ady;
    double bdy;
    double cdy;
};
inline IncircleDifferences DifferencesTo(const double* a, const double* b, const double* c, const double* d) {
    return {a[0] - d[0], b[0] - d[0], c[0] - d[0], a[1] - d[1], b[1] - d[1], c[1] - d[1]};
}

inline double IncircleFiltered(const double* a, const double* b, const double* c, const double* d) {
    const auto [adx, bdx, cdx, ady, bdy, cdy] = DifferencesTo(a, b, c, d);
    const double bdxcdy = bdx * cdy;
    const double cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady;
    const double adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy;
    const double bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = delaunayEngine.incircleErrBoundA * permanent;
    if (det >= bound || -det >= bound) {
        return det;
    }
    // With exact coordinate differences (every cocircular test on a grid)
    // the first adaptive stage is already exact.
    return IncircleAdaptive(a, b, c, d, permanent);
}

}  // namespace palvex::detail
