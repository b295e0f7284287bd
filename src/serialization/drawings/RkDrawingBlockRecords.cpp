// The native records of drawing blocks and operators: the item's data,
// then the entities, markups and nested blocks a block holds and the
// graphics records it kept of released entities; an operator adds its
// operand and kind.

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "streaming/RkMarkupReaders.h"
#include "serialization/drawings/CreateDrawingEntity.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/drawings/DrawingRecordSupport.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwEntity.h"
#include "visual/drawing/RkDrwOperator.h"

namespace {

using palvex::detail::FailPrcRead;

// From this version a block carries the graphics records it kept.
constexpr std::uint32_t kKeptGraphicsVersion = 5341;

}  // namespace

void RkDrawingRepresentationItem::SerializeContent(RkSerialization& stream) { SerializeItemData(stream); }

// ---- blocks ----

void RkDrawingBlock::PrepareSerialize(RkSerializationWriteContext& context) {
    // Walks the children before the write because some of them register in the context what their
    // records need later: RkDrwPicture, for one, announces its picture here and then writes the
    // index the context returns for it. Null entries are skipped here but still take a place in
    // the written lists.
    RkRepresentationItem::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkDrwEntity* const entity = entities.data[i].GetPointer(); entity != nullptr) {
            entity->PrepareSerialize(context);
        }
    }
    // Markups are left out of a short write, so they need no preparation there; entities and
    // nested blocks are written in both modes.
    if (context.ShortMode == 0) {
        for (std::uint32_t i = 0; i < markups.size; ++i) {
            if (RkMarkup* const markup = markups.data[i].GetPointer(); markup != nullptr) {
                markup->PrepareSerialize(context);
            }
        }
    }
    for (std::uint32_t i = 0; i < blocks.size; ++i) {
        if (RkDrawingBlock* const block = blocks.data[i].GetPointer(); block != nullptr) {
            block->PrepareSerialize(context);
        }
    }
    for (std::uint32_t i = 0; i < keptGraphics.size; ++i) {
        if (const RkSpecificBaseData* const record = keptGraphics.data[i]; record != nullptr) {
            record->PrepareSerialize(context);
        }
    }
}

void RkDrawingBlock::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkDrawingBlockType);
    SerializeContent(stream);
}

void RkDrawingBlock::SerializeContent(RkSerialization& stream) {
    // The type id stays in Serialize so that RkDrwOperator can reuse this content behind its own
    // id.
    RkDrawingRepresentationItem::SerializeContent(stream);
    palvex::detail::WriteDrawingChildList(stream, entities);
    if (!stream.IsShortMode()) {
        // The count covers refused and null markups too, each of which still writes a Boolean 0.
        // With three markups, the second one plain, the stream holds 3, then 1 and a record, 0, 1
        // and a record; the reader drops the empty entry and ends with two.
        stream.WriteUnsignedInteger(markups.size);
        for (std::uint32_t i = 0; i < markups.size; ++i) {
            RkMarkup* const markup = markups.data[i].GetPointer();
            // A plain markup's record is one the factory refuses: it fails
            // the write and travels as an empty entry, so the rest of the
            // record stays readable.
            if (markup != nullptr && markup->GetType() == kRkMarkupType) {
                palvex::detail::DrawingWriteFailed(stream, "plain markup has no record of its own");
                stream.WriteBoolean(0);
                continue;
            }
            palvex::detail::WriteDrawingChild(stream, markup);
        }
    }
    palvex::detail::WriteDrawingChildList(stream, blocks);
    if (stream.GetVersion() < kKeptGraphicsVersion) {
        return;
    }
    stream.WriteUnsignedInteger(keptGraphics.size);
    for (std::uint32_t i = 0; i < keptGraphics.size; ++i) {
        const RkSpecificBaseData* const record = keptGraphics.data[i];
        stream.WriteBoolean(record != nullptr ? 1 : 0);
        if (record != nullptr) {
            record->Serialize(stream);
        }
    }
}

