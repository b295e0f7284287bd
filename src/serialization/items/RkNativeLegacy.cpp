// The legacy pure B-reps, surfaces and planes in the native format, and the
// plane item, which reads back through a legacy plane.

#include "serialization/items/RkNativeLegacy.h"

#include <cmath>
#include <cstdint>

#include "base/RkGraphics.h"
#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkTopoItemTable.h"
#include "streaming/TopoContextTables.h"
#include "topology/RkClientBrepData.h"
#include "topology/RkBrepData.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkTopoContext.h"

namespace {

// From this version the data of a pure B-rep is written once in its table
// and referred to by table and body index.
constexpr std::uint32_t kTableReferenceVersion = palvex::detail::kWrittenOnceVersion;
// From this version a legacy B-rep carries its face count, a surface its
// face kinds, and a context may be copied from its swap file.
constexpr std::uint32_t kFaceListVersion = 5272;
// From this version the current context is the geometry's record.
constexpr std::uint32_t kCurrentFormVersion = 6300;
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
constexpr std::uint32_t kAllFaces = 0xFFFFFFFF;
// A face count read for data whose context stays on disk cannot be checked
// against the data: a damaged count makes at most this many pure faces.
constexpr std::int32_t kMostUncheckedFaces = 1 << 20;

using palvex::detail::Damaged;

// A context the write takes from its swap file as it is.
bool CopiedFromSwap(const RkBrepData* data) {
    const RkTopoContext* const context = data != nullptr ? data->TopoContext().GetPointer() : nullptr;
    return context != nullptr && !IsEntityInMemory(*context) && context->GetNoSwapFlag() == 0;
}

// The list's current table is set aside while an inline record is written or
// read: the record then numbers its items in a table of its own on both
// sides, whatever the preparation or an enclosing read left current.
class NoCurrentTable {
public:
    explicit NoCurrentTable(TopoContextTables* list) noexcept
        : list(list), saved(list != nullptr ? list->GetCurrentTopoItemTable() : nullptr) {
        if (list != nullptr) {
            list->SetCurrentTopoContext(nullptr);
        }
    }
    ~NoCurrentTable() {
        if (list != nullptr) {
            list->SetCurrentTopoContext(saved);
        }
    }
    NoCurrentTable(const NoCurrentTable&) = delete;
    NoCurrentTable& operator=(const NoCurrentTable&) = delete;

private:
    TopoContextTables* list;
    RkTopoItemTable* saved;
};

TopoContextTables* WriteTables(const RkSerialization& stream) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? &context->TopoContexts() : nullptr;
}

TopoContextTables* ReadTables(const RkDeserialization& stream) {
    RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? &context->TopoContexts() : nullptr;
}

// The data enters the write context's topology tables under the item's
// scale; its faces, edges and their geometry are prepared unless the write
// copies its context from the swap file.
void PrepareBrepData(RkSerializationWriteContext& context, RkBrepData* data, double scale) {
    if (data == nullptr) {
        return;
    }
    const double* const settings = context.GetWriteSettings();
    double unitFactor = settings[RkSerializationWriteContext::kUnitFactor];
    double itemScale = settings[RkSerializationWriteContext::kCurrentScale] * scale;
    context.TopoContexts().Register(data, context.PrimaryBodyFlag(), &unitFactor, &itemScale);
    RkTopoContext* const topo = data->TopoContext().GetPointer();
    if (context.GetVersion() >= kFaceListVersion && CopiedFromSwap(data) && context.AllowsSwapCopy()) {
        return;
    }
    const RkInMemoryStateGuard guard(topo);
    RkBrepData::FaceList faces;
    data->GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        if (RkFace* const face = faces.data[i].GetPointer(); face != nullptr) {
            face->PrepareSerialize(context);
            context.PrepareWriteBaseDataGraphics(face->Surface().GetPointer());
        }
    }
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    data->GetEdges(edges);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        if (RkEdge* const edge = edges.data[i].GetPointer(); edge != nullptr) {
            edge->PrepareSerialize(context);
            context.PrepareWriteBaseDataGraphics(edge->Curve().GetPointer());
        }
    }
}

