#include "HostRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/output/RkOutputFunctions.h"
#include "base/RkString.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/logs/RkReadLogManager.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkReadParameters.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "plugins/readers/ReaderRegistry.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/ExclusiveSiblingFile.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace palvex::host {
namespace {

constexpr std::uint32_t kPrcReaderType = 24;
constexpr std::uint32_t kReadDone = 1;
// "PRC", then the version a reader needs (32 bits, low byte first).
constexpr std::size_t kHeaderBytes = 7;

}  // namespace

void AddFileFacts(const std::string& path, ReadFacts& facts) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        facts.code = -1002;
        facts.systemError = errno;
        return;
    }
    struct stat info {};
    unsigned char header[kHeaderBytes] = {};
    ssize_t got = -1;
    int error = 0;
    if (fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else {
        std::size_t total = 0;
        while (total < kHeaderBytes) {
            const ssize_t n = read(fd, header + total, kHeaderBytes - total);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0) {
                break;
            }
            total += static_cast<std::size_t>(n);
        }
        got = error == 0 ? static_cast<ssize_t>(total) : -1;
    }
    close(fd);
    if (error != 0) {
        facts.code = -1002;
        facts.systemError = error;
        return;
    }
    const std::size_t shown = got < 3 ? static_cast<std::size_t>(got) : 3;
    facts.firstBytes = std::string(reinterpret_cast<const char*>(header), shown);
    if (got == static_cast<ssize_t>(kHeaderBytes) && std::memcmp(header, "PRC", 3) == 0) {
        facts.version = static_cast<std::uint32_t>(header[3]) | static_cast<std::uint32_t>(header[4]) << 8 |
                        static_cast<std::uint32_t>(header[5]) << 16 | static_cast<std::uint32_t>(header[6]) << 24;
    }
    facts.newestVersion = GetPRCVersion();
}

ReadOutcome ReadModel(const std::string& path, RkModelFile& model) {
    ReadOutcome outcome;
    const RkString filePath(path.c_str());
    RkReadParameters parameters;
    // The host shows and works on the exact B-rep: the read keeps it instead
    // of replacing it by a tessellation made after the read.
    parameters.Tessellation.TessellateAfterRead = 0;
    RkReadLogManager log;
    RkFileStructureList structures;
    std::uint32_t readerType = 0;
    std::uint32_t status = 0;
    // The read entry as its header describes it: no load callback, the roots
    // land in the model, the log says why a read failed.
    const std::int32_t result = ReadFileWithReader(parameters, nullptr, model, log, 0, filePath, nullptr, 0, false,
                                                   structures, readerType, status, true, true);
    if (result == 0 && status == kReadDone) {
        outcome.read = true;
        return outcome;
    }
    ReadFacts& facts = outcome.facts;
    facts.code = log.LoadStatus;
    facts.failure = log.Failure;
    if (result == kReadWrongType) {
        // No reader took the file: the PRC reader's fast check (the entry
        // asked it, so its slots are filled) says why.
        const RkReaderHandler* const prc = FindReaderHandlerByType(kPrcReaderType);
        RkInfoFastCheck check(filePath);
        if (prc != nullptr && prc->FastCheck != nullptr) {
            // A file the check takes yet no reader read has no code of its own.
            facts.code = prc->FastCheck(&check) != 0 ? check.Status : 0;
        }
    }
    AddFileFacts(path, facts);
    return outcome;
}

std::uint32_t WriteModel(RkModelFile& model, const std::string& path, RkOutputFunctions* callbacks,
                         int& systemError, double compressTolerance) {
    systemError = 0;
    // Beside the path, renamed over it once whole: a failed write leaves the
    // file as it was, and a file translated onto itself keeps its input.
    RkReplacingFile target(path);
    if (target.File() == nullptr) {
        systemError = target.Error();
        return kRkgOutputCorrupted;
    }
    std::uint32_t status = 0;
    {
        RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
        // The write seeks back to complete its header, which a device or a
        // FIFO cannot: their bytes are gathered first and written in order.
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink memory(bytes);
        RkgFileOutputSink sink(target.File());
        RkgOutputBuffer output(target.Direct() ? static_cast<RkgOutputSink*>(&memory) : &sink, 0, 1);
        RkSerialization stream;
        stream.SetOutput(&output);
        if (callbacks != nullptr) {
            stream.SetPrintFunctions(callbacks);
        }
        // A tessellation an item keeps beside its exact geometry is written
        // too: a translation loses nothing it read.
        context.FileInfo().SetAlwaysWriteTessellation(true);
        if (compressTolerance > 0.0) {
            context.FileInfo().SetBrepCompressed(true);
            stream.XKSerialization().SetTolerance(compressTolerance);
        }
        AttachSerializationContext(stream, &context, &model, nullptr);
        model.PrepareWritePRC(context);
        model.WritePRC(stream);
        status = stream.GetStatus();
        stream.SetOutput(nullptr);
        if (!output.Flush() && status == 0) {
            status = kRkgOutputCorrupted;
        }
        if (target.Direct() && status == 0 && bytes.size != 0) {
            sink.Write(bytes.data, bytes.size);
            sink.Flush();
        }
        if (sink.SystemError() != 0) {
            target.NoteError(sink.SystemError());
        }
    }
    if (status != 0) {
        systemError = target.Error();
        return status;
    }
    if (!target.Commit()) {
        systemError = target.Error();
        status = kRkgOutputCorrupted;
    }
    return status;
}

std::string SystemErrorWords(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return "disk full";
        case EACCES:
        case EPERM: return "permission denied";
        case ENOENT:
        case ENOTDIR: return "no such folder";
        case EFBIG: return "file too large";
        case EROFS: return "read-only file system";
        case EISDIR: return "is a folder";
        case EIO: return "input/output error";
        default: break;
    }
    std::string words = std::strerror(error);
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') {
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    }
    return words;
}

}  // namespace palvex::host
