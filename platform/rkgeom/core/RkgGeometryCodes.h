/*
 * Fixes the numbers that geometry code passes around as plain integers: signed 32-bit statuses and
 * unsigned 32-bit kind ids. Both enums are unscoped, so a kind id converts without a cast to the
 * std::uint32_t that GetType answers and IsOfType takes, and enumerator names must stay unique in
 * the including scope.
 */
#pragma once
// The statuses and kind ids that every RKGEOM geometry answers; the value
// types below the curves and surfaces answer them too.

#include <cstdint>

// Answers of every geometry operation.
enum RkgGeometryStatus : std::int32_t {
    // Zero is the one success value, so a status tested as a condition is true on failure.
    RkgStatusSuccess = 0,
    RkgStatusBadArgument = 9001,
    RkgStatusEmptyInterval = 9002,
    RkgStatusBadBSpline = 9003,
    RkgStatusUndefined = 9004,
    RkgStatusNoConvergence = 9005,
    RkgStatusNotOffered = 9006,
    RkgStatusOutOfMemory = 9007,
    RkgStatusSolverFailure = 9008,
};

// Kind ids answered by GetType and accepted by IsOfType.
enum RkgGeometryType : std::uint32_t {
    // An id's number does not say which class extends which; RKG_DEFINE_KIND compares exact ids up
    // the KindBase chain.
    RkgTypeCurveBase = 14001,
    RkgTypeBSplineCurve = 14033,
    RkgTypeCurve = 14300,
    RkgTypeEllipse = 14303,
    RkgTypeCircle = 14304,
    RkgTypeLine = 14305,
    RkgTypeParabola = 14306,
    RkgTypeHyperbola = 14307,
    RkgTypeSpineCurve = 14308,
    RkgTypeBoundaryCurve = 14310,
    RkgTypeCompositeCurve = 14313,
    RkgTypePolyline = 14316,
    RkgTypeWindingCurve = 14317,
    RkgTypeEquationCurve = 14318,
    RkgTypeOffsetCurve = 14319,
    RkgTypeTransformedCurve = 14320,
    RkgTypeDegenerateCurve = 14321,
    RkgTypeCurveOnSurface = 14322,
    RkgTypeParam2d = 14400,
    RkgTypeParam1d = 14410,
    RkgTypePeriodicParam1d = 14411,
    RkgTypeAngleParam1d = 14412,
    RkgTypeDegreeParam1d = 14413,
    RkgTypeRadianParam1d = 14414,
    // Ids skip numbers, as from 15042 to 15044, so they cannot serve as dense array indexes.
    RkgTypeSurface = 15001,
    RkgTypeBSplineSurface = 15002,
    RkgTypePlane = 15011,
    RkgTypeParamSurface = 15031,
    RkgTypeSurfOfRevolution = 15032,
    RkgTypeCone = 15033,
    RkgTypeCylinder = 15034,
    RkgTypeTorus = 15035,
    RkgTypeSphere = 15036,
    RkgTypeOffsetSurface = 15037,
    RkgTypeSurfOfExtrusion = 15038,
    RkgTypeBlendSurface = 15039,
    RkgTypeBlend01Surface = 15040,
    RkgTypeCylindricalSurface = 15041,
    RkgTypeRuledSurface = 15042,
    RkgTypeFromCurvesSurface = 15044,
    RkgTypeTransformedSurface = 15045,
    RkgTypePipeSurface = 15046,
    RkgTypeFilletSurface = 15047,
};