// The data's record where the reader cannot find it by index.
void WriteInlineData(RkSerialization& stream, RkBrepData& data) {
    const NoCurrentTable aside(WriteTables(stream));
    data.Serialize(stream);
}

// The pure B-rep content of an item over `data` at `scale`.
void WritePureBrepContent(RkSerialization& stream, RkRepresentationItem& item, RkBrepData* data, double scale) {
    item.SerializeItemData(stream);
    stream.WriteBoolean(0);
    const bool unit = scale == 1.0;
    stream.WriteBoolean(unit ? 1 : 0);
    if (!unit) {
        stream.WriteDouble(scale);
    }
    stream.WriteBoolean(data != nullptr ? 1 : 0);
    if (data == nullptr) {
        return;
    }
    if (stream.GetVersion() < kTableReferenceVersion) {
        WriteInlineData(stream, *data);
        return;
    }
    std::uint32_t table = kNoIndex;
    std::uint32_t body = kNoIndex;
    if (const TopoContextTables* const tables = WriteTables(stream); tables != nullptr) {
        tables->FindItem(data, table, body);
    }
    stream.WriteUnsignedInteger(table);
    stream.WriteUnsignedInteger(body);
    if (table == kNoIndex || body == kNoIndex) {
        WriteInlineData(stream, *data);
    }
}

// What the pure B-rep content read gives its item.
struct PureBrepRead {
    RkgCountedPtr<RkBrepData> data;
    bool scaled = false;
    double scale = 1.0;
};

// The current context of a read, for as long as the scope lives: below 6300
// a table over it made current without entering the table list (whose
// indices the stream names), from 6300 a context record of the geometry.
class OwnCurrentContext {
public:
    OwnCurrentContext(RkDeserialization& stream, RkTopoContext* context)
        : stream(stream), table(0, context, nullptr, nullptr, 2), record(RkTopoContextRecord::kRead, context) {
        RkDeserializationContext* const read = stream.GetReadContext();
        if (read == nullptr) {
            return;
        }
        if (stream.GetVersion() < kCurrentFormVersion) {
            read->TopoContexts().SetCurrentTopoContext(&table);
        } else {
            saved = read->GeometryReferences().GetCurrentRecord();
            read->GeometryReferences().SetCurrentRecord(&record);
        }
    }
    ~OwnCurrentContext() {
        RkDeserializationContext* const read = stream.GetReadContext();
        if (read == nullptr) {
            return;
        }
        if (stream.GetVersion() < kCurrentFormVersion) {
            read->TopoContexts().SetCurrentTopoContext(nullptr);
        } else {
            read->GeometryReferences().SetCurrentRecord(saved);
        }
    }
    OwnCurrentContext(const OwnCurrentContext&) = delete;
    OwnCurrentContext& operator=(const OwnCurrentContext&) = delete;

private:
    RkDeserialization& stream;
    RkTopoItemTable table;
    RkTopoContextRecord record;
    RkTopoContextRecord* saved = nullptr;
};

std::uint32_t ReadInlineData(RkDeserialization& stream, RkgCountedPtr<RkBrepData>& data) {
    const NoCurrentTable aside(ReadTables(stream));
    std::uint32_t type = 0;
    std::uint32_t full = 0;
    if (stream.ReadTypeId(type) == 0 || type != kRkBrepDataType || stream.ReadBoolean(full) == 0) {
        return Damaged(stream);
    }
    if (full != 0) {
        // A full body read here makes a context of its own.
        const RkgCountedPtr<RkBrepData> body(new RkBrepData);
        if (body->Deserialize(stream) == 0) {
            return Damaged(stream);
        }
        data = body;
        return 1;
    }
    // A delayed body (the serving side's) stands for a body in no table: it
    // reads into a context of its own too, which its record needs current.
    const RkgCountedPtr<RkTopoContext> own(new RkTopoContext(0));
    const RkgCountedPtr<RkClientBrepData> client(
        new RkClientBrepData(0, 0, 0, 0, RkClientBrepData::kNoIndex, RkClientBrepData::kNoIndex));
    {
        const OwnCurrentContext current(stream, own.GetPointer());
        if (client->Deserialize(stream) == 0) {
            return Damaged(stream);
        }
    }
    data = client.GetPointer();
    return 1;
}

