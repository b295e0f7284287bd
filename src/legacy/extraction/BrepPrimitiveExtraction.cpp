// Slot 40 of the B-rep primitive: the model it stands for, as a placed copy.

#include "base/output/RkMessageText.h"
#include "geometry/RkBrepModel.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/extraction/CsgExtraction.h"

std::uint32_t RkBrepPrimitive::Extract(RkExtractParameters /*parameters*/, double /*tolerance*/,
                                       RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) {
    output.size = 0;
    if (!BrepModel) {
        return kRkExtractionMissingGeometry;
    }
    const RkgCountedPtr<RkRepresentationItem> copy(BrepModel->Clone());
    if (!copy) {
        return kRkExtractionFailed;
    }
    ApplyTransformationToItem(*copy, Transformation.Get());
    palvex::detail::SetBoundedName(*copy, GetMsgText(u"STEP:1006", u"Brep element"));
    palvex::detail::AppendExtracted(copy.GetPointer(), output);
    return 0;
}
