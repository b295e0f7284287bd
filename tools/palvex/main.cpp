// The command-line host: saves the cube-and-cylinder model as PRC and reads
// it back, printing the progress callbacks the library makes and the tree it
// reads; or reads a given PRC file and prints its tree.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ModelTreePrinter.h"
#include "base/runtime/LibraryVersion.h"
#include "base/output/RkOutputFunctions.h"
#include "base/RkString.h"
#include "support/PrcRoundTrip.h"

namespace {

constexpr const char* kUsage =
    "usage: palvex [--out FILE]   save the cube-and-cylinder model as PRC, read it back, print its tree\n"
    "       palvex FILE.prc       read a PRC file and print its tree\n"
    "       palvex --version      print the library version\n"
    "       palvex --help | -h    print this text\n";

int Usage(std::FILE* out, int code) {
    std::fputs(kUsage, out);
    return code;
}

using palvex::host::Utf8;

// The observer: each callback on its own line; the library's messages as
// they come.
void BeginPhase(std::uint32_t phase) { std::printf("begin phase %u\n", phase); }
void SetRange(std::uint32_t steps) { std::printf("set range %u\n", steps); }
void SetPosition(std::uint32_t position) { std::printf("set position %u\n", position); }
void EndPhase() { std::printf("end phase\n"); }
void SetMessage(void* text) {
    std::printf("set message \"%s\"\n", Utf8(RkString(static_cast<const RkWChar*>(text))).c_str());
}
int ReportError(const RkWChar* /*context*/, const RkWChar* format, ...) {
    RkString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    std::fputs(Utf8(text).c_str(), stdout);
    return 0;
}

struct Observer {
    Observer() {
        table.notify8 = BeginPhase;
        table.notify9 = SetRange;
        table.notify10 = SetPosition;
        table.notify11 = EndPhase;
        table.notify12 = SetMessage;
        table.reportError = ReportError;
        table.context = &cancel;
    }
    RkOutputFunctions table = DefaultOutputFunctions();
    std::int32_t cancel = 0;
};

// Reads `path` and prints what was read; 1 on a read error.
int ReadAndPrint(const char* path, Observer& observer) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkInfoLoadFile record;
    const palvex::test::LoadResult read = palvex::test::LoadPrc(path, *model, false, &observer.table, &record);
    palvex::host::PrintModelTree(*model, stdout);
    if (read.result != 1) {
        std::printf("read error: status %u\n", read.status);
        return 1;
    }
    return 0;
}

int Demo(const char* out, Observer& observer) {
    std::string path;
    if (out != nullptr) {
        path = out;
    } else {
        const char* folder = std::getenv("TMPDIR");
        path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/palvex-XXXXXX.prc";
        const int fd = mkstemps(path.data(), 4);
        if (fd < 0) {
            std::printf("write error: no temporary file\n");
            return 1;
        }
        close(fd);
    }
    RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
    std::printf("saving model \"%s\"\n", Utf8(RkString(model->ModelName())).c_str());
    const std::uint32_t status = palvex::test::SavePrc(*model, path.c_str(), &observer.table);
    int code = 0;
    if (status != 0) {
        std::printf("write error: status %u\n", status);
        code = 1;
    } else {
        std::printf("reading it back\n");
        code = ReadAndPrint(path.c_str(), observer);
    }
    if (out == nullptr) {
        std::remove(path.c_str());
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = nullptr;
    const char* input = nullptr;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--version") == 0) {
            version = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return Usage(stdout, 0);
        } else if (std::strcmp(arg, "--out") == 0 && i + 1 < argc && out == nullptr) {
            out = argv[++i];
        } else if (arg[0] != '-' && input == nullptr) {
            input = arg;
        } else {
            return Usage(stderr, 2);
        }
    }
    if (version) {
        if (out != nullptr || input != nullptr) {
            return Usage(stderr, 2);
        }
        std::printf("palvex %s\n", palvex::LibraryVersion());
        std::fflush(stdout);
        return 0;
    }
    if (out != nullptr && input != nullptr) {
        return Usage(stderr, 2);
    }
    // The session's tables take the graphics of every model built or read.
    StartSession(0, nullptr);
    Observer observer;
    const int code = input != nullptr ? ReadAndPrint(input, observer) : Demo(out, observer);
    EndSession();
    std::fflush(stdout);
    return code;
}
