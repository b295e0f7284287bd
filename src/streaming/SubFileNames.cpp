/*
 * Turns the source paths of file structures into the output records of their sub-files.
 * BuildSubFileNames brings the records to the number of paths and asks GetRelativeSubPath for each
 * base name; an empty answer leaves the structure written in full, a name makes it a file of its
 * own.
 */
#include "streaming/SubFileNames.h"

#include <memory>

#include "base/runtime/RkModule.h"

namespace palvex::detail {
namespace {

// The two texts joined; a null or empty operand is the empty text.
RkString Concatenate(const RkString& first, const RkWChar* second) {
    RkString joined;
    int secondLength = 0;
    while (second != nullptr && second[secondLength] != 0) {
        ++secondLength;
    }
    joined.ConcatCopy(first.GetLength(), first.GetText(), secondLength, second);
    return joined;
}

RkString Concatenate(const RkString& first, const RkString& second) { return Concatenate(first, second.GetText()); }

}  // namespace
}  // namespace palvex::detail

namespace {

constexpr RkWChar kSubFileExtension[] = u".prd";
constexpr RkWChar kFolderSeparator[] = u"/";

}  // namespace

void GetRelativeSubPath(const RkString& baseFolder, const RkString& path, RkString& out) {
    // Cleared first, so that each early return leaves the empty text.
    out = RkString();
    if (path.IsEmpty()) {
        return;
    }
    const auto folder = std::make_unique<RkWChar[]>(RkMaxPath);
    const auto name = std::make_unique<RkWChar[]>(RkMaxPath);
    if (!SplitFilePath(path.GetText(), folder.get(), name.get(), nullptr)) {
        return;
    }
    // The whole folder text has to match, so a file in a subfolder of the base folder gets no
    // name.
    if (baseFolder == RkString(folder.get())) {
        out = RkString(name.get());
    }
}

std::uint32_t BuildSubFileNames(const RkString& baseFolder, const RkString& outputFolder,
                                const RkgArray<RkString>& paths, RkgArray<RkFileStructureIdentity>& out) {
    using palvex::detail::Concatenate;
    while (out.size > paths.size) {
        out.RemoveAt(out.size - 1);
    }
    while (out.size < paths.size) {
        out.Append(RkFileStructureIdentity{});
    }
    for (std::uint32_t i = 0; i < paths.size; ++i) {
        RkFileStructureIdentity& record = out.data[i];
        // Set on each call, because a kept record may still have the other kind from an earlier
        // one. With output folder "out" and base name "wheel" the path becomes "out/wheel.prd".
        record.WriteKind = RkFileStructureIdentity::kInFull;
        RkString relative;
        GetRelativeSubPath(baseFolder, paths.data[i], relative);
        if (!relative.IsEmpty()) {
            record.Path =
                Concatenate(Concatenate(Concatenate(outputFolder, kFolderSeparator), relative), kSubFileExtension);
            record.WriteKind = RkFileStructureIdentity::kOwnFileNewUuid;
        }
    }
    return 0;
}
