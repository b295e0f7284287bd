#include "base/runtime/RkModule.h"

#include <cstddef>
#include <string>

#include "win/LibraryLoader.h"
#include "win/PathSplit.h"

namespace {

using Traits = std::char_traits<RkWChar>;

constexpr std::size_t kDriveUnits = 3;  // "X:" and the null

// The library's own module name, in lower case: the PRC reader's module
// file ("Palvex.dll") names it.
constexpr RkWChar kLibraryBaseName[] = u"palvex";

bool IsLibraryName(const RkWChar* baseName) {
    const std::size_t length = Traits::length(kLibraryBaseName);
    if (Traits::length(baseName) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const RkWChar unit = baseName[i];
        const RkWChar lowered = unit >= u'A' && unit <= u'Z' ? static_cast<RkWChar>(unit - u'A' + u'a') : unit;
        if (lowered != kLibraryBaseName[i]) {
            return false;
        }
    }
    return true;
}

bool IsSeparator(RkWChar unit) { return unit == u'/' || unit == u'\\'; }

void Store(RkWChar* out, const RkWChar* text, std::size_t length) {
    if (out == nullptr) {
        return;
    }
    Traits::copy(out, text, length);
    out[length] = u'\0';
}

void Empty(RkWChar* out) {
    if (out != nullptr) {
        out[0] = u'\0';
    }
}

}  // namespace

bool SplitFilePath(const RkWChar* path, RkWChar* folder, RkWChar* name, RkWChar* extension) {
    Empty(folder);
    Empty(extension);
    // The directory may hold one unit more than a folder (its final separator
    // goes), and the extension one more than its output (its dot goes).
    RkWChar drive[kDriveUnits];
    std::u16string directory(RkMaxPath + 1, u'\0');
    std::u16string dottedExtension(RkMaxPath + 1, u'\0');
    if (!SplitPathW(path, drive, kDriveUnits, directory.data(), directory.size(), name, RkMaxPath,
                    dottedExtension.data(), dottedExtension.size())) {
        return false;
    }

    std::u16string joined = drive;
    joined += directory.c_str();
    if (!joined.empty() && IsSeparator(joined.back())) {
        joined.pop_back();
    }
    if (joined.size() >= RkMaxPath) {
        Empty(name);
        return false;
    }
    // A non-empty extension starts with its dot, so what remains always fits.
    const RkWChar* const extensionText = dottedExtension[0] == u'.' ? &dottedExtension[1] : dottedExtension.c_str();
    Store(folder, joined.c_str(), joined.size());
    Store(extension, extensionText, Traits::length(extensionText));
    return true;
}

bool GetFileBaseName(const RkWChar* path, RkWChar* name) {
    return SplitFilePath(path, nullptr, name, nullptr);
}

HMODULE LoadModule(const RkWChar* path) {
    std::u16string baseName(RkMaxPath, u'\0');
    if (GetFileBaseName(path, baseName.data())) {
        // The library answers for its own name wherever the path points, so
        // no file of that name elsewhere is ever loaded in its place.
        if (IsLibraryName(baseName.c_str())) {
            return palvex::detail::OwnLibraryModule();
        }
        if (HMODULE loaded = GetModuleHandleW(baseName.c_str())) {
            return loaded;
        }
    }
    if (HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
        return module;
    }
    if (HMODULE module = LoadLibraryW(path)) {
        return module;
    }
    return nullptr;
}
