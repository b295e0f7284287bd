// Surface B-rep models extracted face by face: the face's basis surface as a
// one-face model, what the surface recognisers find on the face's surface,
// and one curve item per edge of every loop.

#include "legacy/extraction/RkBrepModelExtraction.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkNewPureFace.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/extraction/ExtractionItemNames.h"
#include "legacy/extraction/RkSurfaceExtractor.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgSurfaceRecognition.h"
#include "rkgeom/operations/RkgToleranceConversion.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkStepProtectedInMemory.h"

namespace {

using palvex::extraction::FormatItemName;
using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

constexpr std::uint32_t kFailure = 0xFFFFFFFFu;

// These modes convert face surfaces and B-spline edge curves to within the tolerance; in any other
// mode the surfaces are plain copies and the edge curves stay as the face gives them.
bool ConvertsGeometry(std::uint32_t mode) { return mode == 1 || mode == 3; }

bool IsFiniteBox(const Box3& box) {
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

// The model's box in the units of its surfaces, computed once for the whole
// call: every face sees the same box, and the model is asked only once.
class ModelBox {
public:
    ModelBox(RkBrepModel& model, double scale) : model(model), scale(scale) {}

    // 0 with the box (null when it has no usable corners), or the failure.
    std::uint32_t Get(const Box3*& out) {
        if (!computed) {
            // Set before the computation, so a failure is remembered as well and a later call gets
            // the same status without asking the model again.
            computed = true;
            // The box starts inverted in x, from 1 to -1, so values left untouched do not pass for
            // a real box.
            double values[6] = {1.0, 0.0, 0.0, -1.0, 0.0, 0.0};
            status = model.ComputeBoundingBox(values, 0) == 0 ? 0 : kFailure;
            if (status == 0) {
                box = Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5]));
                // Scale 1 needs no change and scale 0 has no reciprocal. Otherwise the model's box
                // is divided by the scale: at scale 10, a corner at x = 50 moves to x = 5 in the
                // surfaces' units.
                if (scale != 1.0 && scale != 0.0) {
                    const RkCartesianTransformation3d toSurfaceUnits(RkgAxis2Placement(), false, 1.0 / scale);
                    (void)TransformBox3(box, toSurfaceUnits);
                }
                // A box from damaged data that holds no point gives the
                // recognisers nothing to project, as no box does.
                usable = Box3IsValid(box) && IsFiniteBox(box);
            }
        }
        // The pointer leads into this object and is good only while it lives. Null with status 0
        // means that no usable box exists, which callers must tell apart from a failure.
        out = usable ? &box : nullptr;
        return status;
    }

private:
    RkBrepModel& model;
    double scale;
    bool computed = false;
    bool usable = false;
    std::uint32_t status = 0;
    Box3 box;
};

// Brings a recogniser's entity to the model scale; a point is replaced by
// one at the scaled place.
void ScaleEntity(RkgCountedPtr<RkRepresentationItem>& entity, double scale) {
    RkRepresentationItem* const item = entity.GetPointer();
    if (item == nullptr) {
        return;
    }
    // Curves and B-rep models take the scale in place, while a point is rebuilt. An item of
    // another type passes through unchanged.
    if (item->IsOfType(kRkCurveType)) {
        (void)static_cast<RkCurve*>(item)->SetScale(scale);
    } else if (item->IsOfType(kRkBrepModelType)) {
        if (RkBrepData* const data = static_cast<RkBrepModel*>(item)->GetBrepData()) {
            (void)data->SetScale(scale);
        }
    } else if (item->IsOfType(kRkPointType)) {
        const RkPoint& old = *static_cast<const RkPoint*>(item);
        const Point3* const at = old.GetPoint();
        if (at == nullptr) {
            return;
        }
        // At scale 10, a point at (1,2,3) is replaced by one at (10,20,30). Name and coordinate
        // system must be carried over before the handle is reassigned, since that may release the
        // old point.
        const RkgCountedPtr<RkRepresentationItem> scaled(
            new RkPoint(Point3(at->x * scale, at->y * scale, at->z * scale)));
        if (old.HasName()) {
            scaled->SetName(old.GetNameCopy());
        }
        scaled->SetCoordinateSystem(old.GetCoordinateSystem());
        entity = scaled;
    }
}

}  // namespace

std::uint32_t TransformBox3(Box3& box, const RkTransformation3d& transformation) {
    // The corners are taken before the box is emptied, because it is both input and result. All
    // eight are needed: a unit square turned by 45 degrees spans x from about -0.707 to 0.707, yet
    // its corners (0,0) and (1,1) both land on x = 0. An invalid box comes back empty, also with
    // 0.
    Point3 corners[8];
    const bool valid = Box3Corners(box, corners) == 0;
    Box3InitEmpty(box);
    if (!valid) {
        return 0;
    }
    for (const Point3& corner : corners) {
        double point[3] = {corner.x, corner.y, corner.z};
        (void)transformation.TransformPoint(point, true);
        (void)Box3AddPoint(box, Point3(point[0], point[1], point[2]), true);
    }
    return 0;
}

