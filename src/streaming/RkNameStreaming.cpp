// Names written by difference with the stream's current name: a bit that
// says "the same", else the name, which becomes current.

#include "base/RkGraphics.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// The same block, equal texts, or no text on either side: the published
// files write the first empty name of a section as the shortcut.
bool SameName(const RkString& name, const RkString& current) {
    if (name.GetText() == current.GetText() || (name.IsEmpty() && current.IsEmpty())) {
        return true;
    }
    return name.GetText() != nullptr && current.GetText() != nullptr && name == current;
}

}  // namespace

std::uint32_t RkSerialization::WriteName(const RkString& name) {
    if (SameName(name, currentName)) {
        return WriteBool(1);
    }
    WriteBool(0);
    const std::uint32_t result = WriteWideString(name.GetText());
    currentName = name;
    return result;
}

std::uint32_t RkDeserialization::ReadName(RkString& out) {
    std::uint8_t same = 0;
    if (ReadBool(same) == 0) {
        Fail(kRkgInputDamaged);
        return 0;
    }
    if (same != 0) {
        out = currentName;
        return 1;
    }
    RkString read;
    if (ReadString(read) == 0) {
        return 0;
    }
    currentName = read;
    out = read;
    return 1;
}

std::uint32_t RkSpecificBaseData::WriteNameField(RkSerialization& stream) const {
    return stream.WriteName(RkString(PRCName().GetText()));
}

std::uint32_t RkSpecificBaseData::ReadNameField(RkDeserialization& stream) {
    RkString read;
    if (stream.ReadName(read) == 0) {
        return 0;
    }
    PRCName().Assign(read.GetText());
    return 1;
}
