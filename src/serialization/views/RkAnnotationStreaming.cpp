// The annotation tree in its PRC form (504 to 506) and its native form: items
// that refer to one markup, sets with their children, tree elements with
// their linked items, reference frames with their rows.

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/annotations/RkAnnotationEntityReaders.h"
#include "model/RkView.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcReferences.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/views/AnnotationStreamingSupport.h"

namespace {

using palvex::detail::FailPrcRead;

// Writes and reads annotation items, sets and reference frames in two forms. Their WritePRC puts
// the type code, the base content, the fields of the class and then the user data, while the
// native Serialize begins with the type id. ReadPRC and Deserialize start behind that code or id,
// because the factory has already consumed it to choose the class. The two Prepare passes walk the
// tree and register its entities with the write context. Sets hold their children in the record
// and recurse into them, whereas items and reference frames only refer to markups and linked
// items.
constexpr std::uint32_t kItemCode = 504;
constexpr std::uint32_t kSetCode = 505;
constexpr std::uint32_t kReferenceFrameCode = 506;
// From it the native item names its markup by reference, not by its place
// in the markup block.
constexpr std::uint32_t kReferenceVersion = 6300;
// The least a child or a row takes in the stream.
constexpr std::uint32_t kEntryBits = 1;

// Every linked item the write locates, counted first and then written, so
// that the count is exactly what follows.
void WriteLinkedItemReferences(RkSerialization& stream, const RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& items) {
    // Three items of which one cannot be located give the count 2 and two references. With the
    // size of the source list as the count, the reader would take the data after the second
    // reference for a third one.
    RkgArray<RkReferenceUniqueIdentifier> located;
    palvex::detail::LocateEntities(stream, items, located);
    stream.WriteUnsignedInteger(located.size);
    for (std::uint32_t i = 0; i < located.size; ++i) {
        located.data[i].Write(stream);
    }
}

}  // namespace

// Entity.

void RkAnnotationEntity::WritePRC(RkSerialization& /*stream*/) {}

// The 0 is no sign of failure here, as it is in the reads: the overrides below also return 0 after
// a complete pass, and those that call this one do not test it.
std::uint32_t RkAnnotationEntity::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkStep::PrepareWritePRC(context);
    context.RegisterEntity(this);
    return 0;
}

std::uint32_t RkAnnotationEntity::ReadPRC(RkDeserialization& stream) {
    if (RkStep::ReadPRC(stream) == 0) {
        return 0;
    }
    // This runs when the base content is in but before a derived class reads its own fields: at
    // this point an item has no markup yet and a set none of its children.
    if (RkDeserializationContext* const context = stream.GetReadContext()) {
        context->FinishEntityRead(this);
    }
    return 1;
}

void RkAnnotationEntity::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    context.RegisterEntity(this);
}

// GetType() gives the id of the actual class, so a view set that comes through here writes its own
// id and ReadAnnotationEntity can make the right object directly. The native form therefore needs
// no subclass mark.
void RkAnnotationEntity::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    SerializeStepData(stream);
}

std::uint32_t RkAnnotationEntity::Deserialize(RkDeserialization& stream) { return RkStep::Deserialize(stream); }

// Item.

void RkAnnotationItem::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kItemCode, "PRC_TYPE_MKP_AnnotationItem");
    if (WriteBaseContent(stream) == 0) {
        palvex::detail::FailAnnotationWrite(stream);
        return;
    }
    // A null markup, or one the write does not locate, goes out as the default reference with
    // index -1. ReadOptionalReference turns that into null, so the item comes back without a
    // markup and the read still succeeds.
    palvex::detail::LocateEntity(stream, markup.GetPointer()).Write(stream);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkAnnotationItem::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkAnnotationEntity::PrepareWritePRC(context);
    if (markup) {
        markup->PrepareWritePRC(context);
    }
    return 0;
}

