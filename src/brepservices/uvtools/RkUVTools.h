#pragma once
// Parameter-space services on faces, their surfaces and their UV curves:
// the major-angle box of a face on a thin torus, surface domains re-centred
// on or extended to their faces' UV curves, UV curves moved by whole periods
// into their surface's domain, and surfaces trimmed to their faces.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkBrepData;
class RkFace;
class RkLoop;
class RkTopoContext;

class PALVEX_API RkUVTools {
public:
    RkUVTools() noexcept = default;

    // The face's UV box on a torus whose major radius is at least ten
    // times its minor one, when the face covers at most 30 degrees of the
    // major angle: that angle's range from the face's edges projected onto
    // the spine circle (widened a little), the surface's whole range in the
    // other direction. 7 when the box is written and lies in the surface's
    // domain; 0 when the general computation applies (the box may have been
    // written); 200 for another surface kind or a coedge with neither curve;
    // -1 when the face centre finds no foot on the spine circle; else the
    // status of a failing geometry call. The topology is not changed.
    static std::int32_t ComputeTorusFaceUVBox(RkTopoContext& context, const RkFace& face, Box2& out);

    // False for an empty interval; else whether the value lies in the
    // interval widened by the tolerance at both ends (strictly when strict).
    static bool IsInInterval(const Interval& interval, double value, bool strict, double tolerance);

    // While behaviour bit 1 or 2 is set: on every face whose surface is
    // closed in u or v and whose UV curves leave the surface's domain, the
    // domain is moved to centre on them (one period wide, or the face
    // domain's width when longer), a shared surface copied for the face
    // first. When every face is handled bit 1 is cleared, and bit 2 too
    // unless a face without UV curves was met. 0, or 200 for a face
    // without surface.
    static std::int32_t RepositionClosedSurfaces(RkTopoContext& context);
    // As RepositionClosedSurfaces for every face, open directions taking the
    // face's UV box as their range; loops that stand on another surface than
    // their face's get copies first. shiftOnly: surfaces are moved, never
    // resized. 0, 200 for a face without surface, or a failing loop copy's
    // status.
    static std::int32_t ExtendSurfacesToFaces(RkTopoContext& context, std::uint8_t shiftOnly);
    // A new loop of the same orientation with new coedges on the same edges,
    // each with a copy of the UV curve, joined into its original's ring. 0,
    // 200 when the loop cannot be made, or a failing curve copy's status.
    static std::int32_t CopyLoop(const RkLoop& loop, RkgCountedPtr<RkLoop>& out);

    // Every UV curve on a surface periodic in u or v moved by whole periods,
    // as one piece, so that the centre of its box lies in the surface's
    // domain (an angular direction counting with its canonical range). 0, or
    // the status of a failing gathering, box or transformation.
    static std::int32_t TranslateUVCurves(RkBrepData& data);

    // Each face's surface (made its own first) cut down to the face's UV
    // domain and, with restrict set, a parametrised surface's own
    // parametrisation limited to it. 0 when every trim succeeded, -1 when
    // one was refused (every face is still tried), or the status of the
    // face gathering.
    static std::int32_t TrimSurfaces(RkBrepData& data, std::uint8_t restrictParametrization);
};

// With extend set and a non-empty interval, the interval grows to hold the
// value; otherwise it becomes (value, value). 0.
PALVEX_API std::int32_t IncludeInInterval(Interval& interval, double value, bool extend);

// The midpoint of the box's corners into out; out is returned.
PALVEX_API Point3& Box3Center(const Box3& box, Point3& out);
