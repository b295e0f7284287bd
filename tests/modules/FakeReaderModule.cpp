// A reader module for the plug-in tests, compiled once per module root.
// FAKE_MODULE_ROOT names the root; FAKE_READER_NAMES lists the readers it
// serves as FAKE_READER(Name) items, each exporting "<Name>LoadFunctions".
//
// A fast check accepts a file whose first line is "FAKE <Name>". A load reads
// the second line:
//   "OK n"              n root occurrences (after a read target) and one file
//                       structure holding them, which becomes the model
//                       file's own, with format name "fake"; n more to be
//                       processed on the record's log;
//   "FAIL -1006"        answers -1006;
//   "NEST <path> <t>"   reads <path> through the read entry, as the caller,
//                       with type <t> (0: by detection);
//   "FEATURE"           makes a feature and notes the current feature
//                       handler and the one the feature is bound to.
// Per-name switches: Daevek's entry fills only LoadFile; r3dsvek's entry
// fills every slot, then answers 7.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ReaderProbe.h"
#include "base/RkString.h"
#include "geometry/features/RkFeature.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "model/logs/RkReadLogManager.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "plugins/readers/RkReaderHandler.h"

namespace {

std::string Narrow(const RkString& text) {
    char* const bytes = RkStringToNarrow(text);
    std::string result = bytes == nullptr ? std::string() : std::string(bytes);
    delete[] bytes;
    return result;
}

std::string Line(const RkString& path, int number) {
    std::ifstream file(Narrow(path));
    std::string line;
    for (int i = 0; i <= number; ++i) {
        line.clear();
        std::getline(file, line);
    }
    return line;
}

std::uintptr_t Address(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// What the load saw of its record and its model file.
void NoteRecord(const RkInfoLoadFile& record, RkModelFile& modelFile) {
    readerprobe::Note("callerContext", record.CallerContext);
    readerprobe::Note("callerValue", record.CallerValue);
    readerprobe::Note("callerReaderType", record.ReadParameters->StandardOptions.CallerReaderType);
    readerprobe::Note("recordLogSilent", record.Log.Silent);
    readerprobe::Note("readTargets", record.ReadParameters->ReadTargets.size);
    if (const auto* const watched = static_cast<const RkLogManager*>(readerprobe::WatchedLog())) {
        readerprobe::Note("watchedLogSilent", watched->Silent);
    }
    RkProductOccurenceList& roots = modelFile.ProductOccurences();
    readerprobe::Note("firstRoot", roots.size == 0 ? 0 : Address(roots[0].GetPointer()));
}

// "OK n": n roots, one file structure holding them.
std::int32_t LoadRoots(RkInfoLoadFile& record, RkModelFile& modelFile, std::uint32_t count) {
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    RkProductOccurenceList& roots = modelFile.ProductOccurences();
    if (roots.size != 0) {
        structure->ProductOccurences().Append(roots[0]);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkProductOccurence* const occurrence = new RkProductOccurence();
        modelFile.AddProductOccurence(occurrence, true);
        structure->ProductOccurences().Append(RkgCountedPtr<RkProductOccurence>(occurrence));
    }
    modelFile.FileStructures().Append(structure);
    modelFile.SetPresetFileStructure(structure.GetPointer());
    modelFile.ProductInformation().SetFormatName(RkString("fake"));
    record.Log.AddCount(0, 0, count);
    return 0;
}

// The reader's own type id, from the handler its entry filled.
template <const char* Name>
std::uint32_t& OwnType() {
    static std::uint32_t type = 0;
    return type;
}

template <const char* Name>
std::int32_t Nest(RkInfoLoadFile& record, RkModelFile& modelFile, const std::string& path, std::uint32_t type) {
    RkFileStructureList structures;
    std::uint32_t readerType = type;
    std::uint32_t status = 0;
    const std::int32_t result =
        ReadFileWithReader(*record.ReadParameters, nullptr, modelFile, record.Log,
                           OwnType<Name>(),
                           RkString(path.c_str()), type == 0 ? nullptr : &record, 0, false, structures, readerType,
                           status, true, false);
    readerprobe::Record(std::string("nested ") + Name + " " + std::to_string(result) + " " + std::to_string(status));
    return 0;
}

template <const char* Name>
std::int32_t FastCheck(RkInfoFastCheck* record) {
    readerprobe::Record(std::string("fastcheck ") + Name);
    if (record == nullptr || Line(record->FilePath, 0) != std::string("FAKE ") + Name) {
        return -1;
    }
    record->Status = 0;
    return 0;
}

std::int32_t SetPrintFunctions(const RkOutputFunctions* table) {
    readerprobe::KeepTable(table);
    return 0;
}

template <const char* Name>
std::int32_t LoadFile(RkInfoLoadFile* record, RkModelFile* modelFile) {
    readerprobe::Record(std::string("loadfile ") + Name);
    NoteRecord(*record, *modelFile);
    std::istringstream words(Line(record->FilePath, 1));
    std::string verb;
    words >> verb;
    if (verb == "OK") {
        std::uint32_t count = 0;
        words >> count;
        return LoadRoots(*record, *modelFile, count);
    }
    if (verb == "FAIL") {
        std::int32_t code = 0;
        words >> code;
        return code;
    }
    if (verb == "FEATURE") {
        const RkgCountedPtr<RkFeature> feature(new RkFeature());
        readerprobe::Note("loadCurrentHandler", Address(palvex::detail::CurrentFeatureFunctionsHandler()));
        readerprobe::Note("loadFeatureHandler", Address(feature->FunctionsHandler));
        return 0;
    }
    if (verb == "NEST") {
        std::string path;
        std::uint32_t type = 0;
        words >> path >> type;
        return Nest<Name>(*record, *modelFile, path, type);
    }
    return 0;
}

std::int32_t Function4(void* /*argument*/) { return 0; }
std::int32_t Function5() { return 0; }

template <const char* Name>
std::int32_t LoadFunctionsFor(RkReaderHandler* handler) {
    readerprobe::Record(std::string("entry ") + Name + "LoadFunctions");
    OwnType<Name>() = handler->Data.ReaderType;
    handler->LoadFile = &LoadFile<Name>;
    if (std::strcmp(Name, "Daevek") == 0) {
        return 0;
    }
    handler->FastCheck = &FastCheck<Name>;
    handler->SetPrintFunctions = &SetPrintFunctions;
    handler->ReaderFunction4 = &Function4;
    handler->ReaderFunction5 = &Function5;
    return std::strcmp(Name, "r3dsvek") == 0 ? 7 : 0;
}

struct Initialiser {
    Initialiser() { readerprobe::CountInitialiser(FAKE_MODULE_ROOT); }
};
const Initialiser initialiser;

}  // namespace

// The entry names are the readers' names: only the preprocessor can make them.
#define FAKE_READER(Name)                                                                     \
    namespace {                                                                               \
    constexpr char Name##Text[] = #Name;                                                      \
    }                                                                                         \
    extern "C" __attribute__((visibility("default"))) std::int32_t Name##LoadFunctions(       \
        RkReaderHandler* handler) {                                                           \
        return LoadFunctionsFor<Name##Text>(handler);                                         \
    }

FAKE_READER_NAMES
