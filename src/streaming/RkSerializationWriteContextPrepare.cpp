// The preparation passes of the write context that register graphics on
// behalf of base data and fill patterns, and that walk feature trees.

#include "base/RkGraphics.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "model/options/RkSerializationFileInfo.h"
#include "streaming/RkSerializationWriteContext.h"
#include "visual/styles/RkPatterns.h"
#include "visual/drawing/RkHatchingPattern.h"

namespace {

constexpr std::uint32_t kHatchingPatternType = 1001501;

}  // namespace

std::uint32_t RkSerializationWriteContext::PrepareWriteBaseDataGraphics(const RkgObjectWithAdditionalData* item,
                                                                        const RkSpecificBaseData* baseData) {
    if (baseData != nullptr) {
        return PrepareWriteLineStyle(baseData->GetLineStyleIndex());
    }
    return graphicsTables.PrepareGraphicsLineStyle(*this, item);
}

void RkSerializationWriteContext::PrepareHatchingLineStyles() {
    if (GetVersion() < RkSerializationFileInfo::kCurrentFormVersion) {
        entityTable.PrepareIndices();
        return;
    }
    const RkgArray<std::uint32_t>& registered = graphicsTables.PatternRegistrations();
    if (registered.size == 0) {
        return;
    }
    const RkPatterns& session = palvex::detail::SessionPatterns();
    // By index: a style registration never adds a pattern, but the list is
    // read afresh each turn all the same.
    for (std::uint32_t i = 0; i < registered.size; ++i) {
        const std::uint32_t index = registered.data[i];
        if (index >= session.Count()) {
            continue;
        }
        const RkPattern* pattern = session.Entries().data[index].GetPointer();
        if (pattern == nullptr || !pattern->IsOfType(kHatchingPatternType)) {
            continue;
        }
        const auto& hatching = static_cast<const RkHatchingPattern&>(*pattern);
        for (std::uint32_t line = 0; line < hatching.GetLineCount(); ++line) {
            PrepareWriteLineStyle(hatching.GetLine(line).lineStyleIndex);
        }
    }
}

namespace {

// `path` holds the features whose preparation is running, so that a child
// leading back to one of them ends instead of recursing without end.
void PrepareFeatureTree(RkSerializationWriteContext& context, RkFeature& feature, RkgArray<const RkFeature*>& path) {
    feature.PrepareSerialize(context);
    path.Append(&feature);
    for (std::uint32_t p = 0; p < feature.Parameters.size; ++p) {
        const RkFeatureParameter* parameter = feature.Parameters.data[p].Get();
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* children = parameter != nullptr ? parameter->GetFeatures(count) : nullptr;
        for (std::uint32_t i = 0; i < count; ++i) {
            RkFeature* child = children[i].GetPointer();
            if (child != nullptr && path.Find(child) < 0) {
                PrepareFeatureTree(context, *child, path);
            }
        }
    }
    --path.size;
    for (const RkFeature::ReferenceList* list : {&feature.ItemReferences, &feature.ResultReferences}) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            const RkFeatureReferenceGeometry* reference = list->data[i].Get();
            if (reference != nullptr && !reference->Item.IsNull()) {
                context.AddReferencedObject(reference->Item.GetPointer());
            }
        }
    }
}

}  // namespace

void RkSerializationWriteContext::PrepareFeature(RkFeature* feature) {
    if (feature == nullptr) {
        return;
    }
    RkgArray<const RkFeature*> path;
    PrepareFeatureTree(*this, *feature, path);
}
