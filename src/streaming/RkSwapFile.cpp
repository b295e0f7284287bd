// The moves of a topological context's content to its swap file and back.
// B-rep data whose items carry nothing but their own fields go out as flat
// records (SwapRecordFile.h), many times quicker both ways; anything else
// goes as the context block a geometry section holds, written and read
// through the PRC serialization core at the library's version. The first
// bytes of the file tell the two apart.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcHeaderSection.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "topology/RkBrepData.h"
#include "topology/RkShell.h"
#include "topology/swap/RkSwapState.h"
#include "topology/swap/SwapRecordFile.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "base/runtime/SwapSettings.h"

namespace {

constexpr std::uint32_t kOutputCapacity = 1000000;
constexpr int kSwapCompressionLevel = 1;

bool HasLargeBrepData(const RkTopoContext& context) {
    const std::int64_t minimum = GetSwapMinimumSize();
    const RkgArray<RkBody*>& bodies = context.Bodies();
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        const RkBody* const body = bodies.data[i];
        if (body != nullptr && body->IsOfType(kRkBrepDataType) &&
            static_cast<std::int32_t>(static_cast<const RkBrepData*>(body)->FaceCount()) > minimum) {
            return true;
        }
    }
    return false;
}

// The face count of the data's own connexes (the base count, whatever a
// subclass answers on top); false when a connex or shell is missing, which
// the counting accessors report themselves.
bool CountFaces(const RkBrepData& data, std::uint32_t& faces) {
    const RkBrepData::ConnexList& connexes = data.RkBrepData::Connexes();
    faces = 0;
    for (std::uint32_t i = 0; i < connexes.size; ++i) {
        const RkConnex* const connex = connexes.data[i].GetPointer();
        if (connex == nullptr) {
            return false;
        }
        for (std::uint32_t j = 0; j < connex->Shells().size; ++j) {
            const RkShell* const shell = connex->Shells().data[j].GetPointer();
            if (shell == nullptr) {
                return false;
            }
            faces += shell->Faces().size;
        }
    }
    return true;
}

// Empties each body's connexes or wire edges, storage and all; the items
// that nothing else holds go with them. Their counts stay with the swap
// state, so that counting a swapped-out body reads no file.
void ReleaseContent(RkTopoContext& context) {
    RkSwapState& state = context.SwapState();
    state.ClearKeptCounts();
    const RkgArray<RkBody*>& bodies = context.Bodies();
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        RkBody* const body = bodies.data[i];
        if (body == nullptr) {
            continue;
        }
        if (body->IsOfType(kRkBrepDataType)) {
            auto* const data = static_cast<RkBrepData*>(body);
            std::uint32_t faces = 0;
            if (CountFaces(*data, faces)) {
                const RkBrepData& read = *data;
                state.KeepCounts({body, i, faces, read.RkBrepData::Connexes().size});
            }
            data->Connexes().SetCapacity(0);
        } else if (body->IsOfType(kRkWireBodyType)) {
            auto* const wire = static_cast<RkWireBody*>(body);
            const RkWireBody& read = *wire;
            state.KeepCounts({body, i, read.RkWireBody::WireEdges().size, 0});
            wire->WireEdges().SetCapacity(0);
        }
    }
}