// The pure B-rep content after the item part. 1, or 0 with the status set.
std::uint32_t ReadPureBrepFields(RkDeserialization& stream, PureBrepRead& read) {
    std::uint32_t reserved = 0;
    std::uint32_t unit = 0;
    if (stream.ReadBoolean(reserved) == 0 || stream.ReadBoolean(unit) == 0) {
        return Damaged(stream);
    }
    if (unit == 0) {
        // A scale that is no positive number would make every length of the
        // context meaningless.
        if (stream.ReadDouble(read.scale) == 0 || !std::isfinite(read.scale) || read.scale <= 0.0) {
            return Damaged(stream);
        }
        read.scaled = true;
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Damaged(stream);
    }
    if (has == 0) {
        return 1;
    }
    if (stream.GetVersion() < kTableReferenceVersion) {
        return ReadInlineData(stream, read.data);
    }
    std::uint32_t table = 0;
    std::uint32_t body = 0;
    if (stream.ReadUnsignedInteger(table) == 0 || stream.ReadUnsignedInteger(body) == 0) {
        return Damaged(stream);
    }
    if (table == kNoIndex || body == kNoIndex) {
        return ReadInlineData(stream, read.data);
    }
    const TopoContextTables* const tables = ReadTables(stream);
    RkgCountedObject* found = nullptr;
    if (tables == nullptr || table > 0x7FFFFFFF ||
        GetTopoItemByIndex(*tables, found, static_cast<std::int32_t>(table), body) == nullptr) {
        return Damaged(stream);
    }
    auto* const typed = static_cast<RkgCountedObjectWithType*>(found);
    if (!typed->IsOfType(kRkBrepDataType)) {
        return Damaged(stream);
    }
    read.data = static_cast<RkBrepData*>(typed);
    return 1;
}

// A scale read for the data: the context of which it is the first body takes
// it; a context shared under another scale is left to its other bodies, and
// the data moves to a new one of its own.
void ApplyReadScale(RkBrepData& data, double scale) {
    RkTopoContext* const context = data.TopoContext().GetPointer();
    if (context == nullptr) {
        return;
    }
    const RkgArray<RkBody*>& bodies = context->Bodies();
    if (bodies.size > 0 && bodies.data[0] == &data) {
        context->SetScale(scale);
        return;
    }
    if (AreDoublesEqual(context->GetScale(), scale)) {
        return;
    }
    const RkgCountedPtr<RkTopoContext> own(new RkTopoContext(0));
    (void)own->MergeFrom(*context);
    own->SetScale(scale);
    (void)data.SetTopoContext(own);
}

// Bool untrimmed and Bool planar per pure face.
void WriteFaceKinds(RkSerialization& stream, const RkOldPureBrep& item) {
    const RkgArray<RkgCountedPtr<RkPureFace>>& faces = item.FaceList();
    stream.WriteUnsignedInteger(faces.size);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const RkPureFace* const face = faces.data[i].GetPointer();
        std::uint8_t planar = 0;
        const bool untrimmed = face != nullptr && face->IsUntrimmed(&planar);
        stream.WriteBool(untrimmed ? 1 : 0);
        stream.WriteBool(planar != 0 ? 1 : 0);
    }
}

bool ReadFaceKinds(RkDeserialization& stream, RkgArray<std::uint8_t>& untrimmed, RkgArray<std::uint8_t>& planar) {
    std::uint32_t count = 0;
    // Two Bools of at least a bit each per face.
    if (!palvex::detail::ReadCount(stream, 2, count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t isUntrimmed = 0;
        std::uint8_t isPlanar = 0;
        if (stream.ReadBool(isUntrimmed) == 0 || stream.ReadBool(isPlanar) == 0) {
            palvex::detail::ListElementFailed(stream);
            return false;
        }
        if (!palvex::detail::GuardAllocation(stream, [&] {
                untrimmed.Append(isUntrimmed);
                planar.Append(isPlanar);
                return true;
            })) {
            return false;
        }
    }
    return true;
}

// The face count of a legacy B-rep's record: -1 (the data's own count) or
// what the data can hold.
bool IsFaceCountPlausible(std::int32_t count, const RkBrepData& data) {
    if (count == -1) {
        return true;
    }
    if (count < 0) {
        return false;
    }
    const RkTopoContext* const context = data.TopoContext().GetPointer();
    if (context != nullptr && !IsEntityInMemory(*context)) {
        return count <= kMostUncheckedFaces;
    }
    // A delayed body has no faces yet: its record tells how many it stands for.
    const std::uint32_t faces = data.IsOfType(kRkClientBrepDataType) && data.FaceCount() == 0
                                    ? static_cast<const RkClientBrepData&>(data).GetDescribedFaceCount()
                                    : data.FaceCount();
    return static_cast<std::uint32_t>(count) <= faces;
}

}  // namespace

