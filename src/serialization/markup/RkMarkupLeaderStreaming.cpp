// The own-format record of markup leaders and its creating reader.
//
// A leader names its linked item by its index among the linked items of the
// markup being written or read (the markup tables' current markup), its end
// symbol and stub through the markup tables, and its chained leader by its
// index among the referenced objects or inline. An inline chain nests, so its
// depth is bounded on both sides, and a chain that would lead back into
// itself is refused when read.

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/MarkupTablesOfStream.h"
#include "serialization/markup/SharedMarkupPartReference.h"

namespace {

// The leader's layout grows at these versions: the end symbol, value and
// parameters; the symbol by table index and the chained leader; the link in
// two flags; the stub selector; the stub; links to the markup's own linked
// items rather than its legacy ones.
constexpr std::uint32_t kSymbolVersion = 4071;
constexpr std::uint32_t kSharedSymbolVersion = 4191;
constexpr std::uint32_t kTwoFlagLinkVersion = 5343;
constexpr std::uint32_t kStubSelectorVersion = 6073;
constexpr std::uint32_t kStubVersion = 6185;
constexpr std::uint32_t kLinkedItemVersion = 6131;
// Below the shared-symbol version a leader without symbol writes this kind.
constexpr std::uint32_t kDefaultSymbolKind = 14;
constexpr std::int32_t kNoLink = -1;

// The item's position among the markup's linked items, -1 when absent.
std::int32_t LinkedItemIndex(const RkMarkup& markup, const RkMarkupLinkedItem* item) {
    const RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& items = markup.LinkedItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (items.data[i].GetPointer() == item) {
            return static_cast<std::int32_t>(i);
        }
    }
    return kNoLink;
}

void MarkOutputDamaged(RkSerialization& stream) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
}

// The number of leaders from `leader` along its chain, counted up to
// `limit + 1` at most.
std::uint32_t ChainLength(const RkMarkupLeader* leader, std::uint32_t limit) {
    std::uint32_t length = 0;
    for (; leader != nullptr && length <= limit; leader = leader->GetNextLeader().GetPointer()) {
        ++length;
    }
    return length;
}

}  // namespace

// Writing.

void RkMarkupLeader::Serialize(RkSerialization& stream) { SerializeLeaderData(stream); }

std::uint32_t RkMarkupLeader::SerializeLeaderData(RkSerialization& stream) { return WriteLeaderData(stream, 1); }

std::uint32_t RkMarkupLeader::WriteLeaderData(RkSerialization& stream, std::uint32_t depth) {
    const std::uint32_t version = stream.GetVersion();
    SerializeStepData(stream);

    MarkupGlobalsTables* const tables = palvex::detail::MarkupTablesOf(stream);
    const RkMarkup* const markup = tables != nullptr ? tables->ReservedPointer : nullptr;
    const bool linkWritten = linkedItem != nullptr && !stream.AreLinkedItemsSuppressed();
    const std::int32_t link = markup != nullptr && linkWritten ? LinkedItemIndex(*markup, linkedItem) : kNoLink;
    stream.WriteBoolean(markup != nullptr ? 1 : 0);
    if (version < kTwoFlagLinkVersion) {
        stream.WriteInteger(link);
    } else {
        stream.WriteBoolean(linkWritten ? 1 : 0);
        if (markup != nullptr && linkWritten) {
            stream.WriteInteger(link);
        }
    }

    stream.WriteUnsignedInteger(positions.size);
    for (std::uint32_t i = 0; i < positions.size; ++i) {
        const RkMarkupPosition* const position = positions.data[i].GetPointer();
        stream.WriteBoolean(position != nullptr ? 1 : 0);
        if (position != nullptr) {
            position->Serialize(stream);
        }
    }
    if (version < kSymbolVersion) {
        return 1;
    }

    stream.WriteBoolean(endSymbol ? 1 : 0);
    if (version < kSharedSymbolVersion) {
        stream.WriteUnsignedInteger(endSymbol ? endSymbol->Kind() : kDefaultSymbolKind);
    } else if (endSymbol) {
        stream.WriteBoolean(1);
        palvex::detail::WriteSharedPartReference(stream, tables != nullptr ? &tables->LeaderSymbolTable : nullptr,
                                                 *endSymbol);
    }
    stream.WriteUnsignedInteger(endSymbolCode);
    stream.WriteUnsignedInteger(parameters.size);
    for (std::uint32_t i = 0; i < parameters.size; ++i) {
        stream.WriteDouble(parameters.data[i]);
    }
    if (version < kSharedSymbolVersion) {
        return 1;
    }

    // A chain deeper than its readers follow could not be read back: the
    // write fails there (the output takes nothing more) and stops recursing.
    RkMarkupLeader* next = nextLeader.GetPointer();
    if (next != nullptr && depth >= kMaxChainDepth) {
        MarkOutputDamaged(stream);
        next = nullptr;
    }
    stream.WriteBoolean(next != nullptr ? 1 : 0);
    if (next != nullptr) {
        const RkSerializationWriteContext* const context = stream.GetWriteContext();
        const std::int32_t index = context != nullptr ? context->FindWriteIndex(next) : -1;
        stream.WriteBoolean(index >= 0 ? 1 : 0);
        if (index >= 0) {
            stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
        } else {
            next->WriteLeaderData(stream, depth + 1);
        }
    }
    if (version < kStubSelectorVersion) {
        return 1;
    }
    stream.WriteInteger(static_cast<std::int32_t>(stubSelector));
    if (version < kStubVersion) {
        return 1;
    }
    stream.WriteBoolean(stub ? 1 : 0);
    if (stub) {
        stream.WriteBoolean(1);
        palvex::detail::WriteSharedPartReference(stream, tables != nullptr ? &tables->LeaderStubTable : nullptr,
                                                 *stub);
    }
    return 1;
}