// The context block, written in full and flushed; the file ends with it.
bool WriteContextBlock(RkTopoContext& context, std::FILE* file) {
    RkSerializationWriteContext writeContext(GetPRCVersion());
    RkgFileOutputSink sink(file);
    bool written = false;
    {
        RkgOutputBuffer output(&sink, kOutputCapacity, 1);
        // The file is read back by this process only: zlib's fastest level
        // writes several times quicker than its default, the same format.
        output.SetCompressionLevel(kSwapCompressionLevel);
        RkSerialization stream;
        AttachSerializationContext(stream, &writeContext, &context, nullptr);
        const RkgArray<RkBody*>& bodies = context.Bodies();
        for (std::uint32_t i = 0; i < bodies.size; ++i) {
            if (bodies.data[i] != nullptr && bodies.data[i]->IsOfType(kRkBodyType)) {
                bodies.data[i]->PrepareWritePRC(writeContext);
            }
        }
        stream.SetOutput(&output);
        RkContextSerializationHelper& helper = writeContext.ContextHelper();
        RkTopoContextRecord* const record = helper.GetSingleRecord();
        if (record != nullptr && record->Context.GetPointer() == &context) {
            // The swap file is read back only here: a wire body keeps its form,
            // so that its content comes back to it at its index.
            record->OwnBodyForms = 1;
            record->BuildGraphicsInMemory(*RkSwapState::GraphicsInMemory(context));
            {
                SaveWriteContext saved(stream);
                helper.WriteTopoContexts(stream);
                RestoreWriteContext(saved);
            }
            RkSwapState::SchemasInMemory(context)->Capture(writeContext.SchemaRegistry());
            stream.EndSection();
            written = stream.GetStatus() == 0 && output.Flush() && output.GetStatus() == 0;
        }
        stream.SetOutput(nullptr);
    }
    if (!written || std::fflush(file) != 0) {
        return false;
    }
    // A rewrite may be shorter than what the file held.
    const long end = std::ftell(file);
    return end >= 0 && ::ftruncate(::fileno(file), end) == 0;
}

std::int32_t SwapOut(RkTopoContext& context) {
    RkSwapState& state = context.SwapState();
    if (!IsEntityInMemory(context) || IsKeptInMemory(context)) {
        return 0;
    }
    double physical = 0.0;
    double virtualShare = 0.0;
    if (!IsMemoryLow(false, physical, virtualShare) || !HasLargeBrepData(context)) {
        return 0;
    }
    if (!state.FileName().IsEmpty() && !IsEntityModified(context)) {
        ReleaseContent(context);
        SetEntityInMemoryFlag(context, false);
        return 0;
    }
    const bool newFile = state.FileName().IsEmpty();
    RkString name = state.FileName();
    std::FILE* const file = newFile ? palvex::detail::CreateSwapFile(&context, u"pmp", name)
                                    : OpenSwapFileForRead(name.GetText());
    if (file == nullptr) {
        return -1;
    }
    // The old block goes first: the stream writes its sections at the end of
    // the file, and the context is in memory and changed, so the file's
    // content is of no further use.
    if (!newFile && ::ftruncate(::fileno(file), 0) != 0) {
        std::fclose(file);
        return -1;
    }
    bool written = false;
    try {
        const palvex::detail::SwapRecordWrite records = palvex::detail::WriteSwapRecords(context, file);
        if (records == palvex::detail::SwapRecordWrite::kNotPlain) {
            written = WriteContextBlock(context, file);
        } else {
            written = records == palvex::detail::SwapRecordWrite::kWritten;
        }
    } catch (...) {
        written = false;
    }
    written = std::fclose(file) == 0 && written;
    if (!written) {
        if (newFile) {
            palvex::detail::DeleteSwapFile(name);
        }
        return -1;
    }
    if (newFile) {
        state.SetFileName(name);
    }
    ReleaseContent(context);
    state.SetFlags(static_cast<std::uint8_t>(state.Flags() & ~(RkSwapState::kInMemory | RkSwapState::kModified)));
    return 0;
}

// The content of the new context's bodies goes to the old bodies of the same
// index when their kinds agree.
void MoveContent(RkTopoContext& context, const RkTopoContext& read) {
    const RkgArray<RkBody*>& bodies = context.Bodies();
    const RkgArray<RkBody*>& readBodies = read.Bodies();
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        RkBody* const body = bodies.data[i];
        const RkBody* const readBody = readBodies.data[i];
        if (body == nullptr || readBody == nullptr) {
            continue;
        }
        if (body->IsOfType(kRkBrepDataType) && readBody->IsOfType(kRkBrepDataType)) {
            static_cast<RkBrepData*>(body)->Connexes() = static_cast<const RkBrepData*>(readBody)->Connexes();
        } else if (body->IsOfType(kRkWireBodyType) && readBody->IsOfType(kRkWireBodyType)) {
            static_cast<RkWireBody*>(body)->WireEdges() = static_cast<const RkWireBody*>(readBody)->WireEdges();
        }
    }
}

