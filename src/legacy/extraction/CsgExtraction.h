#pragma once
// What the slot-40 extractions of the CSG nodes share: where their items
// are placed, the ends of composite contours, the naming of new items, and
// the axis line of a pure CSG solid that hosts ask for.

#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/RkExtractParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkCoordinateSystem;
class RkCsgBooleanOperand;
class RkCurve;
class RkgCurve;
class RkRepresentationItem;
class RkStep;
class RkTransformation3d;

using RkExtractionOutput = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

namespace palvex::detail {

// Every node's extraction empties the output first; mode 2 asks for nothing.
// True when the node goes on to append its items.
inline bool BeginExtraction(const RkExtractParameters& parameters, RkExtractionOutput& output) {
    output.size = 0;
    return parameters.Mode != 2;
}

}  // namespace palvex::detail

// Status of an extraction that lacks the geometry it needs.
constexpr std::uint32_t kRkExtractionMissingGeometry = 200;
constexpr std::uint32_t kRkExtractionFailed = 0xFFFFFFFFu;

// Null when the operand has no Transformation; else a new coordinate system
// holding a new copy of it (each call makes a new pair). Always 0.
PALVEX_API std::uint32_t GetOperandCoordinateSystem(const RkCsgBooleanOperand& operand,
                                                    RkgCountedPtr<RkCoordinateSystem>& out);

// Places the item by t after the coordinate system it has: a new system
// holding the item's effective transformation (none without one), moved by
// t, becomes the item's session entry. Null t does nothing; the system the
// item had stays as it is for the items sharing it. Always 0.
PALVEX_API std::uint32_t ApplyTransformationToItem(RkRepresentationItem& item, const RkTransformation3d* t);

// The start (atStart) or end point of the item's composite curve, from its
// first or last segment as that segment runs in the composite; with a
// tangent, also the unit derivative there in the segment's own direction
// (zero when it vanishes). 200 when the item is no curve item or its curve
// is no composite or has no segments; an evaluation's failure as it is. A null item raises
// RkStrongAssertFailed.
PALVEX_API std::uint32_t GetCompositeCurveEnd(const RkgCountedPtr<RkRepresentationItem>& item, bool atStart,
                                              Point3& point, Point3* tangent);

// The axis line of a pure CSG solid whose root is a cylinder, hollow
// cylinder, cone or torus: from the root's origin (centre) along its axis
// over [0, L], L a tenth of the solid's box diagonal (10 without a box),
// holding the solid's own coordinate-system pointer. 0xFFFFFFFF with out
// null for any other item or root, and for an axis without length or a
// value that is not finite. Not called inside the library.
PALVEX_API std::uint32_t ExtractCsgSolidAxis(const RkgCountedPtr<RkRepresentationItem>& item,
                                             RkgCountedPtr<RkCurve>& out);

namespace palvex::detail {

// Appends the item with one reference.
PALVEX_API void AppendExtracted(RkRepresentationItem* item, RkExtractionOutput& output);

// A new curve item over the curve (adopted; null context), given the
// location when there is one, appended. Answers the item.
PALVEX_API RkCurve* AppendLocatedCurve(RkgCurve* curve, RkCoordinateSystem* location, RkExtractionOutput& output);

// Names longer than this are cut.
constexpr std::size_t kRkExtractedNameLimit = 255;

// Sets the text as the item's name, cut to the limit without splitting a
// surrogate pair.
PALVEX_API void SetBoundedName(RkStep& item, std::u16string text);

// Names an unnamed item with the catalogue text of key ("STEP:nnn").
PALVEX_API void NameIfUnnamed(RkStep& item, const RkWChar* key, const RkWChar* defaultText);

// The same with a format taking one integer ("%d" or "%i"); a catalogue
// text whose conversions differ from the default's is not used.
PALVEX_API void NameIfUnnamed(RkStep& item, const RkWChar* key, const RkWChar* defaultFormat, std::int32_t number);

}  // namespace palvex::detail
