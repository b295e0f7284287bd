// The serving side's answers: the served model in one stream, then one
// delayed item per request, each a buffer of AllocAligned the caller frees
// with FreeAligned.
#include <cstdlib>
#include <memory>

#include "base/RkTypeIds.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkGeomSerialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkServerSerialization.h"
#include "serialization/tessellation/RkTessSerialization.h"
#include "serialization/compressed/streams/RkXKGeometryCopy.h"
#include "geometry/RkRepresentationItem.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

constexpr std::uint32_t kCurrentFormVersion = 6300;
// Bytes the memory output holds back before they reach the array.
constexpr std::uint32_t kMemoryCapacity = 1000000;
// Every section one zlib stream: a client's format query then never takes a
// served stream for a PRC file.
constexpr std::uint8_t kZlibFraming = 1;

// The memory output of one answer, over a serializer that outlives it: the
// current form's output from 6300 (the library's version), the old form's
// below.
class AnswerStream {
public:
    explicit AnswerStream(RkSerialization& serializer) : stream(serializer) {
        if (GetPRCVersion() >= kCurrentFormVersion) {
            buffer = std::make_unique<RkgOutputBuffer>(&sink, kMemoryCapacity, kZlibFraming);
            stream.SetOutput(buffer.get());
        } else {
            buffer = std::make_unique<RkgLegacyOutput>(stream, &sink);
        }
    }
    AnswerStream(const AnswerStream&) = delete;
    AnswerStream& operator=(const AnswerStream&) = delete;
    ~AnswerStream() { stream.SetOutput(nullptr); }

    // Closes the section and hands the array's storage to `out`: its byte
    // count, or 0 with nothing handed out when the output failed, so that a
    // broken stream never reaches a client.
    std::uint32_t HandOver(std::uint8_t*& out) {
        stream.EndSection();
        if (!buffer->Flush() || stream.GetStatus() != 0 || buffer->GetStatus() != 0 || bytes.size == 0) {
            return 0;
        }
        const std::uint32_t count = bytes.size;
        out = bytes.Detach();
        return count;
    }

private:
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkSerialization& stream;
    std::unique_ptr<RkgOutputBuffer> buffer;
};

// Whatever a request selected, no topology table stays current after it.
class CurrentTableScope {
public:
    explicit CurrentTableScope(TopoContextTables& tables) noexcept : tables(tables) {}
    CurrentTableScope(const CurrentTableScope&) = delete;
    CurrentTableScope& operator=(const CurrentTableScope&) = delete;
    ~CurrentTableScope() { tables.SetCurrentTopoContext(nullptr); }

private:
    TopoContextTables& tables;
};

// Puts a result array the request made back to null, on every exit.
class MadeResultsScope {
public:
    explicit MadeResultsScope(RkGraphicParameters& parameters) noexcept : parameters(parameters) {}
    MadeResultsScope(const MadeResultsScope&) = delete;
    MadeResultsScope& operator=(const MadeResultsScope&) = delete;
    ~MadeResultsScope() { parameters.Results = nullptr; }

private:
    RkGraphicParameters& parameters;
};

// Binds an object for the compressed copy's duration when none is bound.
class BoundObjectScope {
public:
    BoundObjectScope(RkModelFileServer& server, RkModelFile& served) : server(server) {
        if (!server.GetBoundObject()) {
            server.SetBoundObject(&served);
            bound = true;
        }
    }
    BoundObjectScope(const BoundObjectScope&) = delete;
    BoundObjectScope& operator=(const BoundObjectScope&) = delete;
    ~BoundObjectScope() {
        if (bound) {
            server.SetBoundObject(nullptr);
        }
    }

private:
    RkModelFileServer& server;
    bool bound = false;
};

// The legacy B-rep item owning the data, or null.
RkRepresentationItem* LegacyOwner(RkBrepData* data) {
    if (data == nullptr || !data->IsOfType(kRkBrepDataType)) {
        return nullptr;
    }
    RkRepresentationItem* const owner = data->GetOwner();
    return owner != nullptr && owner->IsOfType(kRkOldPureBrepType) ? owner : nullptr;
}

// The faces' graphics and identifiers go with the face tessellations at the
// same positions: the client sees them without the topology.
void CopyFaceRecords(RkBrepData& data, RkArrayOfTessData& results) {
    RkBrepData::FaceList faces;
    data.GetFaces(faces, nullptr);
    const std::uint32_t count = faces.size < results.Items.size ? faces.size : results.Items.size;
    for (std::uint32_t i = 0; i < count; ++i) {
        const RkFace* const face = faces.data[i].GetPointer();
        RkTessData* const entry = results.Items.data[i].GetPointer();
        const RkSpecificBaseData* const record = face != nullptr ? face->GetSpecificBaseData() : nullptr;
        if (record == nullptr || entry == nullptr || !entry->IsOfType(kRkSolidFaceTessDataType)) {
            continue;
        }
        auto& target = static_cast<RkSolidFaceTessData&>(*entry);
        target.styleIndex = record->GetLineStyleIndex();
        target.behaviour = record->GetBehaviour();
        target.identifiers[0] = record->Identifiers().CadIdentifier;
        target.identifiers[1] = record->Identifiers().CadPersistentIdentifier;
        target.identifiers[2] = record->Identifiers().PrcUniqueIdentifier;
    }
}

// A new buffer holding the bytes; their count.
std::uint32_t CopyOut(const RkgArray<std::uint8_t>& bytes, std::uint8_t*& out) {
    if (bytes.size == 0) {
        return 0;
    }
    RkgArray<std::uint8_t> copy(bytes.size, bytes.data);
    out = copy.Detach();
    return bytes.size;
}

}  // namespace

