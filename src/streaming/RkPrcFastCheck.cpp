/*
 * Tells from the first bytes of a file whether it opens as a PRC stream, trying the 27-byte
 * current form first and the 21-byte old form after it. PrcFastCheck turns the record's path into
 * an open file and closes it again; PrcFastCheckFile measures the file, reads one prefix into
 * memory and runs the header readers over it with a temporary read context, whose versions are
 * then copied out. A refusal leaves its code in the record's status and returns -1; null arguments
 * return -1 with no status written.
 */
#include "streaming/RkPrcFastCheck.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <new>

#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/PrcReadOpen.h"
#include "streaming/RkPrcHeader.h"

namespace {

constexpr int kCheckFailed = -1;

int Refuse(RkInfoFastCheck& check, std::int32_t status) {
    check.Status = status;
    return kCheckFailed;
}

void TakeVersions(const RkDeserializationContext& context, RkSerializationFileInfo& info) {
    info.Version = context.GetVersion();
    info.MinimalVersionForRead = context.GetSecondVersion();
    info.SecondVersion = context.GetVersion();
}

}  // namespace

namespace palvex::detail {

int PrcFastCheckFile(std::FILE* file, RkInfoFastCheck& check, RkSerializationFileInfo& info) {
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) {
        return Refuse(check, kPrcReadSystemError);
    }
    // A directory opens for reading but cannot be read, whatever size its
    // file system gives it: a system error, as for the read entry.
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        return Refuse(check, kPrcReadSystemError);
    }
    // The position is still at the end from the seek above, so this is the file's length in bytes.
    const long length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        return Refuse(check, kPrcReadSystemError);
    }
    const std::uint64_t size = static_cast<std::uint64_t>(length);
    if (size < GetPrcHeaderSize() && size < GetLegacyHeaderSize()) {
        return Refuse(check, kPrcReadNotPrc);
    }
    // A 24-byte file is too short for the current form, so 21 bytes are read and only the old form
    // is tried. From 27 bytes on, one 27-byte read serves both attempts.
    const bool currentFits = size >= GetPrcHeaderSize();
    const std::uint32_t wanted = currentFits ? GetPrcHeaderSize() : GetLegacyHeaderSize();
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[wanted]);
    if (!bytes) {
        return Refuse(check, kPrcReadNoMemory);
    }
    const std::size_t got = std::fread(bytes.get(), 1, wanted, file);
    // Rewinds before the count is judged, so a short read too hands the file back at its start.
    std::fseek(file, 0, SEEK_SET);
    if (got != wanted) {
        return Refuse(check, kPrcReadSystemError);
    }
    if (currentFits) {
        RkDeserializationContext context;
        RkDeserialization stream(bytes.get(), wanted, 0);
        stream.SetReadContext(&context);
        // A scratch record keeps the header reader's own refusal: a header
        // that asks for a newer reader is told apart from one that is no PRC.
        RkInfoLoadFile refusal;
        stream.GetStatusRecordSlot()->Record = &refusal;
        if (ReadPrcHeaderBytes(stream.HeaderRecord(), stream) == 1) {
            TakeVersions(context, info);
            check.Status = 0;
            return 0;
        }
        // Only the version refusal ends the check here. Other failures, such as a first letter
        // that is not P, fall through to the old form, which starts again at byte 0 with a new
        // stream and context.
        if (refusal.Status == kPrcReadVersionNotSupported) {
            return Refuse(check, kPrcReadVersionNotSupported);
        }
    }
    RkDeserializationContext context;
    RkDeserialization stream(bytes.get(), wanted, 1);
    stream.SetReadContext(&context);
    if (size >= GetLegacyHeaderSize() && ReadLegacyHeader(stream.HeaderRecord(), stream) == 1) {
        TakeVersions(context, info);
        info.CompressionVersion = stream.GetReadVersion();
        // An uncompressed header from 3094 on still leaves its own version as
        // the compression version; only the header's flag says compressed.
        if (info.CompressionVersion != 0 && context.FileInfo().IsBrepCompressed()) {
            info.SetBrepCompressed(true);
        }
        check.Status = 0;
        return 0;
    }
    return Refuse(check, kPrcReadNotPrc);
}

}  // namespace palvex::detail

int PrcFastCheck(RkInfoFastCheck* check, RkSerializationFileInfo* info) {
    if (check == nullptr || info == nullptr) {
        return kCheckFailed;
    }
    // The array returned is owned here; a null path is answered like a file that does not open.
    const std::unique_ptr<char[]> path(check->FilePath.ToNewUtf8());
    std::FILE* file = path ? palvex::detail::OpenPrcFileForRead(path.get()) : nullptr;
    if (file == nullptr) {
        return Refuse(*check, kPrcReadSystemError);
    }
    const int result = palvex::detail::PrcFastCheckFile(file, *check, *info);
    std::fclose(file);
    return result;
}

int PrcReaderFastCheck(RkInfoFastCheck* check) {
    // The versions land in this local record and are dropped, so the caller gets only the status
    // and the result.
    RkSerializationFileInfo info;
    return PrcFastCheck(check, &info);
}
