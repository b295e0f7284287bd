// One face out of a representation item: a named copy, the faceted items of
// a poly B-rep model's stored tessellation, or the axes of faces bounded by a
// circle and a straight segment. Drawing items extract nothing.

#include "legacy/extraction/RkFaceExtraction.h"

#include <cmath>

#include "base/RkPRCAllBase.h"
#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "base/output/RkMessageText.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "topology/RkBrepData.h"
#include "visual/drawing/RkDrawingBlock.h"

namespace {

// The same bit pattern has two roles: this one is a status, the next a face index. They are kept
// apart so that neither is compared with the other by mistake.
constexpr std::uint32_t kFailure = 0xFFFFFFFFu;
constexpr std::uint32_t kAllFaces = 0xFFFFFFFFu;

// A null argument, an empty pointer and an object of another type all come back as null, so
// callers need one test. The returned pointer is borrowed from the argument and carries no
// reference of its own.
RkRepresentationItem* AsItem(const RkgCountedPtr<RkPRCAllBase>* item) {
    if (item == nullptr || !*item || !(*item)->IsOfType(kRkRepresentationItemType)) {
        return nullptr;
    }
    return static_cast<RkRepresentationItem*>(item->GetPointer());
}

// The axis of one face's items, when they hold a circle and a line.
bool AxisOfItems(const RkExtractedItems& items, std::uint32_t faceIndex, RkCanonicFaceAxe& out) {
    bool haveCircle = false;
    bool haveLine = false;
    RkgAxis2Placement frame;
    double radius = 0.0;
    double length = 0.0;
    Point3 midpoint;
    // Stops once both parts are found; the first usable circle and the first usable line decide,
    // and the order of the items does not matter otherwise.
    for (std::uint32_t i = 0; i < items.size && !(haveCircle && haveLine); ++i) {
        const RkRepresentationItem* const item = items.data[i].GetPointer();
        if (item == nullptr || !item->IsOfType(kRkCurveType)) {
            continue;
        }
        const RkgCurve* const geometry = static_cast<const RkCurve*>(item)->GetCurve();
        if (geometry == nullptr) {
            continue;
        }
        if (!haveCircle && geometry->GetType() == RkgTypeCircle) {
            // A circle whose definition cannot be read leaves the flag unset, so a later circle
            // can still take its place.
            haveCircle = static_cast<const RkgCircle*>(geometry)->GetDefinition(frame, radius) == 0;
        } else if (!haveLine && geometry->GetType() == RkgTypeLine) {
            const Interval range = geometry->GetInterval();
            const double tolerance = 5e-9;
            Point3 start;
            Point3 end;
            if (geometry->EvaluatePoint(range.min, &tolerance, 0, start) != 0 ||
                geometry->EvaluatePoint(range.max, &tolerance, 0, end) != 0) {
                continue;
            }
            const Point3 span = Vector3Difference(end, start);
            length = std::sqrt(Vector3Dot(span, span));
            midpoint = Vector3Add(start, Vector3Scale(span, 0.5));
            // A line with an endless or undefined length does not count. The search goes on, and a
            // later line overwrites length and midpoint.
            haveLine = std::isfinite(length);
        }
    }
    if (!haveCircle || !haveLine) {
        return false;
    }
    const Point3& z = frame.GetZDirection();
    const double zLength = std::sqrt(Vector3Dot(z, z));
    // Rejects zero and, through the negated comparison, NaN before the division below.
    if (!(zLength > 0.0) || !std::isfinite(zLength)) {
        return false;
    }
    const Point3 unitZ = Vector3Scale(z, 1.0 / zLength);
    const Point3& origin = frame.GetOrigin();
    // Drops the middle of the segment onto the circle's axis: with origin (0, 0, 0), Z (0, 0, 1)
    // and midpoint (2, 0, 5) the result is (0, 0, 5).
    const Point3 point =
        Vector3Add(origin, Vector3Scale(unitZ, Vector3Dot(Vector3Difference(midpoint, origin), unitZ)));
    const Point3& x = frame.GetXDirection();
    const double p[3] = {point.x, point.y, point.z};
    // The record gets the frame's Z as delivered; the normalised copy serves just the projection.
    const double d[3] = {z.x, z.y, z.z};
    const double xd[3] = {x.x, x.y, x.z};
    out = RkCanonicFaceAxe(faceIndex, p, d, xd, length, radius);
    return true;
}

}  // namespace

