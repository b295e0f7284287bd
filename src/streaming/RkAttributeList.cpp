/*
 * Writes and reads the attributes block of an entity, with a writer and a matching reader for each
 * level: list, array of records, record, title and single value. The stream's mode picks the form
 * at the top. In item-block mode, entries go through their own serialization; otherwise they are
 * gathered into one modeller attribute array, which is coded as PRC records. Both forms start with
 * a count, so the list reader reads it before branching and passes it down. Write and read order
 * must stay in step, as the stream marks no field boundaries here. Readers return 0 on failure,
 * and callers pass it up.
 */
#include "streaming/RkAttributeList.h"

#include <new>
#include <string_view>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"

namespace {

constexpr std::u16string_view kReservedPrefix = u"__PRC_RESERVED_ATTRIBUTE";
constexpr std::uint32_t kModellerAttributesType = 1001002;
// The published two-part value: an Integer high part and an UnsignedInteger
// low part.
constexpr std::int32_t kTwoPartKind = 5;
// Smallest coded size of an attribute record and of a native entry.
constexpr std::uint32_t kRecordBits = 1;

// Matches by prefix, so a reserved title may carry any suffix. The null test comes first because a
// string view cannot be built from a null pointer.
bool IsReserved(const RkModellerAttribute& attribute) {
    const RkString title = attribute.GetTitle();
    return title.GetText() != nullptr && std::u16string_view(title.GetText()).starts_with(kReservedPrefix);
}

// The native form: every entry class writes its own type id first.
void WriteNativeEntry(const RkgAdditionalData& entry, RkSerialization& stream) { entry.Serialize(stream); }

// Marks the stream's input as damaged and returns the 0 that the readers use for failure, so a
// caller can fail in one statement.
int Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

int Traced(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return static_cast<int>(PALVEX_TRACE_READ());
}

}  // namespace

void WriteAttributeList(const RkgAdditionalDataList* list, RkSerialization& stream) {
    if (list == nullptr) {
        stream.WriteUnsignedInteger(0);
        return;
    }
    if (stream.IsItemBlockMode()) {
        // The count goes out ahead of the entries, so the list is walked twice. Both walks must
        // apply the same test, or the reader would expect a different number of entries than
        // follow. With three entries, one null and one with flag 2 at zero, the count is 1 and one
        // entry is written.
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i < list->size; ++i) {
            const RkgAdditionalData* entry = list->data[i].GetPointer();
            count += entry != nullptr && entry->GetFlag2() != 0 ? 1 : 0;
        }
        stream.WriteUnsignedInteger(count);
        for (std::uint32_t i = 0; i < list->size; ++i) {
            const RkgAdditionalData* entry = list->data[i].GetPointer();
            if (entry != nullptr && entry->GetFlag2() != 0) {
                WriteNativeEntry(*entry, stream);
            }
        }
        return;
    }
    // Without a write context the save-all setting counts as off, and only reserved attributes are
    // collected.
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    const bool saveAll = context != nullptr && context->FileInfo().SavesAttributes();
    RkArrayOfModellerAttributes collected;
    CollectPrcAttributes(*list, saveAll, collected);
    WriteAttributeArray(collected, stream);
}

std::uint32_t CollectPrcAttributes(const RkgAdditionalDataList& list, bool saveAll,
                                   RkArrayOfModellerAttributes& target) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const RkgAdditionalData* entry = list.data[i].GetPointer();
        if (entry == nullptr || entry->GetFlag2() == 0) {
            continue;
        }
        // With saveAll the entry is handed to the target for conversion whatever its key or type;
        // the narrower path below looks only inside modeller attribute arrays.
        if (saveAll) {
            target.AddFromAdditionalData(entry, 0);
            continue;
        }
        // Key and type must both match before the cast below, since another class could be stored
        // under the same key.
        if (entry->GetKey() != kRkModellerAttributesKey || !entry->IsOfType(kModellerAttributesType)) {
            continue;
        }
        const auto& attributes = static_cast<const RkArrayOfModellerAttributes*>(entry)->attributes;
        for (std::uint32_t j = 0; j < attributes.size; ++j) {
            if (IsReserved(attributes.data[j])) {
                target.attributes.Append(attributes.data[j]);
            }
        }
    }
    return 1;
}

