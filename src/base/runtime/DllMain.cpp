#include "base/runtime/DllMain.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ErrorBlockSlot.h"
#include "base/PalvexException.h"
#include "win/ThreadLocalStorage.h"

namespace {

void OnThreadExit(void* block) { DllMain(nullptr, DLL_THREAD_DETACH, block); }

// The load and unload lines go to standard error: standard output belongs to
// the program. Written straight to the descriptor, so they need no stdio
// stream, which may not be set up yet at load time nor still open at unload.
void SayOnStandardError(const char* line) {
    std::size_t left = std::strlen(line);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, line, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        line += written;
        left -= static_cast<std::size_t>(written);
    }
}

int AttachProcess() {
    const std::uint32_t slot = TlsAlloc(&OnThreadExit);
    if (slot == TLS_OUT_OF_INDEXES) {
        return 0;
    }
    palvex::detail::SetErrorBlockSlot(slot);
    SayOnStandardError("PALVEX.DLL Initializing!\n");
    GetThreadErrorState();  // the loading thread's block
    return 1;
}

// Blocks of threads that are still running stay theirs: the Windows entry
// never frees them either.
void DetachProcess() {
    const std::uint32_t slot = palvex::detail::ErrorBlockSlot();
    if (slot == TLS_OUT_OF_INDEXES) {
        return;
    }
    SayOnStandardError("PALVEX.DLL Terminating!\n");
    auto* const block = static_cast<PalvexException*>(TlsGetValue(slot));
    TlsSetValue(slot, nullptr);
    delete block;
    TlsFree(slot);
    // A global's clean-up that runs later must find no block.
    palvex::detail::SetErrorBlockSlot(TLS_OUT_OF_INDEXES);
}

}  // namespace

int DllMain(HMODULE /*module*/, std::uint32_t reason, void* reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            return AttachProcess();
        case DLL_THREAD_ATTACH:
            GetThreadErrorState();
            return 1;
        case DLL_THREAD_DETACH:
            delete static_cast<PalvexException*>(reserved);
            return 1;
        case DLL_PROCESS_DETACH:
            DetachProcess();
            return 1;
        default:
            return 1;
    }
}
