// Kit lines back to RKGEOM: the section and intersection curves of planes
// come out of the toolkit as lines.

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkLineConversion.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/curves/RkgBSplineCurve.h"

std::int32_t ConvertKitLineToRkg(const IwCurve* line, RkgCountedPtr<RkgCurve>& out) {
    out.Release();
    if (line == nullptr) return 200;
    if (!line->IsKindOf(IwTypeIds::Line)) return 20;
    const IwExtent1d range = line->GetInterval();
    IwVector3d ends[2]{};
    for (int k = 0; k < 2; ++k) {
        if (const std::uint32_t status = line->EvaluatePoint(k == 0 ? range.min : range.max, ends[k]); status != 1000)
            return static_cast<std::int32_t>(status);
    }
    // Degree 1 over the kit interval: the same point at every parameter.
    RkgArray<Point3> points;
    for (const IwVector3d& p : ends) points.Append(Point3(p.x, p.y, p.z));
    RkgArray<double> knots;
    knots.Append(range.min);
    knots.Append(range.max);
    RkgArray<std::uint32_t> multiplicities;
    multiplicities.Append(2);
    multiplicities.Append(2);
    return MakeBSplineCurve(points, nullptr, knots, multiplicities, 1, line->GetDimension(), 0, out);
}
