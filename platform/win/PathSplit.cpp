/*
 * Cuts a path at three indexes into four adjoining ranges that together cover it, then copies out
 * the wanted ones. Outputs are emptied first and all sizes are checked before the first copy, so a
 * refusal never leaves a partial answer.
 */
#include "win/PathSplit.h"

#include <string>

namespace {

using Traits = std::char_traits<RkWChar>;

struct OutPart {
    RkWChar* buffer;
    std::size_t capacity;
};

struct TextRange {
    std::size_t begin;
    std::size_t end;
    std::size_t Length() const { return end - begin; }
};

bool IsSeparator(RkWChar unit) { return unit == u'/' || unit == u'\\'; }

bool IsAsciiLetter(RkWChar unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }

// Strictly less, because the terminator takes one unit: 3 units need a capacity of 4.
bool Fits(const OutPart& part, std::size_t length) { return part.buffer == nullptr || length < part.capacity; }

// Relies on Fits having passed for the same part and length.
void Store(const OutPart& part, const RkWChar* text, std::size_t length) {
    if (part.buffer == nullptr) {
        return;
    }
    Traits::copy(part.buffer, text, length);
    part.buffer[length] = u'\0';
}

void Empty(const OutPart& part) {
    if (part.buffer != nullptr && part.capacity > 0) {
        part.buffer[0] = u'\0';
    }
}

}  // namespace

bool SplitPathW(const RkWChar* path, RkWChar* drive, std::size_t driveCapacity, RkWChar* directory,
                std::size_t directoryCapacity, RkWChar* name, std::size_t nameCapacity, RkWChar* extension,
                std::size_t extensionCapacity) {
    const OutPart parts[] = {
        {drive, driveCapacity}, {directory, directoryCapacity}, {name, nameCapacity}, {extension, extensionCapacity}};
    // Runs before `path` is read, so `path` must not lie in one of the output buffers.
    for (const OutPart& part : parts) {
        Empty(part);
    }
    if (path == nullptr) {
        return false;
    }

    const std::size_t length = Traits::length(path);
    const std::size_t driveEnd = length >= 2 && IsAsciiLetter(path[0]) && path[1] == u':' ? 2 : 0;
    std::size_t directoryEnd = driveEnd;
    for (std::size_t i = driveEnd; i < length; ++i) {
        if (IsSeparator(path[i])) {
            directoryEnd = i + 1;
        }
    }
    std::size_t nameEnd = length;
    // Stopping at directoryEnd keeps a dot in a folder name from counting. A name such as
    // ".profile" gives an empty name and is all extension.
    for (std::size_t i = length; i > directoryEnd; --i) {
        if (path[i - 1] == u'.') {
            nameEnd = i - 1;
            break;
        }
    }

    // "C:\a.b\c.tar.gz" has the cuts 2, 7 and 12, giving "C:", "\a.b\", "c.tar" and ".gz".
    const TextRange ranges[] = {{0, driveEnd}, {driveEnd, directoryEnd}, {directoryEnd, nameEnd}, {nameEnd, length}};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!Fits(parts[i], ranges[i].Length())) {
            return false;
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        Store(parts[i], path + ranges[i].begin, ranges[i].Length());
    }
    return true;
}
