// The command-line host, built on the installed interface only: reads PRC
// files through the read entry and prints their product trees; translates a
// PRC file to PRC through the in-memory model; or saves its demonstration
// model (the cube and the cylinder), reads it back and tessellates its B-rep
// models, or saves it with its B-reps compressed and prints the tree read
// back; or tessellates the B-rep models of a PRC file. The tree and the
// tessellation figures go to standard output; progress and errors go to
// standard error.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BrepTessellation.h"
#include "DemoModel.h"
#include "HostRead.h"
#include "ModelTreePrinter.h"
#include "Progress.h"
#include "base/RkString.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/LibraryVersion.h"
#include "model/RkModelFile.h"
#include "session/RkStepSession.h"

namespace {

using palvex::host::ProgressObserver;

constexpr const char* kUsage =
    "usage: palvex [--verbose] [--out FILE]      save the cube-and-cylinder model as PRC, read it back,\n"
    "                                            print its tree and tessellate its B-rep models\n"
    "       palvex [--verbose] --compress TOL [--out FILE]\n"
    "                                            save the cube-and-cylinder model with its B-reps\n"
    "                                            compressed within TOL millimetres, read it back and\n"
    "                                            print its tree\n"
    "       palvex [--verbose] IN.prc            read a PRC file and print its tree\n"
    "       palvex [--verbose] IN.prc --out OUT.prc\n"
    "                                            read IN.prc, write the model read as OUT.prc, read that\n"
    "                                            and print its tree, which must equal IN.prc's\n"
    "       palvex [--verbose] --tessellate IN.prc\n"
    "                                            read a PRC file and tessellate each of its B-rep models:\n"
    "                                            faces tessellated and failed, triangles, chord height,\n"
    "                                            largest distance of a vertex and of a centroid from the\n"
    "                                            exact surface\n"
    "       palvex --version                     print the library version\n"
    "       palvex --help | -h                   print this text\n"
    "Progress shows on standard error when it is a terminal; --verbose prints every progress callback.\n"
    "Exit codes: 0 success, 1 a read, write or tessellation failed, 2 usage.\n";

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// A tolerance in millimetres: a whole positive finite number, nothing after it.
bool ParseTolerance(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(value > 0.0) || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

int Usage(std::FILE* out, int code) {
    std::fputs(kUsage, out);
    return code;
}

void Fail(ProgressObserver& progress, const std::string& line) {
    progress.Finish();
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string TreeText(RkModelFile& model) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* const out = open_memstream(&buffer, &size);
    if (out == nullptr) {
        return {};
    }
    palvex::host::PrintModelTree(model, out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Reads `path` through the read entry into `model`; false after saying why.
bool Read(const std::string& path, RkModelFile& model, ProgressObserver& progress) {
    progress.Note("reading \"" + path + "\"");
    SetOutputFunctions(progress.Table());
    const palvex::host::ReadOutcome outcome = palvex::host::ReadModel(path, model);
    progress.Finish();
    if (!outcome.read) {
        Fail(progress, palvex::host::ReadFailureLine(path, outcome.facts));
    }
    return outcome.read;
}

bool Write(RkModelFile& model, const std::string& path, ProgressObserver& progress, double compress = 0.0) {
    progress.Note("saving model \"" + palvex::host::Utf8(RkString(model.ModelName())) + "\" as \"" + path + "\"");
    int systemError = 0;
    const std::uint32_t status = palvex::host::WriteModel(model, path, progress.Table(), systemError, compress);
    progress.Finish();
    if (status != 0) {
        Fail(progress, "palvex: " + path + ": cannot write: " +
                           (systemError != 0 ? std::string(std::strerror(systemError))
                                             : "output status " + std::to_string(status)));
        return false;
    }
    return true;
}

// The figures of every B-rep model of the model; false after saying why.
bool Tessellate(const std::string& path, RkModelFile& model, ProgressObserver& progress) {
    if (palvex::host::PrintBrepTessellations(model, stdout)) {
        return true;
    }
    std::fflush(stdout);
    Fail(progress, "palvex: " + path + ": a B-rep model did not tessellate whole");
    return false;
}

int ReadAndPrint(const std::string& path, ProgressObserver& progress, bool tessellate = false) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    if (!Read(path, *model, progress)) {
        return kFailed;
    }
    std::fputs(TreeText(*model).c_str(), stdout);
    if (tessellate && !Tessellate(path, *model, progress)) {
        return kFailed;
    }
    return 0;
}

int ReadAndTessellate(const std::string& path, ProgressObserver& progress) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    if (!Read(path, *model, progress)) {
        return kFailed;
    }
    return Tessellate(path, *model, progress) ? 0 : kFailed;
}

// IN to OUT through the in-memory model; OUT must read back to IN's tree.
int Translate(const std::string& in, const std::string& out, ProgressObserver& progress) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    if (!Read(in, *model, progress)) {
        return kFailed;
    }
    const std::string inTree = TreeText(*model);
    if (!Write(*model, out, progress)) {
        return kFailed;
    }
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    if (!Read(out, *back, progress)) {
        return kFailed;
    }
    const std::string outTree = TreeText(*back);
    std::fputs(outTree.c_str(), stdout);
    if (outTree != inTree) {
        Fail(progress, "palvex: " + out + ": reads back to a tree other than " + in + "'s");
        return kFailed;
    }
    return 0;
}

// The demonstration: the model saved (its B-reps compressed within
// `compress` when it is above 0) and read back; its tree, and without
// compression its tessellation figures, printed.
int Demo(const char* out, ProgressObserver& progress, double compress) {
    std::string path;
    if (out != nullptr) {
        path = out;
    } else {
        const char* folder = std::getenv("TMPDIR");
        path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/palvex-XXXXXX.prc";
        const int fd = mkstemps(path.data(), 4);
        if (fd < 0) {
            Fail(progress, "palvex: " + path + ": cannot create a temporary file");
            return kFailed;
        }
        close(fd);
    }
    int code = kFailed;
    RkgCountedPtr<RkModelFile> model = palvex::host::BuildCubeAndCylinder();
    if (model.IsNull()) {
        Fail(progress, "palvex: the demonstration model could not be built");
    } else if (Write(*model, path, progress, compress)) {
        code = ReadAndPrint(path, progress, compress <= 0.0);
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
    bool verbose = false;
    bool tessellate = false;
    double compress = 0.0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--version") == 0) {
            version = true;
        } else if (std::strcmp(arg, "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(arg, "--tessellate") == 0 && !tessellate) {
            tessellate = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            return Usage(stdout, 0);
        } else if (std::strcmp(arg, "--out") == 0 && i + 1 < argc && out == nullptr) {
            out = argv[++i];
        } else if (std::strcmp(arg, "--compress") == 0 && i + 1 < argc && compress == 0.0) {
            if (!ParseTolerance(argv[++i], compress)) {
                return Usage(stderr, kUsageError);
            }
        } else if (arg[0] != '-' && arg[0] != '\0' && input == nullptr) {
            input = arg;
        } else {
            return Usage(stderr, kUsageError);
        }
    }
    if (tessellate && (input == nullptr || out != nullptr || version)) {
        return Usage(stderr, kUsageError);
    }
    // Compression is the demonstration's: no input, no other mode.
    if (compress > 0.0 && (input != nullptr || tessellate || version)) {
        return Usage(stderr, kUsageError);
    }
    if (version) {
        if (out != nullptr || input != nullptr || verbose) {
            return Usage(stderr, kUsageError);
        }
        std::printf("palvex %s\n", palvex::LibraryVersion());
        std::fflush(stdout);
        return 0;
    }
    // The session's tables take the graphics of every model built or read.
    StartSession(0, nullptr);
    int code = 0;
    {
        ProgressObserver progress(palvex::host::ChooseProgressMode(verbose, isatty(STDERR_FILENO) == 1), stderr);
        if (tessellate) {
            code = ReadAndTessellate(input, progress);
        } else if (input == nullptr) {
            code = Demo(out, progress, compress);
        } else if (out == nullptr) {
            code = ReadAndPrint(input, progress);
        } else {
            code = Translate(input, out, progress);
        }
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    EndSession();
    std::fflush(stdout);
    return code;
}
