// The collection of a geometry object and what it is built on.
//
// Every kind names its members in its PRC form, through the stream's curve
// and surface slots. A probe stream that takes those slots over meets the
// members of any kind, built or transformed, without a list per kind; the
// bits the probe writes are dropped with it.

#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {

class CollectingStream final : public RkgSerialization {
public:
    explicit CollectingStream(RkgGeometrySink& sink) : sink(sink) {}

    std::uint32_t SerializeCurve(const RkgCurve* curve) override { return Visit(curve); }
    std::uint32_t SerializeSurface(const RkgSurface* surface) override { return Visit(surface); }

    // Enters the object and, when new, walks its members.
    std::uint32_t Visit(const RkgGeometry* geometry) {
        if (geometry == nullptr || !sink.Enter(*geometry)) {
            return 1;
        }
        ++entered;
        geometry->SerializePRC(*this);
        return 1;
    }

    std::uint32_t Entered() const noexcept { return entered; }

private:
    RkgGeometrySink& sink;
    std::uint32_t entered = 0;
};

}  // namespace

std::uint32_t RkgGeometry::CollectGeometry(RkgGeometrySink& sink) const {
    CollectingStream probe(sink);
    probe.Visit(this);
    return probe.Entered();
}
