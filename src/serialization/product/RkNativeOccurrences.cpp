// Native records of the two product-tree nodes: occurrences and part
// definitions. Their tree links travel in the model file's occurrence
// records; these records carry only each node's own content.

#include "serialization/product/RkNativeOccurrences.h"

#include <cstdint>

#include "base/output/RkOutputFunctions.h"
#include "base/RkTypeIds.h"
#include "geometry/RkTransformation3d.h"
#include "visual/RkFilter.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkReferencableTypes.h"
#include "serialization/product/RkEntityKeyRecords.h"
#include "serialization/items/RkItemBlockRecord.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkProductInformationRecords.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkStandardStreaming.h"

namespace {

// From this version the views of an owner have no native form.
constexpr std::uint32_t kViewlessVersion = 6300;
// Below this version an occurrence writes the constant Boolean of row 7.
constexpr std::uint32_t kConstantFlagVersion = 6300;
// From this version a referencable entity's base block is the PRC base content.
constexpr std::uint32_t kPrcBaseContentVersion = 6300;
// Smallest coded size of a list element: a type id of 0.
constexpr std::uint32_t kEntryBits = 1;

// The readers below return this value as their own result, and their callers take 0 as failure, so
// one expression both sets the input status and ends the read.
std::uint32_t Damaged(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// Acts only while the status is still 0, so an earlier error is never replaced, and does nothing
// without an output. It does not stop the write: callers go on and emit the remaining fields.
void MarkWriteFailed(RkSerialization& stream) {
    if (stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
}

// Each filter's content after a count.
void WriteFilters(const RkgArray<RkgCountedPtr<RkFilter>>& filters, RkSerialization& stream) {
    // Entries are used without a null test, so the list must hold none.
    stream.WriteUnsignedInteger(filters.size);
    for (std::uint32_t i = 0; i < filters.size; ++i) {
        filters.data[i]->Serialize(stream);
    }
}

// Gives 1 or 0, with the damaged status already set on 0. A caller can therefore return 0 at once
// without calling Damaged again.
std::uint32_t ReadFilter(RkDeserialization& stream, RkFilter& out) {
    return out.Deserialize(stream) != 0 ? 1 : Damaged(stream);
}

// Boolean has-standard, then the norm's record (its type id first).
void WriteStandard(RkNorme* norm, RkSerialization& stream) {
    stream.WriteBoolean(norm != nullptr ? 1 : 0);
    if (norm != nullptr) {
        norm->Serialize(stream);
    }
}

// Clears `out` first, so a stream without a standard succeeds with a null pointer.
std::uint32_t ReadStandardFlagged(RkDeserialization& stream, RkgCountedPtr<RkNorme>& out) {
    out = nullptr;
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    // The || binds tighter than the ?:, so the result is 1 when the flag is 0 or when the standard
    // was created. Damaged runs only when the flag was set and the creation failed.
    return has == 0 || CreateStandardFromTypeId(stream, out) != 0 ? 1 : Damaged(stream);
}

// Passed as the `add` callback of ReadNativeViews. The cast is unchecked: the owner given along
// with it must be an occurrence, as it is in RkProductOccurence::Deserialize.
void AddOccurrenceView(RkPRCAllBase* owner, const RkgCountedPtr<RkView>& view) {
    static_cast<RkProductOccurence*>(owner)->AddView(view);
}

// The part definition's counterpart, with the same condition: the owner must really be an
// RkPartDefinition.
void AddPartView(RkPRCAllBase* owner, const RkgCountedPtr<RkView>& view) {
    static_cast<RkPartDefinition*>(owner)->AddView(view);
}

void AddPartDrawing(RkPRCAllBase* owner, const RkgCountedPtr<RkDrawing>& drawing) {
    static_cast<RkPartDefinition*>(owner)->AddDrawing(drawing);
}

}  // namespace

namespace palvex::detail {

// Word3 is signed while the reading mode is handled as unsigned. ReadNativeProductInformation
// casts it back, so a mode of 0xFFFFFFFF travels as -1 and returns unchanged.
ProductStatusRecord StatusRecordOf(const RkProductStatus& status) {
    ProductStatusRecord record;
    record.Word1 = status.flags;
    record.Word2 = status.status;
    record.Word3 = static_cast<std::int32_t>(status.readingMode);
    return record;
}

// Reads into a local record and a local pointer. `out` and `status` change only after the whole
// read succeeded, so a failure leaves the caller's values as they were. The record starts from the
// current status, not from zeros.
std::uint32_t ReadNativeProductInformation(RkDeserialization& stream, RkgOwnedPtr<RkProductInformation>& out,
                                           RkProductStatus& status) {
    ProductStatusRecord record = StatusRecordOf(status);
    RkgOwnedPtr<RkProductInformation> information;
    if (ReadProductInformation(stream, information, record) == 0) {
        return Damaged(stream);
    }
    out = information.Detach();
    status.flags = record.Word1;
    status.status = record.Word2;
    status.readingMode = static_cast<std::uint32_t>(record.Word3);
    return 1;
}

// Writes the CAD identifier only when the persistent one is 0; otherwise the field is absent from
// the stream with no marker. The reader has to reach the same decision from the base block alone,
// so this must follow SerializeStepData and its condition must stay in step with
// ReadNativeCadIdentifier.
void WriteNativeCadIdentifier(const RkStep& entity, RkSerialization& stream) {
    const RkSpecificBaseData* record = entity.GetSpecificBaseData();
    // From 6300 the base block of a referencable entity is the PRC base
    // content, whose read always gives the entity a record: the reader then
    // takes an identifier whether or not the writer had a record.
    const bool readerHasRecord = record != nullptr || (stream.GetVersion() >= kPrcBaseContentVersion &&
                                                       IsReferencablePrcType(entity.GetPRCType()));
    // Example: an entity without a record writes nothing here at version 6299. At 6300, if its
    // type is referencable, it goes on with a default triple.
    if (!readerHasRecord) {
        return;
    }
    const RkIdentifierTriple identifiers = record != nullptr ? record->Identifiers() : RkIdentifierTriple{};
    if (identifiers.CadPersistentIdentifier == 0) {
        stream.WriteUnsignedInteger(identifiers.CadIdentifier);
    }
}

// Mirror of WriteNativeCadIdentifier, to be called after the base block, which settles whether the
// entity has a record and a persistent identifier.
bool ReadNativeCadIdentifier(RkStep& entity, RkDeserialization& stream) {
    RkSpecificBaseData* record = entity.GetSpecificBaseData();
    if (record == nullptr || record->Identifiers().CadPersistentIdentifier != 0) {
        // Nothing was written in these cases, so reading nothing is the success path. Taking a
        // value here would shift every later field.
        return true;
    }
    return stream.ReadUnsignedInteger(record->Identifiers().CadIdentifier) != 0;
}

// The count is written in every case, so the reader needs no version test. With three views at
// version 6300 the stream gets a count of 0 and the output is marked corrupted; with no views it
// gets the same 0 and the status stays as it was.
void WriteNativeViews(const RkViewList& views, RkSerialization& stream, RkPRCAllBase* owner) {
    if (stream.GetVersion() >= kViewlessVersion && views.size != 0) {
        stream.WriteUnsignedInteger(0);
        MarkWriteFailed(stream);
        return;
    }
    stream.WriteUnsignedInteger(views.size);
    for (std::uint32_t i = 0; i < views.size; ++i) {
        views.data[i]->Serialize(stream, owner);
    }
}

// The type id is consumed here, before the view's own Deserialize. Each view is handed to `add`
// only once fully read, so after a failure the owner keeps the views that came before the bad one.
std::uint32_t ReadNativeViews(RkDeserialization& stream, RkPRCAllBase* owner,
                              void (*add)(RkPRCAllBase* owner, const RkgCountedPtr<RkView>& view)) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t typeId = 0;
        if (stream.ReadTypeId(typeId) == 0 || typeId != kRkViewType) {
            return Damaged(stream);
        }
        RkgCountedPtr<RkView> view(new RkView());
        view->SetFlag(1);
        if (view->Deserialize(stream, owner) == 0) {
            return Damaged(stream);
        }
        add(owner, view);
    }
    return 1;
}

// Unlike views, drawings are created through the factory from their type id. The dynamic_cast
// rejects an object of another class, and a null object too, since casting null gives null.
// `object` holds the reference while the raw pointer is in use.
std::uint32_t ReadNativeDrawings(RkDeserialization& stream, RkPRCAllBase* owner,
                                void (*add)(RkPRCAllBase* owner, const RkgCountedPtr<RkDrawing>& drawing)) {
    std::uint32_t count = 0;
    if (!ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCountedObjectWithType> object;
        const std::uint32_t read = CreateObjectFromTypeId(stream, object);
        auto* drawing = dynamic_cast<RkDrawing*>(object.GetPointer());
        if (read == 0 || drawing == nullptr) {
            return Damaged(stream);
        }
        add(owner, RkgCountedPtr<RkDrawing>(drawing));
    }
    return 1;
}

// Writes nothing itself: it lets each markup, then that markup's linked items, prepare in the
// context. Null entries are skipped in both lists.
void PrepareNativeMarkups(const RkMarkupList& markups, RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        RkMarkup* markup = markups.data[i].GetPointer();
        if (markup == nullptr) {
            continue;
        }
        markup->PrepareSerialize(context);
        std::uint32_t count = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* links = markup->GetLinkedItems(count);
        for (std::uint32_t l = 0; l < count; ++l) {
            if (links[l].GetPointer() != nullptr) {
                links[l]->PrepareSerialize(context);
            }
        }
    }
}

