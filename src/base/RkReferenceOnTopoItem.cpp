/*
 * Manages a reference to B-rep items held both as pointers and as indices, and moves it to new
 * B-rep data after a conversion. RetargetFaces reads the record left on each old face, looks the
 * listed numbers up in the new data through the face access hook, and rebuilds both lists. The old
 * data must stay reachable until that is done, because old indices are resolved through it.
 */
#include "base/RkReferenceOnTopoItem.h"

#include "base/hooks/RkBrepFaceAccess.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"

namespace {

// The key of the record a B-rep conversion leaves on each old face.
constexpr std::uint32_t kConvertedFacesKey = 106;

// Null data or an unset hook gives null, which the callers treat as no such face.
RkStep* FaceAt(const RkgCountedPtr<RkStep>& data, std::uint32_t number) {
    const auto faceAt = palvex::detail::BrepFaces().faceAt;
    return data.IsNull() || faceAt == nullptr ? nullptr : faceAt(*data, number);
}

// The indices of the faces the old face became; null without a record.
const RkgArray<std::uint32_t>* ConvertedFaces(const RkStep& face) {
    const RkgCountedPtr<RkgAdditionalData> record = face.GetAdditionalData(kConvertedFacesKey);
    // The type test makes the cast below valid.
    if (record.IsNull() || !record->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return nullptr;
    }
    // The face keeps the record alive.
    return &static_cast<const RkgAdditionalDataBaseTypes&>(*record).words;
}

}  // namespace

// The item pointers are copied as they are, so both references designate the same items. The
// trailing words are not listed and keep their zero default.
RkReferenceOnTopoItem::RkReferenceOnTopoItem(const RkReferenceOnTopoItem& other)
    : RkStep(other),
      brepData(other.brepData),
      second(other.second),
      third(other.third),
      items(other.items),
      itemKind(other.itemKind),
      indices(other.indices) {}

RkReferenceOnTopoItem::~RkReferenceOnTopoItem() {
    indices.Clear();
    items.Clear();
    third.Release();
    second.Release();
    brepData.Release();
}

RKG_DEFINE_KIND(RkReferenceOnTopoItem, kRkReferenceOnTopoItemType)

std::uint32_t RkReferenceOnTopoItem::GetPRCType() const { return 206; }

std::uint32_t RkReferenceOnTopoItem::RetargetFaces(const RkgCountedPtr<RkStep>& newBrepData) {
    if (itemKind != kRkFaceType) {
        return 0;
    }
    // Results gather in local lists, so a null item that raises leaves the reference as it was.
    RkgArray<RkStep*> newItems;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkStep& item = palvex::detail::NonNull(items.data[i]);
        const RkgArray<std::uint32_t>* const became = ConvertedFaces(item);
        // A face without a record is dropped, not carried over.
        if (became == nullptr || !item.IsOfType(kRkFaceType)) {
            continue;
        }
        for (std::uint32_t k = 0; k < became->size; ++k) {
            // A record of 4 and 7 turns one old face into two; a number with no face in the new
            // data is left out.
            if (RkStep* const face = FaceAt(newBrepData, became->data[k])) {
                newItems.Append(face);
            }
        }
    }
    RkgArray<std::uint32_t> newIndices;
    // Without old data no index can be resolved, and the new index list ends empty.
    for (std::uint32_t i = 0; i < indices.size && !brepData.IsNull(); ++i) {
        const RkStep* const old = FaceAt(brepData, indices.data[i]);
        const RkgArray<std::uint32_t>* const became = old != nullptr ? ConvertedFaces(*old) : nullptr;
        for (std::uint32_t k = 0; became != nullptr && k < became->size; ++k) {
            if (FaceAt(newBrepData, became->data[k]) != nullptr) {
                // Duplicates stay: two old faces that both became 4 enter 4 twice.
                newIndices.Append(became->data[k]);
            }
        }
    }
    items = newItems;
    indices = newIndices;
    brepData = newBrepData;
    second.Release();
    third.Release();
    return 0;
}