std::uint32_t ExtractFace(const RkgCountedPtr<RkPRCAllBase>* item, std::uint32_t faceIndex,
                          RkRepresentationItem** out) {
    // Reset before any check, so each failing return leaves the caller with null instead of an old
    // pointer.
    if (out != nullptr) {
        *out = nullptr;
    }
    RkRepresentationItem* const source = AsItem(item);
    if (source == nullptr) {
        // An unusable item is reported before a missing out argument, and with a status of its
        // own.
        return 200;
    }
    if (out == nullptr) {
        return kFailure;
    }
    // An extra reference keeps the source alive until the function returns.
    const RkgCountedPtr<RkRepresentationItem> held(source);
    RkRepresentationItem* made = nullptr;
    // These three faceted kinds are served from the stored tessellation, all others through their
    // B-rep model.
    if (source->IsOfType(kRkOldFacetedCsgSolidType) || source->IsOfType(kRkOldFacetedSolidBrepType) ||
        source->IsOfType(kRkOldFacetedSurfaceType)) {
        RkBrepExtractParameters parameters;
        parameters.FaceIndex = static_cast<std::int32_t>(faceIndex);
        parameters.LoopIndex = -1;
        parameters.EdgeIndex = -1;
        parameters.FaceList = nullptr;
        parameters.WholeFaces = 1;
        parameters.SingleItemPerFace = 1;
        parameters.FaceItemForm = 1;
        parameters.EdgeTolerance = 0.0;
        RkExtractedItems items;
        // ExtractPolyFaceItems returns 0 even when the tessellation refuses the request, so the
        // test for exactly one item is what catches that case.
        if (ExtractPolyFaceItems(item, parameters, 0, 0, nullptr, items) != 0 || items.size != 1 ||
            !items.data[0]) {
            return kFailure;
        }
        // A faceted surface is detached, as the list would otherwise release it at the end of this
        // block. An item of another kind is cloned, and the list keeps the original.
        if (items.data[0]->IsOfType(kRkOldFacetedSurfaceType)) {
            made = items.data[0].Detach();
        } else {
            made = items.data[0]->Clone();
        }
        if (made == nullptr) {
            return kFailure;
        }
        made->SetName(RkString(GetMsgText(u"STEP:853", u"Extracted face")));
    } else {
        RkgArray<RkBrepModel*> models;
        source->GetBrepModels(models);
        // The face index refers to a single model, so a source with none or with several is
        // refused.
        if (models.size != 1 || models.data[0] == nullptr) {
            return kFailure;
        }
        RkBrepModel* sub = nullptr;
        if (models.data[0]->CreateSubModel(static_cast<std::int32_t>(faceIndex), sub) != 0 || sub == nullptr) {
            return kFailure;
        }
        sub->SetName(RkString(GetMsgText(u"STEP:853", u"Extracted face")));
        made = sub;
    }
    *out = made;
    return 0;
}

// The two unnamed arguments have no effect. A failure status means that the item, its single poly
// model or the tessellation was not found.
std::uint32_t ExtractPolyFaceItems(const RkgCountedPtr<RkPRCAllBase>* item, const RkBrepExtractParameters& parameters,
                                   std::uintptr_t, std::uint8_t, RkCoordinateSystem* coordinateSystem,
                                   RkExtractedItems& output) {
    RkRepresentationItem* const source = AsItem(item);
    if (source == nullptr) {
        return kFailure;
    }
    RkgArray<RkPolyBrepModel*> models;
    source->GetPolyBrepModels(models);
    if (models.size != 1 || models.data[0] == nullptr) {
        return kFailure;
    }
    RkAnyTessData* const tessellation = models.data[0]->GetStoredTessellation().GetPointer();
    if (tessellation == nullptr) {
        return kFailure;
    }
    // The caller reads the output: a failing request leaves it empty.
    (void)tessellation->ExtractFaceItems(parameters, coordinateSystem, output);
    return 0;
}

std::uint32_t ComputeCanonicFaceAxes(const RkgCountedPtr<RkPRCAllBase>* item, RkCanonicFaceAxeArray& axes,
                                     std::uint32_t faceIndex) {
    // Cleared ahead of the checks, so a failure never leaves axes from an earlier call.
    axes.Clear();
    RkRepresentationItem* const source = AsItem(item);
    if (source == nullptr) {
        return kFailure;
    }
    RkgArray<RkBrepModel*> models;
    source->GetBrepModels(models);
    if (models.size != 1 || models.data[0] == nullptr) {
        return kFailure;
    }
    RkBrepModel& model = *models.data[0];
    const RkBrepData* const data = model.GetBrepData();
    if (data == nullptr) {
        return kFailure;
    }
    const std::uint32_t count = data->FaceCount();
    // An index that names no face is a caller's mistake, not a request for
    // every face.
    if (faceIndex != kAllFaces && faceIndex >= count) {
        return kFailure;
    }
    const std::uint32_t first = faceIndex == kAllFaces ? 0 : faceIndex;
    // The end is exclusive: face 2 gives the range 2 to 3. All faces need their own case, because
    // adding 1 to that index would wrap to 0 and the loop would not run.
    const std::uint32_t last = faceIndex == kAllFaces ? count : faceIndex + 1;
    RkBrepExtractParameters parameters;
    parameters.AxisOption = 1;
    for (std::uint32_t i = first; i < last; ++i) {
        parameters.FaceIndex = static_cast<std::int32_t>(i);
        // A new list for each face keeps one face's circle from being paired with the next face's
        // line.
        RkExtractedItems items;
        (void)model.ExtractFaceItems(parameters, items);
        RkCanonicFaceAxe axe;
        // Each record names its own face, so that an all-faces answer can be
        // told apart.
        if (AxisOfItems(items, i, axe)) {
            // Faces without both a circle and a line add nothing, so there may be fewer records
            // than faces, and an empty answer still returns 0.
            axes.Append(axe);
        }
    }
    return 0;
}

// Ignores mode and tolerance; clearing the output keeps items of an earlier call from passing as
// this one's result.
std::uint32_t RkDrawingBlock::Extract(RkExtractParameters, double,
                                      RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) {
    output.Clear();
    return 0;
}
