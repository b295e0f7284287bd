// The native record of B-rep data: its items in sections of new items, each
// written once under the current topology item table, the shared surfaces,
// the connexes written once; the delayed and compressed alternatives.

#include "base/attributes/RkAttributeAccess.h"
#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "base/RkSourceForRkg.h"
#include "base/RkTypeIds.h"
#include "legacy/brep/RkOldSurface.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/NativeTopologyAccess.h"
#include "serialization/topology/RkDelayedBrepData.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "streaming/TopoContextTables.h"
#include "topology/RkBrepData.h"
#include "topology/RkClientBrepData.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"

namespace {

// Below this version the record carries the context's tolerance and
// behaviour and every item in full; below the next no box.
constexpr std::uint32_t kBoxVersion = 2309;
// From this version the compressed flag is always there.
constexpr std::uint32_t kCompressedFlagVersion = 6174;
// From this version the flag is an UnsignedInteger: 0, or the code 156.
constexpr std::uint32_t kCompressedCodeVersion = 6300;
constexpr std::uint32_t kCompressedBrepCode = 156;
constexpr std::uint8_t kBoxBits = 0x30;
// A geometry serializer of mode 1 writes the face surfaces alone, of mode 2
// everything but the surfaces; mode 0 writes the whole record.
constexpr std::int32_t kFaceSurfacesMode = 1;
constexpr std::int32_t kLastGeometryMode = 2;
constexpr double kLegacyValue = 0.001;

using palvex::detail::Damaged;

// The compressed flag is in the record from 6174, and below only with the
// file's B-rep compression option: writer and reader test this alone.
bool HasCompressedFlag(std::uint32_t version, bool option) { return version >= kCompressedFlagVersion || option; }

// Makes the local table current while the record is written or read, when
// the context's list has none; clears it again at the end.
class LocalTableScope {
public:
    LocalTableScope(TopoContextTables* list, RkTopoItemTable& local) noexcept : list(list) {
        if (list != nullptr && list->GetCurrentTopoItemTable() == nullptr) {
            list->SetCurrentTopoContext(&local);
            made = true;
        }
    }
    ~LocalTableScope() {
        if (made) {
            list->SetCurrentTopoContext(nullptr);
        }
    }
    bool IsLocal() const noexcept { return made; }
    LocalTableScope(const LocalTableScope&) = delete;
    LocalTableScope& operator=(const LocalTableScope&) = delete;

private:
    TopoContextTables* list;
    bool made = false;
};

TopoContextTables* ListOf(const RkSerialization& stream) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? &context->TopoContexts() : nullptr;
}

// Boolean has source record, then the record's base data.
void WriteSourceRecord(RkSerialization& stream, const RkgGeometry& geometry) {
    const auto* const source = static_cast<const RkSourceForRkg*>(GetPointerAttribute10000(&geometry));
    stream.WriteBoolean(source != nullptr ? 1 : 0);
    if (source != nullptr) {
        source->BaseData().Serialize(stream);
    }
}

bool ReadSourceRecord(RkDeserialization& stream, RkgGeometry* geometry) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return false;
    }
    if (has == 0) {
        return true;
    }
    const RkgCountedPtr<RkSourceForRkg> source(new RkSourceForRkg);
    if (source->BaseData().Deserialize(stream) == 0) {
        return false;
    }
    if (geometry != nullptr) {
        SetPointerAttribute10000(geometry, source.GetPointer());
    }
    return true;
}

// The count of the items the current table does not hold yet, then each of
// them, entered after its record.
template <class Item, class Write>
void WriteNewItems(RkSerialization& stream, const RkgArray<Item>& items, Write write) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        count += stream.FindWrittenTopoIndex(&*items.data[i]) < 0 ? 1 : 0;
    }
    stream.WriteUnsignedInteger(count);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (stream.FindWrittenTopoIndex(&*items.data[i]) < 0) {
            write(*items.data[i]);
        }
    }
}

