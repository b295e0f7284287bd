/*
 * Gives each thread one error block, created on first request and kept in a thread-local slot. The
 * flag functions and the raising function all reach it through GetThreadErrorState and tolerate a
 * null answer.
 */
#include "base/PalvexException.h"

#include <new>

#include "base/ErrorBlockSlot.h"
#include "win/ThreadLocalStorage.h"

PalvexException::PalvexException() noexcept : code(0), detail(0), flag(0) {}

PalvexException::PalvexException(std::uint32_t code, std::uint32_t detail) noexcept
    : code(code), detail(detail), flag(0) {}

PalvexException::~PalvexException() = default;

std::uint32_t PalvexException::GetDetail() const { return detail; }

std::uint8_t PalvexException::IsFlagSet() {
    const PalvexException* const block = GetThreadErrorState();
    return block == nullptr ? 0 : block->flag;
}

void PalvexException::SetFlag(std::uint8_t value) {
    PalvexException* const block = GetThreadErrorState();
    if (block != nullptr) {
        block->flag = value;
    }
}

PalvexException* GetThreadErrorState() {
    const std::uint32_t slot = palvex::detail::ErrorBlockSlot();
    if (slot == TLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    if (auto* const block = static_cast<PalvexException*>(TlsGetValue(slot))) {
        return block;
    }
    // The non-throwing form turns a failed allocation into the null answer callers expect.
    auto* const block = new (std::nothrow) PalvexException;
    if (block == nullptr) {
        return nullptr;
    }
    // A block that could not be stored would be lost to later calls, so it is freed at once.
    if (!TlsSetValue(slot, block)) {
        delete block;
        return nullptr;
    }
    return block;
}

void RaisePalvexException(std::uint32_t code, std::uint32_t detail) {
    PalvexException* const block = GetThreadErrorState();
    if (block == nullptr) {
        return;
    }
    block->code = code;
    block->detail = detail;
    // The slot still refers to the thrown block, so a catcher must not delete it.
    throw block;
}
