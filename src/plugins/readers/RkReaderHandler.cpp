#include "plugins/readers/RkReaderHandler.h"

#include <string>

#include "win/LibraryLoader.h"

namespace {

std::int32_t DefaultFastCheck(RkInfoFastCheck* /*record*/) { return -1; }
std::int32_t DefaultSetPrintFunctions(const RkOutputFunctions* /*table*/) { return -1; }
std::int32_t DefaultLoadFile(RkInfoLoadFile* /*record*/, RkModelFile* /*modelFile*/) { return 0; }
std::int32_t DefaultReaderFunction4(void* /*argument*/) { return -1; }
std::int32_t DefaultReaderFunction5() { return -1; }

constexpr RkReaderFunctions kDefaults{&DefaultFastCheck, &DefaultSetPrintFunctions, &DefaultLoadFile,
                                      &DefaultReaderFunction4, &DefaultReaderFunction5};

using EntryFunction = std::int32_t (*)(RkReaderHandler* handler);

// "<Name>LoadFunctions" in 8-bit text; false when the name has no ASCII form.
bool EntryName(const RkString& name, std::string& entry) {
    const RkWChar* const text = name.GetText();
    if (text == nullptr) {
        return false;
    }
    for (const RkWChar* unit = text; *unit != u'\0'; ++unit) {
        if (*unit >= 0x80) {
            return false;
        }
        entry.push_back(static_cast<char>(*unit));
    }
    entry += "LoadFunctions";
    return true;
}

}  // namespace

constinit RkReaderFunctions DefaultReaderFunctions = kDefaults;

RkReaderHandler::RkReaderHandler(const RkString& name, const RkString& moduleFile, const RkString& messageModule,
                                 std::uint32_t readerType)
    : Data(name, moduleFile, messageModule, readerType),
      FastCheck(DefaultReaderFunctions.FastCheck),
      SetPrintFunctions(DefaultReaderFunctions.SetPrintFunctions),
      LoadFile(DefaultReaderFunctions.LoadFile),
      ReaderFunction4(DefaultReaderFunctions.ReaderFunction4),
      ReaderFunction5(DefaultReaderFunctions.ReaderFunction5) {}

RkReaderHandler::~RkReaderHandler() = default;

std::int32_t RkReaderHandler::LoadFunctions(HMODULE /*module*/) { return -2; }

void ResetReaderFunctions(RkReaderHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    handler->FastCheck = DefaultReaderFunctions.FastCheck;
    handler->SetPrintFunctions = DefaultReaderFunctions.SetPrintFunctions;
    handler->LoadFile = DefaultReaderFunctions.LoadFile;
    handler->ReaderFunction4 = DefaultReaderFunctions.ReaderFunction4;
    handler->ReaderFunction5 = DefaultReaderFunctions.ReaderFunction5;
}

namespace palvex::detail {

void SetDefaultReaderFunctions() { DefaultReaderFunctions = kDefaults; }

std::int32_t LoadModuleReaderFunctions(RkReaderHandler& handler, HMODULE module) {
    ResetReaderFunctions(&handler);
    if (module == nullptr) {
        return -2;
    }
    std::string entryName;
    if (!EntryName(handler.Data.Name, entryName)) {
        return -2;
    }
    FARPROC const address = GetProcAddress(module, entryName.c_str());
    if (address == nullptr) {
        return -2;
    }
    const std::int32_t result = reinterpret_cast<EntryFunction>(address)(&handler);
    if (result != 0) {
        ResetReaderFunctions(&handler);
    }
    return result;
}

}  // namespace palvex::detail
