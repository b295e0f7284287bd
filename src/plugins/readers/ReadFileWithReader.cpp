#include "plugins/readers/ReadFileWithReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/output/RkMessageText.h"
#include "base/runtime/RkModule.h"
#include "base/RkTypeIds.h"
#include "base/util/RkCountedArrayRemoval.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "plugins/readers/ReaderRegistry.h"
#include "model/options/RkAssemblySearchOptions.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"

namespace {

constexpr std::uint32_t kReadDone = 1;
constexpr std::uint32_t kNoRead = 2;
constexpr std::int32_t kReportNoRead = -2;
// The reader the library holds itself: its slots are filled in-process, it
// needs no module.
constexpr std::uint32_t kPrcReaderType = 24;

struct ExtensionRow {
    const RkWChar* reader;
    std::array<const RkWChar*, 9> extensions;
    // Cvvek's other test: a file named "_pd".
    bool pdBaseName;
};

// Proevek, RWncvek, Ifcvek and the four readers of "dccvek30" have no row
// and are found by their fast checks only.
constexpr std::array<ExtensionRow, 29> kExtensionRows{{
    {u"Catvek", {u"model", u"dlv", u"exp", u"session"}, false},
    {u"Cv5vek", {u"catpart", u"catproduct", u"CATPart", u"CATProduct"}, false},
    {u"Cvvek", {u""}, true},
    {u"Xtvek", {u"xmt", u"x_b", u"xmt_txt"}, false},
    {u"Ugvek", {u"prt"}, false},
    {u"Eucvek", {u"xdb", u"exc"}, false},
    {u"Igevek", {u"igs", u"iges"}, false},
    {u"Satvek", {u"sat"}, false},
    {u"Stepvek", {u"stp", u"step"}, false},
    {u"Ideasvek", {u"arc", u"unv", u"mf1"}, false},
    {u"Slwvek", {u"SLDPRT", u"SLDASM", u"sldprt", u"sldasm"}, false},
    {u"Univek", {u"uni"}, false},
    {u"Vdavek", {u"vda"}, false},
    {u"Stlvek", {u"stl"}, false},
    {u"Wrlvek", {u"wrl", u"vrml"}, false},
    {u"Dxfvek", {u"dxf"}, false},
    {u"Setvek", {u"set"}, false},
    {u"Jtvek", {u"jt"}, false},
    {u"Cgrvek", {u"cgr"}, false},
    {u"Xvlvek", {u"xv3"}, false},
    {u"Hpglvek", {u"hpgl"}, false},
    {u"Topvek", {u"top"}, false},
    {u"Sdvek", {u"sda", u"sdb", u"sdc", u"sdd", u"sd?a", u"sd?b", u"sd?c", u"sd?d", u"pkg"}, false},
    {u"R3dxmlvek", {u"3dxml"}, false},
    {u"Invvek", {u"ipt", u"iam"}, false},
    {u"Prcvek", {u"prc"}, false},
    {u"Pdfvek", {u"pdf"}, false},
    {u"u3dvek", {u"u3d"}, false},
    {u"Sevek", {u"par", u"asm", u"pwd", u"psm"}, false},
}};

struct StatusMessage {
    std::int32_t code;
    const RkWChar* key;
    const RkWChar* text;
};

constexpr std::array<StatusMessage, 6> kStatusMessages{{
    {kReadNotInitialised, u"STEP:2310", u"Reader was not properly initialized\n"},
    {kReadSystemError, u"STEP:2311", u"System error (file existence, access rights...)\n"},
    {kReadWrongType, u"STEP:2312", u"The file is not of specified type\n"},
    {kReadNoMemory, u"STEP:2313", u"Not enough memory\n"},
    {kReadBadContent, u"STEP:2315", u"Error in file content\n"},
    {kReadVersionNotSupported, u"STEP:2316", u"Version not supported\n"},
}};

const RkString& NoMessageModule() {
    static const RkString empty(u"");
    return empty;
}

// Asks one handler, loading it first: a module reader only when the load
// callback is set, the in-process PRC reader always (it loads no module).
bool Recognises(RkReaderHandler* handler, RkInfoFastCheck& record) {
    if (ReaderLoadCallback != nullptr || handler->Data.ReaderType == kPrcReaderType) {
        GetLoadedReaderHandler(handler->Data.Name, handler->Data.MessageModule);
    }
    return handler->FastCheck(&record) == 0;
}

// The system's reason why the path cannot be opened for reading: errno of
// the open, EISDIR for a directory; 0 when it opens. Opened without waiting
// (a FIFO with no writer does not block) and closed at once; nothing is read.
int OpenError(const RkString& filePath) {
    const std::unique_ptr<char[]> path(filePath.ToNewUtf8());
    if (!path) {
        return ENOENT;
    }
    const int descriptor = ::open(path.get(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        return errno;
    }
    struct stat info {};
    int error = 0;
    if (::fstat(descriptor, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    }
    ::close(descriptor);
    return error;
}

// The failure the log carries for a file that cannot be opened: "cannot open
// PATH: REASON".
RkReadFailure CannotOpen(const RkString& filePath, int error) {
    const std::unique_ptr<char[]> path(filePath.ToNewUtf8());
    const std::string text =
        "cannot open " + std::string(path ? path.get() : "") + ": " + std::generic_category().message(error);
    RkReadFailure failure;
    failure.What = RkReadFailure::kCannotOpen;
    failure.Reason = RkString(text.c_str());
    return failure;
}

// The product occurrence a read target names, null for none.
RkProductOccurence* TargetOccurrence(const RkReadParameters& parameters) {
    if (parameters.ReadTargets.size == 0) {
        return nullptr;
    }
    RkStep* const target = parameters.ReadTargets[0].TargetOccurence.GetPointer();
    if (target == nullptr || !target->IsOfType(kRkProductOccurenceType)) {
        return nullptr;
    }
    return static_cast<RkProductOccurence*>(target);
}

// Loads the calling reader again, so its module's functions are current.
void ReloadCallingReader(std::uint32_t callerReaderType) {
    const RkReaderHandler* const caller = FindReaderHandlerByType(callerReaderType);
    if (caller != nullptr) {
        GetLoadedReaderHandler(caller->Data.Name, NoMessageModule());
    }
}

// A path's base name and extension, split once for every reader it is
// matched against.
struct SplitName {
    explicit SplitName(const RkString& filePath)
        : name(RkMaxPath, u'\0'), extension(RkMaxPath, u'\0') {
        valid = SplitFilePath(filePath.GetText(), nullptr, name.data(), extension.data());
    }
    std::u16string name;
    std::u16string extension;
    bool valid = false;
};

bool MatchesExtension(const SplitName& split, const RkString& readerName) {
    if (readerName.GetText() == nullptr) {
        return false;
    }
    const std::u16string_view reader(readerName.GetText());
    const std::u16string_view fileExtension(split.extension.c_str());
    for (const ExtensionRow& row : kExtensionRows) {
        if (reader != row.reader) {
            continue;
        }
        if (row.pdBaseName && std::u16string_view(split.name.c_str()) == u"_pd") {
            return true;
        }
        for (const RkWChar* candidate : row.extensions) {
            if (candidate != nullptr && fileExtension == candidate) {
                return true;
            }
        }
        return false;
    }
    return false;
}

}  // namespace

bool ReaderMatchesFileExtension(const RkString& filePath, const RkString& readerName) {
    const SplitName split(filePath);
    return split.valid && MatchesExtension(split, readerName);
}

std::int32_t FindReaderForFile(const RkString& filePath, RkString& readerName) {
    RkInfoFastCheck record(filePath);
    const SplitName split(filePath);
    const RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    for (const bool byExtension : {true, false}) {
        for (std::uint32_t i = 0; i < registry.size; ++i) {
            RkReaderHandler* const handler = registry[static_cast<std::int32_t>(i)];
            if (byExtension && !(split.valid && MatchesExtension(split, handler->Data.Name))) {
                continue;
            }
            if (Recognises(handler, record)) {
                readerName = handler->Data.Name;
                return 0;
            }
        }
    }
    return -1;
}

namespace {

// The temporary model file of a read cuts, as it goes, the father links of
// every occurrence its file structures hold. The structures the caller's
// model holds by then (taken over, or shared with a target) are its own to
// tear down: they leave the temporary's lists first, or a tree read whole
// would lose its fathers and a son would no longer know it is one.
class TemporaryReadModel {
public:
    explicit TemporaryReadModel(RkModelFile& caller) : read(new RkModelFile()), caller(caller) {}
    TemporaryReadModel(const TemporaryReadModel&) = delete;
    TemporaryReadModel& operator=(const TemporaryReadModel&) = delete;
    ~TemporaryReadModel() {
        RkModelFile::FileStructureList& structures = read->FileStructures();
        for (std::uint32_t i = structures.size; i-- > 0;) {
            if (HeldByCaller(structures.data[i].GetPointer())) {
                palvex::detail::RemoveCountedPtrAt(structures, i);
            }
        }
        if (HeldByCaller(read->GetPresetFileStructure())) {
            read->SetPresetFileStructure(nullptr);
        }
    }
    RkModelFile* operator->() const noexcept { return read.get(); }
    RkModelFile* get() const noexcept { return read.get(); }

private:
    bool HeldByCaller(const RkFileStructure* structure) const {
        if (structure == nullptr) {
            return false;
        }
        if (caller.GetPresetFileStructure() == structure) {
            return true;
        }
        const RkModelFile::FileStructureList& held = caller.FileStructures();
        for (std::uint32_t i = 0; i < held.size; ++i) {
            if (held.data[i].GetPointer() == structure) {
                return true;
            }
        }
        return false;
    }

    const std::unique_ptr<RkModelFile> read;
    RkModelFile& caller;
};

}  // namespace

std::uint32_t CallReaderLoad(RkReaderHandler& handler, RkInfoLoadFile& record, RkModelFile& modelFile,
                             RkFileStructureList& fileStructures, std::uint32_t& readerType,
                             bool appendFileStructures, bool takeModelInformation) {
    fileStructures.Clear();
    const RkReadParameters* const parameters = record.ReadParameters;
    RkProductOccurence* const target = parameters == nullptr ? nullptr : TargetOccurrence(*parameters);
    const TemporaryReadModel read(modelFile);
    if (target != nullptr) {
        read->AddProductOccurence(target, true);
        read->FileStructures() = modelFile.FileStructures();
    }
    if (handler.LoadFile(&record, read.get()) != 0) {
        read->ClearProductOccurences();
        return kNoRead;
    }
    RkProductOccurenceList& roots = read->ProductOccurences();
    if (roots.size != 0) {
        fileStructures.Reserve(roots.size);
        RkModelFile::FileStructureList& readStructures = read->FileStructures();
        for (std::uint32_t i = 0; i < readStructures.size; ++i) {
            const RkgCountedPtr<RkFileStructure>& structure = readStructures[static_cast<std::int32_t>(i)];
            if (structure.GetPointer() == nullptr) {
                continue;
            }
            if (appendFileStructures && target == nullptr) {
                modelFile.FileStructures().Append(structure);
            }
            for (std::uint32_t k = 0; k < roots.size; ++k) {
                if (structure->ProductOccurences().Find(roots[static_cast<std::int32_t>(k)]) >= 0) {
                    fileStructures.AppendUnique(structure);
                }
            }
        }
    }
    readerType = handler.Data.ReaderType;
    const bool reportNoRead = parameters != nullptr && parameters->StandardOptions.ResultMode == kReportNoRead;
    const std::uint32_t result = reportNoRead ? kNoRead : kReadDone;
    // A completed read into the caller's own model hands it the read's roots
    // too, in the reader's order; a root the caller's model holds already is
    // not listed twice. A read nested in another reader's (its parameters
    // name a caller reader) leaves them to that reader, as it always did.
    const bool nested = parameters != nullptr && parameters->StandardOptions.CallerReaderType != 0;
    if (result == kReadDone && appendFileStructures && target == nullptr && !nested) {
        for (std::uint32_t k = 0; k < roots.size; ++k) {
            const RkgCountedPtr<RkProductOccurence>& root = roots[static_cast<std::int32_t>(k)];
            if (root.GetPointer() != nullptr && modelFile.ProductOccurences().Find(root) < 0) {
                modelFile.AddProductOccurence(root.GetPointer(), true);
            }
        }
    }
    // The temporary model file's roots are released: the file structures and
    // the caller's model keep what they hold.
    read->ClearProductOccurences();
    if (takeModelInformation) {
        // The name the file gives its model goes with the rest of what the
        // file says of it, or a read model would come back unnamed.
        const RkWChar* const name = read->ModelName();
        if (name != nullptr && *name != 0) {
            modelFile.SetNameOrDefault(RkString(name));
        }
        modelFile.ProductInformation() = read->ProductInformation();
        modelFile.SetPresetFileStructure(read->GetPresetFileStructure());
    }
    return result;
}

std::int32_t ReadFileWithReader(const RkReadParameters& callerParameters, const RkReadTarget* target,
                                RkModelFile& modelFile, RkReadLogManager& log, std::uint32_t callerReaderType,
                                const RkString& filePath, void* callerContext, std::uint32_t callerValue,
                                bool allowSameReader, RkFileStructureList& fileStructures,
                                std::uint32_t& readerType, std::uint32_t& status, bool appendFileStructures,
                                bool takeModelInformation) {
    std::int32_t result = kReadOk;
    status = callerParameters.StandardOptions.ResultMode == kReportNoRead ? kNoRead : kReadDone;

    // A file that cannot be opened is no reader's business: none is asked,
    // and the log says which file and why. The caller's reader is loaded
    // again all the same, as after every return.
    if (const int error = OpenError(filePath); error != 0) {
        ReloadCallingReader(callerReaderType);
        status = kNoRead;
        log.LoadStatus = kReadSystemError;
        log.Failure = CannotOpen(filePath, error);
        return kReadSystemError;
    }

    RkString readerName;
    if (callerContext != nullptr) {
        const RkReaderHandler* const byType = FindReaderHandlerByType(readerType);
        if (byType != nullptr) {
            readerName = byType->Data.Name;
        }
    } else if (FindReaderForFile(filePath, readerName) != 0) {
        // The search may have loaded other readers: the caller's comes back.
        ReloadCallingReader(callerReaderType);
        status = kNoRead;
        log.LoadStatus = kReadWrongType;
        log.Failure = RkReadFailure();
        return kReadWrongType;
    }

    RkReaderHandler* const handler = GetLoadedReaderHandler(readerName, NoMessageModule());
    const std::unique_ptr<RkReadParameters> parameters(
        MakeReadParametersForType(handler == nullptr ? 0 : handler->Data.ReaderType, callerParameters));
    if (target != nullptr) {
        parameters->ReadTargets.Append(*target);
    }
    {
        RkInfoLoadFile record(filePath, parameters.get());
        record.CallerContext = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(callerContext));
        record.CallerValue = callerValue;
        record.Log = log;
        log.Silent = 1;

        if (!IsReaderHandlerLoaded(handler) ||
            (handler->Data.ReaderType == callerReaderType && !allowSameReader)) {
            status = kNoRead;
            result = kReadWrongType;
        } else {
            const std::uint32_t remembered = parameters->StandardOptions.CallerReaderType;
            parameters->StandardOptions.CallerReaderType = callerReaderType;
            status = CallReaderLoad(*handler, record, modelFile, fileStructures, readerType, appendFileStructures,
                                    takeModelInformation);
            parameters->StandardOptions.CallerReaderType = remembered;
        }

        ReloadCallingReader(callerReaderType);
        // The caller learns the load's code and where it stopped through the
        // log it gave: the record dies here.
        record.Log.LoadStatus = record.Status;
        record.Log.Failure = record.Failure;
        log.Silent = 0;
        log = record.Log;
    }
    return result;
}

const RkWChar* GetReadStatusMessage(std::int32_t code) {
    for (const StatusMessage& message : kStatusMessages) {
        if (message.code == code) {
            return GetMsgText(message.key, message.text);
        }
    }
    return u"";
}