std::uint32_t RkModelFileServer::Reserved() { return 0xFFFFFFFF; }

RkgCountedPtr<RkModelFile>& RkModelFileServer::ServedModelFile(RkgCountedPtr<RkModelFile>& out) const {
    out = servedModelFile;
    return out;
}

std::uint32_t RkModelFileServer::SerializeModel(bool serverMode, std::uint8_t*& out) {
    out = nullptr;
    RkModelFile& served = Served();
    RkServerSerialization serving(this, 1);
    RkSerialization plain(this);
    RkSerialization& stream = serverMode ? static_cast<RkSerialization&>(serving) : plain;
    AnswerStream memory(stream);
    AttachSerializationContext(stream, writeContext.get(), &served, nullptr);
    // A PRC write needs its preparation; the delayed native write prepares
    // itself.
    if (!serverMode) {
        served.PrepareSerialize(*writeContext);
    }
    served.Serialize(stream);
    return memory.HandOver(out);
}

std::uint32_t RkModelFileServer::SerializeItem(std::int32_t index, std::int32_t kind, RkGraphicParameters* parameters,
                                               double requestValue, std::uint8_t*& out) {
    out = nullptr;
    if (index < 0 || static_cast<std::uint32_t>(index) >= delayedItems.size) {
        RaiseStrongAssert();
    }
    RkDelayedItem& delayed = delayedItems.data[index];
    TopoContextTables& tables = writeContext->TopoContexts();
    const CurrentTableScope clearCurrent(tables);
    if (delayed.TopoContextIndex != RkDelayedItem::kNoIndex) {
        tables.SelectCurrentTopoContext(static_cast<std::int32_t>(delayed.TopoContextIndex));
    }

    switch (kind) {
        case kTessellation: {
            if (parameters == nullptr) {
                RaiseStrongAssert();
            }
            std::uint32_t status = 0;
            std::unique_ptr<MadeResultsScope> made;
            if (!parameters->Results) {
                parameters->Results = new RkArrayOfTessData();
                made = std::make_unique<MadeResultsScope>(*parameters);
                status = kNoTessellation;
            } else if (parameters->Results->Items.size == 0) {
                RkRepresentationItem* const owner = LegacyOwner(delayed.Item);
                if (owner == nullptr) {
                    return kNoTessellation;
                }
                RkGraphicParameters copy(*parameters);
                copy.Options |= RkGraphicParameters::kLastPass;
                status = owner->GetTessellation(copy);
                parameters->Results = copy.Results;
                if (parameters->Results) {
                    CopyFaceRecords(*delayed.Item, *parameters->Results);
                    // A pool the tessellators filled is one part: the answer's
                    // part 0 carries all its points.
                    if (RkPoolOfPoints* const pool = parameters->Results->PoolOfPoints.GetPointer();
                        pool != nullptr && pool->FirstPartCount > pool->Coordinates.size) {
                        pool->FirstPartCount = pool->Coordinates.size;
                    }
                }
            }
            RkTessSerialization stream;
            stream.TessellationPart = 0;
            stream.CoordinateTolerance = 0.0;
            AnswerStream memory(stream);
            AttachSerializationContext(stream, writeContext.get(), &Served(), nullptr);
            stream.WriteInteger(index);
            stream.WriteInteger(static_cast<std::int32_t>(status));
            if (parameters->Serialize(stream) == 0) {
                return 0;
            }
            made.reset();
            return memory.HandOver(out);
        }
        case kFaceSurfaces:
        case kAllButSurfaces:
        case kWholeGeometry: {
            if (delayed.Item == nullptr) {
                return 0;
            }
            const std::int32_t mode = kind == kFaceSurfaces ? 1 : kind == kAllButSurfaces ? 2 : 0;
            RkGeomSerialization stream(mode);
            AnswerStream memory(stream);
            AttachSerializationContext(stream, writeContext.get(), &Served(), nullptr);
            stream.WriteInteger(index);
            delayed.Item->Serialize(stream);
            return memory.HandOver(out);
        }
        case kCompressedGeometry: {
            if (delayed.CachedBytes.size == 0) {
                RkModelFile& served = Served();
                // The copy works on the geometry entries: they follow the
                // delayed items position by position.
                while (geometryEntries.size < delayedItems.size) {
                    geometryEntries.Append({RkgCountedPtr<RkStep>(delayedItems.data[geometryEntries.size].Item)});
                }
                RkServedGeometryEntry& entry = geometryEntries.data[index];
                if (!entry.item) {
                    entry.item = delayed.Item;
                }
                std::uint8_t* block = nullptr;
                std::uint32_t count = 0;
                {
                    const BoundObjectScope bind(*this, served);
                    count = CopyBySerialization(*this, index, requestValue, delayed.ItemScale, delayed.UnitScale,
                                                parameters != nullptr ? parameters->ChordHeight : 0.0, block);
                }
                const std::unique_ptr<std::uint8_t, void (*)(void*)> held(block, std::free);
                // A copy read back replaces the data in its model: the item
                // follows, outside every table of the write context.
                RkStep* const now = entry.item.GetPointer();
                if (now != delayed.Item && now != nullptr && now->IsOfType(kRkBrepDataType)) {
                    delayed.Item = static_cast<RkBrepData*>(now);
                    delayed.TopoContextIndex = RkDelayedItem::kNoIndex;
                }
                if (count == 0 || block == nullptr) {
                    return 0;
                }
                delayed.CachedBytes = RkgArray<std::uint8_t>(count, block);
            }
            return CopyOut(delayed.CachedBytes, out);
        }
        default: return 0;
    }
}