// A missing tessellation and compressed B-rep mode give the same Boolean 0, so the reader cannot
// tell them apart and ends up without a tessellation in both cases.
void WriteNativeProductTessellation(RkProductTessellation* tessellation, RkSerialization& stream) {
    if (tessellation == nullptr || stream.IsBrepCompressed()) {
        stream.WriteBoolean(0);
        return;
    }
    stream.WriteBoolean(1);
    tessellation->SerializeTessellations(stream);
}

std::uint32_t ReadNativeProductTessellation(RkDeserialization& stream, RkgOwnedPtr<RkProductTessellation>& out) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    // `out` is left as it was, not cleared.
    if (has == 0) {
        return 1;
    }
    auto* tessellation = new RkProductTessellation();
    // `out` takes ownership before the content is read, so nothing leaks on failure, but the owner
    // then holds a partly read tessellation.
    out = tessellation;
    return tessellation->DeserializeTessellations(stream) != 0 ? 1 : Damaged(stream);
}

// Damaged has internal linkage; this gives the same failure path to code outside this source file.
std::uint32_t NativeRecordFailed(RkDeserialization& stream) { return Damaged(stream); }

// Sets the damaged status itself, so a caller that gets false only has to return.
bool ReadNativeListCount(RkDeserialization& stream, std::uint32_t& count) {
    if (!ReadCount(stream, kEntryBits, count)) {
        Damaged(stream);
        return false;
    }
    return true;
}