// A section of new topology items: count, then each read by the native
// factory, of kind `type`, entered under `kind` as an `Item`.
template <class Item>
bool ReadNewTopoItems(RkDeserialization& stream, std::initializer_list<std::uint32_t> types, std::uint8_t kind) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkTopoItem> item;
        if (!palvex::detail::ReadTopoItemAmong(stream, types, item)) {
            palvex::detail::ListElementFailed(stream);
            return false;
        }
        auto* const entry = static_cast<Item*>(item.GetPointer());
        palvex::detail::HoldReadTopoItem(stream, kind, entry, entry);
    }
    return true;
}

// Damaged, for the section readers that answer a bool.
bool DamagedSection(RkDeserialization& stream) {
    Damaged(stream);
    return false;
}

// A surface a record refers to by its index in the current table; false
// on a failed read or an index the table does not hold.
bool ReadHeldSurface(RkDeserialization& stream, RkgCountedPtr<RkgSurface>& out) {
    std::uint32_t index = 0;
    if (stream.ReadUnsignedInteger(index) == 0) {
        return false;
    }
    out = static_cast<RkgSurface*>(stream.GetSurfaceByIndex(index));
    return !out.IsNull();
}

// A surface read in full with its source record, entered in the current
// table; a null surface is accepted only where `nullAllowed`.
bool ReadNewSurface(RkDeserialization& stream, bool nullAllowed, RkgCountedPtr<RkgSurface>& out) {
    if (RkgDeserialization::DeserializeSurface(stream, out) == 0 || (out.IsNull() && !nullAllowed) ||
        !ReadSourceRecord(stream, out.GetPointer())) {
        palvex::detail::ListElementFailed(stream);
        return false;
    }
    if (out) {
        palvex::detail::HoldReadTopoItem(stream, RkTopoItemTable::kSurface, out.GetPointer(), out.GetPointer());
    }
    return true;
}

// The surface section: from 3279 a Bool telling whether some surface is
// held already, the count, and per surface its Bool (when that first Bool
// is set) and its index or its full record.
bool ReadSurfaceSection(RkDeserialization& stream, bool writtenOnce) {
    std::uint8_t some = 0;
    std::uint32_t count = 0;
    if ((writtenOnce && stream.ReadBool(some) == 0) || !palvex::detail::ReadCount(stream, 1, count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t written = 0;
        if (some != 0 && stream.ReadBool(written) == 0) {
            return false;
        }
        RkgCountedPtr<RkgSurface> surface;
        if (!(written != 0 ? ReadHeldSurface(stream, surface) : ReadNewSurface(stream, false, surface))) {
            return false;
        }
    }
    return true;
}

// The face surface section of a geometry read in the face-surfaces mode, one
// entry per face (null for a face without surface), into the client's list;
// the list is replaced only when every entry was read.
bool ReadFaceSurfaces(RkDeserialization& stream, bool writtenOnce, RkClientBrepData& client) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return false;
    }
    return palvex::detail::ReadElements(stream, count, client.Surfaces(), [&](RkgCountedPtr<RkgSurface>& surface) {
        std::uint8_t written = 0;
        if (writtenOnce && stream.ReadBool(written) == 0) {
            return false;
        }
        return written != 0 ? ReadHeldSurface(stream, surface) : ReadNewSurface(stream, true, surface);
    });
}

