#pragma once
// Static operations on the topology of one topological context (or of one
// body inside it): which geometry the coedges and edges carry, the UV
// parametrisations and domains of the surfaces with everything expressed in
// them, edge splits, and the packing of one-body wire contexts. With a body
// an operation works on that body's items, without one on the whole context.
// Members on other floors (see docs/layout.md): model.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkBody;
class RkEdge;
class RkMapPtrToPtr;
class RkPartDefinition;
class RkRepresentationItem;
class RkTopoContext;

class PALVEX_API RkTopoTools {
public:
    RkTopoTools() noexcept = default;

    // The edges' 3D curves dropped. Every coedge without UV curve must sit
    // alone in a singular loop, else -1 and nothing changes; 20 for a body
    // that is not one of the context's. With a body in a shared context the
    // other bodies' coedges are not checked.
    static std::int32_t Delete3dCurves(RkTopoContext& context, const RkBody* body);
    // The coedges' UV curves dropped. Every coedge whose edge lacks a 3D curve
    // must be loop-less or in a singular loop, and every coedge must have an
    // edge, else -1 and nothing changes; 20 for a body that is not one of the
    // context's (nothing changes).
    static std::int32_t DeleteUVCurves(RkTopoContext& context, const RkBody* body);
    // While behaviour bit 1 is set, each face (of the body, or of the whole
    // context) gains the UV curves its coedges lack from their 3D curves
    // (RkFace::ComputeMissingUVCurves); the bit is cleared after a run
    // without failure that covered the whole context.
    // 0 at once while the bit is clear; -1 for a body not in the context;
    // else the status of the last face that failed.
    static std::int32_t CreateUVCurves(RkTopoContext& context, const RkBody* body);
    // False for an empty interval; else whether the value lies in it once
    // widened by the tolerance at both ends (strictly inside when strict).
    static bool IsInInterval(const Interval& interval, double value, bool strict, double tolerance);

    // Each surface with a 2D parametrisation takes its kind's own parameters
    // (RkgSurface::ConvertParametrization, once per surface); the face
    // domains and UV curves on it are rescaled by the factors. 0, or the
    // first failing UV-curve transformation's status.
    static std::int32_t ConvertUVParametrization(RkTopoContext& context, double tolerance);
    // Each surface (of the listed type ids only, when a list is given) is
    // reparametrised onto the unit square; the set face domains and UV curves
    // on it follow. Surfaces flat in a direction, or that refuse, are left
    // alone. 0, or the first failing UV-curve transformation's status.
    static std::int32_t UnitizeUVDomains(RkTopoContext& context, const RkgArray<std::int32_t>* types);

    // Cuts the edge at the parameter of its 3D curve (or at the point's
    // projection onto it): a new vertex (tolerance 0) at the cut, a new edge
    // on the same curve for the second piece, and beside every coedge of the
    // edge a partner on the new edge, in its loop and in the same ring. -1
    // without parameter and point, without 3D curve, when a coedge of the
    // edge has a UV curve, or when a coedge's neighbour does not use the
    // edge; nothing changes then. Else 0 or the evaluation's status.
    static std::int32_t SplitEdge(RkTopoContext& context, RkEdge& edge, const double* parameter,
                                  const Point3* point);
    // Recomputes the UV domains of the body's faces (all faces without body;
    // with a body in a shared context also the other faces on its surfaces)
    // with the exact flag, then fits each surface's domain to the union of
    // its faces' domains, extending tori step by step when refused. 20 when
    // there is no face and the body is not the context's; -1 when a surface
    // could not take its box (the others are fitted); else the status of the
    // last face whose domain could not be recomputed, or 0.
    static std::int32_t UpdateUVDomain(RkTopoContext& context, const RkBody* body, std::uint8_t exact = 0);

    // Merges the one-body wire contexts found in the part definition's items
    // (geometric sets searched), or those of the list, that share a behaviour
    // byte. Exactly one of the two must be given, else -1; 200 for a curve
    // item without wire body or context; else the first failing merge's
    // status (-1 for different scales) or 0.
    static std::int32_t PackTopoContexts(RkPartDefinition* part, RkgArray<RkgCountedPtr<RkTopoContext>>* contexts);
    // Enters the context of the item's wire body into the set (keys are
    // context pointers) when it serves that body alone, descending into the
    // curves and entities of geometric sets. 200 for a curve item without
    // wire body or context; 0.
    static std::int32_t CollectWireContexts(RkRepresentationItem* item, RkMapPtrToPtr& contexts);
};
