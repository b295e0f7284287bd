/*
 * The whole state is one process-wide object. CurrentRefinementFaceContext hands out a reference
 * through which its fields are set and cleared, and the free functions below read one field on
 * every call, so nothing is cached.
 */
#include "triangulation/stripes/RefinementFaceContext.h"

namespace {
palvex::detail::RefinementFaceContext context;
}  // namespace

namespace palvex::detail {
RefinementFaceContext& CurrentRefinementFaceContext() noexcept { return context; }
}  // namespace palvex::detail

RkMapPtrToPtr* CurrentCoEdgeSamples() noexcept { return context.coEdgeSamples; }
RefinementFaceRecord* CurrentFaceRecord() noexcept { return context.faceRecord; }
RkNormalizedPoolOfPoints* CurrentPool() noexcept { return context.pool; }
RkMapPtrToPtr* CurrentEdgeSampleLists() noexcept { return context.edgeSampleLists; }
RkMapPtrToPtr* CurrentEdgeRemap() noexcept { return context.edgeRemap; }
RkMapPtrToPtr* CurrentPointRemap() noexcept { return context.pointRemap; }
