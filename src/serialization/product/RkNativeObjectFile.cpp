// One object written into a native file of its own, through a temporary
// file in the same folder so that a failed save never leaves a truncated or
// changed file at the caller's path.

#include "serialization/product/RkNativeObjectFile.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/RkStep.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/ExclusiveSiblingFile.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

constexpr std::int32_t kWritten = 0;
constexpr std::int32_t kCorrupted = -2099;
constexpr std::int32_t kNoMemory = -2004;
constexpr std::int32_t kSystemError = -2002;

constexpr std::uint32_t kReadableFrom = 7094;
constexpr std::uint32_t kCurrentFormVersion = 6300;
constexpr std::uint32_t kBufferCapacity = 1000000;
std::int32_t ResultOfStatus(std::uint32_t status) {
    switch (status) {
    case kRkgOutputFine:
        return kWritten;
    case kRkgOutputMemory:
        return kNoMemory;
    case kRkgOutputSystem:
        return kSystemError;
    default:
        return kCorrupted;
    }
}

void GiveVersionDefaults(RkSerializationWriteContext& context) {
    RkSerializationFileInfo& info = context.FileInfo();
    if (info.Version == 0) {
        info.Version = GetPRCVersion();
    }
    if (info.MinimalVersionForRead == 0) {
        info.MinimalVersionForRead = kReadableFrom;
    }
    if (info.SecondVersion == 0) {
        info.SecondVersion = GetPRCSecondVersion();
    }
    if (info.CompressionVersion == 0) {
        info.CompressionVersion = GetPRCVersion();
    }
}

// A new file beside `path`, created exclusively and readable by its owner
// only; removed by the destructor unless it was put in place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& path) : target(path) {
        file = palvex::detail::OpenExclusiveSibling(path, 0600, name);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
        if (!name.empty()) {
            ::unlink(name.c_str());
        }
    }

    std::FILE* File() const noexcept { return file; }

    // Flushes, syncs and closes the file, checking each, then renames it
    // over the path. False, leaving the removal to the destructor, when any
    // step fails.
    bool Commit() {
        const bool closed = palvex::detail::FlushSyncClose(file) == 0;
        file = nullptr;
        if (!closed || std::rename(name.c_str(), target.c_str()) != 0) {
            return false;
        }
        name.clear();
        return true;
    }

private:
    std::string target;
    std::string name;
    std::FILE* file = nullptr;
};

// Everything the object's record goes through, destroyed before the file is
// closed: the buffered output hands its last bytes down when it goes.
std::uint32_t WriteObject(RkStep& object, RkNativeSaveRecord& record, std::FILE* file) {
    RkSerializationWriteContext& context = *record.WriteContext;
    RkgFileOutputSink sink(file);
    RkSerialization stream;
    std::unique_ptr<RkgOutputBuffer> output;
    if (context.GetVersion() < kCurrentFormVersion) {
        output = std::make_unique<RkgLegacyOutput>(stream, &sink);
    } else {
        output = std::make_unique<RkgOutputBuffer>(&sink, kBufferCapacity, 1);
    }
    stream.SetOutput(output.get());
    stream.XKSerialization().SetTolerance(record.BrepCompressionTolerance);
    stream.SetXKFactors(record.SecondXKFactor, record.FirstXKFactor);
    AttachSerializationContext(stream, &context, &object, nullptr);
    // Copied: the serialization observes its own copy for the call, and the
    // process-wide table takes the slots.
    RkOutputFunctions callbacks{};
    if (record.OutputFunctions != nullptr) {
        callbacks = *record.OutputFunctions;
        stream.SetPrintFunctions(&callbacks);
    }
    object.Serialize(stream);
    stream.EndSection();
    // Bytes still held count as written only once the file has them.
    if (!output->Flush() && output->GetStatus() == kRkgOutputFine) {
        output->SetStatus(kRkgOutputSystem);
    }
    const std::uint32_t status = output->GetStatus();
    stream.SetOutput(nullptr);
    return status;
}

}  // namespace

std::int32_t WriteObjectToNativeFile(RkStep* object, RkNativeSaveRecord* record) {
    if (record == nullptr || record->WriteContext == nullptr || object == nullptr) {
        return kCorrupted;
    }
    GiveVersionDefaults(*record->WriteContext);
    const std::unique_ptr<char[]> narrow(record->FilePath.ToNewUtf8());
    if (narrow == nullptr || narrow[0] == 0) {
        return kSystemError;
    }
    TemporaryFile temporary{std::string(narrow.get())};
    if (temporary.File() == nullptr) {
        return kSystemError;
    }
    const std::int32_t result = ResultOfStatus(WriteObject(*object, *record, temporary.File()));
    if (result != kWritten) {
        return result;
    }
    return temporary.Commit() ? kWritten : kSystemError;
}
