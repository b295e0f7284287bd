/*
 * Holds the swap state of a topological context: its flags, its swap file, what is kept in memory
 * meanwhile, and the guards that pin it. The guards form a ring of nodes reached through the last
 * one, whose `next` is the first. AddGuard keeps in-memory and on-disk guards from standing in the
 * ring together, which lets IsKeptInMemory and IsKeptOnDisk judge by the first guard alone.
 * SetEntityInMemory does the actual swapping, while the flag setters only change bits.
 */
#include "topology/swap/RkSwapState.h"

#include <cstdio>
#include <vector>

#include "topology/swap/RkStepProtectedInMemory.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/SwapOutEntity.h"
#include "base/runtime/SwapSettings.h"

namespace {

constexpr std::size_t kCopyChunk = 1000000;

void SetFlagBit(RkTopoContext& context, std::uint8_t bit, bool set) noexcept {
    RkSwapState& state = context.SwapState();
    // The complement is computed as an int, hence the cast back to a byte; clearing bit 2 in flags
    // 3 leaves 1.
    state.SetFlags(static_cast<std::uint8_t>(set ? (state.Flags() | bit) : (state.Flags() & ~bit)));
}

}  // namespace

// The copy gets a swap file of its own, because each destructor deletes the file it names. If
// naming or copying fails, the name stays unset and flags, graphics and schemas are not taken.
// Guards and kept counts are not copied in either case.
RkSwapState::RkSwapState(const RkSwapState& other) {
    if (other.fileName.IsEmpty()) {
        return;
    }
    RkString name;
    if (MakeSwapFileName(this, u"pmp", name) != 0 || CopySwapFile(other.fileName.GetText(), name.GetText()) != 0) {
        return;
    }
    fileName = name;
    flags = other.flags;
    if (other.keptGraphics.Get() != nullptr) {
        keptGraphics = new RkGraphicsInMemory(*other.keptGraphics);
    }
    keptSchemas = other.keptSchemas;
}

RkSwapState::~RkSwapState() {
    palvex::detail::DeleteSwapFile(fileName);
    // Frees the ring's nodes only; the guards belong to their holders.
    ClearGuards();
}

RkStepOnDisk* RkSwapState::FirstGuard() const noexcept {
    return lastGuard != nullptr ? lastGuard->next->guard : nullptr;
}

std::uint32_t RkSwapState::GuardCount() const noexcept {
    if (lastGuard == nullptr) {
        return 0;
    }
    // Starts at 1 for the last node, where the loop stops without counting it.
    std::uint32_t count = 1;
    for (const GuardNode* node = lastGuard->next; node != lastGuard; node = node->next) {
        ++count;
    }
    return count;
}

void RkSwapState::ClearGuards() noexcept {
    if (lastGuard == nullptr) {
        return;
    }
    GuardNode* node = lastGuard->next;
    // Opening the ring gives the walk a null end; otherwise it would come back to a node already
    // deleted.
    lastGuard->next = nullptr;
    while (node != nullptr) {
        GuardNode* const next = node->next;
        delete node;
        node = next;
    }
    lastGuard = nullptr;
}

// In-memory guards win over on-disk ones. An on-disk guard is not added while an in-memory one is
// listed, and an in-memory guard first clears a ring of on-disk guards. A guard already listed is
// not added twice.
void RkSwapState::AddGuard(RkTopoContext& context, RkStepOnDisk* guard) {
    if (guard == nullptr) {
        return;
    }
    RkSwapState& state = context.SwapState();
    const bool onDisk = guard->IsOnDisk();
    bool listsOnDisk = false;
    if (state.lastGuard != nullptr) {
        const GuardNode* node = state.lastGuard;
        do {
            node = node->next;
            if (node->guard == guard || (onDisk && !node->guard->IsOnDisk())) {
                return;
            }
            listsOnDisk = listsOnDisk || node->guard->IsOnDisk();
        } while (node != state.lastGuard);
    }
    if (!onDisk && listsOnDisk) {
        state.ClearGuards();
    }
    auto* const node = new GuardNode{guard, nullptr};
    if (state.lastGuard == nullptr) {
        node->next = node;
    } else {
        // The new node points to the first one and becomes the last, so the order of adding is
        // kept: after A and B, adding C gives A, B, C and back to A.
        node->next = state.lastGuard->next;
        state.lastGuard->next = node;
    }
    state.lastGuard = node;
}

// A guard that is not listed, for instance one dropped when an in-memory guard arrived, changes
// nothing. The walk trails one node behind, since unlinking needs the predecessor.
void RkSwapState::RemoveGuard(RkTopoContext& context, const RkStepOnDisk* guard) {
    RkSwapState& state = context.SwapState();
    if (state.lastGuard == nullptr) {
        return;
    }
    GuardNode* previous = state.lastGuard;
    do {
        GuardNode* const node = previous->next;
        if (node->guard == guard) {
            // A node that is its own predecessor is the only one, so the ring becomes empty.
            if (node == previous) {
                state.lastGuard = nullptr;
            } else {
                previous->next = node->next;
                // When the last node goes, its predecessor takes the role; `lastGuard` would
                // otherwise point to freed memory.
                if (node == state.lastGuard) {
                    state.lastGuard = previous;
                }
            }
            delete node;
            return;
        }
        previous = node;
    } while (previous != state.lastGuard);
}

