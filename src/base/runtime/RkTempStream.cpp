/*
 * Opens a temporary file as a binary stream for reading and writing: it finds the folder, creates
 * a file there and wraps the descriptor in a stdio stream. When either of the first two steps
 * fails, ReportFailure prints through the host's output table and supplies the null answer.
 */
#include "base/runtime/RkTempStream.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "base/output/RkOutputFunctions.h"
#include "win/TempFile.h"
#include "win/TextConversion.h"

namespace {

constexpr std::uint32_t kFolderBufferLength = 260;

// The run time's open-error message for `error`, with "%s" for the file name.
const char* OpenErrorFormat(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "_sopen() File or path not found %s\n";
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return "_sopen() Given path is a directory, or file %s is read-only, but an open-for-writing operation "
                   "was attempted\n";
        case EEXIST: return "_sopen() _O_CREAT and _O_EXCL flags were specified, but filename %s already exists\n";
        case EINVAL: return "_sopen() Invalid oflag or shflag argument for %s\n";
        case EMFILE:
        case ENFILE: return "_sopen() No more file handles available for %s\n";
        default: return "_sopen() Unknown error on %s\n";
    }
}

std::string Utf8Of(const std::u16string& text) {
    if (text.empty()) {
        return {};
    }
    // The explicit size keeps the terminating null out of the count, so the string holds just the
    // text's bytes.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), needed);
    return bytes;
}

std::u16string TempFolder() {
    std::u16string folder(kFolderBufferLength, u'\0');
    std::uint32_t length = GetTempPathW(kFolderBufferLength, folder.data());
    // GetTempPathW answers the length without the null when the path fits, but the needed size
    // with the null when it doesn't. An answer of 300 thus leads to a 300-unit buffer and a second
    // call, which should answer 299.
    if (length >= kFolderBufferLength) {
        folder.assign(length, u'\0');
        length = GetTempPathW(length, folder.data());
    }
    if (length == 0 || length >= folder.size()) {
        return {};
    }
    folder.resize(length);
    return folder;
}

std::FILE* ReportFailure() {
    // Through the host's table, so that a host sees the message wherever it prints.
    GetOutputFunctions().print(u"%s", u"Can't create temporary file! check your temp variable or your disk access\n");
    return nullptr;
}

}  // namespace

std::FILE* CreateTempStream() {
    const std::u16string folder = TempFolder();
    if (folder.empty()) {
        return ReportFailure();
    }
    std::u16string name;
    const int descriptor = CreateTempFileW(folder.c_str(), u"qrv", name);
    if (descriptor < 0) {
        // Saved first, since the conversion and the print below may change errno.
        const int error = errno;
        std::fprintf(stderr, OpenErrorFormat(error), Utf8Of(name).c_str());
        return ReportFailure();
    }
    std::FILE* stream = fdopen(descriptor, "w+b");
    if (stream == nullptr) {
        // fdopen takes over the descriptor only when it succeeds, so on failure it must be closed
        // here or it would leak.
        close(descriptor);
    }
    return stream;
}
