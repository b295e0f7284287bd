// A host that is not linked to the library: it loads libpalvex.so itself
// while one of its threads is already running, so that thread meets the
// library without ever having seen its load. Its own lines go to stderr,
// where the library's load and unload lines must come between them; the
// caller checks stderr, and that stdout stays empty.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using IsFlagSetFn = std::uint8_t (*)();
using SetFlagFn = void (*)(std::uint8_t);

struct FlagCalls {
    IsFlagSetFn isFlagSet = nullptr;
    SetFlagFn setFlag = nullptr;
};

// Steps of the exchange between the two threads.
enum Stage : int { kWaiting, kLoaded, kThreadFlagSet, kMainChecked };

std::atomic<int> stage{kWaiting};

void AwaitStage(int wanted) {
    for (int seen = stage.load(); seen < wanted; seen = stage.load()) {
        stage.wait(seen);
    }
}

void Advance(int next) {
    stage.store(next);
    stage.notify_all();
}

bool Fail(const char* what) {
    std::fprintf(stderr, "host: %s\n", what);
    return false;
}

// Leaves at once: the waiting thread cannot be joined.
[[noreturn]] void Abort(const char* what, const char* reason) {
    std::fprintf(stderr, "host: %s: %s\n", what, reason);
    std::_Exit(1);
}

}  // namespace

int main() {
    std::fputs("host: before\n", stderr);

    FlagCalls calls;
    bool threadOk = true;
    std::thread early([&] {
        AwaitStage(kLoaded);
        if (calls.isFlagSet() != 0) threadOk = Fail("thread: first IsFlagSet is not 0");
        calls.setFlag(1);
        if (calls.isFlagSet() != 1) threadOk = Fail("thread: IsFlagSet after SetFlag(1) is not 1");
        Advance(kThreadFlagSet);
        AwaitStage(kMainChecked);
    });

    void* const library = dlopen(PALVEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        Abort("dlopen", dlerror());
    }
    calls.isFlagSet = reinterpret_cast<IsFlagSetFn>(dlsym(library, "_ZN15PalvexException9IsFlagSetEv"));
    calls.setFlag = reinterpret_cast<SetFlagFn>(dlsym(library, "_ZN15PalvexException7SetFlagEh"));
    if (calls.isFlagSet == nullptr || calls.setFlag == nullptr) {
        Abort("dlsym", "the flag operations are not exported");
    }
    Advance(kLoaded);

    AwaitStage(kThreadFlagSet);
    const bool mainOk = calls.isFlagSet() == 0 || Fail("main: sees the thread's flag");
    Advance(kMainChecked);
    early.join();

    dlclose(library);
    std::fputs("host: after\n", stderr);
    return threadOk && mainOk ? 0 : 1;
}
