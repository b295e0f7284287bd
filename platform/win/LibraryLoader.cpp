#include "win/LibraryLoader.h"

#include <dlfcn.h>

#include <string>
#include <utility>

#include "win/TextConversion.h"

namespace {

constexpr int kLoadMode = RTLD_NOW | RTLD_LOCAL;

// The UTF-8 form of a null-terminated path; false for null or an unpaired surrogate.
bool ToUtf8Path(const RkWChar* path, std::string& out) {
    const int needed = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    std::string converted(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, path, -1, converted.data(), needed) != needed) {
        return false;
    }
    converted.pop_back();  // the terminating null
    out = std::move(converted);
    return true;
}

bool IsDllExtension(const std::string& extension) {
    if (extension.size() != 3) {
        return false;
    }
    static constexpr char kDll[] = "dll";
    for (std::size_t i = 0; i < 3; ++i) {
        const char lowered = extension[i] >= 'A' && extension[i] <= 'Z' ? static_cast<char>(extension[i] - 'A' + 'a')
                                                                       : extension[i];
        if (lowered != kDll[i]) {
            return false;
        }
    }
    return true;
}

// The Linux file of a Windows module name: "dir/name" and "dir/name.dll" are
// "dir/libname.so"; a file with any other extension is taken as named.
// False when no name is left to map.
bool MapModuleFile(const std::string& path, std::string& file) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameBegin = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot >= nameBegin;
    const std::size_t stemEnd = hasExtension ? dot : path.size();
    if (hasExtension && dot + 1 < path.size() && !IsDllExtension(path.substr(dot + 1))) {
        file = path;
        return true;
    }
    if (stemEnd == nameBegin) {
        return false;
    }
    file = path.substr(0, nameBegin) + "lib" + path.substr(nameBegin, stemEnd - nameBegin) + ".so";
    return true;
}

bool MappedModuleFile(const RkWChar* path, std::string& file) {
    std::string utf8;
    return ToUtf8Path(path, utf8) && MapModuleFile(utf8, file);
}

}  // namespace

HMODULE GetModuleHandleW(const RkWChar* moduleName) {
    std::string file;
    if (moduleName != nullptr && !MappedModuleFile(moduleName, file)) {
        return nullptr;
    }
    void* const module = dlopen(moduleName == nullptr ? nullptr : file.c_str(), kLoadMode | RTLD_NOLOAD);
    if (module == nullptr) {
        return nullptr;
    }
    // The probe took a reference of its own; the module stays loaded through
    // the references that loaded it.
    dlclose(module);
    return module;
}

HMODULE LoadLibraryExW(const RkWChar* path, void* /*reservedFile*/, std::uint32_t /*flags*/) {
    std::string file;
    if (path == nullptr || !MappedModuleFile(path, file)) {
        return nullptr;
    }
    return dlopen(file.c_str(), kLoadMode);
}

HMODULE LoadLibraryW(const RkWChar* path) {
    std::string file;
    if (path == nullptr || !ToUtf8Path(path, file) || file.empty()) {
        return nullptr;
    }
    return dlopen(file.c_str(), kLoadMode);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(module, name);
}

bool FreeLibrary(HMODULE module) {
    return module != nullptr && dlclose(module) == 0;
}

namespace palvex::detail {

HMODULE OwnLibraryModule() {
    static HMODULE const own = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&OwnLibraryModule), &info) == 0 || info.dli_fname == nullptr) {
            return static_cast<HMODULE>(nullptr);
        }
        void* const module = dlopen(info.dli_fname, kLoadMode | RTLD_NOLOAD);
        if (module != nullptr) {
            // The library holds itself in memory; the probe's reference goes.
            dlclose(module);
        }
        return module;
    }();
    return own;
}

}  // namespace palvex::detail
