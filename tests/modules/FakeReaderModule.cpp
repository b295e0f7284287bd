// A reader module for the plug-in tests, compiled once per module root.
// FAKE_MODULE_ROOT names the root; FAKE_READER_NAMES lists the readers it
// serves as FAKE_READER(Name) items, each exporting "<Name>LoadFunctions".
//
// A fast check accepts a file whose first line is "FAKE <Name>". Per-name
// switches: Daevek's entry fills only LoadFile; r3dsvek's entry fills every
// slot, then answers 7.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "ReaderProbe.h"
#include "base/RkString.h"
#include "plugins/readers/RkInfoFastCheck.h"
#include "plugins/readers/RkReaderHandler.h"

namespace {

std::string Narrow(const RkString& text) {
    char* const bytes = RkStringToNarrow(text);
    std::string result = bytes == nullptr ? std::string() : std::string(bytes);
    delete[] bytes;
    return result;
}

std::string FirstLine(const RkString& path) {
    std::ifstream file(Narrow(path));
    std::string line;
    std::getline(file, line);
    return line;
}

template <const char* Name>
std::int32_t FastCheck(RkInfoFastCheck* record) {
    readerprobe::Record(std::string("fastcheck ") + Name);
    if (record == nullptr || FirstLine(record->FilePath) != std::string("FAKE ") + Name) {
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
std::int32_t LoadFile(RkInfoLoadFile* /*record*/, RkModelFile* /*modelFile*/) {
    readerprobe::Record(std::string("loadfile ") + Name);
    return 0;
}

std::int32_t Function4(void* /*argument*/) { return 0; }
std::int32_t Function5() { return 0; }

template <const char* Name>
std::int32_t LoadFunctionsFor(RkReaderHandler* handler) {
    readerprobe::Record(std::string("entry ") + Name + "LoadFunctions");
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
