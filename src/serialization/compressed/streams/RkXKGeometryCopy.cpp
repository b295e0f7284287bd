#include "serialization/compressed/streams/RkXKGeometryCopy.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGeomSerialization.h"
#include "streaming/RkPrcHeaderSection.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/streams/RkXKSerializeRoundTrip.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr std::uint32_t kCurrentFormVersion = 6300;
// Bytes the memory output holds back before they reach the array.
constexpr std::uint32_t kMemoryCapacity = 1000000;

// A serialization writing into a byte array of its own: the current form's
// output from 6300 (the library's version), the old form's below.
template <class Stream>
class MemoryStream {
public:
    template <class... Arguments>
    explicit MemoryStream(Arguments... arguments) : stream(arguments...) {
        if (GetPRCVersion() >= kCurrentFormVersion) {
            buffer = std::make_unique<RkgOutputBuffer>(&sink, kMemoryCapacity, 1);
            stream.SetOutput(buffer.get());
        } else {
            legacy = std::make_unique<RkgLegacyOutput>(stream, &sink);
            stream.SetOutput(legacy.get());
        }
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() { stream.SetOutput(nullptr); }

    Stream& Get() noexcept { return stream; }
    // Closes the section and hands every byte to the array; false when the
    // output failed.
    bool Close() {
        stream.EndSection();
        RkgOutputBuffer* const output = stream.GetOutput();
        return output != nullptr && output->Flush() && stream.GetStatus() == 0;
    }
    const RkgArray<std::uint8_t>& Bytes() const noexcept { return bytes; }

private:
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    Stream stream;
    std::unique_ptr<RkgOutputBuffer> buffer;
    std::unique_ptr<RkgLegacyOutput> legacy;
};

std::uint32_t HandOut(const RkgArray<std::uint8_t>& bytes, std::uint8_t*& out) {
    out = nullptr;
    if (bytes.size == 0) {
        return 0;
    }
    out = static_cast<std::uint8_t*>(std::malloc(bytes.size));
    if (out == nullptr) {
        return 0;
    }
    std::memcpy(out, bytes.data, bytes.size);
    return bytes.size;
}

// The B-rep model owning the item when the item is B-rep data; null for
// any other item, whose block is not read back.
RkBrepModel* ReadBackModel(RkStep* item) {
    if (item == nullptr || !item->IsOfType(kRkBrepDataType)) {
        return nullptr;
    }
    RkRepresentationItem* const owner = static_cast<RkBrepData*>(item)->GetOwner();
    return owner != nullptr && owner->IsOfType(kRkBrepModelType) ? static_cast<RkBrepModel*>(owner) : nullptr;
}

// Reads the block back into new data of the item's behaviour and context
// tolerance; the new data, or null when any read fails.
RkgCountedPtr<RkBrepData> ReadBack(const RkgArray<std::uint8_t>& bytes, RkSerializationWriteContext& writeContext,
                                   RkgCountedObjectWithType* bound, RkBrepModel& model, RkBrepData& item) {
    RkDeserialization in(bytes.data, bytes.size, 0);
    RkDeserializationContext context(writeContext.GetVersion());
    // The globals tables the item's base data refer to.
    if (SerializeRoundTrip(&model, &writeContext, &context) != 0) {
        return RkgCountedPtr<RkBrepData>();
    }
    context.FileInfo().Options = writeContext.FileInfo().Options;
    context.FileInfo().CompressionVersion = GetXKWriteVersion();
    auto* owner = bound != nullptr && bound->IsOfType(RkSerialization::kModelFileType)
                      ? static_cast<RkPRCAllBase*>(bound)
                      : nullptr;
    if (ReadPrcFileStructureHeaders(in, &context, owner) != 1) {
        return RkgCountedPtr<RkBrepData>();
    }
    std::int32_t index = 0;
    double value = 0.0;
    std::uint32_t type = 0;
    std::uint32_t full = 0;
    if (in.ReadInteger(index) == 0 || in.ReadDouble(value) == 0 || in.ReadTypeId(type) == 0 ||
        in.ReadBoolean(full) == 0) {
        return RkgCountedPtr<RkBrepData>();
    }
    RkTopoContext* const old = item.TopoContext().GetPointer();
    RkBrepData* made = nullptr;
    if (old == nullptr || RkBrepData::CreateEmpty(nullptr, old->Behaviour(), made) != 0 || made == nullptr) {
        return RkgCountedPtr<RkBrepData>();
    }
    RkgCountedPtr<RkBrepData> copy(made);
    copy->TopoContext()->SetTolerance(old->GetTolerance());
    if (copy->Deserialize(in) != 1 || in.GetStatus() != 0) {
        return RkgCountedPtr<RkBrepData>();
    }
    // A compressed body reads with its stream's tolerance; the server's
    // body keeps the one it had.
    copy->TopoContext()->SetTolerance(old->GetTolerance());
    return copy;
}

}  // namespace

std::uint32_t CopyBySerialization(RkModelFileServer& server, std::int32_t index, double tolerance,
                                  double secondFactor, double firstFactor, double value, std::uint8_t*& out) {
    out = nullptr;
    RkgArray<RkServedGeometryEntry>& entries = server.GeometryEntries();
    if (index < 0 || static_cast<std::uint32_t>(index) >= entries.size) {
        RaiseStrongAssert();
    }
    RkServedGeometryEntry& entry = entries.data[index];
    const RkgCountedPtr<RkStep> item = entry.item;
    RkSerializationWriteContext& writeContext = server.WriteContext();
    const RkgCountedPtr<RkgCountedObjectWithType> bound = server.GetBoundObject();

    MemoryStream<RkSerialization> first;
    RkSerialization& stream = first.Get();
    stream.XKSerialization().SetTolerance(tolerance);
    stream.SetXKFactors(secondFactor, firstFactor);
    AttachSerializationContext(stream, &writeContext, bound.GetPointer(), nullptr);
    stream.WriteInteger(index);
    stream.WriteDouble(value);
    if (item) {
        item->Serialize(stream);
    }
    bool ok = first.Close();
    if (RkBrepModel* const model = ok ? ReadBackModel(item.GetPointer()) : nullptr; model != nullptr) {
        auto& old = static_cast<RkBrepData&>(*item);
        const RkgCountedPtr<RkBrepData> copy = ReadBack(first.Bytes(), writeContext, bound.GetPointer(), *model, old);
        ok = static_cast<bool>(copy);
        if (ok) {
            old.SetOwner(nullptr);
            entry.item = copy.GetPointer();
            *model->BrepData() = copy;
            copy->SetOwner(model);
            model->BuildFaceReferences(0xFFFFFFFFu);
        }
    }
    if (ok) {
        return HandOut(first.Bytes(), out);
    }
    // The same layout again through a geometry serialization, whose B-rep
    // data is never compressed.
    MemoryStream<RkGeomSerialization> second(0);
    RkGeomSerialization& geometry = second.Get();
    AttachSerializationContext(geometry, &writeContext, bound.GetPointer(), nullptr);
    geometry.WriteInteger(index);
    geometry.WriteDouble(value);
    if (item) {
        item->Serialize(geometry);
    }
    if (!second.Close()) {
        return 0;
    }
    return HandOut(second.Bytes(), out);
}
