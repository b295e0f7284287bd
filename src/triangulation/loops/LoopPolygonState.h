#pragma once
// The state one loop's UV polygon on a closed face carries from coedge to
// coedge: the seam walk, the crossing and split of each seam step and the
// stripe output all read and write it. It lives on the stack of one
// polygon call and owns nothing but its seam-line copies and the closing
// samples.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/RkTessAlloc.h"

class RkPoolOfPoints;
class RkgCurve;
class RkgSurface;

// What the walk sets on the loop's first coedge and reads again on the step
// that closes the loop.
struct PALVEX_API LoopSeamInfo {
    LoopSeamInfo() noexcept = default;
    // Deletes the seam-line copies and frees closingSamples.
    ~LoopSeamInfo();
    LoopSeamInfo(const LoopSeamInfo&) = delete;
    LoopSeamInfo& operator=(const LoopSeamInfo&) = delete;

    // The box, the periods (max - min in f32), the closed bytes and copies of
    // the seam lines (null stays null). Copies left by an earlier call are
    // deleted first.
    void Set(float uMinValue, float uMaxValue, float vMinValue, float vMaxValue, std::uint8_t closedUValue,
             std::uint8_t closedVValue, const RkgCurve* uSeam, const RkgCurve* vSeam);

    float uMin = 0.0f;
    float uMax = 0.0f;
    float vMin = 0.0f;
    float vMax = 0.0f;
    float uPeriod = 0.0f;
    float vPeriod = 0.0f;
    std::uint8_t closedU = 0;
    std::uint8_t closedV = 0;
    // Owned; the seam segments may be lines or degree-1 B-splines, so they are
    // cloned, not copied as lines.
    RkgCurve* uSeamLine = nullptr;
    RkgCurve* vSeamLine = nullptr;
    // The loop's first sample, preceded by the seam samples of the closing
    // step once that step crossed a seam.
    RkgArray<RkTessSamplePoint> closingSamples;
};

struct PALVEX_API LoopPolygonState {
    // points starts on the first scratch sample array of the session (or of
    // the process outside one). loopWithSurface is 1 when the loop's
    // orientation-with-surface byte is 1, else 0.
    LoopPolygonState(const RkgSurface* faceSurface, const Box2& domain, double squaredCoincidence,
                     RkPoolOfPoints* facePool, std::uint8_t orientationWithSurface);
    LoopPolygonState(const LoopPolygonState&) = delete;
    LoopPolygonState& operator=(const LoopPolygonState&) = delete;

    const RkgSurface* surface;
    Box2 uvDomain;
    // Curve parameter given to the seam samples being inserted.
    double crossingParameter = 0.0;
    UVFloatPair seamPointLow;
    UVFloatPair seamPointHigh;
    Point3 seamPoint3d;
    // The current step passed the seam upwards (previous near the maximum,
    // current near the minimum) or downwards.
    std::uint8_t wrappedAboveMax = 0;
    std::uint8_t wrappedBelowMin = 0;
    float uMin;
    float uMax;
    float vMin;
    float vMax;
    // Squared 3D coincidence tolerance.
    double squaredTolerance;
    std::uint32_t index = 0;
    UVFloatPair previousUV;
    UVFloatPair currentUV;
    std::uint8_t seamCrossed = 0;
    RkPoolOfPoints* pool;
    std::uint8_t loopWithSurface;
    // Not owned: the current coedge's samples, then the closing samples.
    RkgArray<RkTessSamplePoint>* points;
    LoopSeamInfo seamInfo;
    // Pool index of the last sample emitted; -1 before the first.
    std::int32_t lastPoolIndex = -1;
};
