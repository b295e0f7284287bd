#include "streaming/PrcReadOpen.h"

#include <fcntl.h>

namespace {

palvex::detail::PrcOpenObserver observer = nullptr;

void Tell(const char* path) {
    if (observer != nullptr && path != nullptr) {
        observer(path);
    }
}

}  // namespace

namespace palvex::detail {

PrcOpenObserver SetPrcOpenObserver(PrcOpenObserver replacement) {
    const PrcOpenObserver previous = observer;
    observer = replacement;
    return previous;
}

std::FILE* OpenPrcFileForRead(const char* path) {
    Tell(path);
    return path != nullptr ? std::fopen(path, "rb") : nullptr;
}

int OpenPrcFileDescriptor(const char* path, int flags) {
    Tell(path);
    return path != nullptr ? open(path, flags) : -1;
}

}  // namespace palvex::detail