// Returns false only for an interrupted write. Left-out items mark the output as corrupted but
// still give true, so the caller writes the rest of the record.
bool WriteNativeItems(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items, RkSerialization& stream) {
    // An item of a class without native record would write nothing behind a
    // count that announces it: it is left out, and the write says so.
    std::uint32_t written = 0;
    // The count goes ahead of the items, so they are tested twice. Both loops must use the same
    // test: with five items, one of them without a native record, the count is 4 and the second
    // loop must write exactly four.
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (IsNativeFactoryType(items.data[i]->GetType())) {
            ++written;
        }
    }
    stream.WriteUnsignedInteger(written);
    if (written != items.size) {
        MarkWriteFailed(stream);
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (!IsNativeFactoryType(items.data[i]->GetType())) {
            continue;
        }
        {
            // The inner block ends the guard right after this item, before the interruption test
            // and before the next item gets its own guard.
            const WriteScaleGuard guard(&stream, items.data[i].GetPointer());
            items.data[i]->Serialize(stream);
        }
        // On an interruption the count already written may announce more items than follow. The
        // record is then incomplete, and the caller must write nothing more into it.
        if (NativeWriteInterrupted(stream)) {
            return false;
        }
    }
    return true;
}

// Calls notify11 on every call that finds the stream interrupted, so a caller should stop at the
// first true. The answer is true even without an observer or a slot to call.
bool NativeWriteInterrupted(RkSerialization& stream) {
    if (!stream.IsInterrupted()) {
        return false;
    }
    if (RkOutputFunctions* table = stream.Progress().observer; table != nullptr && table->notify11 != nullptr) {
        table->notify11();
    }
    return true;
}

}  // namespace palvex::detail

// ---- occurrences ----

void RkProductOccurence::Serialize(RkSerialization& stream) {
    // Without a model file not even the type id is written, which avoids an id with no content
    // behind it.
    if (stream.GetModelFile() != nullptr) {
        stream.WriteTypeId(kRkProductOccurenceType);
        SerializeContent(stream);
    }
}

