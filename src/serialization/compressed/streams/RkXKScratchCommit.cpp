#include "serialization/compressed/streams/RkXKScratchCommit.h"

#include <optional>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "topology/RkTopoContext.h"

namespace palvex::detail {

struct XKScratchStream::Parts {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    // Plain bits whatever the version: the bits are appended to the target
    // and decoded from these bytes, so no deflate may stand between.
    RkgOutputBuffer out{&sink, 0, 0};
    RkSerialization stream;
};

namespace {

// The additional-data entries `from` holds from position `start` on, joined
// to the table of `to`: the entries a stream wrote in full, which later
// entries of the same stream refer back to by position.
template <class From, class To>
void AppendSharedEntries(const From& from, To& to, std::uint32_t start) {
    for (std::uint32_t i = start; i < from.GetSharedAdditionalDataCount(); ++i) {
        to.AddSharedAdditionalData(from.GetSharedAdditionalData(i));
    }
}

}  // namespace

XKScratchStream::XKScratchStream(const RkSerialization& target) : parts(new Parts) {
    RkSerialization& s = parts->stream;
    s.SetOutput(&parts->out);
    s.InitFromParent(target, target.GetWriteContext());
    s.SetScales(target.GetItemScale(), target.GetUnitScale());
    s.SetGeometryMode(target.GetGeometryMode());
    s.SetCurrentName(target.GetCurrentName());
    s.SetCurrentGraphics(target.GetCurrentGraphics());
    // The copied block has no scrambler of its own; the strings must come
    // out as the target writes them.
    if (const_cast<RkSerialization&>(target).CodingBlock().HasScrambler()) {
        s.CodingBlock().MakeEncodingScrambler();
    }
    AppendSharedEntries(target, s, 0);
}

XKScratchStream::~XKScratchStream() {
    parts->stream.SetOutput(nullptr);
    delete parts;
}

RkSerialization& XKScratchStream::Stream() noexcept { return parts->stream; }

std::uint64_t XKScratchStream::BitCount() const noexcept { return parts->stream.GetWrittenBitCount(); }

const std::uint8_t* XKScratchStream::CloseAndGetBytes(std::uint32_t& size) {
    parts->out.EndSection();
    parts->out.Flush();
    size = parts->bytes.size;
    return size != 0 ? parts->bytes.data : nullptr;
}

XKBitStreamRedirect::XKBitStreamRedirect(RkXKSerialization& xk, RkSerialization& stream) noexcept
    : writer(xk), previous(xk.GetBitStream()) {
    xk.SetBitStream(&stream);
}

XKBitStreamRedirect::~XKBitStreamRedirect() { writer.SetBitStream(previous); }

namespace {

bool Run(const std::function<bool(RkSerialization&)>& step, RkSerialization& stream) {
    return (!step || step(stream)) && stream.GetStatus() == 0;
}

// The read context of the decode, set to the target's versions and given a
// current topological context as a geometry section gives one; the
// caller's context gets its fields back.
class DecodeContext {
public:
    DecodeContext(RkDeserializationContext* given, std::uint32_t version)
        : context(given != nullptr ? given : &own.emplace()), topo(new RkTopoContext()),
          record(RkTopoContextRecord::kRead, topo.GetPointer()) {
        RkSerializationFileInfo& info = context->FileInfo();
        savedVersion = info.Version;
        savedCompression = info.CompressionVersion;
        savedRecord = context->GeometryReferences().GetCurrentRecord();
        info.Version = version;
        info.CompressionVersion = GetXKWriteVersion();
        context->GeometryReferences().SetCurrentRecord(&record);
    }
    DecodeContext(const DecodeContext&) = delete;
    DecodeContext& operator=(const DecodeContext&) = delete;
    ~DecodeContext() {
        RkSerializationFileInfo& info = context->FileInfo();
        info.Version = savedVersion;
        info.CompressionVersion = savedCompression;
        context->GeometryReferences().SetCurrentRecord(savedRecord);
    }

    RkDeserializationContext* Get() const noexcept { return context; }

private:
    // Made only when the caller gives none.
    std::optional<RkDeserializationContext> own;
    RkDeserializationContext* context;
    RkgCountedPtr<RkTopoContext> topo;
    RkTopoContextRecord record;
    std::uint32_t savedVersion = 0;
    std::uint32_t savedCompression = 0;
    RkTopoContextRecord* savedRecord = nullptr;
};

}  // namespace

std::uint32_t CommitThroughScratch(RkSerialization& target, const XKScratchSteps& steps) {
    if (target.GetStatus() != 0) {
        return 0;
    }
    XKScratchStream prefix(target);
    if (!Run(steps.writePrefix, prefix.Stream())) {
        return 0;
    }
    // The decoded part starts where the prefix left the name state.
    XKScratchStream decoded(target);
    AppendSharedEntries(prefix.Stream(), decoded.Stream(), target.GetSharedAdditionalDataCount());
    decoded.Stream().Progress() = prefix.Stream().Progress();
    decoded.Stream().SetCurrentName(prefix.Stream().GetCurrentName());
    decoded.Stream().SetCurrentGraphics(prefix.Stream().GetCurrentGraphics());
    const RkString startName = prefix.Stream().GetCurrentName();
    const RkGraphics startGraphics = prefix.Stream().GetCurrentGraphics();
    if (!Run(steps.writeDecoded, decoded.Stream())) {
        return 0;
    }
    const std::uint64_t decodedBits = decoded.BitCount();
    const RkString endName = decoded.Stream().GetCurrentName();
    const RkGraphics endGraphics = decoded.Stream().GetCurrentGraphics();
    std::uint32_t size = 0;
    const std::uint8_t* bytes = decoded.CloseAndGetBytes(size);
    if (steps.decode) {
        static const std::uint8_t kNothing = 0;
        RkDeserialization in(bytes != nullptr ? bytes : &kNothing, size, 1);
        DecodeContext context(steps.readContext, target.GetVersion());
        in.SetReadContext(context.Get());
        in.SetOwner(target.GetModelFile());
        in.SetCurrentName(startName);
        in.CurrentGraphics() = startGraphics;
        AppendSharedEntries(prefix.Stream(), in, 0);
        if (target.CodingBlock().HasScrambler()) {
            in.HeaderRecord() = target.CodingBlock();
            in.HeaderRecord().MakeDecodingScrambler();
        }
        // The decode is no read of the file: the process-wide read version
        // a reader set stays.
        const std::uint32_t readVersion = GetXKReadVersion();
        // Exactly the bits written: a record longer or shorter than its
        // reader would shift every field after it in the file.
        const bool decoded = steps.decode(in) && in.GetStatus() == 0 && in.GetInput() != nullptr &&
                             in.GetInput()->SectionBitsRead() == decodedBits;
        SetXKReadVersion(readVersion);
        if (!decoded) {
            return 0;
        }
    }
    if (prefix.Stream().AppendWrittenBits(target) == 0 || target.AppendBits(bytes, decodedBits) == 0) {
        return 0;
    }
    AppendSharedEntries(decoded.Stream(), target, target.GetSharedAdditionalDataCount());
    target.SetCurrentName(endName);
    target.SetCurrentGraphics(endGraphics);
    target.Progress() = decoded.Stream().Progress();
    return 1;
}

}  // namespace palvex::detail
