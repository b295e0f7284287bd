// The PRC leader entity (503): what the published leader holds, and the
// library's leader block in its user data.

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupTablesOfStream.h"
#include "serialization/markup/SharedMarkupPartReference.h"
#include "serialization/markup/PrcMarkupUserData.h"
#include "serialization/views/AnnotationStreamingSupport.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kPrcLeaderCode = 503;
// Smallest coded size of a position or a double in a count.
constexpr std::uint32_t kElementBits = 1;

// A reference behind its flag: false when the entity cannot be referenced
// from the file structure being written.
void WriteOptionalReference(RkSerialization& stream, RkPRCAllBase* entity) {
    const RkReferenceUniqueIdentifier reference = palvex::detail::LocateEntity(stream, entity);
    stream.WriteBoolean(reference.Index >= 0 ? 1 : 0);
    if (reference.Index >= 0) {
        reference.Write(stream);
    }
}

// The flag and, when it is set, the reference: the entity it names, null
// for a foreign entity. 0 with status 1 for a failed read.
std::uint32_t ReadFlaggedReference(RkDeserialization& stream, RkPRCAllBase*& out) {
    out = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return FailPrcRead(stream);
    }
    if (present != 0 && ReadPrcReference(stream, nullptr, out) == 0) {
        return FailPrcRead(stream);
    }
    // A reference on a topological item is made by the read and held by no
    // one: a leader links neither to one, so it goes at once.
    if (out != nullptr && out->IsOfType(kRkReferenceOnTopoItemType)) {
        const RkgCountedPtr<RkPRCAllBase> dropped(out);
        out = nullptr;
    }
    return 1;
}

RkSerializationWriteContext& BlockContext(RkSerializationWriteContext& context) {
    RkSerializationWriteContext* const linked = context.GetLinkedContext();
    return linked != nullptr ? *linked : context;
}

// Whether `next` as the chained leader of `leader` closes a chain on it or
// makes one deeper than the bound.
bool BreaksChain(const RkMarkupLeader& leader, const RkMarkupLeader* next) {
    std::uint32_t depth = 1;
    for (const RkMarkupLeader* at = next; at != nullptr; at = at->GetNextLeader().GetPointer()) {
        if (at == &leader || ++depth > RkMarkupLeader::kMaxChainDepth) {
            return true;
        }
    }
    return false;
}

}  // namespace

void RkMarkupLeader::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPrcLeaderCode, "PRC_TYPE_MKP_Leader");
    WritePRCLeaderData(stream);
}

std::uint32_t RkMarkupLeader::WritePRCLeaderData(RkSerialization& stream) {
    // A chain its reader refuses cannot be written as one.
    if (BreaksChain(*this, nextLeader.GetPointer()) && stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    WriteBaseContent(stream);
    WriteOptionalReference(stream, linkedItem);
    WriteOptionalReference(stream, nextLeader.GetPointer());
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    const std::int32_t index =
        context != nullptr && tessellation ? context->Tessellations().IndexOf(tessellation.GetPointer()) : -1;
    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index + 1));
    palvex::detail::WritePrcUserData(stream, *this, [this](RkSerialization& block) {
        // Null positions are left out and the count counts what follows.
        std::uint32_t present = 0;
        for (std::uint32_t i = 0; i < positions.size; ++i) {
            present += positions.data[i] ? 1 : 0;
        }
        block.WriteUnsignedInteger(present);
        for (std::uint32_t i = 0; i < positions.size; ++i) {
            if (const RkMarkupPosition* const position = positions.data[i].GetPointer()) {
                position->Serialize(block);
            }
        }
        MarkupGlobalsTables* const tables = palvex::detail::MarkupTablesOf(block);
        block.WriteBoolean(endSymbol ? 1 : 0);
        if (endSymbol) {
            palvex::detail::WriteSharedPartReference(block, tables != nullptr ? &tables->LeaderSymbolTable : nullptr,
                                                     *endSymbol);
        }
        block.WriteUnsignedInteger(endSymbolCode);
        block.WriteUnsignedInteger(parameters.size);
        for (std::uint32_t i = 0; i < parameters.size; ++i) {
            block.WriteDouble(parameters.data[i]);
        }
        block.WriteInteger(static_cast<std::int32_t>(stubSelector));
        block.WriteBoolean(stub ? 1 : 0);
        if (stub) {
            palvex::detail::WriteSharedPartReference(block, tables != nullptr ? &tables->LeaderStubTable : nullptr,
                                                     *stub);
        }
    });
    return 1;
}