void RkMarkupLeader::PrepareSerialize(RkSerializationWriteContext& context) {
    // The chain is walked rather than recursed, as far as it is written.
    std::uint32_t depth = 1;
    for (RkMarkupLeader* leader = this; leader != nullptr && depth <= kMaxChainDepth;
         leader = leader->nextLeader.GetPointer(), ++depth) {
        leader->RkStep::PrepareSerialize(context);
        if (leader->endSymbol) {
            leader->endSymbol->PrepareSerialize(context);
        }
        if (leader->stub) {
            leader->stub->PrepareSerialize(context);
        }
    }
}

// Reading.

std::uint32_t RkMarkupLeader::Deserialize(RkDeserialization& stream) { return ReadLeaderData(stream, 1); }

// The link: below 6131 an index among the current markup's legacy linked
// items (among its linked items when it holds no legacy ones: the writers of
// those versions index the items they wrote), from 6131 among its linked
// items.
std::uint32_t RkMarkupLeader::ReadLink(RkDeserialization& stream, std::int32_t index) {
    MarkupGlobalsTables* const tables = palvex::detail::MarkupTablesOf(stream);
    RkMarkup* const markup = tables != nullptr ? tables->ReservedPointer : nullptr;
    if (markup == nullptr) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (index == kNoLink) {
        return 1;
    }
    if (index < 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const auto at = static_cast<std::uint32_t>(index);
    if (stream.GetVersion() < kLinkedItemVersion) {
        RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> legacy;
        CopyOldMarkupLinkedItems(markup, legacy);
        if (legacy.size != 0) {
            if (at >= legacy.size) {
                return PALVEX_READ_DAMAGED(stream);
            }
            RemoveOldMarkupLinkedItems(this);
            AddOldMarkupLinkedItem(this, legacy.data[at]);
            return 1;
        }
    }
    if (at >= markup->LinkedItems().size) {
        return PALVEX_READ_DAMAGED(stream);
    }
    linkedItem = markup->LinkedItems().data[at].GetPointer();
    return 1;
}

std::uint32_t RkMarkupLeader::ReadLeaderData(RkDeserialization& stream, std::uint32_t depth) {
    const std::uint32_t version = stream.GetVersion();
    if (RkStep::Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }

    std::uint32_t hasMarkup = 0;
    std::int32_t index = kNoLink;
    if (stream.ReadBoolean(hasMarkup) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kTwoFlagLinkVersion) {
        if (stream.ReadInteger(index) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (hasMarkup != 0 && ReadLink(stream, index) == 0) {
            return 0;
        }
    } else {
        std::uint32_t linked = 0;
        if (stream.ReadBoolean(linked) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (hasMarkup != 0 && linked != 0 && (stream.ReadInteger(index) == 0 || ReadLink(stream, index) == 0)) {
            return PALVEX_READ_DAMAGED(stream);
        }
    }

    // Every entry takes at least its presence flag.
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    positions.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t present = 0;
        RkgCountedPtr<RkMarkupPosition> position;
        if (stream.ReadBoolean(present) == 0 || (present != 0 && ReadMarkupPosition(stream, position) == 0)) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (!palvex::detail::GuardAllocation(stream, [&] {
                if (positions.size == positions.capacity) {
                    positions.Reserve(
                        palvex::detail::NextListCapacity(positions.capacity, count, sizeof(positions.data[0])));
                }
                positions.Append(position);
                return true;
            })) {
            return PALVEX_TRACE_READ();
        }
    }
    if (version < kSymbolVersion) {
        return 1;
    }

    MarkupGlobalsTables* const tables = palvex::detail::MarkupTablesOf(stream);
    std::uint32_t hasSymbol = 0;
    if (stream.ReadBoolean(hasSymbol) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kSharedSymbolVersion) {
        // The kind alone travels, with or without a symbol.
        std::uint32_t kind = 0;
        if (stream.ReadUnsignedInteger(kind) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        endSymbol = new RkLeaderSymbol(kind, 0.0, 30.0);
        if (!endSymbol) {
            return PALVEX_READ_DAMAGED(stream);
        }
    } else if (hasSymbol != 0) {
        std::uint32_t shared = 0;
        if (stream.ReadBoolean(shared) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (shared != 0 &&
            palvex::detail::ReadSharedPartReference(stream, tables != nullptr ? &tables->LeaderSymbolTable : nullptr,
                                                    endSymbol, ReadLeaderSymbol) == 0) {
            return 0;
        }
    }
    parameters.Clear();
    if (stream.ReadUnsignedInteger(endSymbolCode) == 0 ||
        !palvex::detail::ReadCountedList(stream, 1, &RkgDeserialization::ReadDouble, parameters)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (version < kSharedSymbolVersion) {
        return 1;
    }

    std::uint32_t hasNext = 0;
    if (stream.ReadBoolean(hasNext) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasNext != 0 && ReadChainedLeader(stream, depth) == 0) {
        return 0;
    }
    if (version < kStubSelectorVersion) {
        return 1;
    }
    std::int32_t selector = 0;
    if (stream.ReadInteger(selector) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    stubSelector = static_cast<std::uint32_t>(selector);
    if (version < kStubVersion) {
        return 1;
    }
    std::uint32_t hasStub = 0;
    if (stream.ReadBoolean(hasStub) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (hasStub != 0) {
        std::uint32_t shared = 0;
        if (stream.ReadBoolean(shared) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (shared != 0 &&
            palvex::detail::ReadSharedPartReference(stream, tables != nullptr ? &tables->LeaderStubTable : nullptr,
                                                    stub, ReadLeaderStub) == 0) {
            return 0;
        }
    }
    return 1;
}

// By index the chained leader is one read before; inline it is read here, one
// level deeper. Either way the whole chain from this leader stays within the
// depth bound and never comes back to this leader.
std::uint32_t RkMarkupLeader::ReadChainedLeader(RkDeserialization& stream, std::uint32_t depth) {
    std::uint32_t byIndex = 0;
    if (stream.ReadBoolean(byIndex) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (byIndex != 0) {
        std::uint32_t index = 0;
        if (stream.ReadUnsignedInteger(index) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        RkDeserializationContext* const context = stream.GetReadContext();
        RkPRCAllBase* const entity =
            context != nullptr && index <= 0x7FFFFFFFu
                ? context->EntityTable().GetEntityAtIndex(static_cast<std::int32_t>(index))
                : nullptr;
        if (entity == nullptr || !entity->IsOfType(kRkMarkupLeaderType)) {
            return PALVEX_READ_DAMAGED(stream);
        }
        auto* const next = static_cast<RkMarkupLeader*>(entity);
        const std::uint32_t room = kMaxChainDepth - depth;
        if (ChainLength(next, room) > room || SetNextLeader(next) != 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        return 1;
    }
    if (depth >= kMaxChainDepth) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // Held before it reads: a leader of its chain that names this one by
    // index then closes a cycle and is refused.
    const RkgCountedPtr<RkMarkupLeader> next(new RkMarkupLeader());
    if (!next || SetNextLeader(next.GetPointer()) != 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return next->ReadLeaderData(stream, depth + 1);
}

std::uint32_t ReadMarkupLeader(RkDeserialization& stream, RkMarkup* /*owner*/, RkgCountedPtr<RkMarkupLeader>& out) {
    out = new RkMarkupLeader();
    if (!out) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return out->Deserialize(stream);
}