// Vertices, curves, the surfaces when asked, edges, coedges and the
// connexes; false with the input status set.
bool ReadTopologySections(RkDeserialization& stream, bool withSurfaces, bool writtenOnce,
                          RkBrepData::ConnexList& connexes) {
    if (!ReadNewTopoItems<RkVertex>(stream, {kRkMultipleVertexType, kRkUniqueVertexType}, RkTopoItemTable::kVertex)) {
        return DamagedSection(stream);
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return DamagedSection(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCurve> curve;
        if (RkgDeserialization::DeserializeGeometry(stream, curve) == 0 || curve.IsNull() ||
            !ReadSourceRecord(stream, curve.GetPointer())) {
            palvex::detail::ListElementFailed(stream);
            return DamagedSection(stream);
        }
        palvex::detail::HoldReadTopoItem(stream, RkTopoItemTable::kCurve, curve.GetPointer(), curve.GetPointer());
    }
    if (withSurfaces && !ReadSurfaceSection(stream, writtenOnce)) {
        return DamagedSection(stream);
    }
    if (!ReadNewTopoItems<RkEdge>(stream, {kRkEdgeType}, RkTopoItemTable::kEdge) ||
        !ReadNewTopoItems<RkCoEdge>(stream, {kRkCoEdgeType}, RkTopoItemTable::kCoEdge) ||
        !palvex::detail::ReadCount(stream, 1, count)) {
        return DamagedSection(stream);
    }
    // A connex the table does not hold would leave a hole every face walk
    // refuses: the list is damaged.
    return palvex::detail::ReadElements(stream, count, connexes, [&](RkgCountedPtr<RkConnex>& connex) {
        return palvex::detail::ReadOnce(stream, {kRkConnexType}, RkTopoItemTable::kConnex,
                                        &RkDeserialization::GetConnexByIndex, connex) &&
               connex;
    });
}

// A serializer that delays bodies still writes a legacy surface's body whole
// when the surface has no face or its first face is untrimmed.
bool KeptWhole(const RkBrepData& body) {
    const RkRepresentationItem* const owner = body.GetOwner();
    if (owner == nullptr || !owner->IsOfType(kRkOldSurfaceType)) {
        return false;
    }
    return static_cast<const RkOldSurface*>(owner)->IsUntrimmed(nullptr);
}

}  // namespace

void RkBrepData::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

void RkBrepData::Serialize(RkSerialization& stream) {
    RkTopoContext* const context = TopoContext().GetPointer();
    RkInMemoryStateGuard guard(context);
    if (context != nullptr) {
        (void)SwapInEntity(*context);
    }
    stream.WriteTypeId(kRkBrepDataType);
    SerializeContent(stream);
}

