/*
 * Keeps a single value on an object as an additional-data entry, used both as a visited mark and
 * as a list position. MarkIndex finds the entry, and the set, get and clear functions build on it.
 * VisitMarkScope adds cleanup by recording the objects it marked. Since both uses share one entry,
 * an object holding a position counts as visited, and clearing either clears both.
 */
#include "model/structure/RkVisitMarks.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"

namespace {

// Answers the position of the first matching entry, or -1 when there is none or no list. The
// position holds only until the list changes.
std::int32_t MarkIndex(const RkgObjectWithAdditionalData& object) {
    const RkgAdditionalDataList* list = object.GetAdditionalDataList();
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        const RkgAdditionalData* entry = list->data[i].GetPointer();
        // Both key and type must match; the type test is what makes the static_casts in the
        // callers valid.
        if (entry != nullptr && entry->GetKey() == kRkVisitMarkKey && entry->IsOfType(RkgAdditionalDataBaseTypesType)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

bool SetVisitMark(RkgObjectWithAdditionalData* object, std::uint32_t value) {
    // An existing mark keeps its value; SetProductDefinitionIndex is the one that overwrites.
    if (object == nullptr || MarkIndex(*object) >= 0) {
        return false;
    }
    auto* mark = new RkgAdditionalDataBaseTypes(kRkVisitMarkKey, 1, 0);
    mark->words.Append(value);
    object->AddAdditionalData(mark);
    return true;
}

bool GetVisitMark(const RkgObjectWithAdditionalData* object, std::uint32_t* value) {
    if (object == nullptr) {
        return false;
    }
    const std::int32_t index = MarkIndex(*object);
    if (index < 0) {
        return false;
    }
    const auto* mark = static_cast<const RkgAdditionalDataBaseTypes*>(
        object->GetAdditionalDataList()->data[index].GetPointer());
    // A mark with another number of values still answers true but leaves the caller's variable as
    // it was, so preset it.
    if (value != nullptr && mark->words.size == 1) {
        *value = mark->words.data[0];
    }
    return true;
}

void ClearVisitMark(RkgObjectWithAdditionalData* object) {
    if (object == nullptr) {
        return;
    }
    const std::int32_t index = MarkIndex(*object);
    if (index >= 0) {
        object->RemoveAdditionalDataAt(static_cast<std::uint32_t>(index));
    }
}

void SetProductDefinitionIndex(RkgObjectWithAdditionalData& definition, std::uint32_t index) {
    const std::int32_t at = MarkIndex(definition);
    if (at < 0) {
        SetVisitMark(&definition, index);
        return;
    }
    auto* mark =
        static_cast<RkgAdditionalDataBaseTypes*>(definition.GetAdditionalDataList()->data[at].GetPointer());
    // Clearing first leaves exactly one value, which the getter requires: a mark holding 9 that is
    // set to 4 then reads 4.
    mark->words.Clear();
    mark->words.Append(index);
}

bool GetProductDefinitionIndex(const RkgObjectWithAdditionalData& definition, std::uint32_t& index) {
    const std::int32_t at = MarkIndex(definition);
    if (at < 0) {
        return false;
    }
    const auto* mark =
        static_cast<const RkgAdditionalDataBaseTypes*>(definition.GetAdditionalDataList()->data[at].GetPointer());
    // Stricter than GetVisitMark, which would answer true here.
    if (mark->words.size != 1) {
        return false;
    }
    index = mark->words.data[0];
    return true;
}

void ClearProductDefinitionIndex(RkgObjectWithAdditionalData& definition) { ClearVisitMark(&definition); }

namespace palvex::detail {

VisitMarkScope::~VisitMarkScope() {
    // The list holds plain pointers, so marked objects must outlive the scope.
    for (std::uint32_t i = 0; i < marked.size; ++i) {
        ClearVisitMark(marked.data[i]);
    }
}

bool VisitMarkScope::Mark(RkgObjectWithAdditionalData* object, std::uint32_t value) {
    // Refused objects are not recorded, so an inner scope leaves an outer scope's marks in place.
    if (object == nullptr || GetVisitMark(object, nullptr)) {
        return false;
    }
    // Recorded first: a mark is never left behind unrecorded.
    marked.Append(object);
    SetVisitMark(object, value);
    return true;
}

}  // namespace palvex::detail
