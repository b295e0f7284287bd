/*
 * Gives the single, array and copy parameters their behaviour: duplicating themselves, exposing
 * their child features, and passing item removal and owner changes on to those features. The
 * single and array forms hold counted references and call the features directly. The copy form
 * holds a raw pointer to another parameter, so it first walks to the parameter at the end of its
 * chain and then calls the same method there. Equality compares type, module data and pointers,
 * without looking inside a feature.
 */
#include "geometry/features/RkFeatureParameter.h"

#include "base/RkTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"

namespace {

constexpr std::uint32_t kSingleType = 1000253;
constexpr std::uint32_t kArrayType = 1000254;
// Besides being this class's own type id, this is how ResolveSource recognises a link it has to
// walk past.
constexpr std::uint32_t kCopyType = 1000255;

// The answer to a question asked of every feature of a run: the last one's,
// `none` for an empty run.
template <class Ask>
std::uint32_t AskEach(const RkgArray<RkgCountedPtr<RkFeature>>& features, std::uint32_t none, Ask&& ask) {
    // Every feature is asked even though one answer survives, because the question itself changes
    // the feature. With answers 0, 0xFFFFFFFF and 2 the result is 2.
    std::uint32_t answer = none;
    for (std::uint32_t i = 0; i < features.size; ++i) {
        // A null entry is skipped and leaves the earlier answer standing, so a run of nothing but
        // nulls also gives `none`.
        if (RkFeature* feature = features.data[i].GetPointer(); feature != nullptr) {
            answer = ask(*feature);
        }
    }
    return answer;
}

}  // namespace

// ---------------------------------------------------------------------------
// The base

RkFeatureParameter::~RkFeatureParameter() = default;

RKG_DEFINE_KIND(RkFeatureParameter, kRkFeatureParameterType)

std::uint32_t RkFeatureParameter::GetPRCType() const { return 0; }

std::uint32_t RkFeatureParameter::RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& /*item*/,
                                                           std::uint8_t /*keepAsReference*/) {
    return 0;
}

// The copy parameter does not override this, so preparing a copy gives 0 and does not reach the
// features of its source.
std::uint32_t RkFeatureParameter::PrepareSerialize(RkSerializationWriteContext& /*context*/) { return 0; }

// Looks at entry 0 only: a null first entry gives null even when later entries hold features. It
// works for all three forms because it goes through the virtual GetFeatures.
RkFeature* RkFeatureParameter::GetFirstFeature() const {
    std::uint32_t count = 0;
    const RkgCountedPtr<RkFeature>* features = GetFeatures(count);
    return count != 0 && features != nullptr ? features[0].GetPointer() : nullptr;
}

// ---------------------------------------------------------------------------
// One feature

RkFeatureParameterSingle::~RkFeatureParameterSingle() = default;

RKG_DEFINE_KIND(RkFeatureParameterSingle, kSingleType)

RkFeatureParameter* RkFeatureParameterSingle::ShallowCopy() const {
    // The copy constructor shares the feature at first; the assignment below then replaces it in
    // the copy alone, and the original keeps its own.
    auto* copy = new RkFeatureParameterSingle(*this);
    if (Feature.GetPointer() != nullptr) {
        copy->Feature = Feature->ShallowCopy();
    }
    return copy;
}

// Differs from ShallowCopy only in asking the feature for its Clone. A null feature stays null in
// the copy.
RkFeatureParameter* RkFeatureParameterSingle::DeepCopy() const {
    auto* copy = new RkFeatureParameterSingle(*this);
    if (Feature.GetPointer() != nullptr) {
        copy->Feature = Feature->Clone();
    }
    return copy;
}

RKG_DEFINE_CLONE(RkFeatureParameterSingle, RkFeatureParameter)

const RkgCountedPtr<RkFeature>* RkFeatureParameterSingle::GetFeatures(std::uint32_t& count) const {
    if (Feature.IsNull()) {
        count = 0;
        return nullptr;
    }
    count = 1;
    // The member itself serves as a run of length one, so the pointer is good only while this
    // parameter lives.
    return &Feature;
}

// The feature stays in place even when its answer is nonzero; acting on the verdict is left to the
// caller.
std::uint32_t RkFeatureParameterSingle::RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                                 std::uint8_t keepAsReference) {
    return Feature.IsNull() ? 0 : Feature->RemoveRepresentationItem(item, keepAsReference);
}

