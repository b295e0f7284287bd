/*
 * Keeps the topology of an older stream undecoded on disk until it is needed.
 * StoreStreamBlockInSwapFile copies the raw block to a file and records its name in the context's
 * swap state, which is the link to the other two entry points. SwapInLegacyEntity decodes that
 * file into temporary bodies, and MoveLegacyBodies hands their content to the bodies the context
 * already has. CopySwapFileToStream passes the bits on without decoding them. A block therefore
 * has to be stored before it can be swapped in or copied.
 */
#include "serialization/topology/RkLegacyTopologyBlocks.h"

#include <unistd.h>

#include "base/RkTypeIds.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeTopologyReads.h"
#include "streaming/RkSerialization.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "base/runtime/SwapSettings.h"

namespace {

constexpr std::uint32_t kCurrentFormVersion = 6300;
// An item's index pair with this value in either place announces an item written in full rather
// than a reference.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
constexpr std::uint32_t kBitsCategory = 2;

// An error already recorded on the input is kept, so the first cause survives. The constant 0 lets
// callers return the call directly.
std::int32_t RecordFailure(RkDeserialization& stream) {
    RkgInputBuffer* const input = stream.GetInput();
    if (input != nullptr && input->GetStatus() == 0) {
        input->SetStatus(1);
    }
    return 0;
}

// MoveLegacyBodies relies on this test for its downcasts: a body that is not B-rep data is treated
// there as a wire body.
bool SameKind(const RkBody& body, const RkBody& read) {
    return (body.IsOfType(kRkBrepDataType) && read.IsOfType(kRkBrepDataType)) ||
           (body.IsOfType(kRkWireBodyType) && read.IsOfType(kRkWireBodyType));
}

// The bodies of a block after its header; false at any failed read.
bool ReadBlockBodies(RkDeserialization& stream, RkgArray<RkgCountedPtr<RkBody>>& bodies) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return false;
    }
    for (std::uint32_t b = 0; b < count; ++b) {
        std::uint32_t present = 0;
        if (stream.ReadBoolean(present) == 0) {
            return false;
        }
        RkgCountedPtr<RkBody> body;
        if (present != 0) {
            std::uint32_t i = 0;
            std::uint32_t j = 0;
            if (stream.ReadUnsignedInteger(i) == 0 || stream.ReadUnsignedInteger(j) == 0) {
                return false;
            }
            // Items already read are numbered by the native reader's tables,
            // which come with it: an index pair names no item here.
            if (i != kNoIndex && j != kNoIndex) {
                return false;
            }
            RkgCountedPtr<RkTopoItem> item;
            // The factory can produce other topology items, so the type is tested before the
            // downcast below.
            if (CreateNativeTopoItem(stream, item) != 1 || item.IsNull() || !item->IsOfType(kRkBodyType)) {
                return false;
            }
            body = static_cast<RkBody*>(item.GetPointer());
        }
        // An absent body is appended as null, because the list is matched by index with the
        // context's bodies.
        bodies.Append(body);
    }
    return true;
}

}  // namespace

std::uint32_t WriteBlockBytes(std::FILE* file, const std::uint8_t* bytes, std::uint32_t count) {
    return file != nullptr && std::fwrite(bytes, 1, count, file) == count ? count : 0;
}

std::int32_t StoreStreamBlockInSwapFile(RkTopoContext& context, RkDeserialization& stream) {
    RkgInputBuffer* const input = stream.GetInput();
    if (stream.GetVersion() >= kCurrentFormVersion || input == nullptr) {
        return RecordFailure(stream);
    }
    RkSwapState& state = context.SwapState();
    const bool newFile = state.FileName().IsEmpty();
    RkString name = state.FileName();
    std::FILE* const file = newFile ? palvex::detail::CreateSwapFile(&context, u"pmp", name)
                                    : OpenSwapFileForRead(name.GetText());
    if (file == nullptr) {
        return RecordFailure(stream);
    }
    // The flush has to come before the truncation, which works on the descriptor and knows nothing
    // of bytes still in the buffer.
    bool copied = input->CopyBlockToFile(file, WriteBlockBytes) == 1 && std::fflush(file) == 0;
    if (copied) {
        // A block stored over an older one may be shorter.
        const long end = std::ftell(file);
        // Cuts off what is left of the older block: 300 bytes written over 500 leave the position
        // at 300, and the last 200 go.
        copied = end >= 0 && ::ftruncate(::fileno(file), end) == 0;
    }
    // fclose stands first so that it runs even when the copy has failed; with the operands
    // swapped, the short circuit would leave the file open.
    copied = std::fclose(file) == 0 && copied;
    if (!copied) {
        if (newFile) {
            palvex::detail::DeleteSwapFile(name);
        }
        return RecordFailure(stream);
    }
    // The name enters the state only after a complete copy, so a failed first store leaves the
    // context without a file.
    if (newFile) {
        state.SetFileName(name);
    }
    // Clears just these two bits and keeps the others; from here on the file holds the content.
    state.SetFlags(static_cast<std::uint8_t>(state.Flags() & ~(RkSwapState::kInMemory | RkSwapState::kModified)));
    return 1;
}

