#include "triangulation/loops/LoopSamplingContext.h"

#include "tessellation/TessSettings.h"

namespace {

// The per-coedge sample arrays of the loop sampled last, with the storage of
// each: the next loop takes them over, so that the coedges of a large model
// do not each give their samples a fresh aligned block, freed at the end of
// the loop among the model's data. A context that asks while another holds
// them gets none. Loops of more coedges than this, and sample arrays of
// more samples, are not kept.
constexpr std::uint32_t kKeptCoEdges = 64;
constexpr std::uint32_t kKeptSamples = 256;
thread_local RkgArray<CoEdgeSamples> spareCoEdgeSamples;

// Moves the storage of `from` (size 0 afterwards) into the empty `to`.
void HandOver(RkgArray<CoEdgeSamples>& from, RkgArray<CoEdgeSamples>& to) {
    const std::uint32_t slots = from.capacity;
    CoEdgeSamples* const block = from.Detach();
    to.Adopt(block, 0, slots);
}

}  // namespace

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

LoopSamplingContext::~LoopSamplingContext() {
    if (spareCoEdgeSamples.data != nullptr || coEdgeSamples.data == nullptr ||
        coEdgeSamples.capacity > kKeptCoEdges) {
        return;
    }
    for (std::uint32_t i = 0; i < coEdgeSamples.capacity; ++i) {
        RkgArray<RkTessSamplePoint>& samples = coEdgeSamples.data[i].samples;
        if (samples.capacity > kKeptSamples) {
            samples.Clear();
        }
    }
    HandOver(coEdgeSamples, spareCoEdgeSamples);
}

void palvex::detail::TakeSpareCoEdgeSamples(RkgArray<CoEdgeSamples>& samples) {
    if (samples.data == nullptr && spareCoEdgeSamples.data != nullptr) {
        HandOver(spareCoEdgeSamples, samples);
    }
}