std::uint32_t RkFeatureParameterSingle::PrepareSerialize(RkSerializationWriteContext& context) {
    if (Feature.IsNull()) {
        return 0;
    }
    // The feature's own result is dropped: 1 says that there was a feature to prepare.
    Feature->PrepareSerialize(context);
    return 1;
}

// The owner is passed on as an opaque pointer and is not dereferenced here. The same pointer has
// to come back in RemoveFeatureBasedEntity to be found again.
std::uint32_t RkFeatureParameterSingle::AddFeatureBasedEntity(void* owner) {
    return Feature.IsNull() ? 0xFFFFFFFF : Feature->AddOwner(owner);
}

std::uint32_t RkFeatureParameterSingle::RemoveFeatureBasedEntity(void* owner) {
    return Feature.IsNull() ? 0 : Feature->RemoveOwner(owner);
}

// The type test comes first because the cast relies on it. Features are compared by address: a
// Clone, which shares the feature, is equal to its original, while a copy holding a duplicated
// feature is not. Two parameters without a feature are equal if their module data match.
bool RkFeatureParameterSingle::IsEqual(const RkFeatureParameter& other) const {
    return other.GetType() == GetType() && other.ModuleData == ModuleData &&
           static_cast<const RkFeatureParameterSingle&>(other).Feature.GetPointer() == Feature.GetPointer();
}

// ---------------------------------------------------------------------------
// A list of features

RkFeatureParameterArray::~RkFeatureParameterArray() = default;

RKG_DEFINE_KIND(RkFeatureParameterArray, kArrayType)

RkFeatureParameter* RkFeatureParameterArray::ShallowCopy() const {
    // The array starts out with the same features, then each entry is replaced by its own copy.
    // Null entries are left as they are, so size and positions match the original.
    auto* copy = new RkFeatureParameterArray(*this);
    for (std::uint32_t i = 0; i < copy->Features.size; ++i) {
        if (const RkFeature* feature = Features.data[i].GetPointer(); feature != nullptr) {
            copy->Features.data[i] = feature->ShallowCopy();
        }
    }
    return copy;
}

// Same walk as ShallowCopy, with each feature's Clone put in place of the shared one.
RkFeatureParameter* RkFeatureParameterArray::DeepCopy() const {
    auto* copy = new RkFeatureParameterArray(*this);
    for (std::uint32_t i = 0; i < copy->Features.size; ++i) {
        if (const RkFeature* feature = Features.data[i].GetPointer(); feature != nullptr) {
            copy->Features.data[i] = feature->Clone();
        }
    }
    return copy;
}

RKG_DEFINE_CLONE(RkFeatureParameterArray, RkFeatureParameter)

const RkgCountedPtr<RkFeature>* RkFeatureParameterArray::GetFeatures(std::uint32_t& count) const {
    // The count includes null entries, so callers must test each pointer. The run is the array's
    // own storage: a removal through RemoveRepresentationItem changes it, so the pointer should
    // not be kept across one.
    count = Features.size;
    return Features.data;
}

std::uint32_t RkFeatureParameterArray::RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                                std::uint8_t keepAsReference) {
    for (std::uint32_t i = 0; i < Features.size;) {
        // Held here while it answers: the removal may release the last other
        // holder.
        const RkgCountedPtr<RkFeature> feature = Features.data[i];
        if (!feature.IsNull() && feature->RemoveRepresentationItem(item, keepAsReference) != 0) {
            // The index is not advanced after a removal, since the next feature has moved into
            // this slot. With A, B, C and B answering 1, B goes at index 1 and C is asked next at
            // index 1. The loop rereads the size on each pass for the same reason.
            Features.RemoveAt(i);
            continue;
        }
        ++i;
    }
    return 0;
}

std::uint32_t RkFeatureParameterArray::PrepareSerialize(RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < Features.size; ++i) {
        if (RkFeature* feature = Features.data[i].GetPointer(); feature != nullptr) {
            feature->PrepareSerialize(context);
        }
    }
    // The number of entries, not of features prepared: A, null, B gives 3 after two calls.
    return Features.size;
}

std::uint32_t RkFeatureParameterArray::AddFeatureBasedEntity(void* owner) {
    return AskEach(Features, 0xFFFFFFFF, [owner](RkFeature& feature) { return feature.AddOwner(owner); });
}

// All features lose the owner, but only the last non-null one's answer is returned, so an earlier
// feature that did not know the owner goes unreported.
std::uint32_t RkFeatureParameterArray::RemoveFeatureBasedEntity(void* owner) {
    return AskEach(Features, 0, [owner](RkFeature& feature) { return feature.RemoveOwner(owner); });
}