std::int32_t SwapInLegacyEntity(RkTopoContext& context, std::uint32_t version) {
    if (IsEntityInMemory(context) || IsKeptOnDisk(context)) {
        return 0;
    }
    const RkString name = context.SwapState().FileName();
    std::FILE* const file = OpenSwapFileForRead(name.GetText());
    if (file == nullptr) {
        return -1;
    }
    const std::int32_t size = GetSwapFileSize(name.GetText());
    RkgArray<RkgCountedPtr<RkBody>> bodies;
    bool read = false;
    {
        // The block is read in the form of the stream it came from; the file
        // holds it as one zlib section, as the store packed it.
        RkDeserializationContext readContext(version);
        RkgFileInputSource source(file, static_cast<std::uint64_t>(size));
        RkDeserialization stream(&source, static_cast<std::uint32_t>(size), 0);
        stream.SetReadContext(&readContext);
        // The leading bit count is read only to reach the header behind it.
        std::uint32_t bits = 0;
        read = stream.ReadUnsignedInteger(bits) == 1 && ReadTopoContextHeader(stream, context) == 1 &&
               ReadBlockBodies(stream, bodies);
    }
    // The inner scope has already destroyed the stream and the source that read from this file, so
    // it can be closed.
    std::fclose(file);
    return read ? palvex::detail::MoveLegacyBodies(context, bodies) : -1;
}

std::int32_t CopySwapFileToStream(RkTopoContext& context, RkSerialization& stream) {
    const RkString name = context.SwapState().FileName();
    std::FILE* const file = OpenSwapFileForRead(name.GetText());
    if (file == nullptr) {
        return -1;
    }
    const std::int32_t size = GetSwapFileSize(name.GetText());
    std::int32_t result = 0;
    {
        RkDeserializationContext readContext;
        RkgFileInputSource source(file, static_cast<std::uint64_t>(size));
        RkDeserialization in(&source, static_cast<std::uint32_t>(size), 0);
        in.SetReadContext(&readContext);
        RkgInputBuffer* const input = in.GetInput();
        std::uint32_t count = 0;
        if (input != nullptr && in.ReadUnsignedInteger(count) == 1) {
            result = 1;
            // The loop ends through its breaks. A block of 70 bits goes out as 32, 32 and 6; one
            // of 64 as 32, 32 and an empty group. The count itself is consumed and not written.
            for (std::uint32_t left = count; result == 1;) {
                const std::uint32_t n = left < 32 ? left : 32;
                std::uint32_t word = 0;
                if (input->ReadBits(n, word) == 0) {
                    result = 0;
                    break;
                }
                stream.WriteBits(word, n, kBitsCategory);
                // The last group is written also when it is empty.
                if (n < 32) {
                    break;
                }
                left -= n;
            }
        }
    }
    std::fclose(file);
    return result;
}

namespace palvex::detail {

std::int32_t MoveLegacyBodies(RkTopoContext& context, const RkgArray<RkgCountedPtr<RkBody>>& read) {
    const RkgArray<RkBody*>& bodies = context.Bodies();
    if (read.size != bodies.size) {
        return -1;
    }
    // The whole list is checked before the first change, so a mismatch at the last body cannot
    // leave the earlier ones replaced. A null entry matches anything and leaves its counterpart as
    // it is.
    for (std::uint32_t i = 0; i < read.size; ++i) {
        if (read.data[i] && (bodies.data[i] == nullptr || !SameKind(*bodies.data[i], *read.data[i]))) {
            return -1;
        }
    }
    SetEntityInMemoryFlag(context, true);
    for (std::uint32_t i = 0; i < read.size; ++i) {
        const RkBody* const from = read.data[i].GetPointer();
        RkBody* const to = bodies.data[i];
        if (from == nullptr) {
            continue;
        }
        if (to->IsOfType(kRkBrepDataType)) {
            // The content is assigned into the existing body, not the body replaced, so pointers
            // held to it stay valid.
            static_cast<RkBrepData*>(to)->Connexes() = static_cast<const RkBrepData*>(from)->Connexes();
        } else {
            static_cast<RkWireBody*>(to)->WireEdges() = static_cast<const RkWireBody*>(from)->WireEdges();
        }
    }
    // The content has just come from the swap file, so there is no change to write back.
    SetEntityModified(context, false);
    return 0;
}

}  // namespace palvex::detail