// Pure B-rep.

void RkOldPureBrep::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    PrepareBrepData(context, GetBrepData(), CurrentScale());
}

std::uint32_t RkOldPureBrep::SerializeContent(RkSerialization& stream) {
    WritePureBrepContent(stream, *this, GetBrepData(), CurrentScale());
    return 1;
}

std::uint32_t RkOldPureBrep::Deserialize(RkDeserialization& stream) {
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    PureBrepRead read;
    const std::uint32_t result = ReadPureBrepFields(stream, read);
    if (read.data) {
        SetBrepData(read.data);
        if (read.scaled) {
            ApplyReadScale(*read.data, read.scale);
        }
    }
    return result;
}

// Legacy B-rep.

void RkOldBrep::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkOldBrepType);
    SerializeContent(stream);
}

std::uint32_t RkOldBrep::SerializeContent(RkSerialization& stream) {
    RkOldPureBrep::SerializeContent(stream);
    if (stream.GetVersion() >= kFaceListVersion && GetBrepData() != nullptr) {
        stream.WriteInteger(static_cast<std::int32_t>(GetBrepData()->EntityCount()));
    }
    return 1;
}

std::uint32_t RkOldBrep::Deserialize(RkDeserialization& stream) {
    if (RkOldPureBrep::Deserialize(stream) == 0) {
        return 0;
    }
    std::int32_t count = -1;
    if (stream.GetVersion() >= kFaceListVersion && GetBrepData() != nullptr) {
        if (stream.ReadInteger(count) == 0 || !IsFaceCountPlausible(count, *GetBrepData())) {
            return Damaged(stream);
        }
    }
    RebuildFaces(static_cast<std::uint32_t>(count));
    return 1;
}

// Surfaces.

std::uint32_t RkOldSurface::SerializeContent(RkSerialization& stream) {
    RkOldPureBrep::SerializeContent(stream);
    if (stream.GetVersion() < kFaceListVersion) {
        return 1;
    }
    const bool kinds = CanReuseSwappedData(stream) && CopiedFromSwap(GetBrepData());
    stream.WriteBool(kinds ? 1 : 0);
    if (kinds) {
        WriteFaceKinds(stream, *this);
    }
    return 1;
}

std::uint32_t RkOldSurface::Deserialize(RkDeserialization& stream) {
    if (RkOldPureBrep::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint8_t kinds = 0;
    if (stream.GetVersion() >= kFaceListVersion && stream.ReadBool(kinds) == 0) {
        return Damaged(stream);
    }
    if (kinds == 0) {
        RebuildFaces(0xFFFFFFFFu);
        return 1;
    }
    RkgArray<std::uint8_t> untrimmed;
    RkgArray<std::uint8_t> planar;
    if (!ReadFaceKinds(stream, untrimmed, planar)) {
        return Damaged(stream);
    }
    SetFaceKinds(untrimmed, planar);
    return 1;
}

void RkOldTrimmedSurface::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkOldTrimmedSurfaceType);
    SerializeContent(stream);
}

void RkOldUntrimmedSurface::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkOldUntrimmedSurfaceType);
    SerializeContent(stream);
}

// A legacy plane's data is written in line where it is met: nothing enters
// the tables for it.
void RkOldPlane::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

// The plane's type id and the surface content: the legacy item reader makes
// a legacy plane of it again, the native factory a plane item.
void RkOldPlane::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkPlaneType);
    SerializeContent(stream);
}

