// Delayed B-rep data: the record the serving side writes for a body it keeps
// back, and the client B-rep data that the receiving side reads from it.

#include "serialization/topology/RkDelayedBrepData.h"

#include "model/RkDelayedItem.h"
#include "model/structure/RkModelFileServer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkBrepData.h"
#include "topology/RkClientBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

// The topology indices travel from this version, the faces' base data from
// the next.
constexpr std::uint32_t kTopoIndicesVersion = 3279;
constexpr std::uint32_t kFaceRecordsVersion = 3336;

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

}  // namespace

std::uint32_t palvex::detail::WriteDelayedBrepRecord(RkSerialization& stream, RkBrepData& body) {
    stream.WriteBoolean(0);
    auto* const server = static_cast<RkModelFileServer*>(stream.GetServerModel());
    if (server == nullptr) {
        stream.WriteInteger(RkClientBrepData::kNoClientIndex);
        return 1;
    }
    RkgArray<RkDelayedItem>& items = server->DelayedItems();
    const std::uint32_t index = items.Append(
        RkDelayedItem(&body, 0, RkDelayedItem::kNoIndex, RkDelayedItem::kNoIndex, 1.0, 1.0));
    stream.WriteInteger(static_cast<std::int32_t>(index));
    RkBrepData::FaceList faces;
    body.GetFaces(faces, nullptr);
    stream.WriteUnsignedInteger(faces.size);
    const std::uint32_t version = stream.GetVersion();
    if (version >= kTopoIndicesVersion) {
        RkDelayedItem& entry = items.data[index];
        const RkSerializationWriteContext* const context = stream.GetWriteContext();
        if (context != nullptr) {
            context->TopoContexts().FindItem(&body, entry.TopoContextIndex, entry.BodyIndex);
        }
        stream.WriteUnsignedInteger(entry.TopoContextIndex);
        stream.WriteUnsignedInteger(entry.BodyIndex);
        entry.ItemScale = stream.GetItemScale();
        entry.UnitScale = stream.GetUnitScale();
    }
    if (version >= kFaceRecordsVersion) {
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            const RkSpecificBaseData* const record = faces.data[i] ? faces.data[i]->GetSpecificBaseData() : nullptr;
            stream.WriteBoolean(record != nullptr ? 1 : 0);
            if (record != nullptr) {
                record->Serialize(stream);
            }
        }
    }
    return 1;
}

std::uint32_t RkClientBrepData::Deserialize(RkDeserialization& stream) {
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return Failed(stream);
    }
    if (index == kNoClientIndex) {
        clientIndex = kNoClientIndex;
        return 1;
    }
    if (index < 0 || index > palvex::detail::kMaxDelayedIndex) {
        return Failed(stream);
    }
    clientIndex = index;
    const std::uint32_t version = stream.GetVersion();
    // From 3336 a Boolean per face follows: the count must fit the section.
    const bool faceRecords = version >= kFaceRecordsVersion;
    if (faceRecords ? !palvex::detail::ReadCount(stream, 1, faceCount) : stream.ReadUnsignedInteger(faceCount) == 0) {
        return Failed(stream);
    }
    const bool indices = version >= kTopoIndicesVersion;
    if (indices && (stream.ReadUnsignedInteger(contextIndex) == 0 || stream.ReadUnsignedInteger(secondIndex) == 0)) {
        return Failed(stream);
    }
    // A body of a native item table belongs to the table's context at every
    // version, as the full record's does. Below 3279 the record names none,
    // and a body without one could not be saved: it gets its own, as a full
    // record of those versions does.
    const RkTopoItemTable* const table = palvex::detail::CurrentReadTable(stream);
    RkTopoContext* const context =
        table != nullptr && table->GetTopoContext() != nullptr ? table->GetTopoContext() : stream.TopoContext();
    if (context == nullptr && indices) {
        return Failed(stream);
    }
    SetTopoContext(RkgCountedPtr<RkTopoContext>(context != nullptr ? context : new RkTopoContext(0)));
    if (faceRecords) {
        sourceRecords.Clear();
        for (std::uint32_t i = 0; i < faceCount; ++i) {
            std::uint32_t has = 0;
            if (stream.ReadBoolean(has) == 0) {
                return Failed(stream);
            }
            RkgCountedPtr<RkSourceForRkg> record;
            if (has != 0) {
                record = new RkSourceForRkg();
                if (record->BaseData().Deserialize(stream) == 0) {
                    return Failed(stream);
                }
            }
            sourceRecords.Append(record);
        }
    }
    RkDeserializationContext* const readContext = stream.GetReadContext();
    if (readContext == nullptr) {
        return Failed(stream);
    }
    RkgArray<RkDelayedItem>& items = readContext->DelayedItems;
    const auto needed = static_cast<std::uint32_t>(index) + 1;
    if (items.size < needed) {
        items.Reserve(needed);
        while (items.size < needed) {
            items.Append(RkDelayedItem());
        }
    }
    items.data[index] = RkDelayedItem(this, 0, kNoIndex, kNoIndex, 1.0, 1.0);
    return 1;
}
