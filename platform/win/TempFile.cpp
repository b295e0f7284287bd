/*
 * Names the temporary folder and creates files that are unlinked as soon as they are open. The two
 * calls are independent: CreateTempFileW uses the folder it is given and does not consult TMPDIR.
 * Text is converted in two passes, one for the size and one to fill.
 */
#include "win/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "win/TextConversion.h"

namespace {

std::u16string Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), needed);
    wide.pop_back();
    return wide;
}

// The UTF-8 form; false at an unpaired surrogate (it would name another file).
bool Narrow(const RkWChar* text, std::string& out) {
    out.clear();
    // Null counts as empty, not as a failure: without a folder the file is made in the current
    // directory.
    if (text == nullptr || *text == 0) {
        return true;
    }
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(needed));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed);
    out.pop_back();
    return true;
}

}  // namespace

std::uint32_t GetTempPathW(std::uint32_t bufferLength, RkWChar* buffer) {
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string folder = fromEnvironment != nullptr && *fromEnvironment != 0 ? fromEnvironment : P_tmpdir;
    // The folder is never empty here, so back() is valid; "/var/tmp" becomes "/var/tmp/".
    if (folder.back() != '/') {
        folder.push_back('/');
    }
    const std::u16string wide = Widen(folder);
    if (wide.empty()) {
        return 0;
    }
    const auto length = static_cast<std::uint32_t>(wide.size());
    // The length leaves out the terminator: for "/tmp/" a buffer of 5 answers 6, and one of 6 is
    // filled and answers 5.
    if (buffer == nullptr || bufferLength <= length) {
        return length + 1;
    }
    wide.copy(buffer, wide.size());
    buffer[length] = 0;
    return length;
}

int CreateTempFileW(const RkWChar* folder, const RkWChar* prefix, std::u16string& name) {
    std::string path;
    std::string narrowPrefix;
    if (!Narrow(folder, path) || !Narrow(prefix, narrowPrefix)) {
        name.clear();
        errno = EINVAL;
        return -1;
    }
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    // mkstemp requires the six X at the end and overwrites them in place, hence the writable
    // data() below.
    path += narrowPrefix + "XXXXXX";
    const int descriptor = mkstemp(path.data());
    // Saved at once, because the allocations in Widen may change errno.
    const int error = errno;
    name = Widen(path);
    if (descriptor < 0) {
        errno = error;
        return -1;
    }
    // Unlinked while open: the file lives until its last descriptor closes,
    // and no other process can reach it by its name in the meantime.
    unlink(path.c_str());
    // The caller owns the descriptor; closing it frees the file, unless duplicates remain.
    return descriptor;
}
