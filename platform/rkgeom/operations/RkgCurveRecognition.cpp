#include "rkgeom/operations/RkgCurveRecognition.h"

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"

bool NeedsNoConversion(const RkgCurve& curve) {
    switch (curve.GetType()) {
        case RkgTypeEllipse:
        case RkgTypeCircle:
        case RkgTypeLine:
        case RkgTypeParabola:
        case RkgTypeHyperbola:
        case RkgTypeCompositeCurve:
        case RkgTypePolyline: return true;
        default: return false;
    }
}
