// Seeds: tests/fixtures/prc tests/fixtures/host
// The command-line host's read of a file: the bytes in a private temporary
// file read through the read entry, then the facts the host adds about a file
// that did not read and the line it prints. A read either succeeds or gives
// a load code, and the line is one line naming the file.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "HostRead.h"
#include "ReadMessages.h"
#include "model/RkModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const palvex::fuzz::PrivateFile file(data, size, ".prc");
    if (!file.path.empty()) {
        const std::string& path = file.path;
        palvex::fuzz::SessionScope session;
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        const palvex::host::ReadOutcome outcome = palvex::host::ReadModel(path, *model);
        if (!outcome.read) {
            const palvex::host::ReadFacts& facts = outcome.facts;
            PALVEX_FUZZ_CHECK(facts.code <= -1001 && facts.code >= -1099);
            PALVEX_FUZZ_CHECK(!facts.firstBytes || facts.firstBytes->size() <= 3);
            PALVEX_FUZZ_CHECK(facts.code != -1002 || facts.systemError != 0);
            const std::string line = palvex::host::ReadFailureLine(path, facts);
            PALVEX_FUZZ_CHECK(line.rfind("palvex: " + path + ": ", 0) == 0);
            PALVEX_FUZZ_CHECK(line.find('\n') == std::string::npos);
        }
    }
    return 0;
}
