/*
 * Creates the tessellation data of a face and fills it with one UV polygon per loop, taken from
 * the loops in the face's order. The loops share one pool and one parameter copy, and the first
 * failing status ends the walk. The outer-loop index is copied only after every loop has
 * succeeded.
 */
#include "triangulation/loops/BuildFaceLoopStripes.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;

}  // namespace

std::int32_t BuildFaceLoopStripes(RkFace& face, RkTopoContext& context, RkShell* /*shell*/, std::uint32_t faceIndex,
                                  RkPoolOfPoints& pool, const RkGraphicParameters& parameters,
                                  RkgCountedPtr<RkSolidFaceTessData>& out, RkBrepData& data) {
    // The loops take a non-const pointer, so they get this copy and the caller's parameters cannot
    // change through it.
    RkGraphicParameters local(parameters);
    out = new RkSolidFaceTessData(&pool, 1, kNone, kNone);
    RkSolidFaceTessData& tessData = *out;
    Box2 domain;
    face.GetUVDomain(domain);
    const RkgSurface* const surface = face.Surface().GetPointer();
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        RkLoop* const loop = loops.data[i].GetPointer();
        if (loop == nullptr) {
            RaiseStrongAssert();
        }
        RkArrayOfStripes stripes;
        // 2 stands for no answer: if the call leaves it, the orientation stored in the loop stays
        // as it is.
        std::int8_t orientation = 2;
        const std::int32_t status = loop->GetUVPolygon(&context, surface, faceIndex, domain, &pool, &local, i == 0,
                                                       &stripes, orientation, nullptr, nullptr);
        if (status != 0) {
            return status;
        }
        if (orientation != 2) {
            // Swapped-out topology comes back before the loop changes.
            (void)data.Connexes();
            loop->SetOrientationWithSurface(static_cast<std::uint8_t>(orientation));
        }
        // The flag is read after the store above, so it reflects an orientation found just now.
        if (stripes.stripes.size != 0) {
            tessData.loopStripes.Append(stripes);
            tessData.loopFlags.Append(loop->GetOrientationWithSurface() == 1 ? 1 : 0);
        }
    }
    // The face keeps -1 for none, the face data 0xFFFF.
    if (face.GetOuterLoopIndex() >= 0) {
        tessData.outerLoopIndex = static_cast<std::uint16_t>(face.GetOuterLoopIndex());
    }
    return 0;
}