RkgOwnedPtr<RkGraphicsInMemory>* RkSwapState::GraphicsInMemory(RkTopoContext& context) {
    return &context.SwapState().keptGraphics;
}

RkSchemaInMemory* RkSwapState::SchemasInMemory(RkTopoContext& context) { return &context.SwapState().keptSchemas; }

// Answers only while the context is swapped out to a file and no on-disk guard holds it. A body
// released at index 2 that now stands at index 1 gets null. The result points into the state's own
// list.
const RkSwapState::KeptCounts* RkSwapState::FindKeptCounts(const RkTopoContext& context,
                                                           const RkBody* body) noexcept {
    const RkSwapState& state = context.SwapState();
    if (body == nullptr || (state.flags & kInMemory) != 0 || state.fileName.IsEmpty() || IsKeptOnDisk(context)) {
        return nullptr;
    }
    // The body must still stand at the index it had when it was released.
    const RkgArray<RkBody*>& bodies = context.Bodies();
    for (const KeptCounts& counts : state.keptCounts) {
        if (counts.body == body) {
            return counts.index < bodies.size && bodies.data[counts.index] == body ? &counts : nullptr;
        }
    }
    return nullptr;
}

bool IsEntityInMemory(const RkTopoContext& context) noexcept {
    return (context.SwapState().Flags() & RkSwapState::kInMemory) != 0;
}

void SetEntityInMemoryFlag(RkTopoContext& context, bool inMemory) noexcept {
    SetFlagBit(context, RkSwapState::kInMemory, inMemory);
}

bool IsEntityModified(const RkTopoContext& context) noexcept {
    return (context.SwapState().Flags() & RkSwapState::kModified) != 0;
}

void SetEntityModified(RkTopoContext& context, bool modified) noexcept {
    SetFlagBit(context, RkSwapState::kModified, modified);
}

std::uint8_t GetEntitySwapFlags(const RkTopoContext& context) noexcept { return context.SwapState().Flags(); }

// With swapping off every context counts as kept, guards or not. With swapping on and no guards,
// both this and IsKeptOnDisk are false.
bool IsKeptInMemory(const RkTopoContext& context) noexcept {
    if (GetSwapThreshold() == SwapSettings::kSwappingOff) {
        return true;
    }
    const RkStepOnDisk* const first = context.SwapState().FirstGuard();
    return first != nullptr && !first->IsOnDisk();
}

bool IsKeptOnDisk(const RkTopoContext& context) noexcept {
    const RkStepOnDisk* const first = context.SwapState().FirstGuard();
    return first != nullptr && first->IsOnDisk();
}

// An empty source counts as a failure, as does a size that cannot be had.
std::int32_t CopySwapFile(const RkWChar* source, const RkWChar* target) {
    const std::int32_t size = GetSwapFileSize(source);
    if (size <= 0) {
        return -1;
    }
    std::FILE* const in = OpenSwapFileForRead(source);
    if (in == nullptr) {
        return -1;
    }
    std::FILE* const out = OpenSwapFileForWrite(target);
    if (out == nullptr) {
        std::fclose(in);
        return -1;
    }
    std::vector<unsigned char> chunk(kCopyChunk);
    std::size_t left = static_cast<std::size_t>(size);
    bool good = true;
    while (good && left > 0) {
        // A file of 2,500,000 bytes goes in pieces of 1,000,000, 1,000,000 and 500,000; a short
        // read or write ends the loop.
        const std::size_t n = left < kCopyChunk ? left : kCopyChunk;
        good = std::fread(chunk.data(), 1, n, in) == n && std::fwrite(chunk.data(), 1, n, out) == n;
        left -= n;
    }
    std::fclose(in);
    // The close stands first in the condition so that it runs even after a failed copy. Its result
    // counts because buffered bytes may be written only then.
    good = std::fclose(out) == 0 && good;
    if (!good) {
        // A partly written target is removed, so a failed write leaves no file that looks
        // complete.
        palvex::detail::DeleteSwapFile(RkString(target));
        return -1;
    }
    return 0;
}

// Compares the in-memory bit alone and ignores the others in `wanted`. The swap results are
// dropped, so a caller that must know the outcome has to ask IsEntityInMemory afterwards.
void SetEntityInMemory(RkTopoContext& context, std::uint8_t wanted) noexcept {
    const bool wantedIn = (wanted & RkSwapState::kInMemory) != 0;
    if (wantedIn == IsEntityInMemory(context)) {
        return;
    }
    if (wantedIn) {
        (void)SwapInEntity(context);
    } else {
        (void)SwapOutEntity(context);
    }
}
