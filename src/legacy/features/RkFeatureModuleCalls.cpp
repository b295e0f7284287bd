// What a feature asks of the module that made it, through its handler; and
// its binding to the handler current when it is made. Defined on the floor of
// the handlers.

#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"

// Binds a feature to the handler that is current at its construction and later sends its questions
// to the module through that handler. The kind query feeds the two kind tests, while validity and
// face results also descend into the child features held by the parameters. That descent keeps no
// record of visited features, so a feature must not contain itself. 0xFFFFFFFF stands for a failed
// check or a question that could not be asked.
RkFeature::RkFeature() : FunctionsHandler(palvex::detail::CurrentFeatureFunctionsHandler()) {
    auto* unsupported = new RkNotSupportedPrimitive();
    unsupported->Text = u"";
    AdoptGeometry(unsupported);
}

RkStep* RkFeature::SetFeatureType(std::uint32_t code) {
    auto* primitive = new RkPrimitiveWithFeatureType();
    primitive->FeatureType = code;
    return AdoptGeometry(primitive);
}

namespace {

// Through the entity's lookup, which keeps a map for long lists.
bool HoldsItem(const RkOldFeatureBasedEntity& entity, bool results, const RkRepresentationItem* item) {
    // The lookup answers a position, so 0 is a hit and only a negative value means absent.
    return (results ? entity.FindResultItem(item) : entity.FindReferenceItem(item)) >= 0;
}

}  // namespace

std::uint32_t RkFeature::CheckValidity(const RkOldFeatureBasedEntity& entity) {
    for (std::uint32_t i = 0; i < ItemReferences.size; ++i) {
        const RkFeatureReferenceGeometry* reference = ItemReferences.data[i].Get();
        const RkRepresentationItem* item = reference != nullptr ? reference->Item.GetPointer() : nullptr;
        // An input may be one of the entity's references or one of its results. A missing
        // reference or item makes the feature invalid.
        if (item == nullptr ||
            (!HoldsItem(entity, false, item) && !HoldsItem(entity, true, item))) {
            return 0xFFFFFFFF;
        }
    }
    for (std::uint32_t i = 0; i < ResultReferences.size; ++i) {
        const RkFeatureReferenceGeometry* reference = ResultReferences.data[i].Get();
        const RkRepresentationItem* item = reference != nullptr ? reference->Item.GetPointer() : nullptr;
        // A result item has to be in the result list; being among the references is not enough
        // here.
        if (item == nullptr || !HoldsItem(entity, true, item)) {
            return 0xFFFFFFFF;
        }
    }
    for (std::uint32_t p = 0; p < Parameters.size; ++p) {
        const RkFeatureParameter* parameter = Parameters.data[p].Get();
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* children = parameter != nullptr ? parameter->GetFeatures(count) : nullptr;
        for (std::uint32_t c = 0; c < count; ++c) {
            if (RkFeature* child = children[c].GetPointer(); child != nullptr) {
                // The first child with a nonzero answer ends the walk, and its answer is passed up
                // unchanged.
                if (const std::uint32_t answer = child->CheckValidity(entity); answer != 0) {
                    return answer;
                }
            }
        }
    }
    return 0;
}

std::uint32_t RkFeature::QueryKind(std::int32_t& kind) {
    RkFeatureKindQuery query{};
    query.Feature = this;
    // Preset so that a module which answers without writing a kind leaves -1.
    query.Kind = -1;
    kind = -1;
    if (FunctionsHandler == nullptr || FunctionsHandler->KindFunction() == nullptr) {
        return 0xFFFFFFFF;
    }
    const auto status = static_cast<std::uint32_t>(FunctionsHandler->KindFunction()(&query));
    // The kind is copied whatever the status, so callers must test the status first.
    kind = query.Kind;
    return status;
}

bool RkFeature::IsKind2Or4() {
    std::int32_t kind = -1;
    return QueryKind(kind) == 0 && (kind == 2 || kind == 4);
}

bool RkFeature::HasFaceResult() {
    std::int32_t kind = -1;
    // When the module answers, its word is final: kind 3 gives true, kind 2 gives false, and the
    // children are not asked. They count only if the query fails.
    if (QueryKind(kind) == 0) {
        return kind > 2;
    }
    for (std::uint32_t p = 0; p < Parameters.size; ++p) {
        const RkFeatureParameter* parameter = Parameters.data[p].Get();
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* children = parameter != nullptr ? parameter->GetFeatures(count) : nullptr;
        for (std::uint32_t c = 0; c < count; ++c) {
            RkFeature* const child = children[c].GetPointer();
            if (child != nullptr && (child->HasOwnFaceResult() || child->HasFaceResult())) {
                return true;
            }
        }
    }
    return false;
}

std::uint32_t RkFeature::GetModuleValue() {
    // A module value of 0xFFFFFFFF cannot be told apart from this refusal.
    if (geometry == nullptr || FunctionsHandler == nullptr || FunctionsHandler->ValueFunction() == nullptr) {
        return 0xFFFFFFFF;
    }
    return FunctionsHandler->ValueFunction()(this);
}
