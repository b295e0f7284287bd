#include "triangulation/loops/LoopSamplingContext.h"

#include "tessellation/TessSettings.h"

LoopSamplingContext::LoopSamplingContext(const RkgSurface* faceSurface, std::uint32_t face, std::uint8_t inU,
                                         std::uint8_t inV, const Box2& box, const RkLoop::CoEdgeList* loopCoEdges,
                                         RkGraphicParameters* parameters, RkPoolOfPoints* pool,
                                         std::uint8_t samplerFlag, double tolerance)
    : surface(faceSurface),
      faceIndex(face),
      uvBox(box),
      closedU(inU),
      closedV(inV),
      coEdges(loopCoEdges),
      graphicParameters(parameters),
      curveSamplerFlag(samplerFlag),
      projectionTolerance(GetTessContextFlag() != 0 ? tolerance : *GetTessSmallestThickness()),
      pointPool(pool),
      contextTolerance(tolerance) {}

LoopSamplingContext::~LoopSamplingContext() = default;