// Field order is the format: Deserialize reads the same sequence with no tags between fields, so a
// change here needs the matching change there. The model file is tested again because this can be
// called without Serialize.
void RkProductOccurence::SerializeContent(RkSerialization& stream) {
    if (stream.GetModelFile() == nullptr) {
        return;
    }
    {
        // The item-block record, attached later, takes the key list's place.
        const palvex::detail::EntityKeyListScope keys(*this, stream);
        const palvex::detail::ItemBlockRecordScope blocks(*this, stream);
        // Both scopes cover only the base block and the identifier; they end before the product
        // information is written.
        SerializeStepData(stream);
        palvex::detail::WriteNativeCadIdentifier(*this, stream);
    }
    stream.WriteBoolean(productInformation ? 1 : 0);
    if (productInformation) {
        productInformation->Serialize(stream, palvex::detail::StatusRecordOf(status));
    }
    const bool itemBlocks = stream.IsItemBlockMode();
    stream.WriteBoolean(itemBlocks ? 1 : 0);
    // In item-block mode the record ends after this Boolean. The reader returns success on the
    // same flag, so nothing may be written behind it.
    if (itemBlocks) {
        return;
    }
    // Below 6300 the flag just written is followed by this second Boolean. Version 6299 gives 0
    // then 1, version 6300 only the 0.
    if (stream.GetVersion() < kConstantFlagVersion) {
        stream.WriteBoolean(1);
    }
    // The behaviour bit is not carried: the reader clears it.
    stream.WriteCharacter(0);
    // Every location reads back as a Cartesian one; another kind has no
    // form here, and the write says so rather than drop it silently.
    const auto* placement = dynamic_cast<const RkCartesianTransformation3d*>(location.Get());
    if (location && placement == nullptr) {
        MarkWriteFailed(stream);
    }
    stream.WriteBoolean(placement != nullptr ? 1 : 0);
    if (placement != nullptr) {
        placement->SerializeContent(stream);
    }
    stream.WriteUnsignedInteger(entityReferences.size);
    for (std::uint32_t i = 0; i < entityReferences.size; ++i) {
        entityReferences.data[i]->Serialize(stream);
    }
    RkProductOccurenceMarkupSerializationHelper markups(this);
    markups.Write(stream);
    palvex::detail::WriteNativeViews(views, stream, this);
    WriteStandard(standard.GetPointer(), stream);
    stream.WriteBoolean(entityFilter ? 1 : 0);
    if (entityFilter) {
        entityFilter->Serialize(stream);
    }
    WriteFilters(displayFilters, stream);
}

// Starts after the type id, which the caller has already consumed. Fields are stored as they are
// read, so a failed record leaves the occurrence partly filled.
std::uint32_t RkProductOccurence::Deserialize(RkDeserialization& stream) {
    if (stream.GetModelFile() == nullptr || RkStep::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    if (!palvex::detail::ReadNativeCadIdentifier(*this, stream)) {
        return Damaged(stream);
    }
    std::uint32_t flag = 0;
    if (stream.ReadBoolean(flag) == 0) {
        return Damaged(stream);
    }
    if (flag != 0) {
        if (palvex::detail::ReadNativeProductInformation(stream, productInformation, status) == 0) {
            // The status was set by the call, so 0 is returned directly.
            return 0;
        }
    }
    if (stream.ReadBoolean(flag) == 0) {
        return Damaged(stream);
    }
    if (flag != 0) {
        return 1;
    }
    // The value is dropped; reading it only moves the stream on. From 6300 the && stops before the
    // read, since the field is not there.
    if (stream.GetVersion() < kConstantFlagVersion && stream.ReadBoolean(flag) == 0) {
        return Damaged(stream);
    }
    std::uint8_t behaviour = 0;
    if (stream.ReadCharacter(behaviour) == 0 || stream.ReadBoolean(flag) == 0) {
        return Damaged(stream);
    }
    // Only bit 0 counts: a byte of 3 sets the flag, a byte of 2 clears it.
    SetFlag64((behaviour & 1) != 0);
    if (flag != 0) {
        auto* placement = new RkCartesianTransformation3d();
        // The occurrence owns the placement before its content is read, so the early return below
        // cannot leak it.
        location = placement;
        if (placement->Deserialize(stream) == 0) {
            return Damaged(stream);
        }
    }
    if (palvex::detail::ReadNativeRecords<RkStepEntityReference>(
            stream, kRkStepEntityReferenceType, [&](const RkgCountedPtr<RkStepEntityReference>& reference) {
                entityReferences.AppendUnique(reference);
                return true;
            }) == 0) {
        return 0;
    }
    std::uint32_t count = 0;
    // A markup block that fails leaves the stream where no later field
    // starts: the record fails with it.
    RkProductOccurenceMarkupSerializationHelper markups(this);
    if (markups.Read(stream) == 0 ||
        palvex::detail::ReadNativeViews(stream, this, &AddOccurrenceView) == 0) {
        return Damaged(stream);
    }
    // Read into a local pointer, so the current standard is replaced only after a successful read.
    // With the flag at 0 it becomes null.
    RkgCountedPtr<RkNorme> norm;
    if (ReadStandardFlagged(stream, norm) == 0) {
        return Damaged(stream);
    }
    standard = norm;
    if (stream.ReadBoolean(flag) == 0) {
        return Damaged(stream);
    }
    if (flag != 0) {
        auto* filter = new RkFilter();
        entityFilter = filter;
        if (ReadFilter(stream, *filter) == 0) {
            return 0;
        }
    }
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkFilter> filter(new RkFilter());
        // Appended before it is read: when the read fails, the last filter in the list is the
        // incomplete one.
        displayFilters.Append(filter);
        if (ReadFilter(stream, *filter) == 0) {
            return 0;
        }
    }
    return 1;
}

