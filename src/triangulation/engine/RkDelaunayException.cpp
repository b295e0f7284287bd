/*
 * Builds, copies, prints and frees the text of the engine's exception. Each object owns a heap
 * copy of its text, so the caller's message buffer may go away before the exception is caught and
 * reported.
 */
#include "triangulation/engine/RkDelaunayException.h"

#include <cstring>
#include <new>

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"

namespace {

const RkWChar kDefaultText[] = u"Problem in face triangulation\n";

std::size_t WideLength(const RkWChar* text) {
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

RkWChar* CopyWide(const RkWChar* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t n = WideLength(text);
    // A failed allocation gives null instead of a second exception, and Report then prints
    // nothing. The n + 1 units copied include the terminator.
    RkWChar* copy = new (std::nothrow) RkWChar[n + 2];
    if (copy != nullptr) {
        std::memcpy(copy, text, (n + 1) * sizeof(RkWChar));
    }
    return copy;
}

}  // namespace

RkDelaunayException::RkDelaunayException(const RkWChar* message)
    : text(CopyWide(message != nullptr ? message : kDefaultText)) {}

// Copies the characters, not the pointer, since both objects delete their own text.
RkDelaunayException::RkDelaunayException(const RkDelaunayException& other) : text(CopyWide(other.text)) {}

RkDelaunayException::~RkDelaunayException() { delete[] text; }

void RkDelaunayException::Report() const {
    if (text == nullptr) {
        return;
    }
    GetOutputFunctions().print(u"%s", text);
}

RkDelaunayException MemoryProblemException() {
    return RkDelaunayException(GetMsgText(u"STEP:100", u"Memory allocation problem\n"));
}

RkDelaunayException PoolLimitException() {
    return RkDelaunayException(u"Too many points for one triangulation\n");
}
