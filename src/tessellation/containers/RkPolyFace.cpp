#include "tessellation/containers/RkPolyFace.h"

#include <cmath>

namespace {

double LengthOf(const float n[3]) { return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]); }

}  // namespace

// Members go in reverse of their declaration: the triangulation first.
RkPolyFace::~RkPolyFace() = default;

RkPolyFaceNoNormal::~RkPolyFaceNoNormal() = default;

double GetNormalLength(const RkPolyFace& face) { return LengthOf(face.Normal); }

double GetNormalLength(const RkPolyFaceNoNormal& face) { return LengthOf(face.Normal); }
