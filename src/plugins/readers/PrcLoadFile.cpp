// The in-process PRC load: a file by its path, with the files an old-form
// stream references, into a model file.

#include <cstdio>
#include <memory>

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "plugins/readers/PrcReaderFunctions.h"
#include "streaming/PrcReadOpen.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcFastCheck.h"
#include "streaming/RkPrcHeaderSection.h"
#include "model/options/RkReadPrcParameters.h"
#include "model/options/RkSerializationFileInfo.h"

namespace {

constexpr std::uint32_t kCurrentFormVersion = 6300;
constexpr std::uint32_t kPrcReaderType = 24;
constexpr std::uint32_t kModelFileType = 1000047;
// Paths handed to the host: at most 770 units and the terminator.
constexpr int kPathBufferUnits = 771;

// The process-wide buffer the host's path callback receives.
RkWChar pathBuffer[kPathBufferUnits];

// The path to the host's callback 12 when it has 1 to 770 units.
void AnnouncePath(const RkString& path) {
    const RkOutputFunctions& callbacks = GetOutputFunctions();
    const int length = path.GetLength();
    if (callbacks.notify12 == nullptr || length < 1 || length >= kPathBufferUnits) {
        return;
    }
    for (int i = 0; i <= length; ++i) {
        pathBuffer[i] = path.GetText()[i];
    }
    callbacks.notify12(pathBuffer);
}

// The host's cancel flag is set.
bool CancelRequested() {
    const auto* const flag = static_cast<const std::uint32_t*>(GetOutputFunctions().context);
    return flag != nullptr && *flag != 0;
}

// A stream whose version and compression version are both above the
// library's.
bool VersionTooNew(const RkDeserialization& stream) {
    return stream.GetVersion() > GetPRCVersion() && stream.GetReadVersion() > GetPRCVersion();
}

// The session's current model file for the scope.
class CurrentModelFileScope {
public:
    explicit CurrentModelFileScope(RkModelFile* modelFile) : saved(palvex::detail::SessionCurrentModelFile()) {
        palvex::detail::SetSessionCurrentModelFile(modelFile);
    }
    CurrentModelFileScope(const CurrentModelFileScope&) = delete;
    CurrentModelFileScope& operator=(const CurrentModelFileScope&) = delete;
    ~CurrentModelFileScope() { palvex::detail::SetSessionCurrentModelFile(saved); }

private:
    RkModelFile* saved;
};

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

}  // namespace

std::int32_t ReadPrcSubPartFile(RkDeserialization* parent, RkReferencedFileEntry* entry,
                                RkDeserializationContext* childContext) {
    if (parent == nullptr || entry == nullptr) {
        return kPrcReadUndocumented;
    }
    // The header section gives each entry its target model file in the second
    // pointer; the first receives the definition the file carries, which the
    // native product definitions of the parent look up by name.
    entry->Object = nullptr;
    if (palvex::detail::IsRefusedSubFileName(entry->Record)) {
        return kPrcReadSystemError;
    }
    std::FILE* const file = entry->Record.OpenReferencedFile(*parent);
    if (file == nullptr) {
        // The parent's own input stays fine: a missing file never fails the
        // load.
        TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), "referenced file not opened");
        return kPrcReadSystemError;
    }
    RkPRCAllBase* const target = entry->Carried.GetPointer();
    if (target == nullptr || !target->IsOfType(kModelFileType)) {
        entry->Record.CloseReferencedFile();
        return kPrcReadUndocumented;
    }
    auto* const modelFile = static_cast<RkModelFile*>(target);
    // The header section gives every entry its child context; an entry made
    // without one reads through a context of its own.
    std::unique_ptr<RkDeserializationContext> ownContext;
    if (childContext == nullptr) {
        ownContext = std::make_unique<RkDeserializationContext>();
        childContext = ownContext.get();
    }
    std::int32_t result = 0;
    {
        RkgFileInputSource source(file);
        RkDeserialization child(&source, 0, entry->Record.Version < kCurrentFormVersion ? 1 : 0);
        // The parent's header record (with the key text carried to its
        // sub-files) first; its callbacks and load record only once the
        // child's header is accepted.
        child.InheritFrom(*parent, childContext);
        // A sub-file reads under the parent's budget: what the parent
        // inflated counts against it.
        if (const RkgInputBuffer* const from = parent->GetInput()) {
            const std::uint64_t spent = from->InflatedBytes();
            const std::uint64_t left = spent < from->InflateBudget() ? from->InflateBudget() - spent : 1;
            child.GetInput()->SetInflateBudget(left, from->SectionInflateBudget());
        }
        const RkDeserialization::StatusRecordSlot inherited = *child.GetStatusRecordSlot();
        *child.GetStatusRecordSlot() = RkDeserialization::StatusRecordSlot();
        if (ReadPrcFileStructureHeaders(child, childContext, modelFile) != 1) {
            result = kPrcReadCorrupted;
        } else if (child.GetVersion() > GetPRCVersion()) {
            result = kPrcReadVersionNotSupported;
        } else {
            *child.GetStatusRecordSlot() = inherited;
            const CurrentModelFileScope current(modelFile);
            if (modelFile->Deserialize(child) == 1) {
                RkgArray<RkProductDefinition*> bare;
                modelFile->CollectProductDefinitionsWithoutItems(bare);
                if (bare.size == 1) {
                    entry->Object = bare.data[0];
                }
            } else {
                result = kPrcReadCorrupted;
            }
        }
    }
    entry->Record.CloseReferencedFile();
    return result;
}