std::uint32_t RkAnnotationItem::ReadPRC(RkDeserialization& stream) {
    if (RkAnnotationEntity::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    RkPRCAllBase* target = nullptr;
    if (palvex::detail::ReadOptionalReference(stream, target) == 0) {
        return FailPrcRead(stream);
    }
    // A target of another type is dropped and the item stays without a markup. The native
    // Deserialize treats the same case as damage.
    markup = target != nullptr && target->IsOfType(kRkMarkupType) ? static_cast<RkMarkup*>(target) : nullptr;
    // The schema step for the type stands between the fields of the class and the user data; sets
    // and reference frames keep the same order.
    if (stream.ReadSchemaForType(kItemCode) == 0) {
        return PALVEX_TRACE_READ();
    }
    return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
}

void RkAnnotationItem::PrepareSerialize(RkSerializationWriteContext& context) {
    RkAnnotationEntity::PrepareSerialize(context);
    if (markup) {
        markup->PrepareSerialize(context);
    }
}

void RkAnnotationItem::Serialize(RkSerialization& stream) {
    RkAnnotationEntity::Serialize(stream);
    if (stream.GetVersion() >= kReferenceVersion) {
        palvex::detail::LocateEntity(stream, markup.GetPointer()).Write(stream);
        return;
    }
    // Old streams name the markup by its place in the markup block written.
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    const RkProductMarkupSerializationHelper* const block =
        context != nullptr ? context->CurrentMarkupHelper : nullptr;
    // The one value 0xFFFFFFFF covers a missing write context, a missing markup block and a null
    // markup, and a GetMarkupIndex result of that value ends the same way. Unlike the reference
    // form, this one has no number that says "no markup", so the write fails.
    const std::uint32_t index = block != nullptr && markup ? block->GetMarkupIndex(markup) : 0xFFFFFFFFu;
    if (index == 0xFFFFFFFFu) {
        palvex::detail::FailAnnotationWrite(stream);
        return;
    }
    stream.WriteInteger(static_cast<std::int32_t>(index));
}

std::uint32_t RkAnnotationItem::Deserialize(RkDeserialization& stream) {
    if (RkAnnotationEntity::Deserialize(stream) == 0) {
        return 0;
    }
    if (stream.GetVersion() >= kReferenceVersion) {
        RkPRCAllBase* target = nullptr;
        if (palvex::detail::ReadOptionalReference(stream, target) == 0) {
            return FailPrcRead(stream);
        }
        // A null target passes this test and leaves the item without a markup, since the cast of a
        // null pointer is null.
        if (target != nullptr && !target->IsOfType(kRkMarkupType)) {
            return FailPrcRead(stream);
        }
        markup = static_cast<RkMarkup*>(target);
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return FailPrcRead(stream);
    }
    const RkDeserializationContext* const context = stream.GetReadContext();
    const RkProductMarkupSerializationHelper* const block =
        context != nullptr ? context->CurrentMarkupHelper : nullptr;
    // No read context, no current markup block and a null from GetMarkup all end as damage: in
    // this form an item cannot come back without its markup.
    RkMarkup* const found = block != nullptr ? block->GetMarkup(index) : nullptr;
    if (found == nullptr) {
        return FailPrcRead(stream);
    }
    markup = found;
    return 1;
}

// Set.

void RkAnnotationSet::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kSetCode, "PRC_TYPE_MKP_AnnotationSet");
    if (WriteBaseContent(stream) == 0) {
        palvex::detail::FailAnnotationWrite(stream);
        return;
    }
    // The count includes empty entries, so an empty child must put something too: the 0 that
    // ReadPrcAnnotationEntity takes for "no entity". The children A, null, B go out as 3, A, 0, B.
    stream.WriteUnsignedInteger(entities.size);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkAnnotationEntity* const child = entities.data[i].GetPointer()) {
            child->WritePRC(stream);
        } else {
            stream.WriteUnsignedInteger(0);
        }
    }
    // Code 505 is the same for a subclass that writes through here, so the actual type id travels
    // in the user data. ReadPRC keeps it as the mark from which ReplaceBySubclass later makes the
    // right class.
    const std::uint32_t type = GetType();
    palvex::detail::WritePrcUserData(stream, *this, [type](RkSerialization& s) { s.WriteTypeId(type); });
}

std::uint32_t RkAnnotationSet::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkAnnotationEntity::PrepareWritePRC(context);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkAnnotationEntity* const child = entities.data[i].GetPointer()) {
            child->PrepareWritePRC(context);
        }
    }
    return 0;
}

std::uint32_t RkAnnotationSet::ReadPRC(RkDeserialization& stream) {
    if (RkAnnotationEntity::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkAnnotationEntity> child;
        if (ReadPrcAnnotationEntity(stream, child) == 0) {
            return PALVEX_TRACE_READ();
        }
        // Empty children and passed-over entities leave no gap: 3, A, 0, B gives the two entries A
        // and B. `count` is thus only an upper bound for the list, and positions can differ from
        // those in the written set.
        if (child && !palvex::detail::AppendChild(stream, entities, count, child)) {
            return 0;
        }
    }
    if (stream.ReadSchemaForType(kSetCode) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The object being read is already a plain set and cannot change its own class, so the id is
    // only put down here. The plain set's own id is not kept, which is how ReplaceBySubclass knows
    // to leave such a set as it is.
    return palvex::detail::ReadPrcUserData(stream, *this, [this](RkDeserialization& s, std::uint32_t /*bits*/) {
        std::uint32_t type = 0;
        if (s.ReadTypeId(type) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (type != kRkAnnotationSetType) {
            palvex::detail::SetSubclassTypeId(*this, type);
        }
        return 1u;
    });
}

void RkAnnotationSet::PrepareSerialize(RkSerializationWriteContext& context) {
    RkAnnotationEntity::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkAnnotationEntity* const child = entities.data[i].GetPointer()) {
            child->PrepareSerialize(context);
        }
    }
}

void RkAnnotationSet::Serialize(RkSerialization& stream) {
    RkAnnotationEntity::Serialize(stream);
    stream.WriteUnsignedInteger(entities.size);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkAnnotationEntity* const child = entities.data[i].GetPointer()) {
            child->Serialize(stream);
        } else {
            stream.WriteTypeId(0);
        }
    }
}

