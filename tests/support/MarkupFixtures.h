#pragma once
// What the markup layout tests build their markups from: a plane with the
// identity axes, 2D and 3D positions on it, leaders with positions, end
// symbols and attachment words, leader chains, and a tessellation parameter
// with a fixed text height.

#include <cstdint>
#include <initializer_list>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessParam.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace palvex::test {

// The plane z = offset with the world X and Y axes.
inline RkgCountedPtr<RkgPlane> IdentityPlane(double z = 0.0) {
    RkgAxis2Placement axes;
    (void)axes.Initialize(Point3(0.0, 0.0, z), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), 0);
    return RkgCountedPtr<RkgPlane>(new RkgPlane(axes));
}

// A 2D position on the plane (the identity plane without one).
inline RkMarkupPosition2d* Position2d(double x, double y, double normalOffset = 0.0,
                                      const RkgCountedPtr<RkgPlane>& plane = IdentityPlane()) {
    return new RkMarkupPosition2d(Point2(x, y), plane, normalOffset);
}

inline RkMarkupPosition3d* Position3d(double x, double y, double z) {
    return new RkMarkupPosition3d(Point3(x, y, z));
}

struct LeaderPoint {
    double x;
    double y;
};

// A leader through 2D positions on the identity plane (far end first, as
// leader lists hold them), with an end symbol code, an optional end symbol
// record and its attachment word (the stub selector).
inline RkgCountedPtr<RkMarkupLeader> Leader(std::initializer_list<LeaderPoint> points, std::uint32_t endSymbolCode = 0,
                                            RkLeaderSymbol* endSymbol = nullptr,
                                            std::uint32_t attachment = kRkDefaultStubSelector) {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    const RkgCountedPtr<RkgPlane> plane = IdentityPlane();
    for (const LeaderPoint& p : points) {
        (void)leader->AddPosition(Position2d(p.x, p.y, 0.0, plane));
    }
    leader->SetEndSymbolCode(endSymbolCode);
    if (endSymbol != nullptr) {
        leader->SetEndSymbol(endSymbol);
    }
    leader->SetStubSelector(attachment);
    return leader;
}

// Each leader followed by the next one; the first heads the chain.
inline RkgCountedPtr<RkMarkupLeader> Chain(std::initializer_list<RkgCountedPtr<RkMarkupLeader>> leaders) {
    RkgCountedPtr<RkMarkupLeader> head;
    RkMarkupLeader* last = nullptr;
    for (const RkgCountedPtr<RkMarkupLeader>& leader : leaders) {
        if (last == nullptr) {
            head = leader;
        } else {
            (void)last->SetNextLeader(leader.GetPointer());
        }
        last = leader.GetPointer();
    }
    return head;
}

// A parameter whose texts are `height` high, scale factor off.
inline RkMarkupTessParam FixedHeightParameter(float height = 2.5f) {
    RkMarkupTessParam parameters;
    parameters.FixedTextHeight = height;
    parameters.UseTextScale = 0;
    return parameters;
}

}  // namespace palvex::test