std::uint32_t RkBrepModel::Extract(RkExtractParameters parameters, double tolerance, Items& output) {
    output.Clear();
    if (!IsSurface()) {
        return 0;
    }
    // Lives to the end of the call, so it covers the whole face loop and each early return.
    const RkStepProtectedInMemory guard(this);
    const double scale = CurrentScale();
    // Surfaces are handled in their own unscaled units, so the tolerance is brought to them: 0.01
    // at scale 10 becomes 0.001. A zero scale leaves it as given.
    const double tol = scale != 0.0 ? tolerance / scale : tolerance;
    const bool convert = ConvertsGeometry(parameters.Mode);
    RkCoordinateSystem* const system = GetCoordinateSystem();
    // Declared outside the loop so that all faces share one box. It is computed only when a face
    // first asks for it.
    ModelBox modelBox(*this, scale);

    RkgArray<RkgCountedPtr<RkNewPureFace>>* const references = FaceReferences();
    const std::uint32_t faceCount = references != nullptr ? references->size : 0;
    // These arrays are reused from face to face. The entities have to be empty again before the
    // next face, or its pass would scale and append them a second time.
    Items entities;
    RkgArray<std::uint32_t> loopCounts;
    RkNewPureFace::CurveArray edgeCurves;
    RkgArray<bool> senses;
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        // The list may be rebuilt by a face operation: hold the handle.
        const RkgCountedPtr<RkNewPureFace> face = references->data[i];
        if (!face) {
            continue;
        }
        const RkgSurface* const surface = GetReferencedFaceSurface(*face);
        if (surface == nullptr) {
            continue;
        }
        RkgCountedPtr<RkgSurface> working;
        if (convert) {
            (void)ConvertSurfaceWithTolerance(*surface, tol, working);
        }
        // Conversion is judged by whether it left a surface, not by its status. Without one, a
        // plain copy stands in, so a failed conversion does not drop the face.
        if (!working && surface->Copy(working) != 0) {
            working.Release();
        }

        if (parameters.ExtractCanonicElements != 0) {
            const Box3* box = nullptr;
            if (modelBox.Get(box) != 0) {
                // Items appended for earlier faces stay in the output when the box fails.
                return kFailure;
            }
            // A surface without recogniser adds nothing, which is no failure.
            (void)RunSurfaceExtractor(working.GetPointer(), tol, system, &entities, box != nullptr ? &box : nullptr,
                                      parameters.AxisOption);
        }

        if (parameters.ExtractBasisSurfaces != 0) {
            const RkgCountedPtr<RkgSurface> copy(face->CopySurface(false));
            // Planar faces give no basis surface item.
            if (copy && !copy->IsPlanar()) {
                RkBrepModel* made = nullptr;
                if (CreateFromSurface(copy.GetPointer(), made) == 0 && made != nullptr) {
                    // The holder takes the new model before it is set up; the output then adds its
                    // own reference.
                    const RkgCountedPtr<RkRepresentationItem> basis(made);
                    made->SetCoordinateSystem(system);
                    // The number is the face's place in the list, not a running count: if the
                    // first two faces are planar, the third is still "Basis Surface 3" in the
                    // default text.
                    made->SetName(FormatItemName(u"STEP:851", u"Basis Surface %i", static_cast<int>(i + 1)));
                    (void)made->SetScale(scale);
                    (void)made->SetTolerance(GetTolerance());
                    output.Append(basis);
                }
            }
        }

        // Only the recognisers' items are scaled here. The basis surface took its scale when it
        // was made and is already in the output, ahead of them, so it is not scaled twice.
        if (scale != 1.0) {
            for (std::uint32_t k = 0; k < entities.size; ++k) {
                ScaleEntity(entities.data[k], scale);
            }
        }
        for (std::uint32_t k = 0; k < entities.size; ++k) {
            output.Append(entities.data[k]);
        }
        entities.Clear();

        if (parameters.ExtractEdges != 0) {
            const std::uint32_t status = face->GetEdgeCurves3d(loopCounts, edgeCurves, senses, false);
            if (status != 0) {
                return status;
            }
            // Counts through the curves of all loops, while k restarts in each one. With loop
            // counts 4 and 1, the second loop's only curve is at index 4 and is named "Edges 3d 1
            // Loop 2" in the default text.
            std::uint32_t edge = 0;
            for (std::uint32_t loop = 0; loop < loopCounts.size; ++loop) {
                for (std::uint32_t k = 0; k < loopCounts.data[loop]; ++k, ++edge) {
                    if (edge >= edgeCurves.size || !edgeCurves.data[edge]) {
                        // Both counters still advance past an absent curve, so the later edges
                        // keep their numbers.
                        continue;
                    }
                    RkgCountedPtr<RkgCurve>& curve = edgeCurves.data[edge];
                    if (convert && curve->GetType() == RkgTypeBSplineCurve) {
                        // The curve's full interval is converted. If that gives no curve, the
                        // original B-spline is used for the item.
                        const Interval range = curve->GetInterval();
                        RkgCountedPtr<RkgCurve> converted;
                        (void)ConvertWithTolerance(*curve, tol, &range, converted);
                        if (converted) {
                            curve = converted;
                        }
                    }
                    // The item is built on the unscaled curve and takes the model's scale below,
                    // which is why the conversion before it works with the reduced tolerance.
                    const RkgCountedPtr<RkCurve> item(new RkCurve(curve.GetPointer()));
                    item->SetCoordinateSystem(system);
                    item->SetName(FormatItemName(u"STEP:852", u"Edges 3d %i Loop %i", static_cast<int>(k + 1),
                                                 static_cast<int>(loop + 1)));
                    (void)item->SetScale(scale);
                    output.Append(RkgCountedPtr<RkRepresentationItem>(item.GetPointer()));
                }
            }
        }
    }
    return 0;
}