std::uint32_t RkAnnotationSet::Deserialize(RkDeserialization& stream) {
    if (RkAnnotationEntity::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return FailPrcRead(stream);
    }
    // The children gather in a local list that reaches `entities` only after the last one is read,
    // so a failure halfway leaves the member as it was. ReadPRC appends to `entities` directly
    // instead.
    RkAnnotationEntityList read;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkAnnotationEntity> child;
        if (ReadAnnotationEntity(stream, child) == 0) {
            return PALVEX_TRACE_READ();
        }
        // A type id 0 keeps its place as an empty child.
        if (!palvex::detail::AppendChild(stream, read, count, child)) {
            return 0;
        }
    }
    palvex::detail::TakeArray(entities, read);
    return 1;
}

// View set.

void RkAnnotationViewSet::WritePRC(RkSerialization& stream) {
    // A view set can be written only once SetView has given it a view. The test stands before the
    // first value, so a refused set leaves the failed status but no half record of its own.
    if (view == nullptr) {
        palvex::detail::FailAnnotationWrite(stream);
        return;
    }
    RkAnnotationSet::WritePRC(stream);
}

void RkAnnotationViewSet::Serialize(RkSerialization& stream) {
    // The same rule as in WritePRC, tested before the type id goes out.
    if (view == nullptr) {
        palvex::detail::FailAnnotationWrite(stream);
        return;
    }
    RkAnnotationSet::Serialize(stream);
}

// Tree element.

void RkAnnotationTreeElement::WritePRC(RkSerialization& /*stream*/) {}

std::uint32_t RkAnnotationTreeElement::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkAnnotationEntity::PrepareWritePRC(context);
}

std::uint32_t RkAnnotationTreeElement::ReadPRC(RkDeserialization& stream) {
    if (RkAnnotationEntity::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // With `emptyFails` false a foreign entity in the list is passed over. A target that is no
    // linked item is ignored as well: the callback answers true so that the references behind it
    // are still read.
    return palvex::detail::ReadReferenceList(stream, false, [&](RkPRCAllBase& target) {
        if (!target.IsOfType(kRkMarkupLinkedItemType)) {
            return true;
        }
        const RkgCountedPtr<RkMarkupLinkedItem> item(static_cast<RkMarkupLinkedItem*>(&target));
        // Growing the list may run out of memory, so the append goes through GuardAllocation,
        // whose false then ends the list read. An item that is referred to twice is appended
        // twice.
        return palvex::detail::GuardAllocation(stream, [&] {
            linkedItems.Append(item);
            return true;
        });
    });
}

void RkAnnotationTreeElement::PrepareSerialize(RkSerializationWriteContext& context) {
    RkAnnotationEntity::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        if (RkMarkupLinkedItem* const item = linkedItems.data[i].GetPointer()) {
            item->PrepareSerialize(context);
        }
    }
}

// The native form carries no linked items and no count for them, and Deserialize accordingly reads
// none. What a reference frame adds follows directly behind the step data.
void RkAnnotationTreeElement::Serialize(RkSerialization& stream) { RkAnnotationEntity::Serialize(stream); }

std::uint32_t RkAnnotationTreeElement::Deserialize(RkDeserialization& stream) {
    return RkAnnotationEntity::Deserialize(stream);
}

// Reference frame.

void RkReferenceFrame::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kReferenceFrameCode, "PRC_TYPE_MKP_AnnotationReference");
    if (WriteBaseContent(stream) == 0) {
        palvex::detail::FailAnnotationWrite(stream);
        return;
    }
    WriteLinkedItemReferences(stream, LinkedItems());
    // The rows travel in the user data here, behind the linked items that make up the regular
    // fields of 506. In the native form they are part of the record itself.
    palvex::detail::WritePrcUserData(stream, *this, [this](RkSerialization& s) { palvex::detail::WriteRows(s, rows); });
}

// The tree element part reads the base content and the linked items. The schema step and the rows
// must come after it, in the order WritePRC laid them down.
std::uint32_t RkReferenceFrame::ReadPRC(RkDeserialization& stream) {
    if (RkAnnotationTreeElement::ReadPRC(stream) == 0) {
        return 0;
    }
    if (stream.ReadSchemaForType(kReferenceFrameCode) == 0) {
        return PALVEX_TRACE_READ();
    }
    return palvex::detail::ReadPrcUserData(stream, *this, [this](RkDeserialization& s, std::uint32_t /*bits*/) {
        return palvex::detail::ReadRows(s, rows);
    });
}

void RkReferenceFrame::Serialize(RkSerialization& stream) {
    RkAnnotationTreeElement::Serialize(stream);
    palvex::detail::WriteRows(stream, rows);
}

// The linked items stay empty after a native read; only the step data and the rows come back.
std::uint32_t RkReferenceFrame::Deserialize(RkDeserialization& stream) {
    if (RkAnnotationTreeElement::Deserialize(stream) == 0) {
        return 0;
    }
    return palvex::detail::ReadRows(stream, rows);
}