bool RkFeatureParameterArray::IsEqual(const RkFeatureParameter& other) const {
    if (other.GetType() != GetType() || other.ModuleData != ModuleData) {
        return false;
    }
    const auto& features = static_cast<const RkFeatureParameterArray&>(other).Features;
    if (features.size != Features.size) {
        return false;
    }
    // Order counts: the same features in a different sequence are not equal. Null entries match
    // only null entries.
    for (std::uint32_t i = 0; i < Features.size; ++i) {
        if (features.data[i].GetPointer() != Features.data[i].GetPointer()) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// A placed copy of another parameter

RkFeatureParameterCopy::~RkFeatureParameterCopy() = default;

RKG_DEFINE_KIND(RkFeatureParameterCopy, kCopyType)

RkFeatureParameter* RkFeatureParameterCopy::Clone() const {
    // The copy constructor takes over the transformation, the raw source and the counted
    // ReadSource; only the source may change below.
    auto* copy = new RkFeatureParameterCopy(*this);
    // Inside a copy the source is the copy of the source, once it is known.
    if (RkMapPtrToPtr* map = GetFeatureCopyMap(); map != nullptr && Source != nullptr) {
        // The map stores addresses as integers, hence the casts both ways. The source's copy must
        // already be entered when this runs, as nothing here fills it in later.
        copy->Source = reinterpret_cast<RkFeatureParameter*>((*map)[reinterpret_cast<std::uintptr_t>(Source)]);
    }
    return copy;
}

// The children belong to the source and not to this parameter, so there is nothing to duplicate
// more or less deeply and all three copies are the same operation.
RkFeatureParameter* RkFeatureParameterCopy::ShallowCopy() const { return Clone(); }

RkFeatureParameter* RkFeatureParameterCopy::DeepCopy() const { return Clone(); }

RkFeatureParameter* RkFeatureParameterCopy::ResolveSource() const {
    // Chains are walked, not recursed: a stream may make them long. A chain
    // the caller closed into a ring ends after as many steps as it can hold.
    constexpr std::uint32_t kMaxChain = 1u << 20;
    // For a copy whose source is another copy that names a single parameter, the walk starts at
    // the second copy, takes one step and returns the single one. A null anywhere along the chain
    // gives null.
    RkFeatureParameter* source = Source;
    for (std::uint32_t step = 0; source != nullptr && source->IsOfType(kCopyType); ++step) {
        // Up to 1,048,576 further copies behind this one still resolve; one more gives null, as a
        // ring does.
        if (step == kMaxChain) {
            return nullptr;
        }
        source = static_cast<const RkFeatureParameterCopy*>(source)->Source;
    }
    return source;
}

const RkgCountedPtr<RkFeature>* RkFeatureParameterCopy::GetFeatures(std::uint32_t& count) const {
    // Set before the walk so that the caller also gets a count of 0 when there is no source to
    // fill it in.
    count = 0;
    RkFeatureParameter* const source = ResolveSource();
    return source != nullptr ? source->GetFeatures(count) : nullptr;
}

// The source really loses its features here, which every other copy of it sees too. Its verdict is
// dropped, so a copy never reports that it should go.
std::uint32_t RkFeatureParameterCopy::RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                               std::uint8_t keepAsReference) {
    if (RkFeatureParameter* source = ResolveSource(); source != nullptr) {
        source->RemoveRepresentationItem(item, keepAsReference);
    }
    return 0;
}

// The owner is entered in the source's features themselves, as a copy has none of its own. Without
// a source the answer is 0, while a source without features answers 0xFFFFFFFF.
std::uint32_t RkFeatureParameterCopy::AddFeatureBasedEntity(void* owner) {
    RkFeatureParameter* const source = ResolveSource();
    return source != nullptr ? source->AddFeatureBasedEntity(owner) : 0;
}

std::uint32_t RkFeatureParameterCopy::RemoveFeatureBasedEntity(void* owner) {
    RkFeatureParameter* const source = ResolveSource();
    return source != nullptr ? source->RemoveFeatureBasedEntity(owner) : 0;
}

// Compares the direct sources, not the resolved ones: two copies that reach the same parameter
// through different chains are not equal.
bool RkFeatureParameterCopy::IsEqual(const RkFeatureParameter& other) const {
    return other.GetType() == GetType() && other.ModuleData == ModuleData &&
           static_cast<const RkFeatureParameterCopy&>(other).Source == Source;
}