std::uint32_t RkBrepData::SerializeContent(RkSerialization& stream) {
    RkTopoContext* const context = TopoContext().GetPointer();
    // Every record of a body names its context's tolerance and table: a body
    // without one fails the write rather than the process.
    if (context == nullptr) {
        palvex::detail::NoNativeRecord(stream, "body without topological context");
        return 0;
    }
    const palvex::detail::ReadingScope reading(context);
    RkTopoItemTable local(1, context, nullptr, nullptr, 2);
    const LocalTableScope scope(ListOf(stream), local);
    if (scope.IsLocal()) {
        local.SizeForFaces(FaceCount());
    }

    const std::uint32_t version = stream.GetVersion();
    const bool option = stream.IsBrepCompressed();
    const bool compress = option || (version >= kCompressedFlagVersion && context->GetNoSwapFlag() != 0);
    const bool geometry = stream.IsGeometrySerialization();
    const std::int32_t mode = geometry ? stream.GetGeometryMode() : 0;
    const bool faceSurfacesOnly = geometry && mode == kFaceSurfacesMode;
    if (stream.DelaysBrepData() && !KeptWhole(*this)) {
        return palvex::detail::WriteDelayedBrepRecord(stream, *this);
    }

    stream.WriteBoolean(1);
    const bool flag = HasCompressedFlag(version, option);
    if (geometry) {
        // Never compressed, but the flag is where the reader expects one.
        stream.WriteInteger(mode);
        if (flag) {
            stream.WriteBoolean(0);
        }
    } else if (compress) {
        // The compressed writer writes its flag and body, or nothing.
        if (WriteCompressedBrep(stream, *this) == 1) {
            return 1;
        }
        if (stream.IsInterrupted()) {
            return 0;
        }
        // Below 6300 the refusal's Boolean 0 is the flag; from 6300 the
        // refusal wrote nothing and the flag is UnsignedInteger 0, one 0 bit.
        if (flag && version >= kCompressedCodeVersion) {
            stream.WriteBoolean(0);
        }
    } else if (flag) {
        stream.WriteBoolean(0);
    }

    SerializeTopoItemData(stream);
    const bool writtenOnce = version >= palvex::detail::kWrittenOnceVersion;
    if (!writtenOnce) {
        stream.WriteDouble(context->GetTolerance());
        stream.WriteDouble(stream.mirror != nullptr ? 0.0 : kLegacyValue);
        stream.WriteCharacter(static_cast<std::uint8_t>(Flags() | context->Behaviour()));
    } else {
        stream.WriteCharacter(Flags());
    }
    if (version >= kBoxVersion && !faceSurfacesOnly && (Flags() & kBoxBits) != 0) {
        // The record carries the box at single precision.
        for (const double value : box) {
            stream.WriteDouble(static_cast<double>(static_cast<float>(value)));
        }
    }
    if (!faceSurfacesOnly) {
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        GetVertices(vertices);
        WriteNewItems(stream, vertices, [&](RkVertex& vertex) {
            vertex.Serialize(stream);
            stream.RegisterWrittenVertex(&vertex);
        });
        // The UV curves travel with the 3D curves: the coedges refer to both.
        RkgArray<RkgCurve*> curves;
        GetCurves(curves);
        WriteNewItems(stream, curves, [&](RkgCurve& curve) {
            curve.Serialize(stream);
            stream.RegisterWrittenCurve(&curve);
            WriteSourceRecord(stream, curve);
        });
    }
    const auto writeSurface = [&](RkgSurface& surface) {
        surface.Serialize(stream);
        stream.RegisterWrittenSurface(&surface);
        WriteSourceRecord(stream, surface);
    };
    if (!geometry || mode == 0) {
        RkgArray<RkgSurface*> surfaces;
        GetSurfaces(surfaces);
        if (writtenOnce) {
            std::uint32_t unheld = 0;
            for (std::uint32_t i = 0; i < surfaces.size; ++i) {
                unheld += stream.FindWrittenTopoIndex(surfaces.data[i]) < 0 ? 1 : 0;
            }
            const bool some = unheld != surfaces.size;
            stream.WriteBool(some ? 1 : 0);
            stream.WriteUnsignedInteger(surfaces.size);
            for (std::uint32_t i = 0; i < surfaces.size; ++i) {
                const std::int32_t index = stream.FindWrittenTopoIndex(surfaces.data[i]);
                if (index >= 0) {
                    stream.WriteBool(1);
                    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
                    continue;
                }
                if (some) {
                    stream.WriteBool(0);
                }
                writeSurface(*surfaces.data[i]);
            }
        } else {
            stream.WriteUnsignedInteger(surfaces.size);
            for (std::uint32_t i = 0; i < surfaces.size; ++i) {
                writeSurface(*surfaces.data[i]);
            }
        }
    }
    if (faceSurfacesOnly) {
        FaceList faces;
        GetFaces(faces, nullptr);
        stream.WriteUnsignedInteger(faces.size);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            RkgSurface* const surface = faces.data[i] ? faces.data[i]->Surface().GetPointer() : nullptr;
            const std::int32_t index = surface != nullptr ? stream.FindWrittenTopoIndex(surface) : -1;
            if (writtenOnce) {
                stream.WriteBool(index >= 0 ? 1 : 0);
                if (index >= 0) {
                    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
                    continue;
                }
            }
            if (surface != nullptr) {
                writeSurface(*surface);
            } else {
                stream.SerializeSurface(nullptr);
                stream.WriteBoolean(0);
            }
        }
        return 1;
    }
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    GetEdges(edges);
    WriteNewItems(stream, edges, [&](RkEdge& edge) {
        edge.Serialize(stream);
        stream.RegisterWrittenEdge(&edge);
    });
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    GetCoEdges(coedges);
    WriteNewItems(stream, coedges, [&](RkCoEdge& coedge) {
        coedge.Serialize(stream);
        stream.RegisterWrittenCoEdge(&coedge);
    });
    stream.WriteUnsignedInteger(connexes.size);
    for (std::uint32_t i = 0; i < connexes.size; ++i) {
        palvex::detail::WriteOnce(stream, connexes.data[i].GetPointer(), &RkSerialization::RegisterWrittenConnex);
    }
    return 1;
}

