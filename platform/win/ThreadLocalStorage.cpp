/*
 * Maps each slot index straight onto a POSIX thread key, so no table is kept here; the calls that
 * take an index turn TLS_OUT_OF_INDEXES away before it reaches pthread.
 */
#include "win/ThreadLocalStorage.h"

#include <pthread.h>

#include <type_traits>

// The slot index is the key itself (glibc keys are small unsigned numbers).
static_assert(std::is_same_v<pthread_key_t, unsigned int>);

std::uint32_t TlsAlloc(TlsThreadExitHook onThreadExit) {
    pthread_key_t key;
    if (pthread_key_create(&key, onThreadExit) != 0) {
        return TLS_OUT_OF_INDEXES;
    }
    return key;
}

void* TlsGetValue(std::uint32_t index) {
    if (index == TLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    return pthread_getspecific(index);
}

bool TlsSetValue(std::uint32_t index, void* value) {
    if (index == TLS_OUT_OF_INDEXES) {
        return false;
    }
    // Storing null empties the slot, and the exit hook is then not run for this thread.
    return pthread_setspecific(index, value) == 0;
}

bool TlsFree(std::uint32_t index) {
    if (index == TLS_OUT_OF_INDEXES) {
        return false;
    }
    return pthread_key_delete(index) == 0;
}
