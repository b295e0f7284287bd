// Printing through the default output functions into a trace file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/output/RkPrint.h"

namespace {

constexpr benchmark::IterationCount kPrintCalls = 100000;

std::string TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/palvex-bench-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// A formatted line with a number and a text argument, LF-ended, so that every
// call also pays for the CR LF conversion of trace files.
void BM_PrintTextToTraceFile(benchmark::State& state) {
    const std::string folder = TemporaryFolder();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = folder + "/trace.txt";
    const std::u16string widePath(path.begin(), path.end());
    OpenTraceFile(widePath.c_str());
    int line = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrintText(u"line %d of %s\n", ++line, u"the benchmark"));
    }
    CloseTraceFile();
    std::remove(path.c_str());
    std::remove(folder.c_str());
}
BENCHMARK(BM_PrintTextToTraceFile)->Iterations(kPrintCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
