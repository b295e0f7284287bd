#include "legacy/extraction/CsgExtraction.h"

#include <cmath>

#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "base/output/RkMessageText.h"
#include "win/WideFormat.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkTorus.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

constexpr double kEvaluationTolerance = 5e-9;
constexpr double kDefaultAxisLength = 10.0;

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The first point of the roots that have an axis.
const Point3* AxisOrigin(const RkCsgBooleanOperand& root) {
    if (root.IsOfType(kRkRightCircularCylinderType) || root.IsOfType(kRkHollowCylinderType)) {
        return &static_cast<const RkRightCircularCylinder&>(root).Origin;
    }
    if (root.IsOfType(kRkRightCircularConeType)) {
        return &static_cast<const RkRightCircularCone&>(root).Origin;
    }
    if (root.IsOfType(kRkTorusType)) {
        return &static_cast<const RkTorus&>(root).Centre;
    }
    return nullptr;
}

}  // namespace

std::uint32_t GetOperandCoordinateSystem(const RkCsgBooleanOperand& operand, RkgCountedPtr<RkCoordinateSystem>& out) {
    out = nullptr;
    if (operand.Transformation) {
        out = new RkCoordinateSystem(new RkCartesianTransformation3d(*operand.Transformation));
    }
    return 0;
}

std::uint32_t ApplyTransformationToItem(RkRepresentationItem& item, const RkTransformation3d* t) {
    if (t == nullptr) {
        return 0;
    }
    // The system's transformation comes as a copy the caller owns.
    RkgCountedPtr<RkTransformation3d> current;
    if (RkCoordinateSystem* system = item.GetCoordinateSystem()) {
        current = system->GetTransformation();
    }
    // The item's own system places it first and t moves the result: the new
    // system starts from t and takes the item's system inside it (a system's
    // Transform applies its argument before its own transformation).
    // The session table takes the new system when it keeps it; an equal entry
    // already there (or an identity) leaves this holder the last one.
    const RkgCountedPtr<RkCoordinateSystem> moved(new RkCoordinateSystem(t->Clone()));
    if (current) {
        (void)moved->Transform(*current);
    }
    (void)item.AssignCoordinateSystem(moved.GetPointer());
    return 0;
}

std::uint32_t GetCompositeCurveEnd(const RkgCountedPtr<RkRepresentationItem>& item, bool atStart, Point3& point,
                                   Point3* tangent) {
    RkRepresentationItem& held = *item.Get();
    if (!held.IsOfType(kRkCurveType)) {
        return kRkExtractionMissingGeometry;
    }
    const RkgCurve* curve = static_cast<const RkCurve&>(held).GetCurve();
    if (curve == nullptr || !curve->IsOfType(RkgTypeCompositeCurve)) {
        return kRkExtractionMissingGeometry;
    }
    const auto& composite = static_cast<const RkgCompositeCurve&>(*curve);
    const RkgArray<RkgCountedPtr<RkgCurve>>& segments = composite.GetSegments();
    if (segments.size == 0) {
        return kRkExtractionMissingGeometry;
    }
    const std::uint32_t index = atStart ? 0 : segments.size - 1;
    const RkgCurve* segment = segments.data[index].GetPointer();
    if (segment == nullptr) {
        return kRkExtractionMissingGeometry;
    }
    const RkgArray<std::uint8_t>& senses = composite.GetSenses();
    const bool forward = index >= senses.size || senses.data[index] != 0;
    const Interval range = segment->GetInterval();
    const double t = atStart == forward ? range.min : range.max;

    Point3 values[2];
    const std::int32_t status = segment->Evaluate(t, tangent != nullptr ? 1 : 0, &kEvaluationTolerance, 0, values);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    // Members of a composite that keeps a transformation of its own are
    // placed by it.
    if (const RkgTransformation* placed = composite.GetTransformationData()) {
        values[0] = placed->TransformPoint(values[0]);
        values[1] = placed->TransformVector(values[1]);
    }
    point = values[0];
    if (tangent != nullptr) {
        *tangent = values[1];
        (void)Vector3Normalize(*tangent);
    }
    return 0;
}

std::uint32_t ExtractCsgSolidAxis(const RkgCountedPtr<RkRepresentationItem>& item, RkgCountedPtr<RkCurve>& out) {
    out = nullptr;
    RkRepresentationItem* held = item.GetPointer();
    if (held == nullptr || !held->IsOfType(kRkOldPureCsgSolidType)) {
        return kRkExtractionFailed;
    }
    const RkCsgBooleanOperand* root = static_cast<const RkOldPureCsgSolid&>(*held).GetRoot();
    if (root == nullptr) {
        return kRkExtractionFailed;
    }
    const Point3* origin = AxisOrigin(*root);
    const Point3* direction = root->AxisDirection();
    if (origin == nullptr || direction == nullptr) {
        return kRkExtractionFailed;
    }
    // A line keeps X for a direction it cannot make unit: an axis without
    // length or with a NaN would come out along X.
    Point3 unit = *direction;
    if (!Finite(*origin) || !Finite(unit) || Vector3Normalize(unit) != 0) {
        return kRkExtractionFailed;
    }
    double length = kDefaultAxisLength;
    double box[6] = {1.0, 1.0, 1.0, -1.0, -1.0, -1.0};
    // Only a box that was computed gives the length: a failure of any code
    // leaves the empty box, whose diagonal means nothing.
    if (held->ComputeBoundingBox(box, 0) == 0) {
        const double diagonal = std::sqrt((box[3] - box[0]) * (box[3] - box[0]) + (box[4] - box[1]) * (box[4] - box[1]) +
                                          (box[5] - box[2]) * (box[5] - box[2]));
        if (std::isfinite(diagonal) && box[3] >= box[0] && box[4] >= box[1] && box[5] >= box[2]) {
            length = diagonal / 10.0;
        }
    }
    RkgCountedPtr<RkCurve> axis(new RkCurve(new RkgLine(*origin, *direction, Interval(0.0, length))));
    axis->SetCoordinateSystem(held->GetCoordinateSystem());
    out = axis;
    return 0;
}

namespace palvex::detail {

void AppendExtracted(RkRepresentationItem* item, RkExtractionOutput& output) {
    output.Append(RkgCountedPtr<RkRepresentationItem>(item));
}

RkCurve* AppendLocatedCurve(RkgCurve* curve, RkCoordinateSystem* location, RkExtractionOutput& output) {
    auto* item = new RkCurve(curve);
    if (location != nullptr) {
        (void)item->AssignCoordinateSystem(location);
    }
    AppendExtracted(item, output);
    return item;
}

void SetBoundedName(RkStep& item, std::u16string text) {
    if (text.size() > kRkExtractedNameLimit) {
        std::size_t cut = kRkExtractedNameLimit;
        const char16_t last = text[cut - 1];
        if (last >= 0xD800 && last <= 0xDBFF) {
            --cut;
        }
        text.resize(cut);
    }
    item.SetName(RkString(text.c_str()));
}

void NameIfUnnamed(RkStep& item, const RkWChar* key, const RkWChar* defaultText) {
    if (!item.HasName()) {
        const RkWChar* text = GetMsgText(key, defaultText);
        SetBoundedName(item, text != nullptr ? std::u16string(text) : std::u16string());
    }
}

void NameIfUnnamed(RkStep& item, const RkWChar* key, const RkWChar* defaultFormat, std::int32_t number) {
    if (!item.HasName()) {
        SetBoundedName(item, FormatWide(GetMsgFormat(key, defaultFormat), number));
    }
}

}  // namespace palvex::detail