std::uint32_t RkDrawingBlock::Deserialize(RkDeserialization& stream) {
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    // Empty entities are kept, so positions survive: a, null, b comes back as three entries. The
    // markups and blocks below are read with their empty entries dropped.
    const bool listed = palvex::detail::ReadDrawingChildList(stream, entities, true, [&](RkgCountedPtr<RkDrwEntity>& entity) {
        return CreateDrawingEntity(stream, entity) != 0;
    });
    if (!listed) {
        return 0;
    }
    if (palvex::detail::ReadsDrawingFullLists(stream) &&
        !palvex::detail::ReadDrawingChildList(stream, markups, false, [&](RkgCountedPtr<RkMarkup>& markup) {
            return CreateMarkupFromTypeId(stream, markup) != 0 || PALVEX_TRACE_READ() != 0;
        })) {
        return 0;
    }
    if (!palvex::detail::ReadFactoryChildList(stream, kRkDrawingBlockType, blocks)) {
        return 0;
    }
    if (stream.GetVersion() < kKeptGraphicsVersion) {
        return 1;
    }
    std::uint32_t count = 0;
    // An entry takes at least the one bit of its Boolean, so a count beyond what the stream can
    // still hold is refused before the old records are touched.
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return FailPrcRead(stream);
    }
    // The array holds raw pointers that this block owns, so the old records are deleted by hand
    // before Clear; otherwise a second read into the same block would leak them.
    for (std::uint32_t i = 0; i < keptGraphics.size; ++i) {
        delete keptGraphics.data[i];
    }
    keptGraphics.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t present = 0;
        if (stream.ReadBoolean(present) == 0) {
            palvex::detail::ListElementFailed(stream);
            return FailPrcRead(stream);
        }
        RkSpecificBaseData* record = nullptr;
        // The empty slot is appended before the record is allocated. If Append throws, no record
        // exists yet; if new throws, the slot stays null. Either way nothing is left without an
        // owner, and the record is already in the list should its own read below fail.
        if (!palvex::detail::GuardAllocation(stream, [&] {
                keptGraphics.Append(nullptr);
                if (present != 0) {
                    record = new RkSpecificBaseData();
                    keptGraphics.data[keptGraphics.size - 1] = record;
                }
                return true;
            })) {
            return 0;
        }
        if (record != nullptr && record->Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
    }
    return 1;
}

// ---- operators ----

void RkDrwOperator::PrepareSerialize(RkSerializationWriteContext& context) {
    RkDrawingBlock::PrepareSerialize(context);
    palvex::detail::PrepareNativeObject(context, operand.GetPointer());
}

void RkDrwOperator::Serialize(RkSerialization& stream) {
    // Calling RkDrawingBlock::Serialize here would put the block's type id in front, and the
    // record would be read back as a plain block.
    stream.WriteTypeId(kRkDrwOperatorType);
    SerializeContent(stream);
}

void RkDrwOperator::SerializeContent(RkSerialization& stream) {
    // The early return below 5341 ends just the block's part, so the operand and kind follow at
    // any version: right after the nested blocks at 5340, after the kept graphics from 5341.
    RkDrawingBlock::SerializeContent(stream);
    palvex::detail::WriteNativeObject(stream, operand.GetPointer());
    stream.WriteInteger(static_cast<std::int32_t>(kind));
}

std::uint32_t RkDrwOperator::Deserialize(RkDeserialization& stream) {
    if (RkDrawingBlock::Deserialize(stream) == 0) {
        return 0;
    }
    if (!palvex::detail::ReadOptionalNativeObject(stream, 0, operand)) {
        return 0;
    }
    // The kind travels as a signed Integer and is cast back bit for bit, so 0xFFFFFFFF goes out as
    // -1 and returns unchanged. A failed read leaves the old kind in place.
    std::int32_t value = -1;
    if (stream.ReadInteger(value) == 0) {
        return FailPrcRead(stream);
    }
    kind = static_cast<std::uint32_t>(value);
    return 1;
}
