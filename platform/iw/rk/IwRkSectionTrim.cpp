/*
 * Passes its arguments unchanged to IwFace::TrimPlaneSectionCurves and returns that status, adding
 * no check or ownership step of its own.
 */
#include "iw/rk/IwRkSectionTrim.h"

#include "iw/topology/IwTopology.h"

std::uint32_t TrimSectionCurvesToFace(IwFace* face, IwContext* context, const IwPlane& plane,
                                      const double* tolerance, const IwTA<IwCurve*>& curves,
                                      IwTA<IwCurve*>& result) {
    return IwFace::TrimPlaneSectionCurves(face, context, plane, tolerance, curves, result);
}