// Plane item.

void RkPlane::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    RkBrepData* const data = GetBrepData();
    PrepareBrepData(context, data, data != nullptr ? data->GetScale() : 1.0);
}

// The content of a legacy untrimmed surface over the plane's data, so that
// the reader's legacy plane takes it all; its faces are classified again
// when read.
void RkPlane::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkPlaneType);
    RkBrepData* const data = GetBrepData();
    WritePureBrepContent(stream, *this, data, data != nullptr ? data->GetScale() : 1.0);
    if (stream.GetVersion() >= kFaceListVersion) {
        stream.WriteBool(0);
    }
}

std::uint32_t RkPlane::Deserialize(RkDeserialization& stream) {
    const RkgCountedPtr<RkOldPlane> old(new RkOldPlane());
    const std::uint32_t result = old->Deserialize(stream);
    if (result == 1) {
        SetFromOldPlane(*this, *old);
        BuildFaceReferences(kAllFaces);
    }
    return result;
}

std::uint32_t RkPlane::SetFromOldPlane(RkPlane& plane, const RkOldPlane& oldPlane) {
    plane.SetBrepData(oldPlane.BrepData());
    plane.SetSourceType(kRkPlaneType);
    if (const RkSpecificBaseData* record = oldPlane.GetSpecificBaseData(); record != nullptr) {
        plane.SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (RkBaseTessData* tessellation = oldPlane.BaseTessData(); tessellation != nullptr) {
        plane.SetBaseTessData(tessellation);
    }
    if (oldPlane.GetStoredTessellation()) {
        plane.SetStoredTessellation(oldPlane.GetStoredTessellation().GetPointer());
    }
    if (oldPlane.GetCoordinateSystem() != nullptr) {
        plane.SetCoordinateSystem(oldPlane.GetCoordinateSystem());
    }
    if (oldPlane.GetAdditionalDataList() != nullptr) {
        plane.SetAdditionalDataList(oldPlane.CloneAdditionalDataList());
    }
    return 0;
}

// Legacy B-rep items of the solid and surface models.

std::uint32_t ReadLegacyBrepItem(RkDeserialization& stream, RkgCountedPtr<RkOldPureBrep>& out, std::uint32_t& type) {
    out = nullptr;
    type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return Damaged(stream);
    }
    RkOldPureBrep* item = nullptr;
    switch (type) {
        case 0:
            return 1;
        case kRkOldBrepType:
            item = new RkOldBrep();
            break;
        case kRkPlaneType:
            item = new RkOldPlane();
            break;
        case kRkOldUntrimmedSurfaceType:
            item = new RkOldUntrimmedSurface();
            break;
        case kRkOldTrimmedSurfaceType:
            item = new RkOldTrimmedSurface();
            break;
        default:
            return Damaged(stream);
    }
    if (item == nullptr) {
        stream.Fail(kRkgInputMemory);
        return 0;
    }
    out = item;
    return item->Deserialize(stream);
}

std::uint32_t DeserializeRepresentationItem(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out) {
    out = nullptr;
    RkgCountedPtr<RkOldPureBrep> item;
    std::uint32_t type = 0;
    if (ReadLegacyBrepItem(stream, item, type) != 1) {
        return Damaged(stream);
    }
    if (type == kRkPlaneType) {
        const RkgCountedPtr<RkPlane> plane(new RkPlane(nullptr));
        RkPlane::SetFromOldPlane(*plane, static_cast<const RkOldPlane&>(*item));
        out = plane.GetPointer();
        return 1;
    }
    RkBrepModel* created = nullptr;
    RkSpecificBaseData* record = nullptr;
    const std::uint32_t converted = RkBrepModel::CreateFromOldModel(item.GetPointer(), created, record);
    const RkgCountedPtr<RkBrepModel> model(created);
    if (converted != 0 || !model) {
        return Damaged(stream);
    }
    if (RkDeserializationContext* const context = stream.GetReadContext(); context != nullptr) {
        context->AddReadEntity(item.GetPointer(), model.GetPointer());
    }
    out = model.GetPointer();
    return 1;
}