std::int32_t ReadPrcSubParts(PrcSubPartReader reader, RkDeserialization* stream, RkModelFile* /*modelFile*/) {
    if (stream == nullptr || stream->GetInput() == nullptr || stream->GetInput()->IsCurrentFormat() ||
        stream->GetReadContext() == nullptr) {
        return 0;
    }
    if (reader == nullptr) {
        reader = &ReadPrcSubPartFile;
    }
    RkInfoLoadFile* const record = stream->GetStatusRecord();
    RkReadLogManager* const log =
        record != nullptr && stream->GetStatusRecordSlot()->Attached != 0 ? &record->Log : nullptr;
    SubFileTable& files = stream->GetReadContext()->SubFiles();
    for (std::uint32_t i = 0; i < files.Entries.size; ++i) {
        RkReferencedFileEntry& entry = files.Entries.data[i];
        std::int32_t page = -1;
        if (log != nullptr) {
            page = log->BeginSubPart(RkString(GetMsgText(u"STEP:1998", u"N/A")), entry.Record.Name);
        }
        if (palvex::detail::IsRefusedSubFileName(entry.Record)) {
            // Nothing of the name reaches the file system; the reader says why.
            if (log != nullptr) {
                log->PrintSubPartRefused(entry.Record.Name);
            }
            const std::int32_t refused = reader(stream, &entry, nullptr);
            if (log != nullptr) {
                log->EndSubPart();
                log->SetSubPartStatus(refused == 0 ? 1 : 2, page);
            }
            continue;
        }
        if (entry.Record.GetFile() != nullptr) {
            AnnouncePath(entry.Record.Name);
        } else {
            RkString path;
            entry.Record.ResolveReferencedFilePath(path, *stream);
            if (path.IsEmpty()) {
                if (log != nullptr) {
                    log->EndSubPart();
                    log->SetSubPartStatus(0, page);
                }
                continue;
            }
            AnnouncePath(path);
        }
        RkDeserializationContext* const child =
            i < files.ChildReadContexts.size ? files.ChildReadContexts.data[i] : nullptr;
        const std::int32_t read = reader(stream, &entry, child);
        if (CancelRequested()) {
            return 0;
        }
        if (log != nullptr) {
            log->EndSubPart();
            log->SetSubPartStatus(read == 0 ? 1 : 2, page);
        }
    }
    return 0;
}

namespace {

// The load's code, also left in the record. A failure the read itself put
// there (a header asking for a newer reader, a decompression) says more than
// the load's -1006 and stays.
std::int32_t Answer(RkInfoLoadFile& record, std::int32_t status) {
    const bool specific = record.Status != RkInfoLoadFile::kNotRead && record.Status != kPrcReadFine;
    if (status == kPrcReadFine || !specific) {
        record.Status = status;
    }
    return status;
}

}  // namespace

std::int32_t PrcLoadFile(RkInfoLoadFile* record, RkModelFile* modelFile) {
    if (record == nullptr) {
        return kPrcReadCorrupted;
    }
    if (modelFile == nullptr) {
        return Answer(*record, kPrcReadCorrupted);
    }
    RkInfoFastCheck check(record->FilePath);
    RkSerializationFileInfo info;
    if (PrcFastCheck(&check, &info) != 0) {
        return Answer(*record, check.Status);
    }
    const bool legacy = info.Version < kCurrentFormVersion;
    const std::unique_ptr<char[]> path(record->FilePath.ToNewUtf8());
    const std::unique_ptr<std::FILE, FileCloser> file(path ? palvex::detail::OpenPrcFileForRead(path.get()) : nullptr);
    if (!file) {
        return Answer(*record, kPrcReadSystemError);
    }
    RkDeserializationContext context;
    RkgFileInputSource source(file.get());
    RkDeserialization stream(&source, 0, legacy ? 1 : 0);
    std::int32_t status = kPrcReadFine;
    if (ReadPrcFileStructureHeaders(stream, &context, modelFile) != 1) {
        status = kPrcReadCorrupted;
    } else if (!stream.GetInput()->IsCurrentFormat() && VersionTooNew(stream)) {
        status = kPrcReadVersionNotSupported;
    }
    if (status == kPrcReadFine) {
        stream.SetPrintFunctions(&GetOutputFunctions());
        RkReadParameters* const parameters = record->ReadParameters;
        if (parameters != nullptr && parameters->GetReaderType() == kPrcReaderType) {
            const auto* const prc = dynamic_cast<const RkReadPrcParameters*>(parameters);
            const std::uint8_t option = prc != nullptr ? prc->Flag1 : 0;
            context.UserDataOpaque = option == 0 ? 1 : 0;
            context.TessellationOption = option == 0 ? 1 : 0;
            // The caller's read mode stands: the default (0) keeps the exact
            // B-rep, and the tessellation a read may make after it goes beside
            // the B-rep. Only a caller's mode from 2 on replaces the B-rep.
            if (option != 0) {
                parameters->Tessellation.ReadMode = 0;
            }
            if (prc != nullptr) {
                stream.GetInput()->SetInflateBudget(prc->InflatedByteBudget, prc->SectionInflatedByteBudget);
            }
        }
        stream.GetStatusRecordSlot()->Record = record;
        stream.GetStatusRecordSlot()->Attached = 1;
        stream.BeginPrcReadLog();
        if (ReadPrcSubParts(nullptr, &stream, modelFile) != 0 || modelFile->Deserialize(stream) != 1) {
            status = kPrcReadCorrupted;
        }
        record->Log.PrintReadFailure(record->Failure);
        stream.EndReadLog();
    }
    return Answer(*record, status);
}