std::uint32_t RkMarkupLeader::PrepareWritePRC(RkSerializationWriteContext& context) {
    // The chain is walked, not recursed into: a long chain cannot exhaust
    // the stack, and a chain that runs back on itself ends there.
    RkgArray<RkMarkupLeader*> walked;
    for (RkMarkupLeader* at = this; at != nullptr && walked.Find(at) < 0; at = at->nextLeader.GetPointer()) {
        walked.Append(at);
        at->RkStep::PrepareWritePRC(context);
        context.RegisterEntity(at);
        if (at->endSymbol) {
            at->endSymbol->PrepareSerialize(BlockContext(context));
        }
        if (at->stub) {
            at->stub->PrepareSerialize(BlockContext(context));
        }
        if (at->tessellation) {
            context.Tessellations().Add(at->tessellation.GetPointer(), context);
            at->tessellation->PrepareWritePRC(context);
        }
    }
    return 1;
}

std::uint32_t RkMarkupLeader::ReadPRC(RkDeserialization& stream) {
    if (RkStep::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    RkDeserializationContext* const context = stream.GetReadContext();
    if (context != nullptr) {
        context->FinishEntityRead(this);
    }
    RkPRCAllBase* target = nullptr;
    if (ReadFlaggedReference(stream, target) == 0) {
        return 0;
    }
    // Another writer's link that names no linked item is no link.
    linkedItem = target != nullptr && target->IsOfType(kRkMarkupLinkedItemType)
                     ? static_cast<RkMarkupLinkedItem*>(target)
                     : nullptr;
    if (ReadFlaggedReference(stream, target) == 0) {
        return 0;
    }
    if (target != nullptr && target->IsOfType(kRkMarkupLeaderType)) {
        RkMarkupLeader* const next = static_cast<RkMarkupLeader*>(target);
        if (BreaksChain(*this, next)) {
            return FailPrcRead(stream);
        }
        nextLeader = next;
    }
    std::uint32_t biasedTessellation = 0;
    if (stream.ReadUnsignedInteger(biasedTessellation) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (biasedTessellation != 0 && context != nullptr) {
        context->GetTessellation(biasedTessellation, this, &stream);
    }
    if (stream.ReadSchemaForType(kPrcLeaderCode) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (stream.IsBitArrayOnly()) {
        return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
    }
    // Read into a second leader, so that a block that fails leaves this one
    // as the entity made it.
    RkgArray<RkgCountedPtr<RkMarkupPosition>> readPositions;
    RkgCountedPtr<RkLeaderSymbol> readSymbol;
    std::uint32_t readCode = 0;
    RkgArray<double> readParameters;
    std::int32_t readSelector = 0;
    RkgCountedPtr<RkMarkupLeaderStub> readStub;
    const auto parse = [&](RkDeserialization& block) {
        std::uint32_t count = 0;
        if (!palvex::detail::ReadCount(block, kElementBits, count)) {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            RkgCountedPtr<RkMarkupPosition> position;
            if (ReadMarkupPosition(block, position) == 0) {
                return false;
            }
            if (position && !palvex::detail::AppendReadElement(block, readPositions, count, position)) {
                return false;
            }
        }
        MarkupGlobalsTables* const tables = palvex::detail::MarkupTablesOf(block);
        std::uint32_t present = 0;
        if (block.ReadBoolean(present) == 0 ||
            (present != 0 &&
             palvex::detail::ReadSharedPartReference(block, tables != nullptr ? &tables->LeaderSymbolTable : nullptr,
                                                     readSymbol, ReadLeaderSymbol) == 0)) {
            return false;
        }
        if (block.ReadUnsignedInteger(readCode) == 0 ||
            !palvex::detail::ReadCountedList(block, kElementBits, &RkgDeserialization::ReadDouble, readParameters) ||
            block.ReadInteger(readSelector) == 0 || block.ReadBoolean(present) == 0) {
            return false;
        }
        return present == 0 ||
               palvex::detail::ReadSharedPartReference(block, tables != nullptr ? &tables->LeaderStubTable : nullptr,
                                                       readStub, ReadLeaderStub) != 0;
    };
    palvex::detail::UserDataOutcome outcome = palvex::detail::UserDataOutcome::kEmpty;
    if (palvex::detail::ReadUserDataBlock(stream, *this, parse, outcome) == 0) {
        return 0;
    }
    if (outcome == palvex::detail::UserDataOutcome::kRead) {
        palvex::detail::TakeArray(positions, readPositions);
        endSymbol = readSymbol;
        endSymbolCode = readCode;
        palvex::detail::TakeArray(parameters, readParameters);
        stubSelector = static_cast<std::uint32_t>(readSelector);
        stub = readStub;
    }
    return 1;
}