std::uint32_t RkBrepData::Deserialize(RkDeserialization& stream) {
    RkDeserializationContext* const readContext = stream.GetReadContext();
    if (readContext == nullptr) {
        return Damaged(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    const bool geometry = stream.IsGeometryDeserialization();
    std::int32_t mode = 0;
    if (geometry) {
        if (stream.ReadInteger(mode) == 0 || mode < 0 || mode > kLastGeometryMode) {
            return Damaged(stream);
        }
        stream.SetGeometryMode(mode);
    }
    const bool faceSurfacesOnly = geometry && mode == kFaceSurfacesMode;
    // Only a client body keeps face surfaces apart from its faces.
    if (faceSurfacesOnly && !IsOfType(kRkClientBrepDataType)) {
        return Damaged(stream);
    }
    RkTopoItemTable local(0, TopoContext().GetPointer(), nullptr, nullptr, 2);
    const LocalTableScope scope(&readContext->TopoContexts(), local);
    if (HasCompressedFlag(version, readContext->FileInfo().IsBrepCompressed())) {
        // From 6300 the flag is the compressed entity's code: 0 plain, 156
        // compressed (its PRC body part follows), anything else damaged.
        std::uint32_t compressed = 0;
        if (version >= kCompressedCodeVersion) {
            if (stream.ReadUnsignedInteger(compressed) == 0 ||
                (compressed != 0 && compressed != kCompressedBrepCode)) {
                return Damaged(stream);
            }
        } else if (stream.ReadBoolean(compressed) == 0) {
            return Damaged(stream);
        }
        if (compressed != 0) {
            // The compressed reader puts the body in the stream's current
            // context, which a native item table need not give: the table's,
            // else one of its own, as a plain body gets.
            if (TopoContext().IsNull() && stream.TopoContext() == nullptr) {
                const RkTopoItemTable* const table = palvex::detail::CurrentReadTable(stream);
                RkTopoContext* const tableContext = table != nullptr ? table->GetTopoContext() : nullptr;
                if (SetTopoContext(RkgCountedPtr<RkTopoContext>(tableContext != nullptr ? tableContext
                                                                                        : new RkTopoContext(0))) != 0) {
                    return Damaged(stream);
                }
            }
            if (ReadCompressedBrep(stream, *this) == 1) {
                if (TopoContext()) {
                    TopoContext()->SetNoSwapFlag(1);
                }
                return 1;
            }
            GetOutputFunctions().reportWarning(nullptr, u"%s",
                                               GetMsgText(u"STEP:2300", u"Unexpected internal error\n"));
            return Damaged(stream);
        }
    }
    if (RkTopoItem::Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    const bool writtenOnce = version >= palvex::detail::kWrittenOnceVersion;
    double tolerance = 0.001;
    double ignored = 0.0;
    if (!writtenOnce && (stream.ReadDouble(tolerance) == 0 || stream.ReadDouble(ignored) == 0)) {
        return Damaged(stream);
    }
    std::uint8_t flags = 0;
    if (stream.ReadCharacter(flags) == 0) {
        return Damaged(stream);
    }
    if (version < kBoxVersion) {
        flags = static_cast<std::uint8_t>(flags & ~kBoxBits);
    } else if (!faceSurfacesOnly && (flags & kBoxBits) != 0) {
        for (double& value : box) {
            double read = 0.0;
            if (stream.ReadDouble(read) == 0) {
                return Damaged(stream);
            }
            value = static_cast<double>(static_cast<float>(read));
        }
    }
    SetFlags(flags);
    if (faceSurfacesOnly) {
        if (!ReadFaceSurfaces(stream, writtenOnce, static_cast<RkClientBrepData&>(*this))) {
            return Damaged(stream);
        }
    } else if (!ReadTopologySections(stream, !geometry || mode == 0, writtenOnce, connexes)) {
        return 0;
    }
    if (TopoContext().IsNull()) {
        // A body of a native item table belongs to the table's context at
        // every version; the stream's own current context is that of the
        // PRC geometry from 6300.
        const RkTopoItemTable* const table = palvex::detail::CurrentReadTable(stream);
        RkTopoContext* const tableContext = table != nullptr ? table->GetTopoContext() : nullptr;
        RkTopoContext* const current =
            !writtenOnce ? nullptr : (tableContext != nullptr ? tableContext : stream.TopoContext());
        RkgCountedPtr<RkTopoContext> attached(current != nullptr ? current : new RkTopoContext(flags));
        if (current == nullptr && !writtenOnce) {
            attached->SetTolerance(tolerance);
        }
        if (SetTopoContext(attached) != 0) {
            return Damaged(stream);
        }
    }
    PrepareChange();
    return 1;
}
