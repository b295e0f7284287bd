#pragma once
// The toolkit's kind ids, one table. The numbering is shared with RKGEOM: an
// id both use names the same kind of object, and the toolkit's own classes
// take ids that RKGEOM's numbering leaves free.

#include <array>
#include <cstdint>

namespace IwTypeIds {
inline constexpr std::uint32_t Object = 11001;
inline constexpr std::uint32_t MemPool = 11002;
inline constexpr std::uint32_t AObject = 12060;
inline constexpr std::uint32_t Geometry = 12061;
inline constexpr std::uint32_t Attribute = 12070;
inline constexpr std::uint32_t LongAttribute = 12071;
inline constexpr std::uint32_t GenericAttribute = 12073;
inline constexpr std::uint32_t PointerAttribute = 12074;
inline constexpr std::uint32_t RkDebugContainer = 12200;
inline constexpr std::uint32_t RkDebug = 12201;
inline constexpr std::uint32_t RkDebugStartProtectBranch = 12202;
inline constexpr std::uint32_t Curve = 14001;
inline constexpr std::uint32_t Line = 14010;
inline constexpr std::uint32_t BSplineCurve = 14033;
inline constexpr std::uint32_t CurveCache = 14100;
inline constexpr std::uint32_t RkCurveCache = 14101;
inline constexpr std::uint32_t RkCurve = 14300;
inline constexpr std::uint32_t RkSubTrimCurve = 14301;
inline constexpr std::uint32_t RkAnalyticIsoCurve = 14311;
inline constexpr std::uint32_t RkgCurve = 14336;
inline constexpr std::uint32_t RkParam2d = 14400;
inline constexpr std::uint32_t RkLinearParam1d = 14410;
inline constexpr std::uint32_t RkPeriodicParam1d = 14411;
inline constexpr std::uint32_t Surface = 15001;
inline constexpr std::uint32_t BSplineSurface = 15002;
inline constexpr std::uint32_t Plane = 15011;
inline constexpr std::uint32_t RkSurface = 15031;
inline constexpr std::uint32_t RkAnalyticSurface = 15048;
inline constexpr std::uint32_t RkgSurface = 15063;
inline constexpr std::uint32_t CrvOnSurf = 15210;
inline constexpr std::uint32_t STEPSurface = 15410;
inline constexpr std::uint32_t Face = 16002;
inline constexpr std::uint32_t Loopuse = 16004;
inline constexpr std::uint32_t Edgeuse = 16013;
inline constexpr std::uint32_t Edge = 16016;
inline constexpr std::uint32_t Vertex = 16021;
// The toolkit's own classes that carry no fixed id: a range RKGEOM's
// curves (143xx) and surfaces (150xx below 15050) do not reach.
inline constexpr std::uint32_t Hyperbola = 14050;
inline constexpr std::uint32_t OffsetCurve = 14051;
inline constexpr std::uint32_t CompositeCurve = 14052;
inline constexpr std::uint32_t OffsetSurface = 15050;

// Every id above, for the checks against RKGEOM's numbering.
inline constexpr std::array<std::uint32_t, 40> All{
    Object, MemPool, AObject, Geometry, Attribute, LongAttribute, GenericAttribute, PointerAttribute,
    RkDebugContainer, RkDebug, RkDebugStartProtectBranch, Curve, Line, BSplineCurve, CurveCache, RkCurveCache,
    RkCurve, RkSubTrimCurve, RkAnalyticIsoCurve, RkgCurve, RkParam2d, RkLinearParam1d, RkPeriodicParam1d, Surface,
    BSplineSurface, Plane, RkSurface, RkAnalyticSurface, RkgSurface, CrvOnSurf, STEPSurface, Face, Loopuse, Edgeuse,
    Edge, Vertex, Hyperbola, OffsetCurve, CompositeCurve, OffsetSurface};
}  // namespace IwTypeIds
