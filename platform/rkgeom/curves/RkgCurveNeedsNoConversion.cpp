// Which kinds the extraction takes as they are: their construction elements
// (ends, centre, plane, pieces) are read off the kind's own data.

#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"

bool RkgCurve::NeedsNoConversion() const { return false; }

bool RkgConic::NeedsNoConversion() const { return true; }

bool RkgLine::NeedsNoConversion() const { return true; }

bool RkgCompositeCurve::NeedsNoConversion() const { return true; }

bool RkgPolyline::NeedsNoConversion() const { return true; }
