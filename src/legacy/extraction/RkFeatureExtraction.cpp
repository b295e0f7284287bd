// Extraction of feature trees: copies of the items the features refer to, or
// the faces their references name, the children's items, those reached
// through a copy parameter placed by its chain, and the axis line of a
// direction reference.

#include <cmath>
#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/extraction/ExtractionItemNames.h"
#include "legacy/extraction/FeatureExtractionWalk.h"
#include "legacy/extraction/RkFeatureExtractParameters.h"
#include "legacy/features/RkFeatureReference.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgLine.h"

using palvex::detail::FeatureExtractionWalk;

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using ItemList = RkFeature::ItemList;

constexpr std::uint32_t kCopyParameterType = 1000255;
constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
// A chain of copies longer than this is a ring (the parameter's own walk
// stops at the same length).
constexpr std::uint32_t kMaxCopyChain = 1u << 20;

// Cuts the taken list back to its length at construction: what a call took
// is visible to its children only.
class TakenMark {
public:
    explicit TakenMark(RkFeatureExtractParameters& parameters)
        : taken(parameters.ExtractedItems), mark(parameters.ExtractedItems.size) {}
    TakenMark(const TakenMark&) = delete;
    TakenMark& operator=(const TakenMark&) = delete;
    ~TakenMark() {
        // The slots are released now; the array would keep them until reused.
        for (std::uint32_t i = mark; i < taken.size; ++i) {
            taken.data[i] = ItemPtr();
        }
        taken.size = mark;
    }

private:
    RkgArray<ItemPtr>& taken;
    std::uint32_t mark;
};

// The feature stays on the walk's path while it is extracted.
class OnPath {
public:
    OnPath(FeatureExtractionWalk& walk, const RkFeature* feature) : path(walk.path) { path.Append(feature); }
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;
    ~OnPath() { --path.size; }

private:
    RkgArray<const RkFeature*>& path;
};

enum class FaceFailure { Skip, TakeWholeCopy };

// Takes the reference's item unless the walk took it already: its copy, or
// the one-face models of the faces the reference names when the item is a
// model with exactly one B-rep model. A face that cannot be made is skipped,
// or (TakeWholeCopy) ends the faces with the whole copy appended.
void TakeReferencedItem(const RkFeatureReferenceGeometry* reference, FeatureExtractionWalk& walk, ItemList& output,
                        FaceFailure onFailure) {
    if (reference == nullptr || reference->Item.IsNull()) {
        return;
    }
    const ItemPtr& item = reference->Item;
    if (walk.parameters.ExtractedItems.AppendUnique(item) == kAbsent) {
        return;
    }
    const ItemPtr copy(item->Clone());
    if (copy.IsNull()) {
        return;
    }
    if (const RkSpecificBaseData* record = item->GetSpecificBaseData(); record != nullptr) {
        copy->SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    std::uint8_t isSolid = 0;
    std::uint32_t faceCount = 0;
    const std::uint32_t* faces = reference->GetFaceIndices(faceCount);
    if (!::IsAcceptedResultItem(&item, isSolid) || isSolid == 0 || faces == nullptr || faceCount == 0) {
        output.Append(copy);
        return;
    }
    RkgArray<RkBrepModel*> models;
    (void)copy->GetBrepModels(models);
    if (models.size != 1 || models.data[0] == nullptr) {
        output.Append(copy);
        return;
    }
    const RkBrepModel& model = *models.data[0];
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        RkBrepModel* made = nullptr;
        const std::uint32_t status = model.CreateSubModel(static_cast<std::int32_t>(faces[i]), made);
        const ItemPtr face(made);
        if (status != 0 || face.IsNull()) {
            if (onFailure == FaceFailure::TakeWholeCopy) {
                output.Append(copy);
                return;
            }
            continue;
        }
        palvex::extraction::NameItem(*face, u"STEP:853", u"Extracted face");
        output.Append(face);
    }
}

// The transformation of a copy parameter's chain: the product of its
// transformations from the parameter to the first source that is no copy.
// A copy without transformation, which a stream may hold, places nothing
// itself. Null when a matrix or the product has no transformation form.
RkgCountedPtr<RkTransformation3d> ChainTransformation(const RkFeatureParameterCopy& first) {
    RkMatrix product;
    Matrix4Identity(product);
    const RkFeatureParameterCopy* copy = &first;
    for (std::uint32_t step = 0; copy != nullptr && step < kMaxCopyChain; ++step) {
        if (!copy->Transformation.IsNull()) {
            RkMatrix matrix;
            if (copy->Transformation->GetMatrix(matrix) != 0) {
                return {};
            }
            Matrix4Multiply(product, matrix);
        }
        const RkFeatureParameter* source = copy->Source;
        copy = source != nullptr && source->IsOfType(kCopyParameterType)
                   ? static_cast<const RkFeatureParameterCopy*>(source)
                   : nullptr;
    }
    return RkgCountedPtr<RkTransformation3d>(RkTransformation3d::CreateFromMatrix(product));
}

}  // namespace

