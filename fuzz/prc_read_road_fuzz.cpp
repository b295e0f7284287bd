// Seeds: tests/fixtures/prc tests/fixtures/hostile
// A file's bytes through the whole PRC read road, as a host reads a file: the
// bytes go to a private temporary file, read through the read entry by
// reader type 24, by the ".prc" extension and by the fast check of a name
// without one, and through the in-process handler's load. Every route
// answers one of its codes; a read reported done came from a load that
// answered 0, and the load leaves its code in the load record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "FuzzSeeds.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkModelFile.h"
#include "model/logs/RkReadLogManager.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "model/options/RkReadPrcParameters.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "plugins/readers/ReaderRegistry.h"
#include "plugins/readers/RkReaderHandler.h"

namespace {

using palvex::fuzz::PrivateFile;

constexpr std::uint32_t kPrcReaderType = 24;

bool IsLoadCode(std::int32_t code) {
    return code == 0 || code == -1002 || code == -1003 || code == -1004 || code == -1006 || code == -1007;
}

void ThroughTheEntry(const std::string& path, bool byType) {
    RkReadParameters parameters;
    RkModelFile modelFile;
    RkReadLogManager log;
    RkFileStructureList structures;
    std::uint32_t readerType = byType ? kPrcReaderType : 0;
    std::uint32_t status = 0;
    std::uint32_t callerValue = 0;
    const std::int32_t code =
        ReadFileWithReader(parameters, nullptr, modelFile, log, 0, RkString(path.c_str()),
                           byType ? &callerValue : nullptr, 0, true, structures, readerType, status, true, true);
    PALVEX_FUZZ_CHECK(code == 0 || code == -1003);
    PALVEX_FUZZ_CHECK(status == 1 || status == 2);
    if (code != 0) {
        PALVEX_FUZZ_CHECK(status == 2);
    }
    if (status == 1) {
        PALVEX_FUZZ_CHECK(readerType == kPrcReaderType);
    }
    modelFile.ClearProductOccurences();
}

}  // namespace

extern "C" int PalvexFuzzSeedPassesHeader(const std::uint8_t* data, std::size_t size) {
    return palvex::fuzz::PassesPrcHeader(data, size) ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    RkReaderHandler* const handler = FindReaderHandlerByType(kPrcReaderType);
    PALVEX_FUZZ_CHECK(handler != nullptr && GetLoadedReaderHandler(handler->Data.Name, RkString(u"")) == handler);

    const PrivateFile asPrc(data, size, ".prc");
    const PrivateFile asBin(data, size, ".bin");
    if (asPrc.path.empty() || asBin.path.empty()) {
        return 0;
    }
    RkReadPrcParameters parameters;
    RkInfoLoadFile record(RkString(asPrc.path.c_str()), &parameters);
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const std::int32_t code = handler->LoadFile(&record, model.Get());
    PALVEX_FUZZ_CHECK(IsLoadCode(code));
    PALVEX_FUZZ_CHECK(record.Status == code || (code == -1006 && record.Status < -1000));
    model->ClearProductOccurences();

    ThroughTheEntry(asBin.path, true);
    ThroughTheEntry(asPrc.path, false);
    ThroughTheEntry(asBin.path, false);
    return 0;
}
