#pragma once
// Exact-sign orientation and in-circle predicates on points of the scaled
// parameter plane (two consecutive doubles, u then v), by adaptive
// floating-point expansion arithmetic. Only the sign of a result is meant.

#include "rkgeom/core/RkgDefs.h"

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