// The whole record file, rebuilt and checked before any body takes its
// content.
bool ReadRecords(RkTopoContext& context, std::FILE* file, std::int32_t size, const std::uint8_t (&head)[8]) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::memcpy(bytes.data(), head, sizeof head);
    const std::size_t rest = bytes.size() - sizeof head;
    if (std::fread(bytes.data() + sizeof head, 1, rest, file) != rest) {
        return false;
    }
    std::vector<RkBrepData::ConnexList> connexes;
    if (!palvex::detail::ReadSwapRecords(context, bytes.data(), bytes.size(), connexes)) {
        return false;
    }
    SetEntityInMemoryFlag(context, true);
    const RkgArray<RkBody*>& bodies = context.Bodies();
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        if (bodies.data[i] != nullptr) {
            palvex::detail::TakeArray(static_cast<RkBrepData*>(bodies.data[i])->Connexes(), connexes[i]);
        }
    }
    SetEntityModified(context, false);
    return true;
}

std::int32_t SwapIn(RkTopoContext& context) {
    if (IsEntityInMemory(context) || IsKeptOnDisk(context)) {
        return 0;
    }
    const RkString name = context.SwapState().FileName();
    if (name.IsEmpty()) {
        // Nothing to load from: a context read as out (its topology not in
        // the stream) has no content to bring back, so it stays out.
        return -1;
    }
    std::FILE* const file = OpenSwapFileForRead(name.GetText());
    if (file == nullptr) {
        return -1;
    }
    const std::int32_t size = GetSwapFileSize(name.GetText());
    std::int32_t result = -1;
    std::uint8_t head[8] = {};
    const bool records = size > 0 && std::fread(head, 1, sizeof head, file) == sizeof head &&
                         palvex::detail::IsSwapRecordFile(head, sizeof head);
    if (records) {
        result = ReadRecords(context, file, size, head) ? 0 : -1;
    } else if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        RkDeserializationContext readContext(GetPRCVersion());
        RkgFileInputSource source(file, static_cast<std::uint64_t>(size));
        RkDeserialization stream(&source, static_cast<std::uint32_t>(size), 0);
        ReadPrcFileStructureHeaders(stream, &readContext, &context);
        RkSwapState::SchemasInMemory(context)->Restore(readContext.SchemaRegistry());
        RkContextSerializationHelper& helper = readContext.GeometryReferences();
        RkTopoContextRecord* const record =
            helper.ReadSingleTopoContext(stream) == 1 ? helper.GetSingleRecord() : nullptr;
        const RkTopoContext* read = record != nullptr ? record->Context.GetPointer() : nullptr;
        const RkGraphicsInMemory* const kept = RkSwapState::GraphicsInMemory(context)->Get();
        if (read != nullptr && kept != nullptr) {
            record->LoadGraphicsInMemory(*kept);
            if (record->ApplyGraphics() == 0) {
                read = nullptr;
            }
        }
        if (read != nullptr && read->Bodies().size == context.Bodies().size) {
            SetEntityInMemoryFlag(context, true);
            MoveContent(context, *read);
            SetEntityModified(context, false);
            result = 0;
        }
    }
    std::fclose(file);
    return result;
}

}  // namespace

std::int32_t SwapOutEntity(RkTopoContext& context) noexcept {
    try {
        return SwapOut(context);
    } catch (...) {
        return -1;
    }
}

std::int32_t SwapInEntity(RkTopoContext& context) noexcept {
    std::int32_t result = -1;
    try {
        result = SwapIn(context);
    } catch (...) {
        result = -1;
    }
    if (result != 0) {
        // The counts of content that does not come back are not answered
        // either: the bodies then read as empty.
        context.SwapState().ClearKeptCounts();
    }
    return result;
}