// ---- part definitions ----

void RkPartDefinition::Serialize(RkSerialization& stream) {
    if (stream.GetModelFile() != nullptr) {
        stream.WriteTypeId(kRkPartDefinitionType);
        SerializeContent(stream);
    }
}

// As for occurrences, the order of fields is the format that Deserialize follows: items, box,
// markups, views, drawings, tessellation.
void RkPartDefinition::SerializeContent(RkSerialization& stream) {
    if (stream.GetModelFile() == nullptr) {
        return;
    }
    SerializeStepData(stream);
    palvex::detail::WriteNativeCadIdentifier(*this, stream);
    if (!palvex::detail::WriteNativeItems(items, stream)) {
        // Reached only on an interruption. The box and everything after it are left out, because
        // the item list is already cut short.
        return;
    }
    box.Serialize(stream);
    RkPartDefinitionMarkupSerializationHelper markups(this);
    markups.Write(stream);
    palvex::detail::WriteNativeViews(views, stream, this);
    stream.WriteUnsignedInteger(drawings.size);
    // The reader creates each drawing from a leading type id, so each drawing's Serialize has to
    // begin with one.
    for (std::uint32_t i = 0; i < drawings.size; ++i) {
        drawings.data[i]->Serialize(stream);
    }
    palvex::detail::WriteNativeProductTessellation(tessellation.Get(), stream);
}

// Starts behind the type id, like the occurrence's read, and keeps whatever was stored before a
// failure.
std::uint32_t RkPartDefinition::Deserialize(RkDeserialization& stream) {
    if (stream.GetModelFile() == nullptr || RkStep::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    if (!palvex::detail::ReadNativeCadIdentifier(*this, stream)) {
        return Damaged(stream);
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCountedObjectWithType> object;
        const std::uint32_t read = CreateObjectFromTypeId(stream, object);
        auto* item = dynamic_cast<RkRepresentationItem*>(object.GetPointer());
        // An object the factory returns twice is listed once: a count of 3 with one repeat gives
        // two items. The item is added before `read` is tested, so one whose read failed stays in
        // the list although the record fails.
        if (item != nullptr && items.Find(RkgCountedPtr<RkRepresentationItem>(item)) < 0) {
            items.Append(RkgCountedPtr<RkRepresentationItem>(item));
        }
        if (read == 0 || item == nullptr) {
            return Damaged(stream);
        }
        // Runs for each item read successfully, repeats included, so the statistics can count more
        // than the list holds.
        CountReadEntityForStatistics(stream, item, 0);
    }
    if (box.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    RkPartDefinitionMarkupSerializationHelper markups(this);
    if (markups.Read(stream) == 0 || palvex::detail::ReadNativeViews(stream, this, &AddPartView) == 0) {
        return Damaged(stream);
    }
    if (palvex::detail::ReadNativeDrawings(stream, this, &AddPartDrawing) == 0) {
        return 0;
    }
    // The tessellation is the last field, so its result is the result of the whole record.
    return palvex::detail::ReadNativeProductTessellation(stream, tessellation);
}
