// The topology factory and the topology base content.

#include <memory>
#include <new>
#include <string>

#include "streaming/RkAttributeList.h"
#include "base/util/ThreadNestingScope.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcEntityFactory.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"
#include "serialization/compressed/RkCompressedBodyReads.h"

namespace {

// The code RkTopoItem::ReadPRC ends its level with. It names a class level, not an item:
// IsCreatedCode answers false for it.
constexpr std::uint32_t kTopoBaseCode = 142;
// The index that stands for no line style; RkTopoItem::PrepareWritePRC registers nothing for it.
constexpr std::uint16_t kNoLineStyle = 0xFFFF;

// The nesting of the references being read.
struct ReferenceReads {};

// Kept per thread, so that a count compared before and after a read is not moved by reads on other
// threads.
thread_local std::uint64_t readsToWalk = 0;

// The compressed codes 155 and 156 create the same classes as 153 and 154; only the reader that
// CreatePrcTopoItem picks differs. A code that IsCreatedCode admits needs a case here, or the null
// from the default is reported like a failed allocation.
RkTopoItem* NewItemOrThrow(std::uint32_t code) {
    switch (code) {
        case 143: return new RkMultipleVertex();
        case 144: return new RkUniqueVertex();
        case 145: return new RkWireEdge();
        case 146: return new RkEdge();
        case 147: return new RkCoEdge();
        case 148: return new RkLoop();
        case 149: return new RkFace();
        case 150: return new RkShell();
        case 151: return new RkConnex();
        case 153:
        case 155: return new RkSingleWireBody();
        case 154:
        case 156: return new RkBrepData();
        default: return nullptr;
    }
}

// Null when the memory is not there.
RkTopoItem* NewItem(std::uint32_t code) {
    try {
        return NewItemOrThrow(code);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// 152 is left out of the range: it is the body level's code, not an item of its own. So 151 and
// 153 are created, while 142, 152 and 157 are read past.
bool IsCreatedCode(std::uint32_t code) { return (code >= 143 && code <= 151) || (code >= 153 && code <= 156); }

}  // namespace

std::uint64_t palvex::detail::TopoReadsToWalk() noexcept { return readsToWalk; }

void palvex::detail::CountTopoReadToWalk() noexcept { ++readsToWalk; }

// The first status stays: when an inner item fails with 2 and the items around it then fail with 1
// on the way out, the input still says 2.
std::uint32_t palvex::detail::FailTopoRead(RkDeserialization& stream, std::uint32_t status) {
    RkgInputBuffer* const input = stream.GetInput();
    if (input != nullptr && input->GetStatus() == 0) {
        input->SetStatus(status);
    }
    return 0;
}

// Called once for each class level, the base first: a B-rep body passes 142, then 152, then its
// own type.
std::uint32_t palvex::detail::EndTopoEntity(RkDeserialization& stream, std::uint32_t code) {
    return stream.ReadEntityEnd(code) != 0 ? 1 : PALVEX_TRACE_READ();
}

std::uint32_t CreatePrcTopoItem(RkDeserialization& stream, RkgCountedPtr<RkTopoItem>& out) {
    using palvex::detail::FailTopoRead;
    // Cleared first, so that a failure and a null item both leave the caller with null.
    out = nullptr;
    // Held for the whole call, because the content of an item reads its own references through
    // this function again. The limit bounds that recursion on deeply nested input.
    const palvex::detail::ThreadNestingScope<ReferenceReads> depth;
    if (depth.Depth() > palvex::detail::kMaxTopoReferenceDepth) {
        PALVEX_TRACE_READ();
        return FailTopoRead(stream, 1);
    }
    std::uint32_t stored = 0;
    // This Boolean decides what the integer after it means: a table index when true, a type code
    // when false.
    if (stream.ReadBoolean(stored) == 0) {
        PALVEX_TRACE_READ();
        return FailTopoRead(stream, 1);
    }
    std::uint32_t value = 0;
    if (stream.ReadUnsignedInteger(value) == 0) {
        PALVEX_TRACE_READ();
        return FailTopoRead(stream, 1);
    }
    if (stored != 0) {
        // An index names an entry of the context's table, counted from 1; an
        // entry may be null (an item of a kind read past), none past it is.
        RkDeserializationContext* const context = stream.GetReadContext();
        // Without a read context the count is 0 and no index is accepted. With three entries, 1 to
        // 3 pass and 0 and 4 fail.
        const std::uint32_t count = context != nullptr ? context->GeometryReferences().TopoItemCount() : 0;
        if (value == 0 || value > count) {
            PALVEX_TRACE_READ();
            return palvex::detail::FailDanglingIndex(stream, 0,
                                                     "the topology item index " + std::to_string(value) +
                                                         " names none of the " + std::to_string(count) +
                                                         " items read before it");
        }
        RkPRCAllBase* const entry = stream.GetTopoItem(value);
        // The table holds only topology items and null entries.
        out = static_cast<RkTopoItem*>(entry);
        // Success even when the entry is null, so a caller that needs an item has to test `out` as
        // well.
        return 1;
    }
    // A null item takes no place in the table, unlike an item read past below.
    if (value == 0) {
        return 1;
    }
    if (!IsCreatedCode(value)) {
        if (palvex::detail::SkipPrcEntity(stream, value) == 0) {
            PALVEX_TRACE_READ();
            return FailTopoRead(stream, 1);
        }
        // The null entry keeps later indices in step: if the third item is read past, the next one
        // is still number 4.
        stream.AddTopoItem(nullptr, 0);
        return 1;
    }
    RkgCountedPtr<RkTopoItem> item(NewItem(value));
    if (!item) {
        PALVEX_TRACE_READ();
        return FailTopoRead(stream, 2);
    }
    // Entered before its content, so that references inside it find it.
    stream.AddTopoItem(item.GetPointer(), 0);
    // A failure inside names the item as the entity being read.
    const palvex::detail::ReadPlaceScope place(stream, RkReadSection::kNone, value);
    std::uint32_t read = 0;
    // The casts rely on NewItemOrThrow creating an RkBrepData for 156 and an RkSingleWireBody for
    // 155.
    if (value == 156) {
        palvex::detail::CountTopoReadToWalk();
        read = ReadCompressedBrep(stream, static_cast<RkBrepData&>(*item));
    } else if (value == 155) {
        palvex::detail::CountTopoReadToWalk();
        read = ReadCompressedWireBody(stream, static_cast<RkSingleWireBody&>(*item));
    } else {
        read = item->ReadPRC(stream);
    }
    if (read == 0) {
        PALVEX_TRACE_READ();
        return FailTopoRead(stream, 1);
    }
    // Handed out only once its content is read; after a failure the table entry remains but `out`
    // is null.
    out = item;
    return 1;
}

void RkTopoItem::WritePRC(RkSerialization&) {}

// One Boolean covers the attributes, the name and the identifier together, in the order
// RkTopoItem::ReadPRC takes them. An empty attribute list counts as none.
void RkTopoItem::WriteBaseContent(RkSerialization& stream) {
    const RkSpecificBaseData* record = GetSpecificBaseData();
    const RkgAdditionalDataList* list = GetAdditionalDataList();
    const bool hasList = list != nullptr && list->size > 0;
    stream.WriteBool(record != nullptr || hasList ? 1 : 0);
    if (record == nullptr && !hasList) {
        return;
    }
    WriteAttributeList(hasList ? list : nullptr, stream);
    // An item with attributes but no record still writes a name and an identifier, from this
    // default one, because the reader expects all three after a true Boolean.
    const RkSpecificBaseData none;
    const RkSpecificBaseData& used = record != nullptr ? *record : none;
    used.WriteNameField(stream);
    // One identifier in the published layout, the persistent one: the CAD
    // identifier does not travel and reads back 0.
    stream.WriteUnsignedInteger(used.Identifiers().CadPersistentIdentifier);
}

std::uint32_t RkTopoItem::PrepareWritePRC(RkSerializationWriteContext& context) {
    const RkSpecificBaseData* record = GetSpecificBaseData();
    if (record == nullptr || record->GetLineStyleIndex() == kNoLineStyle) {
        return 1;
    }
    // Topology records below a face carry no graphics: with a linked context
    // their style is not registered, and the record is left as the user set it.
    if (!IsOfType(kRkFaceType) && context.GetLinkedContext() != nullptr) {
        return 1;
    }
    context.PrepareWriteLineStyle(record->GetLineStyleIndex());
    return 1;
}

std::uint32_t RkTopoItem::ReadPRC(RkDeserialization& stream) {
    std::uint8_t hasBase = 0;
    if (stream.ReadBool(hasBase) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (hasBase != 0) {
        std::unique_ptr<RkgAdditionalDataList> list;
        if (ReadAttributeList(list, stream) == 0) {
            return PALVEX_TRACE_READ();
        }
        // The item owns the list from here on, so a failure further down leaves it with attributes
        // but no base record.
        SetAdditionalDataList(list.release());
        auto record = std::make_unique<RkSpecificBaseData>();
        if (record->ReadNameField(stream) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (stream.ReadUnsignedInteger(record->Identifiers().CadPersistentIdentifier) == 0) {
            return PALVEX_TRACE_READ();
        }
        // Released to the item only when complete; on the failures above, the unique_ptr frees it.
        SetSpecificBaseData(record.release());
    }
    return palvex::detail::EndTopoEntity(stream, kTopoBaseCode);
}
