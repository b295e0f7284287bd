/*
 * Sets up and releases the state of one loop's UV polygon: the box in floats, the periods, the
 * seam lines and the sample array in use. The seam lines are cloned on each Set and deleted by the
 * next Set or the destructor, while the surface, pool and sample array are only pointed to.
 */
#include "triangulation/loops/LoopPolygonState.h"

#include "rkgeom/curves/RkgGeometry.h"
#include "triangulation/stripes/PolylineSamplers.h"

namespace {

// The caller owns the result. A failed clone gives null, just as a missing line does, so Set
// reports no error.
RkgCurve* CopyOf(const RkgCurve* curve) {
    if (curve == nullptr) {
        return nullptr;
    }
    RkgCurve* copy = nullptr;
    if (curve->Clone(copy) != 0) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // namespace

LoopSeamInfo::~LoopSeamInfo() {
    delete uSeamLine;
    delete vSeamLine;
    closingSamples.Clear();
}

void LoopSeamInfo::Set(float uMinValue, float uMaxValue, float vMinValue, float vMaxValue, std::uint8_t closedUValue,
                       std::uint8_t closedVValue, const RkgCurve* uSeam, const RkgCurve* vSeam) {
    uMin = uMinValue;
    uMax = uMaxValue;
    vMin = vMinValue;
    vMax = vMaxValue;
    // Taken from the stored floats, so the period matches the rounded bounds exactly as float
    // arithmetic sees them.
    uPeriod = uMax - uMin;
    vPeriod = vMax - vMin;
    closedU = closedUValue;
    closedV = closedVValue;
    // Copy before deleting: the caller may hand back this info's own lines.
    RkgCurve* const uCopy = CopyOf(uSeam);
    RkgCurve* const vCopy = CopyOf(vSeam);
    delete uSeamLine;
    delete vSeamLine;
    uSeamLine = uCopy;
    vSeamLine = vCopy;
}

// The bounds are kept twice, as doubles in uvDomain and narrowed to floats.
LoopPolygonState::LoopPolygonState(const RkgSurface* faceSurface, const Box2& domain, double squaredCoincidence,
                                   RkPoolOfPoints* facePool, std::uint8_t orientationWithSurface)
    : surface(faceSurface),
      uvDomain(domain),
      uMin(static_cast<float>(domain.min.x)),
      uMax(static_cast<float>(domain.max.x)),
      vMin(static_cast<float>(domain.min.y)),
      vMax(static_cast<float>(domain.max.y)),
      squaredTolerance(squaredCoincidence),
      pool(facePool),
      loopWithSurface(orientationWithSurface == 1 ? 1 : 0),
      points(&palvex::detail::SamplerScratch().samples) {}
