/*
 * Keeps the in-memory and modified marks of a context as bits of one flag byte, which the free
 * functions read and change. Swapping in only sets the in-memory bit, and swapping out changes
 * nothing.
 */
#include "topology/RkSwapState.h"

#include "topology/RkTopoContext.h"

RkSwapState::~RkSwapState() = default;

namespace {

// Leaves the other bits alone: clearing 0x02 in 0x03 gives 0x01. The cast narrows the int that the
// bit operators produce.
void SetFlagBit(RkTopoContext& context, std::uint8_t bit, bool set) noexcept {
    RkSwapState& state = context.SwapState();
    state.SetFlags(static_cast<std::uint8_t>(set ? (state.Flags() | bit) : (state.Flags() & ~bit)));
}

}  // namespace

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

std::int32_t SwapInEntity(RkTopoContext& context) noexcept {
    SetEntityInMemoryFlag(context, true);
    return 0;
}

std::int32_t SwapOutEntity(RkTopoContext& /*context*/) noexcept { return 0; }

// With flags 0x01 and wanted 0x02, bit 0 differs and SwapOutEntity is called, yet the flags stay
// 0x01.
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
