/*
 * Gives the feature reference class and its six subclasses their destructors, type ids and copy
 * methods. The subclasses differ here only in name and id, so one macro call each produces the
 * same set of definitions. Both copy methods run the copy constructor first and then a completion
 * step that decides how deep the copy goes.
 */
#include "legacy/features/RkFeatureReference.h"

namespace {

constexpr std::uint32_t kFeatureReferenceType = 1000289;

}  // namespace

// Both copies start from the copy constructor (parameters cloned sharing
// their children, references duplicated); Clone then deepens the tree.
#define PALVEX_FEATURE_REFERENCE_COPIES(Name)        \
    RkFeature* Name::Clone() const {                 \
        auto* copy = new Name(*this);                \
        copy->CompleteClone(*this);                  \
        return copy;                                 \
    }                                                \
    RkFeature* Name::ShallowCopy() const {           \
        auto* copy = new Name(*this);                \
        copy->CompleteShallowCopy(*this, false);     \
        return copy;                                 \
    }

RkFeatureReference::~RkFeatureReference() = default;

RKG_DEFINE_KIND(RkFeatureReference, kFeatureReferenceType)

bool RkFeatureReference::HasFaceResult() { return false; }

// Each class needs its own expansion because `new Name(*this)` names the class to build; an
// inherited Clone would turn a curve reference into a plain RkFeatureReference.
PALVEX_FEATURE_REFERENCE_COPIES(RkFeatureReference)

#define PALVEX_FEATURE_REFERENCE_KIND(Name, id)                                                     \
    Name::~Name() = default;                                                                        \
    RKG_DEFINE_KIND(Name, id)                                                                       \
    PALVEX_FEATURE_REFERENCE_COPIES(Name)

PALVEX_FEATURE_REFERENCE_KIND(RkFeatureCurve, 1000290)
PALVEX_FEATURE_REFERENCE_KIND(RkFeaturePoint, 1000291)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureSurface, 1000292)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureDirection, 1000293)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureCsys, 1000294)
PALVEX_FEATURE_REFERENCE_KIND(RkFeatureContour, 1000295)
