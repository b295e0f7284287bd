// Embedding Palvex: read a PRC file through the public read entry and print
// its product tree, an occurrence's name a line. Installed headers only; no
// reader load callback is needed for PRC.
//   consumer [FILE.prc]   prints "palvex <version>", then the tree from its
//                         roots; exit 0 on success, 1 when the file does not
//                         read (the reason on standard error). Without a
//                         file it prints the version line only.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "base/RkString.h"
#include "base/runtime/LibraryVersion.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "model/logs/RkReadLogManager.h"
#include "model/options/RkReadParameters.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "session/RkStepSession.h"

int main(int argc, char** argv) {
    std::printf("palvex %s\n", palvex::LibraryVersion());
    if (argc < 2) {
        return 0;
    }
    StartSession(0, nullptr);
    bool read = false;
    {
        RkReadParameters parameters;
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        RkReadLogManager log;
        RkFileStructureList structures;
        std::uint32_t readerType = 0;
        std::uint32_t status = 0;
        const std::int32_t code = ReadFileWithReader(parameters, nullptr, *model, log, 0, RkString(argv[1]), nullptr,
                                                     0, false, structures, readerType, status, true, true);
        read = code == 0 && status == 1;
        if (read) {
            // The tree from its roots, two spaces a level; a stack, not
            // recursion, so that no file is too deep for it.
            std::vector<std::pair<RkProductOccurence*, int>> stack;
            const RkProductOccurenceList& roots = model->ProductOccurences();
            for (std::uint32_t i = roots.size; i-- > 0;) {
                stack.emplace_back(roots.data[i].GetPointer(), 0);
            }
            while (!stack.empty()) {
                const auto [occurrence, depth] = stack.back();
                stack.pop_back();
                if (occurrence == nullptr) {
                    continue;
                }
                const std::unique_ptr<char[]> name(occurrence->GetNameCopy().ToNewUtf8());
                std::printf("%*s%s\n", 2 * depth, "", name ? name.get() : "");
                const RkProductOccurenceList& sons = occurrence->Sons();
                for (std::uint32_t i = sons.size; i-- > 0;) {
                    stack.emplace_back(sons.data[i].GetPointer(), depth + 1);
                }
            }
        } else {
            // The log says why: its load code, and where and why the read stopped.
            const std::unique_ptr<char[]> why(ReadFailureText(log.Failure).ToNewUtf8());
            std::fprintf(stderr, "consumer: %s: not read (code %d, load status %d) %s\n", argv[1],
                         static_cast<int>(code), static_cast<int>(log.LoadStatus), why ? why.get() : "");
        }
    }
    EndSession();
    return read ? 0 : 1;
}
