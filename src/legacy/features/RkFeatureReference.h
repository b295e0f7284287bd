#pragma once
// Feature nodes that stand for a geometric input of a feature (the axis of a
// revolve, the contour of an extrusion). They add no field to the feature.

#include <cstdint>

#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class PALVEX_API RkFeatureReference : public RkFeature {
public:
    RkFeatureReference() noexcept = default;
    RkFeatureReference(const RkFeatureReference& other) = default;
    ~RkFeatureReference() override;

    // 1000289, then the feature's.
    RKG_KIND(RkFeature);
    // A copy of the same class, deep as a feature's Clone: the children
    // cloned, the references re-pointed by a running entity copy or cloned.
    RkFeature* Clone() const override;
    // A copy of the same class whose parameters hold the children's shallow
    // copies; the references keep their items.
    RkFeature* ShallowCopy() const override;
    // False.
    bool HasFaceResult() override;

protected:
    // Its one referenced item (or the faces the reference names); nothing
    // with any other number of item references.
    void ExtractFeatureItems(palvex::detail::FeatureExtractionWalk& walk, ItemList& output) override;
};

// One kind per class: its own id, 1000289 and the feature's; copies of the
// same kind. Curves, surfaces and contours extract as a plain reference, a
// point as a feature, a direction its axis line, a frame nothing.
#define PALVEX_FEATURE_REFERENCE_KIND(Name)                                   \
    class PALVEX_API Name : public RkFeatureReference {                       \
    public:                                                                   \
        Name() noexcept = default;                                            \
        Name(const Name& other) = default;                                    \
        ~Name() override;                                                     \
        RKG_KIND(RkFeatureReference);                                         \
        RkFeature* Clone() const override;                                    \
        RkFeature* ShallowCopy() const override;                              \
                                                                              \
    protected:                                                                \
        void ExtractFeatureItems(palvex::detail::FeatureExtractionWalk& walk, \
                                 ItemList& output) override;                  \
    };

PALVEX_FEATURE_REFERENCE_KIND(RkFeatureCurve)
PALVEX_FEATURE_REFERENCE_KIND(RkFeaturePoint)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureSurface)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureDirection)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureCsys)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureContour)

#undef PALVEX_FEATURE_REFERENCE_KIND