std::uint32_t RkFeature::ExtractFeature(RkFeatureExtractParameters parameters, double tolerance, ItemList& output) {
    if (parameters.Mode == 2) {
        return 0;
    }
    FeatureExtractionWalk walk{parameters, tolerance, {}};
    const OnPath root(walk, this);
    ExtractFeatureItems(walk, output);
    return 0;
}

void RkFeature::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    const TakenMark mark(walk.parameters);
    for (std::uint32_t i = 0; i < ItemReferences.size; ++i) {
        TakeReferencedItem(ItemReferences.data[i].Get(), walk, output, FaceFailure::Skip);
    }
    const auto extractChildren = [&](const RkgCountedPtr<RkFeature>* children, std::uint32_t count,
                                     ItemList& into) {
        for (std::uint32_t c = 0; c < count; ++c) {
            RkFeature* child = children[c].GetPointer();
            if (child == nullptr || walk.path.Find(child) >= 0) {
                continue;
            }
            const OnPath on(walk, child);
            child->ExtractFeatureItems(walk, into);
        }
    };
    for (std::uint32_t p = 0; p < Parameters.size; ++p) {
        // A parameter slot may stay empty (a copy that failed keeps it).
        const RkFeatureParameter* parameter = Parameters.data[p].Get();
        if (parameter == nullptr) {
            continue;
        }
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* children = parameter->GetFeatures(count);
        if (children == nullptr || count == 0) {
            continue;
        }
        if (!parameter->IsOfType(kCopyParameterType)) {
            extractChildren(children, count, output);
            continue;
        }
        const RkgCountedPtr<RkTransformation3d> placement =
            ChainTransformation(*static_cast<const RkFeatureParameterCopy*>(parameter));
        ItemList local;
        extractChildren(children, count, local);
        for (std::uint32_t i = 0; i < local.size; ++i) {
            if (placement.IsNull()) {
                // No transformation to place them by: they stay where their
                // source is rather than being dropped.
                output.Append(local.data[i]);
                continue;
            }
            const ItemPtr placed(local.data[i]->Clone());
            if (placed.IsNull()) {
                continue;
            }
            (void)placed->Transform(*placement);
            output.Append(placed);
        }
    }
}

void RkFeatureAtom::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    (void)walk;
    (void)output;
}

void RkFeatureReference::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    if (ItemReferences.size != 1) {
        return;
    }
    const TakenMark mark(walk.parameters);
    TakeReferencedItem(ItemReferences.data[0].Get(), walk, output, FaceFailure::TakeWholeCopy);
}

void RkFeatureCurve::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    RkFeatureReference::ExtractFeatureItems(walk, output);
}

void RkFeatureSurface::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    RkFeatureReference::ExtractFeatureItems(walk, output);
}

void RkFeatureContour::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    RkFeatureReference::ExtractFeatureItems(walk, output);
}

void RkFeaturePoint::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    RkFeature::ExtractFeatureItems(walk, output);
}

void RkFeatureCsys::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    (void)walk;
    (void)output;
}

void RkFeatureDirection::ExtractFeatureItems(FeatureExtractionWalk& walk, ItemList& output) {
    if (ItemReferences.size == 0 || ItemReferences.data[0].Get() == nullptr) {
        return;
    }
    const ItemPtr& item = ItemReferences.data[0]->Item;
    if (item.IsNull() || !item->IsOfType(kRkDirectionType)) {
        return;
    }
    const TakenMark mark(walk.parameters);
    if (walk.parameters.ExtractedItems.AppendUnique(item) == kAbsent) {
        return;
    }
    const auto& direction = static_cast<const RkDirection&>(*item);
    double location[3];
    direction.GetLocation(location);
    const double* vector = direction.GetDirection();
    const Point3 start(location[0], location[1], location[2]);
    const Point3 along(vector[0], vector[1], vector[2]);
    // A unit direction shows as a line 100 long; any other ends at start +
    // direction, wherever the start is.
    const double length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
    const double factor = length == 1.0 ? 100.0 : 1.0;
    const Point3 end(start.x + factor * along.x, start.y + factor * along.y, start.z + factor * along.z);
    if (!std::isfinite(start.x + start.y + start.z) || !std::isfinite(end.x + end.y + end.z)) {
        return;
    }
    RkgCountedPtr<RkgCurve> line;
    if (MakeLineFromPoints(start, end, 3, line) != 0 || line.IsNull()) {
        return;
    }
    const ItemPtr axis(new RkCurve(line.GetPointer()));
    if (const RkSpecificBaseData* record = GetSpecificBaseData(); record != nullptr) {
        axis->SetSpecificBaseData(new RkSpecificBaseData(*record));
    } else {
        axis->SetName(u"Axis");
    }
    output.Append(axis);
}