int ReadAttributeList(std::unique_ptr<RkgAdditionalDataList>& out, RkDeserialization& stream) {
    // The old list is dropped first, so a failure on the count leaves null and not the caller's
    // previous attributes.
    out.reset();
    std::uint32_t count = 0;
    if (stream.ReadUnsignedInteger(count) == 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    if (count == 0) {
        return 1;
    }
    auto list = std::make_unique<RkgAdditionalDataList>();
    if (stream.IsItemBlockMode()) {
        // The count comes from the input, so it is tested against what the input can hold, at a
        // minimum of one bit per entry, before the loop relies on it.
        if (!palvex::detail::CountFits(*stream.GetInput(), count, kRecordBits)) {
            return Traced(stream);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            RkgCountedPtr<RkgAdditionalData> entry;
            if (stream.ReadAdditionalData(entry) == 0) {
                // The entries read before the failure are still handed over, so a caller can get a
                // partial list together with a return of 0.
                out = std::move(list);
                return Failed(stream);
            }
            // An entry may be read successfully and still yield no object; it is left out, so the
            // list can end up shorter than the count.
            if (entry.GetPointer() != nullptr) {
                list->Append(entry);
            }
        }
        out = std::move(list);
        return 1;
    }
    RkgCountedPtr<RkArrayOfModellerAttributes> array(new RkArrayOfModellerAttributes());
    if (ReadAttributeArray(*array.GetPointer(), stream, count) == 0) {
        out = std::move(list);
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    // Records that were all skipped leave nothing: no list, as for a block
    // of count 0.
    if (array.GetPointer()->attributes.size == 0) {
        return 1;
    }
    // In bit-array-only mode the whole array becomes a single entry of the list. Otherwise its
    // attributes are distributed over the list as additional data, which may add nothing; the size
    // test below then keeps `out` null.
    if (stream.IsBitArrayOnly()) {
        list->Append(RkgCountedPtr<RkgAdditionalData>(array.GetPointer()));
    } else {
        array.GetPointer()->DistributeToAdditionalData(*list);
    }
    if (list->size != 0) {
        out = std::move(list);
    }
    return 1;
}

std::uint32_t WriteAttributeArray(const RkArrayOfModellerAttributes& array, RkSerialization& stream) {
    stream.WriteUnsignedInteger(array.attributes.size);
    for (std::uint32_t i = 0; i < array.attributes.size; ++i) {
        WritePrcAttribute(array.attributes.data[i], stream);
    }
    return 1;
}

// The caller has already read `count`, although WriteAttributeArray writes it itself. Likewise the
// type code of each record is consumed here, not in ReadPrcAttribute.
int ReadAttributeArray(RkArrayOfModellerAttributes& array, RkDeserialization& stream, std::uint32_t count) {
    if (!palvex::detail::CountFits(*stream.GetInput(), count, kRecordBits)) {
        return Traced(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0;
        if (stream.ReadUnsignedInteger(type) == 0) {
            return Traced(stream);
        }
        // A record of another type must be read past in full, or the next type code would be taken
        // from the middle of it. Skipped records add nothing, so the array may hold fewer than
        // `count` attributes.
        if (type != kPrcAttributeType) {
            if (palvex::detail::SkipPrcEntity(stream, type) == 0) {
                return Traced(stream);
            }
            continue;
        }
        // Room is made only when a record is about to be stored in a full array, so skipped
        // records cost no storage.
        if (array.attributes.size == array.attributes.capacity) {
            array.attributes.Reserve(palvex::detail::NextListCapacity(array.attributes.capacity, count,
                                                                      sizeof(RkModellerAttribute)));
        }
        // The empty attribute is appended first and filled in place, which avoids copying its
        // values. If the read fails, the partly filled attribute remains as the last element.
        array.attributes.Append(RkModellerAttribute());
        if (ReadPrcAttribute(array.attributes.data[array.attributes.size - 1], stream) == 0) {
            return Traced(stream);
        }
    }
    return 1;
}

std::uint32_t WritePrcAttribute(const RkModellerAttribute& attribute, RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPrcAttributeType, "PRC_TYPE_MISC_Attribute");
    WriteAttributeTitle(attribute, stream);
    stream.WriteUnsignedInteger(attribute.values.size);
    for (std::uint32_t i = 0; i < attribute.values.size; ++i) {
        WriteSingleAttribute(attribute.values.data[i], stream);
    }
    return 1;
}

int ReadPrcAttribute(RkModellerAttribute& attribute, RkDeserialization& stream) {
    if (ReadAttributeTitle(attribute, stream) == 0) {
        return 0;
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kRecordBits, count)) {
        return Failed(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each value is read into a fresh local and appended only once complete, so a failure
        // leaves just the whole values before it.
        RkSingleModellerAttribute value;
        if (ReadSingleAttribute(value, stream) == 0) {
            return 0;
        }
        if (attribute.values.size == attribute.values.capacity) {
            attribute.values.Reserve(palvex::detail::NextListCapacity(attribute.values.capacity, count,
                                                                      sizeof(RkSingleModellerAttribute)));
        }
        attribute.values.Append(value);
    }
    // Schema data for this record type is read after the last value, even when there are no
    // values, so that the stream stands at the next record.
    if (stream.ReadSchemaForType(kPrcAttributeType) == 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    return 1;
}

std::uint32_t WriteAttributeTitle(const RkAttributeEntry& entry, RkSerialization& stream) {
    // The flag tells the reader which form follows: 1 for a numeric id, 0 for text.
    stream.WriteBool(entry.IsTitleId() ? 1 : 0);
    if (entry.IsTitleId()) {
        return stream.WriteUnsignedInteger(entry.GetTitleId());
    }
    return stream.WriteString(entry.GetTitleText());
}

int ReadAttributeTitle(RkAttributeEntry& entry, RkDeserialization& stream) {
    std::uint8_t isId = 0;
    if (stream.ReadBool(isId) == 0) {
        return Failed(stream);
    }
    if (isId != 0) {
        std::uint32_t id = 0;
        if (stream.ReadUnsignedInteger(id) == 0) {
            return Failed(stream);
        }
        entry.SetTitleId(id);
        return 1;
    }
    RkString title;
    if (stream.ReadString(title) == 0) {
        return Failed(stream);
    }
    entry.SetTitle(title);
    return 1;
}

std::uint32_t WriteSingleAttribute(const RkSingleModellerAttribute& attribute, RkSerialization& stream) {
    WriteAttributeTitle(attribute, stream);
    const std::uint32_t kind = attribute.AttributeType();
    // The kind precedes the value because the reader chooses the payload's coding by it. A kind
    // without a case below is written as title and kind alone.
    stream.WriteInteger(static_cast<std::int32_t>(kind));
    switch (kind) {
        case RkSingleModellerAttribute::kInteger:
            // The word holds the integer's bit pattern: -1 is kept as 0xFFFFFFFF and cast back to
            // -1 here, and the reader makes the opposite cast.
            return stream.WriteInteger(static_cast<std::int32_t>(attribute.value.word));
        case RkSingleModellerAttribute::kReal:
            return stream.WriteDouble(attribute.value.real);
        case RkSingleModellerAttribute::kTime:
            return stream.WriteUnsignedInteger(attribute.value.word);
        case RkSingleModellerAttribute::kText:
            return stream.WriteAnsiString(attribute.value.text);
        default:
            return 1;
    }
}

int ReadSingleAttribute(RkSingleModellerAttribute& attribute, RkDeserialization& stream) {
    if (ReadAttributeTitle(attribute, stream) == 0) {
        return 0;
    }
    std::int32_t kind = 0;
    if (stream.ReadInteger(kind) == 0) {
        return Failed(stream);
    }
    // The value is built apart from the attribute, which keeps its old kind and value if the
    // payload cannot be read. Its title has been replaced by then.
    RkSingleModellerAttribute::Value value{0};
    switch (kind) {
        case RkSingleModellerAttribute::kNone:
            break;
        case RkSingleModellerAttribute::kInteger: {
            std::int32_t v = 0;
            if (stream.ReadInteger(v) == 0) {
                return Failed(stream);
            }
            value.word = static_cast<std::uint32_t>(v);
            break;
        }
        case RkSingleModellerAttribute::kReal:
            if (stream.ReadDouble(value.real) == 0) {
                return Failed(stream);
            }
            break;
        case RkSingleModellerAttribute::kTime:
            if (stream.ReadUnsignedInteger(value.word) == 0) {
                return Failed(stream);
            }
            break;
        case RkSingleModellerAttribute::kText: {
            char* text = nullptr;
            if (stream.ReadAnsiString(text) == 0) {
                return 0;
            }
            value.text = text;
            break;
        }
        case kTwoPartKind: {
            std::int32_t high = 0;
            std::uint32_t low = 0;
            if (stream.ReadInteger(high) == 0 || stream.ReadUnsignedInteger(low) == 0) {
                // Both parts must be consumed even though they are dropped, since the next value
                // starts right after them. The kind then becomes kNone, so no later code looks for
                // a payload.
                return Failed(stream);
            }
            PALVEX_TRACE_READ();
            kind = RkSingleModellerAttribute::kNone;
            break;
        }
        default:
            return Traced(stream);
    }
    // The text of an earlier value goes; the title stays.
    attribute.SetTextValue(nullptr);
    // Kind and value are set together, because the kind tells which member of the value is in use.
    // A text is stored as the pointer that was read, without a copy here.
    attribute.kind = static_cast<std::uint32_t>(kind);
    attribute.value = value;
    return 1;
}
