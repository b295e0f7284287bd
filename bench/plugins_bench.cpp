/*
 * Times three separate services: finding a reader for a path, finding a file by name in search
 * directories, and printing the log statistics. The file searches share one temporary tree of
 * empty files, made on first use and deleted at exit; one benchmark starts from fresh options in
 * each pass, while the other searches options that an earlier call has already used. The printing
 * benchmark sends the output to a string in memory, so no terminal or file cost enters the figure,
 * and puts the default output functions back when it ends.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/output/RkOutputFunctions.h"
#include "model/logs/RkLogManager.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "model/options/RkAssemblySearchOptions.h"
#include "session/RkStepSession.h"
#include "win/WideFormat.h"

namespace {

// A session for the reader registry, started once for the whole program.
struct Session {
    Session() { StartSession(0, nullptr); }
    ~Session() { EndSession(); }
};

void FindReaderForFileWithNoModuleLoaded(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count;
    // being static, the session is still started only once and ends at program exit.
    static Session session;
    const RkString path("/no/such/file.dat");
    RkString name;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindReaderForFile(path, name));
    }
}
BENCHMARK(FindReaderForFileWithNoModuleLoaded)->Unit(benchmark::kNanosecond);

// 10^4 files in 100 folders of a temporary tree, removed at exit.
class FileTree {
public:
    FileTree() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = "/tmp/palvex-bench-XXXXXX";
        root = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        for (int folder = 0; folder < 100 && !root.empty(); ++folder) {
            const std::string path = root + "/f" + std::to_string(folder);
            std::filesystem::create_directory(path);
            for (int file = 0; file < 100; ++file) {
                // The temporary stream creates an empty file and closes it at once. Numbers run on
                // across folders: folder 99, file 99 gives part9999.prt, the name searched for
                // below.
                std::ofstream(path + "/part" + std::to_string(folder * 100 + file) + ".prt");
            }
        }
        AddSearchDirectory(options.SearchItems, RkString((root + "/").c_str()), RkString("root"), true);
    }
    ~FileTree() {
        // The overload with an error code reports a failed removal without throwing, which would
        // end the program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // A copy would delete the same folder a second time.
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    RkAssemblySearchOptions options;

private:
    std::string root;
};

FileTree& Tree() {
    static FileTree tree;
    return tree;
}

void BuildFileCacheOfTenThousandFiles(benchmark::State& state) {
    for (auto _ : state) {
        RkAssemblySearchOptions options;
        // Only the search items are taken over, so nothing cached in the shared options reaches
        // this pass.
        options.SearchItems = Tree().options.SearchItems;
        RkgArray<RkString> found;
        FindFilesInSearchDirectories(options, RkString("part9999."), found, false);
        benchmark::DoNotOptimize(found.size);
    }
}
BENCHMARK(BuildFileCacheOfTenThousandFiles)->Unit(benchmark::kMillisecond);

void SearchTheCacheOfTenThousandFiles(benchmark::State& state) {
    RkgArray<RkString> found;
    // This untimed search makes the shared options build their cache, which leaves only the lookup
    // to the loop.
    FindFilesInSearchDirectories(Tree().options, RkString("warmup"), found, false);
    for (auto _ : state) {
        found.Clear();
        FindFilesInSearchDirectories(Tree().options, RkString("part9999."), found, false);
        benchmark::DoNotOptimize(found.size);
    }
}
BENCHMARK(SearchTheCacheOfTenThousandFiles)->Unit(benchmark::kMicrosecond);

// The print callback has no parameter for a destination, so the text is gathered in this one
// shared string.
std::u16string& Captured() {
    static std::u16string text;
    return text;
}

int Capture(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    Captured() += FormatWideV(format, args);
    va_end(args);
    return 0;
}

void PrintStatisticsOfAFullTable(benchmark::State& state) {
    RkLogManager log;
    for (std::uint32_t type = 0; type < kRkLogTypeCount; ++type) {
        log.AddTypeCount(type, 10 + type, type);
        log.AddCount(type, 2, 1);
        // Each type gets two status entries, one from its own turn and one from its predecessor's;
        // the modulo brings the last type's second entry round to type 0.
        log.AddStatusCount(type, type, 5, 1);
        log.AddStatusCount((type + 1) % kRkLogTypeCount, type, 4, -1);
    }
    RkOutputFunctions table = DefaultOutputFunctions();
    table.print = &Capture;
    SetOutputFunctions(&table);
    for (auto _ : state) {
        // Emptied in each pass, since Capture only appends.
        Captured().clear();
        log.PrintStatistics();
        benchmark::DoNotOptimize(Captured().size());
    }
    const RkOutputFunctions defaults = DefaultOutputFunctions();
    SetOutputFunctions(&defaults);
}
BENCHMARK(PrintStatisticsOfAFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace
